#include "UpdateForms.h"

#include "FormChild.h"
#include "UserConfigMgr.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

void centreOnMainForm(QWidget* form) {
    if (QWidget* main = TFormChild::MainForm(); main && main->isVisible())
        form->move(main->frameGeometry().center() - form->rect().center());
}

}  // namespace

TTCancelUpdateForm::TTCancelUpdateForm(QWidget* owner) : QDialog(owner) {
    setObjectName("CancelUpdateForm");
    setWindowTitle("Check Update");
    setFixedSize(343, 77);
    Label1 = new QLabel("Connecting...", this);
    Label1->setObjectName("Label1");
    Label1->setTextFormat(Qt::PlainText);
    Button1 = button("Button1", "Cancel", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TTCancelUpdateForm::Button1Click() {
    if (OnCancel)
        OnCancel();
}

void TTCancelUpdateForm::closeEvent(QCloseEvent* event) {
    if (OnCancel)
        OnCancel();
    QDialog::closeEvent(event);
}

TUpdateAlertFm::TUpdateAlertFm(QWidget* owner) : QDialog(owner) {
    setObjectName("UpdateAlertFm");
    setWindowTitle("Update Alert");
    lbUpdate = new QLabel("There is a new version, update version now?", this);
    lbUpdate->setObjectName("lbUpdate");
    lbUpdate->setTextFormat(Qt::PlainText);
    btUpdate = button("btUpdate", "Update Now", this);
    btCancel = button("btCancel", "Cancel", this);
    cbxNeverShow = new QCheckBox("Never show this alert", this);
    cbxNeverShow->setObjectName("cbxNeverShow");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbxNeverShow);
    buttons->addStretch();
    buttons->addWidget(btUpdate);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbUpdate);
    layout->addLayout(buttons);
    connect(btUpdate, &QPushButton::clicked, this, [this] { done(6); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(7); });
    connect(cbxNeverShow, &QCheckBox::clicked, this, [this] { cbxNeverShowClick(); });
    adjustSize();
    centreOnMainForm(this);
}

void TUpdateAlertFm::cbxNeverShowClick() {
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "NeverShowUpdateAlert",
                                                cbxNeverShow->isChecked() ? "Y" : "N");
}

TUCFrame::TUCFrame(QWidget* owner) : QFrame(owner) {
    setObjectName("UCFrame");
    memoNote = new QPlainTextEdit(this);
    memoNote->setObjectName("memoNote");
    memoNote->setReadOnly(true);
    memoNote->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoNote->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memoNote);
}

void TUCFrame::setNote(const QString& note) {
    memoNote->setPlainText(note);
}

TUCForm::TUCForm(QWidget* owner) : QDialog(owner) {
    setObjectName("UCForm");
    setWindowTitle("Update Confirmation");
    m_frame = new TUCFrame(this);
    btnContinue = button("btnContinue", "Continue", this);
    btnCancel = button("btnCancel", "Cancel", this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnContinue);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_frame, 1);
    layout->addLayout(bottom);
    connect(btnContinue, &QPushButton::clicked, this, [this] { done(6); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(7); });
    resize(420, 300);
    FormCreate();
}

void TUCForm::FormCreate() {
    centreOnMainForm(this);
}
