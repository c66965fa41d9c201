// Throughput of the line protocol's receiving side, each next to a floor of the same bytes:
//  - zubMsgReader cutting a 64 MB stream of mixed lines handed over in random chunk sizes,
//    against finding every LF of the same bytes with memchr;
//  - lines per second from a loopback peer through zubServiceClient to OnMessage, against a
//    plain client socket reading the same bytes in the same 16384-byte reads;
//  - TsubMgr fan-out of random updates over 5,000 subscribed symbols with two listeners
//    each, against applying the same lines straight to their item and calling two listeners.
// The cases with "lineByLine" hand the lines over one call a line, for comparison.
#include "AttrObject.h"
#include "rtSocket.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubMsgReader.h"
#include "zubServiceClient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Quote traffic as a price server sends it: mostly short updates, some images, now and
// then a long page line.
QByteArray mixedLines(qsizetype bytes, int symbols = 5000, unsigned seed = 7) {
    std::mt19937 rng(seed);
    QByteArray out;
    out.reserve(bytes + 4096);
    while (out.size() < bytes) {
        const QByteArray code = QByteArray::number(int(rng() % symbols)).rightJustified(5, '0');
        const int kind = int(rng() % 20);
        if (kind < 16) {
            out += "update|" + code + "|1|" + QByteArray::number(60 + rng() % 100) + ".350|3|" +
                   QByteArray::number(60 + rng() % 100) + ".400|16|" +
                   QByteArray::number(rng() % 100000) + "|33|10:31:27|\r\n";
        } else if (kind < 19) {
            out += "image|" + code + "|0|" + code +
                   "|1|62.350|2|62.400|3|62.400|20|SEHK|21|HARBOUR BANK|22|0|31|"
                   "61.950|33|10:31:27|36|\xA6\xD7\xA4\xE4|73|0.25,0.001,0.5,0.005|133|62.000|\r\n";
        } else {
            out += "image|PAGESEHK" + code + "|";
            for (int l = 200; l < 224; ++l)
                out += QByteArray::number(l) + "|" + QByteArray(60, 'p') + "|";
            out += "\n";
        }
    }
    return out;
}

QList<int> randomChunks(qsizetype total, unsigned seed = 11) {
    std::mt19937 rng(seed);
    QList<int> chunks;
    for (qsizetype done = 0; done < total;) {
        const int n = int(qMin<qsizetype>(1 + rng() % zubMsgReader::ReadChunk, total - done));
        chunks << n;
        done += n;
    }
    return chunks;
}

const QByteArray& stream64() {
    static const QByteArray s = mixedLines(64 << 20);
    return s;
}

void BM_ReaderFloor_memchr(benchmark::State& state) {
    const QByteArray& s = stream64();
    const QList<int> chunks = randomChunks(s.size());
    for (auto _ : state) {
        qsizetype lines = 0, at = 0;
        for (int n : chunks) {
            const char* p = s.constData() + at;
            const char* end = p + n;
            while (const void* lf = std::memchr(p, '\n', size_t(end - p))) {
                p = static_cast<const char*>(lf) + 1;
                ++lines;
            }
            at += n;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * s.size());
}

void BM_Reader_zubMsgReader(benchmark::State& state) {
    const QByteArray& s = stream64();
    const QList<int> chunks = randomChunks(s.size());
    for (auto _ : state) {
        zubMsgReader reader(nullptr);
        qsizetype lines = 0, at = 0;
        for (int n : chunks) {
            reader.appendToBuffer(s.constData() + at, n);
            at += n;
            bool canRead = false;
            for (QByteArrayView l = reader.nextLine(canRead); !l.isEmpty();
                 l = reader.nextLine(canRead))
                ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * s.size());
}

// A peer on its own thread: accepts one connection on 127.0.0.1 and writes the bytes.
class Peer {
public:
    explicit Peer(const QByteArray& bytes) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 1);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        m_thread = std::thread([this, bytes] {
            const int c = ::accept(m_fd, nullptr, nullptr);
            for (qsizetype at = 0; at < bytes.size();) {
                const ssize_t n = ::send(c, bytes.constData() + at, size_t(bytes.size() - at), 0);
                if (n <= 0)
                    break;
                at += n;
            }
            ::close(c);
        });
    }
    ~Peer() {
        m_thread.join();
        ::close(m_fd);
    }
    int port = 0;

private:
    int m_fd;
    std::thread m_thread;
};

const QByteArray& loopbackLines() {
    static const QByteArray s = mixedLines(24 << 20, 5000, 3);
    return s;
}

qint64 lineCount(const QByteArray& s) {
    return s.count('\n');
}

void BM_LoopbackFloor_plainSocket(benchmark::State& state) {
    const QByteArray& s = loopbackLines();
    for (auto _ : state) {
        Peer peer(s);
        rt::TClientSocket client;
        client.setHost("127.0.0.1");
        client.setPort(peer.port);
        qsizetype got = 0, lines = 0;
        QEventLoop loop;
        // Reads as the service client does and finds every line end of what came, as cutting
        // the lines must at the least.
        client.OnRead = [&](QObject*, rt::TCustomWinSocket* socket) {
            char buf[zubMsgReader::ReadChunk];
            const int n = socket->ReceiveBuf(buf, sizeof buf);
            if (n > 0) {
                got += n;
                for (const char* p = buf;
                     (p = static_cast<const char*>(std::memchr(p, '\n', size_t(buf + n - p)))); ++p)
                    ++lines;
            }
            benchmark::DoNotOptimize(lines);
            if (got >= s.size())
                loop.quit();
        };
        client.Open();
        loop.exec();
    }
    state.SetItemsProcessed(state.iterations() * lineCount(s));
}

// Lines through zubServiceClient to the handler that handle(client, got, expected, loop)
// gives it, counting them into got and quitting the loop once all have come.
template <class Handle>
void loopback(benchmark::State& state, Handle&& handle) {
    const QByteArray& s = loopbackLines();
    const qint64 expected = lineCount(s);
    for (auto _ : state) {
        Peer peer(s);
        zubServiceClient client(nullptr, "127.0.0.1", peer.port, false);
        client.autoReconnect = false;
        qint64 got = 0;
        QEventLoop loop;
        handle(client, got, expected, loop);
        client.Connect();
        loop.exec();
    }
    state.SetItemsProcessed(state.iterations() * expected);
}

// The handler takes each read event's lines in one call, as the subscription manager does.
void BM_Loopback_zubServiceClient(benchmark::State& state) {
    loopback(state, [](zubServiceClient& client, qint64& got, qint64 expected, QEventLoop& loop) {
        client.OnMessage = [&got, expected, &loop](QObject*, zubLineLot& lines) {
            for (QByteArrayView line = lines.next(); !line.isEmpty(); line = lines.next()) {
                benchmark::DoNotOptimize(line.constData());
                ++got;
            }
            if (got >= expected)
                loop.quit();
        };
    });
}

// The same with a handler called once a line, for the handlers that take them so.
void BM_Loopback_zubServiceClient_lineByLine(benchmark::State& state) {
    loopback(state, [](zubServiceClient& client, qint64& got, qint64 expected, QEventLoop& loop) {
        client.OnMessage = [&got, expected, &loop](QObject*, QByteArrayView line) {
            benchmark::DoNotOptimize(line.constData());
            if (++got >= expected)
                loop.quit();
        };
    });
}

constexpr int FanOutSymbols = 5000;

// The program asks for every symbol under its window's number, and the server's lines carry
// that prefix, which the manager takes off each key.
const char* const FanOutPrefix = "4194307";

QList<QByteArray> randomUpdates(int count) {
    std::mt19937 rng(5);
    QList<QByteArray> lines;
    for (int i = 0; i < count; ++i) {
        const QByteArray code =
            QByteArray::number(int(rng() % FanOutSymbols)).rightJustified(5, '0');
        lines << "update|" + QByteArray(FanOutPrefix) + "_" + code + "|1|" +
                     QByteArray::number(60 + rng() % 100) + ".350|3|" +
                     QByteArray::number(60 + rng() % 100) + ".400|16|" +
                     QByteArray::number(rng() % 100000) + "|33|10:31:27|";
    }
    return lines;
}

struct Listener {
    qint64 calls = 0;
    void onData(void*) { ++calls; }
};

void BM_FanOutFloor_directApply(benchmark::State& state) {
    const QList<QByteArray> lines = randomUpdates(200000);
    QHash<QByteArray, TAttrObject*> objects;
    std::vector<std::unique_ptr<TAttrObject>> owned;
    for (int i = 0; i < FanOutSymbols; ++i) {
        owned.push_back(std::make_unique<TAttrObject>());
        objects.insert(
            QByteArray(FanOutPrefix) + "_" + QByteArray::number(i).rightJustified(5, '0'),
            owned.back().get());
    }
    Listener a, b;
    std::function<void(void*)> first = [&](void* s) { a.onData(s); };
    std::function<void(void*)> second = [&](void* s) { b.onData(s); };
    for (auto _ : state) {
        for (const QByteArray& line : lines) {
            // The key is looked up where it lies in the line, as the manager reads it: no
            // copy of it per line.
            const qsizetype k = line.indexOf('|');
            const qsizetype end = line.indexOf('|', k + 1);
            TAttrObject* o =
                objects.value(QByteArray::fromRawData(line.constData() + k + 1, end - k - 1));
            o->processCommand(line);
            first(o);
            second(o);
        }
    }
    benchmark::DoNotOptimize(a.calls + b.calls);
    state.SetItemsProcessed(state.iterations() * lines.size());
}

// A manager on a price client that never connects, every symbol subscribed under our prefix
// with two listeners.
struct FanOutManager {
    zubServiceClient price{nullptr, "127.0.0.1", 9, false};
    TsubMgr mgr{&price};
    Listener a, b;
    FanOutManager() {
        price.autoReconnect = false;
        mgr.keyPrefix = QString::fromLatin1(FanOutPrefix);
        for (int i = 0; i < FanOutSymbols; ++i) {
            TsubItem* item = mgr.symbolOf(QString::number(i).rightJustified(5, '0'), true);
            item->AddOnData(&a, &Listener::onData);
            item->AddOnData(&b, &Listener::onData);
        }
    }
    QObject* sender() { return price.GetClientSocket(); }
    void check(benchmark::State& state) const {
        if (a.calls == 0 || a.calls != b.calls)
            state.SkipWithError("listeners were not called");
    }
};

// The manager as the price client feeds it: the lines of each read event (as many as fit in
// one read of the socket) in one lot, through the handler the manager gave the client.
void BM_FanOut_TsubMgr(benchmark::State& state) {
    const QList<QByteArray> lines = randomUpdates(200000);
    FanOutManager fan;
    // The views of the lines and where each read event's lot begins.
    std::vector<QByteArrayView> views(lines.begin(), lines.end());
    std::vector<qsizetype> lots{0};
    for (qsizetype i = 0, bytes = 0; i < lines.size(); ++i) {
        bytes += lines[i].size() + 2;
        if (bytes > zubMsgReader::ReadChunk) {
            lots.push_back(i);
            bytes = lines[i].size() + 2;
        }
    }
    lots.push_back(lines.size());
    QObject* sender = fan.sender();
    const auto copy = [](QByteArrayView l) { return l.toByteArray(); };
    for (auto _ : state) {
        for (size_t k = 0; k + 1 < lots.size(); ++k) {
            zubLineLot lot(views.data() + lots[k], lots[k + 1] - lots[k]);
            fan.price.OnMessage.deliverLot(sender, lot, copy);
        }
    }
    fan.check(state);
    state.SetItemsProcessed(state.iterations() * lines.size());
}

// The same lines handed over one by one, as a caller outside the client does.
void BM_FanOut_TsubMgr_lineByLine(benchmark::State& state) {
    const QList<QByteArray> lines = randomUpdates(200000);
    FanOutManager fan;
    QObject* sender = fan.sender();
    for (auto _ : state) {
        for (const QByteArray& line : lines)
            fan.mgr.processDDSMessage(sender, line);
    }
    fan.check(state);
    state.SetItemsProcessed(state.iterations() * lines.size());
}

}  // namespace

BENCHMARK(BM_ReaderFloor_memchr)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Reader_zubMsgReader)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LoopbackFloor_plainSocket)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_Loopback_zubServiceClient)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_Loopback_zubServiceClient_lineByLine)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_FanOutFloor_directApply)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FanOut_TsubMgr)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FanOut_TsubMgr_lineByLine)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

int main(int argc, char** argv) {
    // Sockets and timers need an application object and its event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
