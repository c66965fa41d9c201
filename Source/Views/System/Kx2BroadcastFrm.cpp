/*
 * Lets an entitled user write a message and send it to named users, named accounts or all of them,
 * with an optional e-mail to each named account. The registered frame has no controls; Clone
 * builds the working view, wires it and sets its starting state. A send runs from btnSendClick
 * through BuildRecords, which turns the chosen targets into field lists, to SendLine, and for
 * named accounts goes on to e-mails, account marks and an event. SetupParam lets another part of
 * the program prefill the view. The entitlements read in InitOnce and the JustAccount flag decide
 * which targets can be chosen.
 */
#include "Kx2BroadcastFrm.h"

#include "Account.h"
#include "AccountModel.h"
#include "BroadcastLine.h"
#include "BroadcastMsgObj.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderUtils.h"
#include "UserConfigMgr.h"
#include "rtCodePage.h"
#include "rtColor.h"
#include "rtException.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "zubLog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// The factory is registered during static initialisation and makes the bare frame, whose control
// pointers are filled only by Clone.
struct RegisterBroadcast {
    RegisterBroadcast() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            9, [] { return static_cast<TFrameKx2Base*>(new TKx2BroadcastFrm); });
    }
} registerBroadcast;

bool broadcastNewStyle() {
    return TUserConfigMgr::GetInstance().GetBooleanValue(QStringLiteral("CLIENT APP"),
                                                          QStringLiteral("NewCategoryStyle"));
}

QString broadcastSender() {
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    return s ? s->GetLoginID() : QString();
}

// No session means no right.
bool broadcastEntitled(const char* code) {
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    return s && s->CheckEntitlement(QLatin1String(code));
}

void broadcastWarn(const QString& text) {
    KX2MessageDlg(rt::moduleText(text), rt::mtWarning, rt::mbOK, 0);
}

// The folder is created when missing, so the file dialogs have a place to start in.
QString broadcastFolder() {
    const QString folder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
    QDir().mkpath(folder);
    return folder;
}

// BuildRecords refuses an id with a bar or a line break before it is put into a record.
bool broadcastUnsafe(const QString& id) {
    return id.contains(u'|') || id.contains(u'\r') || id.contains(u'\n');
}

// Stands for every user or every account in a record. An id typed as this text is refused, so the
// check boxes and their rights cannot be bypassed through the ID field.
const QString kBroadcastAll = QStringLiteral("***");

}  // namespace

TKx2BroadcastFrm::TKx2BroadcastFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2BroadcastFrm"));
}

TKx2BroadcastFrm::~TKx2BroadcastFrm() = default;

// The new category style moves the entry to another group and position and renames it;
// GetFrameMenuItemIndex and GetMenuCaption follow the same switch and must change together with
// this.
int TKx2BroadcastFrm::GetFrameGroupIndex() const {
    return broadcastNewStyle() ? 1 : 0;
}

int TKx2BroadcastFrm::GetFrameMenuItemIndex() const {
    return broadcastNewStyle() ? 2 : 3;
}

QString TKx2BroadcastFrm::GetMenuCaption() const {
    return rt::moduleText(broadcastNewStyle() ? QStringLiteral("Client Messaging System")
                                             : QStringLiteral("System Broadcast Message"));
}

bool TKx2BroadcastFrm::GetIsVisible() const {
    // An executive's margin monitor opens it for one account's risk notice (through the
    // order server); only the desk offers it in its menu.
    const int mode = TKx2ApplicationProfile::GetInstance().Mode;
    return (mode == 0 || mode == 2) && broadcastEntitled("Broadcast");
}

// Narrower than GetIsVisible: in mode 2 the frame can be visible but is not offered in the menu.
bool TKx2BroadcastFrm::GetIsMenuOffered() const {
    return TKx2ApplicationProfile::GetInstance().Mode == 0;
}

// Builds a complete view and returns it without a parent. Methods that use the controls may only
// be called on such a view, not on the frame made by the constructor.
TFrameKx2Base* TKx2BroadcastFrm::Clone() {
    auto* view = new TKx2BroadcastFrm;
    view->resize(460, 317);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // This text does not last: InitControls clears the message before the view is returned.
    view->mmoInputMsg = new QPlainTextEdit(QStringLiteral("Hello world!"), view);
    view->mmoInputMsg->setObjectName(QStringLiteral("mmoInputMsg"));
    // The filter lets eventFilter refuse typed characters once the message is full.
    view->mmoInputMsg->installEventFilter(view);
    layout->addWidget(view->mmoInputMsg, 1);

    auto* panel = new QWidget(view);
    panel->setObjectName(QStringLiteral("pnlBroadcaseCtrl"));
    panel->setFixedHeight(107);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 4, 6, 0);
    view->rbUser = new QRadioButton(rt::moduleText(QStringLiteral("User")), panel);
    view->rbUser->setObjectName(QStringLiteral("rbUser"));
    view->rbAcct = new QRadioButton(rt::moduleText(QStringLiteral("Account")), panel);
    view->rbAcct->setObjectName(QStringLiteral("rbAcct"));
    auto* idLabel = new QLabel(rt::moduleText(QStringLiteral("  ID")), panel);
    view->edtID = new QLineEdit(panel);
    view->edtID->setObjectName(QStringLiteral("edtID"));
    view->grpType = new QGroupBox(panel);
    view->grpType->setObjectName(QStringLiteral("grpType"));
    auto* groupRow = new QHBoxLayout(view->grpType);
    groupRow->setContentsMargins(4, 2, 4, 2);
    view->chkAllUser = new QCheckBox(rt::moduleText(QStringLiteral("All User")), view->grpType);
    view->chkAllUser->setObjectName(QStringLiteral("chkAllUser"));
    view->chkAllAcct = new QCheckBox(rt::moduleText(QStringLiteral("All Account")), view->grpType);
    view->chkAllAcct->setObjectName(QStringLiteral("chkAllAcct"));
    groupRow->addWidget(view->chkAllUser);
    groupRow->addWidget(view->chkAllAcct);
    view->chkSendMail = new QCheckBox(panel);
    view->chkSendMail->setObjectName(QStringLiteral("chkSendMail"));
    view->lblSendMail = new QLabel(rt::moduleText(QStringLiteral("e-mail to client at same time")), panel);
    view->lblSendMail->setObjectName(QStringLiteral("lblSendMail"));
    view->btnSend = new QPushButton(rt::moduleText(QStringLiteral("Send")), panel);
    view->btnSend->setObjectName(QStringLiteral("btnSend"));
    view->btnSave = new QPushButton(rt::moduleText(QStringLiteral("Save")), panel);
    view->btnSave->setObjectName(QStringLiteral("btnSave"));
    view->btnLoad = new QPushButton(rt::moduleText(QStringLiteral("Load")), panel);
    view->btnLoad->setObjectName(QStringLiteral("btnLoad"));
    view->btnClear = new QPushButton(rt::moduleText(QStringLiteral("Clear")), panel);
    view->btnClear->setObjectName(QStringLiteral("btnClear"));
    grid->addWidget(view->rbUser, 0, 0);
    grid->addWidget(view->rbAcct, 0, 1);
    grid->addWidget(idLabel, 1, 0);
    grid->addWidget(view->edtID, 1, 1, 1, 2);
    grid->addWidget(view->grpType, 0, 2, 1, 2);
    auto* mailRow = new QHBoxLayout;
    mailRow->addWidget(view->chkSendMail);
    mailRow->addWidget(view->lblSendMail, 1);
    grid->addLayout(mailRow, 2, 0, 1, 3);
    grid->addWidget(view->btnSend, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(view->btnSave);
    buttons->addWidget(view->btnLoad);
    buttons->addWidget(view->btnClear);
    grid->addLayout(buttons, 2, 3);
    layout->addWidget(panel);
    view->statbarSendStatus = new QStatusBar(view);
    view->statbarSendStatus->setObjectName(QStringLiteral("statbarSendStatus"));
    view->statbarSendStatus->setSizeGripEnabled(false);
    view->statusPanel = new QLabel(QStringLiteral("OK"), view->statbarSendStatus);
    view->statusPanel->setMinimumWidth(50);
    view->statbarSendStatus->addWidget(view->statusPanel, 1);
    layout->addWidget(view->statbarSendStatus);

    // The time limit for the mail service, 30 seconds; sendEmails passes this object along with
    // each request.
    view->htprSendMail.TimeoutMs = 30000;
    // Sending and file choosing are replaceable functions, so a caller can put its own in place.
    // With no SendLine a send fails, and with no ChooseFile loading and saving do nothing.
    view->SendLine = [](const QStringList& fields) {
        return SendBroadcastLine(fields, TKx2ApplicationProfile::GetInstance().SupervisorMode);
    };
    view->ChooseFile = [view](bool save, const QString& folder) {
        const QString filter = QStringLiteral("Broadcast File (*.txt)");
        const QString start = folder + QStringLiteral("/BroadcastMsg.txt");
        return save ? QFileDialog::getSaveFileName(view, QString(), start, filter)
                    : QFileDialog::getOpenFileName(view, QString(), start, filter, nullptr,
                                                   QFileDialog::ReadOnly);
    };

    // The signal is clicked, which setChecked does not raise, so code that changes a choice must
    // call the matching update itself.
    connect(view->rbUser, &QRadioButton::clicked, view, [view] { view->UpdateAllChecks(); });
    connect(view->rbAcct, &QRadioButton::clicked, view, [view] { view->UpdateAllChecks(); });
    connect(view->chkAllUser, &QCheckBox::clicked, view, [view] { view->chkAllUserClick(); });
    connect(view->chkAllAcct, &QCheckBox::clicked, view, [view] { view->chkAllAcctClick(); });
    connect(view->btnSend, &QPushButton::clicked, view, [view] { view->btnSendClick(); });
    connect(view->btnLoad, &QPushButton::clicked, view, [view] { view->btnLoadClick(); });
    connect(view->btnSave, &QPushButton::clicked, view, [view] { view->btnSaveClick(); });
    connect(view->btnClear, &QPushButton::clicked, view, [view] { view->btnClearClick(); });
    connect(view->mmoInputMsg, &QPlainTextEdit::textChanged, view, [view] { view->CutToLimit(); });
    // The rights must be read first, because InitControls enables the boxes by them.
    view->InitOnce();
    view->InitControls();
    view->m_colorHandle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->ApplyViewColors(); }, view);
    // The listener covers later colour changes; this call sets the colours the view starts with.
    view->ApplyViewColors();
    return view;
}

// Resets what belongs to one use of the view and reads the settings and rights, which are not read
// again while it lives.
void TKx2BroadcastFrm::InitOnce() {
    MsgID.clear();
    JustAccount = false;
    CloseAfterSend = false;
    const TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    // Despite its name EMailAddress holds the address of the web service that sends the mail, not
    // a mailbox. When it is empty, the e-mail box is never shown.
    EMailAddress = config.GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("WebServerWSDL")).trimmed();
    TemplateID = config.GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("EMailTempleteID")).trimmed();
    if (TemplateID.isEmpty())
        TemplateID = QStringLiteral("DefaultTemplate");
    AllUserRight = broadcastEntitled("BroadcastAllUser");
    AllAccountRight = broadcastEntitled("BroadcastAllAccount");
}

// Ids are kept in upper case: the field is rewritten when editing ends, and btnSendClick does it
// again for a send that comes before that.
void TKx2BroadcastFrm::InitControls() {
    connect(edtID, &QLineEdit::editingFinished, this, [this] { edtID->setText(edtID->text().toUpper()); });
    const bool any = AllUserRight || AllAccountRight;
    grpType->setEnabled(any);
    chkAllUser->setEnabled(any);
    chkAllAcct->setEnabled(any);
    // E-mail is hidden until SetJustAccountMode turns it on.
    chkSendMail->setVisible(false);
    lblSendMail->setVisible(false);
    btnClearClick();
}

// Only the first string is used, a comma text of name=value items applied in their order.
// "ACCOUNT=ab1,IsJustSendAcct=1,NeedCloseForm=1" selects Account, puts AB1 in the ID field, locks
// the targets and closes the view after a good send. Unknown names and empty values are skipped.
void TKx2BroadcastFrm::SetupParam(const QStringList& params) {
    if (params.isEmpty())
        return;
    rt::TStringList items;
    items.SetCommaText(params.first());
    for (int i = 0; i < items.Count(); ++i) {
        const QString name = items.Names(i).trimmed();
        // The value is looked up under the name exactly as it stands in the text; only the
        // comparisons below use the trimmed one.
        const QString value = items.Values(items.Names(i)).trimmed();
        if (value.isEmpty())
            continue;
        if (name.compare(QLatin1String("ACCOUNT"), Qt::CaseInsensitive) == 0) {
            // Setting the button in code raises no click, so the boxes are brought in line by
            // hand.
            rbAcct->setChecked(true);
            UpdateAllChecks();
            edtID->setText(value.toUpper());
        } else if (name.compare(QLatin1String("MsgInfo"), Qt::CaseInsensitive) == 0) {
            mmoInputMsg->setPlainText(value);
        } else if (name.compare(QLatin1String("IsJustSendAcct"), Qt::CaseInsensitive) == 0) {
            if (value == QLatin1String("1"))
                SetJustAccountMode(true);
        } else if (name.compare(QLatin1String("NeedCloseForm"), Qt::CaseInsensitive) == 0) {
            CloseAfterSend = value == QLatin1String("1");
        } else if (name.compare(QLatin1String("MsgID"), Qt::CaseInsensitive) == 0) {
            MsgID = value;
        } else if (name.compare(QLatin1String("RiskNotifyMsgFile"), Qt::CaseInsensitive) == 0) {
            // The file replaces any message set before it, and a MsgInfo item after it would
            // replace the file's text, so the order of the items matters.
            LoadMessageFile(value);
        }
    }
}

// Restricts the view to accounts named in the ID field: User and both "all" boxes are switched
// off. The e-mail box appears only in this mode and only when a mail service is set.
void TKx2BroadcastFrm::SetJustAccountMode(bool on) {
    JustAccount = on;
    rbUser->setEnabled(!on);
    const bool mail = on && !EMailAddress.isEmpty();
    chkSendMail->setVisible(mail);
    lblSendMail->setVisible(mail);
    chkSendMail->setEnabled(mail);
    if (on) {
        chkAllAcct->setEnabled(false);
        chkAllUser->setEnabled(false);
    } else {
        chkAllAcct->setEnabled(AllAccountRight);
        chkAllUser->setEnabled(AllUserRight);
    }
}

// Returns the view to no message, no target and an empty status. MsgID, JustAccount and
// CloseAfterSend are left alone, so a view opened for a risk notice keeps its mode.
void TKx2BroadcastFrm::btnClearClick() {
    mmoInputMsg->clear();
    // Both choices cleared: the group is exclusive only while one is chosen.
    rbUser->setAutoExclusive(false);
    rbAcct->setAutoExclusive(false);
    rbUser->setChecked(false);
    rbAcct->setChecked(false);
    rbUser->setAutoExclusive(true);
    rbAcct->setAutoExclusive(true);
    edtID->clear();
    edtID->setEnabled(true);
    chkAllUser->setChecked(false);
    // The click handlers are called directly, since setChecked does not raise clicked.
    chkAllUserClick();
    chkAllAcct->setChecked(false);
    chkAllAcctClick();
    chkSendMail->setChecked(false);
    UpdateAllChecks();
    // Comes last because clearing the message makes CutToLimit write the remaining count into the
    // status.
    setStatus(QString());
}

// Run whenever the choice between User and Account changes. All Account is open to both choices,
// as a user's accounts can be meant, while All User needs User. With neither right the boxes were
// disabled at the start and stay so.
void TKx2BroadcastFrm::UpdateAllChecks() {
    if (!AllUserRight && !AllAccountRight)
        return;
    chkAllUser->setChecked(false);
    chkAllAcct->setChecked(false);
    chkAllAcct->setEnabled(!JustAccount && AllAccountRight && (rbUser->isChecked() || rbAcct->isChecked()));
    chkAllUser->setEnabled(!JustAccount && AllUserRight && rbUser->isChecked());
    UpdateIdEdit();
}

// The ID field is off only when the chosen target needs no id: User with All User, or Account with
// All Account. User with only All Account ticked still needs the user ids.
void TKx2BroadcastFrm::UpdateIdEdit() {
    const bool off = (rbUser->isChecked() && chkAllUser->isChecked()) ||
                     (rbAcct->isChecked() && chkAllAcct->isChecked());
    edtID->setEnabled(!off);
}

// The two boxes exclude each other, so ticking All User takes away a tick on All Account.
void TKx2BroadcastFrm::chkAllUserClick() {
    UpdateIdEdit();
    if (chkAllUser->isChecked() && chkAllAcct->isEnabled() && chkAllAcct->isChecked())
        chkAllAcct->setChecked(false);
}

void TKx2BroadcastFrm::chkAllAcctClick() {
    UpdateIdEdit();
    if (chkAllAcct->isChecked() && chkAllUser->isEnabled() && chkAllUser->isChecked())
        chkAllUser->setChecked(false);
}

// The length that is held against MaxLength leaves out line breaks and blanks at both ends: "
// ab", a line break and "cd " count as 4.
int TKx2BroadcastFrm::CountedLength() const {
    QString text = mmoInputMsg->toPlainText().trimmed();
    text.remove(u'\r');
    text.remove(u'\n');
    return int(text.size());
}

void TKx2BroadcastFrm::CutToLimit() {
    // setPlainText below raises textChanged, which leads back here; the flag stops that, and
    // LoadMessageFile uses it to hold off cutting while it fills the editor.
    if (m_cutting)
        return;
    const int counted = CountedLength();
    if (counted > MaxLength) {
        m_cutting = true;
        QString text = mmoInputMsg->toPlainText();
        int end = int(text.size());
        // Trailing blanks are not counted, so the cut is measured from the last visible character.
        // With a limit of 10, a single line of 12 characters and 2 trailing blanks is 14 long: end
        // becomes 12, and 12 - 12 + 10 keeps the first 10.
        while (end > 0 && text.at(end - 1).isSpace())
            --end;
        text.truncate(qMax(0, end - counted + MaxLength));
        mmoInputMsg->setPlainText(text);
        // Replacing the text moves the cursor to the start, so it is put back at the end where
        // typing goes on.
        QTextCursor cursor = mmoInputMsg->textCursor();
        cursor.movePosition(QTextCursor::End);
        mmoInputMsg->setTextCursor(cursor);
        m_cutting = false;
    }
    setStatus(QString::asprintf("Still can enter %d characters", MaxLength - CountedLength()));
}

// At the limit a key that would type a printable character is swallowed. Paste is let through,
// because CutToLimit shortens the result, and Enter is let through, because line breaks are not
// counted.
bool TKx2BroadcastFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mmoInputMsg && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const bool free = (ctrl && (key->key() == Qt::Key_C || key->key() == Qt::Key_V)) ||
                          key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
                          key->key() == Qt::Key_Enter;
        // Keys that move the cursor or delete type nothing.
        const bool types = !key->text().isEmpty() && key->text().at(0).isPrint();
        if (CountedLength() >= MaxLength && !free && types)
            return true;
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// The panel exists only in a view made by Clone, hence the check.
void TKx2BroadcastFrm::setStatus(const QString& text) {
    if (statusPanel)
        statusPanel->setText(text);
}

QString TKx2BroadcastFrm::StatusText() const {
    return statusPanel ? statusPanel->text() : QString();
}

// Blank entries are dropped and the rest put in upper case: "ab1,,cd2" gives AB1 and CD2. Repeated
// ids stay in the list.
QStringList TKx2BroadcastFrm::IdList() const {
    QStringList out;
    for (const QString& item : rt::splitCommaText(edtID->text().trimmed()))
        if (!item.trimmed().isEmpty())
            out << item.trimmed().toUpper();
    return out;
}

// Turns the chosen targets into one field list per message to send; message is already encoded. An
// empty result means nothing may be sent, and the user has been warned here, so the caller adds no
// warning of its own.
QList<QStringList> TKx2BroadcastFrm::BuildRecords(const QString& message) {
    const QString me = broadcastSender();
    const QStringList ids = IdList();
    const bool allUser = chkAllUser->isChecked();
    const bool allAcct = chkAllAcct->isChecked();
    // The boxes may have been ticked some other way than by a user holding the right.
    if ((allUser && !AllUserRight) || (allAcct && !AllAccountRight)) {
        broadcastWarn(allUser && !AllUserRight ? QStringLiteral("No right to broadcast to all users!")
                                      : QStringLiteral("No right to broadcast to all accounts!"));
        return {};
    }
    // Ids are needed unless the target is all users or all accounts alone. User with All Account
    // keeps listed true, since the accounts are those of the users named.
    const bool listed = !(rbUser->isChecked() && allUser && !allAcct) && !(rbAcct->isChecked() && allAcct);
    if (listed) {
        if (ids.isEmpty()) {
            broadcastWarn(QStringLiteral("ID should be not null!"));
            return {};
        }
        for (const QString& id : ids)
            if (broadcastUnsafe(id) || id == kBroadcastAll) {
                broadcastWarn(QStringLiteral("The ID %1 cannot be sent!").arg(id));
                return {};
            }
    }
    // After the two leading words a list holds pairs of key and value: 13 takes the user, 10 the
    // account and 25 the message.
    const QString image = QStringLiteral("image"), broadcast = QStringLiteral("broadcast");
    QList<QStringList> out;
    if (rbUser->isChecked()) {
        // For ids U1 and U2 this gives two records, each with one user and *** as the account.
        if (allAcct) {
            for (const QString& id : ids)
                out << QStringList{image, broadcast, "13", id, "10", kBroadcastAll, "25", message};
        } else if (allUser) {
            out << QStringList{image, broadcast, "13", kBroadcastAll, "25", message};
        } else {
            for (const QString& id : ids)
                out << QStringList{image, broadcast, "13", id, "25", message};
        }
    } else if (allAcct) {
        out << QStringList{image, broadcast, "10", kBroadcastAll, "25", message};
    } else {
        // Records to named accounts also carry the message id under 0 and the sender under 74.
        // MsgID must be set before this runs, which btnSendClick sees to.
        for (const QString& id : ids)
            out << QStringList{image, broadcast, "10", id, "25", message, "0", MsgID, "74", me};
    }
    return out;
}

// Checks the input, sends every record and then, for named accounts only, does the mail and
// notification work. Returns true when the records went out and no requested e-mail failed.
bool TKx2BroadcastFrm::btnSendClick() {
    setStatus(QString());
    const QString text = mmoInputMsg->toPlainText().trimmed();
    // Ends a failed send in one way; an empty warning means the user has already been told.
    const auto fail = [this](const QString& warning) {
        if (!warning.isEmpty())
            broadcastWarn(warning);
        setStatus(rt::moduleText(QStringLiteral("Failed!")));
        return false;
    };
    // The tests run before a MsgID is made or anything is sent, so a refused message changes only
    // the status.
    if (text.isEmpty())
        return fail(QStringLiteral("Broadcast message is null!"));
    if ((rbUser->isChecked() && !chkAllUser->isChecked() && edtID->text().trimmed().isEmpty()) ||
        (rbAcct->isChecked() && !chkAllAcct->isChecked() && edtID->text().trimmed().isEmpty()))
        return fail(QStringLiteral("ID should be not null!"));
    if (!rbUser->isChecked() && !rbAcct->isChecked())
        return fail(QStringLiteral("Should choose user or account first!"));
    edtID->setText(edtID->text().toUpper());
    // A notification to named accounts needs an id to be marked read by; the margin monitor
    // brings its own, a desk's own notification gets one here.
    const bool notification = rbAcct->isChecked() && !chkAllAcct->isChecked();
    // The id is the sender, an underscore and the time down to the millisecond. After a failed
    // send it is kept, so the next attempt goes out under the same id.
    if (notification && MsgID.isEmpty())
        MsgID = broadcastSender() + u'_' + rt::FormatDateTime(QStringLiteral("yyyymmddhhnnsszzz"), rt::Now());
    setStatus(rt::moduleText(QStringLiteral("Sending...")));
    // The trimmed text is encoded to plain character codes first, so BuildRecords handles no raw
    // message text.
    const QString encoded = QString::fromLatin1(EncodeCharCodes(text));
    const QList<QStringList> records = BuildRecords(encoded);
    if (records.isEmpty())
        return fail(QString());
    // The loop stops at the first record that fails; the ones before it have been sent, but no
    // mail, account mark or event follows.
    for (const QStringList& record : records)
        if (!SendLine || !SendLine(record))
            return fail(QStringLiteral("The broadcast could not be sent!"));
    bool ok = true;
    if (notification) {
        // One record per account, a repeated id once.
        QList<TBroadcastMsgObj*> list;
        // Owns the records while list lends bare pointers to sendEmails and the event. They are
        // freed at the end of this block, so a listener must copy what it wants to keep.
        std::vector<std::unique_ptr<TBroadcastMsgObj>> owned;
        QSet<QString> seen;
        rt::TStringList memo;
        memo.SetText(mmoInputMsg->toPlainText());
        // Comma text folds a message of several lines into a single line; the e-mail gets the same
        // form.
        const QString lines = memo.CommaText().trimmed();
        for (const QString& id : IdList()) {
            if (seen.contains(id))
                continue;
            seen.insert(id);
            auto record = std::make_unique<TBroadcastMsgObj>();
            record->User = broadcastSender();
            record->AcctID = id;
            record->SendTime = rt::Now();
            record->MsgInfo = lines;
            record->MsgID = MsgID;
            // isHidden tells whether the box itself was hidden; isVisible would also be false
            // while the window is not on screen.
            record->isSendEMail = JustAccount && !chkSendMail->isHidden() && chkSendMail->isChecked();
            list << record.get();
            owned.push_back(std::move(record));
        }
        // Mail goes before the event, because sendEmails corrects isSendEMail in each record and
        // the listeners should see the real outcome.
        if (JustAccount && !chkSendMail->isHidden() && chkSendMail->isChecked())
            ok = sendEmails(list);
        // The accounts are notified under this id: a reply of the holder marks it read.
        if (TAccountModel* accounts = TAccountModel::GetInstance())
            for (TBroadcastMsgObj* record : list)
                if (TAccount* account = accounts->Accounts.Get(record->AcctID)) {
                    // Accounts that are not in the model are passed over; they still get the
                    // broadcast and are in the event.
                    account->RiskNotifyMsgID = record->MsgID;
                    account->RiskNotifyReplied = false;
                }
        if (!list.isEmpty())
            TKx2EventMgr::GetInstance()->DispatchSendBroadcastMsg(&list);
        // A desk's next notification gets a new id, while a view opened for a risk notice keeps
        // the one it was given.
        if (!JustAccount)
            MsgID.clear();
    }
    // After a failed e-mail the status reads "Failed!" and the view stays open, although the
    // broadcast itself has gone out.
    setStatus(rt::moduleText(ok ? QStringLiteral("OK!") : QStringLiteral("Failed!")));
    if (ok && CloseAfterSend)
        Close();
    return ok;
}

// Sends one mail per record and writes the outcome into isSendEMail. One account's failure does
// not stop the others. An account without an address is named in the warning but does not make the
// result false; only a failed mail does.
bool TKx2BroadcastFrm::sendEmails(QList<TBroadcastMsgObj*>& records) {
    QString noAddress, failed;
    TAccountModel* accounts = TAccountModel::GetInstance();
    for (TBroadcastMsgObj* record : records) {
        const TAccount* account = accounts ? accounts->Accounts.Get(record->AcctID) : nullptr;
        const QString address = account ? account->Email.trimmed() : QString();
        if (address.isEmpty()) {
            noAddress += record->AcctID + u',';
            record->isSendEMail = false;
            continue;
        }
        // Only 0 from the service counts as sent, so a missing response or an exception keeps the
        // failing value.
        int code = -1;
        try {
            sysadminws::SendClientEmail request;
            request.toEmail.Set(address);
            request.accountID.Set(record->AcctID);
            request.subject.Set(rt::moduleText(QStringLiteral("Risk Notify")));
            request.content.Set(record->MsgInfo);
            request.templateID.Set(TemplateID);
            const auto service = sysadminws::GetSysAdminWSSoap(true, EMailAddress, &htprSendMail);
            if (const auto response = service->SendClientEmail(request))
                code = response->SendClientEmailResult;
        } catch (const std::exception& e) {
            zubLogMsg(QStringLiteral("Send email to acct %1  failed: %2").arg(record->AcctID, QString::fromUtf8(e.what())),
                      zubLogError);
            code = -1;
        }
        record->isSendEMail = code == 0;
        if (code != 0)
            failed += record->AcctID + u',';
    }
    if (noAddress.isEmpty() && failed.isEmpty())
        return true;
    // Both lists end in a comma, which chopped(1) takes off: "A1,B2," is shown as A1,B2.
    QString text;
    if (!noAddress.isEmpty())
        text += QStringLiteral("The account not e-mail address: %1!").arg(noAddress.chopped(1));
    if (!failed.isEmpty())
        text += QStringLiteral("The account send e-mail failed: %1!").arg(failed.chopped(1));
    zubLogMsg(text, zubLogInfo);
    KX2MessageDlg(text, rt::mtWarning, rt::mbOK, 0);
    return failed.isEmpty();
}

// Replaces the message with the text of a file, read in the system's ANSI code page as
// btnSaveClick writes it. When the file is missing or cannot be opened, the current message stays.
void TKx2BroadcastFrm::LoadMessageFile(const QString& fileName) {
    if (!QFile::exists(fileName)) {
        broadcastWarn(QStringLiteral("File does not exist!"));
        return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        KX2MessageDlg(rt::moduleText(QStringLiteral("Load file failed:")) +
                          rt::moduleText(QStringLiteral("Catch Exception.")),
                      rt::mtWarning, rt::mbOK, 0);
        zubLogMsg(QStringLiteral("Load broadcast message failed: %1 !").arg(file.errorString()), zubLogError);
        return;
    }
    // Holds off CutToLimit, which would otherwise run after every line added.
    m_cutting = true;
    mmoInputMsg->clear();
    QStringList lines;
    while (!file.atEnd()) {
        QByteArray raw = file.readLine();
        // Takes off both kinds of line end, so files with CR LF and with LF alone read the same.
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        lines << rt::ansiToString(raw);
        mmoInputMsg->setPlainText(lines.join(u'\n'));
        // Reading stops as soon as the limit is passed, so a large file is not read to its end.
        if (CountedLength() > MaxLength)
            break;
    }
    // The flag must be cleared first, or CutToLimit would return at once and leave the text uncut
    // and the count stale.
    m_cutting = false;
    CutToLimit();
}

void TKx2BroadcastFrm::btnLoadClick() {
    // An empty name means the dialog was cancelled.
    const QString name = ChooseFile ? ChooseFile(false, broadcastFolder()) : QString();
    if (!name.isEmpty())
        LoadMessageFile(name);
}

void TKx2BroadcastFrm::btnSaveClick() {
    const QString name = ChooseFile ? ChooseFile(true, broadcastFolder()) : QString();
    if (name.isEmpty())
        return;
    QFile file(name);
    QByteArray bytes;
    // Each line ends in CR LF, the last one included, and the bytes are complete before the file
    // is opened and truncated.
    for (const QString& line : mmoInputMsg->toPlainText().split(u'\n'))
        bytes += rt::stringToAnsi(line) + "\r\n";
    // A write that stores fewer bytes than given is reported as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        KX2MessageDlg(rt::moduleText(QStringLiteral("Save file failed!")) +
                          rt::moduleText(QStringLiteral("Catch Exception.")),
                      rt::mtWarning, rt::mbOK, 0);
        zubLogMsg(QStringLiteral("Save broadcast message failed: %1!").arg(file.errorString()), zubLogError);
    }
}

// InitializeColor comes first because the sheet is built from the colour members. A single arg
// call fills all eight places, and some colours serve twice: the data colour (%3) is used for the
// message, the group box and the ID field.
void TKx2BroadcastFrm::ApplyViewColors() {
    InitializeColor();
    const QString sheet =
        QStringLiteral("TKx2BroadcastFrm, QWidget#pnlBroadcaseCtrl { background: %1; }"
                       "QPlainTextEdit#mmoInputMsg { background: %2; color: %3; }"
                       "QLabel, QRadioButton, QCheckBox { color: %4; }"
                       "QGroupBox#grpType { color: %3; border: 1px solid %5; }"
                       "QLineEdit#edtID { background: %6; color: %3; border: 1px solid %5; }"
                       "QPushButton { background: %7; color: %8; }")
            .arg(rt::toQColor(BackColor).name(), rt::toQColor(GridBackColor).name(), rt::toQColor(DataColor).name(),
                 rt::toQColor(LabelFontColor).name(), rt::toQColor(coBorderColor).name(),
                 rt::toQColor(NormalInputBackColor).name(), rt::toQColor(ButtonBackColor).name(),
                 rt::toQColor(ButtonFontColor).name());
    setStyleSheet(sheet);
}
