// A pthread mutex behind a small class, so that every lock of the networking code fails the same way:
// by throwing ThreadException instead of returning an error nobody checks.
#pragma once

#include <pthread.h>

class MutualExclusion {
public:
    // Passed to the mutex attribute as they are; any other value keeps the platform's default type.
    enum MutExType { MutExNormal = 0, MutExRecursive = 1, MutExErrorCheck = 2 };

    explicit MutualExclusion(MutExType type = MutExNormal);
    virtual ~MutualExclusion();
    MutualExclusion(const MutualExclusion&) = delete;
    MutualExclusion& operator=(const MutualExclusion&) = delete;

    void Lock();
    void Unlock();
    // True when the lock was taken, false when another holder has it.
    bool TryLock();

    // Holds the lock for one scope, so that a throwing call between Lock and Unlock cannot leave it held.
    class ScopedLock {
    public:
        explicit ScopedLock(MutualExclusion& mutex) : _mutex(mutex) { _mutex.Lock(); }
        ~ScopedLock() { _mutex.Unlock(); }
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

    private:
        MutualExclusion& _mutex;
    };

private:
    pthread_mutex_t _mutex;
};
