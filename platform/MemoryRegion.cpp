// A region mapped in chunks, allocated from by moving a mark, unmapped whole.
#include "platform/MemoryRegion.h"

#include "platform/BackgroundJobs.h"
#include "platform/LeakCheck.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

// A day log of one split (1,440 breaks of eight items) takes about 5 MB: a few chunks. Only
// the pages written count as resident, so a small log does not cost a whole chunk.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

std::atomic<int64_t> g_bytesMapped{0};
std::atomic<int64_t> g_givenBackOffTheWorker{0};

std::size_t RoundedToPages(std::size_t bytes) {
    constexpr std::size_t page = 4096;
    return (bytes + page - 1) / page * page;
}

} // namespace

void MemoryRegion::Closing::operator()(MemoryRegion* region) const {
    region->Drop();
}

MemoryRegion::Opened MemoryRegion::Open() {
    return Opened(new MemoryRegion());
}

int64_t MemoryRegion::BytesMapped() {
    return g_bytesMapped.load(std::memory_order_relaxed);
}

int64_t MemoryRegion::GivenBackOffTheWorker() {
    return g_givenBackOffTheWorker.load(std::memory_order_relaxed);
}

void* MemoryRegion::do_allocate(std::size_t bytes, std::size_t alignment) {
    const auto fits = [&] {
        if (m_next == nullptr) {
            return false;
        }
        const auto at = reinterpret_cast<std::uintptr_t>(m_next);
        const std::uintptr_t aligned = (at + alignment - 1) / alignment * alignment;
        return aligned + bytes <= reinterpret_cast<std::uintptr_t>(m_end);
    };
    if (!fits()) {
        const std::size_t size = RoundedToPages(std::max(kChunkBytes, bytes + alignment));
        void* start = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (start == MAP_FAILED) {
            // As the heap fails: an allocator may not hand back no memory.
            throw std::bad_alloc();
        }
#if defined(LUMORA_LEAK_CHECKED)
        // What the region holds points into the heap (an item's longer texts): the leak check
        // must look through it as it looks through the heap.
        __lsan_register_root_region(start, size);
#endif
        m_chunks.push_back({start, size});
        g_bytesMapped.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
        m_next = static_cast<char*>(start);
        m_end = m_next + size;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(m_next);
    char* const memory = m_next + ((at + alignment - 1) / alignment * alignment - at);
    m_next = memory + bytes;
    m_holds.fetch_add(1, std::memory_order_relaxed);
    return memory;
}

void MemoryRegion::do_deallocate(void* /*memory*/, std::size_t /*bytes*/, std::size_t /*alignment*/) {
    // Nothing is reused within a region: what one read made is let go together.
    Drop();
}

bool MemoryRegion::do_is_equal(const std::pmr::memory_resource& other) const noexcept {
    return this == &other;
}

void MemoryRegion::Drop() {
    if (m_holds.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return;
    }
    if (m_chunks.empty() || BackgroundJobs::OnWorkerThread()) {
        GiveBack();
        return;
    }
    // Let go elsewhere (the playout thread dropping the last item of a log it held): unmapped
    // on the worker, or where the worker drops the job, never here. The job is the region's one
    // holder from the hand-over on: a copy left with this thread would be the last to go
    // whenever the worker is done before the hand-over has returned here.
    std::shared_ptr<MemoryRegion> owned(this, [](MemoryRegion* region) { region->GiveBack(); });
    BackgroundJobs::LetGo([owned = std::move(owned)]() mutable { owned.reset(); });
}

void MemoryRegion::GiveBack() {
    if (!m_chunks.empty() && !BackgroundJobs::OnWorkerThread()) {
        g_givenBackOffTheWorker.fetch_add(1, std::memory_order_relaxed);
    }
    for (const Chunk& chunk : m_chunks) {
#if defined(LUMORA_LEAK_CHECKED)
        __lsan_unregister_root_region(chunk.Start, chunk.Bytes);
#endif
        ::munmap(chunk.Start, chunk.Bytes);
        g_bytesMapped.fetch_sub(static_cast<int64_t>(chunk.Bytes), std::memory_order_relaxed);
    }
    delete this;
}
