#pragma once

#include "WebPortalFrm.h"

class QCheckBox;
class QPushButton;

// The Account menu's web portal pages and the pages the account views open by id.

// "eStatement" (i-Mode): the client's statements, the session posted to the portal.
class TeStatementFrm : public TWebPortalFrm {
    Q_OBJECT
public:
    explicit TeStatementFrm(QWidget* owner = nullptr);
    QString GetFrameName() const override { return QStringLiteral("eStatement"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 1; }
    int GetFrameMenuItemIndex() const override { return 23; }
    QString GetMenuCaption() const override { return QStringLiteral("eStatement"); }
    QString GetTitleCaption() const override { return QStringLiteral("eStatement"); }
    int GetBorderIcons() const override { return biSystemMenu; }
    QRect GetDefaultSize() const override;
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override { return new TeStatementFrm; }
    void CustomAction(bool) override;
};

// "PortfolioRiskReport": the account's positions posted to the risk analyser; opened by the
// position view's "Risk Report" with the account.
class TRiskReport : public TWebPortalFrm {
    Q_OBJECT
public:
    explicit TRiskReport(QWidget* owner = nullptr);
    QString GetFrameName() const override { return QStringLiteral("PortfolioRiskReport"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameMenuItemIndex() const override { return -1; }
    bool GetIsMenuOffered() const override { return false; }
    QString GetMenuCaption() const override { return QStringLiteral("Risk Analyzer"); }
    QString GetTitleCaption() const override;
    bool GetIsSingleInstance() const override { return false; }
    int GetBorderIcons() const override { return biSystemMenu; }
    QRect GetDefaultSize() const override { return {0, 0, 840, 620}; }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override { return new TRiskReport; }
    void SetupParam(const QStringList& params) override;
    void CustomAction(bool) override;
    // The account's positions as posted (currency lines are no holdings).
    QList<portal::Position> Positions() const;

    QString Account;
};

// "Closing Date": the portal's notice of the held instruments at their last day for opening;
// the i-Mode portfolio list opens it by id with the expiring symbols.
class TKx2ClosingDateFrm : public TWebPortalFrm {
    Q_OBJECT
public:
    explicit TKx2ClosingDateFrm(QWidget* owner = nullptr);
    QString GetFrameName() const override { return QStringLiteral("Closing Date"); }
    int GetFrameCategory() const override { return 11; }
    int GetFrameMenuItemIndex() const override { return -1; }
    bool GetIsMenuOffered() const override { return false; }
    QString GetMenuCaption() const override { return QStringLiteral("Last Day for Open"); }
    QString GetTitleCaption() const override { return QStringLiteral("Last Day for Open"); }
    bool GetIsSingleInstance() const override { return false; }
    int GetBorderIcons() const override { return biSystemMenu; }
    QRect GetDefaultSize() const override { return {0, 0, 800, 600}; }
    TFrameKx2Base* Clone() override { return new TKx2ClosingDateFrm; }
    void SetupParam(const QStringList& params) override;
    void CustomAction(bool) override;
    void NotDislayClick();
    void BtnOKClick() { Close(); }

    QString Url, Symbols;
    QCheckBox* NotDislay = nullptr;
    QPushButton* BtnOK = nullptr;
};

// The single sign-on page of the external portal (i-Mode).
class TKx2ExternalSSOFrme : public TWebPortalFrm {
    Q_OBJECT
public:
    explicit TKx2ExternalSSOFrme(QWidget* owner = nullptr);
    QString GetFrameName() const override { return QStringLiteral("ExternalSSO"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    QRect GetDefaultSize() const override { return {0, 0, 800, 600}; }
    bool GetIsVisible() const override;
    // One frame for the session: reopening posts the form again on the same page.
    TFrameKx2Base* Clone() override;
    void PostPortalForm();
};
