#pragma once

#include "FrameKx2Base.h"

class QLabel;
namespace rt {
class TStringGrid;
}

// The notice an internet client gets after the day's positions load: the instruments held
// whose last trading day has reached their closing date, with their expiry. The program opens
// it by its function id with the pairs "symbol,expiry,symbol,expiry..." as its parameter; it
// is not offered in a menu.
class TClosingDateFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TClosingDateFrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("Closing Date"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameMenuItemIndex() const override { return -1; }
    QString GetMenuCaption() const override { return QStringLiteral("Closing Date"); }
    QString GetTitleCaption() const override { return QStringLiteral("Closing Date"); }
    int GetBorderIcons() const override { return biSystemMenu; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 360, 240); }
    TFrameKx2Base* Clone() override { return new TClosingDateFrm; }
    void SetupParam(const QStringList& params) override;

    QLabel* lblNotice;
    rt::TStringGrid* grid;
};
