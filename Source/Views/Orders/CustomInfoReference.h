#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
namespace Fennick {
class TColorCombobox;
class TColorEdit;
}  // namespace Fennick
class TzubOrder;

// The "Custom Information" dialog: a five-part reference attached to an order, stored as
// the order's attribute 486 (and the extra attribute the installation names) and shown as
// its user reference (74).
class TCustomInfoReference : public QDialog {
    Q_OBJECT
public:
    explicit TCustomInfoReference(QWidget* parent = nullptr);
    ~TCustomInfoReference() override;

    void ChangeOrderRef(const TzubOrder& order);
    void ResetValue(const QString& value);
    void btnOKClick();
    void btnCancelClick();
    void updateColor();
    // The lines of an INI section of the settings file as one comma text.
    QString LoadCustomSetting(const QString& section) const;
    static QString GetProfilePath(const QString& fileName);

    QString CustomInfoText;
    QString CustomInfoValue;
    QString CustomKey;
    bool OrderLoaded = false;
    std::function<void(QObject* sender, TzubOrder* order)> OnOrderRefChange;

    QLabel* lblReference[5];
    Fennick::TColorEdit* edtReference1;
    Fennick::TColorEdit* edtReference2;
    Fennick::TColorCombobox* cmbReference3;
    Fennick::TColorCombobox* cmbReference4;
    QLineEdit* edtQty;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void FormCreate();
    void Initializeframe();
    std::unique_ptr<TzubOrder> m_order;
};
