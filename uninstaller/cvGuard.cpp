// The thread's pending error of GuardedCall.
#include "cvGuard.h"

namespace {

thread_local std::exception_ptr pendingError;

}  // namespace

void KeepPendingError(std::exception_ptr error) noexcept
{
    if (!pendingError)
        pendingError = std::move(error);
}

bool HasPendingError() noexcept { return static_cast<bool>(pendingError); }

void RethrowPendingError()
{
    // Taken before the throw, so the slot is already empty while the exception travels and an
    // outer GuardedCall can keep it again.
    std::exception_ptr error = TakePendingError();
    if (error)
        std::rethrow_exception(error);
}

std::exception_ptr TakePendingError() noexcept
{
    std::exception_ptr error = std::move(pendingError);
    pendingError = nullptr;
    return error;
}

std::string PendingErrorMessage()
{
    if (!pendingError)
        return std::string();
    try {
        // Throwing the error again is how its type and what() are reached; pendingError itself
        // stays set.
        std::rethrow_exception(pendingError);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return std::string();
    }
}
