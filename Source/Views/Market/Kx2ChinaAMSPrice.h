#pragma once

#include "FrameKx2Base.h"

class TChinaAMSPriceFr;

// The China AMS price view ("ChinaAMSPrice", Market menu): the China-market quote frame with
// its own symbol entry. Its layout bytes keep the symbol and the five- or ten-level layout.
// The follow button, the layout buttons and following selections of the complete view come
// later.
class TKx2ChinaAMSPriceFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2ChinaAMSPriceFrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("ChinaAMSPrice"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 300, 395); }
    QString GetRequireEntitlement() const override { return QStringLiteral("ChinaAMSPrice"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    TChinaAMSPriceFr* Frame() const { return m_frame; }

private:
    TChinaAMSPriceFr* m_frame = nullptr;
};
