#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace rt {
class ClockTimer;
}

// The panel in which the user answers the session manager's second-factor challenge: up to
// six PIN digits at the positions the server asks for, or a one-time password or token in
// one field. When the server offers several destinations the user first picks one and asks
// for the password to be sent there; a resend button with a countdown asks again, possibly
// by the alternative channel. The login dialog hosts it and sets it up from each challenge;
// the frame itself asks the session model to request, resend and remember the device.
class TTokenFrame : public QWidget {
    Q_OBJECT
public:
    explicit TTokenFrame(QWidget* owner = nullptr);
    ~TTokenFrame() override;

    // --- set-up by the host, once per challenge ---
    void SetRequestTimeout(int seconds);
    void ResetAPList();
    // Destinations as comma text; phoneFormat for kind 3 (numbers with an area part).
    void SetAPList(const QString& commaText, bool phoneFormat);
    void SetTokenType(int kind);
    void SetTokenRef(const QString& sentTo);
    void ResetUI();
    void ToggleUI(bool on);
    void TogglePINByPos(int position, bool on);
    void ToggleEdit(QLineEdit* edit, bool on);
    void ShowRememberDevice();
    void ResetRequest();
    void ApplyRequest();
    void SetEditFocus();

    // The code typed: the enabled PIN digits joined by "," (empty while one is missing), or
    // the password or token; in upper case.
    bool GetTokenCode(QString& code) const;
    bool ValidateToken() const;

    void FireSubmit();
    void FireEscape();

    // Set by the host.
    std::function<void(TTokenFrame*)> OnSubmit;
    std::function<void(TTokenFrame*)> OnEscape;
    // The alternative second-factor kind; the host writes it before SetTokenType.
    int AlternativeTokenType = 0;

    int TokenType() const { return m_tokenType; }
    int Countdown() const { return m_countdown; }
    bool Switched() const { return m_switched; }

    // --- handlers ---
    void btn_RequestOTPClick();
    void btn_SendRequestClick();
    void cbRememberDeviceClick();
    void llbl_SwitchOTPClick();
    void Timer1Timer();
    // Delphi-style key press: a key set to the null character is swallowed.
    void txt_PIN1KeyPress(QChar& key) { HandleKeyPress(txt_PIN1, key); }
    void txt_PIN2KeyPress(QChar& key) { HandleKeyPress(txt_PIN2, key); }
    void txt_PIN3KeyPress(QChar& key) { HandleKeyPress(txt_PIN3, key); }
    void txt_PIN4KeyPress(QChar& key) { HandleKeyPress(txt_PIN4, key); }
    void txt_PIN5KeyPress(QChar& key) { HandleKeyPress(txt_PIN5, key); }
    void txt_PIN6KeyPress(QChar& key) { HandleKeyPress(txt_PIN6, key); }
    void txt_TokenKeyPress(QChar& key);

    // The masked display of one destination.
    static QString PhoneDisplay(const QString& value);
    static QString EmailDisplay(const QString& value);
    // The part of a sent-to text shown after "***" (from the masking position on).
    static QString SentToTail(const QString& text);

    // --- components ---
    QLabel* lbl_TokenTips = nullptr;
    QWidget* pnl_PINToken = nullptr;
    QLabel* lbl_PIN = nullptr;
    QLabel* lbl_PIN1 = nullptr;
    QLabel* lbl_PIN2 = nullptr;
    QLabel* lbl_PIN3 = nullptr;
    QLabel* lbl_PIN4 = nullptr;
    QLabel* lbl_PIN5 = nullptr;
    QLabel* lbl_PIN6 = nullptr;
    QLineEdit* txt_PIN1 = nullptr;
    QLineEdit* txt_PIN2 = nullptr;
    QLineEdit* txt_PIN3 = nullptr;
    QLineEdit* txt_PIN4 = nullptr;
    QLineEdit* txt_PIN5 = nullptr;
    QLineEdit* txt_PIN6 = nullptr;
    QWidget* pnl_OTPToken = nullptr;
    QLabel* lbl_Token = nullptr;
    QLabel* llbl_SwitchOTP = nullptr;
    QLineEdit* txt_Token = nullptr;
    QPushButton* btn_SendRequest = nullptr;
    QWidget* pnl_RequestOTP = nullptr;
    QLabel* lbl_APTips = nullptr;
    QComboBox* cbx_APs = nullptr;
    QPushButton* btn_RequestOTP = nullptr;
    QCheckBox* cbRememberDevice = nullptr;
    rt::ClockTimer* Timer1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitView();
    // Lays the parts out over the frame's width so that every text is read whole.
    void fitToTexts();
    void ResetTimer();
    void HandleKeyPress(QLineEdit* edit, QChar& key);
    void updateSendCaption(int seconds);
    // The resend button stays enabled only while the session has resends left.
    void keepSendEnabledByResends();
    QList<QLineEdit*> pinEdits() const;
    QString res(const QString& id) const;

    int m_tokenType = 0;
    int m_tipsHeight = 36;  // the least height of the tips
    int m_requestTimeout = 60;
    int m_countdown = 60;
    bool m_switched = false;
    QStringList m_apValues;
    QStringList m_apDisplays;
    QString m_sentTo;
    bool m_rememberPrepared = false;
};
