#include "OrderHistory.h"

#include "ChangeNotifier.h"
#include "FennickSet.h"
#include "Formatter.h"
#include "RecordCodec.h"

#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QComboBox>
#include <QHBoxLayout>

#include <cmath>

bool HistoryHidesOrder(const TzubOrder* order) { return order && (order->flags3 & 0x400000); }

bool HistoryShowsUser(bool showOthers, const QString& user, const QString& account) {
    if (showOthers)
        return true;
    // The profile knows what "mine" is: the user on the desk and in AE-Mode, the account of
    // an internet client.
    const TUserProfile* profile = TUserProfile::GetInstance();
    return !profile || profile->UserID.isEmpty() || profile->isMine(user, account) ||
           profile->isAccessableUser(user);
}

QComboBox* MakeHistoryCombo(QWidget* owner, int width) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* combo = new Fennick::TColorCombobox(owner);
    combo->setMinimumWidth(width);
    QFont mono(QStringLiteral("Courier"));
    mono.setStyleHint(QFont::TypeWriter);
    combo->setFont(mono);
    layout->addWidget(combo);
    return combo;
}

void ApplyHistoryComboColors(QComboBox* combo, const QString& fontKey) {
    auto* box = qobject_cast<Fennick::TColorCombobox*>(combo);
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    if (!box || scheme.isEmpty())
        return;
    box->SetFontColor(store.GetColorValue(scheme, fontKey));
    box->SetColor(store.GetColorValue(scheme, QStringLiteral("NormalInputBackColor")));
    box->SetBorderColor(store.GetColorValue(scheme, QStringLiteral("coBorderColor")));
    box->SetArrowColor(store.GetColorValue(scheme, QStringLiteral("coArrowColor")));
}

void ApplyHistoryComboFont(QComboBox* combo) {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString section = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("FontStyle"));
    if (!section.isEmpty())
        combo->setFont(store.GetFontValue(section, QStringLiteral("LabelFont")));
}

TOrderHistory::TOrderHistory(QWidget* owner) : QWidget(owner) {
    OrderHistCombo = MakeHistoryCombo(this, 290);
    FShowOthers = TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "ShowOthersOrder");
    connect(OrderHistCombo, &QComboBox::activated, this, [this](int index) {
        if (OnSelect && index >= 0 && index < FOrderNumbers.size())
            OnSelect(FOrderNumbers[index]);
    });
}

QString HistoryQuantity(double quantity) {
    const qint64 value = qint64(std::llround(quantity));
    const QString text = TFormatter::FormatAbbreviated(value);
    if (text.size() <= 5)
        return text;
    // The column holds five characters: a decimal that would push the unit out goes, so
    // 123,456 reads 123K and never 123.5.
    const QChar unit = text.back();
    const double scale = unit == u'K' ? 1e3 : unit == u'M' ? 1e6 : 1e9;
    return QString::number(std::llround(double(value) / scale)) + unit;
}

QString TOrderHistory::ItemText(const TzubOrder* order, bool completeOpenEnd) {
    // Side, symbol, quantity, price and status in columns of 1, 10, 5, 8 and 8: the line of
    // every change of an order in every open book, so written in one go.
    QString line;
    line.reserve(48);
    auto column = [&line](const QString& text, int width) {
        line += text;
        if (text.size() < width)
            line += QString(width - text.size(), QLatin1Char(' '));
    };
    line += order->side == 0 ? QLatin1Char('B') : order->side == 1 ? QLatin1Char('S') : QLatin1Char(' ');
    line += QLatin1Char(' ');
    column(order->symbol.left(10), 10);
    line += QLatin1Char(' ');
    // A figure the server's line did not give readably is empty, as in the book, never 0.
    column(order->ShowsNoValue(4) ? QString() : HistoryQuantity(order->qty).left(5), 5);
    line += QLatin1Char(' ');
    // The price as the book writes it, in the symbol's own format.
    column(order->ShowsNoValue(3)
               ? QString()
               : TFormatter::GetInstance()
                     .FormatRecordField(const_cast<TzubOrder*>(order), QStringLiteral("RPrice"))
                     .left(8),
           8);
    line += QLatin1Char(' ');
    // A server's own state reads as its code, as in the book's status column.
    column(IsNamedStatus(order->status) ? order->GetDisplayStatusMessage(completeOpenEnd)
                                        : QString::number(order->status),
           8);
    // The remark names what did not read, as the book's mark of the row does.
    if (!order->unreadableFigures().isEmpty())
        line += QLatin1Char(' ') + order->UnreadableFiguresText();
    return line;
}

QString TOrderHistory::announcedLine(const TzubOrder* order, bool completeOpenEnd) {
    // Every open book lists the changed order of one announcement of the order list: its
    // line is written once for all of them. Outside an announcement each writes its own.
    static struct {
        quint64 event = 0;
        const TzubOrder* order = nullptr;
        bool completeOpenEnd = false;
        QString line;
    } last;
    const quint64 event = TChangeNotifier::CurrentEvent();
    if (event == 0)
        return ItemText(order, completeOpenEnd);
    if (last.event != event || last.order != order || last.completeOpenEnd != completeOpenEnd) {
        last.event = event;
        last.order = order;
        last.completeOpenEnd = completeOpenEnd;
        last.line = ItemText(order, completeOpenEnd);
    }
    return last.line;
}

bool TOrderHistory::listed(const TzubOrder* order) const {
    return !HistoryHidesOrder(order) && HistoryShowsUser(FShowOthers, order->user, order->account);
}

void TOrderHistory::LoadColors() { ApplyHistoryComboColors(OrderHistCombo); }

void TOrderHistory::LoadFonts() { ApplyHistoryComboFont(OrderHistCombo); }

void TOrderHistory::Load(TZUBOrderBaseList* orderList) {
    OrderHistCombo->clear();
    FOrderNumbers.clear();
    if (!orderList)
        return;
    // Newest first: walk back from the last order until the list is full.
    QStringList lines;
    for (int i = orderList->getOrderCount() - 1; i >= 0 && FOrderNumbers.size() < FMaxEntries; --i) {
        TzubOrder* order = orderList->getOrderByIndex(i);
        if (!order || !listed(order) || FOrderNumbers.contains(order->zubOrderNo))
            continue;
        FOrderNumbers.append(order->zubOrderNo);
        lines.append(ItemText(order, FShowOpenEndComplete));
    }
    OrderHistCombo->addItems(lines);
    if (!lines.isEmpty())
        OrderHistCombo->setCurrentIndex(0);
}

void TOrderHistory::OrderChanged(TzubOrder* order, bool moveTop) {
    if (!order || !HistoryShowsUser(FShowOthers, order->user, order->account))
        return;
    const int at = FOrderNumbers.indexOf(order->zubOrderNo);
    // The order changing again and again (its fills) is at the top already: its line only.
    if (at >= 0 && (!moveTop || at == 0) && !HistoryHidesOrder(order)) {
        // A fill seldom changes the line: the list is told only of a line that did.
        const QString line = announcedLine(order, FShowOpenEndComplete);
        if (OrderHistCombo->itemText(at) != line)
            OrderHistCombo->setItemText(at, line);
        return;
    }
    if (at >= 0) {
        FOrderNumbers.removeAt(at);
        OrderHistCombo->removeItem(at);
    }
    // An order hidden since it was listed leaves at its next change.
    if (HistoryHidesOrder(order) || !moveTop)
        return;
    FOrderNumbers.prepend(order->zubOrderNo);
    OrderHistCombo->insertItem(0, announcedLine(order, FShowOpenEndComplete));
    while (FOrderNumbers.size() > FMaxEntries) {
        FOrderNumbers.removeLast();
        OrderHistCombo->removeItem(OrderHistCombo->count() - 1);
    }
    OrderHistCombo->setCurrentIndex(0);
}
