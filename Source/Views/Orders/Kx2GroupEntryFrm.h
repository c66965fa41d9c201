#pragma once

#include "ChangeNotifier.h"
#include "EntrySymbolGate.h"
#include "FrameKx2Base.h"
#include "GroupStrategyFile.h"
#include "OrderEntryShared.h"
#include "rtRadioGroup.h"
#include "rtTreeGrid.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTimeEdit;
class TAccountEdit;
class TFieldStore;
class TPriceEntryEdit;
class TQuantityEdit;
class TSymbolGroupDropDown;
class TSymbolHistoryEdit;
class TsubItem;
class TzubOrder;
namespace rt {
class ClockTimer;
}


// The group ticket: one order with stop, time to send, good-till, VWAP or TWAP options, or a
// strategy of rows sent together, unlinked or linked one-activates-others or
// one-cancels-others. Strategies save to and load from text files and stay in the desktop.
class TKx2GroupEntryFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2GroupEntryFrm(QWidget* owner = nullptr);
    ~TKx2GroupEntryFrm() override;

    QString GetFrameName() const override { return QStringLiteral("GroupEntry"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 445, 330}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("GroupOrderEntry"); }
    bool GetIsVisible() const override;
    bool GetIsLoop() const override { return true; }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    TFrameKx2Base* Clone() override;
    // The main window's view-switching keys, listed under "Enter Group" and hidden.
    QList<rt::TAction*> GetActionList() override;
    // The host shows the caption of the row being entered from the start.
    void ParentFormCreated() override { setCaptionText(); }

    void LoadSettings();
    // The colour scheme on the controls and the grid, the side, neutral and inactive colours;
    // again on a scheme change.
    void LoadColors();
    QString GetColorsText() const;
    // Inactive (unless DisableEntryInacColor): the inactive colour; else the pressed side's
    // colour or the neutral one.
    void SetActiveState(bool active);
    rt::TColor ShownColor() const { return m_shownColor; }
    // Each colour repaints the ticket at once only when it is the one showing: buy with Buy
    // down, sell with Sell down, neutral or inactive with neither. Pressing a side paints
    // its colour, active or not.
    void SetBuyColor(rt::TColor colour);
    void SetSellColor(rt::TColor colour);
    void SetNeutralColor(rt::TColor colour);
    void SetInactiveColor(rt::TColor colour);
    // A preset aggressiveness (1 to 5) is chosen and fixed; any other level leaves the choice
    // open, starting at "Level 1".
    void SetAggressiveLevel(int level);
    void SetManualOrderHidden(bool on);
    // A fixed account is not typed over and stays through Clear.
    void SetAccountFixed(bool on);
    // With a good-till type other than End of Today, and GTDOrderFilterOption, the other
    // options are taken away; End of Today gives them back.
    void ApplyGoodTillFilter();
    // The lot and largest quantity again, after the quantity sizes changed.
    void UpdateQtySizes();
    void LoadEntryPreferences();
    void ProcessActivateEvent(QObject* sender) override;
    void ProcessDeactivateEvent(QObject* sender) override;
    // 814 toggles FAK as the order type, 816 and 817 focus the price and the quantity.
    void ProcessExecuteShortcut(int actionId) override;
    void SetSymbol(const QString& symbol);
    // Subscribes the symbol and shows it; the views that follow the entry's symbol take it.
    void SelectSymbol(const QString& symbol);
    void SetAccount(const QString& account);
    // The account typed: a new one is looked up, and a valid one becomes the selected account.
    void AccountEditExit();
    void SetPrice(double price);
    void SetQuantity(double qty);
    QString Symbol() const;

    // Single order.
    void sbtnBuyClick();
    void sbtnSellClick();
    void SubmitBtnClick();
    bool SubmitSingleOrder();
    // False when an enhanced stop has no reference price to take its direction from.
    bool BuildOrder(TzubOrder& order);
    bool CheckAccountAndSymbol(bool showMessages);
    bool CheckSchedule(bool showMessages);
    void CalcLimitByStop();
    void ClearBtnClick();
    void ClearEntry();
    void ClearOptions();
    void ResetEntry();
    void OptionPageChanged();
    void TypeComboBoxChange();
    void StopCheckBoxClick();

    // Strategy rows.
    void FillRowFromEntry(TGroupOrderInfo& row);
    void StoreRow(TGroupOrderInfo& row);
    void LoadRowIntoEntry(const TGroupOrderInfo& row);
    void RowToOrder(const TGroupOrderInfo& row, TzubOrder& order);
    void ClearStrategy();
    void SwitchPage(bool toStrategy);
    void GroupBtnClick();
    void Btn_NextOrderClick();
    void Btn_PreOrderClick();
    void AddActionExecute();
    void InsertActionExecute();
    void deleteActionExecute();
    // A double-click on a grid line: the "New Order" line starts a new row, a row line opens
    // that row on the single-order page.
    void GroupGridDblClick(QPoint pos);
    // The font dialog on the grid's font; the choice sets the rows' height and the widths.
    void changeFontActionExecute();
    // The grid's font, its titles in bold, row height and column widths from its size.
    void SetGridFont(const QFont& font);
    // The Price and Option cell texts of a row, as the grid shows them.
    QString PriceCellText(const TGroupOrderInfo& row) const;
    QString OptionCellText(const TGroupOrderInfo& row);
    // What an incomplete row lacks, for the hint over its line.
    static QString MissingText(const TGroupOrderInfo& row);
    void SendGroupBtnClick();
    bool SendStrategy();
    void ShowRows();
    TGroupOrderInfo* Row(const QString& key) const;
    int RowCount() const { return int(Rows.size()); }
    QString StrategyType() const;
    void SelectStrategyType(const QString& key);

    // Strategy files and the desktop's copy of the rows.
    void SaveBtnClick();
    void LoadBtnClick();
    bool SaveStrategyFile(const QString& path);
    void LoadStrategyFile(const QString& path);
    QString GetOrderListText() const;
    void LoadOrderListText(const QString& text);

    // Copy and change.
    void CopyOrder(const TzubOrder& order);
    void LoadOrderForChange(const TzubOrder& order, int focus);
    // Selects an option tab; its rules run only when it was not shown already.
    void SelectOptionTab(int index);
    void SetGoodTillEnabled(bool on);
    void SetTimeToSendEnabled(bool on);
    // The activation time beside its date, or alone in the date's place.
    void PlaceActivationTime(bool besideDate);
    void SetOptionTabVisible(QWidget* sheet, int index, bool visible);
    // The focus after Submit and Clear, as Preference OrderEntryFocus says.
    void FocusEntry();

    OrderEntryShared::TPlaceOrderEvent OnPlaceOrder;
    std::function<bool(const QList<TzubOrder*>& orders)> OnPlaceOrderList;
    OrderEntryShared::TPlaceOrderEvent OnCheckOrder;
    std::function<void(QObject* sender)> OnBeforeSubmit;
    std::function<void(const QString& caption)> OnCaption;

    std::vector<std::unique_ptr<TGroupOrderInfo>> Rows;
    QString CurrentRowKey = QStringLiteral("new");
    int LastRowNumber = 0;
    bool InChangeDialog = false, ClearAfterSubmit = false, ClearOnSuccessOnly = false,
         TimeOrderNoDate = false, SingleOrderEntry = false, AccountFixed = false,
         GTDOrderFilterOption = false;
    int AggressiveLevel = 0;
    int GTDDateAmountLimit = 30;
    // CLIENT APP defaultprecision: the decimals of the grid's prices.
    int DefaultPrecision = 6;
    // The host's size for the single-order and the strategy page.
    QSize PageSizes[2] = {QSize(441, 335), QSize(520, 335)};
    bool AllowGTW = false, AllowGTD = false, AllowGTC = false, TimeToSendEnabled = false,
         GoodTillEnabled = false;
    QString SymbolNameLanguage;
    QString Caption;
    // The ticket's colours and the grid's, as the scheme gives them.
    rt::TColor BuyColor = 0x00F7EBE1, SellColor = 0x00E1E6F7, NeutralColor = 0x00C0FFFF,
               InactiveColor = rt::clNone, GridFontColor = rt::clWindowText,
               PBColor = rt::clWindow, SBColor = rt::clWindow, GridSelectedBack = rt::clHighlight,
               GridSelectedFont = rt::clHighlightText, GridLineColor = rt::clBtnShadow,
               GridFixedColor = rt::clBtnFace, GridBack = rt::clWindow;
    bool FActive = false, DisableEntryInacColor = false;

    QStringList OrderTypeKeys, StopTypeKeys, GoodTillKeys, StrategyTypeKeys;

    // Controls, named as the form names them.
    QStackedWidget* MainPageCtrl = nullptr;
    TSymbolHistoryEdit* SymComboBox = nullptr;
    QLabel *SymNamelbl = nullptr, *AcctNameLbl = nullptr, *StopLbl = nullptr, *TolerLbl = nullptr,
           *StepLbl = nullptr;
    TPriceEntryEdit *PriceEntryEditM = nullptr, *StopPriceEdit = nullptr, *StepPriceEdit = nullptr;
    TQuantityEdit *QuantityEditM = nullptr, *TolerQtyEdit = nullptr;
    TAccountEdit* AccountEdit = nullptr;
    QCheckBox *SymCheckBox = nullptr, *PriceCheckBox = nullptr, *QtyCheckBox = nullptr,
              *AcctCheckBox = nullptr, *ManuCheckBox = nullptr, *StopCheckBox = nullptr,
              *TrailStopCheckBox = nullptr, *ActOrderCheckBox = nullptr, *GTCheckBox = nullptr;
    QPushButton *sbtnBuy = nullptr, *sbtnSell = nullptr, *SubmitBtn = nullptr,
                *ClearBtn = nullptr, *Btn_PreOrder = nullptr, *Btn_NextOrder = nullptr,
                *GroupBtn = nullptr, *SendGroupBtn = nullptr, *StrategyClearBtn = nullptr,
                *SaveBtn = nullptr, *LoadBtn = nullptr, *InsertBtn = nullptr,
                *DeleteBtn = nullptr;
    QTabWidget* SelectionPageControl = nullptr;
    QWidget *GeneralTabSheet = nullptr, *StopTabSheet = nullptr, *ScheduleTabSheet = nullptr,
            *AlgoTabSheet = nullptr, *TWAPTabSheet = nullptr;
    rt::TRadioGroup* GenerRadioGroup = nullptr;
    QComboBox *TypeComboBox = nullptr, *GTTypeComboBox = nullptr,
              *GroupTypeComboBox = nullptr, *cbstragegy = nullptr, *cbglv = nullptr;
    QDateEdit *ActYearPicker = nullptr, *GTPicker = nullptr;
    QTimeEdit *ActTimePicker = nullptr, *StartTimePicker = nullptr, *EndTimePicker = nullptr,
              *StartTimePickerTWAP = nullptr, *EndTimePickerTWAP = nullptr;
    QRadioButton *rbTimeInteval = nullptr, *rbSlices = nullptr;
    QSpinBox *seTimeInteval = nullptr, *seSlices = nullptr;
    rt::TTreeGrid* GroupFlyGrid = nullptr;
    QMenu* GroupPopupMenu = nullptr;
    QAction *AddAction = nullptr, *InsertAction = nullptr, *deleteAction = nullptr,
            *changeFontAction = nullptr;
    // The hint over an incomplete row: shown after the mouse rests on it, hidden again later.
    QLabel* RowHintWindow = nullptr;
    rt::ClockTimer *RowHintTimer = nullptr, *RowHintHideTimer = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The colour of the side that is down on the single-order page, else the neutral one.
    rt::TColor sideColour() const;
    void paintTicket();
    void buildControls();
    void buildOptionTabs();
    void buildStrategyPage();
    void takeRows(GroupStrategyFile::TStrategyRows& read);
    void releaseSymbol();
    void copyIn(const TzubOrder& order);
    void fillGoodTillList();
    void takeSpreadTable(const QString& tableId);
    // The stop box's and the order type's enabling rules, without touching any value.
    void applyStopAndTypeRules();
    void symbolData(void* item);
    bool writeOptions(int& f40, int& f489, double& price1, QString& algo, QString& expiry,
                      QString& gtcInfo, double price, double qty);
    int currentTab() const;
    QString key(const QStringList& keys, const QComboBox* box) const;
    QString key(const QStringList& keys, const rt::TRadioGroup* group) const;
    void selectKey(const QStringList& keys, QComboBox* box, const QString& key);
    void selectKey(const QStringList& keys, rt::TRadioGroup* group, const QString& key);
    void paintColour(rt::TColor colour);
    void showEnhancedStopFields(bool on);
    void applyMaxQuantity(TsubItem* item);
    void orderTypeChosen();
    QDate today() const;
    void setCaptionText();
    QString nextKey();
    void warn(const QString& text);
    TGroupOrderInfo* selectedRow() const;
    void showNewOrderLine();
    void rowHintMoved(QPoint pos);
    void showRowHint();
    void hideRowHint();

    class TRootNode;
    std::unique_ptr<TRootNode> m_root;
    // The code box's drop-down lists the group of the code's underlying; "HSI" is held from
    // set-up so that it is at hand the first time.
    std::unique_ptr<TSymbolGroupDropDown> m_symbolGroups;
    TsubItem* m_item = nullptr;
    // Keeps the symbol from the views that follow the entry until the market knows it.
    TEntrySymbolGate m_symbolGate;
    bool m_inited = false;
    QString m_lastAccount;
    bool m_namedActive = false;  // this ticket was the active entry once
    rt::TColor m_shownColor = rt::clNone;
    int m_sizedPage = 0;    // the page whose size the host has
    QString m_hintRowKey;   // the row under the mouse
    QPoint m_hintPos;       // where the mouse rests, in the grid's viewport
    std::vector<TNotifyHandle> m_handles;
    TNotifyHandle m_spreadHandle;
    QMetaObject::Connection m_pageChange;
    QList<rt::TAction*> m_keyActions;
};
