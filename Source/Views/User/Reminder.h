#pragma once

#include "FormChild.h"
#include "FrameKx2Base.h"

class QLabel;
class QPushButton;

// The advice to change the password that a login may bring: remind later (the session goes
// on with the old password) or change it now, as the server allows.
class TReminder : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TReminder(QWidget* owner = nullptr);

    int GetBorderIcons() const override { return 0; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 320, 120); }
    QString GetFrameName() const override { return "Reminder"; }
    bool GetIsDialog() const override { return true; }
    bool GetIsSingleInstance() const override { return false; }

    void InitializeFrame();
    void updateColor();
    void btnRemindLaterClick();
    void btnChangeNowClick();

    QLabel* lblTips;
    QPushButton* btnRemindLater;
    QPushButton* btnChangeNow;
};

// The host window of the reminder.
class TReminderFrm : public TFormChild {
    Q_OBJECT
public:
    explicit TReminderFrm(QWidget* owner = nullptr);
};
