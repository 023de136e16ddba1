#include "batch/plan/largearrays.h"

#include <sys/mman.h>
#include <cstdint>

namespace nw {

void preferHugePages(const void* p, size_t bytes) {
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t from = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t to = (begin + bytes) & ~(kHuge - 1);
    if (p == nullptr || to <= from)
        return;
    // Malloc's memory is anonymous and private, so the advice applies; where
    // the kernel has no huge pages it is refused, and nothing changes.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace nw
