// Tests of the memory region a read makes its breaks in: what is made in it is mapped while any
// of it is held and unmapped whole after the last is let go, on the worker wherever that was,
// and each allocation keeps its alignment, up to ones larger than a chunk.
#include "platform/MemoryRegion.h"

#include "platform/BackgroundJobs.h"
#include "support/TestDataRoot.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <string>
#include <utility>
#include <vector>

// The address sanitizer runtime's leak check, where the test runs under it: found by its symbol,
// not by what the build says of itself, so that a build that fails to say so is caught here.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace {

class MemoryRegionTest : public PlatformTest {};

// About as large as a log item.
struct Thing {
    std::array<char, 400> Bytes{};
};

std::shared_ptr<Thing> MakeIn(MemoryRegion* region) {
    return std::allocate_shared<Thing>(std::pmr::polymorphic_allocator<Thing>(region));
}

// True while the page of the address is part of the process's memory.
bool Mapped(const void* address) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) / page * page);
    unsigned char resident = 0;
    return ::mincore(start, page, &resident) == 0 || errno != ENOMEM;
}

// Something made in a region whose text lives in the heap, as a log item's longer texts do.
struct Holder {
    std::string* Text = nullptr;
};

// Out of line, and the stack written over after, so that few copies of the texts' addresses
// are left where the leak check looks anyway.
[[gnu::noinline]] void GiveTextTo(Holder& holder) {
    holder.Text = new std::string(1000, 'x');
}

[[gnu::noinline]] void WriteOverTheStack() {
    std::array<volatile char, 16384> junk{};
    for (volatile char& byte : junk) {
        byte = 0;
    }
}

TEST_F(MemoryRegionTest, WhatARegionHoldsGoesBackToTheSystemWholeOnceTheLastOfItIsLetGo) {
    const int64_t before = MemoryRegion::BytesMapped();
    auto things = std::make_shared<std::vector<std::shared_ptr<Thing>>>();
    {
        const MemoryRegion::Opened region = MemoryRegion::Open();
        // A day's log of one split: about 5 MB, more than one chunk.
        for (int n = 0; n < 12000; ++n) {
            things->push_back(MakeIn(region.get()));
        }
    }
    const int64_t held = MemoryRegion::BytesMapped() - before;
    EXPECT_GE(held, 12000 * static_cast<int64_t>(sizeof(Thing)));
    const void* first = things->front().get();
    const void* last = things->back().get();
    ASSERT_TRUE(Mapped(first));
    ASSERT_TRUE(Mapped(last));

    // One thing still held elsewhere keeps the whole region.
    std::shared_ptr<Thing> kept = things->back();
    BackgroundJobs::LetGo([things]() mutable { things.reset(); });
    things.reset();
    BackgroundJobs::FinishAll();
    EXPECT_EQ(MemoryRegion::BytesMapped() - before, held);
    EXPECT_TRUE(Mapped(first));

    BackgroundJobs::LetGo([kept = std::move(kept)]() mutable { kept.reset(); });
    BackgroundJobs::FinishAll();
    EXPECT_EQ(MemoryRegion::BytesMapped(), before);
    EXPECT_FALSE(Mapped(first));
    EXPECT_FALSE(Mapped(last));
}

// The playout thread dropping the last of a region unmaps nothing itself: the worker does.
TEST_F(MemoryRegionTest, TheLastLetGoOnThisThreadLeavesTheUnmappingToTheWorker) {
    const int64_t before = MemoryRegion::BytesMapped();
    std::shared_ptr<Thing> thing;
    {
        const MemoryRegion::Opened region = MemoryRegion::Open();
        thing = MakeIn(region.get());
    }
    const void* address = thing.get();
    BackgroundJobs::HoldForTests(true);
    thing.reset();
    EXPECT_GT(MemoryRegion::BytesMapped(), before);
    EXPECT_TRUE(Mapped(address));
    EXPECT_EQ(BackgroundJobs::PendingCount(), 1);

    BackgroundJobs::FinishAll();
    EXPECT_EQ(MemoryRegion::BytesMapped(), before);
    EXPECT_FALSE(Mapped(address));
}

// The worker may be done with the hand-over before the thread that handed it over has returned
// from it (that thread kept from running, as a loaded machine keeps it): the region is still
// unmapped on the worker, not by what the hand-over left behind on the letting go thread.
TEST_F(MemoryRegionTest, ARegionIsUnmappedOnTheWorkerWhenTheWorkerIsDoneBeforeTheHandOverReturns) {
    const int64_t before = MemoryRegion::BytesMapped();
    const int64_t elsewhere = MemoryRegion::GivenBackOffTheWorker();
    BackgroundJobs::LetGoWaitsForTests(true);
    for (int n = 0; n < 3; ++n) {
        std::shared_ptr<Thing> thing;
        {
            const MemoryRegion::Opened region = MemoryRegion::Open();
            thing = MakeIn(region.get());
        }
        thing.reset();
        EXPECT_EQ(MemoryRegion::BytesMapped(), before) << n;
    }
    BackgroundJobs::LetGoWaitsForTests(false);
    EXPECT_EQ(MemoryRegion::GivenBackOffTheWorker(), elsewhere);
}

// A region closed with nothing made in it, or all of it let go first, maps nothing and leaves
// nothing for the worker.
TEST_F(MemoryRegionTest, ARegionLetGoBeforeItIsClosedGoesWhenItIsClosed) {
    const int64_t before = MemoryRegion::BytesMapped();
    BackgroundJobs::HoldForTests(true);
    { const MemoryRegion::Opened empty = MemoryRegion::Open(); }
    EXPECT_EQ(MemoryRegion::BytesMapped(), before);
    EXPECT_EQ(BackgroundJobs::PendingCount(), 0);

    MemoryRegion::Opened region = MemoryRegion::Open();
    MakeIn(region.get()).reset();
    EXPECT_GT(MemoryRegion::BytesMapped(), before);
    region.reset();
    BackgroundJobs::FinishAll();
    EXPECT_EQ(MemoryRegion::BytesMapped(), before);
}

TEST_F(MemoryRegionTest, EachAllocationKeepsItsAlignmentAndItsBytesUpToOnesLargerThanAChunk) {
    struct Case {
        std::size_t Bytes;
        std::size_t Alignment;
    };
    const std::vector<Case> cases = {{1, 1},       {3, 2},        {24, 8}, {100, 16},    {64, 64},
                                     {5000, 4096}, {3 << 20, 16}, {7, 1},  {1 << 20, 8}, {48, 16}};
    const int64_t before = MemoryRegion::BytesMapped();
    {
        const MemoryRegion::Opened region = MemoryRegion::Open();
        std::vector<std::pair<unsigned char*, std::size_t>> made;
        for (std::size_t n = 0; n < cases.size(); ++n) {
            void* memory = region->allocate(cases[n].Bytes, cases[n].Alignment);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % cases[n].Alignment, 0U) << n;
            std::memset(memory, static_cast<int>(n + 1), cases[n].Bytes);
            made.emplace_back(static_cast<unsigned char*>(memory), cases[n].Bytes);
        }
        // No allocation wrote over another.
        for (std::size_t n = 0; n < made.size(); ++n) {
            EXPECT_EQ(made[n].first[0], n + 1) << n;
            EXPECT_EQ(made[n].first[made[n].second - 1], n + 1) << n;
            region->deallocate(made[n].first, made[n].second, cases[n].Alignment);
        }
    }
    BackgroundJobs::FinishAll();
    EXPECT_EQ(MemoryRegion::BytesMapped(), before);
}

// An item made in a region holds its longer texts in the heap: under the address sanitizer the
// leak check must look through the region as through the heap, or every text of a log held
// stands reported as leaked (the fuzz targets, which check for leaks after each input, stop).
TEST_F(MemoryRegionTest, WhatTheHeapHoldsForSomethingMadeInARegionIsNoLeak) {
    if (__lsan_do_recoverable_leak_check == nullptr) {
        GTEST_SKIP() << "only the address sanitizer checks for leaks";
    }
    // Several: a stale copy of the last address made may stay on the stack however it is
    // written over, and would hide that one alone.
    constexpr int count = 16;
    const MemoryRegion::Opened region = MemoryRegion::Open();
    auto* holders = static_cast<Holder*>(region->allocate(sizeof(Holder) * count, alignof(Holder)));
    for (int n = 0; n < count; ++n) {
        GiveTextTo(*new (holders + n) Holder{});
    }
    WriteOverTheStack();
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "texts held only from a region reported as leaked";
    for (int n = 0; n < count; ++n) {
        delete holders[n].Text;
    }
    region->deallocate(holders, sizeof(Holder) * count, alignof(Holder));
}

} // namespace
