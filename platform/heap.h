#pragma once

namespace nw {

// One heap for every thread. Large work runs on threads of its own (a folder
// read, a selection made, a plan), and what one thread frees would otherwise
// stay in that thread's heap, out of reach of the next allocation on another:
// at a million entries that kept about a hundred bytes per entry resident
// for nothing. Called first thing at start, before any thread exists.
void shareOneHeap();

}  // namespace nw
