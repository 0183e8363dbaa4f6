#include "net/SocketNetwork.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "net/SocketClient.h"
#include "net/SocketEventJob.h"
#include "net/SocketJob.h"
#include "net/SocketNetworkSchedule.h"
#include "net/codec/SocketApi.h"
#include "net/codec/SocketBuffer.h"
#include "net/codec/SocketMsgDecoder.h"

namespace {
const unsigned char kWakeupByte = 255;
// Wake-up bytes read per pass; several posted in one frame need only one pass.
const int kWakeupReadSize = 64;
// Pause after a failed select that is not an interruption, so that a lasting failure cannot spin.
const useconds_t kSelectRetryDelayUs = 10000;

bool isTryAgain(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// Milliseconds on a clock that never jumps, never 0 (0 marks "no partial frame").
int64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + 1;
}

bool isMessagesJobFor(const SocketJob* job, const SocketClient* client) {
    const auto* event = dynamic_cast<const SocketEventJob*>(job);
    return event && event->getClient() == client && event->getKind() == SocketEventJob::KindMessages;
}
}  // namespace

SocketNetwork* SocketNetwork::sharedNetwork() {
    static SocketNetwork* instance = createShared();
    return instance;
}

SocketNetwork* SocketNetwork::createShared() {
    auto* network = new SocketNetwork();
    // The drain runs with every frame from now on; nothing else has to remember to call update().
    scheduleSocketNetworkUpdate(engine::Director::getInstance()->getScheduler(), network);
    return network;
}

SocketNetwork::SocketNetwork() {
    socket_init();
    if (socket_pair(_wakeup) != 0) {
        engine::log("SocketNetwork: socketpair failed, errno %d\n", errno);
    } else {
        // Neither side may block: a full pair already guarantees a wake-up, and the network thread only
        // reads what select reported.
        socket_set_nonblock(_wakeup[0]);
        socket_set_nonblock(_wakeup[1]);
    }
    if (pthread_create(&_thread, nullptr, &SocketNetwork::networkThreadProc, this) != 0) {
        engine::log("SocketNetwork: cannot start the network thread\n");
    }
}

SocketNetwork::~SocketNetwork() = default;

void* SocketNetwork::networkThreadProc(void* self) {
    static_cast<SocketNetwork*>(self)->threadproc();
    return nullptr;
}

SocketClient* SocketNetwork::createSocket(SocketMsgDecoder* decoder, SocketClientHandler* handler) {
    auto* client = new SocketClient(this, decoder, handler);
    MutualExclusion::ScopedLock hold(_listLock);
    _clients.push_back(client);
    client->addref();
    return client;
}

void SocketNetwork::destroySocket(SocketClient* client) {
    if (!client) return;
    bool found = false;
    {
        MutualExclusion::ScopedLock hold(_listLock);
        auto it = std::find(_clients.begin(), _clients.end(), client);
        if (it != _clients.end()) {
            _clients.erase(it);
            found = true;
        }
    }
    // Released outside the lock: this may be the last reference, and deleting closes the socket.
    if (found) client->release();
}

void SocketNetwork::notifyNetworkThread() {
    if (_wakeup[0] < 0) return;
    // A full pair (EAGAIN) means a wake-up is already pending, which is all this byte is for.
    socket_write(_wakeup[0], &kWakeupByte, 1);
}

void SocketNetwork::sendUIMessage(SocketJob* job) {
    MutualExclusion::ScopedLock hold(_queueLock);
    _jobs.push_back(job);
}

void SocketNetwork::checkConnectExpire() {
    const int now = static_cast<int>(time(nullptr));
    MutualExclusion::ScopedLock hold(_listLock);
    for (SocketClient* client : _clients) {
        if (client->_state == SocketClient::Connecting && client->_connectDeadline != 0 &&
            client->_connectDeadline < now) {
            client->_state = SocketClient::Failed;
            postEvent(client, SocketEventJob::KindFailure, SocketEventJob::CodeConnectTimeout);
        }
    }
}

void SocketNetwork::checkFrameExpire() {
    const int64_t limitMs = static_cast<int64_t>(_frameTimeLimitSeconds) * 1000;
    const int64_t now = monotonicMs();
    MutualExclusion::ScopedLock hold(_listLock);
    for (SocketClient* client : _clients) {
        if (client->_state == SocketClient::Connected && client->_frameStartedMs != 0 &&
            now - client->_frameStartedMs > limitMs) {
            engine::log("socket %d: frame still incomplete after %d s, closing\n", static_cast<int>(client->_socket),
                        static_cast<int>(_frameTimeLimitSeconds));
            failBroken(client);
        }
    }
}

void SocketNetwork::setFrameTimeLimit(int seconds) {
    _frameTimeLimitSeconds = seconds < 1 ? 1 : seconds;
    notifyNetworkThread();
}

void SocketNetwork::update(float dt) {
    std::vector<SocketJob*> jobs;
    {
        MutualExclusion::ScopedLock hold(_queueLock);
        jobs.swap(_jobs);
    }
    {
        // Each decoder hands out this frame's share. Messages left over from an earlier frame have no job
        // of their own any more: one goes in front, since they were decoded before anything queued now.
        std::vector<SocketJob*> leftOver;
        MutualExclusion::ScopedLock hold(_listLock);
        for (SocketClient* client : _clients) {
            SocketMsgDecoder* decoder = client->getDecoder();
            if (!decoder || !client->_handler || decoder->admit(kMessagesPerFrame) == 0) continue;
            const bool announced = std::any_of(jobs.begin(), jobs.end(),
                                               [client](const SocketJob* job) { return isMessagesJobFor(job, client); });
            if (!announced) leftOver.push_back(new SocketEventJob(client, SocketEventJob::KindMessages, SocketEventJob::CodeNone));
        }
        jobs.insert(jobs.begin(), leftOver.begin(), leftOver.end());
    }
    for (SocketJob* job : jobs) {
        job->run();
        delete job;
    }
}

size_t SocketNetwork::pendingJobs() {
    MutualExclusion::ScopedLock hold(_queueLock);
    return _jobs.size();
}

void SocketNetwork::attachSocket(SocketClient* client, int fd, int deadline) {
    MutualExclusion::ScopedLock hold(_listLock);
    client->_socket = fd;
    client->_connectDeadline = deadline;
    client->_session = ++_lastSession;
    client->_state = SocketClient::Connecting;
}

int SocketNetwork::detachSocket(SocketClient* client) {
    MutualExclusion::ScopedLock hold(_listLock);
    const int fd = client->_socket;
    // Without a socket nothing can be pending for this client, and it keeps its handler: a connect that
    // failed at once may be retried on the same client.
    if (fd < 0) return -1;
    client->_socket = -1;
    client->_handler = nullptr;
    client->_state = SocketClient::Idle;
    client->_connectDeadline = 0;
    client->_session = 0;
    client->_frameStartedMs = 0;
    client->_droppedLogged = 0;
    // Bytes of the old connection must never reach a later one, in either direction.
    if (client->_readBuffer) client->_readBuffer->clear();
    MutualExclusion::ScopedLock holdSend(client->_sendLock);
    if (client->_sendBuffer) client->_sendBuffer->clear();
    return fd;
}

void SocketNetwork::threadproc() {
    for (;;) {
        fd_set readSet;
        fd_set writeSet;
        const int maxfd = buildSets(&readSet, &writeSet);
        timeval timeout{kSelectTimeoutSeconds, 0};
        const int ready = select(maxfd + 1, &readSet, &writeSet, nullptr, &timeout);
        if (ready < 0) {
            // Typically a descriptor the UI thread closed after the sets were built; the next pass
            // leaves it out. Treated like a timeout.
            if (errno != EINTR) usleep(kSelectRetryDelayUs);
        } else if (ready > 0 && _wakeup[1] >= 0 && FD_ISSET(_wakeup[1], &readSet)) {
            drainWakeup();
        } else if (ready > 0) {
            serviceClients(readSet, writeSet);
        }
        // After every pass, woken or not: a UI thread that keeps waking the loop must not postpone a
        // connect's or a frame's time limit indefinitely.
        checkConnectExpire();
        checkFrameExpire();
    }
}

int SocketNetwork::buildSets(fd_set* readSet, fd_set* writeSet) {
    FD_ZERO(readSet);
    FD_ZERO(writeSet);
    int maxfd = _wakeup[1];
    if (_wakeup[1] >= 0) FD_SET(_wakeup[1], readSet);
    _watched.clear();

    MutualExclusion::ScopedLock hold(_listLock);
    for (SocketClient* client : _clients) {
        const int fd = client->_socket;
        const int state = client->_state;
        if (fd < 0) continue;
        // A failed connection is left alone until the UI thread closes it: its socket stays readable
        // and writable, and watching it would report the same failure on every pass.
        bool wantWrite = state == SocketClient::Connecting;
        const bool wantRead = state == SocketClient::Connected;
        if (wantRead) {
            MutualExclusion::ScopedLock holdSend(client->_sendLock);
            wantWrite = client->_sendBuffer && !client->_sendBuffer->isEmpty();
        }
        if (!wantRead && !wantWrite) continue;
        if (wantRead) FD_SET(fd, readSet);
        if (wantWrite) FD_SET(fd, writeSet);
        maxfd = std::max(maxfd, fd);
        _watched.push_back({client->_session, fd});
    }
    return maxfd;
}

void SocketNetwork::serviceClients(const fd_set& readSet, const fd_set& writeSet) {
    MutualExclusion::ScopedLock hold(_listLock);
    for (SocketClient* client : _clients) {
        // Only readiness seen for this very connection counts; a closed or reconnected client is skipped.
        auto watched = std::find_if(_watched.begin(), _watched.end(),
                                    [client](const Watched& w) { return w.session == client->_session; });
        if (watched == _watched.end() || client->_socket != watched->fd) continue;
        const int fd = watched->fd;

        if (FD_ISSET(fd, &writeSet)) {
            if (client->_state == SocketClient::Connecting) {
                // Writable means the attempt is over, not that it succeeded: a refused or unreachable
                // peer makes the socket writable too. Reported as connected, such a failure would start
                // the login and count as a success for the caller's reconnect limit.
                if (socket_connect_error(fd) == 0) {
                    client->_state = SocketClient::Connected;
                    postEvent(client, SocketEventJob::KindConnected, SocketEventJob::CodeNone);
                } else {
                    client->_state = SocketClient::Failed;
                    postEvent(client, SocketEventJob::KindFailure, SocketEventJob::CodeConnectFailed);
                }
            } else if (client->_state == SocketClient::Connected) {
                writePending(client, fd);
            }
        }
        if (FD_ISSET(fd, &readSet) && client->_state == SocketClient::Connected) {
            readAndDecode(client, fd);
        }
    }
}

void SocketNetwork::writePending(SocketClient* client, int fd) {
    MutualExclusion::ScopedLock holdSend(client->_sendLock);
    if (!client->_sendBuffer || client->_sendBuffer->isEmpty()) return;
    const int written = client->_sendBuffer->write(fd);
    if (written == 0 || (written < 0 && !isTryAgain(errno))) {
        client->_state = SocketClient::Failed;
        postEvent(client, SocketEventJob::KindFailure, SocketEventJob::CodeWriteFailed);
    }
}

void SocketNetwork::readAndDecode(SocketClient* client, int fd) {
    SocketBuffer* buffer = client->getReadBuffer();
    const int count = buffer->read(fd);
    if (count == 0 || (count < 0 && !isTryAgain(errno))) {
        client->_state = SocketClient::Failed;
        postEvent(client, SocketEventJob::KindFailure, SocketEventJob::CodeReadFailed);
        return;
    }
    SocketMsgDecoder* decoder = client->getDecoder();
    if (!decoder || buffer->isEmpty()) return;

    int decoded = 0;
    int consumed = 0;  // frames taken off the buffer, queued or dropped
    int result = SocketMsgDecoder::kNeedMoreData;
    for (;;) {
        const int before = buffer->getLength();
        const unsigned long droppedBefore = decoder->droppedFrames();
        result = decoder->decode(buffer);
        if (result != SocketMsgDecoder::kMessageDecoded) break;
        ++consumed;
        if (decoder->droppedFrames() != droppedBefore) {
            logDroppedFrame(client, fd);
        } else {
            ++decoded;
        }
        // Progress that consumed nothing would repeat forever on the same bytes.
        if (buffer->getLength() >= before) {
            result = SocketMsgDecoder::kStreamBroken;
            break;
        }
    }
    if (decoded > 0) postEvent(client, SocketEventJob::KindMessages, SocketEventJob::CodeNone);
    if (result == SocketMsgDecoder::kNeedMoreData) {
        // The time limit runs from the first byte of the frame now waiting at the front.
        if (buffer->isEmpty()) {
            client->_frameStartedMs = 0;
        } else if (client->_frameStartedMs == 0 || consumed > 0) {
            client->_frameStartedMs = monotonicMs();
        }
        return;
    }
    if (result == SocketMsgDecoder::kQueueFull) {
        engine::log("socket %d: %d messages waiting to be handled, closing\n", fd, decoder->queued());
    } else {
        engine::log("socket %d: undecodable stream, closing\n", fd);
    }
    failBroken(client);
}

void SocketNetwork::logDroppedFrame(SocketClient* client, int fd) {
    SocketMsgDecoder* decoder = client->getDecoder();
    if (client->_droppedLogged < kLoggedDropsPerConnection) {
        engine::log("socket %d: frame dropped: %s\n", fd, decoder->lastDropReason());
    } else if (client->_droppedLogged == kLoggedDropsPerConnection) {
        engine::log("socket %d: frame dropped: %s; further dropped frames are not logged\n", fd,
                    decoder->lastDropReason());
    }
    ++client->_droppedLogged;
}

void SocketNetwork::failBroken(SocketClient* client) {
    client->_state = SocketClient::Failed;
    client->_frameStartedMs = 0;
    postEvent(client, SocketEventJob::KindFailure, SocketEventJob::CodeReadFailed);
}

void SocketNetwork::failOverfullSend(SocketClient* client, int bytes) {
    {
        MutualExclusion::ScopedLock hold(_listLock);
        if (client->_state != SocketClient::Connected) return;
        engine::log("socket %d: %d bytes waiting to be sent, more than %d, closing\n", static_cast<int>(client->_socket),
                    bytes, SocketClient::kMaxSendBufferBytes);
        client->_state = SocketClient::Failed;
        postEvent(client, SocketEventJob::KindFailure, SocketEventJob::CodeWriteFailed);
    }
    notifyNetworkThread();
}

void SocketNetwork::postEvent(SocketClient* client, int kind, int code) {
    sendUIMessage(new SocketEventJob(client, kind, code));
}

void SocketNetwork::drainWakeup() {
    unsigned char bytes[kWakeupReadSize];
    socket_read(_wakeup[1], bytes, kWakeupReadSize);
}
