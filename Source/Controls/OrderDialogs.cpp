/*
 * Builds and runs the small dialogs that act on an order or trade: reject, pass on, reallocate,
 * void and transfer, reduce an exchange order, and the Orvo amendments. A Load method fills a
 * dialog; the confirming button then checks the input and either hands an order to a callback
 * member or leaves the result in the dialog for the caller to collect. The reject, exchange order
 * and Orvo dialogs edit a private copy, while the pass and allocation dialogs keep the caller's
 * pointers, so those orders must stay alive meanwhile. Reject reasons and symbol data can arrive
 * late through callbacks capturing the dialog, which its destructor detaches.
 */
#include "OrderDialogs.h"

#include "AcctEdit.h"
#include "Account.h"
#include "AccountModel.h"
#include "AttrObject.h"
#include "FennickSet.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2OrderUtils.h"
#include "Kx2Utils.h"
#include "MultipleApprForm.h"
#include "OrderMessageDlg.h"
#include "RecordServices.h"
#include "RejectReason.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "rtColor.h"
#include "rtDialogs.h"
#include "rtStringGrid.h"
#include "rtSysUtils.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Stays just below the 32-bit maximum of 2147483647. TChangeExchOrder::LoadOrder caps its working
// quantity here too, but compares against the literal 2.1e9, so the two have to change together.
constexpr qint64 kDlgShownQtyCap = 2100000000;

// Display text with thousands separators: 1500 gives "1,500", and 3000000000 is cut to
// "2,100,000,000". Fractions and anything above the cap are lost, so the text is no exact source
// for such quantities.
QString dlgQtyText(double qty) {
    return rt::FormatFloat(QStringLiteral("#,##0"), std::min<double>(qty, kDlgShownQtyCap));
}

// The Orvo amend fields show numbers with the user's decimal separator and read them back
// without any locale: "." inside, the separator on screen.
QChar dlgDecimalSeparator() {
    // The locale gives a string rather than a character. Its first character is used, and "."
    // stands in when it is empty, so callers get a usable separator in either case.
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

// Plain text to screen text: where the separator is a comma, "12.5" becomes "12,5". The input must
// carry no thousands separators, because each "." in it is replaced.
QString dlgShown(const QString& plain) {
    QString out = plain;
    return dlgDecimalSeparator() == u'.' ? out : out.replace(u'.', dlgDecimalSeparator());
}

// The inverse of dlgShown, also tolerant of thousands separators the user typed or pasted. The
// result has "." as its decimal point and can go to the locale-free parsers.
QString dlgPlain(const QString& shown) {
    const QChar sep = dlgDecimalSeparator();
    QString out = shown.trimmed();
    if (sep == u'.')
        return StripCommas(out);
    // Grouping has to go before the decimal separator is swapped. In a German locale "1.234,5"
    // first becomes "1234,5" and then "1234.5"; the other way round, the grouping dot and the
    // decimal point could not be told apart.
    const QString group = QLocale().groupSeparator();
    if (!group.isEmpty())
        out.remove(group);
    return out.replace(sep, u'.');
}

// The pattern has no grouping and keeps up to seven decimals, so unlike dlgQtyText the result
// suits a field that is read back through dlgPlain.
QString dlgPlainQty(double qty) {
    return rt::FormatFloat(QStringLiteral("0.#######"), qty);
}

QString dlgPriceText(double price) {
    return rt::FloatToStr(price);
}

QLabel* dlgValueLabel(QWidget* owner, const char* name) {
    auto* label = new QLabel(owner);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton* dlgButton(QWidget* owner, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* dlgLineEdit(QWidget* owner, const char* name) {
    auto* e = new QLineEdit(owner);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Decides how TRejectOrder::LoadReasons gets its lists: in Mode 0 it reads them right after
// loading, otherwise they come through a callback.
bool dlgDbMode() {
    return TKx2ApplicationProfile::GetInstance().Mode == 0;
}

QString dlgLoginId() {
    TKx2BaseSessionModel* s = TKx2BaseSessionModel::GetInstance();
    return s ? s->GetLoginID() : QString();
}

// Lot size from field 24 of the symbol's record. An unknown symbol, unreadable text, zero or a
// negative number gives the fallback, so callers can pass their present lot and keep it until a
// usable one turns up.
qint64 dlgLotOf(const QString& symbol, qint64 fallback) {
    const TRecordServices::SymbolItem item = TRecordServices::Instance().symbolOf(symbol);
    int lot = 0;
    if (item.item && rt::TryStrToInt(item.item->getValue(24).trimmed(), lot) && lot > 0)
        return lot;
    return fallback;
}

// A trade's quantity and price with the dialog's buttons under them, in a titled group.
QGroupBox* tradeDetails(QWidget* parent, const QString& title, const QString& name, QWidget* qty,
                        QWidget* price, std::initializer_list<QWidget*> buttons) {
    // Adding the widgets to this layout makes them children of the group, even those created with
    // the dialog as parent. Hiding the group therefore hides the fields and the buttons together,
    // which TorvoTradeAmendForm::LoadTrade makes use of.
    auto* details = new QGroupBox(title, parent);
    details->setObjectName(name);
    auto* form = new QFormLayout(details);
    form->addRow(QStringLiteral("Quantity"), qty);
    form->addRow(QStringLiteral("Price"), price);
    auto* row = new QHBoxLayout;
    for (QWidget* button : buttons)
        row->addWidget(button);
    form->addRow(row);
    return details;
}

}  // namespace

// --- reject ---

TRejectOrder::TRejectOrder(QWidget* owner) : QDialog(owner), m_order(std::make_unique<TzubOrder>()) {
    setObjectName(QStringLiteral("RejectOrder"));
    setWindowTitle(QStringLiteral("Reject Order Form"));
    resize(471, 328);
    auto* layout = new QVBoxLayout(this);
    auto* gbLanguage = new QGroupBox(QStringLiteral("Language"), this);
    gbLanguage->setObjectName(QStringLiteral("gbLanguage"));
    auto* lang = new QHBoxLayout(gbLanguage);
    rbChinese = new QRadioButton(QStringLiteral("Chinese"), gbLanguage);
    rbChinese->setObjectName(QStringLiteral("rbChinese"));
    rbEnglish = new QRadioButton(QStringLiteral("English"), gbLanguage);
    rbEnglish->setObjectName(QStringLiteral("rbEnglish"));
    lang->addWidget(rbChinese);
    lang->addWidget(rbEnglish);
    layout->addWidget(gbLanguage);
    lbReasons = new QListWidget(this);
    lbReasons->setObjectName(QStringLiteral("lbReasons"));
    layout->addWidget(lbReasons, 1);
    eReasons = dlgLineEdit(this, "eReasons");
    // The server keeps at most 50 characters of a reason.
    eReasons->setMaxLength(50);
    layout->addWidget(eReasons);
    auto* buttons = new QHBoxLayout;
    bReject = dlgButton(this, "bReject", QStringLiteral("Reject"));
    bCancel = dlgButton(this, "bCancel", QStringLiteral("Cancel"));
    buttons->addWidget(bReject);
    buttons->addStretch(1);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
    connect(rbChinese, &QRadioButton::clicked, this, [this] {
        LoadReasons(0);
        Language = 0;
    });
    connect(rbEnglish, &QRadioButton::clicked, this, [this] {
        LoadReasons(1);
        Language = 1;
    });
    // A picked reason replaces whatever was typed and stays editable. The line edit's maximum
    // length applies to text set here as well, so a longer list entry is cut at 50 characters.
    connect(lbReasons, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { if (item) eReasons->setText(item->text()); });
    connect(eReasons, &QLineEdit::returnPressed, bReject, qOverload<>(&QWidget::setFocus));
    connect(bReject, &QPushButton::clicked, this, [this] { bRejectClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // setChecked does not emit clicked, so the handler above does not run and the first list has
    // to be loaded explicitly.
    rbEnglish->setChecked(true);
    LoadReasons(1);
}

// The reason service is shared and would go on holding a lambda that captures this dialog. It gets
// a replacement without that capture instead of none, so TReasonHandler still hears about the
// answers. In Mode 0 no callback was registered and nothing needs replacing.
TRejectOrder::~TRejectOrder() {
    // Late answers of the reason query must reach no freed dialog.
    if (m_callbackSet)
        TRejectReason::GetInstance().SetRejectReasonCallback(
            [](TRejectReason*, const QStringList&, bool last, const QStringList&) {
                TReasonHandler::GetInstance().OnRejectReasons(last);
            });
}

// Takes a copy, so the remark put together in bRejectClick never touches the caller's order. A
// null order leaves the previous copy in place.
void TRejectOrder::LoadOrder(const TzubOrder* order) {
    if (order)
        m_order->assign(*order);
}

void TRejectOrder::LoadReasons(int language) {
    lbReasons->clear();
    TRejectReason& reasons = TRejectReason::GetInstance();
    if (dlgDbMode()) {
        // The lists stay in the shared TRejectReason, so they are loaded just while both are
        // empty; switching language afterwards costs no new load.
        if (reasons.RejectChinese.isEmpty() && reasons.RejectEnglish.isEmpty())
            reasons.Load();
        lbReasons->addItems(language == 0 ? reasons.RejectChinese : reasons.RejectEnglish);
        return;
    }
    // Remembered for the destructor, which must detach the callback. Registration comes before
    // Load so that an answer cannot arrive with nobody to receive it.
    m_callbackSet = true;
    reasons.SetRejectReasonCallback(
        [this](TRejectReason*, const QStringList& chinese, bool last, const QStringList& english) {
            lbReasons->clear();
            lbReasons->addItems(Language == 0 ? chinese : english);
            TReasonHandler::GetInstance().OnRejectReasons(last);
        });
    reasons.Load();
}

void TRejectOrder::bRejectClick() {
    // The reject line's field builder writes "|" as "&#124;": the reason is escaped there,
    // once.
    QString reason = eReasons->text();
    // The remark already on the order is kept and the reason goes behind it, parted by a single
    // ";". Remark "abc" and reason "late" give "abc;late", "abc;" gives the same, and an empty
    // remark gives just "late".
    const QString remark = m_order->message;
    if (!remark.isEmpty() && !remark.endsWith(u';'))
        reason = QStringLiteral(";") + reason;
    m_order->message = remark + reason;
    // With no handler set, sent is false, so the dialog treats that like a refusal and stays open.
    const bool sent = OnReject && OnReject(this, m_order.get());
    // A refused reject keeps the dialog open with the typed reason.
    if (!sent) {
        // Without putting the old remark back, a second click would append the reason to a message
        // that already contains it.
        m_order->message = remark;
        return;
    }
    accept();
}

// --- pass ---

TOrderPassRunnerForm::TOrderPassRunnerForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("OrderPassUserForm"));
    setWindowTitle(QStringLiteral("Pass Order to Another"));
    resize(618, 220);
    auto* layout = new QVBoxLayout(this);
    gridOrders = new rt::TStringGrid(this);
    gridOrders->setObjectName(QStringLiteral("gridOrders"));
    gridOrders->setColCount(7);
    gridOrders->setRowCount(2);
    gridOrders->setFixedRows(1);
    gridOrders->setFixedCols(0);
    const QStringList heads = {"Order", "Account", "Symbol", "Side", "Price", "Quantity", "Status"};
    for (int c = 0; c < heads.size(); ++c)
        gridOrders->setCells(c, 0, heads.at(c));
    layout->addWidget(gridOrders, 1);
    auto* row = new QHBoxLayout;
    auto* lbTargetUser = new QLabel(QStringLiteral("Target User"), this);
    lbTargetUser->setObjectName(QStringLiteral("lbTargetUser"));
    cbTargetUser = new Fennick::TColorCombobox(this);
    cbTargetUser->setObjectName(QStringLiteral("cbTargetUser"));
    bOK = dlgButton(this, "bOK", QStringLiteral("OK"));
    bCancel = dlgButton(this, "bCancel", QStringLiteral("Cancel"));
    row->addStretch(1);
    row->addWidget(lbTargetUser);
    row->addWidget(cbTargetUser);
    row->addWidget(bOK);
    row->addWidget(bCancel);
    layout->addLayout(row);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Keeps the caller's pointers, not copies; GetPassOrders reads through them later, so the orders
// must live until then.
void TOrderPassRunnerForm::LoadOrders(const QList<TzubOrder*>& orders) {
    m_orders = orders;
    // One row for the headings plus one for each order, but never fewer than two, so an empty list
    // still leaves a blank row under the headings.
    gridOrders->setRowCount(std::max<int>(orders.size() + 1, 2));
    for (int i = 0; i < orders.size(); ++i) {
        const TzubOrder* o = orders.at(i);
        // A null entry is skipped but still uses up its row, which keeps grid row i + 1 matched to
        // order i.
        if (!o)
            continue;
        const QStringList cells = {o->zubOrderNo, o->account, o->symbol, o->GetBuySellText(),
                                   dlgPriceText(o->price), dlgQtyText(o->qty), o->statusMessage()};
        for (int c = 0; c < cells.size(); ++c)
            gridOrders->setCells(c, i + 1, cells.at(c));
    }
    cbTargetUser->clear();
    // The user's own login goes in first and is preselected below, so confirming without a choice
    // targets the user himself. The other names come from the profile's member text, one to a
    // line, with blank lines dropped.
    cbTargetUser->addItem(dlgLoginId());
    if (TUserProfile* profile = TUserProfile::GetInstance()) {
        for (const QString& line : profile->MemberText.split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                              Qt::SkipEmptyParts)) {
            if (!line.trimmed().isEmpty())
                cbTargetUser->addItem(line.trimmed());
        }
    }
    cbTargetUser->setCurrentIndex(0);
}

// Makes new orders for the caller, who owns them and must delete them; the orders given to
// LoadOrders are not changed. Null entries are left out, so the result can be shorter than that
// list.
QList<TzubOrder*> TOrderPassRunnerForm::GetPassOrders() const {
    QList<TzubOrder*> out;
    const QString target = cbTargetUser->currentText();
    for (const TzubOrder* o : m_orders) {
        if (!o)
            continue;
        auto* copy = new TzubOrder;
        copy->assign(*o);
        // The PASS reference and the user field both carry the target, so the two must be set from
        // the same value.
        copy->setSysRefName(QStringLiteral("PASS"));
        copy->setSysRefValue(target);
        copy->user = target;
        out << copy;
    }
    return out;
}

// --- allocation ---

TAllocationDialogBase::TAllocationDialogBase(bool transfer, QWidget* owner) : QDialog(owner) {
    // The transfer flag changes just the captions here. This class leaves butAdjust unconnected;
    // each derived dialog connects it to its own handler.
    setWindowTitle(QStringLiteral("Order Allocation"));
    resize(359, 346);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    lbOrderNum = dlgValueLabel(this, "lbOrderNum");
    lbAccount = dlgValueLabel(this, "lbAccount");
    lbSymbol = dlgValueLabel(this, "lbSymbol");
    lbPrice = dlgValueLabel(this, "lbPrice");
    lbQuantity = dlgValueLabel(this, "lbQuantity");
    lbSide = dlgValueLabel(this, "lbSide");
    form->addRow(QStringLiteral("Order No"), lbOrderNum);
    form->addRow(QStringLiteral("Account"), lbAccount);
    form->addRow(QStringLiteral("Symbol"), lbSymbol);
    form->addRow(QStringLiteral("Price"), lbPrice);
    form->addRow(QStringLiteral("Quantity"), lbQuantity);
    form->addRow(QStringLiteral("Side"), lbSide);
    eNewAccount = new TAccountEdit(this);
    eNewAccount->setObjectName(QStringLiteral("eNewAccount"));
    form->addRow(transfer ? QStringLiteral("Destination Account") : QStringLiteral("New Account"),
                 eNewAccount);
    lbNewAccount = dlgValueLabel(this, "lbNewAccount");
    form->addRow(QString(), lbNewAccount);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    butAdjust = dlgButton(this, "butAdjust",
                       transfer ? QStringLiteral("Submit") : QStringLiteral("Adjust Account"));
    butCancel = dlgButton(this, "butCancel", QStringLiteral("Cancel"));
    buttons->addWidget(butAdjust);
    buttons->addWidget(butCancel);
    layout->addLayout(buttons);
    connect(butCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(eNewAccount, &QLineEdit::editingFinished, this, [this] { eNewAccountExit(); });
}

// The labels are cleared first, so loading null leaves an empty dialog and a null m_order, which
// makes the confirm handlers return at once. The pointer is kept and not copied, so the order must
// outlive its use here.
void TAllocationDialogBase::LoadOrder(TzubOrder* order) {
    for (QLabel* l : {lbOrderNum, lbAccount, lbSymbol, lbPrice, lbQuantity, lbSide})
        l->clear();
    m_order = order;
    if (!order)
        return;
    lbOrderNum->setText(order->zubOrderNo);
    lbAccount->setText(order->account);
    lbSymbol->setText(order->symbol);
    lbPrice->setText(dlgPriceText(order->price));
    lbQuantity->setText(dlgQtyText(order->qty));
    lbSide->setText(order->GetBuySellText());
}

// Shows the name belonging to the typed account as feedback when the field is left. An unknown or
// empty account just blanks the label; refusing it is the job of AcceptedAccount.
void TAllocationDialogBase::eNewAccountExit() {
    const QString id = eNewAccount->text().trimmed();
    TAccount* account = nullptr;
    if (!id.isEmpty())
        if (TAccountModel* model = TAccountModel::GetInstance())
            account = model->GetAccountInfo(id);
    lbNewAccount->setText(account ? account->DisplayAcctName : QString());
}

// The gate both derived dialogs pass before they act. It fills account with the trimmed text even
// when it answers false, so callers may use the value only after true. The empty case comes first
// because it has its own message.
bool TAllocationDialogBase::AcceptedAccount(QString& account) {
    account = eNewAccount->text().trimmed();
    if (account.isEmpty()) {
        rt::MessageDlg(QStringLiteral("Please provide account!"), rt::mtError, rt::mbOK);
        return false;
    }
    // Orders move only to an account this session knows and may trade.
    if (!eNewAccount->ValidateAccountId()) {
        rt::DialogRequest request;
        request.caption = QStringLiteral("System Alert");
        request.text = QStringLiteral("Account Invalid");
        request.type = rt::mtError;
        request.buttons = rt::mbOK;
        request.parent = this;
        rt::ShowDialog(request);
        return false;
    }
    return true;
}

TOrderAllocationForm::TOrderAllocationForm(QWidget* owner) : TAllocationDialogBase(false, owner) {
    setObjectName(QStringLiteral("OrderAllocateForm"));
    connect(butAdjust, &QPushButton::clicked, this, [this] { AdjustAccountClick(); });
}

// Builds the order as a copy of the loaded one with the new account, leaving the original
// untouched. The PTA reference records where the order came from and where it goes.
std::unique_ptr<TzubOrder> TOrderAllocationForm::BuildAllocationOrder(const QString& account) const {
    auto out = std::make_unique<TzubOrder>();
    if (m_order)
        out->assign(*m_order);
    out->account = account;
    out->setSysRefName(QStringLiteral("PTA"));
    const QString pta = m_order ? m_order->ExtraAttr(QStringLiteral("PTA")) : QString();
    // With no earlier PTA the reference is just the new account. Otherwise the text after the
    // first ">" becomes the source: "A->B" moved to C gives "B->C", and a plain "B" without an
    // arrow also gives "B->C".
    if (pta.isEmpty()) {
        out->setSysRefValue(account);
    } else {
        const int gt = pta.indexOf(u'>');
        out->setSysRefValue((gt < 0 ? pta : pta.mid(gt + 1)) + QStringLiteral("->") + account);
    }
    return out;
}

void TOrderAllocationForm::AdjustAccountClick() {
    QString account;
    if (!m_order || !AcceptedAccount(account))
        return;
    // The order belongs to this function and is gone when it returns, so an OnAllocate handler
    // that needs it longer must copy it. A false answer or a missing handler keeps the dialog
    // open.
    auto built = BuildAllocationOrder(account);
    if (OnAllocate && OnAllocate(this, built.get()))
        accept();
}

TVoidOrderAllocationForm::TVoidOrderAllocationForm(QWidget* owner) : TAllocationDialogBase(true, owner) {
    setObjectName(QStringLiteral("VoidOrderAllocateForm"));
    connect(butAdjust, &QPushButton::clicked, this, [this] { butAdjustClick(); });
}

void TVoidOrderAllocationForm::butAdjustClick() {
    QString account;
    if (!m_order || !AcceptedAccount(account))
        return;
    const QString text = QStringLiteral("Transfer order ") + m_order->zubOrderNo +
                         QStringLiteral(" from Account ") + m_order->account + QStringLiteral(" to ") +
                         account;
    // The Confirm member, when set, takes the place of the message dialog and must answer with the
    // same result codes: mrOk and mrYes go ahead, anything else stops before the void.
    const int answer = Confirm ? Confirm(text)
                               : OrderMessageDlg(QStringLiteral("Confirm?"), text, 0, nullptr,
                                                 m_order, QString(), 0, 0, QString());
    if (answer != rt::mrOk && answer != rt::mrYes)
        return;
    // The transfer goes out only after the void did.
    if (!OnVoid || !OnVoid(this, m_order))
        return;
    // A fresh order rather than a copy: just the fields set below are taken from the voided order,
    // and its number travels along as the MSEQ reference. It lives on the stack, so the
    // OnPlaceTransfer handler must not keep the pointer.
    TzubOrder transfer;
    transfer.account = account;
    transfer.symbol = m_order->symbol;
    transfer.qty = m_order->qty;
    transfer.price = m_order->price;
    transfer.side = m_order->side;
    transfer.exchange = TransferExchange;
    transfer.setSysRefName(QStringLiteral("MSEQ"));
    transfer.setSysRefValue(m_order->zubOrderNo);
    transfer.status = 0;
    if (OnPlaceTransfer)
        OnPlaceTransfer(this, &transfer);
    accept();
}

// --- change exchange order ---

TChangeExchOrder::TChangeExchOrder(QWidget* owner) : QDialog(owner), m_order(std::make_unique<TexchOrder>()) {
    setObjectName(QStringLiteral("ChangeExchOrderForm"));
    setWindowTitle(QStringLiteral("Change Exchange Order"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    resize(260, 240);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FExchNumEdit = dlgLineEdit(this, "FExchNumEdit");
    FCurrentPrice = dlgLineEdit(this, "FCurrentPrice");
    FCurrentQty = dlgLineEdit(this, "FCurrentQty");
    FReduceQty = dlgLineEdit(this, "FReduceQty");
    for (QLineEdit* e : {FExchNumEdit, FCurrentPrice, FCurrentQty})
        e->setEnabled(false);
    form->addRow(QStringLiteral("Exch No"), FExchNumEdit);
    form->addRow(QStringLiteral("Original Price"), FCurrentPrice);
    form->addRow(QStringLiteral("Original Qty"), FCurrentQty);
    form->addRow(QStringLiteral("Quantity"), FReduceQty);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    OKBtn = dlgButton(this, "OKBtn", QStringLiteral("OK"));
    CXLBtn = dlgButton(this, "CXLBtn", QStringLiteral("Cancel"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CXLBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CXLBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Has to come last, since it paints the edits and buttons and looks up the row labels, which
    // must exist and belong to the dialog by then.
    ApplyColors();
}

namespace {

// A colour of the user's scheme (the Preference key Color), false where the scheme sets none.
bool exchSchemeColour(const char* key, QColor& colour) {
    // Two lookups: the user's preference names the scheme, and the key then picks a colour within
    // it. On false the caller's colour is left as it was.
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    rt::TColor value = 0;
    if (!store.ReadColorValue(
            store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")),
            QString::fromLatin1(key), value))
        return false;
    colour = rt::toQColor(value);
    return true;
}

}  // namespace

void TChangeExchOrder::ApplyColors() {
    // The dialog wears the scheme's colours as every other change dialog does.
    QColor c;
    if (exchSchemeColour("BackColor", c))
        setGround(c);
    // palette() returns a copy, so the changed palette must be set back on the widget to take
    // effect.
    const auto paint = [](QWidget* w, QPalette::ColorRole role, const QColor& colour) {
        QPalette p = w->palette();
        p.setColor(role, colour);
        w->setPalette(p);
    };
    if (exchSchemeColour("DataColor", c))
        for (QLineEdit* e : {FExchNumEdit, FCurrentPrice, FCurrentQty, FReduceQty}) {
            paint(e, QPalette::Text, c);
            // The three shown figures are read only, in the same colour.
            QPalette p = e->palette();
            p.setColor(QPalette::Disabled, QPalette::Text, c);
            e->setPalette(p);
        }
    if (exchSchemeColour("coEntryInactiveBground", c)) {
        QPalette p = FExchNumEdit->palette();
        p.setColor(QPalette::Disabled, QPalette::Base, c);
        FExchNumEdit->setPalette(p);
    }
    for (QPushButton* b : {OKBtn, CXLBtn}) {
        if (exchSchemeColour("ButtonBackColor", c))
            paint(b, QPalette::Button, c);
        if (exchSchemeColour("ButtonFontColor", c))
            paint(b, QPalette::ButtonText, c);
    }
    // The form layout created the row labels from plain strings and no member points to them, so
    // they are found by type.
    if (exchSchemeColour("LabelFontColor", c))
        for (QLabel* label : findChildren<QLabel*>())
            paint(label, QPalette::WindowText, c);
}

// Shared by the scheme colour in ApplyColors and the buy or sell colour in LoadOrder; the later
// call wins.
void TChangeExchOrder::setGround(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    setAutoFillBackground(true);
}

// The registered callback captures this dialog, so it is withdrawn before the dialog goes. An
// empty m_symbol means no symbol was ever loaded.
TChangeExchOrder::~TChangeExchOrder() {
    if (!m_symbol.isEmpty())
        TRecordServices::Instance().DeleteOnData(m_symbol, this);
}

// Fills the fields from the exchange order and keeps a private copy for OKBtnClick to send. A null
// order changes nothing.
void TChangeExchOrder::LoadOrder(const TexchOrder* exchOrder) {
    if (!exchOrder)
        return;
    m_order->assign(*exchOrder);
    FExchNumEdit->setText(exchOrder->orderNo);
    FCurrentPrice->setText(dlgPriceText(exchOrder->price));
    // Fractions are dropped and huge quantities capped before the conversion to a whole number.
    // m_current then serves as the reference for the no-change test, and m_max as the upper limit
    // for the input.
    m_current = exchOrder->qty > 2.1e9 ? kDlgShownQtyCap : qint64(std::trunc(exchOrder->qty));
    FCurrentQty->setText(dlgQtyText(double(m_current)));
    m_max = m_current;
    FReduceQty->setText(dlgQtyText(double(m_current)));
    // The ground tells a buy from a sell; another side keeps the scheme's.
    QColor ground;
    if ((exchOrder->side == 0 && exchSchemeColour("coBuyColorBground", ground)) ||
        (exchOrder->side == 1 && exchSchemeColour("coSellColorBground", ground)))
        setGround(ground);
    if (!exchOrder->symbol.isEmpty()) {
        TRecordServices& rs = TRecordServices::Instance();
        // The old registration is removed while m_symbol still holds its key; once that is
        // overwritten, the old symbol could no longer be withdrawn.
        if (!m_symbol.isEmpty())
            rs.DeleteOnData(m_symbol, this);
        m_symbol = exchOrder->symbol;
        const TRecordServices::SymbolItem item = rs.symbolOf(m_symbol);
        // State 1 is taken to mean the record is already there, so the lot can be read at once;
        // otherwise it is read when the data comes in.
        if (item.item && item.state == 1)
            OnSymbolData();
        else
            rs.AddOnData(m_symbol, this, [this] { OnSymbolData(); });
        rs.SetGlobalSelection(0, m_symbol);
    }
}

// Runs directly from LoadOrder or later as the data callback. Passing m_lot as the fallback keeps
// the present lot when the record gives no usable one.
void TChangeExchOrder::OnSymbolData() {
    m_lot = dlgLotOf(m_symbol, m_lot);
}

// Accepts zero but no negative number, adjusts the quantity, writes the adjusted figure back into
// the field and sends it through OnChangeExch.
void TChangeExchOrder::OKBtnClick() {
    qint64 qty = 0;
    if (!rt::TryStrToInt64(StripCommas(FReduceQty->text().trimmed()), qty) || qty < 0) {
        rt::MessageDlg(QStringLiteral("Invalid Quantity!"), rt::mtWarning, rt::mbOK);
        return;
    }
    // The quantity can only go down, and only by whole lots.
    qty = std::min(qty, m_max);
    // Integer division rounds down: with a lot of 400, a typed 1000 becomes 800 and a typed 300
    // becomes 0. The check on m_lot also prevents a division by zero.
    if (m_lot > 0)
        qty = (qty / m_lot) * m_lot;
    FReduceQty->setText(dlgQtyText(double(qty)));
    if (m_order->orderNo.isEmpty())
        m_order->reset();
    m_order->qty = double(qty);
    // Compared after the adjustments, not with the typed text. If 2000 is outstanding and the lot
    // is 400, typing 5000 is cut to 2000 and counts as no change.
    if (qty == m_current) {
        rt::MessageDlg(QStringLiteral("No change in order detail, please input again."),
                       rt::mtWarning, rt::mbOK);
        return;
    }
    if (OnChangeExch)
        OnChangeExch(OKBtn, m_order.get());
    accept();
}

// --- Orvo amend dialogs ---

TOrvoAmendBase::TOrvoAmendBase(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    resize(388, 260);
    // These widgets get no layout here; each derived form arranges them in its own and connects
    // the buttons.
    NoValuelbl = dlgValueLabel(this, "NoValuelbl");
    QtyEdt = dlgLineEdit(this, "QtyEdt");
    PriceEdt = dlgLineEdit(this, "PriceEdt");
    okbtn = dlgButton(this, "okbtn", QStringLiteral("OK"));
    resetbtn = dlgButton(this, "resetbtn", QStringLiteral("Reset"));
    cancelbtn = dlgButton(this, "cancelbtn", QStringLiteral("Cancel"));
    // Both edits send their key presses through eventFilter, which tells them apart by comparing
    // the watched object with QtyEdt.
    QtyEdt->installEventFilter(this);
    PriceEdt->installEventFilter(this);
}

// Must run when an order or trade is loaded, before any typing, because both eventFilter and
// ReadQty go by DecimalQty. An unknown symbol or unreadable field 3605 means whole quantities.
void TOrvoAmendBase::setupSymbol(const QString& symbol) {
    const TRecordServices::SymbolItem item = TRecordServices::Instance().symbolOf(symbol);
    int flags = 0;
    DecimalQty = item.item && rt::TryStrToInt(item.item->getValue(3605).trimmed(), flags) &&
                 (flags & 0x40000);
}

// Returning true swallows the key; false lets the edit handle it as usual. The cast to QLineEdit
// below holds because the filter is installed on the two edits alone, so it must not be put on
// other widgets.
bool TOrvoAmendBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* edit = static_cast<QLineEdit*>(watched);
    // Tab and Enter both step from quantity to price and from price to OK. Swallowing them keeps
    // Enter from confirming the dialog while a field is being filled in.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        QWidget* next = watched == QtyEdt ? static_cast<QWidget*>(PriceEdt) : okbtn;
        if (next->isEnabled())
            next->setFocus();
        return true;
    }
    // Keys without text, such as the arrows, and control characters such as Backspace pass through
    // untouched; without this the filter below would block moving and deleting.
    const QString text = key->text();
    if (text.isEmpty() || text.at(0).category() == QChar::Other_Control)
        return false;
    const QChar c = text.at(0);
    // Typed numbers show the locale's decimal separator; reading them stays locale-free.
    const QChar sep = dlgDecimalSeparator();
    if (c == u'\n')
        return true;
    // Other characters are dropped as they are typed. This is only a first sieve: pasted text does
    // not come this way, and a minus sign gets through, so ReadQty still has to check the number.
    if (!(c == u'-' || c.isDigit() || c == sep || c == u'.'))
        return true;
    if (watched == QtyEdt && DecimalQty) {
        const QString current = edit->text();
        // Decimal quantities take one separator and up to five decimals. In "1.23456" the
        // separator is at 1, leaving 7 - 1 - 1 = 5 decimals, so a further digit at the end is
        // swallowed, while one typed in front of the separator still goes in.
        const int dot = current.indexOf(sep);
        if ((c == u'.' || c == sep) && dot >= 0)
            return true;
        if (c.isDigit() && dot >= 0 && current.size() - dot - 1 >= 5 &&
            edit->cursorPosition() > dot + 1)
            return true;
    }
    // The separator is inserted by hand and the key itself swallowed, otherwise the "." would
    // appear as well.
    if (c == u'.' && sep != u'.') {
        // The separator on screen is the user's, whichever key typed it.
        edit->insert(QString(sep));
        return true;
    }
    return false;
}

// Gives the quantity only together with true; on false the user has already been told why, so
// callers simply return and leave the dialog open.
bool TOrvoAmendBase::ReadQty(double& qty) const {
    const QString text = dlgPlain(QtyEdt->text());
    if (DecimalQty) {
        if (!rt::TryStrToFloat(text, qty)) {
            KX2ShowMessage(QStringLiteral("Numeric Only"));
            return false;
        }
        if (qty <= 0) {
            KX2ShowMessage(QStringLiteral("Positive Only"));
            return false;
        }
        return true;
    }
    // Read as 64 bits first and then held to the int range, so 3000000000 is refused and not
    // wrapped. A fraction such as "1.5" fails here too, because this branch takes whole numbers.
    qint64 whole = 0;
    if (!rt::TryStrToInt64(text, whole) || whole > INT_MAX || whole < INT_MIN) {
        KX2ShowMessage(QStringLiteral("Numeric Only and Numeric should not over integer!"));
        return false;
    }
    if (whole < 1) {
        KX2ShowMessage(QStringLiteral("Positive Only"));
        return false;
    }
    qty = double(whole);
    return true;
}

TorvoTradeAmendForm::TorvoTradeAmendForm(QWidget* owner) : TOrvoAmendBase(owner) {
    setObjectName(QStringLiteral("orvoTradeAmendForm"));
    setWindowTitle(QStringLiteral("Trade Amendment"));
    auto* layout = new QVBoxLayout(this);
    auto* number = new QHBoxLayout;
    number->addWidget(new QLabel(QStringLiteral("Trade No. :"), this));
    number->addWidget(NoValuelbl, 1);
    layout->addLayout(number);
    auto* gbType = new QGroupBox(QStringLiteral("Type"), this);
    gbType->setObjectName(QStringLiteral("gbType"));
    TypeRow = gbType;
    auto* type = new QHBoxLayout(gbType);
    TradeCancelRbtn = new QRadioButton(QStringLiteral("Trade Cancel"), gbType);
    TradeCancelRbtn->setObjectName(QStringLiteral("TradeCancelRbtn"));
    TradeAmendRbtn = new QRadioButton(QStringLiteral("Trade Amend"), gbType);
    TradeAmendRbtn->setObjectName(QStringLiteral("TradeAmendRbtn"));
    type->addWidget(TradeCancelRbtn);
    type->addWidget(TradeAmendRbtn);
    layout->addWidget(gbType);
    layout->addWidget(tradeDetails(this, QStringLiteral("Details"), QStringLiteral("TradeDetailGroupBox"),
                                   QtyEdt, PriceEdt, {okbtn, resetbtn, cancelbtn}));
    // The amend choice needs the entitlement; without a session it stays hidden as well.
    TradeAmendRbtn->setVisible(TKx2BaseSessionModel::GetInstance() &&
                               TKx2BaseSessionModel::GetInstance()->CheckEntitlement(
                                   QStringLiteral("ORVO.AMENDTRD")));
    connect(TradeAmendRbtn, &QRadioButton::clicked, this, [this] {
        QtyEdt->setReadOnly(false);
        PriceEdt->setReadOnly(false);
    });
    // Cancelling concerns the trade as it stands, so edits made under the amend choice are undone
    // before the fields are locked.
    connect(TradeCancelRbtn, &QRadioButton::clicked, this, [this] {
        resetbtnClick();
        QtyEdt->setReadOnly(true);
        PriceEdt->setReadOnly(true);
    });
    connect(okbtn, &QPushButton::clicked, this, [this] { okbtnClick(); });
    connect(resetbtn, &QPushButton::clicked, this, [this] { resetbtnClick(); });
    connect(cancelbtn, &QPushButton::clicked, this, [this] {
        AmendRequested = CancelRequested = false;
        reject();
    });
}

TorvoTradeAmendForm::~TorvoTradeAmendForm() = default;

// Copies the trade, resets the choice to cancel and clears the results of an earlier run. A null
// trade answers false and changes nothing.
bool TorvoTradeAmendForm::LoadTrade(const QString&, const TzubTrade* trade) {
    if (!trade)
        return false;
    AmendTrade = std::make_unique<TzubTrade>();
    AmendTrade->assign(*trade);
    // Checking the button in code emits no clicked signal, so the fields must be locked explicitly
    // here to match the cancel choice.
    TradeCancelRbtn->setChecked(true);
    QtyEdt->setReadOnly(true);
    PriceEdt->setReadOnly(true);
    // Status -4 shows the amend choice whatever the entitlement test in the constructor decided.
    if (trade->status == -4)
        TradeAmendRbtn->setVisible(true);
    // Status 4 offers no action: the type choice and the details, buttons included, are hidden and
    // the fields are not filled.
    const bool typeShown = trade->status != 4;
    TypeRow->setVisible(typeShown);
    // Looked up by the name the constructor gave the group. The result is used without a null
    // test, so both places must keep the same name.
    findChild<QGroupBox*>(QStringLiteral("TradeDetailGroupBox"))->setVisible(typeShown);
    setupSymbol(trade->symbol);
    NoValuelbl->setText(trade->tradeNo);
    if (typeShown)
        resetbtnClick();
    AmendRequested = CancelRequested = false;
    return true;
}

// Shows the values held in AmendTrade, which stay those of the loaded trade until okbtnClick
// stores an amendment.
void TorvoTradeAmendForm::resetbtnClick() {
    if (!AmendTrade)
        return;
    PriceEdt->setText(dlgShown(dlgPriceText(AmendTrade->fillPrice)));
    QtyEdt->setText(dlgShown(dlgPlainQty(AmendTrade->fillQty)));
}

void TorvoTradeAmendForm::okbtnClick() {
    // isVisibleTo asks whether the row would show if the dialog did, so the test for a hidden type
    // row also works while the dialog itself is not on screen.
    if (!AmendTrade || !TypeRow->isVisibleTo(this))
        return;
    double qty = 0;
    if (!ReadQty(qty))
        return;
    // Only an amendment writes into AmendTrade; for a cancel it keeps the loaded values, and the
    // flag alone tells the caller what was chosen.
    if (TradeAmendRbtn->isChecked()) {
        AmendTrade->fillQty = qty;
        // Text that does not parse as a number leaves the trade's former price standing.
        AmendTrade->fillPrice = rt::StrToFloatDef(dlgPlain(PriceEdt->text()), AmendTrade->fillPrice);
        AmendRequested = true;
    } else if (TradeCancelRbtn->isChecked()) {
        CancelRequested = true;
    }
    accept();
}

TORVOOrderAmendForm::TORVOOrderAmendForm(QWidget* owner) : TOrvoAmendBase(owner) {
    setObjectName(QStringLiteral("orvoOrderAmendForm"));
    setWindowTitle(QStringLiteral("Order Amendment"));
    auto* layout = new QVBoxLayout(this);
    auto* number = new QHBoxLayout;
    number->addWidget(new QLabel(QStringLiteral("Exch No. :"), this));
    number->addWidget(NoValuelbl, 1);
    layout->addLayout(number);
    auto* gbType = new QGroupBox(QStringLiteral("Type"), this);
    gbType->setObjectName(QStringLiteral("gbType"));
    auto* type = new QHBoxLayout(gbType);
    ManualTradeRbtn = new QRadioButton(QStringLiteral("Manual Trade Entry"), gbType);
    ManualTradeRbtn->setObjectName(QStringLiteral("ManualTradeRbtn"));
    type->addWidget(ManualTradeRbtn);
    layout->addWidget(gbType);
    layout->addWidget(tradeDetails(this, QStringLiteral("Manual Trade Entry"),
                                   QStringLiteral("ManualTradeGroupBox"), QtyEdt, PriceEdt,
                                   {okbtn, resetbtn, cancelbtn}));
    connect(okbtn, &QPushButton::clicked, this, [this] { okbtnClick(); });
    connect(resetbtn, &QPushButton::clicked, this, [this] { resetbtnClick(); });
    connect(cancelbtn, &QPushButton::clicked, this, [this] {
        ManualTradeRequested = false;
        reject();
    });
}

TORVOOrderAmendForm::~TORVOOrderAmendForm() = default;

// Works on a copy of the exchange order and offers one kind of action, so that button is checked
// straight away. A null order answers false and changes nothing.
bool TORVOOrderAmendForm::LoadExchOrder(const QString&, const TexchOrder* exchOrder) {
    if (!exchOrder)
        return false;
    AmendOrder = std::make_unique<TexchOrder>();
    AmendOrder->assign(*exchOrder);
    setupSymbol(exchOrder->symbol);
    NoValuelbl->setText(exchOrder->orderNo);
    ManualTradeRbtn->setChecked(true);
    resetbtnClick();
    ManualTradeRequested = false;
    return true;
}

void TORVOOrderAmendForm::resetbtnClick() {
    if (!AmendOrder)
        return;
    // Proposes what is still open: an order of 1000 with 400 filled shows 600.
    QtyEdt->setText(dlgShown(dlgPlainQty(AmendOrder->qty - AmendOrder->fillQty)));
    PriceEdt->setText(dlgShown(dlgPriceText(AmendOrder->price)));
}

void TORVOOrderAmendForm::okbtnClick() {
    if (!AmendOrder)
        return;
    double qty = 0;
    if (!ReadQty(qty))
        return;
    // From here on AmendOrder's qty is the size of the manual trade, no longer that of the order,
    // so the caller must read it that way once ManualTradeRequested is set.
    AmendOrder->qty = qty;
    AmendOrder->price = rt::StrToFloatDef(dlgPlain(PriceEdt->text()), AmendOrder->price);
    ManualTradeRequested = true;
    accept();
}
