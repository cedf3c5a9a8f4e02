#include "MemoryArena.h"

#include <cstdlib>
#include <malloc.h>
#include <vector>

namespace {

// Below glibc's least threshold for serving a block from a mapping of its own
// (128 KiB), so every block comes from the heap.
constexpr qsizetype BlockBytes = 64 * 1024;
constexpr qsizetype PageBytes = 4096; // touching a byte a page faults every page in

} // namespace

void useOneMemoryArena() {
    mallopt(M_ARENA_MAX, 1);
}

PreparedHeap::PreparedHeap(qint64 bytes, const std::atomic<bool>& cancelled) {
    std::vector<void*> blocks;
    blocks.reserve(std::size_t(bytes / BlockBytes + 1));
    for (qint64 held = 0; held < bytes && !cancelled; held += BlockBytes) {
        auto* block = static_cast<volatile char*>(std::malloc(BlockBytes));
        if (!block)
            break;
        for (qsizetype at = 0; at < BlockBytes; at += PageBytes)
            block[at] = 0; // the page fault happens here, with the heap unlocked
        blocks.push_back(const_cast<char*>(block));
    }
    if (blocks.empty())
        return;
    m_fence = blocks.back();
    blocks.pop_back();
    for (void* block : blocks)
        std::free(block);
}

PreparedHeap::~PreparedHeap() {
    std::free(m_fence);
}
