/*
 * Builds TOrderBookFlyTreeView4SA views in place of the base pad's own.
 */
#include "Kx2QuickPad4SA.h"

#include "OrderBookFlyTreeView4SA.h"

TOrderBookFlyTreeView* TQuickPad4SA::NewView(QWidget* page, const QStringList& groupBy) {
    return new TOrderBookFlyTreeView4SA(page, groupBy);
}
