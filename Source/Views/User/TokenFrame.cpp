#include "TokenFrame.h"

#include "FocusNext.h"
#include "Kx2BaseSessionModel.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtClock.h"
#include "rtColor.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

TKx2BaseSessionModel* session() {
    return TKx2BaseSessionModel::GetInstance();
}

int sessionResendsLeft() {
    TKx2BaseSessionModel* model = session();
    return model ? model->GetResendsLeft() : -1;
}

const QChar kCarriageReturn(13);
const QChar kLineFeed(10);
const QChar kEscape(27);

}  // namespace

TTokenFrame::TTokenFrame(QWidget* owner) : QWidget(owner) {
    setObjectName("TokenFrame");
    resize(217, 110);

    lbl_TokenTips = new QLabel(this);
    lbl_TokenTips->setObjectName("lbl_TokenTips");
    lbl_TokenTips->setWordWrap(true);
    lbl_TokenTips->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl_TokenTips->setGeometry(0, 0, 217, 36);

    pnl_PINToken = new QWidget(this);
    pnl_PINToken->setObjectName("pnl_PINToken");
    pnl_PINToken->setGeometry(0, 38, 217, 44);
    lbl_PIN = new QLabel(QStringLiteral("PIN"), pnl_PINToken);
    lbl_PIN->setObjectName("lbl_PIN");
    lbl_PIN->setGeometry(0, 22, 40, 20);
    QLabel** pinLabels[] = {&lbl_PIN1, &lbl_PIN2, &lbl_PIN3, &lbl_PIN4, &lbl_PIN5, &lbl_PIN6};
    QLineEdit** pins[] = {&txt_PIN1, &txt_PIN2, &txt_PIN3, &txt_PIN4, &txt_PIN5, &txt_PIN6};
    for (int i = 0; i < 6; ++i) {
        const int left = 44 + i * 28;
        QLabel* label = new QLabel(QString::number(i + 1), pnl_PINToken);
        label->setObjectName(QStringLiteral("lbl_PIN%1").arg(i + 1));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(left, 0, 24, 18);
        *pinLabels[i] = label;
        QLineEdit* edit = new QLineEdit(pnl_PINToken);
        edit->setObjectName(QStringLiteral("txt_PIN%1").arg(i + 1));
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(1);
        edit->setAlignment(Qt::AlignCenter);
        edit->setGeometry(left, 20, 24, 22);
        edit->installEventFilter(this);
        *pins[i] = edit;
    }

    pnl_OTPToken = new QWidget(this);
    pnl_OTPToken->setObjectName("pnl_OTPToken");
    pnl_OTPToken->setGeometry(0, 38, 217, 48);
    lbl_Token = new QLabel(QStringLiteral("OTP"), pnl_OTPToken);
    lbl_Token->setObjectName("lbl_Token");
    lbl_Token->setGeometry(0, 2, 40, 20);
    txt_Token = new QLineEdit(pnl_OTPToken);
    txt_Token->setObjectName("txt_Token");
    txt_Token->setGeometry(44, 0, 90, 22);
    txt_Token->installEventFilter(this);
    btn_SendRequest = new QPushButton(pnl_OTPToken);
    btn_SendRequest->setObjectName("btn_SendRequest");
    btn_SendRequest->setAutoDefault(false);
    btn_SendRequest->setGeometry(138, 0, 79, 22);
    llbl_SwitchOTP = new QLabel(pnl_OTPToken);
    llbl_SwitchOTP->setObjectName("llbl_SwitchOTP");
    llbl_SwitchOTP->setCursor(Qt::PointingHandCursor);
    llbl_SwitchOTP->setGeometry(44, 26, 173, 20);
    llbl_SwitchOTP->installEventFilter(this);

    pnl_RequestOTP = new QWidget(this);
    pnl_RequestOTP->setObjectName("pnl_RequestOTP");
    pnl_RequestOTP->setGeometry(0, 0, 217, 86);
    lbl_APTips = new QLabel(pnl_RequestOTP);
    lbl_APTips->setObjectName("lbl_APTips");
    lbl_APTips->setWordWrap(true);
    lbl_APTips->setGeometry(0, 0, 217, 32);
    cbx_APs = new QComboBox(pnl_RequestOTP);
    cbx_APs->setObjectName("cbx_APs");
    cbx_APs->setEditable(false);
    cbx_APs->setGeometry(0, 34, 217, 22);
    btn_RequestOTP = new QPushButton(QStringLiteral("Request OTP"), pnl_RequestOTP);
    btn_RequestOTP->setObjectName("btn_RequestOTP");
    btn_RequestOTP->setAutoDefault(false);
    btn_RequestOTP->setGeometry(0, 60, 217, 24);
    pnl_RequestOTP->hide();

    cbRememberDevice = new QCheckBox(QStringLiteral("Remember Device"), this);
    cbRememberDevice->setObjectName("cbRememberDevice");
    cbRememberDevice->setGeometry(0, 88, 217, 20);
    cbRememberDevice->setFont(lbl_TokenTips->font());

    Timer1 = new rt::ClockTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    Timer1->OnTimer = [this] { Timer1Timer(); };

    // The tips carry where the server sent the password: plain text, never markup.
    for (QLabel* label : findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);

    connect(btn_RequestOTP, &QPushButton::clicked, this, [this] { btn_RequestOTPClick(); });
    connect(btn_SendRequest, &QPushButton::clicked, this, [this] { btn_SendRequestClick(); });
    connect(cbRememberDevice, &QCheckBox::toggled, this, [this] { cbRememberDeviceClick(); });

    updateSendCaption(60);
}

TTokenFrame::~TTokenFrame() {
    Timer1->stop();
}

QString TTokenFrame::res(const QString& id) const {
    const int language = TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language");
    return TResourceMan::GetInstance().GetResourceString(id, language);
}

QList<QLineEdit*> TTokenFrame::pinEdits() const {
    return {txt_PIN1, txt_PIN2, txt_PIN3, txt_PIN4, txt_PIN5, txt_PIN6};
}

void TTokenFrame::updateSendCaption(int seconds) {
    btn_SendRequest->setText(rt::Format("%s (%ds)", {res("Resend OTP"), seconds}));
}

void TTokenFrame::keepSendEnabledByResends() {
    if (btn_SendRequest->isEnabled())
        btn_SendRequest->setEnabled(sessionResendsLeft() != 0);
}

void TTokenFrame::SetRequestTimeout(int seconds) {
    m_requestTimeout = seconds;
    if (!Timer1->isActive())
        updateSendCaption(seconds);
}

void TTokenFrame::ResetAPList() {
    m_apValues.clear();
    m_apDisplays.clear();
    cbx_APs->clear();
}

QString TTokenFrame::PhoneDisplay(const QString& value) {
    const int dash = value.indexOf('-');
    const QString prefix = dash < 0 ? QString() : value.left(dash + 1);
    // The tail never reaches back into the area part, so no character is shown twice.
    const int tailLength = qMin(4, int(value.length() - prefix.length()));
    const QString tail = value.right(tailLength);
    const int hidden = value.length() - prefix.length() - tail.length();
    return rt::Format("%s%s%s", {prefix, QString(qMax(0, hidden), '*'), tail});
}

QString TTokenFrame::EmailDisplay(const QString& value) {
    int p = value.indexOf('@') + 1;
    if (p == 0) {
        // An address without "@" still gets a display entry, so the choice box and the
        // value list keep the same positions; it is masked like a sent-to text.
        const QString tail = SentToTail(value);
        return QString(value.length() - tail.length(), '*') + tail;
    }
    if (p > 4)
        p = p / 2;
    else if (p >= 3)
        p -= 2;
    return rt::Format("%s%s", {QString(p - 1, '*'), value.mid(p - 1)});
}

QString TTokenFrame::SentToTail(const QString& text) {
    int c = text.indexOf('@') + 1;
    const int length = text.length();
    if (c == 0) {
        if (length >= 5)
            c = length - 4;
        else if (length >= 3)
            c = length - 2;
        else
            c = length;
    } else if (c > 4) {
        c = c / 2;
    } else if (c >= 3) {
        c -= 2;
    }
    return text.mid(qMax(0, c - 1));
}

void TTokenFrame::SetAPList(const QString& commaText, bool phoneFormat) {
    for (const QString& value : rt::splitCommaText(commaText)) {
        m_apValues.append(value);
        m_apDisplays.append(phoneFormat ? PhoneDisplay(value) : EmailDisplay(value));
    }
}

void TTokenFrame::SetTokenType(int kind) {
    m_tokenType = kind;
    if (m_apValues.isEmpty()) {
        lbl_TokenTips->show();
        pnl_PINToken->setVisible(kind == 1);
        pnl_OTPToken->setVisible(kind != 1);
        pnl_RequestOTP->hide();
    } else {
        pnl_PINToken->hide();
        pnl_OTPToken->hide();
        lbl_TokenTips->hide();
        pnl_RequestOTP->show();
        cbx_APs->addItems(m_apDisplays);
        if (cbx_APs->count() > 0)
            cbx_APs->setCurrentIndex(0);
    }
    InitView();
}

void TTokenFrame::InitView() {
    lbl_TokenTips->setText(res("Res_TokenTips_" + QString::number(m_tokenType)));
    llbl_SwitchOTP->setText(res("Res_SecondaryTokenHint_" + QString::number(AlternativeTokenType)));
    btn_RequestOTP->setText(res("Res_RequestOTP"));
    lbl_APTips->setText(res("Res_RequestOTPHint_" + QString::number(m_tokenType)));
    cbRememberDevice->setText(res("Res_RememberDevice"));
    llbl_SwitchOTP->setVisible(m_tokenType == 5 && AlternativeTokenType != 0 &&
                               AlternativeTokenType != m_tokenType);
    if (m_tokenType == 4 || m_tokenType == 5) {
        lbl_Token->setText(res("Token"));
        btn_SendRequest->hide();
    } else {
        lbl_Token->setText(res("OTP"));
        btn_SendRequest->show();
        keepSendEnabledByResends();
    }
    lbl_PIN->setText(res("PIN"));
    fitToTexts();
}

void TTokenFrame::SetTokenRef(const QString& sentTo) {
    const QString text = sentTo.trimmed();
    m_sentTo = text;
    if (text.isEmpty())
        return;
    QString tips = res("Res_TokenTips_" + QString::number(m_tokenType));
    TKx2BaseSessionModel* model = session();
    if (m_tokenType == 2 || m_tokenType == 3) {
        const QString area = model ? model->GetArea() : QString();
        const QString areaPart = area.isEmpty() ? QString() : rt::Format("%s-", {area});
        tips = rt::Format("%s (%s***%s)", {tips, areaPart, SentToTail(text)});
    }
    if (model && model->GetHasOTPDestinations()) {
        if (model->GetResendsLeft() >= 0)
            tips = TResourceMan::FormatText(res("Res_AvailableResendTimes"),
                                            {model->GetResendsLeft()}) +
                   "\r\n\r\n" + tips;
        if (!model->GetMessageID().isEmpty())
            tips = rt::Format("%s, %s", {tips, TResourceMan::FormatText(res("Res_MessageIdHint"),
                                                                        {model->GetMessageID()})});
        if (!model->GetSendTime().isEmpty())
            tips = rt::Format("%s, %s", {tips, TResourceMan::FormatText(res("Res_SendTimeHint"),
                                                                        {model->GetSendTime()})});
        tips = rt::Format("%s, %s", {tips, res("Res_NoReceiveTokenHint")});
        m_tipsHeight = 120;
        resize(width(), qMax(height(), 200));
    }
    lbl_TokenTips->setText(tips);
    keepSendEnabledByResends();
    fitToTexts();
}

void TTokenFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToTexts();
}

void TTokenFrame::fitToTexts() {
    const int w = width();
    // The tips grow to the lines their text wraps into, and the fields move down below them.
    const int tips = qMax(m_tipsHeight, lbl_TokenTips->heightForWidth(w));
    lbl_TokenTips->setGeometry(0, 0, w, tips);
    const int top = tips + 2;
    pnl_PINToken->setGeometry(0, top, w, 44);
    pnl_OTPToken->setGeometry(0, top, w, 48);
    // The resend button is as wide as its longest caption (the countdown from its start).
    const int button = qMax(79, btn_SendRequest->fontMetrics().horizontalAdvance(rt::Format(
                                    "%s (%ds)", {res("Resend OTP"), qMax(m_requestTimeout, 60)})) +
                                    12);
    btn_SendRequest->setGeometry(w - button, 0, button, 22);
    txt_Token->setGeometry(44, 0, qMax(40, w - button - 4 - 44), 22);
    llbl_SwitchOTP->setGeometry(44, 26, qMax(0, w - 44), 20);
    const int hint = qMax(32, lbl_APTips->heightForWidth(w));
    lbl_APTips->setGeometry(0, 0, w, hint);
    cbx_APs->setGeometry(0, hint + 2, w, 22);
    btn_RequestOTP->setGeometry(0, hint + 28, w, 24);
    pnl_RequestOTP->setGeometry(0, 0, w, hint + 54);
    cbRememberDevice->setGeometry(0, qMax(top + 50, pnl_RequestOTP->height() + 2), w, 20);
    const int least = cbRememberDevice->geometry().bottom() + 3;
    if (height() < least)
        resize(w, least);
}

void TTokenFrame::ResetUI() {
    for (QLineEdit* edit : pinEdits())
        edit->clear();
    txt_Token->clear();
}

void TTokenFrame::ToggleUI(bool on) {
    for (QLineEdit* edit : pinEdits())
        ToggleEdit(edit, on);
    ToggleEdit(txt_Token, on);
}

void TTokenFrame::TogglePINByPos(int position, bool on) {
    if (position < 1 || position > 6)
        return;
    ToggleEdit(pinEdits()[position - 1], on);
}

void TTokenFrame::ToggleEdit(QLineEdit* edit, bool on) {
    edit->setEnabled(on);
    QPalette palette = edit->palette();
    const QColor colour = rt::toQColor(on ? rt::clWindow : rt::clInactiveCaption);
    palette.setColor(QPalette::Active, QPalette::Base, colour);
    palette.setColor(QPalette::Inactive, QPalette::Base, colour);
    palette.setColor(QPalette::Disabled, QPalette::Base, colour);
    edit->setPalette(palette);
}

void TTokenFrame::ShowRememberDevice() {
    if (m_rememberPrepared)
        return;
    m_rememberPrepared = true;
    cbRememberDevice->hide();
    TKx2BaseSessionModel* model = session();
    if (model && model->GetDeviceBindingOffered()) {
        cbRememberDevice->setChecked(true);
        cbRememberDevice->setVisible(model->GetRememberChoiceOffered());
    }
}

void TTokenFrame::ResetRequest() {
    ResetTimer();
}

void TTokenFrame::ApplyRequest() {
    btn_SendRequest->setEnabled(false);
    Timer1->start();
    m_countdown = m_requestTimeout;
}

void TTokenFrame::ResetTimer() {
    Timer1->stop();
    updateSendCaption(m_requestTimeout);
    btn_SendRequest->setEnabled(sessionResendsLeft() != 0);
}

void TTokenFrame::Timer1Timer() {
    --m_countdown;
    updateSendCaption(m_countdown);
    if (m_countdown <= 0)
        ResetTimer();
}

void TTokenFrame::SetEditFocus() {
    if (m_tokenType == 1) {
        QList<QWidget*> pins;
        for (QLineEdit* edit : pinEdits())
            pins.append(edit);
        FocusNext(pins);
    } else {
        FocusNext({txt_Token});
    }
}

bool TTokenFrame::GetTokenCode(QString& code) const {
    code.clear();
    if (m_tokenType == 1) {
        QStringList digits;
        for (QLineEdit* edit : pinEdits()) {
            if (!edit->isEnabled())
                continue;
            const QString digit = edit->text().trimmed();
            if (digit.isEmpty())
                return false;
            digits.append(digit);
        }
        code = digits.join(',');
    } else {
        code = txt_Token->text().trimmed();
    }
    code = code.toUpper();
    return !code.isEmpty();
}

bool TTokenFrame::ValidateToken() const {
    QString code;
    return GetTokenCode(code);
}

void TTokenFrame::FireSubmit() {
    if (OnSubmit)
        OnSubmit(this);
}

void TTokenFrame::FireEscape() {
    if (OnEscape)
        OnEscape(this);
}

void TTokenFrame::btn_RequestOTPClick() {
    const int index = cbx_APs->currentIndex();
    if (index < 0 || index >= m_apValues.count())
        return;
    QString destination = m_apValues[index];
    QString area;
    if (m_tokenType == 3) {
        const int dash = destination.indexOf('-');
        if (dash >= 0) {
            area = destination.left(dash);
            destination = destination.mid(dash + 1);
        }
    }
    if (TKx2BaseSessionModel* model = session())
        model->RequestOTP(destination, area);
}

void TTokenFrame::btn_SendRequestClick() {
    btn_SendRequest->setEnabled(false);
    m_countdown = m_requestTimeout;
    Timer1->start();
    if (TKx2BaseSessionModel* model = session())
        model->SendOTP(m_switched ? QString::number(AlternativeTokenType) : QString());
}

void TTokenFrame::llbl_SwitchOTPClick() {
    TKx2BaseSessionModel::SecondaryTokenChosen = true;
    SetTokenType(AlternativeTokenType);
    SetTokenRef(m_sentTo);
    m_switched = true;
    if (AlternativeTokenType == 2 || AlternativeTokenType == 3)
        btn_SendRequest->click();
}

void TTokenFrame::cbRememberDeviceClick() {
    if (TKx2BaseSessionModel* model = session())
        model->SetNeedRememberDevice(cbRememberDevice->isChecked());
}

void TTokenFrame::HandleKeyPress(QLineEdit* edit, QChar& key) {
    if (key == kCarriageReturn || key == kLineFeed) {
        FireSubmit();
        return;
    }
    if (key == kEscape) {
        // Every input of the frame closes on Esc, the third PIN digit included.
        FireEscape();
        return;
    }
    const bool accepted = (key >= '0' && key <= '9') || key.unicode() < 32;
    if (!accepted) {
        key = QChar();
        return;
    }
    const QList<QLineEdit*> pins = pinEdits();
    const int at = pins.indexOf(edit);
    QList<QWidget*> following;
    for (int i = at + 1; i < pins.count(); ++i)
        following.append(pins[i]);
    FocusNext(following);
}

void TTokenFrame::txt_TokenKeyPress(QChar& key) {
    if (key == kCarriageReturn || key == kLineFeed)
        FireSubmit();
    else if (key == kEscape)
        FireEscape();
}

bool TTokenFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == llbl_SwitchOTP) {
        if (event->type() == QEvent::MouseButtonRelease && llbl_SwitchOTP->isEnabled()) {
            llbl_SwitchOTPClick();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    QChar key;
    switch (keyEvent->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key = kCarriageReturn;
            break;
        case Qt::Key_Escape:
            key = kEscape;
            break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return QWidget::eventFilter(watched, event);
        default:
            if (keyEvent->text().isEmpty())
                return QWidget::eventFilter(watched, event);  // arrows, shifts: no character
            key = keyEvent->text().at(0);
    }
    const QChar typed = key;
    if (watched == txt_Token)
        txt_TokenKeyPress(key);
    else if (watched == txt_PIN1)
        txt_PIN1KeyPress(key);
    else if (watched == txt_PIN2)
        txt_PIN2KeyPress(key);
    else if (watched == txt_PIN3)
        txt_PIN3KeyPress(key);
    else if (watched == txt_PIN4)
        txt_PIN4KeyPress(key);
    else if (watched == txt_PIN5)
        txt_PIN5KeyPress(key);
    else if (watched == txt_PIN6)
        txt_PIN6KeyPress(key);
    else
        return QWidget::eventFilter(watched, event);
    // Enter and Esc are the frame's own: they never reach the hosting dialog's default or
    // cancel handling, which would close it behind the frame's back.
    if (key.isNull() || typed == kCarriageReturn || typed == kLineFeed || typed == kEscape)
        return true;
    return QWidget::eventFilter(watched, event);
}
