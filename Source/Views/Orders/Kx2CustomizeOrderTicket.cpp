/*
 * Lets the user pick a ticket's mode and arrange which items it shows, in two lists. The
 * constructor fills the right list with the active items and the left with the other configured
 * ones; the Add and Del buttons move rows across, Up and Down reorder the right list. The lists
 * hold display names, and names are turned back into keys where keys are needed. Nothing leaves
 * the dialog until OK, which reads the right list top to bottom and passes mode and keys to
 * OnApply.
 */
#include "Kx2CustomizeOrderTicket.h"

#include "KX2Dialogs.h"
#include "MarketViewSupport.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

QString ct_text(const char* text) {
    return MarketViewSupport::caption(text);
}

}  // namespace

TCustomizeOrderTicketForm::TCustomizeOrderTicketForm(QWidget* owner,
                                                     const QStringList& mandatoryItems,
                                                     const QStringList& activeItems,
                                                     const QStringList& configuredItems)
    : QDialog(owner, Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint),
      FMandatoryItems(mandatoryItems) {
    setObjectName(QStringLiteral("CustomizeOrderTicketForm"));
    setWindowTitle(ct_text("Customize Order Ticket"));
    setFixedSize(480, 340);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    auto label = [this](const char* name, const char* text, QRect at) {
        auto* l = new QLabel(ct_text(text), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(at);
        return l;
    };
    lMode = label("lMode", "Mode", {8, 5, 41, 13});
    lDefaultItem = label("lDefaultItem", "Ticket Default Item", {131, 5, 130, 13});
    lCustomizedItem = label("lCustomizedItem", "Ticket Customized Item", {342, 5, 136, 13});
    auto list = [this](const char* name, QRect at, bool multi) {
        auto* l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(at);
        l->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                  : QAbstractItemView::SingleSelection);
        return l;
    };
    lbMode = list("lbMode", {8, 24, 97, 265}, false);
    lbDefault = list("lbDefault", {131, 24, 121, 265}, true);
    lbCustomized = list("lbCustomized", {342, 24, 121, 265}, true);
    // Ties each button to a member function of the form, so a new button needs its own click
    // method with no arguments.
    auto button = [this](const char* name, const QString& text, QRect at,
                         void (TCustomizeOrderTicketForm::*click)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(at);
        connect(b, &QPushButton::clicked, this, click);
        return b;
    };
    BtnAdd = button("BtnAdd", QStringLiteral(">>"), {261, 64, 75, 25}, &TCustomizeOrderTicketForm::BtnAddClick);
    BtnDel = button("BtnDel", QStringLiteral("<<"), {261, 95, 75, 25}, &TCustomizeOrderTicketForm::BtnDelClick);
    BtnUp = button("BtnUp", ct_text("Up"), {261, 152, 75, 25}, &TCustomizeOrderTicketForm::BtnUpClick);
    BtnDown = button("BtnDown", ct_text("Down"), {261, 183, 75, 25}, &TCustomizeOrderTicketForm::BtnDownClick);
    BtnOK = button("BtnOK", ct_text("OK"), {296, 301, 75, 25}, &TCustomizeOrderTicketForm::BtnOKClick);
    btncancel = button("btncancel", ct_text("Cancel"), {388, 301, 75, 25}, &TCustomizeOrderTicketForm::btncancelClick);
    setTabOrder(lbMode, lbDefault);
    setTabOrder(lbDefault, lbCustomized);

    lbMode->addItems({ct_text("Grid Mode"), ct_text("Generic Mode")});
    lbMode->setCurrentRow(0);
    // Active items keep the order given, since that order is what OK reports back. Empty keys are
    // skipped.
    for (const QString& key : activeItems)
        if (!key.isEmpty())
            lbCustomized->addItem(CustomTicketItems::DisplayName(key));
    // An item already on the right must not appear on the left too. The test ignores case: with
    // active "A" and configured "a", "B", only "B" is listed here.
    for (const QString& key : configuredItems)
        if (!key.isEmpty() && !activeItems.contains(key, Qt::CaseInsensitive))
            lbDefault->addItem(CustomTicketItems::DisplayName(key));
}

// Matches "GenMode" in any case; every other text, the empty one included, selects the grid row.
void TCustomizeOrderTicketForm::SetMode(const QString& mode) {
    lbMode->setCurrentRow(mode.compare(QLatin1String("GenMode"), Qt::CaseInsensitive) == 0 ? 1 : 0);
}

void TCustomizeOrderTicketForm::BtnAddClick() {
    // Clearing first leaves just the moved rows selected on the right, so Up, Down or Del can act
    // on them at once.
    lbCustomized->clearSelection();
    int i = 0;
    while (i < lbDefault->count()) {
        QListWidgetItem* item = lbDefault->item(i);
        if (!item->isSelected()) {
            ++i;
            continue;
        }
        lbCustomized->addItem(item->text());
        lbCustomized->item(lbCustomized->count() - 1)->setSelected(true);
        // The text is copied before this, because takeItem hands over ownership and the row is
        // deleted here. The index stays put, as the next row slides into its place.
        delete lbDefault->takeItem(i);
    }
}

void TCustomizeOrderTicketForm::BtnDelClick() {
    lbDefault->clearSelection();
    bool mandatory = false;
    int i = 0;
    while (i < lbCustomized->count()) {
        QListWidgetItem* item = lbCustomized->item(i);
        if (!item->isSelected()) {
            ++i;
            continue;
        }
        // The mandatory list holds keys, so the displayed name is converted before the lookup. A
        // mandatory row stays where it is, and the index must advance or the loop would not end.
        if (FMandatoryItems.contains(CustomTicketItems::KeyOf(item->text()))) {
            mandatory = true;
            ++i;
            continue;
        }
        lbDefault->addItem(item->text());
        lbDefault->item(lbDefault->count() - 1)->setSelected(true);
        delete lbCustomized->takeItem(i);
    }
    // Told once after the loop, however many mandatory rows were selected; the other selected rows
    // have moved by then.
    if (mandatory)
        KX2ShowMessage(ct_text("Can not remove default item"));
}

void TCustomizeOrderTicketForm::BtnUpClick() {
    // Runs top to bottom so a row moved up is not met again. With A, B, C and the last two
    // selected, B goes to 0 and C to 1, giving B, C, A.
    for (int i = 0; i < lbCustomized->count(); ++i) {
        if (!lbCustomized->item(i)->isSelected())
            continue;
        const int to = std::max(0, i - 1);
        QListWidgetItem* item = lbCustomized->takeItem(i);
        lbCustomized->insertItem(to, item);
        // Taking a row out drops its selection, so it is set again to let repeated presses keep
        // moving the same rows.
        item->setSelected(true);
    }
}

void TCustomizeOrderTicketForm::BtnDownClick() {
    const int count = lbCustomized->count();
    // Runs bottom to top for the mirrored reason. With A, B, C and the first two selected, B goes
    // to 2 and A to 1, giving C, A, B.
    for (int i = count - 1; i >= 0; --i) {
        if (!lbCustomized->item(i)->isSelected())
            continue;
        const int to = std::min(count - 1, i + 1);
        QListWidgetItem* item = lbCustomized->takeItem(i);
        lbCustomized->insertItem(to, item);
        item->setSelected(true);
    }
}

void TCustomizeOrderTicketForm::BtnOKClick() {
    QStringList keys;
    for (int i = 0; i < lbCustomized->count(); ++i)
        keys << CustomTicketItems::KeyOf(lbCustomized->item(i)->text());
    // The mode travels as a fixed word, not as the caption shown in the list.
    const QString mode = lbMode->currentRow() == 1 ? QStringLiteral("GenMode") : QStringLiteral("GridMode");
    // The listener runs before the dialog closes, and an unset OnApply is skipped.
    if (OnApply)
        OnApply(this, mode, keys);
    accept();
}

void TCustomizeOrderTicketForm::btncancelClick() {
    reject();
}

int TCustomizeOrderTicketForm::ShowModal(TCustomizeOrderTicketForm& form) {
    return KX2ShowModal(form);
}
