#pragma once

#include "ChangeNotifier.h"
#include "EntrySymbolGate.h"
#include "FrameKx2Base.h"
#include "OrderEntryShared.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QLabel;
namespace rt {
class ClockTimer;
}
class TAccountEdit;
class TPriceEntryEdit;
class TQuantityEdit;
class TSymbolHistoryEdit;
class TsubItem;
class TzubOrder;
class TRiskManRecord;
class TSpreadTable;
class TZUBOrderBaseList;
struct TMktOption;
namespace rt {
class TAction;
}

// The multi-market order ticket: an order for a stock of any connected market with the
// options that market and the user's entitlements allow (odd lot, short sell, auctions,
// stops with trigger percentages, good-till and auction types, sessions, fractional trade,
// time to send, bull and bear, CCOG investor ids and BCANs). Opened from the registry it
// places through the order action service; the change dialog hosts one in change mode.
class TKx2GlobalOrderEntryFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2GlobalOrderEntryFrm(QWidget* owner = nullptr);
    ~TKx2GlobalOrderEntryFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Global Order Entry"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return GetDefaultBounds(); }
    QString GetRequireEntitlement() const override { return QStringLiteral("GlobalOrderEntry"); }
    bool GetIsVisible() const override;
    bool GetIsLoop() const override { return true; }
    bool GetIsGlobalShortCut() const override { return false; }
    bool GetIsLimitCount() const override { return true; }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    TFrameKx2Base* Clone() override;
    QList<rt::TAction*> GetActionList() override { return m_actions; }
    // The keyboard actions by name ("KeySubmit", "KeyAO", ...); nullptr for another name.
    rt::TAction* Action(const QString& name) const;

    void LoadSettings();
    QRect GetDefaultBounds() const;
    QString GetColorsText() const;
    // The colour scheme on every control, the side and ticket colours; again on a scheme
    // change.
    void LoadColors();
    // The ticket's face: the inactive colour while in the back (unless DisableEntryInacColor),
    // else the pressed side's colour or the entry colour.
    void SetActiveLook(bool active);
    void SetEntryColor(rt::TColor colour);
    rt::TColor ShownColor() const { return m_background; }
    void ProcessActivateEvent(QObject* sender) override;
    void ProcessDeactivateEvent(QObject* sender) override;

    // Markets.
    void AddMarketOption(TMktOption* option);
    void LoadMarketOptions();
    void cmbMktChange();
    void ApplySelectedMarket();
    void ShowMarketOptions(quint32 f40, quint32 f489, quint32 f490, quint32 f491, quint32 f492,
                           int shortSell);
    void CheckMarketSymbolMismatch();
    // The market box as wide as the font size's entry fields, wider where a market's name
    // needs it, its lock box beside it.
    void FitMarketBox();
    void ClearOptions();
    void UpdateSessionEnabled();
    void UpdateFractionalVisibility();
    void UpdatePriceLock();
    TMktOption* SelectedMarket() const;
    // Whether the condition-type list is in use; the list is refilled for the shown market.
    void SetConditionTypesEnabled(bool enable);
    void FitConditionDropDown();
    bool FConditionTypesEnabled = true;
    // Entitlement codes granted to this ticket beyond the user's own: the change dialog lets
    // an order keep the condition types it was placed with.
    QStringList FWidenedEntitlements;
    // Off for a queued order being changed: its time to send may already have passed.
    bool FCheckTimeToSend = true;

    // Symbol and account.
    // Puts a symbol into the edit and takes it as a typed one; an empty one is dropped.
    void SetSymbol(const QString& symbol);
    // A symbol was chosen: its record is subscribed, the views that follow the entry's
    // symbol take it.
    void SymbolSelected(const QString& symbol);
    void edtSymbolExit();
    // A symbol from a copy, a selection or a reversed order: false when it was refused, or
    // put off until its market is known (it then comes in by itself).
    bool LoadSymbol(const QString& symbol);
    void SetSymbolText(const QString& symbol);
    void SetAccount(const QString& account);
    QString Symbol() const;
    void RefreshAccountExtras();
    QString GetSymbolName(TsubItem* item) const;
    // The account's name with its user, or nothing for an account the user may not see.
    void ShowAccountName();
    // The account name label's hint: the holder's full name with the label text.
    void FAccountNameMouseMove();
    // A staff account is announced when it is entered (isStaffAccountWarning).
    void WarnStaffAccount();
    // The quantity edit's largest number of lots, with AutoRoundDownMaxQty.
    void SetMaxLotSize(int value);
    // The place event: calculate first when the charges are confirmed (CALCULATE), else
    // place at once.
    void BindPlaceOrder(bool confirm);
    bool FConfirmPlaceOrder = false;
    // A locked account stays as it is: neither typed over nor cleared.
    void SetAccountLocked(bool locked);
    // The preferences an open ticket follows when the user changes them.
    void LoadPreferences();
    // Bull and bear profit and loss entered as distances step the price's ticks from the
    // price: the profit upwards, the loss downwards.
    void UpdateProfitLossBase();
    void ListenQtyData();
    void QtySizeUpdated();
    void PortfolioItemUpdated(TObjectRef object);
    void OrderListCleared();
    void RiskRecordUpdated(const TRiskManRecord* record);

    // Placing.
    void btnBuyClick();
    void btnSellClick();
    void btnSubmitClick();
    void btnClearClick();
    void PrepareOrder();
    bool BuildOrder();
    std::vector<std::unique_ptr<TzubOrder>> BuildBullBearOrders(const TzubOrder& order);
    int GetStopDirectionFlags(const TzubOrder& order) const;
    bool ApplyTriggerPercent(int side);
    TzubOrder* Order() const { return FOrder.get(); }

    // Copy and change.
    void CopyOrder(const TzubOrder& order);
    void SetPriceIfFree(double price);
    void SetQtyIfFree(double quantity);
    void edtAcctExit();
    void LoadOrderForChange(const TzubOrder& order, int focus);
    void LoadOrderOptions(const TzubOrder& order);
    // Auction orders, by their tag-490 bit or their condition text.
    static bool IsMOOOrder(const TzubOrder& order);
    static bool IsMOCOrder(const TzubOrder& order);

    // Keys, shortcuts and position quantities.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ProcessExecuteShortcut(int actionId) override;
    void ExecuteShortCutAction(const QString& name);
    double GetPositionQty(const QString& account, const QString& symbol) const;
    double CalcMaxQty(const QString& account, const QString& symbol, double price) const;
    void CopyPositionQty();
    void SellAllPosition();
    void ApplyQtyShortcut(rt::TAction* action);
    void SubmitSplitByPercent();
    void AOBuy(bool buy);
    void FillMaxQty();
    void FocusEntryField();
    void FocusAfterCopyPrice();
    void ReverseOrReplace(const TzubOrder& order);
    // The order books' account and symbol filters follow the ticket in front
    // (AutoFilterByAcct, AutoFilterBySymbol).
    void ApplyAutoFilters();
    void AutoFilterPrefChanged(TObjectRef event);
    // Sizes, hint and the BCAN edit.
    void ApplyEntryFontSize(const QString& code);
    void ApplyFontMetrics(int size, int labelWidth, int rowHeight);
    // Places every control of the button block and the order column by the pixel; a hidden
    // row takes no room. The Res Qty row shows only with showResQty.
    void ArrangeControls(bool showResQty);
    // The account's name, broken once onto a second line when it is wider than its label.
    void SetAccountNameText(const QString& text);
    void UpdateLotSizeLabel();
    void UpdateMaxBuyLabel();
    void UpdateMaxSellLabel();
    void UpdateQtyLabels();
    // A quantity as the Max labels show it: "2.5B", "1.25M" or "3,000".
    static QString MaxQtyText(double value);
    void ShowFractionalHint(const QPoint& globalPos);
    void HideFractionalHint();
    bool CheckBCANLength();
    void RebuildStopTypes(bool noStopMarket, bool forceOff, const QString& exchange);
    // With GTDOrderFilterOption: a validity or market-algorithm type takes the other options
    // away (and, through the stop types, the stop market); otherwise they follow the locks.
    void ApplyConditionLocks(bool validity, bool algorithm, const QString& exchange);
    static bool IsValidityKey(const QString& key);
    static bool IsMarketAlgorithmKey(const QString& key);
    bool IsStopMarket() const;
    QString StopTypeKey() const;

    // Events.
    OrderEntryShared::TPlaceOrderEvent OnPlaceOrder;
    OrderEntryShared::TPlaceOrderListEvent OnPlaceOrderList;

    // The ticket's colours: entry, inactive and the two sides (the built-in ones until a
    // scheme names its own).
    rt::TColor FEntryColor = 0x00C0FFFF, FInactiveColor = rt::clNone, FBuyColor = 0x00F7EBE1,
               FSellColor = 0x00E1E6F7;
    bool FActive = false, FDisableEntryInacColor = false;

    // Settings read at start.
    bool FGlobalMarketMode = false, FChangeMode = false, FCopying = false,
         FMarketChanging = false;
    int FSide = 0;
    bool MOStopLimit = false, ManualMarket = false, TimeOrderNoDate = false,
         EnableCCOGInvestorID = false, ClearAfterSubmit = false, ClearOnSuccessOnly = false;
    int GTDDateAmountLimit = 30;
    QString SetOddLot, EntryFontSize, BBOPLType;
    QStringList FAShareExchanges, MOSRange;
    QString FCustomInfoKey, FCustomInfoRef, FCustomInfoValue;
    QString IdentifyID;
    std::unique_ptr<TzubOrder> FOrder;
    // The condition types offered, by key, in the order of cmbGTC.
    QStringList FOrderTypeKeys, FSessionKeys;
    QString FSessionID;

    // Controls, named as the form names them.
    QPushButton *btnBuy = nullptr, *btnSell = nullptr, *btnSubmit = nullptr,
                *btnClear = nullptr, *btnRecall = nullptr, *btnCustomInfo = nullptr;
    QWidget *pnlBtn = nullptr, *pnlGlobalMkt = nullptr, *pnlOrderInfo = nullptr,
            *pnlMAXQty = nullptr;
    QLabel *lblMkt = nullptr, *lblAcct = nullptr, *lblSymbol = nullptr, *lblPrice = nullptr,
           *lblQty = nullptr, *lblResQty = nullptr, *lblRefID = nullptr, *lblRoute = nullptr,
           *lblMaxSellQty = nullptr, *lblMaxBuy = nullptr, *lblMaxSell = nullptr;
    QLineEdit* edtMaxSellQty = nullptr;
    // The information rows the settings show (ShowMaxBSQtyInEntry, ShowLotSizeInEntry,
    // EntrySymbolName).
    bool FShowMaxBSQty = false, FShowLotSize = false, FShowMaxSellQty = true,
         FEntrySymbolName = false;
    QComboBox* cmbMkt = nullptr;
    QCheckBox* cbMkt = nullptr;
    TAccountEdit* edtAcct = nullptr;
    QLabel *lblAcctName = nullptr, *lblSymbolName = nullptr, *lblLotSize = nullptr,
           *lblOrderAmt = nullptr;
    TSymbolHistoryEdit* edtSymbol = nullptr;
    TPriceEntryEdit *edtPrice = nullptr, *edtStopPrice = nullptr, *edtMarkToler = nullptr,
                    *edtProfit = nullptr, *edtLoss = nullptr, *edtLossToler = nullptr,
                    *FTrailAmountEdit = nullptr, *FTrailOffsetEdit = nullptr;
    TQuantityEdit *edtQty = nullptr, *edtResQty = nullptr, *FFractionalAmountEdit = nullptr;
    QLineEdit *edtRefID = nullptr, *edtTrgPercentB = nullptr, *edtTrgPercentS = nullptr,
              *FBCANEdit = nullptr;
    QComboBox *cmbRoute = nullptr, *cmbCCOGInvestorID = nullptr, *cmbBCAN = nullptr,
              *cmbStopOrdType = nullptr, *cmbGTC = nullptr, *cmbIOWSLevel = nullptr,
              *FMOLevelCombo = nullptr, *FTradingSessionCombo = nullptr,
              *FFractionalModeCombo = nullptr;
    QCheckBox *cbAcct = nullptr, *cbSymbol = nullptr, *cbPrice = nullptr, *cbQty = nullptr,
              *cbResQty = nullptr, *cbRefID = nullptr, *cbRoute = nullptr,
              *cbCCOGInvestorID = nullptr, *FBCANUpdateCheck = nullptr;
    QLabel *lblCCOGInvestorID = nullptr, *lblBCAN = nullptr, *lblValdrinStop = nullptr,
           *lblStopPrice = nullptr, *lblTrgPercentB = nullptr, *lblTrgPercentS = nullptr,
           *lblProfit = nullptr, *lblLoss = nullptr, *lblLossToler = nullptr,
           *FTrailAmountLabel = nullptr, *FTrailOffsetLabel = nullptr;
    QGroupBox* gpOptions = nullptr;
    QCheckBox *cbManual = nullptr, *cbFAK = nullptr, *cbFOK = nullptr, *cbShortSell = nullptr,
              *cbOddLot = nullptr, *cbMarketOrder = nullptr, *cbAO = nullptr, *cbALO = nullptr,
              *cbEnhanced = nullptr, *cbAHFT = nullptr, *cbTimeToSent = nullptr,
              *cbAON = nullptr, *cbStop = nullptr, *cbGTC = nullptr, *cbMarkToler = nullptr,
              *cOption = nullptr, *FTradingSessionCheck = nullptr, *FAggregatedCheck = nullptr,
              *FFractionalCheck = nullptr;
    QDateEdit *DateTimePicker = nullptr, *dtpTimeToSentDate = nullptr;
    QLabel *Image1 = nullptr, *FHintWindow = nullptr, *FBCANLabel = nullptr,
           *FAggregatedLabel = nullptr, *FFractionalAmountLabel = nullptr;
    rt::ClockTimer* FHintTimer = nullptr;
    QString FHintText;
    int FHintLines = 0;
    // Settings of the quantity, the account label and the order book filter.
    bool FAutoRoundDownMaxQty = true, FStaffAccountWarning = false,
         FFirstValueAsDefCCOGInvestorID = false, FAutoFilterOrder = false;
    int FBondPriceDenominator = -1;
    QString FAccountLabelOpt, FFilterAccount, FFilterSymbol;
    // Settings of the keyboard and the shortcuts.
    QString FPositionView, FCopyPriceFocus, FSymbolNameLanguage;
    double FFractionalTradeMinValue = 0;
    bool FQtyThousandPeriod = false, FSuspendCopyBlank = false, FBSShortcutNoSubmitClick = false,
         FNoSubmitClick = false, FSplitSubmit = false, FAccountLocked = false,
         FOddLotToOrvo = false, FGCustomer = false, FIncludeStockSI = false;
    int FOrderEntryFocus = 0, FPriceCopied = 0;
    QList<int> FBCANDigits;
    QStringList FBCANList, FStopTypeKeys, FT1Markets;
    QTimeEdit* dtpTimeToSendTime = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintTicket(rt::TColor colour);
    void colourOnFocus(QWidget* w, bool focused);
    void buildControls();
    void wireControls();
    void cbStopClick();
    // The options lock: every option disabled while it is on, else each by its entitlement
    // and the boxes it depends on.
    void cOptionClick();
    int PlaceStopRows(int top);
    void PlaceTimeToSendPickers();
    void RestackOptions();
    void cbGTCClick();
    void cmbGTCSelectOnChange();
    void PlaceConditionRows();
    void PlaceFractionalRow();
    void cbTimeToSentClick();
    void cbFractionalClick();
    void FractionalModeChange();
    void SyncFractional();
    void fillConditionTypes(quint32 f40, quint32 f489, quint32 f490);
    void SymbolInfoLoaded();
    void SetBullBearSpread(TSpreadTable* table);
    void SetTrailingSpread(TSpreadTable* table);
    void RefreshCCOGInvestorIDs();
    void showError(int code);
    void showMessage(const QString& text);
    QString conditionKey() const;
    double itemNumber(int attr) const;
    QDate today() const;
    void releaseSymbol();
    void dropSymbol();
    QString m_lastSymbol;
    void showQuantity(double quantity);
    void symbolData(void* item);
    void lockEdit(QCheckBox* box, QWidget* edit);
    void enableOptionsByEntitlement();

    void SymbolItemArrived(void* sender);
    void stopWaitingForSymbol();
    TsubItem* m_item = nullptr;
    // Keeps the symbol from the views that follow the entry until the market knows it.
    TEntrySymbolGate m_symbolGate;
    // The symbol waiting for its data before it can be loaded.
    TsubItem* m_waitingItem = nullptr;
    QString m_waitingSymbol;
    QString m_itemSymbol;
    bool m_inited = false;
    bool m_namedActive = false;  // this ticket was the active entry once
    bool m_aggregatedHidden = true;  // as the options were last stacked
    rt::TColor m_background = rt::clNone, m_activeEntryBack = rt::clWindow;
    bool m_applyingMarket = false;
    bool m_marketAutoChanged = false;
    bool m_symbolTyped = false;
    bool m_sideFromButton = false;
    bool m_filtering = true;
    QLabel* m_bcanUpdateLabel = nullptr;
    // The label width and row height of the font size, and the Res Qty row as last shown.
    int m_labelWidth = 75, m_rowHeight = 16, m_groupWidth = 249, m_secondLeft = 113;
    int m_entryWidth = 135;  // the font size's width of an entry field
    // The stop price's place and the trigger percent row of the font size.
    // The Mark Toler edit's place, and the top of the fractional row under both columns.
    int m_markTolerLeft = 192, m_markTolerWidth = 54, m_fractionalHome = 20;
    int m_stopLeft = 175, m_stopWidth = 72, m_percentLabelWidth = 25, m_percentEditWidth = 38,
        m_percentLabelHeight = 13;
    // The flag words the options were last stacked for, so that a new font size restacks
    // them; and whether a restack is running, which keeps the values of the rows.
    quint32 m_optionFlags[5] = {0, 0, 0, 0, 0};
    int m_optionShortSell = 0;
    bool m_optionsStacked = false, m_restacking = false;
    // The condition types follow the shown market's flags (a market chosen in the global
    // mode), else the entitlements alone.
    bool m_marketConditionTypes = false;
    // Outside the global mode: the symbol is a US one and the sessions show.
    bool m_usSessions = false;
    // The symbol the investor ids and BCANs were last refreshed for, and the tick table the
    // prices were given (waited for while it loads).
    QString m_extrasSymbol, m_spreadTableId;
    TNotifyHandle m_spreadWait;
    bool m_showResQty = false, m_holdArrange = false;
    // A desk supervisor loading accounts on demand has no account lock.
    bool m_accountLockHidden = false;
    QString m_accountName;
    QString m_selectedBCAN, m_lastAccount;
    QString m_lastCCOGInvestorID;  // the id chosen before the list was last rebuilt
    bool m_stopLimitAllowed = false, m_stopMarketAllowed = false;
    QString m_marketExchange;
    QString m_layoutMarket;
    int m_defaultMarketIndex = -1;
    quint32 m_saved[5] = {0, 0, 0, 0, 0};
    std::vector<TNotifyHandle> m_handles;
    TZUBOrderBaseList* m_clearOrderList = nullptr;
    QList<rt::TAction*> m_actions;
    void buildActions();
    void copyPrice(int attr, bool clearFirst, bool onlyWhenZero, int pending, bool sell);
    bool moveAlongChain(QWidget* from, int key, Qt::KeyboardModifiers mods);
    void loadKeySettings();
    void submitOnSide();
    void buildExtras();
};
