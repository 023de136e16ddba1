#pragma once
// The arrays of a large plan: a plan of 100,000 entries touches some 30 MB
// of memory fresh from the kernel, and taking it in 4 KiB pages, one fault
// each, costs about a fifth of the plan. Huge pages take it 2 MiB at a time.
#include <cstddef>
#include <vector>

namespace nw {

// Asks for huge pages under the whole 2 MiB pages of [p, p + bytes), where
// the kernel grants them on request; a hint, never a failure. Call it before
// the memory is first written.
void preferHugePages(const void* p, size_t bytes);

// reserve(n), with huge pages for the room reserved.
template <class T>
void reserveLarge(std::vector<T>& v, size_t n) {
    v.reserve(n);
    preferHugePages(v.data(), v.capacity() * sizeof(T));
}

// A vector of n value-initialised elements on huge pages.
template <class T>
std::vector<T> largeArray(size_t n, const T& value = T()) {
    std::vector<T> v;
    reserveLarge(v, n);
    v.assign(n, value);
    return v;
}

}  // namespace nw
