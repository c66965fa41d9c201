/*
 * Runs a small search box that either marks the matching rows of a grid or hands the typed text to
 * a callback. Enter, or leaving the field, first brings a symbol into the form the book uses; the
 * search then reads the field again, so that step must come before it. A search without a match
 * ends in a warning, and the field is then ready for the next text.
 */
#include "SearchOrderBook.h"

#include "FrameKx2Base.h"
#include "KX2Dialogs.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtColor.h"
#include "rtTreeGrid.h"
#include "zubsymbolmap.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString searchRes(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key), TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

}  // namespace

TQuickSearch::TQuickSearch(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QuickSearch"));
    setWindowTitle(searchRes("Search For What"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint);
    auto* row = new QHBoxLayout(this);
    Label1 = new QLabel(searchRes("Search For"), this);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The dialog sees the field's keys and focus changes before the field does, which lets it
    // handle Enter and Escape itself.
    Edit1->installEventFilter(this);
    BitBtn1 = new QPushButton(searchRes("Search"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Enter is already handled by the event filter, so the button should not become the dialog's
    // default through auto-default.
    BitBtn1->setAutoDefault(false);
    row->addWidget(Label1);
    row->addWidget(Edit1, 1);
    row->addWidget(BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, &TQuickSearch::BitBtn1Click);
    setFixedSize(318, 54);
    move(250, 250);
    LoadColors();
}

void TQuickSearch::LoadColors() {
    // The colour names are listed in the order of the markers %1 to %7; a new colour needs its
    // name at the matching position.
    setStyleSheet(TFrameKx2Base::SchemeStyleSheet(
        QStringLiteral("TQuickSearch { background-color: %1; }"
                                 "QLabel { color: %2; }"
                                 "QLineEdit { color: %3; background-color: %4; border: 1px solid %5; }"
                                 "QPushButton { background-color: %6; color: %7; }"),
        {"BackColor", "TitleFontColor", "DataColor", "coEntryInactiveBground", "coBorderColor", "ButtonBackColor", "ButtonFontColor"}));
}

void TQuickSearch::SetCaptionText(const QString& text) { setWindowTitle(text); }

// Enter converts the text before searching, and returning true keeps the key from the dialog's own
// handling. Losing focus converts too but is passed on, since the line edit needs that event for
// itself. BitBtn1Click does no conversion, so a mouse click on the button depends on the focus
// change for it.
bool TQuickSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Edit1Exit();
            BitBtn1Click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    } else if (watched == Edit1 && event->type() == QEvent::FocusOut) {
        Edit1Exit();
    }
    return QDialog::eventFilter(watched, event);
}

void TQuickSearch::Edit1Exit() {
    if (!FSymbolMode)
        return;
    QString text = Edit1->text().trimmed().toUpper();
    bool number = false;
    const int value = text.toInt(&number);
    // Numbers of one to four digits are padded to five: "5" becomes "00005" and "0700" becomes
    // "00700", while "12345" stays as typed. Padding comes before the symbol conversion, so the
    // converter receives the five-digit form.
    if (number && text.size() >= 1 && text.size() <= 4)
        text = QString::asprintf("%5.5d", value);
    // Where the desk types its own short forms, the book holds the feed's symbols.
    if (const TConvertSymbolMgr* converter = TConvertSymbolMgr::SymbolMapCtrl())
        text = converter->GetSymbol(text);
    Edit1->setText(text);
}

// Grid mode compares in capitals, so case does not matter, and a match anywhere in a cell is
// enough. All matching rows are selected, not just the first.
void TQuickSearch::BitBtn1Click() {
    const QString text = Edit1->text().trimmed().toUpper();
    bool found = false;
    if (!FCallbackMode && FView) {
        FView->BeginUpdate();
        // From the last row up; rows inside folded branches are not rows of the grid.
        for (int row = FView->RowCount() - 1; row >= FView->FixedRows(); --row) {
            rt::TTreeGridNode* node = FView->GetNodeAtRow(row);
            if (!node)
                continue;
            // Deselecting comes before the skip below, so earlier results are cleared even on
            // hidden rows or for an empty search. The empty text must be skipped because every
            // string contains it, which would select the whole grid.
            FView->SetNodeSelected(node, false);
            if (node->NodeHidden() || text.isEmpty())
                continue;
            for (int col = 0; col < FView->ColCount(); ++col) {
                QString cell = FView->CellText(node, col);
                // A leading colour tag is drawing, not text.
                if (cell.startsWith(QLatin1String("<Color="), Qt::CaseInsensitive))
                    cell = cell.mid(cell.indexOf(QLatin1Char('>')) + 1);
                // "<Color=x>700" is compared as "700". A tag with no closing bracket leaves the
                // cell whole, as indexOf gives -1 and the cut then starts at 0.
                if (cell.trimmed().toUpper().contains(text)) {
                    FView->SetNodeSelected(node, true);
                    found = true;
                    break;
                }
            }
        }
        // Pairs with BeginUpdate above; the loop has no return, so the grid always gets here.
        FView->EndUpdate();
        if (OnGridSearched)
            OnGridSearched();
    } else if (FCallbackMode && OnSearch) {
        // The callback receives the text trimmed but in the case it was typed, unlike the grid
        // comparison.
        found = OnSearch(text.isEmpty() ? text : Edit1->text().trimmed());
    }
    // An empty grid search also ends here, since it clears the selection but finds nothing.
    if (!found)
        KX2MessageDlg(searchRes("No Matching Record."), rt::mtWarning, rt::mbOK, 0);
    // The callback may have hidden the dialog, so focus is taken just while the field is visible.
    // Selecting the text lets the next entry replace it.
    if (Edit1->isVisible()) {
        Edit1->setFocus();
        Edit1->selectAll();
    }
}
