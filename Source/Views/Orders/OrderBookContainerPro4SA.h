#pragma once

#include "OrderBookContainer.h"

// The order book's container of a supervisor's "Order Book SA": views bound to the selected
// account.
class TOrderBookContainerPro4SA : public TOrderBookContainerPro {
    Q_OBJECT
public:
    using TOrderBookContainerPro::TOrderBookContainerPro;

protected:
    TOrderBookFlyTreeView* NewView(QWidget* page, const QStringList& groupBy) override;
    // A supervisor's books read larger.
    int DefaultViewFontSize() const override { return 12; }
};
