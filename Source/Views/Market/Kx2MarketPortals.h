/*
 * Declares three windows built on the web portal frame, which differ in how they are opened and
 * how many may exist. Contract detail is opened from other views with a series as its parameter,
 * market data subscription reuses one frame and posts a form, and grey market price opens a new
 * window from its own menu entry.
 */
#pragma once

#include "WebPortalFrm.h"

// "Contract Detail": the portal's page of one series; the market monitor opens it by id.
class TKX2ContractDetailInfoFrm : public TWebPortalFrm {
    Q_OBJECT
public:
    explicit TKX2ContractDetailInfoFrm(QWidget* owner = nullptr);
    QString GetFrameName() const override { return QStringLiteral("Contract Detail"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameMenuItemIndex() const override { return -1; }
    // Kept out of the menu, together with the item index of -1, because the page means nothing
    // without a series from the caller.
    bool GetIsMenuOffered() const override { return false; }
    QString GetMenuCaption() const override { return QStringLiteral("Contract Detail"); }
    QString GetTitleCaption() const override { return QStringLiteral("Contract Detail  ") + Series; }
    bool GetIsSingleInstance() const override { return false; }
    int GetBorderIcons() const override { return biSystemMenu; }
    QRect GetDefaultSize() const override { return {0, 0, 840, 620}; }
    // The clone loads no page by itself; SetupParam and then CustomAction have to follow.
    TFrameKx2Base* Clone() override { return new TKX2ContractDetailInfoFrm; }
    void SetupParam(const QStringList& params) override;
    void CustomAction(bool) override;

    // Set by SetupParam and read by both the title and the page address; while it is empty no page
    // is opened.
    QString Series;
};

// "Market Data Subscription" (i-Mode): the client's login posted to the subscription portal.
// One frame for the session: reopening posts the form again.
class TKX2MktDataSubFrm : public TWebPortalFrm {
    Q_OBJECT
public:
    explicit TKX2MktDataSubFrm(QWidget* owner = nullptr);
    QString GetFrameName() const override { return QStringLiteral("Market Data Subscription"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override { return 21; }
    QString GetMenuCaption() const override { return QStringLiteral("Market Data Subscription"); }
    QString GetTitleCaption() const override { return QStringLiteral("Market Data Subscription"); }
    // GetIsVisible checks this entitlement itself, next to the application mode and the portal
    // address.
    QString GetRequireEntitlement() const override { return QStringLiteral("OEMktDataSubscribe"); }
    bool GetIsVisible() const override;
    QRect GetDefaultSize() const override { return {0, 0, 800, 600}; }
    TFrameKx2Base* Clone() override;
    // Posts the form again on every call, and does nothing when no portal address is configured.
    void PostPortalForm();
};

// "Grey Market Price": the grey market page, a new window at every opening.
class TKx2GreyMarketPriceFrm : public TWebPortalFrm {
    Q_OBJECT
public:
    explicit TKx2GreyMarketPriceFrm(QWidget* owner = nullptr);
    QString GetFrameName() const override { return QStringLiteral("GreyMarketPrice"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override { return QStringLiteral("Grey Market Price"); }
    QString GetTitleCaption() const override { return QStringLiteral("Grey Market Price"); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetIsVisible() const override;
    QRect GetDefaultSize() const override;
    TFrameKx2Base* Clone() override;
    // Called by Clone on the new window, so a frame that is merely constructed stays without a
    // page.
    void OpenGreyPage();
};
