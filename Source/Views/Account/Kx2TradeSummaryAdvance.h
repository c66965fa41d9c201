#pragma once

#include "AcctInUseGuard.h"
#include "ChangeNotifier.h"
#include "Formatter.h"
#include "FrameKx2Base.h"
#include "TradeSummaryData.h"

#include <QDateTime>
#include <QHash>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class TAccountEdit;
class TFlyNodes;
class TSymbolHistoryEdit;
class TzubTrade;
namespace Fennick {
class TColorEdit;
}
namespace rt {
class TTreeGrid;
}

// "Trade Summary Advance": the day's completed trades of one account as a tree of symbol and
// side, BCAN and price, with summed quantity, average price and amount on every row. It
// follows the selected account and the order list's trades live, can be narrowed to one
// symbol and one BCAN, and exports the tree as an HTML page or a CSV file.
class TTradeSummaryAdvanceFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TTradeSummaryAdvanceFrm(QWidget* owner = nullptr);
    ~TTradeSummaryAdvanceFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Trade Summary Advance"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 950, 400); }
    QString GetRequireEntitlement() const override { return QStringLiteral("TradeSummaryAdvance"); }
    TFrameKx2Base* Clone() override { return CreateView(); }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    static TTradeSummaryAdvanceFrm* CreateView();
    void SwitchAccount(const QString& account);
    void AccountSelected(const QString& account);
    void LoadTrades(const QString& account);
    // Counts or takes back one trade; Incremental for a live trade.
    void AddTrade(TzubTrade* trade, bool incremental);
    void ClearSummary();
    void ReloadSummary();
    void RepaintSummary();
    void RefreshTimerTick();
    void editAccountExit();
    void SymbolEditExit();
    void BCANEditExit();
    void cbAcctClick();
    void SymbolLockClick();
    void BCANLockClick();
    void btnResetClick();
    void PrintViewBtnClick();
    // Writes the tree to a file: HTML when the name holds ".HTM" in any case, else CSV.
    bool ExportTo(const QString& path);
    void OnColorUpdate();
    void OnFontUpdate();
    void SetGridFont(const QFont* font);
    QString GetColorsText() const;

    const TTradeSummaryTree& Tree() const { return FTree; }
    TFlyNodes* Nodes() const { return FRoot.get(); }
    QString Account() const { return FAccount; }
    bool RepaintPending() const { return FRepaintPending; }
    int RefreshInterval() const { return FRefreshInterval; }
    int AvgPriceMode() const { return FAvgPriceMode; }
    int Precision() const { return FPrecision; }

    QWidget* pnlInfo = nullptr;
    QLabel *lblAcct = nullptr, *lblSymbol = nullptr, *lblBCAN = nullptr;
    TAccountEdit* editAccount = nullptr;
    QCheckBox* cbAcct = nullptr;
    QPushButton *btnSearch = nullptr, *btnReset = nullptr, *PrintViewBtn = nullptr;
    rt::TTreeGrid* TradeSummaryGird = nullptr;
    TSymbolHistoryEdit* FSymbolEdit = nullptr;
    QCheckBox* FSymbolLockBox = nullptr;
    Fennick::TColorEdit* FBCANEdit = nullptr;
    QCheckBox* FBCANLockBox = nullptr;

private:
    void BuildForm();
    void LoadSettings();
    void ApplyModeRights();
    void SetupGrid();
    void RegisterListeners();
    void OnTradeUpdate(TObjectRef object);
    void Throttle();
    // Rebuilds the rows of one symbol and side from the tree (or drops them).
    void SyncTotal(const QString& totalKey);
    void WriteCells(TFlyNodes* node, const TTradeDetailData& data, bool header);
    QString QuantityText(double quantity) const;
    QString AvgPriceText(const TTradeDetailData& data) const;
    bool IsCurrencySymbol(const QString& symbol) const;

    TTradeSummaryTree FTree;
    std::unique_ptr<TFlyNodes> FRoot;
    QHash<QString, TFlyNodes*> FSymbolNodes;
    TFormatter FFormatter;
    QString FPrevAccount, FAccount;
    bool FLockAccount = false;
    QString FSymbol;
    bool FLockSymbol = false;
    QString FBCAN;
    bool FLockBCAN = false;
    bool FRepaintPending = false;
    bool FUpdateOpen = false;
    QDateTime FLastRepaint;
    int FPrecision = 6, FAvgPriceMode = 0, FRefreshInterval = 20;
    rt::TColor FHLColor = 0, FSelFontColor = 0, FFixedColor = 14722949, FPBColor = 0, FSBColor = 0;
    QTimer* FRefreshTimer = nullptr;
    TAcctInUseGuard m_inUse;
    std::vector<TNotifyHandle> m_handles;
};
