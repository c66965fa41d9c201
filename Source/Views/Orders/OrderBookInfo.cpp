#include "OrderBookInfo.h"

#include "ComponentStream.h"
#include "FilterControl.h"
#include "OrderBookFlyTreeView.h"
#include "zubLog.h"

#include "rtStringList.h"

#include <QBuffer>
#include <QRegularExpression>

TOrderBookInfo::TOrderBookInfo(QObject* owner, TOrderBookFlyTreeView* view) : QObject(owner) {
    if (!view)
        return;
    ViewType = view->FTreeView ? vTree : vGrid;
    Top = view->y();
    Left = view->x();
    Height = view->height();
    Width = view->width();
    Filter = view->Filter() ? view->Filter()->GetFilterText() : QString();
    ViewName = view->FViewName;
    OBClassName = QStringLiteral("TOrderBookFlyTreeView");
    ColNames = view->GetColNames();
    SortOrder = view->GetSortOrder();
    ColWidth = view->GetColWidth();
    SetOBFont(view->GetOBFont());
    // Whether the rows stand sorted by a clicked title.
    isNeedSort = view->FColumnSortedByClick;
    FMultiSortAsc = view->FMultiSortAscending;
}

void TOrderBookInfo::ApplyToView(TOrderBookFlyTreeView* view) const {
    view->FViewName = ViewName;
    if (!Filter.isEmpty())
        view->SetFilterText(Filter);
    if (!ColNames.isEmpty())
        view->SetColNames(ColNames);
    // Sorted by a title before, the rows are sorted so again, and the next title click
    // starts from the saved column.
    view->FColumnSortedByClick = isNeedSort;
    view->FUseSavedSort = isNeedSort;
    view->FMultiSortAscending = FMultiSortAsc;
    view->SetSortOrder(SortOrder);
    // The cells were set up with ORDER_NO first: the saved places come back.
    if (!ColNames.isEmpty())
        view->ArrangeColumns(ColNames);
    if (!ColWidth.isEmpty()) {
        // Widths need the grid's columns.
        view->EnsureLoaded();
        view->SetColWidth(ColWidth);
    }
    if (HasOBFont()) {
        view->EnsureLoaded();
        view->SetOBFont(OBFont);
    }
}

void FilterSavedColumns(TOrderBookInfo& info, const QStringList& allowed) {
    QStringList names, widths;
    for (int i = 0; i < info.ColNames.size(); ++i)
        if (allowed.contains(info.ColNames[i])) {
            names << info.ColNames[i];
            if (i < info.ColWidth.size())
                widths << info.ColWidth[i];
        }
    info.ColNames = names;
    info.ColWidth = widths;
    const QString key = QStringLiteral("MultiSortNameList=");
    for (int i = 0; i < info.SortOrder.size(); ++i) {
        if (!info.SortOrder[i].startsWith(key))
            continue;
        QStringList kept;
        for (const QString& name : rt::splitCommaText(info.SortOrder[i].mid(key.size())))
            if (names.contains(name))
                kept << name;
        if (kept.isEmpty())
            info.SortOrder.removeAt(i);
        else
            info.SortOrder[i] = key + rt::joinCommaText(kept);
        break;
    }
}

QString WriteViewInfos(const QList<TOrderBookInfo*>& infos) {
    QString text;
    for (TOrderBookInfo* info : infos) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        WriteComponent(info, &buffer);
        for (const QString& line : ObjectBinaryToText(buffer.data()))
            text += line + QStringLiteral("\r\n");
    }
    return text;
}

QList<TOrderBookInfo*> ReadViewInfos(const QString& text, QObject* owner) {
    // Blocks start with a line "object ..." at the left margin; the text of one block ends
    // where the next starts.
    QList<TOrderBookInfo*> infos;
    QStringList block;
    auto flush = [&] {
        if (block.isEmpty())
            return;
        QBuffer buffer;
        try {
            buffer.setData(ObjectTextToBinary(block.join(QStringLiteral("\r\n"))));
        } catch (...) {
            // A text that is no block at all ends the reading: the rest cannot be trusted.
            qDeleteAll(infos);
            throw;
        }
        block.clear();
        buffer.open(QIODevice::ReadOnly);
        auto* info = new TOrderBookInfo(owner);
        try {
            ReadComponent(&buffer, info);
        } catch (const std::exception& e) {
            // A well-formed block this build cannot read (a property it does not know) costs
            // only its own view.
            delete info;
            zubLogMsg(QStringLiteral("Cannot convert object from stream: ") + QString::fromLocal8Bit(e.what()),
                      zubLogError);
            return;
        }
        infos.append(info);
    };
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        if (line.startsWith(QLatin1String("object ")))
            flush();
        if (!line.isEmpty())
            block.append(line);
    }
    flush();
    return infos;
}
