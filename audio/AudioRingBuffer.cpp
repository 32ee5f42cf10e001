// The hand-over of rendered sound between the engine's tick and an output's consumer.
#include "audio/AudioRingBuffer.h"

#include <algorithm>

AudioRingBuffer::AudioRingBuffer(std::size_t capacityBlocks)
    : m_blocks(capacityBlocks > 0 ? capacityBlocks : 1) {}

AudioRingBuffer::Block* AudioRingBuffer::WriteSlot() {
    const uint64_t write = m_write.load(std::memory_order_relaxed);
    // Blocks the consumer has not yet skipped still count as taken: it may be reading one.
    const uint64_t read = m_read.load(std::memory_order_acquire);
    if (write - read >= m_blocks.size()) {
        return nullptr;
    }
    return &m_blocks[write % m_blocks.size()];
}

void AudioRingBuffer::CutFrom(int64_t frame) {
    const uint64_t write = m_write.load(std::memory_order_relaxed);
    // Blocks the consumer has passed meanwhile are free slots: marking them does no harm, as
    // the producer resets the mark when it writes the slot again.
    const uint64_t first =
        std::max(m_read.load(std::memory_order_acquire), m_discardBefore.load(std::memory_order_relaxed));
    for (uint64_t index = first; index < write; ++index) {
        Block& block = m_blocks[index % m_blocks.size()];
        if (block.Frame + BlockFrames > frame && block.Until.load(std::memory_order_relaxed) > frame) {
            block.Until.store(frame, std::memory_order_release);
        }
    }
}

void AudioRingBuffer::Publish() {
    m_blocks[m_write.load(std::memory_order_relaxed) % m_blocks.size()].Until.store(NoCut,
                                                                                  std::memory_order_relaxed);
    m_write.store(m_write.load(std::memory_order_relaxed) + 1, std::memory_order_release);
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
    return &m_blocks[read % m_blocks.size()];
}

void AudioRingBuffer::PopFront() {
    m_read.store(m_read.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}
