#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;
class TFormatter;
class TPriceEntryEdit;
class TQuantityEdit;
class TzubOrder;
namespace Fennick {
class TColorEdit;
}  // namespace Fennick

// "Work Order Calculation": for one partly filled order, the price its remainder must fetch
// for the whole order to average the target price the dealer types.
class TCalfrm : public QDialog {
    Q_OBJECT
public:
    explicit TCalfrm(QWidget* parent = nullptr);
    ~TCalfrm() override;

    // Decimals of the fill price; set before LoadOrder.
    int precision = 6;
    void LoadOrder(TzubOrder* order);
    // The required leave price of the target in TP; a failure leaves LPrice as it was.
    void calbtnClick();
    void ApplyColors();

    QWidget* Panel1 = nullptr;
    Fennick::TColorEdit* Ordernum = nullptr;
    Fennick::TColorEdit* Symbol = nullptr;
    Fennick::TColorEdit* Orderside = nullptr;
    TQuantityEdit* quantity = nullptr;
    TQuantityEdit* fillqty = nullptr;
    TPriceEntryEdit* fillprice = nullptr;
    TQuantityEdit* Lqty = nullptr;
    TPriceEntryEdit* TP = nullptr;
    TPriceEntryEdit* LPrice = nullptr;
    QPushButton* calbtn = nullptr;

private:
    TzubOrder* m_order = nullptr;
    TFormatter* m_formatter = nullptr;
    QList<QLabel*> m_labels;
};
