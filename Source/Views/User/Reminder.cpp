#include "Reminder.h"

#include "ChangePwd.h"
#include "Kx2BaseSessionModel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TReminder::TReminder(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName("Reminder");
    lblTips = new QLabel(
        "You are advised to change your password regularly for electronic trading services. "
        "We will remind you to change your password periodically.",
        this);
    lblTips->setObjectName("lblTips");
    lblTips->setTextFormat(Qt::PlainText);
    lblTips->setWordWrap(true);
    btnRemindLater = new QPushButton("Remind Me Later", this);
    btnRemindLater->setObjectName("btnRemindLater");
    btnChangeNow = new QPushButton("Change Now", this);
    btnChangeNow->setObjectName("btnChangeNow");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRemindLater);
    buttons->addWidget(btnChangeNow);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTips, 1);
    layout->addLayout(buttons);
    connect(btnRemindLater, &QPushButton::clicked, this, [this] { btnRemindLaterClick(); });
    connect(btnChangeNow, &QPushButton::clicked, this, [this] { btnChangeNowClick(); });
    InitializeFrame();
    updateColor();
}

void TReminder::InitializeFrame() {
    btnRemindLater->setVisible(false);
    btnChangeNow->setVisible(false);
    TKx2BaseSessionModel* model = TKx2BaseSessionModel::GetInstance();
    if (!model)
        return;
    for (const QString& option : model->GetReminderOptions()) {
        if (option == "1")
            btnRemindLater->setVisible(true);
        else if (option == "2")
            btnChangeNow->setVisible(true);
    }
}

void TReminder::updateColor() {
    InitializeColor();
    applyBackColor(this, BackColor);
    applyFontColor(lblTips, LabelFontColor);
    for (QPushButton* button : {btnRemindLater, btnChangeNow}) {
        applyBackColor(button, ButtonBackColor);
        applyFontColor(button, ButtonFontColor);
    }
}

void TReminder::btnRemindLaterClick() {
    if (TKx2BaseSessionModel* model = TKx2BaseSessionModel::GetInstance())
        model->RemindLater();
    if (auto* host = qobject_cast<TFormChild*>(window()))
        host->SetModalResult(1);
}

void TReminder::btnChangeNowClick() {
    QPointer<TFormChild> host = qobject_cast<TFormChild*>(window());
    if (host)
        host->hide();
    auto* change = new TChangePwdForm(nullptr, true);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        change->move(screen->availableGeometry().center() - change->rect().center());
    const int result = change->ShowModal();
    if (host)
        host->SetModalResult(result);
}

TReminderFrm::TReminderFrm(QWidget* owner) : TFormChild(owner, new TReminder) {
    setObjectName("ReminderFrm");
}
