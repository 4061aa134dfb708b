// Where an exception stops (unit cvGuard): window, dialog and hook procedures and thread
// functions are called by the system, which cannot pass an exception on. Their bodies run
// through GuardedCall; an exception that one raises is kept as the thread's pending error,
// and the code that started the modal loop or the thread takes it from there.
//
// A thread holds at most one pending error: the first one caught stays until it is taken
// (RethrowPendingError, TakePendingError); a later one is dropped, since it most often
// follows from the first (a box that could not be filled, then its owner that cannot go
// on). The pending error is the calling thread's own: another thread sees its own only.
#pragma once

#include <exception>
#include <string>
#include <utility>

// Keeps `error` as the calling thread's pending error unless one is pending already.
void KeepPendingError(std::exception_ptr error) noexcept;
// True when this thread caught an error that nobody has taken yet.
bool HasPendingError() noexcept;
// Rethrows and clears this thread's pending error; does nothing when none is pending.
void RethrowPendingError();
// Hands over and clears this thread's pending error (null when none), e.g. for a thread
// function to pass it to the thread that waits for it.
std::exception_ptr TakePendingError() noexcept;
// The pending error's message (what()); "" when none is pending or it is no
// std::exception. Does not clear it.
std::string PendingErrorMessage();

// Runs body() and returns its result. An exception that it raises stops here: it is kept as
// this thread's pending error and `fallback` is returned. For window, dialog and hook
// procedures and thread functions, whose callers cannot pass an exception on.
template <class R, class F>
R GuardedCall(R fallback, F&& body) noexcept
{
    try {
        return std::forward<F>(body)();
    } catch (...) {
        KeepPendingError(std::current_exception());
        return fallback;
    }
}

// The same for a body without a result.
template <class F>
void GuardedCall(F&& body) noexcept
{
    try {
        std::forward<F>(body)();
    } catch (...) {
        KeepPendingError(std::current_exception());
    }
}
