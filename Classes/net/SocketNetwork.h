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

#include <atomic>
#include <vector>

#include "engine/base/Ref.h"
#include "net/codec/MutualExclusion.h"

class SocketClient;
class SocketClientHandler;
class SocketJob;
class SocketMsgDecoder;

class SocketNetwork : public engine::Ref {
public:
    // select's ceiling: the connect and frame time limits are checked at least this often.
    static constexpr int kSelectTimeoutSeconds = 2;
    // A frame that has begun to arrive must be complete within this time, or the connection fails: a peer
    // that announces a frame and then goes silent would otherwise hold it open for ever. The largest frame
    // arrives well within it on a slow mobile link.
    static constexpr int kFrameTimeLimitSeconds = 30;
    // Messages one connection's handler is handed per frame; the rest wait for the next frame, so that a
    // flood of small frames cannot stall the game in one long drain.
    static constexpr int kMessagesPerFrame = 256;
    // Dropped frames logged one by one per connection; later ones are only counted.
    static constexpr unsigned long kLoggedDropsPerConnection = 20;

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
    // Fails every Connected client whose partly received frame has taken longer than the frame time limit,
    // as a broken connection fails (a log line, then onClose).
    void checkFrameExpire();
    // Changes the frame time limit (seconds, at least 1); for tests that cannot wait the full limit.
    void setFrameTimeLimit(int seconds);
    // UI thread, once per frame: lets every connection's decoder hand out its share of messages (posting a
    // messages job for one whose messages were left over from an earlier frame), then runs and deletes
    // the queued jobs in order.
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
    // SocketClient::send, when the bytes would overfill the send buffer: fails the connection.
    void failOverfullSend(SocketClient* client, int bytes);
    // Fails client after a read-side problem already logged, as a failed read does; list lock held.
    void failBroken(SocketClient* client);
    // Writes the decoder's last dropped frame to the log, the first few per connection only.
    void logDroppedFrame(SocketClient* client, int fd);

    int _wakeup[2] = {-1, -1};  // [0] written by the UI side, [1] read by the network thread
    pthread_t _thread{};
    std::vector<SocketClient*> _clients;
    MutualExclusion _listLock;
    std::vector<SocketJob*> _jobs;
    MutualExclusion _queueLock;

    unsigned long _lastSession = 0;  // under the list lock
    std::atomic<int> _frameTimeLimitSeconds{kFrameTimeLimitSeconds};
    std::vector<Watched> _watched;   // network thread only
};
