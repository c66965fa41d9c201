#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// What the user chose: both lists as comma text. The receiver may rewrite them.
struct TCustomColumnFormInfo {
    QString AvailableColumns;
    QString ChosenColumns;
    bool ApplyToNew = false;
    bool ApplyToExisting = false;
};

// "Customize Column": picks and orders the columns of a grid by name. Reserved names stay
// in the chosen list, marked "***".
class TCustomColForm : public QDialog {
    Q_OBJECT
public:
    explicit TCustomColForm(const QString& targetName = QString());

    QString DefaultColumnList() const;
    void SetDefaultColumnList(const QString& commaText);
    QString CustomColumnList() const;
    void SetCustomColumnList(const QString& commaText);
    QString ReservedColumn() const { return m_reservedText; }
    void SetReservedColumn(const QString& commaText);
    std::function<void(TCustomColumnFormInfo& result)> onCustomColumnEvent;

    // Loads both lists and shows the dialog modally.
    void Execute(const QString& available, const QString& chosen);
    // The colours of the scheme named by Preference Color.
    void LoadColors();
    void LeftToRightBtnClick();
    void RightToLeftBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    void OKbtnClick();

    QListWidget* DefaultColumnListBox = nullptr;
    QListWidget* CustomColumnListBox = nullptr;
    QPushButton *LeftToRightBtn, *RightToLeftBtn, *UpBtn, *DownBtn, *OKbtn, *CancelBtn;
    QCheckBox *applyExistingFormCheckBox, *applyNewFormCheckBox;

private:
    QString m_reservedText;
    std::unique_ptr<QStringList> m_reserved;
};
