#pragma once

#include <QtGlobal>

#include <atomic>

// Loads and saves run on worker threads, each of which glibc would give a heap of
// its own: a large project loaded there faults in fresh memory every time, even
// though the project it replaced has just been freed. One heap for all threads
// lets every load reuse that memory (measured: a 245 MB project opens in a tenth
// of the time). Call once at the start of the program.
void useOneMemoryArena();

// The one heap is shared with the GUI thread, whose every allocation waits while
// a worker holds the heap's lock; fresh memory is faulted in under that lock, one
// page at a time, which on a busy machine made the GUI thread wait a third of a
// second during a load. Made by the worker before work that allocates about bytes
// in small pieces (a load), and kept until that work ends, this faults that much
// fresh memory in outside the lock and hands it back to the heap, where the work
// finds it ready. Stops early once cancelled is true.
class PreparedHeap {
public:
    PreparedHeap(qint64 bytes, const std::atomic<bool>& cancelled);
    ~PreparedHeap();
    PreparedHeap(const PreparedHeap&) = delete;
    PreparedHeap& operator=(const PreparedHeap&) = delete;

private:
    // The last block taken stays taken: it keeps the memory before it from joining
    // the free end of the heap, which glibc hands back to the system at once.
    void* m_fence = nullptr;
};
