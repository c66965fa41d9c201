/*
 * Declares the entry frame for working part of a client order and the dialog that holds it.
 * LoadOrder brings an order in, the click and change handlers react to the dealer, and the work
 * order goes out through a callback. The frame owns that work order. The dialog keeps its own mode
 * flags and fixed values beside the frame's, and has callbacks of the same signatures.
 */
#pragma once

#include <QDialog>
#include <QFrame>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAccountEdit;
class TzubOrder;
namespace Fennick {
class TColorCombobox;
}

// The work entry: out of a client order the server holds, a slice (a quantity at a price)
// that the dealer sends on to the market or hands to Orvo. Quantities are 64-bit; the
// fields show at most 2,100,000,000.
class TOrderWorking : public QFrame {
    Q_OBJECT
public:
    explicit TOrderWorking(QWidget* owner = nullptr);
    // Defined out of line because m_work holds a TzubOrder that is only forward declared here;
    // deleting it needs the complete type.
    ~TOrderWorking() override;

    void LoadOrder(const TzubOrder* order, int focusField);
    void SetLockMode(bool value);
    void SetOddLotMode(bool value);
    void ClearEntry();
    void PrepareWorkOrder();
    void FillWorkOrder();
    void RefreshInvestorIDs();

    // These handlers are plain members, not slots, so connect them by member pointer or lambda; a
    // string-based SLOT() would not find them.
    void FSubmitClick();
    void FClearClick();
    void FPriceEditExit();
    void FQuantityEditChange();
    void PercentageChange();
    void cFixedPriceClick();
    void cFixedQtyClick();
    void cFixedPercentageClick();
    void OnSymbolData();

    // An unset std::function throws std::bad_function_call when called, so test each callback
    // before use.
    std::function<bool(QObject* sender, TzubOrder* workOrder)> OnSubmitWork;
    std::function<void(bool ticked, int kind, double value)> OnFixedValueChange;
    // An int is wide enough for what the field can show: 2,100,000,000 is below the int limit of
    // 2,147,483,647.
    std::function<void(bool ticked, int qty)> OnFixedQtyChange;
    std::function<void(bool shown)> OnInvestorIDShown, OnRouteShown;

    // The pointer is borrowed: it is null while m_work is empty and dangles once m_work is
    // replaced or the frame is destroyed.
    TzubOrder* WorkOrder() const { return m_work.get(); }
    qint64 LotSize() const { return m_lot; }
    qint64 QuantityValue() const;
    double PriceValue() const;
    double PercentageValue() const;
    void SetQuantityValue(qint64 qty);

    double BaseQty = 0;
    double EnteredPrice = 0;
    QString WorkMode;
    bool LockMode = false;
    bool OddLotMode = false;

    // The widget pointers have no initialisers, so the constructor must set them before anything
    // reads them.
    TAccountEdit* FAccountEdit;
    QLineEdit* FOrderNumEdit;
    Fennick::TColorCombobox* FOrderSideCBBox;
    QLineEdit* FSymbolEdit;
    QCheckBox* FPriceCbx;
    QLineEdit* FPriceEdit;
    QCheckBox* cFixedPrice;
    QLineEdit* AvailableQty;
    QLineEdit* FQuantityEdit;
    QCheckBox* cFixedQty;
    QLineEdit* Percentage;
    QCheckBox* cFixedPercentage;
    Fennick::TColorCombobox* cbOrdType;
    Fennick::TColorCombobox* cbCondition;
    Fennick::TColorCombobox* cbOrderRoute;
    QLabel* lblCCOGInvestorID;
    Fennick::TColorCombobox* cmbCCOGInvestorID;
    QCheckBox* WorktoORVOcbx;
    QLabel* WorktoORVOLabel;
    QPushButton* FSubmit;
    QPushButton* FClear;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showQuantity(qint64 qty);
    void listen(const QString& symbol);
    void unlisten();
    std::unique_ptr<TzubOrder> m_work;
    QString m_symbol;
    qint64 m_available = 0;
    qint64 m_lot = 1000;
    bool m_guard = false;
    bool m_priceTyped = false;
    QString m_orderInvestorId, m_childInvestorId;
    bool m_investorMode = false;
};

// The modal "Order Working" dialog around the work entry.
class TWorkingForm : public QDialog {
    Q_OBJECT
public:
    explicit TWorkingForm(QWidget* owner = nullptr);

    void SetOddLotMode(bool value);
    void LoadOrder(const TzubOrder* order, int focusField);
    void SetLockMode(bool value);
    // The six fixed-value setters only store; calling one does not by itself change a check box or
    // field in Frame.
    void SetFixedPrice(bool on) { FixedPrice = on; }
    void SetFixedPriceValue(double v) { FixedPriceValue = v; }
    void SetFixedQty(bool on) { FixedQty = on; }
    void SetFixedQtyValue(int v) { FixedQtyValue = v; }
    void SetFixedPercentage(bool on) { FixedPercentage = on; }
    void SetFixedPercentageValue(double v) { FixedPercentageValue = v; }
    void FormShow();

    TOrderWorking* Frame;
    // Separate from the frame's members of the same names, so assigning one side leaves the other
    // as it was.
    QString WorkMode;
    bool LockMode = false, OddLotMode = false;
    bool FixedPrice = false, FixedQty = false, FixedPercentage = false;
    double FixedPriceValue = 0, FixedPercentageValue = 0;
    int FixedQtyValue = 0;
    bool RouteShown = false, InvestorIDShown = false;
    std::function<bool(QObject* sender, TzubOrder* workOrder)> OnWork;
    std::function<void(bool ticked, int kind, double value)> OnFixedValueChange;
    std::function<void(bool ticked, int qty)> OnFixedQtyChange;

protected:
    void showEvent(QShowEvent* event) override;
};
