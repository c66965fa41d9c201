#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "Kx2AccountSubViews.h"

#include <QHash>
#include <QPointer>
#include <QTabWidget>

class QSplitter;
class TKx2AccountInfoFrm;
class TKx2PositionMonFrm;
class TKX2CashViewFrm;
class TKx2PackCashFrm;
class TZubButton;
namespace rt {
class TOwnerDrawTabBar;
}

// The page control of the workspace: its tabs are drawn by the workspace.
class TPackPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPackPageControl(QWidget* parent = nullptr);
    rt::TOwnerDrawTabBar* DrawBar() const { return m_bar; }

private:
    rt::TOwnerDrawTabBar* m_bar;
};

// "3 in 1 Account Info": everything about one account in one window. The account
// information view on the left, and on the right the account's quick order and trade
// book, positions, cleared trades, cash, LME forward positions and an order book, each on
// its tab as settings and entitlements allow. The workspace owns no data: it builds the
// sub-views, keeps them on one account, keeps their "Aggregated Sub-account" switches in
// step and keeps all their layouts inside its own.
class TKx2PackAccountInfoView : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2PackAccountInfoView(QWidget* owner = nullptr);
    ~TKx2PackAccountInfoView() override;

    QString GetFrameName() const override { return QStringLiteral("Pack Account Info"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override;
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 900, 500); }
    QString GetRequireEntitlement() const override { return QStringLiteral("PackAcctInfo"); }
    TFrameKx2Base* Clone() override { return CreateView(); }
    QList<TZubButton*> GetZubButton() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    static TKx2PackAccountInfoView* CreateView();
    void BuildSubViews();
    // The account of a selection (global tag 10, or typed into the account panel).
    void AccountSelected(const QString& account);
    void AccountInfoAccountChanged();
    void SyncAggregatedSubAccounts(QObject* sender);
    void RefreshCaption();
    void UpdateCaption(const QString& text);
    QString ComputeCaption() const;
    void HorizontalButtonClick(TZubButton* button);
    void UpdateAccountInfoPanel();
    void PageChanged();
    void OnColorUpdate();
    void OnFontUpdate();

    // The scroll area a tab's page sits in (the page control holds the areas).
    QWidget* PageArea(QWidget* page) const { return m_pageAreas.value(page, page); }
    // The caption painted on a visible tab.
    QString TabCaption(int tabIndex) const {
        return tabIndex >= 0 && tabIndex < 6 ? FTabCaptions[tabIndex] : QString();
    }

    QWidget* pAcctInfo = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* pOthers = nullptr;
    TPackPageControl* pcOthers = nullptr;
    QWidget *tabOrder = nullptr, *tabPos = nullptr, *tabClearTrade = nullptr, *tabCash = nullptr,
            *TabForwardPos = nullptr, *tabOrderBook = nullptr;

    TKx2AccountSubView FQuickOrderBook;
    TKx2AccountInfoFrm* FAccountInfo = nullptr;
    TKx2PositionMonFrm* FPositionMon = nullptr;
    TKX2CashViewFrm* FPackCash = nullptr;  // the cash view inside the packed cash tab
    TKx2PackCashFrm* FPackCashTab = nullptr;
    TKx2AccountSubView FClearTrade;
    TFrameKx2Base* FForwardPosition = nullptr;
    TKx2AccountSubView FOrderBook;
    bool FChangeUIA = false;
    QPointer<TZubButton> FHorizontalBtn;
    bool FShowClearTradeTab = true, FShowCashTab = true, FShowOrderBookTab = false;
    QString FTabCaptions[6];
    bool FAutoAdjustCol = false;
    QHash<QWidget*, QWidget*> m_pageAreas;

private:
    void BuildForm();
    void pcOthersDrawTab(QPainter& painter, int index, const QRect& rect, bool active);
    void AddPage(QWidget* page, const QString& caption);
    TFrameKx2Base* FrameOfFunction(const QString& frameId, QWidget* parent);

    QString m_caption;
    // The account a saved desktop opened the workspace on (written back only then).
    bool m_accountFromLayout = false;
    TNotifyHandle m_colors, m_fonts, m_account;
};
