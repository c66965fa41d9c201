#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace rt {
class TStringGrid;
}

namespace Ostwel {

// A small stay-on-top editor of a table held as column lists (the calculator's dividends).
// Each column has a type; "OK" checks every cell against it and writes the grid back into
// the lists only when all pass, then toggles the notification box's text ("X"/"Y") so the
// opener knows. The window frees itself when closed.
class TEditSheet : public QDialog {
    Q_OBJECT
public:
    explicit TEditSheet(QWidget* owner = nullptr);

    // The table to edit: the opener's column lists (edited in place), the data rows the grid
    // shows, a caption and a type ("TDATE", "FLOAT", "INTEGER", "TIME", "TDATETIME",
    // "STRING") per column.
    void setTable(QList<QStringList>* lists, int dataRows, const QStringList& headers,
                  const QStringList& types);
    void ReNewHeader();
    void ReLoadMatrix();
    void BtnDivAddClick();
    void BtnDivDelClick();
    void packrow();
    void BtnDivOKClick();
    void BtnDivCancelClick();
    // Removes the grid's last row (the opener's rule for a table of k rows).
    void dropLastRow();

    int FDataRows = 2;
    int FDataCols = 2;
    int FFixedRows = 1;
    int FFixedCols = 0;
    QStringList FColumnTypes;
    QStringList FHeaders;
    QPointer<QLineEdit> FNotifyControl;

    rt::TStringGrid* EditGrid = nullptr;
    QPushButton* BtnDivOK = nullptr;
    QPushButton* BtnDivCancel = nullptr;
    QPushButton* BtnDivAdd = nullptr;
    QPushButton* BtnDivDel = nullptr;
    QLabel* StatusBar = nullptr;

private:
    QList<QStringList> m_ownLists;
    QList<QStringList>* FColumnLists = &m_ownLists;
};

}  // namespace Ostwel
