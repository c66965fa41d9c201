// The device-binding library's two hot paths against floors doing the same work in the same
// run: 100,000 one-time passwords against a bare OpenSSL HMAC-SHA-1 and truncation loop, and
// 100,000 requests handed from one thread to another through the lock-free queue against a
// std::mutex-guarded std::deque.

#include "LockFreeQueue.h"
#include "zubTextCipher.h"

#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Pairs each library path with a hand-written floor that does the same number of operations,
// kCount per pass. The password pair walks the same key and the same moments, one time step apart,
// and ends in eight digits. The queue pair starts one writer thread per pass while the benchmark's
// own thread polls until it has taken every item, then joins the writer before the queue goes out
// of scope.
constexpr int kCount = 100000;
const QByteArray kKey("12345678901234567890");

void TimeBasedPasswords(benchmark::State& state) {
    for (auto _ : state) {
        for (qint64 t = 0; t < kCount; ++t)
            benchmark::DoNotOptimize(TimeBasedPassword(kKey, 1111111109 + t * 30, 30, 8));
    }
}
BENCHMARK(TimeBasedPasswords)->Unit(benchmark::kMillisecond);

void BareHmacFloor(benchmark::State& state) {
    for (auto _ : state) {
        for (qint64 t = 0; t < kCount; ++t) {
            quint64 step = quint64((1111111109 + t * 30) / 30);
            unsigned char message[8];
            // Writes the step with its highest byte first: 37037036 is 0x23523EC, so the message
            // ends in 02 35 23 EC.
            for (int i = 7; i >= 0; --i, step >>= 8)
                message[i] = static_cast<unsigned char>(step);
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            HMAC(EVP_sha1(), kKey.constData(), int(kKey.size()), message, 8, digest, &length);
            // The low four bits of the last SHA-1 byte give 0 to 15, so the four bytes read end at
            // index 18 at most, inside the 20-byte digest.
            const int offset = digest[19] & 0x0F;
            const unsigned code = ((digest[offset] & 0x7Fu) << 24) | (digest[offset + 1] << 16) |
                                  (digest[offset + 2] << 8) | digest[offset + 3];
            char text[9];
            unsigned value = code % 100000000u;
            // Filling from the right always writes eight digits, so 7081804 becomes 07081804.
            for (int i = 7; i >= 0; --i, value /= 10)
                text[i] = char('0' + value % 10);
            text[8] = 0;
            benchmark::DoNotOptimize(text);
        }
    }
}
BENCHMARK(BareHmacFloor)->Unit(benchmark::kMillisecond);

// The vector is never resized, so its addresses stay valid across threads, and none is null, which
// the deque loop relies on.
std::vector<int>& items() {
    static std::vector<int> values(kCount);
    return values;
}

void SingleQueueHandOver(benchmark::State& state) {
    for (auto _ : state) {
        TSingleQueue queue;
        std::thread writer([&queue] {
            for (int& item : items())
                queue.Write(&item);
        });
        int read = 0;
        bool needFree = false;
        while (read < kCount) {
            if (WriteQueue* node = queue.Read(needFree)) {
                benchmark::DoNotOptimize(node->pData);
                ++read;
                // pData is read before this, since the node may be given back here; Read decides
                // through needFree whether it is.
                if (needFree)
                    queue.FreeElement(node);
            }
        }
        writer.join();
    }
}
// Wall time is used because the work is shared with a second thread, whose CPU time the main
// thread's clock would miss.
BENCHMARK(SingleQueueHandOver)->Unit(benchmark::kMillisecond)->UseRealTime();

void MutexDequeFloor(benchmark::State& state) {
    for (auto _ : state) {
        std::mutex lock;
        std::deque<void*> queue;
        std::thread writer([&] {
            for (int& item : items()) {
                std::lock_guard guard(lock);
                queue.push_back(&item);
            }
        });
        int read = 0;
        while (read < kCount) {
            void* item = nullptr;
            {
                std::lock_guard guard(lock);
                if (!queue.empty()) {
                    item = queue.front();
                    queue.pop_front();
                }
            }
            // Null means the deque was empty, so the loop simply polls again.
            if (item) {
                benchmark::DoNotOptimize(item);
                ++read;
            }
        }
        writer.join();
    }
}
BENCHMARK(MutexDequeFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
