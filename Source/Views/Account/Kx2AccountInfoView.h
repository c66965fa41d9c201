#pragma once

#include "AcctInUseGuard.h"
#include "AcctInfoSummary.h"
#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class TAccount;
class TAccountEdit;
class TAccountModel;
class TBrowserFrame;
class TPortfolioClass;
class TPositionDataClass;
class TPositionListClass;
class TzubOrder;
struct TCustomColumnFormInfo;
namespace Fennick {
class TColorCombobox;
class TeButton;
}
namespace rt {
class TStringGrid;
}

// A column of the position grid; align 1 for text, 0 for quantities.
struct TPositionColumn {
    int id = 0;
    QString label;
    int align = 0;
};

// The account information view: the balances, limits and margins of one account above its
// positions. It follows the globally selected account (or its own typed one), recolours on
// a margin call or short margin, and closes positions through the order action service.
class TKx2AccountInfoFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2AccountInfoFrm(QWidget* owner = nullptr);
    ~TKx2AccountInfoFrm() override;

    // --- own operations, in slot order ---
    virtual void UpdatePositionGridColor(bool keepSelected);
    virtual void updateColor(TObjectRef sender, TObjectRef data);
    virtual void updateAcctPref(TObjectRef sender, TObjectRef data);
    // Appends the row keys of a position list ("_N", or "_L" and "_S" for a gross product in
    // the long/short style) with their positions.
    virtual void FillInDisplayList(TPositionListClass* positions, QStringList& keys,
                                   QList<TPositionDataClass*>& objects);
    virtual void ResetRightClickMenu(const QString& accountId);
    virtual void UpdateView(TObjectRef obj, TObjectRef source);
    // Redraws the figures that hold the holdings at their price (NAV, the margin level), as the
    // summary does every second while it shows them.
    void FollowMarket();
    virtual void UpdatePortfolio(TObjectRef obj, TObjectRef source);

    // --- the framework's questions ---
    QString GetFrameName() const override { return QStringLiteral("Account Info"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override { return 3; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override;
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 400, 550}; }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    QString GetRequireEntitlement() const override { return {}; }
    bool GetIsVisible() const override;
    void ProcessShowEvent(QObject* sender) override;
    TFrameKx2Base* Clone() override;

    // The second construction step of every opened view and of subclasses.
    void InitializeAcctInfo(TKx2AccountInfoFrm* frame);
    bool IsNeedAggregatedSubAcct(const QString& accountId) const;
    void getAccount(QString& text) const;
    void SetAccount(const QString& accountId);
    void SetAggregated(QObject* sender);
    QString AccountId() const { return FAccountId; }

    // The Period rows: "Day Trade" on every one without a position, "Overnight Trade" on the
    // row of the position's exchange when it holds a quantity.
    void UpdatePeriod(TPositionDataClass* position);
    // The label of a summary row or position column as the view shows it.
    QString GetResViaAttr(int id) const;
    void resetColumnHintMap();
    // Fetches the formula file without waiting; the hints are rebuilt when it arrives.
    void GetFormulaMapList(const QString& url);
    // The account whose record the summary shows: the CNY twin while CNY is selected.
    QString DisplayedAccountId() const;
    void ShowAcctInfCustomColumnForm();
    void HandleAcctInfoCustomColumnEvent(TCustomColumnFormInfo& info);
    void ShowCustomColumnForm();
    void HandleCustomColumnEvent(TCustomColumnFormInfo& info);

    void UpdateMC(double marginCall);
    void UpdateInsuffMC(double cashBalance, double initialMargin, double maintenanceMargin);
    // The margin colouring from an account's 156, 604 and 606, and the margin-call state from
    // its 996, for views that show other figures than the live account's.
    void UpdateMarginColor(double cash156, double margin604, double margin606) {
        UpdateInsuffMC(cash156, margin604, margin606);
    }
    void SetMarginCallState(double value996) { UpdateMC(value996); }
    QString GetAccountText() const;
    const QStringList& CloseTodayMarkets() const { return m_closeTodayMarkets; }
    void DisplayPortfolio();
    void SetEnableClosePosition(bool on);
    void ClearGrid(rt::TStringGrid* grid);
    void ClosePositionByPortfolio(TPortfolioClass* portfolio, bool selectedOnly);

    // Handlers, named as the controls' events.
    void FMyAccountEditChange();
    void btnRefreshClick();
    void btnMoreInfoClick();
    void btnClosePositionClick();
    void CloseAllPositionClick();
    void btnBankAccountClick();
    void cbCurrencyChange();
    void setDefEqualToCur(const QString& code);
    void FAggregatedSubAcctMenuClick(QObject* sender);
    void DetailPositionClick();
    void FOptionsPayOffClick();
    void Font1Click();
    void NotAdjustColWidthMenuClick();
    void PositionGridDblClick();
    void FrameResize();

    // Controls.
    QFrame* panelLogo = nullptr;
    QFrame* panelAccount = nullptr;
    QLabel* Label1 = nullptr;
    TAccountEdit* FMyAccountEdit = nullptr;
    Fennick::TeButton* btnMoreInfo = nullptr;
    Fennick::TeButton* btnRefresh = nullptr;
    Fennick::TeButton* btnClosePosition = nullptr;
    Fennick::TColorCombobox* cbCurrency = nullptr;
    Fennick::TeButton* btnBankAccount = nullptr;
    QFrame* panelAccountInfo = nullptr;
    rt::TStringGrid* FMyGridView = nullptr;
    QSplitter* Splitter1 = nullptr;
    QFrame* panelPosition = nullptr;
    rt::TStringGrid* PositionGrid = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction *Font1 = nullptr, *AcctInfoCustomizeColumn = nullptr,
            *DecodeAsSimplifiedChinese1 = nullptr, *DecodeAsTraditionalChinese1 = nullptr;
    QAction *Font2 = nullptr, *SelfOrderPos = nullptr, *CustomizeColumn1 = nullptr,
            *FAggregatedSubAcctMenu = nullptr, *NotAdjustColWidthMenu = nullptr,
            *DetailPos = nullptr, *CloseAllPosition = nullptr, *FOptionsPayOff = nullptr;

    // Where the close orders go (the order action service as a close-position batch) and
    // where a double-clicked position goes (the order tickets). Bound by InitializeAcctInfo.
    std::function<bool(const QList<TzubOrder*>& orders, QObject* sender)> OnCloseOrders;
    std::function<void(TzubOrder* order)> OnCopyOrder;
    std::function<void(QObject* sender)> OnAccountEntered;
    std::function<void(QObject* sender)> OnAggregatedChange;

    // State the subclasses and tests read.
    TAccountModel* FAlternateAccountModel = nullptr;
    bool FAggregated = false;
    bool FClosePositionEnabled = false;
    bool FClosePositionMode = false;
    bool FMarginCallFlag = false;
    bool FInsufficientMarginFlag = false;
    double FCashBalance = 0, FInitialMargin = 0, FMaintenanceMargin = 0;
    int FColumnKind = 0;
    int FAccountInfoStyle = 0;
    QStringList FNegativeRows;
    // Row keys a subclass marks ("<symbol>_N", "_L", "_S"): while the positions are filled
    // the row number of each such key is recorded in FHighlightRows, and the own row
    // colouring leaves those rows to the subclass.
    QStringList FHighlightKeys, FHighlightRows;
    // The current summary rows and the shown position columns.
    QList<TSummaryColumn> FCurrentRows;
    // The grid row of a summary token ("ZUB_CASH_BALANCE"); -1 when it is not shown.
    int SummaryRowOf(const QString& token) const { return SummaryRowOfToken(FCurrentRows, token); }
    QList<TPositionColumn> FPositionColumns;
    // Hints by summary row id, formulas by token, the user's trade markets.
    QHash<int, QString> FHints;
    QHash<QString, QString> FFormulas;
    QStringList FTradeMarkets;
    rt::TColor coAcctInfoGrid = 0, coAcctInfoPanel = 0, coFixedColor = 0, coAcctInfoMCBgColor = 0;
    rt::TColor FAlternateColor = 0, FSecondaryColor = 0, FSelectedColor = 0;
    // The summary rows drawn in the special colours (by column id) and those colours.
    QList<int> FSpecialColorColumns;
    rt::TColor FSpecialValueColor = 0, FSpecialLabelColor = 0;
    static constexpr rt::TColor kInsufficientMarginColor = 0x80FF80;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void applySummaryHeight();
    void setAcctInfoView();
    void updateFont();
    void fitAccountEdit();
    void setTextFont(const QFont& font);
    void InitialSpecialColorColumnList();
    void ResetSpecialColorInAcctGrid();
    TAccountModel* accounts() const;
    TAccount* currentAccount() const;

private:
    void buildControls();
    void initializeFrame();
    void InitialUI();
    void registerListeners();
    void readMarginPreferences();
    void UpdateAccount(TObjectRef event);
    void HandleAcctModelRefresh();
    void fillCurrencies();
    void applyMarginColours();
    void SetPosView();
    void readPositionColumns();
    int kindOf(TAccount* account) const;
    QString formatQty(double value) const;
    QString positionLabel(int id) const;
    QString symbolCellOf(int row) const;
    int positionColumnIndex(int id) const;
    void closeRows(bool allRows);

    void printUserIdAndName();
    bool cnySelected() const;
    TAccount* displayedAccount() const;

    QString FAccountId;
    bool m_cnyMode = false;
    QString m_cnySuffix = QStringLiteral("_CNY");
    TAcctInUseGuard m_inUse;
    // The summary kinds: available and shown columns of default, stock and futures.
    QList<TSummaryColumn> m_available[3], m_shown[3];
    // The position styles: 0 classic, 1 long/short.
    QList<TPositionColumn> m_posAvailable[2], m_posShown[2];
    QList<TPositionDataClass*> m_rowPositions;
    int m_qtyPrecision = 0;
    int m_acctHeight = 304;
    QString m_givenWidths;
    // The account a saved desktop opened the view on; written back with the view's layout
    // only when the desktop gave one, so a desktop without it keeps following the selection.
    bool m_accountFromLayout = false;
    bool m_trimZeros = true;
    bool m_negativePosWarn = true;
    int m_zebraColorMode = 0;
    double m_insuffValue = 1.2;
    int m_insuffMode = 0;
    bool m_insuffCheck = false;
    bool m_marginCallWarn = false;
    bool m_displayZeroQty = true;
    bool m_allowAggregated = false;
    bool m_allowDetailPosition = false;
    bool m_showMoreInfo = false;
    QString m_moreInfoUrl;
    QStringList m_closeTodayMarkets;
    bool m_initialized = false;
    bool m_destroying = false;
    QPointer<QWidget> m_detailWindow;
    TBrowserFrame* m_browser = nullptr;
    std::vector<TNotifyHandle> m_handles;
};

// A "More Info" address: the prefix with the account id percent-encoded behind it; empty
// when the prefix is neither https nor a plain http address of this machine.
QString AccountDetailUrl(const QString& prefix, const QString& accountId);
