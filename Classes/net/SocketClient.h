// One TCP connection. The UI thread connects, sends and closes; the network thread (SocketNetwork) does
// all socket I/O and reports back through jobs. Reference counted because a connection outlives its
// creator's interest while the network list or a pending job still points at it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "net/codec/MutualExclusion.h"
#include "net/codec/SocketBuffer.h"
#include "net/codec/SocketMsgDecoder.h"

class SocketClientHandler;
class SocketNetwork;

class SocketClient {
public:
    // There is no state 1.
    enum State { Idle = 0, Connecting = 2, Connected = 3, Failed = 4 };
    // Longest host text connect accepts.
    static constexpr int kMaxHostLength = 127;
    // Bytes the send buffer may hold for a peer that does not read; past it the connection fails. Room for
    // several of the largest frames, far more than the client sends between two network passes.
    static constexpr int kMaxSendBufferBytes = 4 << 20;

protected:
    // Only release() deletes a client, since the network list and pending jobs may still hold it. Declared
    // first so that the virtual operations keep their order: destructor, connect, close, send.
    virtual ~SocketClient();

public:
    // Starts a non-blocking connect; returns the descriptor, or -1 when the state is not Idle or the
    // address cannot be resolved or connected at once. timeoutSeconds < 1 means no limit.
    virtual int connect(const char* host, int port, int timeoutSeconds);
    // When a socket is open: closes it, drops what was still queued either way and clears the handler, so
    // that from here on no callback reaches the old handler, even for events already posted. The client
    // is Idle again. Without a socket it does nothing.
    virtual void close();
    // Queues bytes for the network thread; returns length, or -1 (data dropped) when not Connected. When
    // the bytes would take the send buffer past kMaxSendBufferBytes the connection fails as a broken one
    // does (a log line, then onClose) and -1 is returned.
    virtual int send(const void* data, int length);

    // The buffer the network thread reads into; created on first use.
    SocketBuffer* getReadBuffer();
    void addref();
    // Deletes the client when this was the last reference.
    void release();

    int getState() const { return _state; }
    int getSocket() const { return _socket; }
    int getConnectDeadline() const { return _connectDeadline; }
    SocketMsgDecoder* getDecoder() const { return _decoder.get(); }
    SocketClientHandler* getHandler() const { return _handler; }

private:
    friend class SocketNetwork;
    SocketClient(SocketNetwork* network, SocketMsgDecoder* decoder, SocketClientHandler* handler);
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    MutualExclusion _referenceLock;
    int _referenceCount = 1;
    // State, socket, deadline and session are written by both threads, always under the network's list
    // lock, so that the network thread never works on a descriptor the UI thread is closing. Atomic
    // because the UI thread also reads them without that lock (send, the accessors).
    std::atomic<int> _state{Idle};
    std::atomic<int> _socket{-1};
    // Wall-clock seconds after which a connect counts as timed out; 0: no limit.
    std::atomic<int> _connectDeadline{0};
    std::unique_ptr<SocketBuffer> _readBuffer;  // network thread; created on the first read
    MutualExclusion _sendLock;
    std::unique_ptr<SocketBuffer> _sendBuffer;  // guarded by _sendLock; created on the first send
    std::unique_ptr<SocketMsgDecoder> _decoder;
    SocketClientHandler* _handler;  // not owned; cleared by close
    // Monotonic milliseconds at which the incomplete frame at the front of the read buffer began to
    // arrive; 0 while the buffer holds no partial frame. Network thread only.
    int64_t _frameStartedMs = 0;
    // Dropped frames already written to the log. Network thread only.
    unsigned long _droppedLogged = 0;

    SocketNetwork* _network;
    // Changes with every connect and close, so that readiness the network thread saw for an old
    // descriptor is never applied to a new one that reuses its number.
    unsigned long _session = 0;
};
