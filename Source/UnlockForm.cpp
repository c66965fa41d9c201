#include "UnlockForm.h"

#include "KX2Dialogs.h"
#include "Kx2BaseSessionModel.h"
#include "rtLanguageModule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TUnlockForm::TUnlockForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("UnlockForm"));
    setWindowTitle(QStringLiteral("Unlock"));
    // A tool window without border icons: no close box, the form ends through its buttons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* label = new QLabel(QStringLiteral("Password"), this);
    label->setObjectName(QStringLiteral("lbPassword"));
    pwdEdit = new QLineEdit(this);
    pwdEdit->setObjectName(QStringLiteral("pwdEdit"));
    pwdEdit->setEchoMode(QLineEdit::Password);
    unlockBitBtn = new QPushButton(QStringLiteral("Unlock"), this);
    unlockBitBtn->setObjectName(QStringLiteral("unlockBitBtn"));
    unlockBitBtn->setDefault(true);
    logoutBitBtn = new QPushButton(QStringLiteral("Logout"), this);
    logoutBitBtn->setObjectName(QStringLiteral("logoutBitBtn"));
    logoutBitBtn->setAutoDefault(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(pwdEdit, 0, 1, 1, 2);
    grid->addWidget(unlockBitBtn, 1, 1);
    grid->addWidget(logoutBitBtn, 1, 2);
    resize(324, 96);
    connect(unlockBitBtn, &QPushButton::clicked, this, [this] { unlockBitBtnClick(); });
    connect(logoutBitBtn, &QPushButton::clicked, this, [this] { logoutBitBtnClick(); });
    FormCreate();
}

void TUnlockForm::FormCreate() {
    if (QWidget* main = KX2FindMainForm()) {
        const QRect area = main->isMaximized() && main->screen()
                               ? main->screen()->geometry()
                               : main->frameGeometry();
        move(area.center() - rect().center());
    }
    Reset();
}

void TUnlockForm::Reset() {
    pwdEdit->clear();
    m_unlocked = false;
    m_wrongTries = 0;
}

void TUnlockForm::ToggleMaskPanel(bool enabled) {
    pwdEdit->setEnabled(enabled);
    unlockBitBtn->setEnabled(enabled);
    logoutBitBtn->setEnabled(enabled);
}

void TUnlockForm::unlockBitBtnClick() {
    ToggleMaskPanel(false);
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const bool match = session && session->CheckUnlockPassword(pwdEdit->text().trimmed());
    ToggleMaskPanel(true);
    if (!match) {
        m_unlocked = false;
        // Guessing at an unattended desk ends the session.
        if (++m_wrongTries >= MaxTries) {
            logoutBitBtnClick();
            return;
        }
        KX2MessageDlg(rt::moduleText(QStringLiteral("Invalid Password")), rt::mtWarning, rt::mbOK, 0);
        pwdEdit->setFocus();
        pwdEdit->selectAll();
        return;
    }
    m_unlocked = true;
    accept();
}

void TUnlockForm::logoutBitBtnClick() {
    if (OnLogout)
        OnLogout(this);
}

void TUnlockForm::reject() {
    // Esc does nothing here: a dealer pressing it to dismiss the screen must not lose the
    // session. Logging out takes the Logout button; the form itself only ends unlocked.
}

void TUnlockForm::closeEvent(QCloseEvent* event) {
    if (m_unlocked || QApplication::closingDown())
        event->accept();
    else
        event->ignore();
}
