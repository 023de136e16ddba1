#include "platform/random.h"

namespace nw {

void Random::setSeed(std::uint32_t seed) {
    state_ = seed;
}

// splitmix64: small, fast and the same on every platform.
std::uint32_t Random::draw(std::uint32_t n) {
    if (n == 0)
        return 0;
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Scale the high 32 bits instead of taking a remainder: no modulo bias
    // towards small values worth speaking of, and no division.
    return std::uint32_t(((z >> 32) * n) >> 32);
}

}  // namespace nw
