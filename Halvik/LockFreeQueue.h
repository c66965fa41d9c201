#pragma once

#include <atomic>
#include <cstdint>

// One writer, one reader, no lock. The writer links a node and then publishes it by stepping
// its counter (release); the reader compares the counters (acquire) before it follows a
// link. The last node read stays behind as `pDummy` while the writer may still link to it,
// and is freed by a later read.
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
    static void FreeElement(WriteQueue* pNode);
    static WriteQueue* NewElement(void* item);
    std::int64_t PendingCount() const;

private:
    std::atomic<std::int64_t> readPtr{0};
    std::atomic<std::int64_t> writePtr{0};
    std::atomic<WriteQueue*> pUnreadItem{nullptr};
    WriteQueue* pLatestItem = nullptr;  // writer only
    WriteQueue* pDummy = nullptr;       // reader only
};
