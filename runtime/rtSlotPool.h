#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace rt {

// Slots of one size for objects a loop visits in the order they were made: blocks of slots
// laid end to end, handed out in turn, a freed slot kept for the next one taken. Not locked
// (a pool that threads share is locked by its owner). Its blocks are never given back, so an
// object freed at exit still finds its pool.
class TSlotPool {
public:
    // align: a power of two; each slot starts on it.
    TSlotPool(std::size_t size, std::size_t align, std::size_t slotsPerBlock)
        : m_object(size),
          m_align(std::max(align, alignof(void*))),
          m_slot((std::max(size, sizeof(void*)) + m_align - 1) / m_align * m_align),
          m_perBlock(slotsPerBlock) {}
    TSlotPool(const TSlotPool&) = delete;
    TSlotPool& operator=(const TSlotPool&) = delete;

    std::size_t ObjectSize() const { return m_object; }

    void* Take() {
        if (m_free) {
            void* slot = m_free;
            m_free = *static_cast<void**>(slot);
            return slot;
        }
        if (m_blocks.empty() || m_used == m_perBlock) {
            m_blocks.push_back(static_cast<unsigned char*>(
                ::operator new(m_slot * m_perBlock, std::align_val_t(m_align))));
            m_used = 0;
        }
        return m_blocks.back() + m_slot * m_used++;
    }
    void Give(void* slot) {
        *static_cast<void**>(slot) = m_free;
        m_free = slot;
    }

private:
    std::size_t m_object, m_align, m_slot, m_perBlock;
    std::vector<unsigned char*> m_blocks;
    std::size_t m_used = 0;
    void* m_free = nullptr;
};

}  // namespace rt
