#pragma once

#include <atomic>
#include <cstdint>

// One writer, one reader, no lock. The writer links a node and then publishes it by stepping
// its counter (release); the reader compares the counters (acquire) before it follows a
// link. The last node read stays behind as `pDummy` while the writer may still link to it,
// and is freed by a later read. Freed nodes go back to the writer through a list of their
// own (the reader pushes, the writer takes the whole list at once), so the hand-over does
// not pay for an allocation per item.
struct WriteQueue {
    void* pData = nullptr;
    std::atomic<WriteQueue*> pNext{nullptr};
};

class TSingleQueue {
public:
    using TReceiveData = void (*)(void* sender, void* item);

    TSingleQueue() = default;
    ~TSingleQueue();
    TSingleQueue(const TSingleQueue&) = delete;
    TSingleQueue& operator=(const TSingleQueue&) = delete;

    void Write(void* item);  // writer side
    // Reader side: the next node or nullptr. Free the node with FreeElement only when
    // needFree comes back true; a kept node is freed by the queue itself.
    WriteQueue* Read(bool& needFree);
    // Reads one item when there is one and hands it to onReceiveData.
    void ReadEventLoop(void* sender, TReceiveData onReceiveData);
    void FreeElement(WriteQueue* pNode);  // reader side
    WriteQueue* NewElement(void* item);   // writer side
    std::int64_t PendingCount() const;

private:
    // The two counters each on a cache line of their own, and each side's own fields on
    // another, so a side polling the other's counter takes away nothing it writes itself.
    alignas(64) std::atomic<std::int64_t> readPtr{0};
    alignas(64) std::atomic<std::int64_t> writePtr{0};
    alignas(64) std::atomic<WriteQueue*> pUnreadItem{nullptr};
    alignas(64) std::atomic<WriteQueue*> m_returned{nullptr};  // freed nodes, pushed by the reader
    // Reader only.
    alignas(64) WriteQueue* pDummy = nullptr;
    std::int64_t m_writeSeen = 0;  // the writer's count as the reader last read it
    // Writer only.
    alignas(64) WriteQueue* pLatestItem = nullptr;
    WriteQueue* m_spare = nullptr;  // nodes to reuse
    // The reader's count as the writer last read it. It can only lag behind: a lagging count
    // makes the writer link to the last node, which the reader then finds through its kept
    // node, so the writer need read the reader's line only when the queue looks empty.
    std::int64_t m_readSeen = 0;
};
