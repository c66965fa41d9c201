#pragma once

#include "ChangeNotifier.h"
#include "Position/PositionViewTools.h"
#include "FrameKx2Base.h"
#include "colList.h"
#include "rtColor.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class TAccount;
class TAccountEdit;
class TCustomerMultiplyOpenAccountBal;
class TFormatter;
class TPortfolioClass;
class TPositionDataClass;
class TzubOrder;
namespace rt {
class TStringGrid;
}

// Symbol order of the Qux position view: whole numbers of 5 digits in value order, then of
// 6 digits in value order, then whole numbers of any other length in text order, then every
// other symbol in locale text order. A strict ordering, so that sorting is well defined.
bool PositionViewSymbolLess(const QString& a, const QString& b);

// The Qux desk's position view: one account's positions with market value, M% and MV, its
// identity, a stock summary and a cash summary. Several may be open, each on its own account.
class TKx2PositionViewFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2PositionViewFrm(QWidget* owner = nullptr);
    ~TKx2PositionViewFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Position View"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override { return QStringLiteral("Position View"); }
    QString GetTitleCaption() const override;
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 880, 500}; }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    QString GetRequireEntitlement() const override { return {}; }
    bool GetIsVisible() const override;
    bool GetIsLimitCount() const override { return true; }
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;

    // Prepares a frame made by Clone (or by a test): settings, columns, listeners.
    void InitView();

    // --- columns ---
    void SetDesktopColList(TcolList& list);
    const TcolList& getValidColList();
    void setColList(const TcolList* list);
    const TcolList& VisibleColumns() const { return FColumns; }
    int ColumnIndex(int attr) const;

    // --- account and grid ---
    void SetAccount(const QString& account);
    QString Account() const { return FAccount; }
    void ChangePortfolio();
    void RefreshPortfolio();
    void printPosition(TPortfolioClass* portfolio);
    void setTextFont(const QFont* font);
    void edit_AccountExit();
    void cbAcctClick();

    // --- actions ---
    void SelectSymbol(rt::TStringGrid* grid);
    void btnClosePositionClick();
    void btnPrintClick();
    // The lines of the report that Export Position hands to the browser.
    QStringList ExportLines() const;
    void FCustomColMenuClick();
    void ApplyChosenColumns(const QString& chosenCaptions);
    void grid_posSelectCell(int row, Qt::KeyboardModifiers mods);
    void MoreInfoClick();
    QStringList RememberedSymbols() const { return FSelectedSymbols; }

    // --- summary ---
    void ShowAccountInfo();
    void FillCashSummary();
    void RefreshSummary(TAccount* account);
    static QString InterestDateText(const QString& attr1121);
    QString ValueText(const QString& name) const;

    // Bound at creation; tests may replace them.
    positionview::TPlaceOrderList FOnClosePosition;
    std::function<void(QObject* sender)> FOnShowAMSPrice;
    // The main window brings the AMS price window forward through this.
    static std::function<void(QObject* sender)> ActiveToAMSPrice;
    // Raised by the "Close" button; no host binds it.
    std::function<void(QObject* sender)> OnCloseView;

    QWidget* Panel1 = nullptr;
    QLabel* lb_Account = nullptr;
    TAccountEdit* edit_Account = nullptr;
    QCheckBox* cbAcct = nullptr;
    QLabel* lAcctType = nullptr;
    QPlainTextEdit* memo_accountInfo = nullptr;
    QPushButton *btnClosePosition = nullptr, *MoreInfo = nullptr, *btnPrint = nullptr, *but_Close = nullptr;
    QLabel* Currencylbl = nullptr;
    QComboBox* CurrencyCombo = nullptr;
    rt::TStringGrid* grid_pos = nullptr;
    QWidget* StockSummaryPanel = nullptr;
    QLabel *lTotalMktvalue = nullptr, *lTotalMarValue = nullptr;
    QWidget* Panel3 = nullptr;
    rt::TStringGrid* CashSummaryGrid = nullptr;
    QSplitter *Splitter1 = nullptr, *Splitter2 = nullptr;
    QMenu *PopupMenu1 = nullptr, *PopupMenu2 = nullptr;

    bool ClosePositionMode() const { return FClosePositionMode; }

private:
    struct TValueBox {
        QString name;
        QLabel* caption = nullptr;
        QLabel* value = nullptr;
    };
    void LoadSettings();
    void buildCatalogue();
    void registerListeners();
    void layoutButtons();
    void applyColors();
    void stripeRows();
    void dropWaits();
    static void sortBySymbol(QList<TPositionDataClass*>& list);
    void waitForNames(TPositionDataClass* p);
    void namesArrived(void* sender);
    // `partner`: the position of the symbol `p` converts into, whose sums the quantity hints show.
    void printPosRow(int row, TPositionDataClass* p, TAccount* account, TPositionDataClass* partner = nullptr);
    QString cellText(TPositionDataClass* p, TAccount* account, int attr, double* marginValue = nullptr);
    double valuationPrice(TPositionDataClass* p) const;
    double marketValue(TPositionDataClass* p) const;
    double marginFactor(TPositionDataClass* p, double qty) const;
    bool marginShown(TPositionDataClass* p, TAccount* account) const;
    QString qtyText(double value) const;
    QString amountText(double value) const;
    QString priceText(const QString& symbol, double value) const;
    TAccount* summaryAccount() const;
    double currencyFactor() const;
    bool cnyMapping() const;
    void setValue(const QString& name, const QString& text);
    void setValueVisible(const QString& name, bool visible);
    void followAccount(const QString& account, bool setSelection);

    std::unique_ptr<TFormatter> FFormatter;
    QString FAccount, FPrevAccount, FDisplayName;
    QStringList FPVColumn, FWaitingSymbols, FRedRows, FSelectedSymbols;
    TcolList FCatalogue, FColumns;
    bool FCatalogueBuilt = false;
    bool FFilling = false, FClosePositionMode = false;
    bool FHintsWritten = false;  // a pair hint was ever written into the grid
    bool FHideZeroQty = true, FCopyAccount = false, FShowPendingApproval = false, FUserDefineFont = false,
         FMktValueExceptCust = false, FTrimZeros = false, FAcctIndependent = false;
    int FZebraColorMode = 0, FNominalMode = 0, FQtyPrecision = 0, FAmountPrecision = 0;
    QString FCNYExchList, FCNYSuffix, FIntradayFields, FAcctInfoUrl;
    bool FLastAttr1203 = false;
    rt::TColor PBColor = 0, SBColor = 0, HLColor = 0, FDataColor = 0, PosviewBground = 0, FSelFontColor = 0;
    double FTotalMarket = 0, FTotalMargin = 0;
    std::vector<TValueBox> FValues;
    std::vector<TNotifyHandle> m_handles;
};
