#pragma once

#include "Kx2AMSPriceView.h"

// The grey-market quote ("Grey AMS Price", Market menu): the AMS price view over the
// grey-market instruments, chosen from the list the price server keeps of them. It offers
// every title-bar button whatever the feed, and a restored code waits for that list.
class TKx2GreyAMSPriceFrm : public TKx2AMSPriceFrm {
    Q_OBJECT
public:
    explicit TKx2GreyAMSPriceFrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("GreyAMSPrice"); }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    QRect GetDefaultSize() const override { return QRect(0, 0, 662, 372); }
    QString GetRequireEntitlement() const override { return {}; }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QList<TZubButton*> GetZubButton() override;
    void SetLayoutData(const QByteArray& data) override;
    void InitMktDataMode() override {}
    void updateColor() override;

protected:
    TAMSPriceFr* CreateQuoteFrame() override;
    // Only a grey-market code: a symbol of the main board picked elsewhere is not one the
    // user asked this view for, and would show "Invalid symbol" before anything was typed.
    bool FollowsSymbol(const QString& code) const override;
};
