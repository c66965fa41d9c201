#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The order confirmation box ("Order Message"): the message, an optional large caption, the
// trading password, OK and Cancel, and "Don't popup again!" for the confirmation's
// Preference key. OK checks the password while it is shown; a wrong or empty one keeps the
// box open.
class TZUBDlgbox : public QDialog {
    Q_OBJECT
public:
    explicit TZUBDlgbox(QWidget* parent = nullptr);

    // A non-empty text replaces the memo's lines.
    void SetMessage(const QString& text);
    // Colours the box and its memo ($00BBGGRR).
    void SetBoxColor(int colour);
    void SetBigCaption(const QString& text);
    void SetPasswordShown(bool shown);
    // The Preference key "Don't popup again!" switches off; empty hides the panel.
    void SetPopupKey(const QString& key);
    // 0 and 2: OK first in the tab order, 3: Cancel first.
    void SetFocusKind(int kind);

    virtual void But_OKClick();
    // The password check: the session's hashed login password, never the clear one.
    bool CheckPassword();
    // The trading-password fragment of an order command ("510|<password>|"); empty when
    // the password holds a "|", which would split the command.
    virtual QString getDDSMessage() const;
    // Pop-up mode: shown without blocking, OK closes the box, and "Don't popup again!"
    // writes its Preference key at once and tells the alerter.
    void SetPopupMode(bool on) { m_popupMode = on; }
    bool PopupMode() const { return m_popupMode; }
    void cbNoPopupClick();
    bool NoPopupChecked() const;
    QString Password() const;

    QPlainTextEdit* DisplayMemo;
    QFrame* pnlCaption;
    QLabel* lbInvisible;
    QLabel* Label1;
    QLineEdit* TPwd_Edit;
    QPushButton* But_OK;
    QPushButton* BUT_Cancel;
    QFrame* pnlPopUpWarn;
    QCheckBox* cbNoPopup;

protected:
    void showEvent(QShowEvent* event) override;

    QString m_popupKey;
    bool m_popupMode = false;
};
