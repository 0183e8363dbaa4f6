/*
 * Turns the error codes of the pthread calls into ThreadException, except that TryLock reports a
 * held mutex as false. How much misuse is noticed depends on the type chosen at construction,
 * since the checks are those of the pthread mutex itself.
 */
#include "net/codec/MutualExclusion.h"

#include <cerrno>

#include "net/codec/ThreadException.h"

namespace {
const char* const kUnknownErrorText = "Unknown Mutual Exclusion Error\n";
const char* const kAlreadyLockedText = "Error Checking MutEx - Calling Thread has already locked this MutEx\n";
const char* const kNotOwnerText = "Error Checking MutEx - Calling Thread does not own this MutEx to Unlock it\n";
}  // namespace

MutualExclusion::MutualExclusion(MutExType type) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    switch (type) {
        case MutExNormal: pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_NORMAL); break;
        case MutExRecursive: pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE); break;
        case MutExErrorCheck: pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK); break;
        default: break;
    }
    pthread_mutex_init(&_mutex, &attr);
    // An initialised mutex no longer depends on its attribute object, so that can go at once.
    pthread_mutexattr_destroy(&attr);
}

MutualExclusion::~MutualExclusion() {
    // A mutex still held by a finishing holder reports busy; taking and dropping it once lets that holder go.
    while (pthread_mutex_destroy(&_mutex) == EBUSY) {
        pthread_mutex_lock(&_mutex);
        pthread_mutex_unlock(&_mutex);
    }
}

void MutualExclusion::Lock() {
    const int result = pthread_mutex_lock(&_mutex);
    if (result == 0) return;
    // An error-checking mutex reports this when its holder locks it again. A normal one blocks
    // there instead, and a recursive one counts the extra lock, which then needs its own Unlock.
    if (result == EDEADLK) throw ThreadException(ThreadException::AlreadyLocked, kAlreadyLockedText);
    throw ThreadException(ThreadException::UnknownError, kUnknownErrorText);
}

void MutualExclusion::Unlock() {
    const int result = pthread_mutex_unlock(&_mutex);
    if (result == 0) return;
    if (result == EPERM) throw ThreadException(ThreadException::NotOwner, kNotOwnerText);
    throw ThreadException(ThreadException::UnknownError, kUnknownErrorText);
}

bool MutualExclusion::TryLock() {
    const int result = pthread_mutex_trylock(&_mutex);
    if (result == 0) return true;
    // An error-checking or normal mutex is also busy when the calling thread itself holds it, so
    // false does not prove that another thread is the holder.
    if (result == EBUSY) return false;
    throw ThreadException(ThreadException::UnknownError, kUnknownErrorText);
}
