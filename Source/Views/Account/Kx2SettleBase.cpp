/*
 * Builds the text lines of cash and stock settlement instructions and runs the entry form parts
 * they share: account, direction, reference, DVP amount, Send and Clear. buildCommon creates the
 * widgets and has to run before the methods that touch them; startListening then paints the form,
 * takes over the globally selected account and subscribes to later changes. An account typed here
 * is published through global selection key 10, and m_account stops the same value from being
 * handled twice when it comes back. A derived form supplies its own labels, checks, edits and
 * combos, which are coloured along with the common ones. CheckCommon vets the input, and Send
 * passes a finished line to the order service.
 */
#include "Kx2SettleBase.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "DatabaseAccess.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "OrderActionControl.h"
#include "RecordCodec.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "eButton.h"
#include "orderITS.h"
#include "zubLog.h"

#include "rtDatabase.h"
#include "rtException.h"
#include "rtLanguageModule.h"
#include "rtSysUtils.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QUuid>

#include <cmath>

using Fennick::TColorCheckBox;
using Fennick::TColorCombobox;
using Fennick::TColorEdit;
using Fennick::TColorRadioButton;
using Fennick::TeButton;

namespace {

void addPair(QString& line, int tag, const QString& value) {
    DDSAddString(line, tag, value);
}

// The pairs both instructions end with: the reference, the DVP amount, the caller's pairs
// between them and the reference, and the instruction's own reference.
void addReference(QString& line, const TSettlementFields& f) {
    // Reference "AB12" goes out as "P:DVP:AB12" followed by pair 41 with the DVP amount, or as
    // plain "P:AB12" with no pair 41.
    addPair(line, 74, (f.dvp ? QStringLiteral("P:DVP:") : QStringLiteral("P:")) + f.reference);
    if (f.dvp)
        addPair(line, 41, f.dvpAmount);
}

// Digits, "." and Backspace; every other character typed is dropped.
class NumbersOnly : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Arrows, Backspace and shortcuts carry empty or non-printable text and so get
            // through. Characters are judged one at a time, so "1.2.3" can be typed;
            // ReadSettlementNumber is what rejects it.
            if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isDigit() &&
                text != QLatin1String("."))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// Gives 0x202080 for condition 1, 0x202100 for condition 2 and the bare 0x202000 for any other
// value. The added bits are not in the base, so adding equals setting them. The line builders
// write the word in decimal: condition 1 becomes 2105472.
quint32 SettlementFlagWord(int conditionType) {
    quint32 word = 0x202000u;
    if (conditionType == 1)
        word += 0x80u;
    else if (conditionType == 2)
        word += 0x100u;
    return word;
}

// Commas are dropped wherever they stand, so "1,234.50" reads as 1234.5. Blank text returns false
// and leaves value untouched, while text that fails to parse has already overwritten it; use value
// only after true. The sign is not checked here.
bool ReadSettlementNumber(const QString& text, double& value) {
    QString bare = text;
    bare.remove(u',');
    bare = bare.trimmed();
    if (bare.isEmpty())
        return false;
    bool ok = false;
    value = bare.toDouble(&ok);
    return ok && std::isfinite(value);
}

QString NewSettlementGuid() {
    // Id128 gives 32 hex digits without braces or hyphens.
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

// The amount travels in pair 3 and pair 4 is fixed at "1"; the stock line does the reverse, with
// "0" in pair 3 and the quantity in pair 4. Field values are appended as given, so the caller must
// have checked and formatted them.
QString CashSettlementLine(const TSettlementFields& f) {
    QString line = QStringLiteral("depositcash|");
    addPair(line, 0, f.symbol);
    addPair(line, 3, f.amount);
    addPair(line, 4, QStringLiteral("1"));
    addPair(line, 10, f.account);
    addPair(line, 11, f.side);
    addPair(line, 13, f.user);
    addPair(line, 20, f.exchange);
    addPair(line, 40, QString::number(f.flagWord));
    addPair(line, 490, QStringLiteral("1"));
    addPair(line, 400, QStringLiteral("S"));
    // Zero means no status: the pair is left out rather than sent as "0".
    if (f.sendOutStatus != 0)
        addPair(line, 5, QString::number(f.sendOutStatus));
    addPair(line, 23, f.currency);
    addReference(line, f);
    if (f.creditTransfer) {
        addPair(line, 485, QStringLiteral("SIO"));
        addPair(line, 486, QStringLiteral("CT"));
    }
    addPair(line, 487, QStringLiteral("ORDERREF=") + f.guid);
    return line;
}

// Exchange and pair 5 are constants here, so exchange, currency, amount, sendOutStatus and
// creditTransfer in the fields have no effect on a stock line.
QString StockSettlementLine(const TSettlementFields& f) {
    QString line = QStringLiteral("depositsecurity|");
    addPair(line, 0, f.symbol);
    addPair(line, 3, QStringLiteral("0"));
    addPair(line, 4, f.quantity);
    addPair(line, 10, f.account);
    addPair(line, 11, f.side);
    addPair(line, 13, f.user);
    addPair(line, 20, QStringLiteral("MANU"));
    addPair(line, 40, QString::number(f.flagWord));
    addPair(line, 490, QStringLiteral("2"));
    addPair(line, 400, QStringLiteral("S"));
    addPair(line, 5, QStringLiteral("5"));
    addReference(line, f);
    if (f.openClose != 0)
        addPair(line, 12, QString::number(f.openClose));
    addPair(line, 487, QStringLiteral("ORDERREF=") + f.guid);
    return line;
}

// --- the view ---

TKx2SettleBaseView::TKx2SettleBaseView(QWidget* owner) : TFrameKx2Base(owner) {}

TKx2SettleBaseView::~TKx2SettleBaseView() {
    // The subscriptions are dropped before the other members and the child widgets are destroyed.
    m_handles.clear();
}

// Without a session the answer is no.
bool TKx2SettleBaseView::Entitled(const QString& code) {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(code);
}

bool TKx2SettleBaseView::NewCategoryStyle() {
    // Being static, the setting is read on the first call and kept for the life of the process; a
    // later change is not seen.
    static const bool ncs = TUserConfigMgr::GetInstance().GetBooleanValue(
        QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"));
    return ncs;
}

QString TKx2SettleBaseView::Text(const char* id) {
    return rt::moduleText(QString::fromLatin1(id));
}

// A blank or non-numeric setting gives the fallback, but a stored "0" is a real value and is
// returned as 0.
int TKx2SettleBaseView::ClientAppNumber(const char* key, int otherwise) {
    const QString text = TUserConfigMgr::GetInstance()
                             .GetStrValue(QStringLiteral("CLIENT APP"), QString::fromLatin1(key))
                             .trimmed();
    int value = 0;
    return rt::TryStrToInt(text, value) ? value : otherwise;
}

// The form's own two fields are slotted between the direction buttons and the reference. All nine
// widgets must exist by now, so call this after buildCommon.
void TKx2SettleBaseView::orderTabs(QWidget* first, QWidget* second) {
    const QList<QWidget*> chain{AccountEdit, rDeposit, rWithdraw, first, second,
                                cbReference, cbDVP,    eDVP,      bSend};
    // Qt links one pair at a time, and the pairs must be set from front to back or the chain comes
    // out wrong.
    for (int i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);
}

QLabel* TKx2SettleBaseView::fieldLabel(const char* name, const QString& text, int top) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    // The label ends at x = 100, where the common entry fields begin.
    l->setGeometry(8, top, 92, 18);
    return l;
}

void TKx2SettleBaseView::acceptNumbersOnly(QWidget* edit) {
    // The edit owns its filter, so the two are deleted together.
    edit->installEventFilter(new NumbersOnly(edit));
}

// Positions are fixed. The band between the direction buttons, ending at y = 70, and the reference
// row at 126 stays empty here. Only bClear gets a click handler; bSend is left unconnected.
void TKx2SettleBaseView::buildCommon() {
    auto label = [this](const char* name, const QString& text, int left, int top, int width) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(left, top, width, 18);
        return l;
    };
    lAccount = label("lAccount", QStringLiteral("Account"), 8, 6, 55);
    AccountEdit = new TAccountEdit(this);
    AccountEdit->setObjectName(QStringLiteral("AccountEdit"));
    AccountEdit->setGeometry(63, 4, 140, 22);
    QFont bold = AccountEdit->font();
    bold.setBold(true);
    AccountEdit->setFont(bold);
    AccountEdit->ExitOnEnter = true;
    AccountEdit->OnExit = [this](QObject*) { AccountEditExit(); };
    LbAcctName = label("LbAcctName", QString(), 8, 30, 195);
    // The account name is data, so it is shown literally even if it contains something that looks
    // like markup.
    LbAcctName->setTextFormat(Qt::PlainText);
    auto radio = [this](const char* name, const QString& text, int left) {
        auto* r = new TColorRadioButton(this);
        r->setObjectName(QString::fromLatin1(name));
        r->setText(text);
        r->setGeometry(left, 50, 90, 20);
        // Exclusivity works among siblings: another auto-exclusive radio button placed directly on
        // this view would join the Deposit/Withdraw group.
        r->setAutoExclusive(true);
        return r;
    };
    rDeposit = radio("rDeposit", QStringLiteral("Deposit"), 8);
    rWithdraw = radio("rWithdraw", QStringLiteral("Withdraw"), 103);
    lReference = label("lReference", QStringLiteral("Reference"), 8, 128, 90);
    cbReference = new TColorCombobox(this);
    cbReference->setObjectName(QStringLiteral("cbReference"));
    cbReference->setEditable(true);
    cbReference->setGeometry(100, 126, 103, 22);
    cbDVP = new TColorCheckBox(this);
    cbDVP->setObjectName(QStringLiteral("cbDVP"));
    cbDVP->setText(QStringLiteral("DVP"));
    cbDVP->setGeometry(8, 154, 80, 20);
    eDVP = new TColorEdit(this);
    eDVP->setObjectName(QStringLiteral("eDVP"));
    eDVP->setGeometry(100, 152, 103, 22);
    bSend = new TeButton(this);
    bSend->setObjectName(QStringLiteral("bSend"));
    bSend->setText(QStringLiteral("Send"));
    bClear = new TeButton(this);
    bClear->setObjectName(QStringLiteral("bClear"));
    bClear->setText(QStringLiteral("Clear"));
    for (TeButton* b : {bSend, bClear})
        b->setAutoDefault(false);
    connect(bClear, &QPushButton::clicked, this, [this] { bClearClick(); });
    // eDVP covers y 152 to 173, and bottom() returns 173, so 174 is passed and the buttons start
    // at 178.
    placeButtonsBelow(eDVP->geometry().bottom() + 1);
}

void TKx2SettleBaseView::placeButtonsBelow(int bottom) {
    bSend->setGeometry(30, bottom + 4, 75, 25);
    bClear->setGeometry(112, bottom + 4, 75, 25);
}

// Call this once the form's own widgets are built, because OnColorUpdate walks them too.
void TKx2SettleBaseView::startListening() {
    OnColorUpdate();
    OnFontUpdate();
    SetAccount(TGlobalSelection::GetInstance().getValue(10));
    // The callbacks hold a guarded pointer that turns null when the view is destroyed, so a late
    // event does nothing.
    QPointer<TKx2SettleBaseView> self(this);
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"),
        [self](TObjectRef event, TObjectRef) {
            if (self)
                self->AccountSelected(event);
        },
        this));
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_handles.push_back(hub->ListenChannel(
            kx2cid::COLORUPDATE,
            [self](TObjectRef, TObjectRef) {
                if (self)
                    self->OnColorUpdate();
            },
            this));
}

void TKx2SettleBaseView::SetAccount(const QString& account) {
    // AccountEditExit stores the account here before publishing it, so the notification that
    // returns ends at this test.
    if (account == m_account)
        return;
    AccountEdit->setText(account);
    m_account = account;
    QString name;
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* known = model && !account.isEmpty() ? model->GetAccountInfo(account) : nullptr;
    if (known) {
        const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
        const QString login = session ? session->GetLoginID() : QString();
        const TUserProfile* profile = login.isEmpty() ? nullptr : TUserProfile::GetInstance();
        // The name is shown only for an account of the logged-in user or of a user the profile can
        // access; for others the label stays blank.
        if (known->UserID.compare(login, Qt::CaseInsensitive) == 0 ||
            (profile && profile->isAccessableUser(known->UserID)))
            name = known->DisplayAcctName;
    }
    LbAcctName->setText(name);
    LbAcctName->setToolTip(name);
}

void TKx2SettleBaseView::AccountEditExit() {
    const QString typed = AccountEdit->text().trimmed();
    if (typed == m_account)
        return;
    SetAccount(typed);
    // An account that fails validation stays in this form but is not published to the rest of the
    // program.
    if (!typed.isEmpty() && AccountEdit->ValidateAccountId())
        TGlobalSelection::GetInstance().setValue(10, typed);
}

void TKx2SettleBaseView::AccountSelected(TObjectRef event) {
    // The setting is read at every event, so switching it takes effect at once. It stops incoming
    // selections only; accounts typed here are still published.
    if (TUserConfigMgr::GetInstance().GetBooleanValue(QStringLiteral("Preference"),
                                                      QStringLiteral("AcctIndependent")))
        return;
    if (const TAttrObject* values = event.as<TAttrObject>())
        SetAccount(values->getValue(10));
}

// In mode 0 the list comes from a database table, otherwise from the order client. If the client's
// list is not loaded yet the combo stays empty until this is called again.
void TKx2SettleBaseView::LoadReferences() {
    cbReference->clear();
    QStringList references;
    if (TKx2ApplicationProfile::GetInstance().Mode == 0) {
        // An optional table: a broker without it has no list.
        try {
            rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(QStringLiteral("zubdata"));
            if (database && database->TableExists(QStringLiteral("pg_reflist"))) {
                rt::TQuery query(database);
                query.setSQL(QStringLiteral("select * from pg_reflist"));
                query.Open();
                for (query.First(); !query.Eof(); query.Next())
                    references << query.FieldByName(QStringLiteral("REFID")).AsString().trimmed();
            }
        } catch (const rt::Exception& e) {
            // A failed read is only logged, and references collected before the failure are still
            // offered.
            zubLogMsg(QStringLiteral("Settlement references not read: ") + e.message(),
                      zubLogError);
        }
    } else if (const orderITS* client = orderITS::GetInstance()) {
        if (client->PGLISTAttr().loaded)
            references = client->PGLISTAttr().firstList;
    }
    for (const QString& reference : references)
        if (!reference.isEmpty())
            cbReference->addItem(reference);
    // Qt selects the first item added to an empty combo, so the selection is cleared to avoid
    // sending a reference nobody chose.
    cbReference->setCurrentIndex(-1);
    cbReference->setEditText(QString());
}

// The account is kept, so another instruction for it can be entered straight away.
void TKx2SettleBaseView::bClearClick() {
    for (TColorRadioButton* r : {rDeposit, rWithdraw}) {
        // Qt will not uncheck the selected button of an exclusive group, so exclusivity is lifted
        // for the moment of clearing.
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
    cbReference->setCurrentIndex(-1);
    cbReference->setEditText(QString());
    cbDVP->setChecked(false);
    eDVP->clear();
    clearOwnFields();
}

bool TKx2SettleBaseView::CheckCommon() {
    const QString account = AccountEdit->text().trimmed();
    if (account.isEmpty()) {
        KX2MessageDlg(QStringLiteral("Account cannot be null!"), rt::mtWarning, rt::mbOK, 0);
        return false;
    }
    // Instructions move a client's money: only an account the session may act for, known
    // to the account model and of the user or a member user, gets one.
    bool member = false;
    // Refusal is the default: a malformed or unknown account, or a missing account model, leaves
    // member false.
    if (!RecordTextError(account).isEmpty() || !AccountEdit->ValidateAccountId()) {
        member = false;
    } else if (TAccountModel* model = TAccountModel::GetInstance()) {
        if (TAccount* known = model->GetAccountInfo(account)) {
            const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
            const QString login = session ? session->GetLoginID() : QString();
            const TUserProfile* profile = login.isEmpty() ? nullptr : TUserProfile::GetInstance();
            member = known->UserID.compare(login, Qt::CaseInsensitive) == 0 ||
                     (profile && profile->isAccessableUser(known->UserID));
        }
    }
    if (!member) {
        AccountEdit->complain();
        return false;
    }
    // Ten characters pass and eleven are refused. The text is counted untrimmed and without the
    // "P:" or "P:DVP:" prefix.
    if (cbReference->currentText().size() > 10) {
        KX2MessageDlg(QStringLiteral("Please shorten the reference!"), rt::mtWarning, rt::mbOK, 0);
        return false;
    }
    return true;
}

// No checks run here, so the caller does CheckCommon first. The DVP flag is read from the checkbox
// now and should agree with the one the line was built from. Without an order service the call
// returns silently.
void TKx2SettleBaseView::Send(const QString& line, bool cash) {
    TOrderActionControl* service = TOrderActionControl::GetInstance();
    if (!service)
        return;
    if (cash)
        service->SendCashSettlementInstruction(this, line, false, cbDVP->isChecked());
    else
        service->SendStockSettlementInstruction(this, line, false, cbDVP->isChecked());
}

void TKx2SettleBaseView::OnFontUpdate() {
    InitializeFont();
}

void TKx2SettleBaseView::OnColorUpdate() {
    // This comes first so that the colours read below are current.
    InitializeColor();
    applyBackColor(this, BackColor);
    QList<QLabel*> labels{lAccount, LbAcctName, lReference};
    labels << ownLabels();
    for (QLabel* l : labels)
        applyFontColor(l, LabelFontColor);
    for (TColorRadioButton* r : {rDeposit, rWithdraw}) {
        r->SetColor(BackColor);
        r->SetFontColor(LabelFontColor);
        r->SetBorderColor(coBorderColor);
        r->SetBoxBackColor(coCheckBackColor);
        r->SetTickColor(coCheckTickColor);
    }
    QList<TColorCheckBox*> checks{cbDVP};
    checks << ownChecks();
    for (TColorCheckBox* c : checks) {
        c->SetColor(BackColor);
        c->SetFontColor(LabelFontColor);
        c->SetBorderColor(coBorderColor);
        c->SetBoxBackColor(coCheckBackColor);
        c->SetTickColor(coCheckTickColor);
    }
    // The account edit updates its own colours first; the calls after it then override them with
    // the form's.
    AccountEdit->UpdateColor();
    AccountEdit->SetBorderColor(coBorderColor);
    applyBackColor(AccountEdit, coEntryInactiveBground);
    applyFontColor(AccountEdit, DataColor);
    QList<TColorEdit*> edits{eDVP};
    edits << ownEdits();
    for (TColorEdit* e : edits) {
        e->SetColor(NormalInputBackColor);
        e->SetFontColor(DataColor);
        e->SetBorderColor(coBorderColor);
    }
    QList<TColorCombobox*> combos{cbReference};
    combos << ownCombos();
    for (TColorCombobox* c : combos) {
        c->SetColor(NormalInputBackColor);
        c->SetFontColor(DataColor);
        c->SetBorderColor(coBorderColor);
        c->SetArrowColor(coArrowColor);
    }
    for (TeButton* b : {bSend, bClear}) {
        b->SetColor(ButtonBackColor);
        b->SetFontColor(ButtonFontColor);
        b->SetBorderColor(coBorderColor);
    }
}
