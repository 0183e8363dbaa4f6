#include "net/SocketClient.h"

#include <netdb.h>
#include <sys/select.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "net/SocketAddress.h"
#include "net/SocketNetwork.h"
#include "net/codec/SocketApi.h"

namespace {
// Room for the longest accepted host, or the six synthesized prefix groups in front of it.
const size_t kHostTextSize = 6 * 5 + SocketClient::kMaxHostLength + 1;
const size_t kIpv6PrefixBytes = 12;
}  // namespace

SocketClient::SocketClient(SocketNetwork* network, SocketMsgDecoder* decoder, SocketClientHandler* handler)
    : _decoder(decoder), _handler(handler), _network(network) {}

SocketClient::~SocketClient() {
    if (_socket != -1) socket_close(_socket);
}

int SocketClient::connect(const char* host, int port, int timeoutSeconds) {
    if (_state != Idle || !host || strlen(host) > size_t(kMaxHostLength)) return -1;

    char service[16];
    snprintf(service, sizeof service, "%d", port);

    char target[kHostTextSize];
    unsigned char prefix[kIpv6PrefixBytes];
    if (IsDotIp4(host) && getCurSocketFamily(prefix) == AF_INET6) {
        Ip4_2_Ip6(host, target, sizeof target, prefix);
    } else {
        snprintf(target, sizeof target, "%s", host);
    }

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(target, service, &hints, &result) != 0 || !result) {
        if (result) freeaddrinfo(result);
        return -1;
    }

    const int fd = socket_create(result->ai_family, result->ai_protocol);
    // select cannot watch a descriptor at or above FD_SETSIZE; such a socket is refused like a failed one.
    if (fd < 0 || fd >= FD_SETSIZE || socket_set_nonblock(fd) != 0) {
        if (fd >= 0) socket_close(fd);
        freeaddrinfo(result);
        return -1;
    }
    // Without it a request written while an earlier one is unacknowledged waits for that acknowledgement,
    // a whole round trip on a slow line; a socket that cannot have it still works, only later.
    socket_set_nodelay(fd);
    const int connected = ::connect(fd, result->ai_addr, result->ai_addrlen);
    const int connectErrno = errno;
    freeaddrinfo(result);
    if (connected != 0 && connectErrno != EAGAIN && connectErrno != EINPROGRESS) {
        socket_close(fd);
        return -1;
    }

    const int deadline = timeoutSeconds >= 1 ? static_cast<int>(time(nullptr)) + timeoutSeconds : 0;
    _network->attachSocket(this, fd, deadline);
    _network->notifyNetworkThread();
    return fd;
}

void SocketClient::close() {
    const int fd = _network->detachSocket(this);
    if (fd >= 0) {
        _network->notifyNetworkThread();
        socket_close(fd);
    }
}

int SocketClient::send(const void* data, int length) {
    if (length < 0 || (!data && length > 0)) return -1;
    int waiting = 0;
    {
        MutualExclusion::ScopedLock hold(_sendLock);
        if (_state != Connected) return -1;
        if (!_sendBuffer) _sendBuffer = std::make_unique<SocketBuffer>();
        waiting = _sendBuffer->getLength();
        if (length <= kMaxSendBufferBytes - waiting) {
            if (!_sendBuffer->append(data, length)) return -1;
            waiting = -1;
        }
    }
    if (waiting >= 0) {
        // Taken after the send lock is released: the list lock comes first in the lock order.
        _network->failOverfullSend(this, waiting + length);
        return -1;
    }
    _network->notifyNetworkThread();
    return length;
}

SocketBuffer* SocketClient::getReadBuffer() {
    if (!_readBuffer) _readBuffer = std::make_unique<SocketBuffer>();
    return _readBuffer.get();
}

void SocketClient::addref() {
    MutualExclusion::ScopedLock hold(_referenceLock);
    ++_referenceCount;
}

void SocketClient::release() {
    bool last = false;
    {
        MutualExclusion::ScopedLock hold(_referenceLock);
        last = _referenceCount == 1;
        --_referenceCount;
    }
    if (last) delete this;
}
