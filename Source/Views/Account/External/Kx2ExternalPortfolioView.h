#pragma once

#include "AcctInUseGuard.h"
#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QPointer>

#include <vector>

class TKX2PositionFrm;
class TKx2ExternalPositionViewFrm;
class TZubButton;

// The Account menu's "Position View" of i-Mode clients who keep holdings outside the
// broker: it hosts the external position view with its Account, External and Mixed modes,
// keeps that view's layout per mode and follows the selected account. A session without the
// right hosts the ordinary position view instead.
class TKx2ExternalPortfolioFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2ExternalPortfolioFrm(QWidget* owner = nullptr);
    ~TKx2ExternalPortfolioFrm() override;

    QString GetFrameName() const override { return QStringLiteral("ExternalPortfolioFrm"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override { return QStringLiteral("Position View"); }
    QString GetTitleCaption() const override { return GetCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 1100, 400}; }
    QString GetRequireEntitlement() const override;
    bool GetIsVisible() const override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;
    QList<TZubButton*> GetZubButton() override;

    // Whether the session holds "ExternalPortfolio" (recorded each time it is asked).
    static bool HoldsExternalPortfolio();

    void Build();
    void FollowAccount(const QString& account);
    void SetAccount(const QString& account);
    void ApplyLayout(int mode, const QByteArray* data);
    QString GetCaption() const;
    void SetModePanelShown(bool shown);

    TKx2ExternalPositionViewFrm* ExternalView = nullptr;
    TKX2PositionFrm* PositionFrm = nullptr;
    QPointer<TZubButton> FShowHideBtn;

private:
    void AccountChosen(const QString& account);
    void PublishCaption(const QString& caption);
    void ListenSelection();

    QString m_account, m_name;
    QString m_kept;  // the kept layout text
    bool m_entitled = false;
    TAcctInUseGuard m_inUse;
    std::vector<TNotifyHandle> m_handles;
};
