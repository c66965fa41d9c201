// The component reader over the order-book views of a 2 MB saved desktop: ten books, each
// with a hundred saved views of sixty columns, widths, a multiple sort, a filter and a grid
// font, as the desktop's load reads them. Three figures of the same texts in one run:
//  - BM_ReadSavedViews: each book's text read into view descriptions (text to stream, then
//    the reader), as the book does when the layout comes back;
//  - BM_ReadComponentStreams: the reader alone over the streams made once beforehand, the
//    part that checks each value's kind against its property;
//  - BM_Floor_TextToStream: the text-to-stream conversion alone, the share of the first
//    figure that is no work of the reader.

#include "../BenchWidgets.h"
#include "ComponentStream.h"
#include "OrderBookInfo.h"

#include <QBuffer>
#include <QFont>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBooks = 10;
constexpr int kViewsPerBook = 100;
constexpr int kColumns = 60;

// One book's saved views in the text the desktop keeps.
QString bookText(int book) {
    QObject owner;
    QList<TOrderBookInfo*> infos;
    for (int v = 0; v < kViewsPerBook; ++v) {
        auto* info = new TOrderBookInfo(&owner);
        info->ViewType = v % 2 ? TOrderBookInfo::vTree : TOrderBookInfo::vGrid;
        info->Top = v * 3;
        info->Left = book * 7;
        info->Height = 300 + v;
        info->Width = 900 + book;
        info->ViewName = QStringLiteral("Book %1 view %2").arg(book).arg(v);
        info->OBClassName = QStringLiteral("TOrderBookFlyTreeView");
        info->Filter = QStringLiteral(
                           ";INAC,COMP,CANC,PART,PEND,SPLI,CONF,REJE,QUEU,PARTCANC,"
                           "APPR,SORD,OTHR,;ACCOUNT=A%1;SYMBOL=%2;EXCHANGE=HKEX")
                           .arg(book * 1000 + v)
                           .arg(v % 100, 5, 10, QLatin1Char('0'));
        for (int c = 0; c < kColumns; ++c) {
            info->ColNames << QStringLiteral("COLUMN_%1_%2").arg(c).arg(v % 7);
            info->ColWidth << QString::number(40 + (c * 13 + v) % 120);
        }
        info->SortOrder << QStringLiteral("MultiSortCase=1") << QStringLiteral("MultiSortAsc=1")
                        << QStringLiteral("QTY;DES") << QStringLiteral("SYMBOL;ASC");
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(9 + v % 3);
        font.setBold(v % 5 == 0);
        info->SetOBFont(font);
        info->Formtype = TOrderBookInfo::ftNormal;
        info->isNeedSort = v % 3 == 0;
        info->FMultiSortAsc = v % 4 == 0;
        infos << info;
    }
    return WriteViewInfos(infos);
}

const QStringList& desktopTexts() {
    static const QStringList texts = [] {
        QStringList t;
        for (int b = 0; b < kBooks; ++b)
            t << bookText(b);
        return t;
    }();
    return texts;
}

qint64 textBytes() {
    qint64 bytes = 0;
    for (const QString& t : desktopTexts())
        bytes += t.toUtf8().size();
    return bytes;
}

// The texts cut into their blocks and converted once: what the reader alone is given.
const std::vector<QByteArray>& desktopStreams() {
    static const std::vector<QByteArray> streams = [] {
        std::vector<QByteArray> s;
        for (const QString& text : desktopTexts())
            for (const QString& block : text.split(QStringLiteral("\r\nobject ")))
                s.push_back(ObjectTextToBinary(block.startsWith(QLatin1String("object "))
                                                   ? block
                                                   : QStringLiteral("object ") + block));
        return s;
    }();
    return streams;
}

void BM_ReadSavedViews(benchmark::State& state) {
    const QStringList& texts = desktopTexts();
    qint64 read = 0;
    for (auto _ : state) {
        QObject owner;
        for (const QString& text : texts)
            read += ReadViewInfos(text, &owner).size();
    }
    if (read != qint64(state.iterations()) * kBooks * kViewsPerBook)
        state.SkipWithError("a view was not read");
    state.SetBytesProcessed(state.iterations() * textBytes());
    state.counters["views"] = kBooks * kViewsPerBook;
}
BENCHMARK(BM_ReadSavedViews)->Unit(benchmark::kMillisecond);

void BM_ReadComponentStreams(benchmark::State& state) {
    const std::vector<QByteArray>& streams = desktopStreams();
    if (streams.size() != size_t(kBooks * kViewsPerBook)) {
        state.SkipWithError("the texts did not cut into their views");
        return;
    }
    for (auto _ : state) {
        for (const QByteArray& stream : streams) {
            QBuffer buffer;
            buffer.setData(stream);
            buffer.open(QIODevice::ReadOnly);
            TOrderBookInfo info;
            ReadComponent(&buffer, &info);
            benchmark::DoNotOptimize(info.ColNames.size());
        }
    }
}
BENCHMARK(BM_ReadComponentStreams)->Unit(benchmark::kMillisecond);

void BM_Floor_TextToStream(benchmark::State& state) {
    const QStringList& texts = desktopTexts();
    for (auto _ : state)
        for (const QString& text : texts)
            for (const QString& block : text.split(QStringLiteral("\r\nobject ")))
                benchmark::DoNotOptimize(
                    ObjectTextToBinary(block.startsWith(QLatin1String("object "))
                                           ? block
                                           : QStringLiteral("object ") + block));
}
BENCHMARK(BM_Floor_TextToStream)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kx2bench::RunWithWidgets(argc, argv);
}
