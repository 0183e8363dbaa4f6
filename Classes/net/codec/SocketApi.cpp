/*
 * Forwards socket operations to the system and retries nothing, so an interrupted call or a full
 * send buffer reaches the caller as -1 with the reason in errno.
 */
#include "net/codec/SocketApi.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

int socket_pair(int fds[2]) { return socketpair(AF_UNIX, SOCK_STREAM, 0, fds); }

int socket_create(int family, int protocol) { return socket(family, SOCK_STREAM, protocol); }

int socket_close(int fd) { return close(fd); }

int socket_fionread(int fd) {
    int count = 0;
    // An orderly close by the peer also gives 0 here, just like a connection with no new data.
    return ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

int socket_write(int fd, const void* data, int length) {
    return static_cast<int>(send(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL));
}

int socket_read(int fd, void* data, int length) {
    return static_cast<int>(read(fd, data, static_cast<size_t>(length)));
}

int socket_connect_error(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    // If the query itself fails, its own errno is returned, so a bad descriptor is not mistaken
    // for a completed connect.
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 ? error : errno;
}

int socket_set_nonblock(int fd) {
    // The current flags are read first because F_SETFL replaces the whole set.
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return -1;
    return fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0 ? -1 : 0;
}

int socket_set_nodelay(int fd) {
    const int on = 1;
    return setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void socket_init() {}
