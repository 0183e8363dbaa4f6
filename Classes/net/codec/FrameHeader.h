// The 10-byte header in front of every message on the wire, both directions, all integers little-endian:
//   0  int32   length of the whole frame, header included (payload size + 10)
//   4  int32   sender's user id (-1 before the client knows it; the client ignores it in server frames)
//   8  uint16  command id, which selects the payload's message type
// There is no magic number, version or checksum; frames follow each other directly.
#pragma once

#include <cstdint>

struct FrameHeader {
    static constexpr int kSize = 10;
    // The largest frame either side accepts. A full room snapshot (every snake's points, a thousand food
    // items, the players) stays well below it; a length field above it can only be a corrupt or hostile
    // stream, and waiting for that many bytes would let one peer grow our buffer without end.
    static constexpr int kMaxFrameLength = 1 << 20;

    int32_t length = 0;
    int32_t userId = 0;
    uint16_t cmdId = 0;

    // Reads a header from at least kSize bytes.
    static FrameHeader read(const char* bytes);
    // Writes this header into at least kSize bytes.
    void write(char* bytes) const;
    // Whether length can belong to a frame at all (at least a header, at most kMaxFrameLength).
    static bool isValidLength(int32_t length) { return length >= kSize && length <= kMaxFrameLength; }
};
