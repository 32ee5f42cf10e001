// Memory of its own for what one piece of work makes in one go (a day log read into breaks):
// mapped from the system as it is used, shared with no allocator arena, and given back to the
// system whole once the work has closed it and the last thing made in it is let go.
//
// The allocator keeps what is freed for the arena that made it, and gives pages back from the
// middle of an arena only through a trim that holds the arena's lock while it walks it; a trim
// of every arena holds the playout thread's too. What a read makes in a region goes back with
// the region: no trim, no lock of any arena, and nothing the read made stays behind as free
// memory that only the thread that read it could use again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

class MemoryRegion final : public std::pmr::memory_resource {
public:
    // Closes the region when the work that opened it is done with it.
    struct Closing {
        void operator()(MemoryRegion* region) const;
    };
    using Opened = std::unique_ptr<MemoryRegion, Closing>;

    // A new region, for allocations on this thread until it is closed (the handle let go). It
    // lives on while anything made in it is held; the last let go gives its memory back, on
    // the worker of BackgroundJobs wherever it was let go, so that no other thread (the
    // playout thread) ever waits while memory is unmapped.
    static Opened Open();

    // The bytes every region holds mapped now: for the tests and benchmarks, which count what
    // was given back rather than time it.
    static int64_t BytesMapped();
    // How many regions were unmapped on a thread other than the worker: only where the worker
    // dropped a job unbegun (a test's reset, the program's end), never while it runs.
    static int64_t GivenBackOffTheWorker();

    MemoryRegion(const MemoryRegion&) = delete;
    MemoryRegion& operator=(const MemoryRegion&) = delete;

private:
    struct Chunk {
        void* Start = nullptr;
        std::size_t Bytes = 0;
    };

    MemoryRegion() = default;
    ~MemoryRegion() override = default;

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* memory, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override;

    // One hold fewer (the work's own, or an allocation's); the last gives the region back.
    void Drop();
    // Unmaps every chunk and ends the region.
    void GiveBack();

    std::vector<Chunk> m_chunks;
    char* m_next = nullptr;
    char* m_end = nullptr;
    // The work's own hold while it is open, and one for each allocation not yet let go.
    std::atomic<int64_t> m_holds{1};
};
