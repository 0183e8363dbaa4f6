/*
 * Keeps the content as _length bytes from _start, with free room behind it. append and read add at
 * the end after expand has made room, while write takes from the front through erase. Growing or
 * compacting moves the bytes, so a pointer from getData must not be kept across those calls.
 */
#include "net/codec/SocketBuffer.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "net/codec/SocketApi.h"

SocketBuffer::SocketBuffer(int capacity) : _capacity(capacity > 0 ? capacity : 0) {
    // At least one byte is requested, because malloc(0) may return null and would look like a
    // failure.
    _data = static_cast<char*>(malloc(_capacity > 0 ? static_cast<size_t>(_capacity) : 1));
    if (!_data) _capacity = 0;
}

SocketBuffer::~SocketBuffer() { free(_data); }

bool SocketBuffer::expand(int n) {
    if (n < 0) return false;
    // With capacity 100, start 60 and length 30, only 10 bytes are free at the end. A request for
    // 20 is met by compacting, which frees 70; a request for 80 reallocates to 2 * (30 + 80) =
    // 220.
    if (_capacity - _start - _length >= n) return true;
    compact();
    if (_capacity - _length >= n) return true;
    // Doubling must not overflow int: a request that large is refused like a failed allocation.
    if (n > INT_MAX / 2 - _length) return false;
    const int capacity = 2 * (_length + n);
    char* data = static_cast<char*>(realloc(_data, static_cast<size_t>(capacity)));
    if (!data) return false;
    _data = data;
    _capacity = capacity;
    return true;
}

bool SocketBuffer::append(const void* src, int n) {
    if (n == 0) return true;
    if (!expand(n)) return false;
    memcpy(_data + _start + _length, src, static_cast<size_t>(n));
    _length += n;
    return true;
}

void SocketBuffer::erase(int start, int n) {
    if (start < 0 || start >= _length || n <= 0) return;
    if (n >= _length - start) {
        _length = start;
    } else if (start == 0) {
        _start += n;
        _length -= n;
    } else {
        char* from = _data + _start;
        memmove(from + start, from + start + n, static_cast<size_t>(_length - start - n));
        _length -= n;
    }
    // An emptied buffer starts at the front again, so the whole block is usable without a move.
    if (_length == 0) _start = 0;
}

void SocketBuffer::compact() {
    if (_start == 0) return;
    memmove(_data, _data + _start, static_cast<size_t>(_length));
    _start = 0;
}

int SocketBuffer::read(int fd) {
    const int readable = socket_fionread(fd);
    if (readable <= 0) return readable;
    if (!expand(readable)) {
        // Set explicitly because a refusal by expand's overflow check leaves errno as it was.
        errno = ENOMEM;
        return -1;
    }
    const int count = socket_read(fd, _data + _start + _length, readable);
    if (count > 0) _length += count;
    return count;
}

int SocketBuffer::write(int fd) {
    const int count = socket_write(fd, getData(), _length);
    // After a partial write the unsent rest stays at the front, ready for the next call.
    if (count > 0) erase(0, count);
    return count;
}
