/*
 * Declares an order ticket whose fields are keyed items, each shown as a row of panes held in
 * FRows. The item lists say which keys are in use, while the pane pointers give the entry methods
 * direct access to the same fields. Whether the side is a field of the ticket depends on the
 * active items, so SidePresent asks that list and not the panes. The virtual group near the top is
 * what a derived ticket replaces, and the rest is shared by both.
 */
#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QDate>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QVBoxLayout;
class TCPane;
class TCRow;
class TLabelPane;
class TCheckBoxPane;
class TPriceInputPane;
class TQuantityInputPane;
class TAccountInputPane;
class TSymbolInputPane;
class TComboboxPane;
class TeButtonPane;
class TEditPane;
class TOpenClosePane;
class TPrincipalPane;
class TColorButtonPane;
class TDateTimePickerPanePane;
class TsubItem;
class TsubMgr;
class TzubOrder;
namespace rt {
class TAction;
}

// The ticket users arrange themselves: every field is an item with a fixed key and a row of
// panes; the ticket shows the rows of the chosen items in the chosen order. In grid mode the
// side is a Buy/Sell list like any other field, in generic mode two large toggle buttons.
// A locked field keeps its value through clearing and copies, and only locked fields go
// into the ticket's layout.
class TKx2CustomEntry : public TFrameKx2Base {
    Q_OBJECT
public:
    using TPlaceOrderEvent = std::function<bool(QObject* sender, TzubOrder* order)>;

    explicit TKx2CustomEntry(QWidget* owner = nullptr);
    // Must be defined where TCRow is a complete type: it is only declared here, and destroying the
    // unique_ptr rows needs its full definition.
    ~TKx2CustomEntry() override;

    // --- view operations ---
    QList<TZubButton*> GetZubButton() override;
    QString GetFrameName() const override { return QStringLiteral("CustomEntry"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override;
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override;
    QByteArray GetLayoutData() override;
    // Since the layout carries only locked fields, loading back what GetLayoutData gave does not
    // bring back an unlocked one. With the account locked and the price not, the account returns
    // and the typed price does not.
    void SetLayoutData(const QByteArray& data) override;
    QList<rt::TAction*> GetActionList() override { return actionListKeyboard; }
    QString GetRequireEntitlement() const override { return QStringLiteral("CustomizedOrderEntry"); }
    bool GetIsVisible() const override;
    bool GetIsLoop() const override { return true; }
    bool GetIsGlobalShortCut() const override { return false; }
    void ProcessActivateEvent(QObject* sender) override;
    void ProcessDeactivateEvent(QObject* sender) override;
    // Starts from NewTicket, so a derived ticket that does not override that method would be
    // cloned as a plain TKx2CustomEntry. NewTicket passes no owner, so the new ticket begins with
    // a null one.
    TFrameKx2Base* Clone() override;
    void ProcessExecuteShortcut(int actionId) override;

    // --- what the repo ticket replaces ---
    virtual void InitialComponent();
    // Being virtual, the methods of this group do not reach a derived override while this class's
    // constructor runs; C++ calls the version here instead.
    virtual void InitialItemList(const QString& itemText);
    virtual void ReceiveSymbol(TsubItem* item);
    virtual void SubmitBtnClick(QObject* sender);
    virtual double QueryPosition(const QString& account, const QString& symbol);
    // The caller owns the order and needs the full definition of TzubOrder to let it go.
    // FPlaceOrder takes a plain pointer, so handing the order over does not release it from the
    // unique_ptr.
    virtual std::unique_ptr<TzubOrder> GetOrder();
    // A new, empty ticket of the class (Clone's first step).
    virtual TKx2CustomEntry* NewTicket() const { return new TKx2CustomEntry; }

    // --- layout ---
    void InitialFrame();
    void RefreshUI();
    void SetItems();
    void ResetComponent();
    void UpdateColor();
    void SetBackgroundColor(rt::TColor colour);
    void SetIsActive(bool active);
    void DoZubButtonClick();
    void OnZubButtonClick(TZubButton* button);
    void processCustomizeTicket(QObject* sender, const QString& mode, const QStringList& items);
    void handleSaveRunTimeLayoutBtnClick(TZubButton* button);
    void updateEntryPreference();
    // Matches the whole key and its case: with "Side" in the list, "side" gives false. A row in
    // FRows does not make its item active.
    bool IsActiveItem(const QString& key) const { return FActiveItems.contains(key); }
    bool SidePresent() const { return IsActiveItem(QStringLiteral("Side")); }
    TCRow* Row(const QString& key) const;

    // --- entry ---
    void AcctLockClick();
    void AccountExit();
    void SetAccount(const QString& account);
    void ShowAccountName();
    void UpdateAccount(TObjectRef event);
    void SymbolExit();
    static QString GetValidSymbol(const QString& text);
    QString GetSymbolName(TsubItem* item) const;
    void PriceChange();
    void QuantityChange();
    void ShowAmount();
    void OrderTypeChange();
    void ConditionChange();
    void ResetOrderTypeEnabled(bool goodTill);
    void ResetOptionsEnabled(bool goodTill);
    void DateTimePickerCloseUp();
    void DateTimePickerExit();
    void SetPrincipalType();
    void ShowMaxSellQty();
    // Not virtual, unlike QueryPosition, so a derived ticket can replace the position query but
    // not this one.
    double QueryMaxBuyQty(const QString& account, const QString& symbol);
    void UpdateMaxSellQty(TObjectRef object);
    void BuyBtnClick();
    void SellBtnClick();
    void BuySellSideChange();
    void StopPriceLockClick();
    void ClearBtnClick();
    void RecallBtnClick();
    void CopyOrder(TzubOrder* order);
    void ExecuteShortCutAction(rt::TAction* action);
    void JumpFocus(const QString& item);
    int GetAutoTrigger(TzubOrder& order);
    void SetNeedCalcMode(bool confirm);
    void updateMessagePopupPref();
    void HandleAddOrderAfterCalc(TObjectRef item);

    // --- fields ---
    QWidget* container = nullptr;
    QVBoxLayout* containerLayout = nullptr;
    TZubButton* FShowExtraBtn = nullptr;
    TZubButton* FSaveTemplateBtn = nullptr;
    QStringList FConfiguredItems, FActiveItems, FMandatoryItems, FT1Markets;
    QString FMode = QStringLiteral("GridMode");
    // Owns the rows, so erasing or overwriting an entry destroys the row and leaves pointers to it
    // dangling; move it to FRetiredRows first. The map is sorted by key, so walking it gives
    // "Account" before "Side" whatever order the user chose. The display order has to come from
    // the item lists.
    std::map<QString, std::unique_ptr<TCRow>> FRows;
    // Rows taken out of the dictionary by a variant, kept until the ticket goes.
    std::vector<std::unique_ptr<TCRow>> FRetiredRows;
    TsubItem* FSymbolItem = nullptr;
    QString FSymbolNameLanguage;
    rt::TColor FBuyColor = 0, FSellColor = 0, FNormalColor = 0, FInactiveColor = 0;
    bool FActive = false;
    bool FKeepColorInactive = false;
    QStringList FPrincipalMarkets;
    bool FCustomerTypeG = false;
    bool FInternetMode = false;
    bool FIncludeSI = false;
    // Empty until assigned, and calling an empty std::function throws, so test it first.
    TPlaceOrderEvent FPlaceOrder;
    int FAmountPrecision = 2;
    QString FPrevAccount, FRegisteredAccount;
    bool FAutoRoundDownMaxQty = false;
    bool FGoodTillFilter = false;
    bool FConfirmPlacing = false;
    bool FCalculateMode = false;
    QString FIdentifyID;
    bool FClearOrd = false, FEnhanceClear = false;
    bool FManualDisabled = false, FManualMarket = false;
    int FLayoutHeight = 0;
    // The side starts at -1 but the other two at 0, so a reset has to give each its own value.
    int FSavedSide = -1, FSavedOpenClose = 0, FSavedPrincipal = 0;
    // Which call the submit is bound to: 1 place, 2 calculate first.
    int FBinding = 0;

    // The panes the entry works with.
    TAccountInputPane* paneAccount = nullptr;
    // Null until the components are built, like the other pane pointers. A lock box belongs to the
    // pane of the same field: while lockAccount is ticked, clearing leaves paneAccount as it is.
    TCheckBoxPane* lockAccount = nullptr;
    TSymbolInputPane* paneSymbol = nullptr;
    TCheckBoxPane* lockSymbol = nullptr;
    TPriceInputPane* panePrice = nullptr;
    TCheckBoxPane* lockPrice = nullptr;
    TQuantityInputPane* paneQty = nullptr;
    TCheckBoxPane* lockQty = nullptr;
    TComboboxPane* paneOrderType = nullptr;
    TCheckBoxPane* lockOrderType = nullptr;
    TComboboxPane* paneCondition = nullptr;
    TCheckBoxPane* lockCondition = nullptr;
    TComboboxPane* paneSide = nullptr;
    TCheckBoxPane* lockSide = nullptr;
    TeButtonPane* paneSubmit = nullptr;
    TEditPane* paneMaxSell = nullptr;
    TEditPane* paneRefID = nullptr;
    TCheckBoxPane* lockRefID = nullptr;
    TEditPane* paneAmount = nullptr;
    TCheckBoxPane* checkStop = nullptr;
    TPriceInputPane* paneStopPrice = nullptr;
    TeButtonPane* paneClear = nullptr;
    TeButtonPane* paneRecall = nullptr;
    TCheckBoxPane* checkShortSell = nullptr;
    TCheckBoxPane* checkManual = nullptr;
    TOpenClosePane* paneOpenClose = nullptr;
    TPrincipalPane* panePrincipal = nullptr;
    // The generic mode's counterpart of paneSide, so code that reads or sets the side has to allow
    // for both forms.
    TColorButtonPane* paneBuy = nullptr;
    TColorButtonPane* paneSell = nullptr;
    TLabelPane* paneAccountName = nullptr;
    TLabelPane* paneSymbolName = nullptr;
    TDateTimePickerPanePane* paneDate = nullptr;

    // Holds plain pointers, so clearing the list does not delete the actions.
    QList<rt::TAction*> actionListKeyboard;

protected:
    // Qt calls this only for objects on which the ticket was installed as a filter. Returning true
    // stops the event before the watched object sees it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Builds the row of a key from its panes and keeps it.
    TCRow* AddRow(const QString& key, TCPane* left, TCPane* middle, TCPane* right);
    void RemoveSymbolListener();
    bool Locked(TCheckBoxPane* box) const;
    QString AccountText() const;
    QString SymbolText() const;
    QString ConditionText() const;
    QString OrderTypeText() const;
    // The keyboard actions of the ticket's category, with their tags from firstTag on.
    void MakeActions(const QString& category, int firstTag, bool repo);

    // Members are destroyed in reverse order of declaration, so the handles go before the rows and
    // lists above. Moving them up would keep them alive while the rows are destroyed.
    std::vector<TNotifyHandle> FHandles;
    TNotifyHandle FSelectionHandle, FSpreadHandle, FOrderListHandle, FRiskHandle,
        FAccountHandle;
    TsubItem* FListening = nullptr;
    // Does not keep the manager alive. Lock it and check the result before relying on FListening,
    // which is a plain pointer and cannot tell when its item has gone. The shared object is itself
    // a pointer, so reaching the manager takes two dereferences.
    std::weak_ptr<TsubMgr*> FListeningOwner;
    // True in every new ticket, including those from NewTicket, until code clears it.
    bool FPrototype = true;
};
