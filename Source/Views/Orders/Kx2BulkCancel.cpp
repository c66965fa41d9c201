/*
 * Turns an account, a symbol and a side into one template order and hands it to OnOrderAction with
 * action code 15. A static object registers a factory for the view at program start, and Clone
 * produces a ready view: fields and preferences first, then layout and colours, then the event
 * listeners. The OK button, the shortcut action and ProcessExecuteShortcut meet in ButtonOKClick,
 * which checks the account, asks when Warning is set, sends the template and then clears or closes
 * the form according to KeepOpen.
 */
#include "Kx2BulkCancel.h"

#include "AcctEdit.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "OrderActionControl.h"
#include "OrderMessageDlg.h"
#include "ResourceMan.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "eButton.h"
#include "rtAction.h"
#include "rtDialogs.h"
#include "rtLanguageModule.h"
#include "zubLog.h"
#include "zubOrder.h"

#include <QKeyEvent>
#include <QLabel>

using Fennick::TColorCheckBox;
using Fennick::TColorCombobox;
using Fennick::TColorGroupBox;
using Fennick::TColorRadioButton;
using Fennick::TeButton;

namespace {

// CLIENT APP NewCategoryStyle, read once when first asked: units register long before the
// preferences are loaded.
bool bulkCancelCategoryStyle() {
    // A function-local static is set on the first call and kept for the run, so the group index
    // and the item index of the menu come from the same answer.
    static const bool on =
        TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
    return on;
}

// The object declared with this type runs the constructor during static initialisation, before
// main. It hands over a factory and builds no widget, because a QWidget cannot exist before the
// QApplication. The 5 matches GetFrameCategory.
struct RegisterBulkCancel {
    RegisterBulkCancel() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2BulkCancelFrm); });
    }
} registerBulkCancel;

// The English text is the lookup key, and the language is read again on each call. The captions
// set in the constructor keep the language that was chosen when the view was built.
QString bulkCancelText(const char* text) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(text),
        TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

// Qt reports a widget as not visible while any of its parents is hidden, so no control passes this
// test before the form is shown.
bool bulkCancelFocusable(QWidget* w) {
    return w && w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus;
}

// The account is checked once, when OK is pressed: leaving the field for the OK button must
// not complain about the same text a second time.
class TBulkCancelAccountEdit : public TAccountEdit {
public:
    using TAccountEdit::TAccountEdit;

protected:
    // Naming QLineEdit steps past TAccountEdit's own handler, while Qt's usual cursor and focus
    // work still runs.
    void focusOutEvent(QFocusEvent* event) override { QLineEdit::focusOutEvent(event); }
};

}  // namespace

// The controls are children of the form or of its group box, so Qt deletes them with it. The start
// account, the preferences and the colours are not set here; Clone adds them, and a bare instance
// shows neither.
TKx2BulkCancelFrm::TKx2BulkCancelFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2BulkCancelFrm"));
    resize(270, 265);
    auto label = [this](const char* name, const QString& text, int left, int top, int w, int h) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(left, top, w, h);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    LabelBulkCancel = label("LabelBulkCancel", bulkCancelText("Bulk Cancel"), 48, 8, 200, 34);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(27);
    title.setBold(true);
    LabelBulkCancel->setFont(title);

    LabelAccount = label("LabelAccount", bulkCancelText("Account"), 8, 56, 81, 20);
    AccountEdit = new TBulkCancelAccountEdit(this);
    AccountEdit->setObjectName(QStringLiteral("AccountEdit"));
    AccountEdit->setGeometry(96, 56, 145, 24);
    AccountLock = new TColorCheckBox(this);
    AccountLock->setObjectName(QStringLiteral("AccountLock"));
    AccountLock->setGeometry(245, 59, 17, 17);
    AccountLock->hide();

    LabelSymbol = label("LabelSymbol", bulkCancelText("Symbol"), 8, 88, 81, 20);
    SymbolEntryEdit = new TSymbolHistoryEdit(this);
    SymbolEntryEdit->setObjectName(QStringLiteral("SymbolEntryEdit"));
    SymbolEntryEdit->setGeometry(96, 88, 145, 24);
    SymbolEntryLock = new TColorCheckBox(this);
    SymbolEntryLock->setObjectName(QStringLiteral("SymbolEntryLock"));
    SymbolEntryLock->setGeometry(245, 91, 17, 17);
    SymbolEntryLock->hide();

    // A user filter is not part of the command: the row stays hidden and empty.
    LabelUser = label("LabelUser", bulkCancelText("User"), 8, 118, 81, 20);
    LabelUser->hide();
    UserComboBox = new TColorCombobox(this);
    UserComboBox->setObjectName(QStringLiteral("UserComboBox"));
    UserComboBox->setEditable(false);
    UserComboBox->setGeometry(96, 118, 145, 24);
    UserComboBox->hide();
    UserLock = new TColorCheckBox(this);
    UserLock->setObjectName(QStringLiteral("UserLock"));
    UserLock->setGeometry(245, 121, 17, 17);
    UserLock->hide();

    RadioGropuSide = new TColorGroupBox(this);
    RadioGropuSide->setObjectName(QStringLiteral("RadioGropuSide"));
    RadioGropuSide->setGeometry(21, 150, 228, 35);
    // The three buttons share the group box as parent, which is what makes Qt radio buttons
    // exclude one another. Created directly on the form they would lose their place inside the
    // box.
    auto radio = [this](const char* name, const QString& text, int left) {
        auto* r = new TColorRadioButton(RadioGropuSide);
        r->setObjectName(QString::fromLatin1(name));
        r->setText(text);
        r->setGeometry(left, 8, 70, 22);
        QFont f = r->font();
        f.setBold(true);
        r->setFont(f);
        return r;
    };
    RadioBtnAll = radio("RadioBtnAll", bulkCancelText("All"), 10);
    RadioBtnBuy = radio("RadioBtnBuy", bulkCancelText("Buy"), 84);
    RadioBtnSell = radio("RadioBtnSell", bulkCancelText("Sell"), 158);
    // One button has to be checked from the start. "All" gives side 0 in ButtonOKClick, which
    // becomes -1 in the template, meaning no side filter.
    RadioBtnAll->setChecked(true);

    ButtonOK = new TeButton(this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setText(bulkCancelText("&OK"));
    ButtonOK->setGeometry(48, 200, 75, 25);
    ButtonCancel = new TeButton(this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setText(bulkCancelText("&Cancel"));
    ButtonCancel->setGeometry(136, 200, 75, 25);
    // Without this, Enter inside a dialog could press one of the buttons by itself. Enter is meant
    // to walk through the fields in eventFilter.
    for (TeButton* b : {ButtonOK, ButtonCancel})
        b->setAutoDefault(false);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
    connect(AccountLock, &QCheckBox::toggled, this,
            [this] { lockChanged(AccountLock, AccountEdit); });
    connect(SymbolEntryLock, &QCheckBox::toggled, this,
            [this] { lockChanged(SymbolEntryLock, SymbolEntryEdit); });
    connect(UserLock, &QCheckBox::toggled, this, [this] { lockChanged(UserLock, UserComboBox); });
    setTabOrder(AccountEdit, SymbolEntryEdit);
    setTabOrder(SymbolEntryEdit, RadioBtnAll);
    setTabOrder(RadioBtnAll, ButtonOK);
    setTabOrder(ButtonOK, ButtonCancel);
    // Tab and Enter move on through the fields as the desk expects.
    for (QWidget* w : {static_cast<QWidget*>(AccountEdit), static_cast<QWidget*>(SymbolEntryEdit),
                       static_cast<QWidget*>(RadioBtnAll)})
        w->installEventFilter(this);
    // An editable combo box gives the keyboard to its inner line edit, so a filter on the box
    // alone would miss Tab and Enter typed there.
    if (SymbolEntryEdit->lineEdit())
        SymbolEntryEdit->lineEdit()->installEventFilter(this);

    KeyBulkCancel = new rt::TAction(this, QStringLiteral("KeyBulkCancel"));
    // ProcessExecuteShortcut compares incoming ids with this tag, so a shortcut bound to 401
    // reaches this action.
    KeyBulkCancel->Tag = 401;
    KeyBulkCancel->Category = QStringLiteral("Bulk Cancel");
    KeyBulkCancel->SetCaption(rt::moduleText(QStringLiteral("Bulk Cancel")));
    KeyBulkCancel->setToolTip(rt::moduleText(QStringLiteral("BulkCancel Ok button click")));
    KeyBulkCancel->OnExecute = [this](rt::TAction* a) { ExecuteShortCutAction(a); };
}

TKx2BulkCancelFrm::~TKx2BulkCancelFrm() = default;

int TKx2BulkCancelFrm::GetFrameGroupIndex() const {
    return bulkCancelCategoryStyle() ? 2 : 1;
}

int TKx2BulkCancelFrm::GetFrameMenuItemIndex() const {
    return bulkCancelCategoryStyle() ? 13 : 6;
}

QString TKx2BulkCancelFrm::GetMenuCaption() const {
    return bulkCancelText("Bulk Cancel");
}

// Without a session there is nobody whose entitlement could be checked, and the view stays out of
// the menu.
bool TKx2BulkCancelFrm::GetIsVisible() const {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(GetRequireEntitlement());
}

QList<rt::TAction*> TKx2BulkCancelFrm::GetActionList() {
    return {KeyBulkCancel};
}

// InitializeColor comes before ApplyColors because the latter paints from colour members such as
// BackColor. The listeners capture the raw view pointer; their handles are members of that view
// and are destroyed with it.
TFrameKx2Base* TKx2BulkCancelFrm::Clone() {
    auto* view = new TKx2BulkCancelFrm;
    view->InitView();
    view->ArrangeControls();
    view->InitializeColor();
    view->InitializeFont();
    view->ApplyColors();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        view->m_colours = hub->ListenChannel(
            kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->ApplyColors(); }, view);
        view->m_entryPrefs = hub->ListenChannel(
            kx2cid::ORDERENTRYPREF, [view](TObjectRef, TObjectRef) { view->LoadPreferences(); },
            view);
        view->m_popupPrefs = hub->ListenChannel(
            kx2cid::MESSAGEPOPUPPREF, [view](TObjectRef, TObjectRef) { view->LoadPreferences(); },
            view);
    }
    return view;
}

void TKx2BulkCancelFrm::InitView() {
    AccountEdit->setText(TGlobalSelection::GetInstance().getValue(10));
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    // An internet client trades its own account only, unless it is a master login.
    AccountFixed = profile.Mode == 1 && !profile.GetIsMasterLogin();
    // Disabling the edit also keeps its text: ClearInputs passes over a disabled account, and
    // lockChanged refuses to touch it while AccountFixed is set.
    AccountEdit->setEnabled(!AccountFixed);
    // The service is looked up at the moment of the call, not when the view is set up. If there is
    // none, the call returns false and nothing is sent.
    OnOrderAction = [](void* sender, TzubOrder* order, int action) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->ExecuteOrderAction(sender, order, action);
    };
    LoadPreferences();
}

// Runs from InitView and again on both preference channels, so a changed setting reaches a form
// that is already open.
void TKx2BulkCancelFrm::LoadPreferences() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    KeepOpen = store.GetBooleanValue("Preference", "BulkCancelAlwaysOnTop");
    Warning = store.GetBooleanValue("Preference", "BulkCancelWarning");
}

// The group box goes from 150 to 118 and the buttons from 200 to 168. Both move up by 32, so their
// distance stays the same. Because the positions are absolute, a second call changes nothing.
void TKx2BulkCancelFrm::ArrangeControls() {
    // The hidden user row leaves no gap.
    RadioGropuSide->move(RadioGropuSide->x(), 118);
    ButtonOK->move(ButtonOK->x(), 168);
    ButtonCancel->move(ButtonCancel->x(), 168);
}

void TKx2BulkCancelFrm::ApplyColors() {
    applyBackColor(this, BackColor);
    for (TeButton* b : {ButtonOK, ButtonCancel}) {
        b->SetColor(ButtonBackColor);
        b->SetFontColor(ButtonFontColor);
        b->SetBorderColor(coBorderColor);
    }
    AccountEdit->UpdateColor();
    AccountEdit->SetBorderColor(coBorderColor);
    // The symbol edit is cast to its base class so that the list has one element type; both boxes
    // then take the same colours.
    for (TColorCombobox* c : {static_cast<TColorCombobox*>(SymbolEntryEdit), UserComboBox}) {
        c->SetColor(coEntryInactiveBground);
        c->SetFontColor(DataColor);
        c->SetBorderColor(coBorderColor);
        c->SetArrowColor(coArrowColor);
    }
    for (QLabel* l : {LabelBulkCancel, LabelAccount, LabelSymbol, LabelUser})
        applyFontColor(l, LabelFontColor);
    for (TColorCheckBox* c : {AccountLock, SymbolEntryLock, UserLock}) {
        c->SetColor(BackColor);
        c->SetFontColor(LabelFontColor);
        c->SetBorderColor(coBorderColor);
        c->SetBoxBackColor(coCheckBackColor);
        c->SetTickColor(coCheckTickColor);
    }
    RadioGropuSide->SetColor(BackColor);
    RadioGropuSide->SetFontColor(LabelFontColor);
    RadioGropuSide->SetBorderColor(coBorderColor);
    for (TColorRadioButton* r : {RadioBtnAll, RadioBtnBuy, RadioBtnSell}) {
        r->SetColor(BackColor);
        r->SetFontColor(LabelFontColor);
        r->SetBorderColor(coBorderColor);
        r->SetBoxBackColor(coCheckBackColor);
        r->SetTickColor(coCheckTickColor);
    }
}

// A ticked lock disables its field and so freezes the value, which ClearInputs then leaves in
// place. The early return keeps a fixed account disabled even when its lock is unticked.
void TKx2BulkCancelFrm::lockChanged(TColorCheckBox* lock, QWidget* field) {
    if (AccountFixed && field == AccountEdit)
        return;
    field->setEnabled(!lock->isChecked());
}

// Empties what is neither locked nor disabled. The side buttons are not touched, so a form that
// stays open after a Sell command still stands on Sell.
void TKx2BulkCancelFrm::ClearInputs() {
    if (!AccountLock->isChecked() && AccountEdit->isEnabled())
        AccountEdit->clear();
    if (!SymbolEntryLock->isChecked() && SymbolEntryEdit->isEnabled())
        SymbolEntryEdit->setSymbol(QString());
    if (!UserLock->isChecked())
        UserComboBox->setCurrentIndex(-1);
}

// The rows follow the side and the columns what is entered: none, symbol, account. Side 2 with a
// symbol picks the third row's second text. A side outside 0 to 2 falls back to the first row, so
// the table is not read past its end.
QString TKx2BulkCancelFrm::WarningText(int side, bool hasAccount, bool hasSymbol) {
    static const char* const rows[3][3] = {
        {"CONFIRM to cancel ALL ORDERS?", "CONFIRM to cancel ALL ORDERS under THIS SYMBOL?",
         "CONFIRM to cancel ALL ORDERS for THIS ACCOUNT?"},
        {"CONFIRM to cancel ALL Buy ORDERS?", "CONFIRM to cancel ALL Buy ORDERS under THIS SYMBOL?",
         "CONFIRM to cancel ALL Buy ORDERS for THIS ACCOUNT?"},
        {"CONFIRM to cancel ALL Sell ORDERS?",
         "CONFIRM to cancel ALL Sell ORDERS under THIS SYMBOL?",
         "CONFIRM to cancel ALL Sell ORDERS for THIS ACCOUNT?"},
    };
    const auto& row = rows[side >= 0 && side <= 2 ? side : 0];
    if (hasAccount && hasSymbol) {
        QString text = bulkCancelText(row[1]);
        // The final question mark is cut so the account part can follow: "... under THIS SYMBOL"
        // plus " and for THIS ACCOUNT?". A translated symbol question must therefore also end in
        // exactly one closing character.
        text.chop(1);
        return text + bulkCancelText(" and for THIS ACCOUNT?");
    }
    if (hasSymbol)
        return bulkCancelText(row[1]);
    if (hasAccount)
        return bulkCancelText(row[2]);
    return bulkCancelText(row[0]);
}

void TKx2BulkCancelFrm::ButtonOKClick() {
    const QString account = AccountEdit->text().trimmed();
    // Both texts are trimmed, so a field holding nothing but blanks counts as empty and sets no
    // filter.
    const QString symbol = SymbolEntryEdit->currentText().trimmed();
    const int side = RadioBtnBuy->isChecked() ? 1 : RadioBtnSell->isChecked() ? 2 : 0;
    // A typed account must be one the session may trade before anything is cancelled by it.
    if (!account.isEmpty() && !AccountEdit->ValidateAccountId()) {
        AccountEdit->complain();
        AccountEdit->setFocus();
        AccountEdit->selectAll();
        return;
    }
    // Closing the question in any way other than OK or Yes leaves the form as it was, with the
    // entries still there. When Warning is off the template goes straight on.
    if (Warning) {
        const int answer =
            OrderMessageDlg(bulkCancelText("Bulk Cancel Warning !!!"),
                            WarningText(side, !account.isEmpty(), !symbol.isEmpty()), 0, nullptr,
                            nullptr, QStringLiteral("BulkCancelWarning"), 0, 0, QString());
        if (answer != rt::mrOk && answer != rt::mrYes)
            return;
    }
    // The template lives on the stack and is passed by address, so whatever stands behind
    // OnOrderAction must be done with it when it returns. An empty account or symbol leaves that
    // filter open.
    TzubOrder order;
    order.account = account;
    order.symbol = symbol;
    // The form counts 0 all, 1 buy, 2 sell, while an order has 0 for buy and 1 for sell. So 1
    // becomes 0, 2 becomes 1, and "all" needs -1, which is neither side.
    order.side = side == 1 ? 0 : side == 2 ? 1 : -1;
    if (TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance())
        order.user = session->GetLoginID();
    if (OnOrderAction)
        OnOrderAction(this, &order, 15);
    closeOrClear();
}

void TKx2BulkCancelFrm::ButtonCancelClick() {
    closeOrClear();
}

// Shared ending of OK and Cancel. With KeepOpen the form stays for the next command and just loses
// its unlocked entries.
void TKx2BulkCancelFrm::closeOrClear() {
    if (KeepOpen)
        ClearInputs();
    else
        Close();
}

void TKx2BulkCancelFrm::ExecuteShortCutAction(rt::TAction* action) {
    if (action != KeyBulkCancel)
        return;
    // Focus moves to OK first, so the field being edited is left before its text is read. The
    // command still runs when the button cannot take focus, for example while the form is hidden.
    if (bulkCancelFocusable(ButtonOK))
        ButtonOK->setFocus();
    ButtonOKClick();
}

// The base class sees each id first. A match then takes the same path as the action itself, so
// both ways of firing the shortcut behave alike.
void TKx2BulkCancelFrm::ProcessExecuteShortcut(int actionId) {
    TFrameKx2Base::ProcessExecuteShortcut(actionId);
    if (actionId == KeyBulkCancel->Tag)
        ExecuteShortCutAction(KeyBulkCancel);
}

bool TKx2BulkCancelFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return TFrameKx2Base::eventFilter(watched, event);
    // Shift+Tab arrives from Qt as Key_Backtab, not Key_Tab, so moving backwards keeps Qt's own
    // order.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Tab && key != Qt::Key_Return && key != Qt::Key_Enter)
        return TFrameKx2Base::eventFilter(watched, event);
    QWidget* next = nullptr;
    if (watched == AccountEdit) {
        // "." opens the account picker: the edit keeps that key.
        if (AccountEdit->text() == QLatin1String("."))
            return false;
        // The way forward is account, symbol, the "All" button, OK. A field that is locked or
        // hidden is skipped: with the symbol locked, Enter in the account goes to "All".
        next = bulkCancelFocusable(SymbolEntryEdit) ? static_cast<QWidget*>(SymbolEntryEdit)
               : bulkCancelFocusable(RadioBtnAll)   ? static_cast<QWidget*>(RadioBtnAll)
                                                    : static_cast<QWidget*>(ButtonOK);
    } else if (watched == SymbolEntryEdit || watched == SymbolEntryEdit->lineEdit()) {
        next = bulkCancelFocusable(RadioBtnAll) ? static_cast<QWidget*>(RadioBtnAll)
                                                : static_cast<QWidget*>(ButtonOK);
    } else if (watched == RadioBtnAll) {
        next = ButtonOK;
    }
    if (!next)
        return TFrameKx2Base::eventFilter(watched, event);
    next->setFocus(Qt::TabFocusReason);
    // Returning true swallows the key. Otherwise Qt would handle Tab as well and move the focus a
    // second time.
    return true;
}
