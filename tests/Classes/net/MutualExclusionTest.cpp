/*
 * Locks a MutualExclusion on the test's thread and probes it from a second one. Misuse of the
 * error-checking type is judged by the code and text of the ThreadException it throws; elsewhere a
 * TryLock from the other thread shows whether the lock is held.
 */
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "net/codec/MutualExclusion.h"
#include "net/codec/ThreadException.h"

namespace {

// std::launch::async forces a real second thread, which matters for the recursive type, where the
// owner's own attempt would succeed. get() waits for that thread, so capturing by reference holds,
// and a lock it took is given back on the same thread.
bool tryLockFromAnotherThread(MutualExclusion& mutex) {
    return std::async(std::launch::async, [&] {
               const bool taken = mutex.TryLock();
               if (taken) mutex.Unlock();
               return taken;
           }).get();
}

template <class F>
ThreadException thrownBy(F f) {
    try {
        f();
    } catch (const ThreadException& e) {
        return e;
    }
    // Reached only when f returns normally. ADD_FAILURE records the failure without leaving the
    // function, so a value still has to be returned.
    ADD_FAILURE() << "no ThreadException";
    return ThreadException(ThreadException::UnknownError, "");
}

TEST(NetMutualExclusion, ErrorCheckingMutexReportsMisuseWithCodeAndText) {
    MutualExclusion mutex(MutualExclusion::MutExErrorCheck);
    mutex.Lock();
    const ThreadException twice = thrownBy([&] { mutex.Lock(); });
    EXPECT_EQ(twice.getErrorCode(), ThreadException::AlreadyLocked);
    EXPECT_EQ(twice.getMessage(), "Error Checking MutEx - Calling Thread has already locked this MutEx\n");
    mutex.Unlock();

    // The refused second Lock added nothing to undo, so the one Unlock above already freed the
    // mutex and this thread owns nothing here.
    const ThreadException notOwner = thrownBy([&] { mutex.Unlock(); });
    EXPECT_EQ(notOwner.getErrorCode(), ThreadException::NotOwner);
    EXPECT_EQ(notOwner.getMessage(),
              "Error Checking MutEx - Calling Thread does not own this MutEx to Unlock it\n");
    EXPECT_STREQ(notOwner.what(), notOwner.getMessage().c_str());
}

TEST(NetMutualExclusion, TryLockFailsOnlyWhileAnotherHolderHasTheLock) {
    for (auto type : {MutualExclusion::MutExNormal, MutualExclusion::MutExErrorCheck}) {
        SCOPED_TRACE(type);
        MutualExclusion mutex(type);
        EXPECT_TRUE(tryLockFromAnotherThread(mutex));
        mutex.Lock();
        EXPECT_FALSE(tryLockFromAnotherThread(mutex));
        mutex.Unlock();
        EXPECT_TRUE(tryLockFromAnotherThread(mutex));
    }
}

TEST(NetMutualExclusion, RecursiveMutexNestsInOneThread) {
    MutualExclusion mutex(MutualExclusion::MutExRecursive);
    mutex.Lock();
    mutex.Lock();
    // Two locks less one unlock leave a depth of 1, so the other thread is still refused until the
    // second Unlock.
    mutex.Unlock();
    EXPECT_FALSE(tryLockFromAnotherThread(mutex));
    mutex.Unlock();
    EXPECT_TRUE(tryLockFromAnotherThread(mutex));
}

}  // namespace
