#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

// Picks the trader an order is handed to, from a fixed list.
class TTransfertoForm : public QDialog {
    Q_OBJECT
public:
    explicit TTransfertoForm(QWidget* owner = nullptr);

    // A comma list; an empty text leaves the list as it is.
    void SetTraders(const QString& commaText);
    QString GetTrader() const;
    void btnOKClick();

    QComboBox* cmbTrader = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
