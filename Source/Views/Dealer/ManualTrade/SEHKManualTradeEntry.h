#pragma once

#include "FennickSet.h"
#include "rtColor.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class TPriceEntryEdit;
class TQuantityEdit;
class TSymbolHistoryEdit;
class QPushButton;
class QWidget;
class TFrameKx2Base;
class TzubOrder;

// A drop-down of (caption, value) items whose Value is that of the chosen item; no choice
// reads as the list's default value.
class TManualValueSelect : public Fennick::TColorCombobox {
    Q_OBJECT
public:
    explicit TManualValueSelect(QWidget* owner = nullptr);
    virtual int Value() const;
    virtual void SetValue(int value);
    // The chosen item's English name, which a stored layout keeps whatever the language.
    QString LayoutText() const;
    // Chooses the item a stored layout names (its English name, or its shown one); false
    // when none matches.
    bool SetLayoutText(const QString& text);

protected:
    void setItems(const QList<QPair<QString, int>>& items, int noChoiceValue);
    int m_noChoice = 0;
};

// Trade type (43). The restricted list of a preopen booking offers "Preopen" and
// "Late Trade"; a late trade reads as 3 and travels as a flag bit.
class TManualTradeTypeSelect : public TManualValueSelect {
    Q_OBJECT
public:
    explicit TManualTradeTypeSelect(QWidget* owner = nullptr);
    void LoadItems(bool restricted);
    bool Restricted() const { return m_restricted; }
    bool IsLateTrade() const;
    void SetValue(int value) override;

private:
    bool m_restricted = false;
};

class THedgeTypeSelect : public TManualValueSelect {
    Q_OBJECT
public:
    explicit THedgeTypeSelect(QWidget* owner = nullptr);
};

class TShortSellTypeSelect : public TManualValueSelect {
    Q_OBJECT
public:
    explicit TShortSellTypeSelect(QWidget* owner = nullptr);
};

class TSettlementTypeSelect : public TManualValueSelect {
    Q_OBJECT
public:
    explicit TSettlementTypeSelect(QWidget* owner = nullptr);
};

// The principal of a manual trade: not specified, client or house (no RT).
class TManualPrincipalSelect : public TManualValueSelect {
    Q_OBJECT
public:
    explicit TManualPrincipalSelect(QWidget* owner = nullptr);
};

// The ticket with which a dealer reports a manual trade (the SELL side), a cross trade
// between two accounts of the firm, or books a reported BUY trade to a client account.
// It builds orders and hands them on through its events; it never sends anything itself.
class TKx2SEHKManualTradeEntryFrm : public QFrame {
    Q_OBJECT
public:
    explicit TKx2SEHKManualTradeEntryFrm(QWidget* owner = nullptr);
    ~TKx2SEHKManualTradeEntryFrm() override;

    void ClearEntry();
    // Loads a copy of an order of the order list for routing; the list's record is never
    // written.
    void LoadRouteOrder(void* sender, const TzubOrder* order);
    // A booking order (nullptr clears the entry); what is needed is copied during the call.
    void LoadBooking(const TzubOrder* order);
    void SetSide(int side);
    int Side() const { return m_side; }
    std::unique_ptr<TzubOrder> BuildOrder() const;
    void ApplyColors(const TFrameKx2Base& base);
    QString GetLayout() const;
    void SetLayout(const QString& text);
    QString GetAccount() const;
    void SetAccount(const QString& text);
    void RefreshAccountName();
    static QString Trim_0(const QString& text);
    // "%d%s" of the process id and the local time "ddhhnnsszzz".
    static QString NewCrossRef();
    QString BookingReference() const { return m_bookingRef; }
    TzubOrder* RoutedOrder() const { return m_routed.get(); }

    void bSubmitClick();
    void bClearClick();
    void chkCrossTradeClick();
    void TradeTypeChanged();
    void SyncBrokerField();
    void eCounterBrokerEditChange();
    void eAccountExit();
    void eSymbolExit();

    bool AutoCrossTrade = false;
    bool SyncSymbol = false;

    std::function<bool(void* sender, TzubOrder* order)> OnPlaceOrder;
    std::function<bool(void* sender, TzubOrder* buyOrder, TzubOrder* sellOrder)> OnPlaceCrossOrders;
    std::function<void()> OnClear;
    std::function<void(TzubOrder* order)> OnBookingPlaced;

    QWidget* pAccount = nullptr;
    QLabel* lAccount = nullptr;
    QLineEdit* eAccount = nullptr;
    QLabel* FAccountName = nullptr;
    TSymbolHistoryEdit* eSymbol = nullptr;
    TPriceEntryEdit* ePrice = nullptr;
    TQuantityEdit* eQuantity = nullptr;
    QLabel* lBroker = nullptr;
    QLineEdit* eCounterBroker = nullptr;
    TManualTradeTypeSelect* eType = nullptr;
    TShortSellTypeSelect* eShortSell = nullptr;
    QLabel* lHedge = nullptr;
    THedgeTypeSelect* eHedge = nullptr;
    TManualPrincipalSelect* ePrincipal = nullptr;
    TSettlementTypeSelect* eSettlement = nullptr;
    QLineEdit* eTradeNum = nullptr;
    QCheckBox* cbChecking = nullptr;
    QLabel* lblCrossTrade = nullptr;
    QCheckBox* chkCrossTrade = nullptr;
    QLabel* lBuySellSide = nullptr;
    QWidget* pAccountBuy = nullptr;
    QLineEdit* eAccountBuy = nullptr;
    QLabel* FAccountNameBuy = nullptr;
    QWidget* pOrderSide = nullptr;
    Fennick::TColorCombobox* cmbOrderSide = nullptr;
    QPushButton* bSubmit = nullptr;
    QPushButton* bClear = nullptr;

private:
    void build();
    void LockForBooking(bool preopen);
    void setFieldsEnabled(bool enabled);
    void submitRouted();
    double priceValue() const;
    int quantityValue() const;
    void refreshName(QLineEdit* edit, QLabel* label);
    void paintSide();

    int m_side = 1;
    QString m_bookingRef;
    std::unique_ptr<TzubOrder> m_routed;
    rt::TColor m_back = 0, m_buyBack = 0, m_sellBack = 0;
    bool m_coloured = false;
};
