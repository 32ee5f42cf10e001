// The hand-over of rendered sound between the engine's tick and an output's consumer.
#include "audio/AudioRingBuffer.h"

#include <algorithm>

AudioRingBuffer::AudioRingBuffer(std::size_t capacityBlocks)
    : m_slots(capacityBlocks > 0 ? capacityBlocks : 1) {
    for (std::atomic<Block*>& slot : m_slots) {
        slot.store(nullptr, std::memory_order_relaxed);
    }
}

AudioRingBuffer::~AudioRingBuffer() {
    for (std::atomic<Block*>& slot : m_slots) {
        delete slot.load(std::memory_order_relaxed);
    }
    for (Block* block : m_spare) {
        delete block;
    }
}

void AudioRingBuffer::Reclaim() {
    // Every block before the consumer's place is done with: the consumer reads only the
    // block at its place, and only after seeing it written.
    const uint64_t read = m_read.load(std::memory_order_acquire);
    for (; m_reclaimed < read; ++m_reclaimed) {
        std::atomic<Block*>& slot = m_slots[m_reclaimed % m_slots.size()];
        Block* block = slot.load(std::memory_order_relaxed);
        slot.store(nullptr, std::memory_order_relaxed);
        if (block == nullptr) {
            continue;
        }
        if (m_spare.size() < SpareBlocks) {
            m_spare.push_back(block);
        } else {
            delete block;
            --m_allocated;
        }
    }
}

void AudioRingBuffer::Reserve(std::size_t blocks) {
    while (m_allocated < std::min(blocks, m_slots.size())) {
        // Value-initialised: every sample written.
        m_spare.push_back(new Block());
        ++m_allocated;
    }
}

AudioRingBuffer::Block* AudioRingBuffer::WriteSlot() {
    const uint64_t write = m_write.load(std::memory_order_relaxed);
    // Blocks the consumer has not yet skipped still count as taken: it may be reading one.
    const uint64_t read = m_read.load(std::memory_order_acquire);
    if (write - read >= m_slots.size()) {
        return nullptr;
    }
    Reclaim();
    // Every earlier block of the slot is reclaimed now: one still there is this write's,
    // asked for again before it was published.
    std::atomic<Block*>& slot = m_slots[write % m_slots.size()];
    if (Block* pending = slot.load(std::memory_order_relaxed)) {
        return pending;
    }
    Block* block = nullptr;
    if (!m_spare.empty()) {
        block = m_spare.back();
        m_spare.pop_back();
    } else {
        block = new Block();
        ++m_allocated;
    }
    slot.store(block, std::memory_order_relaxed);
    return block;
}

void AudioRingBuffer::CutFrom(int64_t frame) {
    Cut(frame, m_write.load(std::memory_order_relaxed));
}

void AudioRingBuffer::Cut(int64_t frame, uint64_t before) {
    // Blocks the consumer has passed meanwhile are free slots: marking them does no harm, as
    // the producer resets the mark when it writes the slot again.
    const uint64_t first = std::max({m_read.load(std::memory_order_acquire),
                                     m_discardBefore.load(std::memory_order_relaxed), m_reclaimed});
    for (uint64_t index = first; index < before; ++index) {
        Block* block = m_slots[index % m_slots.size()].load(std::memory_order_relaxed);
        if (block != nullptr && block->Frame + BlockFrames > frame &&
            block->Until.load(std::memory_order_relaxed) > frame) {
            block->Until.store(frame, std::memory_order_release);
        }
    }
}

void AudioRingBuffer::Publish() {
    Publish(false);
}

void AudioRingBuffer::PublishStart(int64_t cutFrom) {
    const uint64_t write = m_write.load(std::memory_order_relaxed);
    Publish(true);
    // Cut only now: each cut is stored after the new block, so a consumer that reads the cut
    // (acquire) then sees the block too, and never a gap between the old sound and the new.
    Cut(cutFrom, write);
}

void AudioRingBuffer::Publish(bool playStart) {
    const uint64_t write = m_write.load(std::memory_order_relaxed);
    Block* block = m_slots[write % m_slots.size()].load(std::memory_order_relaxed);
    if (block == nullptr) {
        return;
    }
    block->Until.store(NoCut, std::memory_order_relaxed);
    block->PlayStart = playStart;
    m_write.store(write + 1, std::memory_order_release);
}

void AudioRingBuffer::DiscardAll() {
    m_discardBefore.store(m_write.load(std::memory_order_relaxed), std::memory_order_release);
}

const AudioRingBuffer::Block* AudioRingBuffer::Front() {
    uint64_t read = m_read.load(std::memory_order_relaxed);
    const uint64_t discardBefore = m_discardBefore.load(std::memory_order_acquire);
    if (read < discardBefore) {
        read = discardBefore;
        m_read.store(read, std::memory_order_release);
    }
    if (read == m_write.load(std::memory_order_acquire)) {
        return nullptr;
    }
    return m_slots[read % m_slots.size()].load(std::memory_order_relaxed);
}

void AudioRingBuffer::PopFront() {
    m_read.store(m_read.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}
