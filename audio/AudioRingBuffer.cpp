// The hand-over of rendered sound between the engine's tick and an output's consumer.
#include "audio/AudioRingBuffer.h"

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

void AudioRingBuffer::Publish() {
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
