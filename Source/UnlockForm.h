#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// The form of a locked desktop: it asks for the password of the login, or logs out. It ends
// only through a correct password; Logout fires OnLogout, which closes the main
// window. After MaxTries wrong passwords in a row it logs out by itself.
class TUnlockForm : public QDialog {
    Q_OBJECT
public:
    explicit TUnlockForm(QWidget* owner = nullptr);

    void FormCreate();
    void unlockBitBtnClick();
    void logoutBitBtnClick();
    void ToggleMaskPanel(bool enabled);
    // Clears the password and the count of wrong tries for a new lock.
    void Reset();

    bool Unlocked() const { return m_unlocked; }
    std::function<void(QObject* sender)> OnLogout;

    static constexpr int MaxTries = 5;

    QLineEdit* pwdEdit = nullptr;
    QPushButton* unlockBitBtn = nullptr;
    QPushButton* logoutBitBtn = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool m_unlocked = false;
    int m_wrongTries = 0;
};
