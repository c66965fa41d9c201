/*
 * Declares a frame that plugs into the application by overriding the naming, menu, size, layout
 * and visibility hooks of TFrameKx2Base. Its own public methods take an account or a portfolio
 * from outside. A lock flag and the current and previous account are kept beside the grid's
 * columns, colours and precisions. Listener handles are stored with the frame, so they share its
 * lifetime.
 */
#pragma once

#include "AcctInUseGuard.h"
#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "colList.h"
#include "rtColor.h"

#include <memory>
#include <vector>

namespace Fennick {
class TColorCheckBox;
}
class QLabel;
class TAccountEdit;
class TFormatter;
class TPortfolioClass;
class TPositionDataClass;
namespace rt {
class TStringGrid;
}

// Today's buys and sells of one account per symbol: summed quantity, average price and
// amount of each side. It follows the selected account unless locked, and the account's
// portfolio as trades arrive.
class TKx2TradeSummaryFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2TradeSummaryFrm(QWidget* owner = nullptr);
    // TFormatter is only forward declared here, so the destructor has to be defined where that
    // type is complete; the unique_ptr member could not delete it otherwise.
    ~TKx2TradeSummaryFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Trade Summary"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    // Unlike the transaction history view, this frame does not declare itself a single instance.
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 600, 400}; }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    QString GetRequireEntitlement() const override { return QStringLiteral("TradeSummary"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    void SetAccount(const QString& account);
    void RefreshAccount(const QString& account);
    void ShowPortfolio(TPortfolioClass* portfolio);
    QString GetCellText(TPositionDataClass* position, const QString& account, int side, int column);
    TPortfolioClass* GetPortfolio(const QString& account);
    void OnDataChanged(TObjectRef event);
    void OnColorUpdate();
    void OnFontUpdate();
    void editAccountExit();
    void cbAcctClick();
    void SetGridFont(const QFont& font);
    QString Account() const { return FAccount; }
    bool AccountLocked() const { return FLockAccount; }

    // These pointers start null, so code that uses them must run after they have been assigned.
    QLabel* lblAcct = nullptr;
    TAccountEdit* editAccount = nullptr;
    Fennick::TColorCheckBox* cbAcct = nullptr;
    rt::TStringGrid* TradeSumGrid = nullptr;

private:
    void LoadSettings();
    void InitGrid();
    void SetupColumns(const TcolList& columns);
    void registerListeners();
    void colorRows();

    TcolList FColumns;
    std::unique_ptr<TFormatter> FFormatter;
    QString FAccount, FPrevAccount;
    // The frame starts unlocked.
    bool FLockAccount = false;
    int FDefaultPrecision = 6;
    int FAvgPriceMode = 0;
    rt::TColor FSelBackColor = 0, FSelFontColor = 0, FFixedColor = 0, FEvenRowColor = 0, FOddRowColor = 0;
    int m_qtyPrecision = 4;
    QString m_sideTexts[2];
    TAcctInUseGuard m_inUse;
    // Members are destroyed in reverse order of declaration, so the handles go first, while the
    // formatter, texts and account fields above still exist. Keep this member last.
    std::vector<TNotifyHandle> m_handles;
};
