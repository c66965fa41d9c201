// The order book's saved views as a desktop file brings them: the layout file is read, each
// item's layout bytes are taken apart as the book does, and the text under FormDate is read
// into view descriptions. The raw input is read as a views text as well. A text that reads
// is written again and must read back to the same descriptions.
#include "DesktopLayout.h"
#include "FuzzSupport.h"
#include "OrderBookInfo.h"
#include "Kx2Utils.h"

#include "rtStringList.h"

#include <QObject>

#include <cstdlib>
#include <exception>

namespace {

void readViews(const QString& text) {
    QObject owner;
    QList<TOrderBookInfo*> infos;
    try {
        infos = ReadViewInfos(text, &owner);
    } catch (const std::exception&) {
        return;  // a malformed text is refused as a whole
    }
    QObject again;
    QList<TOrderBookInfo*> read;
    try {
        read = ReadViewInfos(WriteViewInfos(infos), &again);
    } catch (const std::exception&) {
        std::abort();  // what the writer wrote must read
    }
    if (read.size() != infos.size())
        std::abort();
    for (int i = 0; i < read.size(); ++i)
        if (read[i]->ViewName != infos[i]->ViewName || read[i]->ColNames != infos[i]->ColNames ||
            read[i]->SortOrder != infos[i]->SortOrder || read[i]->ColWidth != infos[i]->ColWidth ||
            read[i]->Filter != infos[i]->Filter || read[i]->ViewType != infos[i]->ViewType ||
            read[i]->Formtype != infos[i]->Formtype || read[i]->HasOBFont() != infos[i]->HasOBFont() ||
            (infos[i]->HasOBFont() &&
             (read[i]->OBFont.family() != infos[i]->OBFont.family() ||
              read[i]->OBFont.pointSize() != infos[i]->OBFont.pointSize() ||
              read[i]->OBFont.bold() != infos[i]->OBFont.bold() ||
              read[i]->OBFont.italic() != infos[i]->OBFont.italic())))
            std::abort();
    for (TOrderBookInfo* info : infos)
        FilterSavedColumns(*info, {QStringLiteral("ORDER_NO"), QStringLiteral("QTY")});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    readViews(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)));
    const QString file = fuzz::toFile(data, size, QStringLiteral("views.dmlt"));
    if (file.isEmpty())
        return 0;
    TDesktopLayout layout;
    layout.Load(file);
    for (const auto& item : layout.Items) {
        rt::TStringList values;
        values.SetCommaText(GetString(item.LayoutData));
        const QString views = values.Values(QStringLiteral("FormDate"));
        if (!views.isEmpty())
            readViews(views);
    }
    return 0;
}
