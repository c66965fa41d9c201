/*
 * Shows an account's trading limits, cash balance and cut loss, and sends new values for them.
 * SetAccount is where the account changes, whether it comes from the edit box, a start parameter
 * or the global selection; it empties the frame and lets fillValues read the amounts from the
 * account model. The limit buttons pass through resetLimit, which builds a risk command for the
 * order control, while the cut loss goes to a web service. The constructor just builds the
 * controls: InitializeCredit must follow once, to apply the user's rights, set the command
 * callback and attach the listeners that keep the amounts current.
 */
#include "Kx2CreditView.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "CurrencyProcessor.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "KX2Dialogs.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "OrderActionControl.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "zubLog.h"

#include "rtException.h"

#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace creditview {

// The constructor of the static object below runs during static initialisation, so the factory is
// registered before main starts. A frame from this factory has its controls but has not been
// through InitializeCredit, unlike one made by Clone.
struct RegisterCreditView {
    RegisterCreditView() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2CreditFrame); });
    }
} registerCreditView;

TUserConfigMgr& config() {
    return TUserConfigMgr::GetInstance();
}

// Read once and kept for the life of the process, so the group index, the menu index and the
// caption cannot disagree when the setting changes while the program runs.
bool newCategoryStyle() {
    static const bool ncs = config().GetBooleanValue(QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"));
    return ncs;
}

// Without a session nothing is entitled, so the controls that depend on a right stay off.
bool entitled(const QString& code) {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(code);
}

QString loginId() {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

// At most three decimals and no trailing zeros: 1234.5 gives "1,234.5" and 0 gives "0".
QString amountText(double value) {
    return rt::FormatFloat(QStringLiteral("#,##0.###"), value);
}

// The reset box's text as a number, thousands separators dropped.
bool readAmount(const QString& text, double& value) {
    // Commas go wherever they stand, so "1,234.50" reads as 1234.5. An empty text fails the
    // conversion and returns false with value set to 0.
    QString bare = text;
    bare.remove(u',');
    bool ok = false;
    value = bare.trimmed().toDouble(&ok);
    return ok;
}

}  // namespace creditview


TKx2CreditFrame::TKx2CreditFrame(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2CreditFrame"));
    buildControls();
}

TKx2CreditFrame::~TKx2CreditFrame() {
    // The QPointer held by the listeners is still set while this body runs, so it would not stop a
    // late event. The subscriptions therefore go before the account is released.
    m_handles.clear();
    m_inUse.ReleaseAll();
}

int TKx2CreditFrame::GetFrameGroupIndex() const {
    return creditview::newCategoryStyle() ? 3 : 1;
}

int TKx2CreditFrame::GetFrameMenuItemIndex() const {
    return creditview::newCategoryStyle() ? 14 : 20;
}

QString TKx2CreditFrame::GetMenuCaption() const {
    return creditview::newCategoryStyle() ? QStringLiteral("Credit Adjustment") : QStringLiteral("Credit Tool");
}

QRect TKx2CreditFrame::GetDefaultSize() const {
    // The height follows the Apply All button once the layout has placed it: a top of 180 gives
    // 241. Until then its top is 0 and the fixed 250 is used.
    return {0, 0, 325, bApplyAll->geometry().top() > 0 ? bApplyAll->geometry().top() + 61 : 250};
}

// One of the three limit rights is enough to offer the frame. The cut loss right alone is not,
// although that group has a right of its own.
bool TKx2CreditFrame::GetIsVisible() const {
    return creditview::entitled(QStringLiteral("CCM.ITL")) || creditview::entitled(QStringLiteral("CCM.ICB")) ||
           creditview::entitled(QStringLiteral("CCM.WTL"));
}

// The copy starts from the global selection through InitializeCredit and takes neither account nor
// typed amounts from this frame. It has no parent, so the caller has to give it one or delete it.
TFrameKx2Base* TKx2CreditFrame::Clone() {
    auto* frame = new TKx2CreditFrame;
    frame->InitializeCredit();
    return frame;
}

void TKx2CreditFrame::buildControls() {
    resize(325, 250);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto* top = new QHBoxLayout;
    auto* lAccount = new QLabel(QStringLiteral("Account"), this);
    lAccount->setObjectName(QStringLiteral("lAccount"));
    FAccountEdit = new TAccountEdit(this);
    FAccountEdit->setObjectName(QStringLiteral("FAccountEdit"));
    FAccountEdit->setFixedWidth(111);
    QFont bold = FAccountEdit->font();
    bold.setBold(true);
    FAccountEdit->setFont(bold);
    FAccountEdit->ExitOnEnter = true;
    // A typed account takes effect here and not at each keystroke, so half an id is never looked
    // up.
    FAccountEdit->OnExit = [this](QObject*) { AccountEditExit(); };
    lCurrency = new QLabel(QStringLiteral("Currency"), this);
    lCurrency->setObjectName(QStringLiteral("lCurrency"));
    cbCurrency = new QComboBox(this);
    cbCurrency->setObjectName(QStringLiteral("cbCurrency"));
    top->addWidget(lAccount);
    top->addWidget(FAccountEdit);
    top->addWidget(lCurrency);
    top->addWidget(cbCurrency);
    top->addStretch(1);
    layout->addLayout(top);
    LbAcctName = new QLabel(this);
    LbAcctName->setObjectName(QStringLiteral("LbAcctName"));
    layout->addWidget(LbAcctName);

    // One row of a group: caption, value, "Reset Limit", reset box, "Reset".
    auto row = [this](QGridLayout* grid, int r, const char* name, const QString& caption, QLabel*& label,
                      QLabel*& value, QLineEdit*& box, QPushButton*& button, QLabel** resetLabel = nullptr) {
        // label, value, box and button are references to the frame's member pointers, so this call
        // is what fills them. The object names matter too: InitializeCredit finds the controls to
        // hide by the prefixes lReset, eReset and bReset.
        label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("L") + QString::fromLatin1(name));
        value = new QLabel(this);
        value->setObjectName(QStringLiteral("e") + QString::fromLatin1(name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(90);
        auto* reset = new QLabel(QStringLiteral("Reset Limit"), this);
        reset->setObjectName(QStringLiteral("lReset") + QString::fromLatin1(name));
        box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("eReset") + QString::fromLatin1(name));
        // Sends the box's key and mouse events through eventFilter, which tells the boxes apart by
        // comparing them with the member pointers set here.
        box->installEventFilter(this);
        button = new QPushButton(QStringLiteral("Reset"), this);
        button->setObjectName(QStringLiteral("bReset") + QString::fromLatin1(name));
        // Each logical row takes two grid rows, the amount above and its reset box below: r = 1
        // fills grid rows 2 and 3.
        grid->addWidget(label, r * 2, 0);
        grid->addWidget(value, r * 2, 1);
        grid->addWidget(reset, r * 2 + 1, 0);
        grid->addWidget(box, r * 2 + 1, 1);
        grid->addWidget(button, r * 2 + 1, 2);
        if (resetLabel)
            *resetLabel = reset;
    };
    auto group = [this, layout](const char* name, const QString& caption) {
        auto* box = new QGroupBox(caption, this);
        box->setObjectName(QString::fromLatin1(name));
        layout->addWidget(box);
        return box;
    };
    gbTL = group("gbTL", QStringLiteral("Trading Limit"));
    auto* tl = new QGridLayout(gbTL);
    row(tl, 0, "ITL", QStringLiteral("Initial Trading Limit"), LITL, eITL, eResetITL, bResetITL);
    row(tl, 1, "WTL", QStringLiteral("Initial Trading Limit (Internet)"), LIWTL, eWTL, eResetWTL, bResetWTL, &lResetWTL);
    LIWTL->setObjectName(QStringLiteral("LIWTL"));
    gbBalance = group("gbBalance", QStringLiteral("Cash Balance"));
    auto* cb = new QGridLayout(gbBalance);
    row(cb, 0, "ICB", QStringLiteral("Initial Cash Balance"), LICB, eICB, eResetICB, bResetICB);
    gbCreditLimit = group("gbCreditLimit", QStringLiteral("Credit Limit"));
    auto* cl = new QGridLayout(gbCreditLimit);
    row(cl, 0, "CreditLimit", QStringLiteral("Credit Limit"), LCreditLimit, eCredit, eResetCreditLimit,
        bResetCreditLimit);
    eCredit->setObjectName(QStringLiteral("eCredit"));
    // Laid out, but there is no command for it: it stays hidden.
    gbCreditLimit->hide();
    gbCutLoss = group("gbCutLoss", QStringLiteral("Cut Loss"));
    auto* cl2 = new QGridLayout(gbCutLoss);
    row(cl2, 0, "CutLoss", QStringLiteral("Cut Loss"), LCutLoss, eCutLoss, eResetCutLoss, bResetCutLoss);
    gbCutLoss->hide();

    auto* buttons = new QHBoxLayout;
    bApplyAll = new QPushButton(QStringLiteral("Apply All"), this);
    bApplyAll->setObjectName(QStringLiteral("bApplyAll"));
    bClear = new QPushButton(QStringLiteral("Clear"), this);
    bClear->setObjectName(QStringLiteral("bClear"));
    buttons->addStretch(1);
    buttons->addWidget(bApplyAll);
    buttons->addWidget(bClear);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(bResetITL, &QPushButton::clicked, this, [this] { bResetITLClick(); });
    connect(bResetWTL, &QPushButton::clicked, this, [this] { bResetWTLClick(); });
    connect(bResetICB, &QPushButton::clicked, this, [this] { bResetICBClick(); });
    connect(bResetCreditLimit, &QPushButton::clicked, this, [this] { bResetCreditLimitClick(); });
    connect(bResetCutLoss, &QPushButton::clicked, this, [this] { bResetCutLossClick(); });
    connect(bApplyAll, &QPushButton::clicked, this, [this] { bApplyAllClick(); });
    connect(bClear, &QPushButton::clicked, this, [this] { bClearClick(); });
    // activated fires for a choice by the user and not for setCurrentIndex in code, so filling the
    // list or clearing the frame does not run cbCurrencyChange.
    connect(cbCurrency, qOverload<int>(&QComboBox::activated), this, [this] { cbCurrencyChange(); });
    // On leaving a box its number is rewritten in the display format, "1234.5" becoming "1,234.5".
    // Text that is no number is left as typed, so that the reset can report it.
    for (QLineEdit* box : {eResetITL, eResetWTL, eResetICB, eResetCreditLimit, eResetCutLoss})
        connect(box, &QLineEdit::editingFinished, this, [box] {
            double value = 0;
            if (creditview::readAmount(box->text(), value))
                box->setText(creditview::amountText(value));
        });
}

// To be called once for each frame, after the constructor: a second call would append the
// currencies and attach the listeners again.
void TKx2CreditFrame::InitializeCredit() {
    m_multiCurrency = creditview::config().IsMultiCurrency();
    if (m_multiCurrency) {
        const QString base = TCurrencyProcessor::BaseCurrency();
        // The base currency goes first because index 0 is the default here and in bClearClick.
        // Blank and repeated codes are skipped: base HKD with a list of USD, HKD, USD gives HKD,
        // USD.
        QStringList codes{base};
        for (const QString& code : TCurrencyProcessor::GetInstance().CurrencyList)
            if (!code.trimmed().isEmpty() && code != base && !codes.contains(code))
                codes << code;
        cbCurrency->addItems(codes);
        cbCurrency->setCurrentIndex(0);
    } else {
        cbCurrency->hide();
        lCurrency->hide();
    }
    m_webServer = creditview::config().GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("WebServerWSDL")).trimmed();
    m_internetLimit = creditview::entitled(QStringLiteral("CCM.WTL"));
    // The box and its button share one right. The button's enabled state is also what
    // bApplyAllClick goes by, so the two must be set together.
    eResetITL->setEnabled(creditview::entitled(QStringLiteral("CCM.ITL")));
    bResetITL->setEnabled(eResetITL->isEnabled());
    eResetICB->setEnabled(creditview::entitled(QStringLiteral("CCM.ICB")));
    bResetICB->setEnabled(eResetICB->isEnabled());
    // Without the right this row disappears, while the other two limits stay readable and just
    // lose their reset.
    for (QWidget* w : std::initializer_list<QWidget*>{LIWTL, eWTL, lResetWTL, eResetWTL, bResetWTL}) {
        w->setVisible(m_internetLimit);
        w->setEnabled(m_internetLimit);
    }
    // An internet client reads his limits here; resetting them is the risk officer's.
    if (TKx2ApplicationProfile::GetInstance().Mode == 1)
        for (QWidget* w : findChildren<QWidget*>())
            if (w->objectName().startsWith(QLatin1String("lReset")) ||
                w->objectName().startsWith(QLatin1String("eReset")) ||
                w->objectName().startsWith(QLatin1String("bReset")))
                w->hide();
    // The cut loss is set at the back office's administration service: without its address
    // or the right to set it the group is not offered.
    gbCutLoss->setVisible(creditview::entitled(QStringLiteral("OECutLossAmount")) && !m_webServer.isEmpty());

    // resetLimit knows this callback and not the order control behind it. The control is looked up
    // at each command, so it need not exist when the frame is set up.
    OnRiskCommand = [this](const QString& command) {
        if (TOrderActionControl* service = TOrderActionControl::GetInstance())
            service->SendRiskCommand(this, command);
    };
    // The listeners capture this guarded pointer, which turns null when the frame is destroyed,
    // and test it before they touch a member.
    QPointer<TKx2CreditFrame> self(this);
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"), [self](TObjectRef event, TObjectRef) {
            const TAttrObject* values = event.as<TAttrObject>();
            if (!self || !values)
                return;
            // Read at each event, so a changed preference counts from the next selection on. While
            // it is set the frame keeps its own account.
            if (creditview::config().GetBooleanValue(QStringLiteral("Preference"), QStringLiteral("AcctIndependent")))
                return;
            self->SetAccount(values->getValue(10));
        },
        this));
    if (TAccountModel* model = TAccountModel::GetInstance())
        m_handles.push_back(model->Listen(
            [self](TObjectRef event, TObjectRef) {
                TAccount* account = event.as<TAccount>();
                // Calls fillValues and not SetAccount, which would return at once for an unchanged
                // account. The reset boxes are left alone, so an update does not wipe an amount
                // being typed.
                if (self && account && account->AccountID == self->FAccountEdit->text().trimmed())
                    self->fillValues();
            },
            this));
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_handles.push_back(hub->ListenChannel(
            kx2cid::COLORUPDATE, [self](TObjectRef, TObjectRef) {
                if (self)
                    self->updateColor();
            },
            this));
    updateColor();
    // The listener brings later selections, so the present one is fetched here. An empty selection
    // matches the initial empty account, and SetAccount then returns without doing anything.
    SetAccount(TGlobalSelection::GetInstance().getValue(10));
}

void TKx2CreditFrame::SetupParam(const QStringList& params) {
    if (params.isEmpty())
        return;
    // The first parameter is a comma-separated list of name=value pairs, such as "ACCOUNT=A1,X=2",
    // of which ACCOUNT alone is used. Without it the current account stays.
    rt::TStringList pairs;
    pairs.SetCommaText(params.first());
    const QString account = pairs.Values(QStringLiteral("ACCOUNT")).trimmed();
    if (!account.isEmpty())
        SetAccount(account);
}

void TKx2CreditFrame::updateColor() {
    InitializeColor();
    applyBackColor(this, BackColor);
    for (QLabel* label : findChildren<QLabel*>())
        applyFontColor(label, LabelFontColor);
}

// The early return for an unchanged account also ends the round trip that starts when
// AccountEditExit publishes an id and the selection listener hands the same id back.
void TKx2CreditFrame::SetAccount(const QString& accountId) {
    if (accountId == m_accountId)
        return;
    // The old account has to be released while m_accountId still holds it; the next line
    // overwrites the id.
    m_inUse.Release(10, m_accountId);
    m_accountId = accountId;
    if (!accountId.isEmpty())
        m_inUse.Hold(10, accountId);
    FAccountEdit->setText(accountId);
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* account = model && !accountId.isEmpty() ? model->GetAccountInfo(accountId) : nullptr;
    // Stays empty unless the account belongs to the logged-in user or to one he may access, and an
    // empty name then replaces that of the previous account.
    QString name;
    if (account) {
        const QString login = creditview::loginId();
        TUserProfile* profile = login.isEmpty() ? nullptr : TUserProfile::GetInstance();
        if (account->UserID == login || (profile && profile->isAccessableUser(account->UserID)))
            name = account->DisplayAcctName;
    }
    LbAcctName->setText(name);
    LbAcctName->setToolTip(name);
    // fillValues writes nothing for an account the model does not know, so the old amounts must go
    // first. This also drops typed amounts, which would otherwise be applied to the new account.
    clearValues();
    fillValues();
}

void TKx2CreditFrame::AccountEditExit() {
    const QString typed = FAccountEdit->text().trimmed();
    if (typed == m_accountId)
        return;
    SetAccount(typed);
    // An id that fails validation is shown in this frame but is not published to the others.
    // Neither is an empty one, so clearing this frame leaves the shared selection as it is.
    if (!typed.isEmpty() && FAccountEdit->ValidateAccountId())
        TGlobalSelection::GetInstance().setValue(10, typed);
}

void TKx2CreditFrame::clearValues() {
    for (QLabel* value : {eITL, eWTL, eICB, eCredit, eCutLoss})
        value->clear();
    for (QLineEdit* box : {eResetITL, eResetWTL, eResetICB, eResetCreditLimit, eResetCutLoss})
        box->clear();
}

// Writes the value labels and never the reset boxes. If the account is not in the model it leaves
// them untouched, and the account listener fills them when the account arrives.
void TKx2CreditFrame::fillValues() {
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* account = model && !m_accountId.isEmpty() ? model->GetAccountInfo(m_accountId) : nullptr;
    if (!account)
        return;
    if (!m_multiCurrency) {
        eITL->setText(creditview::amountText(AccountAmountOf(*account, 185)));
        eWTL->setText(creditview::amountText(AccountAmountOf(*account, 467)));
        eICB->setText(creditview::amountText(AccountAmountOf(*account, 186)));
    } else if (account->CurrencyList.Count() > 0) {
        // With several currencies the three limits come from the row of the chosen currency, by
        // the same numbers as for the whole account. The credit limit and cut loss further down
        // are read from the account in both cases.
        const TMultiCurrencyData* row = account->CurrencyList.Get(cbCurrency->currentText());
        if (!row)
            return;
        eITL->setText(creditview::amountText(CurrencyAmountOf(*row, 185)));
        eWTL->setText(creditview::amountText(CurrencyAmountOf(*row, 467)));
        eICB->setText(creditview::amountText(CurrencyAmountOf(*row, 186)));
    }
    eCredit->setText(creditview::amountText(AccountAmountOf(*account, 211)));
    eCutLoss->setText(creditview::amountText(AccountAmountOf(*account, 445)));
}

void TKx2CreditFrame::cbCurrencyChange() {
    // Typed amounts go as well, since they were meant for the currency shown before.
    clearValues();
    fillValues();
}

bool TKx2CreditFrame::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Editing and movement keys pass, as do keys that produce no text, such as Shift or F5.
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
            key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Delete ||
            key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || text.isEmpty())
            return false;
        // Just these three amounts may be negative. The check sees one character at a time, so
        // "1-2" or "1.2.3" can still be typed and is caught by readAmount at the reset.
        const bool signAllowed = box == eResetITL || box == eResetWTL || box == eResetICB;
        const QChar c = text.at(0);
        const bool accepted = c.isDigit() || c == u'.' || (signAllowed && c == u'-');
        return !accepted;
    }
    // A click into an empty box offers the present amount, all selected, so that typing replaces
    // it. Returning true keeps the line edit from handling the press, which would move the cursor
    // and drop the selection.
    if (box && event->type() == QEvent::MouseButtonPress && box->text().isEmpty() && box->isEnabled()) {
        QLabel* value = box == eResetITL   ? eITL
                        : box == eResetWTL ? eWTL
                        : box == eResetICB ? eICB
                        : box == eResetCreditLimit ? eCredit
                                                   : eCutLoss;
        box->setText(value->text());
        box->selectAll();
        return true;
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// Common path of the three limit buttons. head ends in the field to set, such as "TL=", and the
// number is put straight behind it. An empty box returns without a message, which lets Apply All
// call it for each row.
void TKx2CreditFrame::resetLimit(QLineEdit* box, QLabel* value, const QString& head) {
    if (box->text().isEmpty())
        return;
    QString bare = box->text();
    // The box was reformatted when it lost focus, so a typed 5000 stands there as "5,000"; the
    // command must carry it without the comma.
    bare.remove(u',');
    double number = 0;
    // The number itself is not used, just the verdict: the command carries the text, so no
    // conversion can alter its digits.
    if (!creditview::readAmount(bare, number)) {
        KX2MessageDlg(QStringLiteral("You must enter a valid number."), rt::mtWarning, rt::mbOK, 0);
        box->clear();
        if (box->isVisible())
            box->setFocus();
        return;
    }
    // Compared as texts: the value shown carries thousands separators, the typed one none.
    if (bare.trimmed() == value->text().trimmed())
        return;
    // Limits go only for an account of the user's own; the id then holds no field separator.
    const QString account = FAccountEdit->text().trimmed();
    if (account.isEmpty() || !FAccountEdit->ValidateAccountId())
        return;
    // Fields are parted and closed by a bar. For "5,000" in the ITL box, account A1, currency HKD
    // and login U1 the whole command is "set|ACBAL|TL=5000|ORD|10|A1|23|HKD|13|U1|".
    QString command = head + bare.trimmed() + QStringLiteral("|ORD|10|") + account + u'|';
    if (m_multiCurrency) {
        const QString currency =
            cbCurrency->currentIndex() >= 0 ? cbCurrency->currentText() : TCurrencyProcessor::BaseCurrency();
        command += QStringLiteral("23|") + currency + u'|';
    }
    if (TKx2ApplicationProfile::GetInstance().Mode != 1)
        command += QStringLiteral("13|") + creditview::loginId() + u'|';
    // The label is not changed here. It shows a new amount when the account model reports the
    // account and the listener calls fillValues.
    if (OnRiskCommand)
        OnRiskCommand(command);
}

void TKx2CreditFrame::bResetITLClick() {
    resetLimit(eResetITL, eITL, QStringLiteral("set|ACBAL|TL="));
}

void TKx2CreditFrame::bResetWTLClick() {
    resetLimit(eResetWTL, eWTL, QStringLiteral("set|ACBAL|WTL="));
}

void TKx2CreditFrame::bResetICBClick() {
    resetLimit(eResetICB, eICB, QStringLiteral("set|ACBAL|CB="));
}

void TKx2CreditFrame::bResetCreditLimitClick() {
    // There is no credit-limit command: the group is never shown.
}

// Unlike the limits, the cut loss is set by a web service call whose result is awaited in place,
// so the frame does not react until it returns or throws.
void TKx2CreditFrame::bResetCutLossClick() {
    const QString account = FAccountEdit->text().trimmed();
    if (m_webServer.isEmpty() || account.isEmpty() || !FAccountEdit->ValidateAccountId())
        return;
    // Nothing typed, nothing to set; what is typed must read as a number.
    QString value = eResetCutLoss->text();
    value.remove(u',');
    value = value.trimmed();
    if (value.isEmpty())
        return;
    double number = 0;
    if (!creditview::readAmount(value, number)) {
        KX2MessageDlg(QStringLiteral("You must enter a valid number."), rt::mtWarning, rt::mbOK, 0);
        eResetCutLoss->clear();
        return;
    }
    sysadminws::SetGroupAttribute request;
    request.loginID.Set(creditview::loginId());
    request.attributeID.Set(QStringLiteral("CUTLOSS"));
    request.attributeValue.Set(value);
    request.attributeType.Set(QStringLiteral("MAM"));
    request.groupType.Set(QStringLiteral("ACCT"));
    request.groupID.Set(account);
    // Starts as a failure, so a missing response or an exception with an empty message is not
    // taken for success. Only a returned 0 without an exception counts.
    int code = 1;
    QString why;
    try {
        const std::unique_ptr<sysadminws::SysAdminWSSoap> service =
            sysadminws::GetSysAdminWSSoap(true, m_webServer, &m_transport);
        if (const auto response = service->SetGroupAttribute(request))
            code = response->SetGroupAttributeResult;
    } catch (const rt::Exception& e) {
        why = e.message();
    }
    if (code == 0 && why.isEmpty())
        return;
    // The code or exception text goes to the log; the user's message names just the account.
    zubLogMsg(QStringLiteral("Credit View: set account %1 cut loss amount failed: %2")
                  .arg(account, why.isEmpty() ? QStringLiteral("code %1").arg(code) : why),
              zubLogWarning);
    KX2MessageDlg(
        rt::moduleText(QStringLiteral("Set account %1 cut loss amount failed!")).arg(account),
        rt::mtWarning, rt::mbOK, 0);
}

// The order is cash balance, trading limit, internet limit, cut loss. Each handler skips an empty
// box, so just the amounts filled in are sent, as separate requests that can fail one by one.
void TKx2CreditFrame::bApplyAllClick() {
    if (bResetICB->isEnabled())
        bResetICBClick();
    if (bResetITL->isEnabled())
        bResetITLClick();
    if (bResetWTL->isEnabled())
        bResetWTLClick();
    if (!gbCreditLimit->isHidden())
        bResetCreditLimitClick();
    // isHidden tells whether the group itself was hidden, whereas isVisible would also be false
    // while its window is not shown.
    if (!gbCutLoss->isHidden())
        bResetCutLossClick();
}

void TKx2CreditFrame::bClearClick() {
    FAccountEdit->clear();
    // With a single currency the list was never filled, and -1 stands for no selection.
    cbCurrency->setCurrentIndex(cbCurrency->count() > 0 ? 0 : -1);
    // Needed although SetAccount clears too: when no account was set, AccountEditExit finds
    // nothing changed and returns early.
    clearValues();
    // Emptying the edit from code is not an exit, so the handler is called directly to release the
    // account and blank its name.
    AccountEditExit();
}
