#pragma once

#include "Kx2QuickPad.h"

// The quick pad of a supervisor's "Quick Pad SA": views bound to the selected account.
class TQuickPad4SA : public TQuickPad {
    Q_OBJECT
public:
    using TQuickPad::TQuickPad;

protected:
    TOrderBookFlyTreeView* NewView(QWidget* page, const QStringList& groupBy) override;
    // A supervisor's books read larger.
    int DefaultViewFontSize() const override { return 12; }
};
