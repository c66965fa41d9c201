#pragma once

#include "AcctInUseGuard.h"
#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "colList.h"
#include "rtTabBar.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class TAccount;
class TAccountEdit;
class TPortfolioClass;
class TPositionDataClass;
class TRiskManRecord;
class TzubOrder;
namespace rt {
class TStringGrid;
}

// The futures position monitor: one account's positions with long and short rows where the
// market keeps gross positions and a net row elsewhere, its trading limits below, and close
// actions. Embedded by the position view host (Create, then InitMonitor).
class TKx2PositionMonFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    enum RowKind { rkLong = 0, rkShort = 1, rkNet = 2 };
    struct Row {
        TPositionDataClass* position = nullptr;
        int kind = rkNet;
        QString key;
    };

    explicit TKx2PositionMonFrm(QWidget* owner = nullptr);
    ~TKx2PositionMonFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Position Mon"); }
    int GetFrameCategory() const override { return 7; }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 880, 400}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("NonNetOffPosition"); }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    static bool IsMonitorEntitled();

    void InitMonitor(QObject* listenerKey);
    void SetAccount(const QString& account);
    QString Account() const { return FAccount; }
    void RefreshAccount(const QString& account);
    void RefreshPositions();
    void RefreshAggregatedSubAccounts(QObject* sender);
    bool IsAggregatedMaster() const;
    void SetCloseEnabled(bool on);
    QFont GetGridFont() const;
    void ApplyGridFont(const QFont* font);
    // The preferences' data font, at start and on every font change.
    void OnFontUpdate();
    void ShowAccountSummary(TAccount* account);

    // Columns: the catalogue from FPVColumn (or the defaults) and the captions.
    void SetColumns(const QString& codes);
    QString GetColumnCaption(int id) const;
    const TcolList& Columns() const { return FColumns; }
    int ColumnIndex(int id) const;
    // The captions into the header row, each column fitted to its caption.
    void WriteHeader();
    const TcolList& Catalogue() const { return FCatalogue; }
    // Customize Column: the chooser over the catalogue; the chosen captions in their order
    // become the columns, Symbol always among them.
    void ShowCustomColumnForm();
    void ApplyCustomColumns(const QString& chosenCaptions);

    // Figures.
    double CalcRowQty(TPositionDataClass* p, bool aggregated, int kind) const;
    QString GetCellText(TPositionDataClass* p, int kind, int id);
    double GetAvgPrice(TPositionDataClass* p, int kind);
    QList<Row> Rows() const { return FRows; }

    // Actions.
    std::unique_ptr<TzubOrder> BuildCloseOrder(int row);
    void FCloseBtnClick();
    void FCloseAllBtnClick();
    void CloseRows(const QList<int>& rows);
    void FPositionGridDblClick();
    void FAggregatedSubAcctMenuClick(QObject* sender);
    void FFontMenuClick();
    void FOptionsPayOffClick();
    bool SearchSymbol(const QString& text);
    bool ExportTo(const QString& path);
    void AccountEditExit();

    std::function<void(QObject* sender, TzubOrder* order)> OnCopyOrder;
    std::function<bool(const QList<TzubOrder*>& orders, void* sender, bool closePosition)> OnPlaceOrderList;
    std::function<void(const QFont& font)> OnFontChange;
    std::function<void(QObject* sender, const QString& account)> OnAccountEntered;
    std::function<void(QCheckBox* box)> OnAccountLockClick;
    std::function<void(TKx2PositionMonFrm* monitor)> OnAggregationChange;
    std::function<void(TKx2PositionMonFrm* monitor)> OnAggregationUserChange;

    bool CloseOnlyMode = false;
    bool SplitByAccountType = false;
    bool AutoFitColumns = false;

    QWidget* FAcctInfoPnl = nullptr;
    QLabel* FAcctLb = nullptr;
    TAccountEdit* FAccountEdit = nullptr;
    QCheckBox* cbAcct = nullptr;
    QPlainTextEdit* FAcctInfoMo = nullptr;
    QPushButton *FExportPosBtn = nullptr, *FCloseBtn = nullptr, *FCloseAllBtn = nullptr;
    QPushButton *BtnOff = nullptr, *BtnON = nullptr;
    // The summary strip: below the grid, 93 pixels high at first, at least 30.
    QSplitter* splSummary = nullptr;
    QWidget* pnlSummary = nullptr;
    rt::TOwnerDrawTabBar* pgcSummary = nullptr;
    QWidget* pnlDetailAcctSumInfo = nullptr;
    QLabel *lblITL = nullptr, *mmoITL = nullptr, *lblUTL = nullptr, *mmoUTL = nullptr;
    rt::TStringGrid* FPositionGrid = nullptr;
    QMenu* FPopupMenu = nullptr;
    QAction *FFontMenu = nullptr, *FSearchSymbolMenu = nullptr, *FCloseAllMenu = nullptr,
            *FAggregatedSubAcctMenu = nullptr, *FCustomColMenu = nullptr, *FOptionsPayOff = nullptr;

protected:
    // Shown again (its tab brought to the front), the monitor catches up with the changes it
    // let pass while hidden.
    void showEvent(QShowEvent* event) override;
    void LoadSettings();
    void RegisterListeners(QObject* key);
    void OnModelChange(TObjectRef object);
    bool AcceptsAccount(const QString& account) const;
    void CollectRows(TPortfolioClass* portfolio, TAccount* account);
    void FillGridRows();
    void UpdateAggregationMenu(const QString& account);
    TPortfolioClass* GetPortfolio(const QString& account);
    TPositionDataClass* bodRow(TPositionDataClass* p) const;
    void OnRiskAttribute(const TRiskManRecord* record);
    void OnColorUpdate();
    void ApplyRowColors();

    QString FAccount, FPrevAccount;
    bool FMissedChange = false;  // a portfolio or account change came while hidden
    QStringList FSelectedKeys;
    TcolList FColumns, FCatalogue;
    rt::TColor FPrimaryRowColor = 0x00FFFFFF, FSecondaryRowColor = 0x00F5F5F5, FHighlightColor = 0x00FDE3C1,
               FPanelColor = 0x00FDE3C1;
    bool FMktValByStatus = true;
    QList<Row> FRows;
    bool FHideZeroRows = true, FFilling = false, FCloseEnabled = false, FAggregated = false;
    bool FAllowAggregation = false, FAltCaptions = false, FSymbolSort = false;
    bool FRowHeightPending = false;
    int FPrecision = 0, FNominalMode = 0, FAvgPriceMode = 0, FZebraColorMode = 0;
    QStringList FCloseTodayMarkets;
    std::vector<TNotifyHandle> m_handles;
    TAcctInUseGuard m_inUse;
};
