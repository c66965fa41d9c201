#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TzubOrder;

// The charges the order server reported for an order, as received, or from 1000 up as a
// whole number with thousands separators. Nothing is computed here.
class TCommissionFrm : public QDialog {
    Q_OBJECT
public:
    explicit TCommissionFrm(QWidget* parent = nullptr);
    void ShowOrder(const TzubOrder* order);
    // A charge text as the box shows it: "N/A" when empty.
    static QString ChargeText(const QString& text);
    // The colours of the scheme named by Preference Color.
    void LoadColors();

    QLineEdit *eAccount, *eOrderNo, *eSymbol, *eside, *eqty;
    QLineEdit *mcomm, *mstamp, *mlevy, *minvlevy, *mccass, *mtax, *mtotal, *mtfee;
    QPushButton* btnok;
};
