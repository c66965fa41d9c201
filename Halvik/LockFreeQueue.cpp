#include "LockFreeQueue.h"

TSingleQueue::~TSingleQueue() {
    // Both sides have stopped: free what is left, the kept node and every unread one.
    bool needFree = false;
    while (WriteQueue* node = Read(needFree)) {
        if (needFree)
            FreeElement(node);
    }
    FreeElement(pDummy);
    pDummy = nullptr;
}

WriteQueue* TSingleQueue::NewElement(void* item) {
    auto* node = new WriteQueue;
    node->pData = item;
    return node;
}

void TSingleQueue::FreeElement(WriteQueue* pNode) {
    delete pNode;
}

void TSingleQueue::Write(void* item) {
    WriteQueue* node = NewElement(item);
    const std::int64_t written = writePtr.load(std::memory_order_relaxed);
    if (written == readPtr.load(std::memory_order_acquire))
        pUnreadItem.store(node, std::memory_order_relaxed);
    else
        pLatestItem->pNext.store(node, std::memory_order_relaxed);
    pLatestItem = node;
    writePtr.store(written + 1, std::memory_order_release);
}

WriteQueue* TSingleQueue::Read(bool& needFree) {
    needFree = false;
    const std::int64_t read = readPtr.load(std::memory_order_relaxed);
    if (read >= writePtr.load(std::memory_order_acquire))
        return nullptr;
    WriteQueue* node = pUnreadItem.load(std::memory_order_relaxed);
    if (pDummy) {
        WriteQueue* next = pDummy->pNext.load(std::memory_order_relaxed);
        FreeElement(pDummy);
        pDummy = nullptr;
        if (next)
            node = next;
    }
    if (WriteQueue* next = node->pNext.load(std::memory_order_relaxed))
        pUnreadItem.store(next, std::memory_order_relaxed);
    else
        pDummy = node;
    readPtr.store(read + 1, std::memory_order_release);
    needFree = pDummy != node;
    return node;
}

void TSingleQueue::ReadEventLoop(void* sender, TReceiveData onReceiveData) {
    if (PendingCount() <= 0)
        return;
    bool needFree = false;
    WriteQueue* node = Read(needFree);
    if (!node)
        return;
    if (onReceiveData)
        onReceiveData(sender, node->pData);
    if (needFree)
        FreeElement(node);
}

std::int64_t TSingleQueue::PendingCount() const {
    return writePtr.load(std::memory_order_acquire) - readPtr.load(std::memory_order_acquire);
}
