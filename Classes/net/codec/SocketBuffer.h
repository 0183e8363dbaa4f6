// A growable run of bytes, one for what a connection has read and one for what it still has to write.
// It grows geometrically and never shrinks: a connection's traffic settles at a steady size quickly, and
// keeping the block saves a reallocation per frame. Removing a prefix only advances the start; the rest
// is moved to the front when room is needed at the end, so that cutting many frames off one read costs
// one move instead of one per frame.
#pragma once

class SocketBuffer {
public:
    // Both buffers of a connection start at this size.
    static constexpr int kInitialCapacity = 32768;

    explicit SocketBuffer(int capacity = kInitialCapacity);
    ~SocketBuffer();
    SocketBuffer(const SocketBuffer&) = delete;
    SocketBuffer& operator=(const SocketBuffer&) = delete;

    // Makes room for n more bytes: when capacity < length + n, reallocates to 2 * (length + n).
    // False when that much memory cannot be had; the content is then unchanged.
    bool expand(int n);
    bool append(const void* src, int n);
    // Removes n bytes starting at start; callers only ever remove a prefix (start 0).
    void erase(int start, int n);
    // Reads exactly what the socket reports as readable (FIONREAD); returns that count's outcome: the
    // bytes read, 0 or a negative value when nothing was readable or the read failed.
    int read(int fd);
    // Writes the whole content in one call and drops what the kernel took; returns what write returned.
    int write(int fd);

    const char* getData() const { return _data + _start; }
    int getLength() const { return _length; }
    int getCapacity() const { return _capacity; }
    bool isEmpty() const { return _length == 0; }
    void clear() {
        _start = 0;
        _length = 0;
    }

private:
    // Moves the content to the front of the block.
    void compact();

    int _capacity;
    int _length = 0;
    int _start = 0;  // offset of the first byte in use
    char* _data;  // from malloc, so that growth can use realloc
};
