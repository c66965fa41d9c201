#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TzubOrder;

// The small change dialog of an order: its number, symbol and side, and the price and the
// quantity to change. Change hands the dialog's own copy, carrying the new price and
// quantity, to OnChangeOrder; the dialog closes only when that sent the change.
class TChangeOrderFormBase : public QDialog {
    Q_OBJECT
public:
    explicit TChangeOrderFormBase(QWidget* parent = nullptr);
    ~TChangeOrderFormBase() override;

    // Copies the order; focus 0 selects the price, 1 the quantity.
    void LoadOrder(const TzubOrder* order, int focus);
    void SetModalMode(bool modal) { m_modal = modal; }
    bool ModalMode() const { return m_modal; }

    std::function<bool(void* sender, TzubOrder* order)> OnChangeOrder, OnCancelOrder;

    void btnChangeClick();
    void btnCancelOrderClick();

    QLabel* lbOrderNo;
    QLabel* lbSymbol;
    QLabel* lbSide;
    QLineEdit* ePrice;
    QLineEdit* eQuantity;
    QPushButton* btnChange;
    QPushButton* btnCancelOrder;
    QPushButton* btnClose;

private:
    std::unique_ptr<TzubOrder> m_order;
    bool m_modal = true;
};
