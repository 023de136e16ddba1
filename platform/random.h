#pragma once
#include <cstdint>

namespace nw {

// Seeded pseudo-random generator with uniform draws from 0 to n - 1.
// The same seed gives the same draws on every machine.
class Random {
  public:
    explicit Random(std::uint32_t seed = 0) { setSeed(seed); }
    void setSeed(std::uint32_t seed);
    // Uniform in [0, n); 0 when n is 0.
    std::uint32_t draw(std::uint32_t n);
    // Equal generators give equal draws from here on.
    friend bool operator==(const Random&, const Random&) = default;

  private:
    std::uint64_t state_ = 0;
};

}  // namespace nw
