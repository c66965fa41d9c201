#pragma once

#include <QDialog>

#include <functional>

class QLabel;

namespace Fennick {
class TColorButton;
class TColorEdit;
}  // namespace Fennick

// A one-field dialog naming a product: typed, or fetched from the product tree picker.
class TInputProductId : public QDialog {
    Q_OBJECT
public:
    explicit TInputProductId(QWidget* owner = nullptr);

    void btnIdClick();
    void HandleSelectSymbolEvent(const QString& text);
    void btnOKClick();
    void btnCancelClick();
    void updateColor();

    QLabel* lbID = nullptr;
    Fennick::TColorEdit* eId = nullptr;
    Fennick::TColorButton* btnOK = nullptr;
    Fennick::TColorButton* btnCancel = nullptr;
    Fennick::TColorButton* btnId = nullptr;
    std::function<void(const QString& id)> OnSelectSymbol;

protected:
    void showEvent(QShowEvent* event) override;
};
