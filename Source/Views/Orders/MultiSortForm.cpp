/*
 * Lets the user choose between a quick and a multiple sort and arrange the sort columns in two
 * lists. Execute loads the lists and the choices from its arguments, remembers the opening choices
 * and shows the dialog modally. The buttons then work straight on the list widgets, which are the
 * only place where the column order is held. OK reports the outcome through MultiSortCaseEvent,
 * while Cancel puts the opening choices back and reports nothing.
 */
#include "MultiSortForm.h"

#include "FennickSet.h"
#include "KX2Dialogs.h"
#include "ListBoxMoves.h"
#include "MsgForm.h"
#include "UserConfigMgr.h"
#include "eButton.h"
#include "rtStringList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Heights of the dialog with and without the column lists, applied by showMultiPanel.
constexpr int kShownHeight = 435;
constexpr int kHiddenHeight = 100;

}  // namespace

TMultiSortView::TMultiSortView(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MultiSortView"));
    setWindowTitle(tr("Sort"));
    resize(472, 392);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    ContainerPanel = new QWidget(this);
    ContainerPanel->setObjectName(QStringLiteral("ContainerPanel"));
    outer->addWidget(ContainerPanel);
    auto* body = new QVBoxLayout(ContainerPanel);

    QFont bold = font();
    bold.setBold(true);
    // Auto-default is turned off, so that Enter does not press whichever button the dialog would
    // otherwise pick.
    auto button = [&](const char* name, const QString& caption, QWidget* parent) {
        auto* b = new TeButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setFont(bold);
        b->setAutoDefault(false);
        return b;
    };

    pnlSortType = new QWidget(ContainerPanel);
    pnlSortType->setObjectName(QStringLiteral("pnlSortType"));
    auto* type = new QHBoxLayout(pnlSortType);
    // Both radio buttons share one parent, which is what makes Qt treat them as exclusive; moving
    // one to another panel would let both be checked.
    RBtnQuickSort = new TColorRadioButton(pnlSortType);
    RBtnQuickSort->setObjectName(QStringLiteral("RBtnQuickSort"));
    RBtnQuickSort->setText(tr("Quick Sort"));
    RBtnMultiSort = new TColorRadioButton(pnlSortType);
    RBtnMultiSort->setObjectName(QStringLiteral("RBtnMultiSort"));
    RBtnMultiSort->setText(tr("Multiple Sort"));
    for (TColorRadioButton* r : {RBtnQuickSort, RBtnMultiSort}) {
        r->setFont(bold);
        type->addWidget(r);
    }
    type->addStretch();
    body->addWidget(pnlSortType);

    pnlMultiSort = new QWidget(ContainerPanel);
    pnlMultiSort->setObjectName(QStringLiteral("pnlMultiSort"));
    auto* lists = new QHBoxLayout(pnlMultiSort);
    auto* left = new QVBoxLayout;
    lbHeadList = new QLabel(tr("Order Book List:"), pnlMultiSort);
    lbHeadList->setObjectName(QStringLiteral("lbHeadList"));
    HeadListBox = new QListWidget(pnlMultiSort);
    HeadListBox->setObjectName(QStringLiteral("HeadListBox"));
    left->addWidget(lbHeadList);
    left->addWidget(HeadListBox);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    Left2RightBtn = button("Left2RightBtn", QStringLiteral(">>"), pnlMultiSort);
    Right2LeftBtn = button("Right2LeftBtn", QStringLiteral("<<"), pnlMultiSort);
    UpBtn = button("UpBtn", tr("Up"), pnlMultiSort);
    DownBtn = button("DownBtn", tr("Down"), pnlMultiSort);
    for (TeButton* b : {Left2RightBtn, Right2LeftBtn, UpBtn, DownBtn})
        middle->addWidget(b);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    lbSortList = new QLabel(tr("Sort List:"), pnlMultiSort);
    lbSortList->setObjectName(QStringLiteral("lbSortList"));
    SortListBox = new QListWidget(pnlMultiSort);
    SortListBox->setObjectName(QStringLiteral("SortListBox"));
    cbAscDsc = new TColorCombobox(pnlMultiSort);
    cbAscDsc->setObjectName(QStringLiteral("cbAscDsc"));
    // Execute, OkBtnClick and CancBtnClick rely on this order: index 0 is ascending, 1 descending.
    cbAscDsc->addItems({tr("Ascending"), tr("Descending")});
    right->addWidget(lbSortList);
    right->addWidget(SortListBox);
    right->addWidget(cbAscDsc);
    for (QLabel* l : {lbHeadList, lbSortList})
        l->setFont(bold);
    // Each click toggles a row without a modifier key, so several columns can be marked and moved
    // together.
    for (QListWidget* box : {HeadListBox, SortListBox})
        box->setSelectionMode(QAbstractItemView::MultiSelection);
    // The two lists share spare width equally, while the button column keeps its own.
    lists->addLayout(left, 1);
    lists->addLayout(middle);
    lists->addLayout(right, 1);
    body->addWidget(pnlMultiSort, 1);

    pnlConfirmButton = new QWidget(ContainerPanel);
    pnlConfirmButton->setObjectName(QStringLiteral("pnlConfirmButton"));
    auto* confirm = new QHBoxLayout(pnlConfirmButton);
    OkBtn = button("OkBtn", tr("OK"), pnlConfirmButton);
    CancBtn = button("CancBtn", tr("Cancel"), pnlConfirmButton);
    confirm->addStretch();
    confirm->addWidget(OkBtn);
    confirm->addWidget(CancBtn);
    body->addWidget(pnlConfirmButton);

    connect(Left2RightBtn, &QPushButton::clicked, this, &TMultiSortView::Left2RightBtnClick);
    connect(Right2LeftBtn, &QPushButton::clicked, this, &TMultiSortView::Right2LeftBtnClick);
    connect(UpBtn, &QPushButton::clicked, this, &TMultiSortView::UpBtnClick);
    connect(DownBtn, &QPushButton::clicked, this, &TMultiSortView::DownBtnClick);
    connect(OkBtn, &QPushButton::clicked, this, &TMultiSortView::OkBtnClick);
    connect(CancBtn, &QPushButton::clicked, this, &TMultiSortView::CancBtnClick);
    // The clicked signal answers the user only; setChecked from code does not raise it.
    connect(RBtnQuickSort, &QRadioButton::clicked, this, &TMultiSortView::RBtnQuickSortClick);
    connect(RBtnMultiSort, &QRadioButton::clicked, this, &TMultiSortView::RBtnMultiSortClick);
}

QString TMultiSortView::SortColNameList() const {
    // The rows from top to bottom give the sort order. Comma text quotes names with blanks, so
    // each stays one entry when split again.
    return rt::joinCommaText(listmoves::Texts(SortListBox));
}

// Fills the left list, whereas SortColNameList reads the right one, so the two are no setter and
// getter of the same value. Execute passes its showNameList here and loads the sort list itself.
void TMultiSortView::SetSortColNameList(const QString& commaText) {
    HeadListBox->clear();
    HeadListBox->addItems(rt::splitCommaText(commaText));
}

void TMultiSortView::showMultiPanel(bool on) {
    // The children are switched along with their panel, because Qt keeps a widget that was hidden
    // explicitly hidden even when its parent is shown again.
    for (QWidget* w : std::initializer_list<QWidget*>{pnlMultiSort, lbHeadList, lbSortList,
                                                      HeadListBox, SortListBox, Left2RightBtn,
                                                      Right2LeftBtn, UpBtn, DownBtn, cbAscDsc})
        w->setVisible(on);
    resize(width(), on ? kShownHeight : kHiddenHeight);
}

// Here sortNameList fills the right list and showNameList the left one, both as comma text. The
// lists are replaced on every call, so moves left over from a cancelled run do not survive.
void TMultiSortView::Execute(bool multiSort, bool ascending, const QString& sortNameList,
                             const QString& showNameList) {
    cbAscDsc->setEditable(false);
    cbAscDsc->SetItemHeight(fontMetrics().height() + 4);
    RBtnQuickSort->setChecked(!multiSort);
    RBtnMultiSort->setChecked(multiSort);
    // Kept for CancBtnClick, which restores the radio buttons and the direction from these values.
    m_openQuick = !multiSort;
    m_openMulti = multiSort;
    // Called directly, since the setChecked calls above raise no clicked signal.
    showMultiPanel(multiSort);
    cbAscDsc->setCurrentIndex(ascending ? 0 : 1);
    m_openAscending = m_ascending = ascending;
    // Only OkBtnClick sets this, so any other way of closing leaves it false.
    m_ok = false;
    SetSortColNameList(showNameList);
    SortListBox->clear();
    SortListBox->addItems(rt::splitCommaText(sortNameList));

    // The user's colour scheme; the Fennick controls take the entries of their own parts.
    ApplyReasonFormColours(this);
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // The form's colours are applied just before, and the scheme's entries then override them on
    // the Fennick controls. Without a scheme these controls stay as they are.
    if (!scheme.isEmpty()) {
        const auto c = [&](const char* key) {
            return store.GetColorValue(scheme, QLatin1String(key));
        };
        for (TeButton* b : {Left2RightBtn, Right2LeftBtn, UpBtn, DownBtn, OkBtn, CancBtn}) {
            b->SetColor(c("ButtonBackColor"));
            b->SetFontColor(c("ButtonFontColor"));
        }
        for (TColorRadioButton* r : {RBtnQuickSort, RBtnMultiSort}) {
            r->SetFontColor(c("LabelFontColor"));
            r->SetBorderColor(c("coBorderColor"));
            r->SetBoxBackColor(c("coCheckBackColor"));
            r->SetTickColor(c("coCheckTickColor"));
        }
        cbAscDsc->SetColor(c("coEntryInactiveBground"));
        cbAscDsc->SetFontColor(c("DataColor"));
        cbAscDsc->SetBorderColor(c("coBorderColor"));
        cbAscDsc->SetArrowColor(c("coArrowColor"));
    }
    // Comes last, because lists, choices and colours must be in place before the user sees the
    // dialog.
    KX2ShowModal(*this);
}

void TMultiSortView::Left2RightBtnClick() {
    listmoves::MoveSelected(HeadListBox, SortListBox, listmoves::Select::LastMoved);
}

void TMultiSortView::Right2LeftBtnClick() {
    listmoves::MoveSelected(SortListBox, HeadListBox, listmoves::Select::AlsoMoved);
}

// Up and Down work on the sort list alone, whose row order is what OK reports.
void TMultiSortView::UpBtnClick() {
    listmoves::MoveSelectedUp(SortListBox);
}

void TMultiSortView::DownBtnClick() {
    listmoves::MoveSelectedDown(SortListBox);
}

void TMultiSortView::OkBtnClick() {
    m_ok = true;
    m_ascending = cbAscDsc->currentIndex() == 0;
    // The handler is optional and runs before accept, while the dialog is still open. With Symbol
    // and Price on the right, User on the left, multiple sort and descending, it gets true, false,
    // "Symbol,Price" and "User". The lists are passed for a quick sort too, so the first argument
    // tells whether they apply.
    if (MultiSortCaseEvent)
        MultiSortCaseEvent(RBtnMultiSort->isChecked(), m_ascending, SortColNameList(),
                           rt::joinCommaText(listmoves::Texts(HeadListBox)));
    accept();
}

// The column lists are not restored here; Execute loads them afresh at the next opening.
void TMultiSortView::CancBtnClick() {
    RBtnQuickSort->setChecked(m_openQuick);
    RBtnMultiSort->setChecked(m_openMulti);
    cbAscDsc->setCurrentIndex(m_openAscending ? 0 : 1);
    m_ascending = m_openAscending;
    reject();
}

// Changes only what is visible. Both lists keep their rows, so going back to the multiple sort
// shows the same arrangement, and OK reports it either way.
void TMultiSortView::RBtnQuickSortClick() {
    showMultiPanel(false);
}

void TMultiSortView::RBtnMultiSortClick() {
    showMultiPanel(true);
}
