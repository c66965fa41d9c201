#pragma once

#include "AcctInUseGuard.h"
#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <vector>

class QStackedWidget;
class TKx2PositionMonFrm;
class TKx2PositionViewExFrm;

// The "Position View" of the Account menu: the extended position view for securities and
// the position monitor for futures and options on two pages without tabs, one account at a
// time, the page chosen by the account's type; the account is shared on selection tag 10.
class TKX2PositionFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKX2PositionFrm(QWidget* owner = nullptr);
    ~TKX2PositionFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Position ViewEx"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override { return QStringLiteral("Position View"); }
    QString GetTitleCaption() const override { return GetCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 1100, 600}; }
    bool GetIsVisible() const override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;
    // The title bar's save-template button stores the layout as the runtime template.
    QList<TZubButton*> GetZubButton() override;

    void InitView();
    void SetAccount(const QString& account);
    QString Account() const { return m_account; }
    QString GetCaption() const;
    // 0 the stock page, 1 the futures page.
    int ActivePage() const;
    bool IsLocked() const { return m_locked; }

    TKx2PositionViewExFrm* StockView = nullptr;
    TKx2PositionMonFrm* FutureView = nullptr;

private:
    void RegisterEvents();
    void onAccountSelected(TObjectRef event);
    void chooseAccount(const QString& account);
    void refreshCaption();
    void applyColours();
    void applyFont(const QFont& font);

    QStackedWidget* m_pages = nullptr;
    QString m_account, m_name;
    bool m_locked = false, m_split = false, m_restoring = false;
    int m_defaultPage = 0;
    TAcctInUseGuard m_inUse;
    std::vector<TNotifyHandle> m_handles;
};
