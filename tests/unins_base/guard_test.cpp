// Where an exception stops: GuardedCall and the thread's pending error.
#include "cvFileUtils.h"   // EInOutError
#include "cvGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Every test starts and ends with no pending error on its thread.
class GuardedCallTest : public ::testing::Test {
protected:
    // The tests run one after another on the same thread, and the first failure holds the place
    // until it is taken. An error left by one test would therefore hide those of the next.
    void SetUp() override { TakePendingError(); }
    void TearDown() override { TakePendingError(); }
};

// Filled in by the worker and read by the main thread once the worker has ended, so it needs no
// lock. The exception travels as a pointer because the pending error itself cannot be seen from
// another thread.
struct TWorkerResult {
    int value = 0;
    bool pendingInWorker = false;
    std::exception_ptr handedOver;
};

DWORD WINAPI failingWorker(void* parameter)
{
    auto* result = static_cast<TWorkerResult*>(parameter);
    result->value = GuardedCall(-1, []() -> int { throw EInOutError(5, "worker failed"); });
    // Asked before the error is taken, since taking it empties the place.
    result->pendingInWorker = HasPendingError();
    result->handedOver = TakePendingError();
    return 0;
}

}  // namespace

TEST_F(GuardedCallTest, GivesTheBodysResultAndKeepsNoError)
{
    EXPECT_EQ(GuardedCall(-1, [] { return 42; }), 42);
    bool ran = false;
    GuardedCall([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(HasPendingError());
    // An empty message alone does not mean that there is no error; a thrown int below gives one
    // too.
    EXPECT_EQ(PendingErrorMessage(), "");
    EXPECT_NO_THROW(RethrowPendingError()) << "nothing pending: nothing thrown";
}

TEST_F(GuardedCallTest, AFailureGivesTheFallbackAndIsRethrownWithItsTypeAndMessage)
{
    EXPECT_EQ(GuardedCall<INT_PTR>(7, []() -> INT_PTR { throw EInOutError(32, "I/O error 32"); }), 7);
    ASSERT_TRUE(HasPendingError());
    EXPECT_EQ(PendingErrorMessage(), "I/O error 32");
    EXPECT_TRUE(HasPendingError()) << "reading the message does not take the error";
    // Caught by hand so that code and text can be checked, which shows that the original type
    // survived. FAIL leaves the test by returning, so the handler does not catch it.
    try {
        RethrowPendingError();
        FAIL() << "the pending error was not rethrown";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.code(), 32u);
        EXPECT_STREQ(error.what(), "I/O error 32");
    }
    EXPECT_FALSE(HasPendingError()) << "rethrowing takes the error";
}

TEST_F(GuardedCallTest, TheFirstFailureStaysUntilTaken)
{
    GuardedCall([] { throw std::runtime_error("first"); });
    GuardedCall([] { throw std::runtime_error("second"); });
    // Later failures still give their fallback; only the exceptions themselves are dropped while
    // the first one waits.
    EXPECT_EQ(GuardedCall(false, []() -> bool { throw std::logic_error("third"); }), false);
    EXPECT_EQ(PendingErrorMessage(), "first");
    EXPECT_THROW(RethrowPendingError(), std::runtime_error);
    GuardedCall([] { throw std::runtime_error("after"); });
    EXPECT_EQ(PendingErrorMessage(), "after") << "once taken, the next failure is kept";
}

TEST_F(GuardedCallTest, ANonStandardExceptionIsKeptWithoutAMessage)
{
    // An int has no what(), so the message is empty, yet the value must come back with its own
    // type.
    GuardedCall([] { throw 3; });
    ASSERT_TRUE(HasPendingError());
    EXPECT_EQ(PendingErrorMessage(), "");
    EXPECT_THROW(RethrowPendingError(), int);
}

TEST_F(GuardedCallTest, EachThreadHasItsOwnPendingError)
{
    // Raised first on purpose: were the place shared, this error would hold it and the worker's
    // failure would be dropped.
    GuardedCall([] { throw std::runtime_error("main thread"); });
    TWorkerResult result;
    HANDLE thread = CreateThread(nullptr, 0, failingWorker, &result, 0, nullptr);
    ASSERT_TRUE(thread != nullptr);
    // The worker writes into a local of this function, so its fields may be read only after the
    // thread has ended.
    ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    CloseHandle(thread);

    EXPECT_EQ(result.value, -1);
    EXPECT_TRUE(result.pendingInWorker) << "the main thread's error did not block the worker's";
    EXPECT_EQ(PendingErrorMessage(), "main thread") << "the worker's error stayed on its thread";
    ASSERT_TRUE(result.handedOver);
    try {
        // The pointer keeps the exception alive after its thread is gone, with type, code and text
        // intact.
        std::rethrow_exception(result.handedOver);
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.code(), 5u);
        EXPECT_STREQ(error.what(), "worker failed");
    }
}
