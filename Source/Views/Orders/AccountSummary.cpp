#include "AccountSummary.h"

#include "DialogPlacement.h"
#include "FrameKx2Base.h"
#include "rtColor.h"

#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "rtStringGrid.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <QVBoxLayout>

#include <cmath>

namespace {

QString summaryRes(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key), TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

}  // namespace

TAccountSum::TAccountSum(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AccountSum"));
    setWindowTitle(summaryRes("Account Summary"));
    const QString excluded =
        TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("AcctSumExlVoucher"));
    FExcludedSources = (excluded.trimmed().isEmpty() ? QStringLiteral("S") : excluded)
                           .toUpper()
                           .split(QLatin1Char(','), Qt::SkipEmptyParts);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AcctGrid = new rt::TStringGrid(this);
    AcctGrid->setObjectName(QStringLiteral("AcctGrid"));
    AcctGrid->setColCount(5);
    AcctGrid->setRowCount(3);
    AcctGrid->setFixedCols(0);
    AcctGrid->setFixedRows(1);
    AcctGrid->setColSizing(true);
    const int widths[] = {84, 81, 95, 71, 90};
    const char* titles[] = {"Account No", "Symbol", "B/S", "Sum Qty", "Avg Price"};
    for (int c = 0; c < 5; ++c) {
        AcctGrid->setColWidths(c, widths[c]);
        AcctGrid->setCells(c, 0, summaryRes(titles[c]));
    }
    layout->addWidget(AcctGrid);
    resize(442, 91);
    dialogplacement::PlaceDialog(this);
    LoadColors();
    LoadFonts();
}

void TAccountSum::LoadColors() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    if (scheme.isEmpty())
        return;
    setStyleSheet(QStringLiteral("TAccountSum { background-color: %1; }")
                      .arg(rt::toQColor(store.GetColorValue(scheme, QStringLiteral("BackColor"))).name()));
    TFrameKx2Base::ApplyDialogGridColours(AcctGrid, scheme);
}

void TAccountSum::LoadFonts() {
    TFrameKx2Base::ApplyDialogGridFonts(AcctGrid);
}

QString TAccountSum::GetOperatorFlag(TzubOrder* order) const {
    if (!(order->flags1 & 0x20000000))
        return order->orderSource;
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (TzubOrder* parent = list ? list->getOrderByOrderNum(order->basketId()) : nullptr)
        return parent->orderSource;
    zubLogMsg(QStringLiteral("%1 can not find parent order, so can not get parent order operatorFlag!")
                  .arg(order->zubOrderNo),
              zubLogInfo);
    return order->orderSource;
}

void TAccountSum::FormShow() {
    for (int r = 1; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            AcctGrid->setCells(c, r, QString());
    TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (!list)
        return;
    QList<TzubTrade*> buys, sells;
    for (int i = 0; i < list->getTradeCount(); ++i) {
        TzubTrade* trade = list->getTradeByIndex(i);
        if (!trade || trade->status != 3)
            continue;
        TexchOrder* exch = list->getExchOrder(trade->exchNo);
        TzubOrder* order = exch ? list->getOrderByOrderNum(exch->zubOrderNo) : nullptr;
        if (!order || trade->account != FAccount || trade->symbol != FSymbol || (order->flags1 & 0x100))
            continue;
        const QString flag = GetOperatorFlag(order);
        if (!FExcludedSources.isEmpty() && !flag.isEmpty() && FExcludedSources.contains(flag.toUpper()))
            continue;
        (trade->side == 0 ? buys : sells).append(trade);
    }
    int row = 1;
    if (!buys.isEmpty())
        ShowSummaryRow(SummarizeTrades(buys), row++);
    if (!sells.isEmpty())
        ShowSummaryRow(SummarizeTrades(sells), row);
    // No caption or figure is cut: the columns take their texts in the grid's fonts and the
    // form grows to hold them.
    AcctGrid->WidenColsToTexts(1, AcctGrid->RowCount() - 1);
    int width = 4;
    for (int c = 0; c < AcctGrid->ColCount(); ++c)
        width += AcctGrid->ColWidths(c) + AcctGrid->GridLineWidth();
    if (width > this->width())
        resize(width, height());
}

TSummaryData TAccountSum::SummarizeTrades(const QList<TzubTrade*>& trades) const {
    TSummaryData s;
    double amount = 0;
    for (TzubTrade* t : trades) {
        s.TotalQty += t->fillQty;
        amount += t->fillQty * t->fillPrice;
    }
    // Fills that add up to nothing have no average.
    s.AvgPrice = s.TotalQty != 0 ? amount / s.TotalQty : 0;
    s.Account = trades.first()->account;
    s.Symbol = trades.first()->symbol;
    s.Side = trades.first()->side;
    return s;
}

void TAccountSum::ShowSummaryRow(const TSummaryData& summary, int row) {
    AcctGrid->setCells(0, row, summary.Account);
    AcctGrid->setCells(1, row, summary.Symbol);
    AcctGrid->setCells(2, row, summary.Side != 0 ? summaryRes("Sell") : summaryRes("Buy"));
    AcctGrid->setCells(3, row, TFormatter::FormatNumber(FQtyPrecision, FTrimZeros && FQtyPrecision > 0,
                                                        summary.TotalQty));
    if (summary.TotalQty == 0) {
        AcctGrid->setCells(4, row, QString());
        return;
    }
    double whole = 0;
    const double fraction = std::fabs(std::modf(summary.AvgPrice, &whole));
    QString f = QString::number(fraction, 'f', 6);
    while (f.endsWith(QLatin1Char('0')))
        f.chop(1);
    if (f.endsWith(QLatin1Char('.')))
        f.chop(1);
    if (f.startsWith(QLatin1Char('0')))
        f.remove(0, 1);  // "#.######" writes no leading zero
    const QString price =
        FPriceDecimals >= 3 && f.size() <= 4
            ? m_formatter.FormatSymbolPriceAligned(summary.Symbol, summary.AvgPrice, -1, false)
            : m_formatter.FormatSymbolAvgPrice(summary.Symbol, FAvgPriceMode, FPriceDecimals, summary.Side == 0,
                                               summary.AvgPrice, -1, false);
    AcctGrid->setCells(4, row, price);
}
