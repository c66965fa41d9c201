/*
 * Declares an order ticket with two sides, numbered 0 and 1. The same number picks a side's
 * controls in m_leg, its symbol gate, its price flag, its shown price and its delta, so these
 * arrays must be kept in step. Handlers for market data and clicks exist once per side because
 * they receive no side number, while the private helpers that work on one side take it as an
 * argument. Orders and the requests for account status, order book and web statement leave through
 * std::function members, which are empty until somebody assigns them.
 */
#pragma once

#include "ChangeNotifier.h"
#include "EntrySymbolGate.h"
#include "FrameKx2Base.h"
#include "OrderEntryShared.h"

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class TAccountEdit;
class TOpenCloseSelect;
class TPriceEntryEdit;
class TPrincipalSelect;
class TQuantityEdit;
class TSymbolHistoryEdit;
class TsubItem;
class TsubList;
// Only declared here, which is enough for a unique_ptr in a signature; code that lets the result
// of BuildOrder be destroyed must include the full type.
class TzubOrder;
namespace rt {
class TAction;
}
namespace Fennick {
class TColorButton;
class TColorCheckBox;
class TColorCombobox;
class TColorGroupBox;
class TeButton;
}  // namespace Fennick

// The floating entry: a buy leg and a sell leg whose prices follow the market. Each leg takes
// its price from a source of its symbol's market data (last, a bid or ask level, high, low,
// open) moved by a number of ticks, and B or S sends that leg as a limit order at the price
// shown through OnPlaceOrder (the order action service).
class TKx2FloatingEntryFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2FloatingEntryFrm(QWidget* owner = nullptr);
    ~TKx2FloatingEntryFrm() override;

    QString GetFrameName() const override { return QStringLiteral("FloatingEntry"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    QString GetRequireEntitlement() const override { return QStringLiteral("FloatingOrderEntry"); }
    bool GetIsVisible() const override;
    // Several of these tickets may be open together, so state that belongs to one ticket must stay
    // in its members and not in statics.
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 406, 286); }
    QList<TZubButton*> GetZubButton() override { return {}; }
    QList<rt::TAction*> GetActionList() override { return actionListKeyboard; }
    bool GetIsLoop() const override { return true; }
    bool GetIsGlobalShortCut() const override { return false; }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void ProcessActivateEvent(QObject* sender) override;
    void ProcessDeactivateEvent(QObject* sender) override;
    void ProcessExecuteShortcut(int actionId) override;
    // CreateView is static, so the new ticket takes nothing over from the one it is cloned from:
    // no symbol, price or fixed box.
    TFrameKx2Base* Clone() override { return CreateView(); }

    static TKx2FloatingEntryFrm* CreateView();
    void InitEntry();
    void BindPlaceOrder(bool confirm);
    void LoadTicketPreferences();

    // The market-data attribute of a price-type item; -1 for no selection.
    static int GetPriceAttribute(int itemIndex);

    // Legs: 0 buy, 1 sell.
    void ConfirmSymbol(int leg);
    // The sender is untyped and no leg is passed, so the buy and the sell side need a method each
    // to know which prices to update.
    void UpdateBuyPrice(void* sender);
    void UpdateSellPrice(void* sender);
    void ApplyBuySymbolInfo(void* sender);
    void ApplySellSymbolInfo(void* sender);
    void UpdateLotSizeAndMaxQty();
    void bBuyClick();
    void bSellClick();
    void SubmitOrder();
    std::unique_ptr<TzubOrder> BuildOrder();
    void FocusAfterSubmit(bool buy);
    void SymbolDropDown(int leg);
    void OnSymbolGroupLoaded(void* sender);
    // Whether the leg shows a price it can send.
    bool HasPrice(int leg) const { return m_priceKnown[leg]; }
    // Writes the legs' prices into their edits now (else at the next turn of the loop).
    void ShowPrices();

    // Account, desktop links and keys.
    void SetAccount(const QString& account);
    void eAccountExit();
    void OnGlobalAccountSelected();
    void OnGlobalSymbolSelected();
    void OnAccountNameUpdate(TObjectRef object);
    void CopyOrder(const TzubOrder& order);
    void ExecuteShortCutAction(rt::TAction* action);
    void sbtnAcctStatusClick();
    void btnDisplayOrdBokClick();
    void btnWebStatementClick();
    void ApplyTicketColors();
    void SetFrameColor(unsigned colour);
    unsigned BuyColor() const { return m_buyColor; }
    unsigned SellColor() const { return m_sellColor; }
    // The colour the ticket's background shows now.
    unsigned ShownColor() const { return m_shownColor; }

    OrderEntryShared::TPlaceOrderEvent OnPlaceOrder;
    std::function<void(QObject* sender, bool show, const QString& account)> OnAccountStatus;
    std::function<void(const QString& account)> OnShowOrderBook;
    std::function<void(QObject* sender, const QString& url)> OnWebStatement;

    int Side = 0;
    bool BuyPressed = false, SellPressed = false;
    bool ShowErrors = false;
    bool Calculate = false;
    bool ConfirmPlaceOrd = false;
    bool AccountLocked = false;
    bool AutoRoundDownMaxQty = true;
    bool SyncSymbol = false;
    bool DisableEntryInacColor = false;
    int BondPriceDenominator = -1;
    int OrderEntryFocus = 0;
    QString LastLeg;
    QString WebStatement;

    // The control pointers below start as null, so code that can run before the controls are built
    // has to check them.
    QWidget *panelInput = nullptr, *panelBuy = nullptr, *panelSell = nullptr, *pnl3Btns = nullptr,
            *FBuySellPlan = nullptr;
    QLabel *lSymbol = nullptr, *lPrice = nullptr, *lQty = nullptr, *lSSymbol = nullptr,
           *lSPrice = nullptr, *lSQty = nullptr, *lbPriceType = nullptr, *lbDelta = nullptr,
           *lbSPriceType = nullptr, *lbSDelta = nullptr, *lBFAK = nullptr, *lBFOK = nullptr,
           *lSFAK = nullptr, *lSFOK = nullptr, *lbAccount = nullptr;
    TSymbolHistoryEdit *eBSymbol = nullptr, *eSSymbol = nullptr;
    TPriceEntryEdit *eBPrice = nullptr, *eSPrice = nullptr, *eBDelta = nullptr, *eSDelta = nullptr;
    TQuantityEdit *eBQty = nullptr, *eSQty = nullptr;
    Fennick::TColorCombobox *eBPriceType = nullptr, *eSPriceType = nullptr;
    Fennick::TColorCheckBox *cBFixedSymbol = nullptr, *cSFixedSymbol = nullptr,
                           *cBFixedPrice = nullptr, *cSFixedPrice = nullptr, *cBFixedQty = nullptr,
                           *cSFixedQty = nullptr, *cBFixPriceType = nullptr,
                           *cSFixPriceType = nullptr, *cBFAK = nullptr, *cBFOK = nullptr,
                           *cSFAK = nullptr, *cSFOK = nullptr, *cFixedAcct = nullptr;
    Fennick::TColorGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *gpAccount = nullptr;
    TAccountEdit* eAccount = nullptr;
    TPrincipalSelect* ePrincipalSelect = nullptr;
    TOpenCloseSelect* eOpenCloseSelect = nullptr;
    Fennick::TColorButton* sbtnAcctStatus = nullptr;
    Fennick::TeButton *bBuy = nullptr, *bSell = nullptr, *btnDisplayOrdBok = nullptr,
                      *btnWebStatement = nullptr;
    QList<rt::TAction*> actionListKeyboard;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One side's controls under common names, so that a helper can be written once and run for
    // either leg by its index. The pointers are plain ones: the struct neither deletes its
    // controls nor its item when it goes.
    struct Leg {
        TSymbolHistoryEdit* symbol = nullptr;
        Fennick::TColorCheckBox* fixedSymbol = nullptr;
        TPriceEntryEdit* price = nullptr;
        TQuantityEdit* qty = nullptr;
        Fennick::TColorCheckBox* fixedQty = nullptr;
        Fennick::TColorCombobox* priceType = nullptr;
        Fennick::TColorCheckBox* fixPriceType = nullptr;
        TPriceEntryEdit* delta = nullptr;
        Fennick::TColorCheckBox *fak = nullptr, *fok = nullptr;
        Fennick::TeButton* button = nullptr;
        TsubItem* item = nullptr;
        QString groupKey;
    };
    void buildControls();
    QWidget* buildLeg(int leg);
    void buildActions();
    void computePrice(int leg);
    void applySymbolInfo(int leg, TsubItem* item);
    void releaseItem(int leg);
    void submitLeg(int leg);
    void paint(unsigned colour);
    void showError(const QString& text);
    void setLegSymbol(int leg, const QString& symbol);
    void applyLegLayout(int leg, const QMap<QString, QString>& values);
    void ApplyOptionEntitlements();
    void copyPrice(int leg, int attribute, bool onlyWhenZero);
    void maxQuantity();
    TsubItem* liveItem(int leg) const;
    void showPriceLater();

    Leg m_leg[2];
    // Each leg's symbol reaches the views that follow the entry once the market knows it.
    TEntrySymbolGate m_symbolGates[2];
    // Kept apart from the price itself, because 0 is only the starting value of m_shownPrice and
    // cannot tell a missing price from a real one. HasPrice answers from this flag and indexes it
    // directly, so its leg must be 0 or 1.
    bool m_priceKnown[2] = {false, false};
    double m_shownPrice[2] = {0, 0};
    double m_delta[2] = {0, 0};
    bool m_showQueued = false;
    TsubList* m_groupList = nullptr;
    bool m_groupListening = false;
    bool m_syncing = false;
    unsigned m_buyColor = 0xC0C0FF, m_sellColor = 0xFFC0C0, m_ticketColor = 0xF0F0F0,
             m_inactiveColor = 0xE0E0E0, m_shownColor = 0;
    // Declared last, so these handles are destroyed before the other members are. Members added
    // below this line would already be gone when the handles are released.
    std::vector<TNotifyHandle> m_handles;
};
