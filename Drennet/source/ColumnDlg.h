#pragma once

#include "colList.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TAttrObject;

// Edits one column definition in place: attribute (picked from a sample item's attributes,
// shown with their values), label, alignment, minimum width and decimals. Callers hand it a
// copy and keep or drop the copy by the dialog's result.
class TColumnFr : public QWidget {
    Q_OBJECT
public:
    explicit TColumnFr(QWidget* parent = nullptr);

    void setData(const TAttrObject* attrObject);
    void setColinfo(PColinfo definition);

    void setAttr();
    void setLabel();
    void setAlign();
    void setWidth();
    void setPrecision();

    QComboBox* attrCombo;
    QLineEdit* labelEdit;
    QComboBox* alignCombo;
    QSpinBox* widthEdit;
    QSpinBox* precEdit;

private:
    const TAttrObject* m_attrObject = nullptr;
    PColinfo m_colinfo;
    bool m_showing = false;
};

class TColumnDlg : public QDialog {
    Q_OBJECT
public:
    explicit TColumnDlg(QWidget* owner = nullptr);

    TColumnFr* Column;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

// Kept for callers that look for the dialog variable; it stays nullptr.
extern TColumnDlg* ColumnDlg;
