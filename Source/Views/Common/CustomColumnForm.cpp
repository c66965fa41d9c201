/*
 * Lets the user move column names between an available and a chosen list, and order the chosen
 * one. Execute fills both lists from comma text and runs the dialog modally; the buttons edit the
 * list boxes directly, and OK reads the result back out of them for onCustomColumnEvent. Reserved
 * names are marked while the chosen list is being filled, so SetReservedColumn has to be called
 * before Execute or SetCustomColumnList.
 */
#include "CustomColumnForm.h"

#include "FrameKx2Base.h"
#include "KX2Dialogs.h"
#include "ListBoxMoves.h"
#include "rtColor.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The English caption is itself the resource key. The language is read at each call, so a form
// built after a language change comes up in the new one.
QString columnRes(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key), TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

// The mark goes into an entry's key as well as its shown text: RightToLeftBtnClick passes the same
// mark to hold reserved entries back, and CustomColumnList strips it again.
const QString kReserved = QStringLiteral("***");

}  // namespace

TCustomColForm::TCustomColForm(const QString& targetName) : QDialog(nullptr) {
    const QString target = targetName.isEmpty() ? QStringLiteral("Form") : targetName;
    setObjectName(QStringLiteral("CustomColForm"));
    setWindowTitle(columnRes("Customize Column"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(columnRes("Default Column List"), this), 0, 0);
    grid->addWidget(new QLabel(columnRes("Customize Column List"), this), 0, 2);
    DefaultColumnListBox = new QListWidget(this);
    DefaultColumnListBox->setObjectName(QStringLiteral("DefaultColumnListBox"));
    CustomColumnListBox = new QListWidget(this);
    CustomColumnListBox->setObjectName(QStringLiteral("CustomColumnListBox"));
    for (QListWidget* box : {DefaultColumnListBox, CustomColumnListBox}) {
        box->setSelectionMode(QAbstractItemView::MultiSelection);
        box->setFixedSize(180, 250);
    }
    grid->addWidget(DefaultColumnListBox, 1, 0);
    grid->addWidget(CustomColumnListBox, 1, 2);
    auto* middle = new QVBoxLayout;
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(columnRes(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default, so without this Enter could click one of them
        // and move columns or close the form.
        b->setAutoDefault(false);
        return b;
    };
    LeftToRightBtn = button("LeftToRightBtn", ">>");
    RightToLeftBtn = button("RightToLeftBtn", "<<");
    UpBtn = button("UpBtn", "Up");
    DownBtn = button("DownBtn", "Down");
    for (QPushButton* b : {LeftToRightBtn, RightToLeftBtn, UpBtn, DownBtn})
        middle->addWidget(b);
    grid->addLayout(middle, 1, 1);
    OKbtn = button("OKbtn", "OK");
    CancelBtn = button("CancelBtn", "Cancel");
    grid->addWidget(OKbtn, 2, 0);
    grid->addWidget(CancelBtn, 2, 2);
    // Offered by the form's layout but never used here: the chooser delivers both off.
    applyExistingFormCheckBox = new QCheckBox(columnRes("Apply in all existing ") + target, this);
    applyNewFormCheckBox = new QCheckBox(columnRes("Apply in NEW ") + target + columnRes(" also"), this);
    applyExistingFormCheckBox->hide();
    applyNewFormCheckBox->hide();
    connect(LeftToRightBtn, &QPushButton::clicked, this, &TCustomColForm::LeftToRightBtnClick);
    connect(RightToLeftBtn, &QPushButton::clicked, this, &TCustomColForm::RightToLeftBtnClick);
    connect(UpBtn, &QPushButton::clicked, this, &TCustomColForm::UpBtnClick);
    connect(DownBtn, &QPushButton::clicked, this, &TCustomColForm::DownBtnClick);
    connect(OKbtn, &QPushButton::clicked, this, &TCustomColForm::OKbtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QString TCustomColForm::DefaultColumnList() const { return rt::joinCommaText(listmoves::Texts(DefaultColumnListBox)); }

void TCustomColForm::SetDefaultColumnList(const QString& commaText) {
    DefaultColumnListBox->clear();
    for (const QString& name : rt::splitCommaText(commaText))
        listmoves::AddKeyed(DefaultColumnListBox, name, rt::moduleText(name));
}

void TCustomColForm::SetReservedColumn(const QString& commaText) {
    m_reservedText = commaText;
    if (commaText.isEmpty())
        return;
    if (!m_reserved)
        m_reserved = std::make_unique<QStringList>();
    *m_reserved = rt::splitCommaText(commaText);
}

void TCustomColForm::SetCustomColumnList(const QString& commaText) {
    CustomColumnListBox->clear();
    const QStringList names = rt::splitCommaText(commaText);
    // A column shows its title in the user's language and stands for its name; a reserved one
    // is marked.
    for (const QString& name : names) {
        // Case is ignored: with "Symbol" reserved, a chosen "symbol" becomes the entry
        // "***symbol". Without a reserved list nothing is marked.
        const bool reserved = m_reserved && m_reserved->contains(name, Qt::CaseInsensitive);
        const QString mark = reserved ? kReserved : QString();
        listmoves::AddKeyed(CustomColumnListBox, mark + name, mark + rt::moduleText(name));
    }
}

QString TCustomColForm::CustomColumnList() const {
    // With no reserved names there is no mark to strip, so the plain join is enough.
    if (!m_reserved || m_reserved->isEmpty())
        return rt::joinCommaText(listmoves::Texts(CustomColumnListBox));
    QStringList quoted;
    for (QString name : listmoves::Texts(CustomColumnListBox)) {
        if (name.startsWith(kReserved))
            name.remove(0, kReserved.size());
        // Names are quoted here even when they hold no space: the entries "***Symbol" and "Qty"
        // become "Symbol","Qty" with the mark gone.
        quoted.append(QLatin1Char('"') + name.trimmed() + QLatin1Char('"'));
    }
    return quoted.join(QLatin1Char(','));
}

// Both lists are replaced, so a form used again starts from the given texts and not from the last
// edit. The colours are loaded per showing, which picks up a scheme changed in between.
void TCustomColForm::Execute(const QString& available, const QString& chosen) {
    SetDefaultColumnList(available);
    SetCustomColumnList(chosen);
    LoadColors();
    KX2ShowModal(*this);
}

// The colour keys match %1 to %8 by position, so adding or moving a key means renumbering the
// style text with it.
void TCustomColForm::LoadColors() {
    setStyleSheet(TFrameKx2Base::SchemeStyleSheet(
        QStringLiteral("TCustomColForm { background-color: %1; }"
                                 "QLabel { color: %2; }"
                                 "QListWidget { background-color: %3; color: %4; }"
                                 "QListWidget::item:selected { background-color: %5; color: %6; }"
                                 "QPushButton { background-color: %7; color: %8; }"),
        {"BackColor", "LabelFontColor", "GridBackColor", "DataColor", "coSelectedBground", "coSelectedFground", "ButtonBackColor", "ButtonFontColor"}));
}

void TCustomColForm::LeftToRightBtnClick() {
    listmoves::MoveSelected(DefaultColumnListBox, CustomColumnListBox, listmoves::Select::OnlyMoved);
}

void TCustomColForm::RightToLeftBtnClick() {
    // Reserved columns stay chosen.
    listmoves::MoveSelected(CustomColumnListBox, DefaultColumnListBox, listmoves::Select::OnlyMoved,
                            "***");
}

void TCustomColForm::UpBtnClick() { listmoves::MoveSelectedUp(CustomColumnListBox); }

void TCustomColForm::DownBtnClick() { listmoves::MoveSelectedDown(CustomColumnListBox); }

// accept hides the dialog but leaves the list boxes in place, so they can still be read. The
// result is a local passed by reference: a handler that needs it later must copy it.
void TCustomColForm::OKbtnClick() {
    accept();
    TCustomColumnFormInfo result;
    result.ChosenColumns = CustomColumnList();
    result.AvailableColumns = DefaultColumnList();
    if (onCustomColumnEvent)
        onCustomColumnEvent(result);
}
