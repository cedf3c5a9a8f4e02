#pragma once

#include <malloc.h>

// Loads and saves run on worker threads, each of which glibc would give a heap of
// its own: a large project loaded there faults in fresh memory every time, even
// though the project it replaced has just been freed. One heap for all threads
// lets every load reuse that memory (measured: a 245 MB project opens in a tenth
// of the time). Call once at the start of the program.
inline void useOneMemoryArena() {
    mallopt(M_ARENA_MAX, 1);
}
