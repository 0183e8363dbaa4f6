// The process-wide transport. One network thread multiplexes every connection with select: it completes
// connects, writes queued bytes, reads and decodes. It never calls game code; it posts SocketJob objects
// that the UI thread runs in update(), once per frame.
//
// Lock order: the list lock, then a client's send lock; the queue lock is taken (by sendUIMessage) while
// the list lock is held, so nothing may take the list lock while holding the queue lock. update() runs
// jobs without the queue lock, because handlers create, connect and destroy clients.
#pragma once

#include <pthread.h>
#include <sys/select.h>

#include <vector>

#include "engine/base/Ref.h"
#include "net/codec/MutualExclusion.h"

class SocketClient;
class SocketClientHandler;
class SocketJob;
class SocketMsgDecoder;

class SocketNetwork : public engine::Ref {
public:
    // select's ceiling: the connect time limit is checked at least this often.
    static constexpr int kSelectTimeoutSeconds = 2;

    // The singleton, created (with its thread, and its drain scheduled on the Director's scheduler) on
    // first call. It lives until the process ends.
    static SocketNetwork* sharedNetwork();

    // A new Idle client owning decoder and reporting to handler. The list holds one reference, the
    // caller the other, which it releases when it drops the client.
    SocketClient* createSocket(SocketMsgDecoder* decoder, SocketClientHandler* handler);
    // Removes client from the list and drops the list's reference; null or unknown clients are ignored.
    void destroySocket(SocketClient* client);
    // Makes a waiting select return at once, so that a change made on the UI thread is seen now.
    void notifyNetworkThread();
    // Network thread: queues a job for the next update().
    void sendUIMessage(SocketJob* job);
    // Fails every Connecting client whose deadline has passed, with a connect-timeout job.
    void checkConnectExpire();
    // UI thread, once per frame: runs and deletes the queued jobs in order.
    void update(float dt);

    // Jobs waiting for the next update(); for tests and diagnostics.
    size_t pendingJobs();

private:
    friend class SocketClient;

    // A descriptor the current select pass watches, and for which connection (session) it was added.
    struct Watched {
        unsigned long session;
        int fd;
    };

    SocketNetwork();
    ~SocketNetwork() override;
    static SocketNetwork* createShared();

    static void* networkThreadProc(void* self);
    void threadproc();
    int buildSets(fd_set* readSet, fd_set* writeSet);
    void serviceClients(const fd_set& readSet, const fd_set& writeSet);
    void writePending(SocketClient* client, int fd);
    void readAndDecode(SocketClient* client, int fd);
    void postEvent(SocketClient* client, int kind, int code);
    void drainWakeup();

    // SocketClient's connect and close change its socket fields under the list lock through these.
    void attachSocket(SocketClient* client, int fd, int deadline);
    int detachSocket(SocketClient* client);

    int _wakeup[2] = {-1, -1};  // [0] written by the UI side, [1] read by the network thread
    pthread_t _thread{};
    std::vector<SocketClient*> _clients;
    MutualExclusion _listLock;
    std::vector<SocketJob*> _jobs;
    MutualExclusion _queueLock;

    unsigned long _lastSession = 0;  // under the list lock
    std::vector<Watched> _watched;   // network thread only
};
