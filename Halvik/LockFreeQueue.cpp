#include "LockFreeQueue.h"

TSingleQueue::~TSingleQueue() {
    // Both sides have stopped: free what is left, the kept node and every unread one.
    bool needFree = false;
    while (WriteQueue* node = Read(needFree)) {
        if (needFree)
            FreeElement(node);
    }
    delete pDummy;
    pDummy = nullptr;
    for (WriteQueue* list : {m_spare, m_returned.exchange(nullptr)}) {
        while (list) {
            WriteQueue* next = list->pNext.load(std::memory_order_relaxed);
            delete list;
            list = next;
        }
    }
}

WriteQueue* TSingleQueue::NewElement(void* item) {
    if (!m_spare)
        m_spare = m_returned.exchange(nullptr, std::memory_order_acquire);
    WriteQueue* node = m_spare;
    if (node) {
        m_spare = node->pNext.load(std::memory_order_relaxed);
        node->pNext.store(nullptr, std::memory_order_relaxed);
    } else {
        node = new WriteQueue;
    }
    node->pData = item;
    return node;
}

void TSingleQueue::FreeElement(WriteQueue* pNode) {
    if (!pNode)
        return;
    WriteQueue* head = m_returned.load(std::memory_order_relaxed);
    do {
        pNode->pNext.store(head, std::memory_order_relaxed);
    } while (!m_returned.compare_exchange_weak(head, pNode, std::memory_order_release,
                                               std::memory_order_relaxed));
}

void TSingleQueue::Write(void* item) {
    WriteQueue* node = NewElement(item);
    const std::int64_t written = writePtr.load(std::memory_order_relaxed);
    if (written == m_readSeen)
        m_readSeen = readPtr.load(std::memory_order_acquire);
    if (written == m_readSeen)
        pUnreadItem.store(node, std::memory_order_relaxed);
    else
        pLatestItem->pNext.store(node, std::memory_order_relaxed);
    pLatestItem = node;
    writePtr.store(written + 1, std::memory_order_release);
}

WriteQueue* TSingleQueue::Read(bool& needFree) {
    needFree = false;
    const std::int64_t read = readPtr.load(std::memory_order_relaxed);
    // Nodes up to the writer's count last read are published already: read it again only
    // when they are used up.
    if (read >= m_writeSeen)
        m_writeSeen = writePtr.load(std::memory_order_acquire);
    if (read >= m_writeSeen)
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
