// One connection event, carried from the network thread to the client's handler on the UI thread.
#pragma once

#include "net/SocketJob.h"

class SocketClient;

class SocketEventJob : public SocketJob {
public:
    enum Kind {
        KindConnected = 0,  // the connect completed
        KindMessages = 1,   // one or more messages were decoded
        KindFailure = 2,    // the code says which failure
    };
    enum Code {
        CodeNone = 0,
        CodeConnectTimeout = 1,  // reported as onError(client, 1)
        CodeReadFailed = 2,      // reading failed or the peer closed: onClose
        CodeWriteFailed = 3,     // writing failed: onClose
        CodeConnectFailed = 4,   // the connect came back refused or unreachable: onError(client, 4)
    };

    // Holds a reference on client until the job is deleted, so a client released meanwhile stays valid.
    SocketEventJob(SocketClient* client, int kind, int code);
    ~SocketEventJob() override;
    SocketEventJob(const SocketEventJob&) = delete;
    SocketEventJob& operator=(const SocketEventJob&) = delete;

    // Does nothing once the client is closed (its handler is then null) or for an unknown kind.
    void run() override;

    SocketClient* getClient() const { return _client; }
    int getKind() const { return _kind; }
    int getCode() const { return _code; }

private:
    SocketClient* _client;
    int _kind;
    int _code;
};
