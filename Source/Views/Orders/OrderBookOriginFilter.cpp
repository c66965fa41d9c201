// Filtering an order-book view by the account or symbol picked in another view, on top of
// the filter the view had before the first pick.

#include "OrderBookFlyTreeView.h"

#include "FilterControl.h"

#include "rtStringList.h"

#include <QComboBox>
#include <QLineEdit>

void TOrderBookFlyTreeView::SaveOriginFilter() {
    FHasOriginFilter = true;
    FOriginFilterText = Filter() ? Filter()->GetFilterText() : QString();
}

void TOrderBookFlyTreeView::ApplyOriginFilter(const QStringList& conditions, int mode) {
    TFilterControl* filter = Filter();
    if (!filter)
        return;
    if (!FHasOriginFilter)
        SaveOriginFilter();
    const rt::TStringList picks(conditions);
    const QString symbol = picks.Values(QStringLiteral("RSymbol")).trimmed();
    const QString account = picks.Values(QStringLiteral("RAccount")).trimmed();
    TFilterControl origin;
    origin.SetFilterText(FOriginFilterText);
    if (origin.FMultiFilterOn) {
        // The user's own conditions stay; the picks take their place among them.
        // An empty pick drops its condition.
        rt::TStringList lines(origin.FConditions);
        if (mode == 2 || mode == 3 || (mode == 0 && !symbol.isEmpty()))
            lines.SetValue(QStringLiteral("RSymbol"), symbol);
        if (mode == 1 || mode == 3 || (mode == 0 && !account.isEmpty()))
            lines.SetValue(QStringLiteral("RAccount"), account);
        ApplyFilterExpression(lines.CommaText(), QStringLiteral("="));
        return;
    }
    if (conditions.size() >= 2) {
        ApplyFilterExpression(rt::joinCommaText(conditions), QStringLiteral("="));
        return;
    }
    if (filter->FMultiFilterOn)
        ClearFilterExpression();
    if (conditions.size() == 1) {
        if (!symbol.isEmpty())
            SetSymbolFilter(symbol);
        else if (!account.isEmpty())
            SetAccountFilter(account);
        return;
    }
    FilterFieldValue->clear();
    GoFilterBtnClick();
}

// The user's own filter changed (cleared, or a multi-filter of their own): no pick has
// filtered on top of it yet.
void TOrderBookFlyTreeView::ResetOriginFilter() {
    FHasOriginFilter = false;
    FOriginFilterText.clear();
}

void TOrderBookFlyTreeView::ReapplyOriginFilter() {
    if (!FHasOriginFilter)
        return;
    TFilterControl origin;
    origin.SetFilterText(FOriginFilterText);
    if (!origin.FMultiFilterOn)
        ClearFilterExpression();
    SetFilterText(FOriginFilterText);
    RefreshView();
}

void TOrderBookFlyTreeView::SetAccountFilter(const QString& account) {
    setSimpleFilter(QStringLiteral("RAccount"), account);
}

void TOrderBookFlyTreeView::SetSymbolFilter(const QString& symbol) {
    setSimpleFilter(QStringLiteral("RSymbol"), symbol);
}

void TOrderBookFlyTreeView::setSimpleFilter(const QString& field, const QString& value) {
    const int index = FFilterFieldIds.indexOf(field);
    if (index < 0 || index >= FilterFieldName->count())
        return;
    if (FilterFieldName->currentIndex() == index && FilterFieldValue->text() == value)
        return;
    FilterFieldName->setCurrentIndex(index);
    FilterFieldValue->setText(value);
    FilterFieldState->setCurrentIndex(0);
    FValueFocused = false;
    GoFilterBtnClick();
}
