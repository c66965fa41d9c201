/*
 * Overrides the view factory, so callers receive a TOrderBookFlyTreeView4SA through the base view
 * pointer.
 */
#include "OrderBookContainerPro4SA.h"

#include "OrderBookFlyTreeView4SA.h"

TOrderBookFlyTreeView* TOrderBookContainerPro4SA::NewView(QWidget* page,
                                                          const QStringList& groupBy) {
    return new TOrderBookFlyTreeView4SA(page, groupBy);
}
