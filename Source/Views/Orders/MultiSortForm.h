#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QWidget;
namespace Fennick {
class TColorCombobox;
class TColorRadioButton;
class TeButton;
}  // namespace Fennick

// "Sort": quick (one-column) or multiple sorting of the order book, the sort columns in order
// and the direction. OK reports the choice once through MultiSortCaseEvent; Cancel and
// closing report nothing and put the choice back as it was at opening.
class TMultiSortView : public QDialog {
    Q_OBJECT
public:
    using TColorCombobox = Fennick::TColorCombobox;
    using TColorRadioButton = Fennick::TColorRadioButton;
    using TeButton = Fennick::TeButton;

    explicit TMultiSortView(QWidget* parent = nullptr);

    // Fills the dialog from the caller's state (comma texts of captions) and shows it modally.
    void Execute(bool multiSort, bool ascending, const QString& sortNameList,
                 const QString& showNameList);

    // The sort list as comma text; writing fills the offered list from a comma text.
    QString SortColNameList() const;
    void SetSortColNameList(const QString& commaText);
    // Whether OK closed the dialog.
    bool OkPressed() const { return m_ok; }
    bool Ascending() const { return m_ascending; }

    std::function<void(bool multiSort, bool isAsc, const QString& sortNameList,
                       const QString& showNameList)>
        MultiSortCaseEvent;

    void Left2RightBtnClick();
    void Right2LeftBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    void OkBtnClick();
    void CancBtnClick();
    void RBtnQuickSortClick();
    void RBtnMultiSortClick();

    QWidget* ContainerPanel = nullptr;
    QWidget* pnlSortType = nullptr;
    QWidget* pnlMultiSort = nullptr;
    QWidget* pnlConfirmButton = nullptr;
    TColorRadioButton* RBtnQuickSort = nullptr;
    TColorRadioButton* RBtnMultiSort = nullptr;
    QLabel* lbHeadList = nullptr;
    QLabel* lbSortList = nullptr;
    QListWidget* HeadListBox = nullptr;
    QListWidget* SortListBox = nullptr;
    TeButton* Left2RightBtn = nullptr;
    TeButton* Right2LeftBtn = nullptr;
    TeButton* UpBtn = nullptr;
    TeButton* DownBtn = nullptr;
    TColorCombobox* cbAscDsc = nullptr;
    TeButton* OkBtn = nullptr;
    TeButton* CancBtn = nullptr;

private:
    void showMultiPanel(bool on);

    bool m_openMulti = false;
    bool m_openQuick = true;
    bool m_openAscending = true;
    bool m_ascending = true;
    bool m_ok = false;
};
