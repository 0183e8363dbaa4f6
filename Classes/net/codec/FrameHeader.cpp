/*
 * Converts the header between its fields and ten bytes by shifting one byte at a time, so neither
 * the host's byte order nor the alignment of the pointer matters. Neither direction checks the
 * length field.
 */
#include "net/codec/FrameHeader.h"

namespace {
uint32_t readU32(const char* p) {
    // Read as unsigned char, because a negative char would sign-extend and set the higher bits of
    // the result.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void writeU32(char* p, uint32_t v) {
    // Lowest byte first: 300 (0x12C) becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
}  // namespace

FrameHeader FrameHeader::read(const char* bytes) {
    FrameHeader header;
    header.length = static_cast<int32_t>(readU32(bytes));
    header.userId = static_cast<int32_t>(readU32(bytes + 4));
    const auto* b = reinterpret_cast<const unsigned char*>(bytes + 8);
    header.cmdId = static_cast<uint16_t>(b[0] | b[1] << 8);
    return header;
}

void FrameHeader::write(char* bytes) const {
    writeU32(bytes, static_cast<uint32_t>(length));
    writeU32(bytes + 4, static_cast<uint32_t>(userId));
    bytes[8] = static_cast<char>(cmdId & 0xFF);
    bytes[9] = static_cast<char>(cmdId >> 8);
}
