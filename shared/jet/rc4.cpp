/*
 * Shuffles a 256-entry table with the key, then XORs the data in place with bytes drawn from it;
 * the state is rebuilt on each call.
 */
#include "jet/rc4.h"

#include <utility>

namespace jet {

void rc4Apply(const std::uint8_t* key, std::size_t keyLength, std::uint8_t* data,
              std::size_t length) {
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i) s[i] = std::uint8_t(i);
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        // The key repeats over the 256 steps through the modulo, so keyLength must be at least 1.
        j = std::uint8_t(j + s[i] + key[i % keyLength]);
        std::swap(s[i], s[j]);
    }
    std::uint8_t a = 0, b = 0;
    for (std::size_t n = 0; n < length; ++n) {
        a = std::uint8_t(a + 1);
        b = std::uint8_t(b + s[a]);
        std::swap(s[a], s[b]);
        data[n] ^= s[std::uint8_t(s[a] + s[b])];
    }
}

}  // namespace jet
