// The hand-over of rendered sound between the engine's tick and an output's consumer: a
// single-producer, single-consumer ring of blocks that never locks.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// The producer is the engine (the UI thread); the consumer is the output: a device's own
// thread, or the engine itself for outputs that follow the clock. Each block carries the
// output frame at which it is to be heard (later by its play's lag: AudioMixer::Lag), so the
// consumer keeps every player of a shared output in step and drops what arrives too late
// instead of playing it late.
//
// A dump must be heard at once, not after the queued look-ahead has played out, and the
// producer can never take back a block the consumer may already be reading. So a discard
// only marks every block written so far as stale; the consumer skips them when it next looks.
// A new play cuts instead: what was written is heard up to the frame the new play starts
// at, so the end of an item that just finished still plays. A play's first block is marked
// as such: the consumer hears it whole even when it comes after the frame it was meant for
// (AudioMixer::Mix), and it is handed over before what it replaces is cut, so that a device
// mixing at that moment hears the old sound or the new one there, never a gap.
//
// The ring has room for a dump's stale blocks beside a new play's look-ahead, but that room
// is needed only for a moment after a dump: a block's memory is taken when the producer
// writes it and comes back once the consumer has passed it, so a player holds about its
// look-ahead's worth of blocks (and a few spare), not the whole ring.
class AudioRingBuffer {
public:
    static constexpr int32_t Channels = 2;
    // 10 ms at 48 kHz: the step in which output changes take effect.
    static constexpr int32_t BlockFrames = 480;

    struct Block {
        // The output frame of the block's first sample.
        int64_t Frame = 0;
        // Interleaved left, right.
        std::array<float, BlockFrames * Channels> Samples{};
        // The block is heard only before this output frame (CutFrom); set by the producer.
        std::atomic<int64_t> Until{NoCut};
        // The first block of a play (PublishStart).
        bool PlayStart = false;
    };
    static constexpr int64_t NoCut = INT64_MAX;

    explicit AudioRingBuffer(std::size_t capacityBlocks);
    ~AudioRingBuffer();
    AudioRingBuffer(const AudioRingBuffer&) = delete;
    AudioRingBuffer& operator=(const AudioRingBuffer&) = delete;

    // Blocks the ring can hold at once.
    std::size_t Capacity() const { return m_slots.size(); }
    // Producer: blocks whose memory the ring holds now, written or spare.
    std::size_t AllocatedBlocks() const { return m_allocated; }
    // Spare blocks kept for the next writes; the rest go back to the allocator.
    static constexpr std::size_t SpareBlocks = 4;
    // Producer: takes up to the number of blocks now, their pages written, as spares for the
    // next writes: a play's first look-ahead then waits for no fresh memory.
    void Reserve(std::size_t blocks);

    // Producer: the block to fill next, null while the ring is full; Publish hands it over.
    Block* WriteSlot();
    void Publish();
    // Producer: publishes the block as a play's first, then cuts every block written before
    // it from the frame on (NoCut: none).
    void PublishStart(int64_t cutFrom);
    // Producer: every block written so far is stale and will not be played.
    void DiscardAll();
    // Producer: of the blocks written so far only the frames before the frame are played.
    void CutFrom(int64_t frame);

    // Consumer: the oldest block still to play, null when there is none.
    const Block* Front();
    // Consumer: done with the front block.
    void PopFront();
    // Consumer: the front block's number; blocks are numbered in the order they are written
    // and no number comes twice.
    uint64_t FrontNumber() const { return m_read.load(std::memory_order_relaxed); }

private:
    // Producer: the blocks of every slot the consumer has passed go back to the spares.
    void Reclaim();
    // Producer: of the blocks before the count only the frames before the frame are played.
    void Cut(int64_t frame, uint64_t before);
    void Publish(bool playStart);

    // The block each slot holds, from the write that fills it until the producer reclaims it.
    std::vector<std::atomic<Block*>> m_slots;
    // The producer's own: spare blocks, the first write not yet reclaimed, and the count.
    std::vector<Block*> m_spare;
    uint64_t m_reclaimed = 0;
    std::size_t m_allocated = 0;
    // Counters only grow; a block's place is its counter modulo the capacity.
    alignas(64) std::atomic<uint64_t> m_write{0};
    alignas(64) std::atomic<uint64_t> m_read{0};
    alignas(64) std::atomic<uint64_t> m_discardBefore{0};
};
