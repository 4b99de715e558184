// RC4, used by Jet for the masked header region and for pages of an encoded database.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jet {

// XORs `data` with the RC4 keystream of `key`. Encoding and decoding are the same call.
void rc4Apply(const std::uint8_t* key, std::size_t keyLength, std::uint8_t* data,
              std::size_t length);

}  // namespace jet
