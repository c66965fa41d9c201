#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The last-logon information of an i-Mode login: which application logged on last, and
// when. Esc or OK closes it.
class TfrmLastLogonInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLastLogonInfo(QWidget* parent = nullptr);

    void InitView();
    void UpdateLastLogonInfo(const QString& applicationId, const QString& time);
    void btn_OKClick() { accept(); }

    QLabel* lbl_LastLogonApp;
    QLabel* lbl_LastLogonTime;
    QLabel* lbl_LastLogonAppValue;
    QLabel* lbl_LastLogonTimeValue;
    QPushButton* btn_OK;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
