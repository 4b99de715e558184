// Little- and big-endian reads and writes on byte buffers. Callers check bounds first.
#pragma once

#include <cstdint>
#include <cstring>

namespace jet {

// Built byte by byte, so p needs no alignment and the host's byte order does not matter: 34 12
// gives 0x1234.
inline std::uint16_t readU16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}
// The same 16 bits taken as two's complement: FE FF reads as 65534, then becomes -2.
inline std::int16_t readI16(const std::uint8_t* p) {
    return std::int16_t(readU16(p));
}
// Touches exactly three bytes, so it can end at the buffer's last byte; the result's top byte is
// 0.
inline std::uint32_t readU24(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
}
// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would overflow
// a signed int.
inline std::uint32_t readU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
inline std::int32_t readI32(const std::uint8_t* p) {
    return std::int32_t(readU32(p));
}
inline std::uint64_t readU64(const std::uint8_t* p) {
    return std::uint64_t(readU32(p)) | (std::uint64_t(readU32(p + 4)) << 32);
}
inline double readF64(const std::uint8_t* p) {
    std::uint64_t u = readU64(p);
    double d;
    // Copies the bit pattern; reading u through a double pointer would break the aliasing rules.
    std::memcpy(&d, &u, 8);
    return d;
}
inline float readF32(const std::uint8_t* p) {
    std::uint32_t u = readU32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

inline void writeU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
// The top eight bits of v are dropped: 0x01020304 is stored as 04 03 02.
inline void writeU24(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
}
inline void writeU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
inline void writeU64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
inline void writeF64(std::uint8_t* p, double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    writeU64(p, u);
}

// Most significant byte first, so comparing stored bytes from the left orders them as the unsigned
// numbers.
inline void writeU32BE(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * (3 - i)));
}
inline std::uint32_t readU32BE(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}
inline std::uint32_t readU24BE(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | std::uint32_t(p[2]);
}

}  // namespace jet
