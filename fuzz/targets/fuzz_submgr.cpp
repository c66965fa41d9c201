// The subscription manager's dispatch: image, update, error and close lines for items,
// groups and list data (a group named like list data among them), with listeners attached;
// the lines one by one, then again in lots of three, as read events hand them over, then
// the same bytes in the pieces a connection's reader receives them in, each piece's lines in
// one lot (NULs among them found only as their lines are cut).
#include "FuzzSupport.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubMsgReader.h"
#include "zubServiceClient.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    zubServiceClient client(nullptr, QStringLiteral("127.0.0.1"), 9, false);
    TsubMgr manager(&client);
    int calls = 0;
    TsubItem* item = manager.SymbolOfStatic(QStringLiteral("00005"), true);
    item->AddOnData(QByteArrayLiteral("f"), &calls, [&](void*) { ++calls; });
    TsubList* group = manager.listOf(QStringLiteral("#A"), true);
    group->AddOnComplete(QByteArrayLiteral("f"), &calls, [&](void*) { ++calls; });
    manager.listOf(QStringLiteral("HSI"), true)
        ->AddOnComplete(QByteArrayLiteral("f"), &calls, [&](void*) { ++calls; });
    TsubListData* rows = manager.listDataOf(QStringLiteral("TOP"), true);
    rows->AddOnData(QByteArrayLiteral("f"), &calls, [&](void*) { ++calls; });
    manager.listDataOf(QStringLiteral("A"), true);
    const QList<QByteArray> lines = fuzz::lines(data, size, 128);
    for (const QByteArray& line : lines)
        manager.processDDSMessage(&client, line);
    const std::vector<QByteArrayView> views(lines.begin(), lines.end());
    for (size_t at = 0; at < views.size(); at += 3) {
        zubLineLot lot(views.data() + at, qsizetype(std::min<size_t>(3, views.size() - at)));
        manager.processDDSLines(&client, lot);
    }
    zubMsgReader reader(nullptr);
    for (const QByteArray& piece : fuzz::chunks(data, size)) {
        reader.appendToBuffer(piece);
        bool canRead = false;
        reader.deliverLot(canRead,
                          [&](zubLineLot& lot) { manager.processDDSLines(&client, lot); });
    }
    return 0;
}
