#pragma once

#include <QDialog>

class QLabel;
namespace Fennick {
class TColorCombobox;
class TeButton;
}  // namespace Fennick

// Picks the trader an order is handed to, from a fixed list.
class TTransfertoForm : public QDialog {
    Q_OBJECT
public:
    explicit TTransfertoForm(QWidget* owner = nullptr);

    // A comma list; an empty text leaves the list as it is.
    void SetTraders(const QString& commaText);
    QString GetTrader() const;
    void btnOKClick();
    // The colours of the scheme named by Preference Color.
    void LoadColors();

    using TColorCombobox = Fennick::TColorCombobox;
    using TeButton = Fennick::TeButton;

    QWidget* pnlTrader = nullptr;
    QWidget* pnlBtns = nullptr;
    QLabel* lblTrader = nullptr;
    TColorCombobox* cmbTrader = nullptr;
    TeButton* btnOK = nullptr;
    TeButton* btnCancel = nullptr;
};
