#pragma once

#include "AcctInUseGuard.h"
#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "PositionViewTools.h"
#include "colList.h"
#include "rtTabBar.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QLabel;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QResizeEvent;
class QGridLayout;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class TAccount;
class TAccountEdit;
class TMultiCurrencyData;
class TPortfolioClass;
class TRiskManRecord;
class TPositionDataClass;
namespace rt {
class TStringGrid;
}

// The extended position view: one trading account's account bar, summary tabs and
// positions with market value, P&L and average cost, converted between "Currency" and
// "Equal To". It is hosted (the position view host creates it, then calls InitView) and
// shares its frame name with the host.
class TKx2PositionViewExFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2PositionViewExFrm(QWidget* owner = nullptr);
    ~TKx2PositionViewExFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Position ViewEx"); }
    int GetFrameCategory() const override { return 7; }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 1100, 400}; }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    // Shown with ShowPositionView on and PositionView not "Qux".
    static bool IsViewEntitled();

    void InitView();
    void SetAccount(const QString& account);
    QString Account() const { return FAccount; }
    void LoadCurrencyLists();
    // Chooses the currency in Equal To when it is listed and not chosen yet.
    void SetEqualToCurrency(const QString& currency);
    QString FEqualToCurrency;
    QFont GetGridFont() const;
    void SetGridFont(const QFont& font);
    void ClearPositionGrid();

    // --- the overridable operations of the view ---
    virtual void ApplyCustomColumns(const QString& chosenCaptions);
    virtual double GetExtraMarketValue(TPositionDataClass* position);
    virtual void GetRowCellText(TPositionDataClass* position, TAccount* account, QString& text,
                                bool aggregated, const Tcolinfo& column);
    virtual void GetPositionCellText(TPositionDataClass* position, TAccount* account, QString& text,
                                     const Tcolinfo& column);
    // The figure of an attribute id from the currency row when one is given, else from the
    // account while no currency is selected; converted and formatted.
    virtual void FormatSummaryValue(TAccount* account, TMultiCurrencyData* record, QString& text, int id);
    virtual void PortfolioChanged(TPortfolioClass* portfolio);
    virtual void ShowPortfolio(TPortfolioClass* portfolio);
    virtual void ReloadAccount(const QString& account);
    virtual const TcolList& GetDefaultColumns();
    virtual void ApplySettings();
    virtual void ApplyViewColors();
    virtual void ApplyGridFonts();
    virtual void LocaliseColumns(TcolList& columns);
    virtual void CollectPositions(TPortfolioClass* portfolio, TAccount* account, double& acceptValue,
                                  double& marketValue, QList<TPositionDataClass*>& list);
    virtual void RegisterListeners(QObject* owner);
    virtual void UnregisterListeners(QObject* owner);

    // --- grid ---
    void InitGrids();
    bool IsColumnEnabled(const QString& key) const;
    void DropUnknownColumns(TcolList& columns);
    void ApplyColumns(const TcolList* columns = nullptr);
    void FillPositionGrid(const QList<TPositionDataClass*>& list);
    void CollectMasterPositions(TPortfolioClass* portfolio, TAccount* account, double& acceptValue,
                                double& marketValue, QList<TPositionDataClass*>& list);
    // The hint text of a cell whose symbol converts into the pair's: the two positions' sum.
    QString GetPairSumText(TPositionDataClass* position, TPositionDataClass* pair, bool aggregated, int id);
    QString GetTotalCaption(int id) const;
    double GetAvailableQty(TPositionDataClass* position);
    double GetMarketValue(TPositionDataClass* position, bool gross);
    static double GetNetQuantity(const TPositionDataClass* position);
    double GetBodAvgPrice(TPositionDataClass* position);
    // The average price of PVAvgPriceMode: 1 from the BOD position and today's buys, 2 the
    // P&L engine's running average cost, else the portfolio's average cost.
    double AveragePrice(TPortfolioClass* portfolio, TPositionDataClass* position);
    bool IsAggregated(const QString& account) const;
    TPortfolioClass* GetPortfolio(const QString& account);
    void CustomizeColumns();
    const TcolList& Columns() const { return FColumns; }
    int ColumnIndex(int id) const;

    // --- summary ---
    void SetSummaryMode(int mode);
    void ShowAccountSummary(TAccount* account);
    QString ShowAccountInfo(TAccount* account);
    // The status text of the account bar for the shown account.
    QString AccountStatusText(TAccount* account) const;
    void ShowAccruedInterest(TAccount* account);
    void ShowExtraInfo(int mode);
    // The currency record and consolidated flag of the summary (no record without
    // multi-currency).
    TMultiCurrencyData* SummaryRecord(TAccount* account, bool& consolidated) const;
    // The multi-currency information of the account model has arrived: the currency lists
    // and the conversion controls follow the tradable currencies again.
    void OnMultiCurrencyInfo();
    // A risk attribute changed: AutoConvertSym of the shown account reloads it; a symbol's
    // ClosingDate goes into its "Last Day for Open" cells.
    void RiskAttributeChanged(const TRiskManRecord* record);
    // The product master changed (group margins, account groups): the shown account is drawn again.
    void ProductMasterChanged();
    double EqualToRate() const;
    double SelectedRate() const;
    // A currency after the first item is chosen, and it is neither "ALL" nor "Consolidated".
    bool CurrencySelected() const;
    bool IsMultiCurrency() const { return FMultiCurrency; }

    // --- actions ---
    void btnClosePosClick();
    void FPositionGridDblClick();
    void btnReloadClick();
    void btnDetailClick();
    void btnMoreInfoClick();
    void LoanContractClick();
    void btnUnavailStockClick();
    void FSearchSymbolMenuClick();
    void FRisKReportMenuClick();
    void FOptionsPayOffClick();
    bool SelectSymbol(const QString& text);
    void FExportPosBtnClick();
    bool ExportTo(const QString& path);
    void FFontMenuClick();
    void FAggregatedSubAcctMenuClick();
    void FCurrencyComboChange();
    void FEqualComboChange();
    // The base currency, or the user's display currency (AccountDispCur) when it is listed.
    void SelectDefaultEqualTo();
    void AccountEditExit();
    void cbAcctClick();
    void SetAccountLocked(bool locked);
    void SetCloseEnabled(bool on);
    void ClearSelection();
    QStringList SelectedSymbols() const { return FSelectedSymbols; }

    // --- summary layout ---
    // The rows of a sheet sit in this grid, inside the sheet's scroll box.
    QGridLayout* SummaryGrid(QWidget* sheet) const;
    QScrollArea* SummaryBox(QWidget* sheet) const;
    // Whether a sheet's left panel (its first column of rows) stands above the rest
    // because the frame is too narrow for all of them side by side.
    bool SummaryWrapped(QWidget* sheet) const { return m_wrapped.value(sheet, false); }
    // The width the sheet's rows need side by side.
    int SummaryWrapWidth(QWidget* sheet) const;
    // The size the sheet's rows need as they are placed now.
    QSize SummaryNeededSize(QWidget* sheet) const;
    QWidget* ActiveSummarySheet() const;
    void FrameResize();
    void FitSummaryTab(QWidget* sheet);
    void FAcctSumSpterMoved();
    void FAcctSumPageCtrlDrawTab(QPainter& painter, int index, const QRect& rect, bool active);

    // Host events.
    std::function<void(QObject* host, const QFont& font)> FOnGridFontChanged;
    std::function<void(QObject* host, TKx2PositionViewExFrm* view, const QString& account)> FOnAccountEntered;
    std::function<void(QObject* host, QCheckBox* box)> FOnAccountCheckClick;
    std::function<void(QObject* sender, const QString& account)> FOnQueryBalance;
    // Close orders go here: the order action service's list placement in close mode.
    positionview::TPlaceOrderList FOnClosePosition;
    std::function<void(QObject* sender)> FOnShowPriceView;
    // The host: the object passed back to the host events.
    QObject* Host = nullptr;

    // --- components ---
    QWidget* FAcctInfoPnl = nullptr;
    QLabel* FAcctLb = nullptr;
    TAccountEdit* FAccountEdit = nullptr;
    QCheckBox* cbAcct = nullptr;
    QHBoxLayout* FCurrencyRow = nullptr;
    QLabel* FAcctStatusLb = nullptr;
    QPlainTextEdit* FAcctInfoMo = nullptr;
    QLabel *FCurrencyLb = nullptr, *FEqualLb = nullptr;
    QComboBox *FCurrencyCombo = nullptr, *FEqualCombo = nullptr;
    QPushButton *btnMoreInfo = nullptr, *btnClosePos = nullptr, *FExportPosBtn = nullptr,
                *btnUnavailStock = nullptr, *btnLoanContract = nullptr;
    // Between the account bar and the summary above and the positions below: dragging it
    // gives the summary more or less room, and the summary's sheets scroll when short of it.
    QSplitter* FAcctSumSpter = nullptr;
    QWidget* FAcctSumPnl = nullptr;
    rt::TOwnerDrawTabBar* FAcctSumPageCtrl = nullptr;
    QStackedWidget* FAcctSumPages = nullptr;
    QWidget *FAcctSumTab = nullptr, *FOzzAcctSumTab = nullptr, *tabQae = nullptr, *FVRSKSumTab = nullptr,
            *FIxuAcctSumTab = nullptr, *tabFutures = nullptr, *tabLimit = nullptr, *TabInternet = nullptr;
    // The value boxes and their captions, by the boxes' names.
    QHash<QString, QLabel*> Values, Captions;
    QPushButton *btnReload = nullptr, *btnDetail = nullptr, *btnBODDetail = nullptr, *btnQaeDetail = nullptr,
                *btnVRSKDetail = nullptr, *btnIxuDetail = nullptr;
    QLabel* FExtraInfolbl = nullptr;
    QWidget* FPosGridPnl = nullptr;
    rt::TStringGrid* FPositionGrid = nullptr;
    QWidget* pAccrueInterest = nullptr;
    rt::TStringGrid* AccrueInterestGrid = nullptr;
    QMenu* FPopupMenu = nullptr;
    QAction *FCustomColMenu = nullptr, *FFontMenu = nullptr, *FSearchSymbolMenu = nullptr,
            *FAggregatedSubAcctMenu = nullptr, *FRisKReportMenu = nullptr, *FOptionsPayOff = nullptr;

    // Settings (LoadSettings).
    QString PVColumn;
    bool FHideZeroQty = true;
    int FPrecision = 0, FAmountPrecision = 0, FAvgPriceMode = 0, FNominalMode = 0;
    bool FSplitByAcctType = false, FAllowAggregated = false, FMktValByStatus = true;
    bool FShowQueuedQty = false, FExcludeUnConvertCur = false, FShowConsolidated = false;
    bool FLoadAcctStatus = false, FCustomData = false, FCNYMapping = false;
    int FExtraInfoMode = 0;
    QString FAcctInfoUrl;
    QStringList FConcealExchanges, FT1Markets;
    QString FCustomerType;
    int FZebraColorMode = 0;
    int FResponseInterval = 1000;

    // The rows drawn last, in grid order (row = index + 1).
    QList<TPositionDataClass*> ShownPositions() const { return FShown; }
    int DrawCount() const { return FDrawCount; }

protected:
    void LoadSettings();
    void UpdateAggregateMenu(const QString& account);
    void ModelChanged(TObjectRef object);
    void WaitForStaticData(TPortfolioClass* portfolio);
    void StaticDataArrived(void* item);
    void FPositionGridSelectCell(int row, Qt::KeyboardModifiers mods);
    void ApplyRowColors();
    void UpdateValueCaptions();
    // With ShowConsolidatedValue the limit captions say when their values are consolidated.
    void UpdateConsolidatedCaptions();
    void ShowSummaryRow(const char* box, bool on);
    void CompactSummaryPanel();
    // Places the shown rows of a sheet, four to a column, and its buttons after them.
    void PlaceSummaryRows(QWidget* sheet);
    void resizeEvent(QResizeEvent* event) override;
    void FitColumnWidths();
    QString CurrencyCaption() const;
    void setValue(const QString& box, const QString& text);
    QString qtyText(double value) const;

    QString FAccount, FPrevAccount;
    QStringList FSelectedSymbols, FWaitingSymbols;
    TcolList FDefaultColumns, FColumns;
    bool FDefaultsBuilt = false;
    bool FReplaying = false, FFilling = false, FMultiSelect = false, FAggregated = false;
    bool FRowHeightPending = false, FLocked = false, FMultiCurrency = false;
    int FSummaryMode = 1;
    QList<TPositionDataClass*> FShown;
    int FDrawCount = 0;
    // The texts the last fill left in the grid's rows, row by row, and the grid's text
    // generation after it: while nothing else has written a text since, a cell whose text
    // has not changed skips the grid's lookup of it.
    std::vector<QString> FDrawnTexts;
    int FDrawnColumns = 0;
    quint64 FDrawnGeneration = ~quint64(0);
    positionview::TClickThrottle FReloadThrottle;
    std::vector<TNotifyHandle> m_handles;
    TAcctInUseGuard m_inUse;
    bool m_aggregationRequested = false;
    // Each summary sheet's caption and value boxes, in their order.
    QHash<QWidget*, QList<QPair<QLabel*, QLabel*>>> m_sheetRows;
    QHash<QWidget*, QList<QPushButton*>> m_sheetButtons;
    QHash<QWidget*, QScrollArea*> m_sheetBoxes;
    QHash<QWidget*, QGridLayout*> m_sheetGrids;
    QHash<QWidget*, bool> m_wrapped;
    rt::TColor FOddRowColor = 0x00FFFFFF, FEvenRowColor = 0x00F5F5F5;
    // The account bar's and summary's own colour (PosviewBground), kept for the layout.
    rt::TColor FPanelColor = 0x00FDE3C1;
};
