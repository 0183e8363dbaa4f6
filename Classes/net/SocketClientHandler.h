// What a connection reports, always on the UI thread from the per-frame drain of SocketNetwork.
#pragma once

class SocketClient;

class SocketClientHandler {
public:
    virtual ~SocketClientHandler() = default;
    // The connect did not succeed: code 1, its time limit passed; code 4, the peer refused it or could
    // not be reached.
    virtual void onError(SocketClient* client, int code) = 0;
    virtual void onConnect(SocketClient* client) = 0;
    // Decoded messages are waiting in the client's decoder.
    virtual void onHandler(SocketClient* client) = 0;
    // The peer closed the connection, or reading or writing failed.
    virtual void onClose(SocketClient* client) = 0;
};
