#pragma once

#include <QColor>
#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TAccountEdit;
class TexchOrder;
class TzubOrder;
class TzubTrade;
namespace rt {
class TStringGrid;
}
namespace Fennick {
class TColorCombobox;
}

// "Reject Order Form": a reason picked from the broker's list (Chinese or English) or typed,
// appended to the order's remark.
class TRejectOrder : public QDialog {
    Q_OBJECT
public:
    explicit TRejectOrder(QWidget* owner = nullptr);
    ~TRejectOrder() override;
    void LoadOrder(const TzubOrder* order);
    void LoadReasons(int language);
    void bRejectClick();
    TzubOrder* Order() const { return m_order.get(); }
    int Language = 1;
    std::function<bool(void* sender, TzubOrder* order)> OnReject;

    QRadioButton* rbChinese;
    QRadioButton* rbEnglish;
    QListWidget* lbReasons;
    QLineEdit* eReasons;
    QPushButton* bReject;
    QPushButton* bCancel;

private:
    std::unique_ptr<TzubOrder> m_order;
    bool m_callbackSet = false;
};

// "Pass Order to Another": the orders in a grid and the user who receives them.
class TOrderPassRunnerForm : public QDialog {
    Q_OBJECT
public:
    explicit TOrderPassRunnerForm(QWidget* owner = nullptr);
    void LoadOrders(const QList<TzubOrder*>& orders);
    // New copies (the caller owns them) marked PASS for the chosen user.
    QList<TzubOrder*> GetPassOrders() const;

    rt::TStringGrid* gridOrders;
    Fennick::TColorCombobox* cbTargetUser;
    QPushButton* bOK;
    QPushButton* bCancel;

private:
    QList<TzubOrder*> m_orders;
};

// The order summary and the account edit both allocation dialogs show.
class TAllocationDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit TAllocationDialogBase(bool transfer, QWidget* owner = nullptr);
    void LoadOrder(TzubOrder* order);
    void eNewAccountExit();
    // The typed account when the session knows it and may trade it; a message otherwise.
    bool AcceptedAccount(QString& account);

    QLabel *lbOrderNum, *lbAccount, *lbSymbol, *lbPrice, *lbQuantity, *lbSide;
    TAccountEdit* eNewAccount;
    QLabel* lbNewAccount;
    QPushButton* butAdjust;
    QPushButton* butCancel;

protected:
    TzubOrder* m_order = nullptr;
};

// "Order Allocation": the order moved to a new account, marked with its PTA chain.
class TOrderAllocationForm : public TAllocationDialogBase {
    Q_OBJECT
public:
    explicit TOrderAllocationForm(QWidget* owner = nullptr);
    std::unique_ptr<TzubOrder> BuildAllocationOrder(const QString& account) const;
    void AdjustAccountClick();
    std::function<bool(void* sender, TzubOrder* order)> OnAllocate;
};

// "Order Allocation" of a void and transfer: the allocation voided, then the order placed
// for the destination account on the transfer exchange.
class TVoidOrderAllocationForm : public TAllocationDialogBase {
    Q_OBJECT
public:
    explicit TVoidOrderAllocationForm(QWidget* owner = nullptr);
    void butAdjustClick();
    QString TransferExchange = QStringLiteral("ORVO");
    std::function<bool(void* sender, TzubOrder* order)> OnVoid, OnPlaceTransfer;
    // Answers the "Confirm?" box (OrderMessageDlg unless a test sets it).
    std::function<int(const QString& text)> Confirm;
};

// "Change Exchange Order": a lower quantity for one exchange order.
class TChangeExchOrder : public QDialog {
    Q_OBJECT
public:
    explicit TChangeExchOrder(QWidget* owner = nullptr);
    ~TChangeExchOrder() override;
    void LoadOrder(const TexchOrder* exchOrder);
    void OnSymbolData();
    void OKBtnClick();
    qint64 LotSize() const { return m_lot; }
    qint64 MaximumQty() const { return m_max; }
    std::function<bool(void* sender, TexchOrder* exchOrder)> OnChangeExch;
    // The scheme's colours: ground, figures, buttons and captions.
    void ApplyColors();

    QLineEdit* FExchNumEdit;
    QLineEdit* FCurrentPrice;
    QLineEdit* FCurrentQty;
    QLineEdit* FReduceQty;
    QPushButton* OKBtn;
    QPushButton* CXLBtn;

private:
    void setGround(const QColor& colour);

    std::unique_ptr<TexchOrder> m_order;
    QString m_symbol;
    qint64 m_lot = 1000, m_max = 0, m_current = 0;
};

// The quantity and price part both Orvo amend dialogs share.
class TOrvoAmendBase : public QDialog {
    Q_OBJECT
public:
    explicit TOrvoAmendBase(QWidget* owner = nullptr);
    // Reads the quantity; false (after its message) when it is not acceptable.
    bool ReadQty(double& qty) const;
    void setupSymbol(const QString& symbol);
    bool DecimalQty = false;

    QLabel* NoValuelbl;
    QLineEdit* QtyEdt;
    QLineEdit* PriceEdt;
    QPushButton* okbtn;
    QPushButton* resetbtn;
    QPushButton* cancelbtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "Trade Amendment": cancel a trade, or amend its quantity and price.
class TorvoTradeAmendForm : public TOrvoAmendBase {
    Q_OBJECT
public:
    explicit TorvoTradeAmendForm(QWidget* owner = nullptr);
    ~TorvoTradeAmendForm() override;
    // Prepares the dialog for the trade; the caller shows it.
    bool LoadTrade(const QString& kind, const TzubTrade* trade);
    void okbtnClick();
    void resetbtnClick();
    bool AmendRequested = false, CancelRequested = false;
    std::unique_ptr<TzubTrade> AmendTrade;
    QRadioButton* TradeCancelRbtn;
    QRadioButton* TradeAmendRbtn;
    QWidget* TypeRow;
};

// "Order Amendment": a manual trade against an exchange order.
class TORVOOrderAmendForm : public TOrvoAmendBase {
    Q_OBJECT
public:
    explicit TORVOOrderAmendForm(QWidget* owner = nullptr);
    ~TORVOOrderAmendForm() override;
    bool LoadExchOrder(const QString& kind, const TexchOrder* exchOrder);
    void okbtnClick();
    void resetbtnClick();
    bool ManualTradeRequested = false;
    std::unique_ptr<TexchOrder> AmendOrder;
    QRadioButton* ManualTradeRbtn;
};
