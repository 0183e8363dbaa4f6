// Thin wrappers over the C library's socket calls, one line each, so that the transport reads the same on
// every platform it is built for.
#pragma once

// A connected pair of local stream sockets in fds[0] and fds[1]; 0 on success, -1 on failure.
int socket_pair(int fds[2]);
// A stream socket of the given address family and protocol, or -1.
int socket_create(int family, int protocol);
int socket_close(int fd);
// The number of bytes that can be read without blocking, or -1.
int socket_fionread(int fd);
// Never raises SIGPIPE: a peer that went away shows up as a failed write (EPIPE), not as a dead process.
int socket_write(int fd, const void* data, int length);
int socket_read(int fd, void* data, int length);
// The error a non-blocking connect ended with (SO_ERROR; reading it clears it): 0 when it succeeded.
int socket_connect_error(int fd);
// 0 when the descriptor is now non-blocking, -1 on failure.
int socket_set_nonblock(int fd);
// Sends small writes at once instead of holding them until the peer acknowledges earlier data: a steering
// change or a clock request must not wait a round trip. 0 on success, -1 on failure.
int socket_set_nodelay(int fd);
// The platforms this runs on need no start-up of their socket layer.
void socket_init();
