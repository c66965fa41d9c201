#pragma once

#include "WebPortalFrm.h"

// "eIPO" (Order): the IPO subscription portal, the session posted to it. One frame for the
// session: reopening posts the form again on the same page.
class TKx2eIPOFrme : public TWebPortalFrm {
    Q_OBJECT
public:
    explicit TKx2eIPOFrme(QWidget* owner = nullptr);
    QString GetFrameName() const override { return QStringLiteral("eIPO"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override { return QStringLiteral("eIPO"); }
    QString GetTitleCaption() const override { return QStringLiteral("eIPO"); }
    QString GetRequireEntitlement() const override { return QStringLiteral("eIPO"); }
    bool GetIsVisible() const override;
    QRect GetDefaultSize() const override { return {0, 0, 800, 600}; }
    TFrameKx2Base* Clone() override;
    void PostPortalForm();
};

// The reports of the desk's orders and messages (Report): a raw form of the language and
// the user's members posted to the report page.
class TKx2OrderAuditReport : public TWebPortalFrm {
    Q_OBJECT
public:
    explicit TKx2OrderAuditReport(QWidget* owner = nullptr);
    QString GetFrameName() const override { return QStringLiteral("OrderAuditReportFrm"); }
    int GetFrameCategory() const override { return 10; }
    int GetFrameMenuItemIndex() const override { return 20; }
    QString GetMenuCaption() const override { return QStringLiteral("Order Audit Report"); }
    QString GetTitleCaption() const override { return QStringLiteral("Order Audit Report"); }
    QString GetRequireEntitlement() const override { return QStringLiteral("Rpt.OrderAudit"); }
    bool GetIsVisible() const override;
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override;
    TFrameKx2Base* Clone() override { return new TKx2OrderAuditReport; }
    void SetupParam(const QStringList& params) override;
    void CustomAction(bool) override;
    // Posts to the report address; one given by a caller must be on the configured host.
    void PostReport(const QString& url);

    QString ConfiguredUrl, CurrentUrl;
};

class TKx2MsgHistoryReportViewFrm : public TWebPortalFrm {
    Q_OBJECT
public:
    explicit TKx2MsgHistoryReportViewFrm(QWidget* owner = nullptr);
    QString GetFrameName() const override { return QStringLiteral("Message History Report"); }
    int GetFrameCategory() const override { return 10; }
    int GetFrameMenuItemIndex() const override { return 21; }
    QString GetMenuCaption() const override { return QStringLiteral("Message History Report"); }
    QString GetTitleCaption() const override { return QStringLiteral("Message History Report"); }
    QString GetRequireEntitlement() const override { return QStringLiteral("Rpt.MsgHistory"); }
    bool GetIsVisible() const override;
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override;
    TFrameKx2Base* Clone() override { return new TKx2MsgHistoryReportViewFrm; }
    void CustomAction(bool) override;
};
