#include "platform/heap.h"

#include <malloc.h>

namespace nw {

void shareOneHeap() {
    // Each thread keeps its small cache of freed blocks, so sharing costs
    // little contention.
    ::mallopt(M_ARENA_MAX, 1);
}

}  // namespace nw
