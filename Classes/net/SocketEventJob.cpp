#include "net/SocketEventJob.h"

#include "net/SocketClient.h"
#include "net/SocketClientHandler.h"

SocketEventJob::SocketEventJob(SocketClient* client, int kind, int code) : _client(client), _kind(kind), _code(code) {
    _client->addref();
}

SocketEventJob::~SocketEventJob() { _client->release(); }

void SocketEventJob::run() {
    SocketClientHandler* handler = _client->getHandler();
    if (!handler) return;
    switch (_kind) {
        case KindConnected:
            handler->onConnect(_client);
            break;
        case KindMessages:
            handler->onHandler(_client);
            break;
        case KindFailure:
            if (_code == CodeReadFailed || _code == CodeWriteFailed) {
                handler->onClose(_client);
            } else {
                handler->onError(_client, _code);
            }
            break;
        default:
            break;
    }
}
