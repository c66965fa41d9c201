/*
 * Runs a step-by-step dialog that collects one cash or stock settlement instruction and hands it
 * to the order server. Stack page 0 chooses the kind and pages 1 to 4 take its details, so a page
 * number is the kind plus one. Next moves from the choice to the entry page, then to a read-only
 * review of the same page, and at last sends and closes; m_reviewing tells entry and review apart.
 * The inputs keep their typed values under the review labels, and sending reads them from there.
 * Clone makes a usable view by building the widgets, filling the lists and resetting the steps, in
 * that order.
 */
#include "Kx2SettlementInstructionFrm.h"

#include "CurrencyProcessor.h"
#include "Formatter.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "MsgListenerModel.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "orderITS.h"
#include "zubLog.h"
#include "zubUtilities.h"

#include "rtClock.h"
#include "rtDialogs.h"
#include "rtDownload.h"
#include "rtLanguageModule.h"
#include "rtSysUtils.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A file-level object whose constructor registers the factory during static initialisation, before
// main runs. The factory's frame has no widgets yet, since the constructor does not call build;
// Clone does that for the view it returns.
struct RegisterSettlementInstruction {
    RegisterSettlementInstruction() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2SettlementInstructionFrm); });
    }
} registerSettlementInstruction;

// The English wording doubles as the lookup id, so editing a literal passed here also changes
// which text is looked up.
QString wzText(const char* id) {
    return rt::moduleText(QString::fromLatin1(id));
}

// Reads the setting afresh on each call; a view that needs a stable answer has to keep its own
// copy, as LoadKindSettings does.
QString wzClientApp(const char* key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"), QLatin1String(key));
}

// The keys, headers and codes are indexed by Kind, in the same order as the buttons in kindButton
// and the entry pages. A change of order in one place must be made in the others too.
const char* const kKindKeys[] = {"CashDeposit", "CashWithdraw", "StockDeposit", "StockWithdraw"};
const char* const kKindCaptions[] = {"Cash Deposit", "Cash Withdrawal", "Stock Deposit", "Stock Withdrawal"};
const char* const kKindHeaders[] = {"Settlement - Cash Deposit", "Settlement - Cash Withdrawal",
                                    "Settlement - Stock Deposit", "Settlement - Stock Withdrawal"};
// Keys under which LoadCaptionFile looks for a replacement caption of a kind.
const char* const kKindCodes[] = {"CD", "CW", "SD", "SW"};

// The method codes of a page's CLIENT APP key, upper-cased; empty when the key is.
QStringList wzMethodCodes(const char* key) {
    QStringList codes;
    // Blank items are dropped after trimming: " pb, ,ch" gives PB and CH. A key holding nothing
    // but commas and spaces therefore gives an empty list, which the callers treat like a key that
    // is not set.
    for (const QString& item : wzClientApp(key).split(u',', Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            codes << item.trimmed().toUpper();
    return codes;
}

// The object name matters beyond styling and lookup: reviewWidget names its label after it by
// adding "Review".
QLineEdit* wzEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QRadioButton* wzRadio(QWidget* parent, const char* caption, const char* name) {
    auto* button = new QRadioButton(wzText(caption), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// Not editable, so a current index of -1 reliably means that nothing is chosen; ValidatePage
// depends on that for the transfer and bank lists.
QComboBox* wzList(QWidget* parent, const char* name) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setEditable(false);
    return list;
}

}  // namespace

// Reads settings but makes no widgets, so until build has run the widget pointers must not be
// used.
TKx2SettlementInstructionFrm::TKx2SettlementInstructionFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2SettlementInstructionFrm"));
    LoadKindSettings();
}

// Labels are still listed here when the view goes away during a review. Deleting them now is
// compatible with Qt's ownership, because a deleted child takes itself off its parent's list
// before the parent deletes its remaining children.
TKx2SettlementInstructionFrm::~TKx2SettlementInstructionFrm() {
    for (auto& pair : m_reviewLabels)
        delete pair.second;
}

QString TKx2SettlementInstructionFrm::GetMenuCaption() const {
    return wzText("Settlement Instruction");
}

// The first letter decides, in either case and after trimming: "Y", "yes" and " Y" turn a kind on,
// while an empty or missing value leaves it off.
bool TKx2SettlementInstructionFrm::KindEnabled(Kind kind) {
    return wzClientApp(kKindKeys[kind]).trimmed().startsWith(u'Y', Qt::CaseInsensitive);
}

// The menu item needs application mode 1 and at least one enabled kind. It asks the configuration
// directly rather than m_enabled, so it does not depend on when this object was constructed.
bool TKx2SettlementInstructionFrm::GetIsVisible() const {
    if (TKx2ApplicationProfile::GetInstance().Mode != 1)
        return false;
    for (int k = 0; k < 4; ++k)
        if (KindEnabled(Kind(k)))
            return true;
    return false;
}

// Accepts https to any host, and plain http just for the loopback address. The host is compared as
// text, so http to "localhost" is refused although it usually means the same machine. An empty
// string is not a valid URL and is refused as well.
bool TKx2SettlementInstructionFrm::BankUrlAllowed(const QString& url) {
    const QUrl u(url.trimmed());
    if (!u.isValid())
        return false;
    if (u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    return u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && u.host() == QLatin1String("127.0.0.1");
}

// Takes the view's own copy of the settings at construction, so the offered kinds and the bank URL
// stay the same for as long as the view is open.
void TKx2SettlementInstructionFrm::LoadKindSettings() {
    for (int k = 0; k < 4; ++k)
        m_enabled[k] = KindEnabled(Kind(k));
    m_bankUrl = wzClientApp("BankNameFileURL").trimmed();
}

// The new view starts from the configuration and takes over nothing typed or chosen in this one.
// InitOnce and ResetWizard both touch the buttons and lists, so build has to come first;
// ResetWizard then selects among the kinds whose visibility InitOnce has set.
TFrameKx2Base* TKx2SettlementInstructionFrm::Clone() {
    auto* view = new TKx2SettlementInstructionFrm();
    view->build();
    // A dialog of its own: it paints its background rather than show what lies behind it.
    view->setAutoFillBackground(true);
    view->InitOnce();
    view->ResetWizard();
    view->m_colorHandle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->InitializeColor(); }, view);
    view->InitializeColor();
    return view;
}

// Accepts 0 to 3 without a check. The array is put together on each call because the pointers get
// their values in buildMain, long after construction.
QRadioButton* TKx2SettlementInstructionFrm::kindButton(int kind) const {
    QRadioButton* const buttons[] = {rbtnCashDeposit, rbtnCashWithdraw, rbtnStockDeposit, rbtnStockWithdraw};
    return buttons[kind];
}

// --- the form ---

void TKx2SettlementInstructionFrm::build() {
    resize(422, 570);
    auto* layout = new QVBoxLayout(this);
    lblHeader = new QLabel(wzText("Settlement"), this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont header = lblHeader->font();
    header.setBold(true);
    header.setPointSize(header.pointSize() + 3);
    lblHeader->setFont(header);
    layout->addWidget(lblHeader);
    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("pgSettlement"));
    // The order of these calls fixes the page numbers that the switches on ActivePage use: 0 for
    // the choice, 1 cash deposit, 2 cash withdrawal, 3 stock deposit, 4 stock withdrawal.
    // Inserting a page before another would send its steps to the wrong case.
    pages->addWidget(buildMain());
    pages->addWidget(buildCashDeposit());
    pages->addWidget(buildCashWithdraw());
    pages->addWidget(buildStock(sd, true));
    pages->addWidget(buildStock(sw, false));
    layout->addWidget(pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnBack = new QPushButton(wzText("Back"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(wzText("Next"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btn_Cancel = new QPushButton(wzText("Cancel"), this);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addWidget(btn_Cancel);
    layout->addLayout(buttons);
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    connect(btn_Cancel, &QPushButton::clicked, this, [this] { btn_CancelClick(); });
    // The detail groups start disabled and empty. methodClicked enables a group when it finds it
    // disabled and its method chosen, so this starting state is what makes the first choice take
    // effect.
    EnableGroup(cwGboxTeleTransDetail, false);
    EnableGroup(cwGboxOtherBankDetail, false);
    EnableGroup(sd.counterGroup, false);
    EnableGroup(sd.clientGroup, false);
    EnableGroup(sw.counterGroup, false);
    EnableGroup(sw.clientGroup, false);
}

// Cash Deposit is checked here as a plain default; ResetWizard moves the choice to the first kind
// that is enabled.
QWidget* TKx2SettlementInstructionFrm::buildMain() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabMain"));
    auto* layout = new QVBoxLayout(page);
    rbtnCashDeposit = wzRadio(page, "Cash Deposit", "rbtnCashDeposit");
    rbtnCashWithdraw = wzRadio(page, "Cash Withdrawal", "rbtnCashWithdraw");
    rbtnStockDeposit = wzRadio(page, "Stock Deposit", "rbtnStockDeposit");
    rbtnStockWithdraw = wzRadio(page, "Stock Withdrawal", "rbtnStockWithdraw");
    // The layout closes the gap of a hidden kind: the shown ones keep their order.
    for (QRadioButton* b : {rbtnCashDeposit, rbtnCashWithdraw, rbtnStockDeposit, rbtnStockWithdraw})
        layout->addWidget(b);
    rbtnCashDeposit->setChecked(true);
    layout->addStretch();
    return page;
}

QWidget* TKx2SettlementInstructionFrm::buildCashDeposit() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabCashDeposit"));
    auto* form = new QFormLayout(page);
    auto* methods = new QHBoxLayout;
    cdRbtnMeansCash = wzRadio(page, "Cash", "cdRbtnMeansCash");
    cdRbtnMeansCheque = wzRadio(page, "Cheque", "cdRbtnMeansCheque");
    cdRbtnMeansTransfer = wzRadio(page, "Transfer", "cdRbtnMeansTransfer");
    // Shares the row with the method buttons and stays hidden during entry. ShowReview hides the
    // buttons and shows the chosen caption here instead.
    cdMethodReview = new QLabel(page);
    cdMethodReview->hide();
    for (QWidget* w : {static_cast<QWidget*>(cdRbtnMeansCash), static_cast<QWidget*>(cdRbtnMeansCheque),
                       static_cast<QWidget*>(cdRbtnMeansTransfer), static_cast<QWidget*>(cdMethodReview)})
        methods->addWidget(w);
    methods->addStretch();
    cdRbtnMeansCash->setChecked(true);
    form->addRow(wzText("Deposit Method"), methods);
    cdLblTransfer = new QLabel(wzText("Transfer"), page);
    cdCboxTransfer = wzList(page, "cdCboxTransfer");
    form->addRow(cdLblTransfer, cdCboxTransfer);
    cdCboxDepositBank = wzList(page, "cdCboxDepositBank");
    form->addRow(wzText("Deposit Bank"), cdCboxDepositBank);
    cdDtpDepositDate = new QDateEdit(page);
    cdDtpDepositDate->setObjectName(QStringLiteral("cdDtpDepositDate"));
    cdDtpDepositDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cdDtpDepositDate->setCalendarPopup(true);
    form->addRow(wzText("Deposit Date"), cdDtpDepositDate);
    auto* amount = new QHBoxLayout;
    cdTbxDepositAmount = wzEdit(page, "cdTbxDepositAmount");
    cbCDCurrency = wzList(page, "cbCDCurrency");
    amount->addWidget(cdTbxDepositAmount);
    amount->addWidget(cbCDCurrency);
    form->addRow(wzText("Deposit Amount"), amount);
    cdTbxBankRefNum = wzEdit(page, "cdTbxBankRefNum");
    form->addRow(wzText("Bank Ref. Number"), cdTbxBankRefNum);
    cdLblAlertMsg = new QLabel(page);
    cdLblAlertMsg->setObjectName(QStringLiteral("cdLblAlertMsg"));
    cdLblAlertMsg->setWordWrap(true);
    form->addRow(cdLblAlertMsg);
    for (QRadioButton* b : {cdRbtnMeansCash, cdRbtnMeansCheque, cdRbtnMeansTransfer})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // A change of choice toggles two buttons, one off and one on. Reacting to the one
            // switched on runs methodClicked once per change, after the new choice is in place.
            if (on)
                methodClicked();
        });
    return page;
}

QWidget* TKx2SettlementInstructionFrm::buildCashWithdraw() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabCashWithdraw"));
    auto* layout = new QVBoxLayout(page);
    cwGboxMeans = new QGroupBox(wzText("Withdrawal Method"), page);
    cwGboxMeans->setObjectName(QStringLiteral("cwGboxMeans"));
    auto* means = new QVBoxLayout(cwGboxMeans);
    means->setSpacing(0);
    cwRbtnChequeToBank = wzRadio(cwGboxMeans, "Cheque deposit to pre-register bank account", "cwRbtnChequeToBank");
    cwRbtnCheueToPerson = wzRadio(cwGboxMeans, "Cheque collect in person", "cwRbtnCheueToPerson");
    cwRbtnCHATS = wzRadio(cwGboxMeans, "CHATS (service charge required)", "cwRbtnCHATS");
    cwRbtnTeleTransfer = wzRadio(cwGboxMeans, "Telegraphic Transfer (service charge required)", "cwRbtnTeleTransfer");
    cwRbtnChequeToOther = wzRadio(cwGboxMeans, "Cheque deposit to other bank account", "cwRbtnChequeToOther");
    cwMethodReview = new QLabel(cwGboxMeans);
    cwMethodReview->hide();
    for (QRadioButton* b : {cwRbtnChequeToBank, cwRbtnCheueToPerson, cwRbtnCHATS, cwRbtnTeleTransfer, cwRbtnChequeToOther}) {
        // The fixed 17 pixels, together with the zero spacing above, are what
        // ApplyWithdrawalMethods counts on when it sizes the group by number of methods.
        b->setFixedHeight(17);
        means->addWidget(b);
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                methodClicked();
        });
    }
    means->addWidget(cwMethodReview);
    // The buttons are already connected, so this runs methodClicked while the form is half built.
    // The stack still stands at page 0 then, so no detail group is touched; that matters because
    // the groups of this page are created further down.
    cwRbtnChequeToBank->setChecked(true);
    layout->addWidget(cwGboxMeans);

    cwGboxTeleTransDetail = new QGroupBox(wzText("Telegraphic Transfer Detail"), page);
    cwGboxTeleTransDetail->setObjectName(QStringLiteral("cwGboxTeleTransDetail"));
    auto* tt = new QFormLayout(cwGboxTeleTransDetail);
    cwTbxTTBankName = wzEdit(cwGboxTeleTransDetail, "cwTbxTTBankName");
    cwTbxTTBankAddress = wzEdit(cwGboxTeleTransDetail, "cwTbxTTBankAddress");
    cwTbxTTHolderName = wzEdit(cwGboxTeleTransDetail, "cwTbxTTHolderName");
    cwTbxTTAccountNum = wzEdit(cwGboxTeleTransDetail, "cwTbxTTAccountNum");
    cwTbxTTRemark = wzEdit(cwGboxTeleTransDetail, "cwTbxTTRemark");
    tt->addRow(wzText("Bank Name"), cwTbxTTBankName);
    tt->addRow(wzText("Bank Address"), cwTbxTTBankAddress);
    tt->addRow(wzText("A/C Holder Name"), cwTbxTTHolderName);
    tt->addRow(wzText("A/C Number"), cwTbxTTAccountNum);
    tt->addRow(wzText("Remark"), cwTbxTTRemark);
    layout->addWidget(cwGboxTeleTransDetail);

    cwGboxOtherBankDetail = new QGroupBox(wzText("Other Bank Account Detail"), page);
    cwGboxOtherBankDetail->setObjectName(QStringLiteral("cwGboxOtherBankDetail"));
    auto* ob = new QFormLayout(cwGboxOtherBankDetail);
    cwTbxOBBankName = wzEdit(cwGboxOtherBankDetail, "cwTbxOBBankName");
    cwTbxOBHolderName = wzEdit(cwGboxOtherBankDetail, "cwTbxOBHolderName");
    cwTbxOBAccountNum = wzEdit(cwGboxOtherBankDetail, "cwTbxOBAccountNum");
    ob->addRow(wzText("Bank Name"), cwTbxOBBankName);
    ob->addRow(wzText("A/C Holder Name"), cwTbxOBHolderName);
    ob->addRow(wzText("A/C Number"), cwTbxOBAccountNum);
    layout->addWidget(cwGboxOtherBankDetail);

    auto* amount = new QHBoxLayout;
    amount->addWidget(new QLabel(wzText("Withdrawal Amount"), page));
    cwTbxAmount = wzEdit(page, "cwTbxAmount");
    cbCwCurrency = wzList(page, "cbCwCurrency");
    amount->addWidget(cwTbxAmount);
    amount->addWidget(cbCwCurrency);
    layout->addLayout(amount);
    cwLblAlertmSg = new QLabel(page);
    cwLblAlertmSg->setObjectName(QStringLiteral("cwLblAlertmSg"));
    cwLblAlertmSg->setWordWrap(true);
    layout->addWidget(cwLblAlertmSg);
    layout->addStretch();
    return page;
}

// Builds either stock page from one layout and stores the widgets in p, so that later code can
// work on sd or sw alike. The two differ in the captions, the object names and the handler for the
// symbol field.
QWidget* TKx2SettlementInstructionFrm::buildStock(StockPage& p, bool deposit) {
    const QString x = deposit ? QStringLiteral("sd") : QStringLiteral("sw");
    // Puts the page prefix before the rest, so "TbxSymbol" becomes "sdTbxSymbol" or "swTbxSymbol".
    // It returns a temporary byte array whose constData lives until the end of the calling
    // expression; that is enough because the helpers copy the name into a QString, but the pointer
    // must not be kept.
    const auto name = [&](const char* rest) { return (x + QLatin1String(rest)).toLatin1(); };
    auto* page = new QWidget;
    page->setObjectName(deposit ? QStringLiteral("tabStockDeposit") : QStringLiteral("tabStockWithdraw"));
    auto* layout = new QVBoxLayout(page);
    auto* methods = new QHBoxLayout;
    p.physical = wzRadio(page, deposit ? "Physical Deposit" : "Physical Withdrawal",
                         name(deposit ? "RbtnPhysicalDeposit" : "RbtnPhysicalWithdraw").constData());
    p.ccass = wzRadio(page, "Through CCASS", name(deposit ? "RbtnCCASSDeposit" : "RbtnCCASSWithdraw").constData());
    p.methodReview = new QLabel(page);
    p.methodReview->hide();
    methods->addWidget(p.physical);
    methods->addWidget(p.ccass);
    methods->addWidget(p.methodReview);
    methods->addStretch();
    p.physical->setChecked(true);
    layout->addLayout(methods);
    auto* info = new QGroupBox(wzText("Stock Information"), page);
    auto* infoForm = new QFormLayout(info);
    p.symbol = wzEdit(info, name("TbxSymbol").constData());
    p.qty = wzEdit(info, name(deposit ? "TbxQTy" : "TbxQty").constData());
    infoForm->addRow(wzText("Stock Code"), p.symbol);
    infoForm->addRow(wzText("Quantity"), p.qty);
    layout->addWidget(info);
    p.ccassGroup = new QGroupBox(wzText("CCASS Information"), page);
    auto* ccassLayout = new QVBoxLayout(p.ccassGroup);
    p.counterGroup = new QGroupBox(wzText("Counter Party Information"), p.ccassGroup);
    auto* counter = new QFormLayout(p.counterGroup);
    p.hkscc = wzEdit(p.counterGroup, name("TbxHKSCCID").constData());
    p.counterName = wzEdit(p.counterGroup, name("TbxCounterName").constData());
    p.contactPerson = wzEdit(p.counterGroup, name("TbxContactPerson").constData());
    p.counterContact = wzEdit(p.counterGroup, name("TbxCounterContact").constData());
    counter->addRow(wzText("HKSCC ID"), p.hkscc);
    counter->addRow(wzText("Name"), p.counterName);
    counter->addRow(wzText("Contact Person"), p.contactPerson);
    counter->addRow(wzText("Contact Number"), p.counterContact);
    p.clientGroup = new QGroupBox(wzText("Client Information"), p.ccassGroup);
    auto* client = new QFormLayout(p.clientGroup);
    p.accountId = wzEdit(p.clientGroup, name("TbxAccountID").constData());
    p.clientName = wzEdit(p.clientGroup, name("TbxClientName").constData());
    p.clientContact = wzEdit(p.clientGroup, name("TbxClientContact").constData());
    client->addRow(wzText("Account  ID"), p.accountId);
    client->addRow(wzText("Name"), p.clientName);
    client->addRow(wzText("Contact Number"), p.clientContact);
    auto* payment = new QHBoxLayout;
    // These two have the client group as parent while the method buttons have the page. Qt makes
    // radio buttons exclusive per parent, so the payment choice and the deposit or withdrawal
    // method do not switch each other off.
    p.dvp = wzRadio(p.clientGroup, "Delivery VS Payment", name("RbtnDVP").constData());
    p.fop = wzRadio(p.clientGroup, "Free of Payment", name("RbtnFOP").constData());
    p.paymentReview = new QLabel(p.clientGroup);
    p.paymentReview->hide();
    payment->addWidget(p.dvp);
    payment->addWidget(p.fop);
    payment->addWidget(p.paymentReview);
    p.dvp->setChecked(true);
    client->addRow(wzText("Payment Instruction"), payment);
    ccassLayout->addWidget(p.counterGroup);
    ccassLayout->addWidget(p.clientGroup);
    layout->addWidget(p.ccassGroup);
    p.alert = new QLabel(page);
    p.alert->setObjectName(name(deposit ? "LblAlertMsg" : "LblAlertMsg"));
    p.alert->setWordWrap(true);
    layout->addWidget(p.alert);
    layout->addStretch();
    for (QRadioButton* b : {p.physical, p.ccass})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                methodClicked();
        });
    // editingFinished comes on Return or when the field loses focus, not on each key, so the text
    // is not rewritten while the user types.
    connect(p.symbol, &QLineEdit::editingFinished, this, [this, deposit] {
        deposit ? sdTbxSymbolExit() : swTbxSymbolExit();
    });
    return page;
}

// --- set-up ---

void TKx2SettlementInstructionFrm::InitOnce() {
    // Uses the settings kept since construction, so a kind that is switched off takes no part in
    // the choice on the first page.
    for (int k = 0; k < 4; ++k)
        kindButton(k)->setVisible(m_enabled[k]);
    fetchBanks();
    cdCboxTransfer->clear();
    cdCboxTransfer->addItems({wzText("ATM"), wzText("Internet")});
    QStringList currencies;
    TCurrencyProcessor& model = TCurrencyProcessor::GetInstance();
    for (int i = 0; i < model.CurrencyCount(); ++i)
        if (const TCurrencyData* c = model.CurrencyAt(i); c && !c->Code.trimmed().isEmpty())
            currencies << c->Code.trimmed();
    const QString base = TCurrencyProcessor::BaseCurrency();
    // Moves the base currency to the front without listing it twice: with HKD as base, USD, HKD,
    // CNY becomes HKD, USD, CNY. The base is offered even if the currency model does not contain
    // it, and index 0 below then preselects it.
    currencies.removeAll(base);
    currencies.prepend(base);
    for (QComboBox* list : {cbCDCurrency, cbCwCurrency}) {
        list->clear();
        list->addItems(currencies);
        list->setCurrentIndex(0);
    }
    // Without a user profile m_sender is left as it was; SendInstruction passes it on as the
    // sender of the instruction.
    if (const TUserProfile* profile = TUserProfile::GetInstance())
        m_sender = profile->UserID;
    m_setUpDone = true;
}

void TKx2SettlementInstructionFrm::fetchBanks() {
    // m_bankDone means that nothing more is to be waited for, not that banks were loaded. It turns
    // true when there is no URL, when the URL is refused and when the answer arrives, good or bad.
    // In the cases without a loaded file the bank list stays empty, and ValidatePage then stops a
    // cash deposit because it demands a chosen bank.
    m_bankDone = m_bankUrl.isEmpty();
    if (m_bankUrl.isEmpty())
        return;
    if (!BankUrlAllowed(m_bankUrl)) {
        zubLogMsg(QStringLiteral("Error while download bank from: ") + m_bankUrl +
                      QStringLiteral(" (only https or this machine)"),
                  zubLogError);
        m_bankDone = true;
        return;
    }
    // Asked without waiting: the form is usable at once and fills the list when the file
    // arrives, within 5000 ms on the program clock or not at all.
    const QString url = m_bankUrl;
    rt::httpGetAsync(url, 5000, this, [this, url](const rt::DownloadResult& result) {
        m_bankDone = true;
        if (!result.ok || result.status != 200) {
            zubLogMsg(QStringLiteral("Error while download bank from: ") + url + u' ' + result.error, zubLogError);
            return;
        }
        // One bank per line in UTF-8. Trimming also removes the carriage return of files with
        // Windows line ends, and blank lines are skipped.
        for (const QString& line : QString::fromUtf8(result.body).split(u'\n'))
            if (!line.trimmed().isEmpty())
                cdCboxDepositBank->addItem(line.trimmed());
        // Qt selects the first entry when items go into an empty list. Clearing the selection
        // makes the user choose a bank instead of sending whichever comes first.
        cdCboxDepositBank->setCurrentIndex(-1);
    });
}

void TKx2SettlementInstructionFrm::ResetWizard() {
    pages->setCurrentIndex(0);
    m_reviewing = false;
    cdLblTransfer->setEnabled(false);
    cdCboxTransfer->setEnabled(false);
    btnBack->setEnabled(false);
    btnNext->setEnabled(true);
    btnNext->setText(wzText("Next"));
    lblHeader->setText(wzText("Settlement"));
    // Stops at the first enabled kind in Kind order: with both cash kinds off and both stock kinds
    // on, Stock Deposit is preselected.
    for (int k = 0; k < 4; ++k)
        if (m_enabled[k]) {
            kindButton(k)->setChecked(true);
            break;
        }
    // Clearing m_methodLayout lets the Apply methods pick a default method on the first visit to a
    // page. Both flags have to be cleared before the caption file is read, as LoadCaptionFile sets
    // m_customCaption again for the captions it finds.
    for (int k = 0; k < 4; ++k)
        m_customCaption[k] = m_methodLayout[k] = false;
    LoadCaptionFile();
}

// Replaces the button captions of the kinds that the caption data names. A kind that is not named
// keeps the text from buildMain, and its flag stays false so that btnNextClick uses the standard
// header for it.
void TKx2SettlementInstructionFrm::LoadCaptionFile() {
    const QHash<QString, QString> captions =
        MsgListener::ReadKindCaptions(MsgListener::CaptionFolder(), MsgListener::PreferenceLanguage());
    for (int k = 0; k < 4; ++k) {
        const auto found = captions.constFind(QLatin1String(kKindCodes[k]));
        if (found == captions.constEnd())
            continue;
        kindButton(k)->setText(*found);
        m_customCaption[k] = true;
    }
}

// --- methods of the pages ---

void TKx2SettlementInstructionFrm::ApplyDepositMethods() {
    // Without codes the three methods are all offered and Cash stays chosen from the build. With
    // "CQ,TF" the Cash button is hidden and the first visit selects Cheque.
    const QStringList codes = wzMethodCodes("SI_CDMethod");
    QRadioButton* const buttons[] = {cdRbtnMeansCash, cdRbtnMeansCheque, cdRbtnMeansTransfer};
    const char* const names[] = {"CH", "CQ", "TF"};
    for (int i = 0; i < 3; ++i)
        buttons[i]->setVisible(codes.isEmpty() || codes.contains(QLatin1String(names[i])));
    if (!m_methodLayout[CashDeposit] && !codes.isEmpty()) {
        // isHidden tells whether the button itself was hidden, while isVisible would also be false
        // whenever the page or the window is not on screen.
        for (QRadioButton* b : buttons)
            if (!b->isHidden()) {
                b->setChecked(true);
                break;
            }
    }
    // From now on a call leaves the user's method alone. UndoReview relies on this when it calls
    // here to bring the buttons back after a review.
    m_methodLayout[CashDeposit] = true;
    methodClicked();
}

void TKx2SettlementInstructionFrm::ApplyWithdrawalMethods() {
    // Without codes the first four methods are offered; a cheque to another bank account appears
    // just when OB is listed. Note that CH stands for the CHATS button here, whereas in
    // SI_CDMethod it stands for Cash.
    const QStringList codes = wzMethodCodes("SI_CWMethod");
    QRadioButton* const buttons[] = {cwRbtnChequeToBank, cwRbtnCheueToPerson, cwRbtnCHATS, cwRbtnTeleTransfer,
                                     cwRbtnChequeToOther};
    const char* const names[] = {"PB", "PS", "CH", "TT", "OB"};
    int shown = 0;
    for (int i = 0; i < 5; ++i) {
        const bool on = codes.isEmpty() ? i < 4 : codes.contains(QLatin1String(names[i]));
        buttons[i]->setVisible(on);
        shown += on ? 1 : 0;
    }
    // Room for one 17-pixel row per listed code plus a fixed 58: three codes give 109 pixels, and
    // no codes give 126 for the four default methods.
    if (!codes.isEmpty())
        cwGboxMeans->setFixedHeight(int(codes.size()) * 17 + 58);
    else
        cwGboxMeans->setFixedHeight(4 * 17 + 58);
    // On the first visit a detail group disappears together with its method, and the first offered
    // method is chosen. Later calls skip this and so keep both the layout and the choice.
    if (!m_methodLayout[CashWithdraw]) {
        cwGboxTeleTransDetail->setVisible(!cwRbtnTeleTransfer->isHidden());
        cwGboxOtherBankDetail->setVisible(!cwRbtnChequeToOther->isHidden());
        for (QRadioButton* b : buttons)
            if (!b->isHidden()) {
                b->setChecked(true);
                break;
            }
    }
    m_methodLayout[CashWithdraw] = true;
    methodClicked();
}

// Shared by both stock pages; flag is the kind whose m_methodLayout entry records the first visit.
// Physical is preferred when it is offered, and CCASS is preselected just when it stands alone.
// The CCASS details remain visible while the method is offered, even if Physical is chosen, and
// methodClicked enables or disables them.
void TKx2SettlementInstructionFrm::applyStockMethods(StockPage& p, const char* key, bool deposit, int flag) {
    const QStringList codes = wzMethodCodes(key);
    const QString physical = deposit ? QStringLiteral("PD") : QStringLiteral("PW");
    p.physical->setVisible(codes.isEmpty() || codes.contains(physical));
    p.ccass->setVisible(codes.isEmpty() || codes.contains(QLatin1String("TC")));
    if (!m_methodLayout[flag]) {
        if (p.physical->isHidden() && !p.ccass->isHidden())
            p.ccass->setChecked(true);
        else if (!p.physical->isHidden())
            p.physical->setChecked(true);
        p.ccassGroup->setVisible(!p.ccass->isHidden());
    }
    m_methodLayout[flag] = true;
    methodClicked();
}

void TKx2SettlementInstructionFrm::ApplyStockDepositMethods() {
    applyStockMethods(sd, "SI_SDMethod", true, StockDeposit);
}

void TKx2SettlementInstructionFrm::ApplyStockWithdrawalMethods() {
    applyStockMethods(sw, "SI_SWMethod", false, StockWithdraw);
}

// Empties the fields whether it enables or disables. Calling it on a group that is already enabled
// would therefore wipe what the user typed, which is why methodClicked checks the state first.
// Disabling drops the details of a method that is no longer chosen. A null group is ignored.
void TKx2SettlementInstructionFrm::EnableGroup(QGroupBox* group, bool enabled) {
    if (!group)
        return;
    group->setEnabled(enabled);
    for (QLineEdit* edit : group->findChildren<QLineEdit*>()) {
        edit->clear();
        edit->setEnabled(enabled);
    }
}

// Brings the detail inputs in line with the chosen method of the page on show; it looks at
// ActivePage, not at the button that was clicked. It does nothing during a review, when the inputs
// are covered by labels and must keep their values.
void TKx2SettlementInstructionFrm::methodClicked() {
    if (m_reviewing)
        return;
    switch (ActivePage()) {
    case 1: {
        const bool transfer = cdRbtnMeansTransfer->isChecked();
        cdLblTransfer->setEnabled(transfer);
        cdCboxTransfer->setEnabled(transfer);
        // Leaving Transfer forgets the channel. Coming back starts without one, and ValidatePage
        // then asks for it.
        if (!transfer)
            cdCboxTransfer->setCurrentIndex(-1);
        break;
    }
    case 2:
        if (cwRbtnTeleTransfer->isChecked()) {
            // This call also happens on the way back from a review, when the group is already
            // enabled. Without the check the bank details just reviewed would be emptied.
            if (!cwGboxTeleTransDetail->isEnabled())
                EnableGroup(cwGboxTeleTransDetail, true);
            if (!cwRbtnChequeToOther->isHidden())
                EnableGroup(cwGboxOtherBankDetail, false);
        } else if (cwRbtnChequeToOther->isChecked()) {
            if (!cwGboxOtherBankDetail->isEnabled())
                EnableGroup(cwGboxOtherBankDetail, true);
            EnableGroup(cwGboxTeleTransDetail, false);
        } else {
            EnableGroup(cwGboxTeleTransDetail, false);
            if (!cwGboxOtherBankDetail->isHidden())
                EnableGroup(cwGboxOtherBankDetail, false);
        }
        break;
    case 3:
    case 4: {
        StockPage& p = ActivePage() == 3 ? sd : sw;
        const bool ccass = p.ccass->isChecked();
        // Acts just when the CCASS choice differs from the present state. Choosing CCASS enables
        // and empties both groups once; further calls with the same choice leave the typed details
        // alone.
        if (p.counterGroup->isEnabled() != ccass) {
            EnableGroup(p.counterGroup, ccass);
            EnableGroup(p.clientGroup, ccass);
        }
        break;
    }
    default: break;
    }
    InitializeColor();
}

// Returns 0, the page of the choice, as long as the stack has not been built, so callers need no
// null check.
int TKx2SettlementInstructionFrm::ActivePage() const {
    return pages ? pages->currentIndex() : 0;
}

// Normalises the symbol in the field itself, so the review and the instruction both use the
// formatted text.
void TKx2SettlementInstructionFrm::sdTbxSymbolExit() {
    sd.symbol->setText(FormatSymbol(sd.symbol->text().trimmed(), 5));
}

void TKx2SettlementInstructionFrm::swTbxSymbolExit() {
    sw.symbol->setText(FormatSymbol(sw.symbol->text().trimmed(), 5));
}

// --- steps ---

void TKx2SettlementInstructionFrm::ResetPage() {
    // Comes first because it removes any labels that cover inputs and gives the method buttons
    // back before the fields are emptied. It works on the active page, so the stack must already
    // show the page being entered.
    UndoReview();
    const QString banner = wzText("**Settlement Instruction cannot be cancelled after submission**");
    switch (ActivePage()) {
    case 1:
        cdCboxTransfer->setCurrentIndex(-1);
        cdCboxDepositBank->setCurrentIndex(-1);
        cdTbxDepositAmount->clear();
        cdTbxBankRefNum->clear();
        // Today according to the program clock, not the clock of the operating system, so the
        // default follows whatever time the program runs on.
        cdDtpDepositDate->setDate(rt::Clock::now().date());
        cdLblAlertMsg->setText(banner);
        // The warning belongs to the review: the text is set now, and ShowReview makes it visible
        // next to the Confirm button.
        cdLblAlertMsg->hide();
        ApplyDepositMethods();
        break;
    case 2:
        for (QLineEdit* e : {cwTbxTTBankName, cwTbxTTBankAddress, cwTbxTTHolderName, cwTbxTTAccountNum, cwTbxTTRemark,
                             cwTbxOBBankName, cwTbxOBHolderName, cwTbxOBAccountNum, cwTbxAmount})
            e->clear();
        cwLblAlertmSg->setText(banner);
        cwLblAlertmSg->hide();
        ApplyWithdrawalMethods();
        break;
    case 3:
    case 4: {
        StockPage& p = ActivePage() == 3 ? sd : sw;
        p.dvp->setChecked(true);
        for (QLineEdit* e : {p.symbol, p.qty, p.hkscc, p.counterName, p.contactPerson, p.counterContact, p.accountId,
                             p.clientName, p.clientContact})
            e->clear();
        p.alert->setText(banner);
        p.alert->hide();
        ActivePage() == 3 ? ApplyStockDepositMethods() : ApplyStockWithdrawalMethods();
        break;
    }
    default: break;
    }
}

void TKx2SettlementInstructionFrm::showMessage(const char* id) {
    rt::MessageDlg(wzText(id), rt::mtInformation, rt::mbOK);
}

// Reports the first problem it meets and returns false, so the user sees one message per click on
// Next. The returns use the comma operator: showMessage runs, then false is the result. Page 0 has
// nothing to check and gives false, but btnNextClick handles that page before it gets here.
bool TKx2SettlementInstructionFrm::ValidatePage() {
    double amount = 0;
    switch (ActivePage()) {
    case 1:
        if (cdRbtnMeansTransfer->isChecked() && cdCboxTransfer->currentIndex() < 0)
            return showMessage("Please select transfer method"), false;
        if (cdCboxDepositBank->currentIndex() < 0)
            return showMessage("Please select bank"), false;
        if (cdTbxDepositAmount->text().trimmed().isEmpty())
            return showMessage("Empty amount"), false;
        if (cdTbxBankRefNum->text().trimmed().isEmpty())
            return showMessage("Empty bank number"), false;
        // Written as !(amount > 0) rather than amount <= 0 so that a NaN, which fails every
        // comparison, is refused along with zero and negative amounts.
        if (!rt::TryStrToFloat(cdTbxDepositAmount->text().trimmed(), amount) || !(amount > 0))
            return showMessage("Error amount"), false;
        return true;
    case 2: {
        const char* message = nullptr;
        const bool emptyAmount = cwTbxAmount->text().trimmed().isEmpty();
        const auto firstEmpty = [](std::initializer_list<std::pair<QLineEdit*, const char*>> fields) -> const char* {
            for (const auto& [edit, text] : fields)
                if (edit->text().trimmed().isEmpty())
                    return text;
            return nullptr;
        };
        // Both tests below may set the message, and the later one wins. For a telegraphic transfer
        // with bank name and amount both empty, the second test replaces "Empty bank name" with
        // "Empty amount". For a cheque to another bank it is the other way round: an empty bank
        // field replaces the amount message. The remark is optional and is not tested.
        if (cwRbtnTeleTransfer->isChecked())
            message = firstEmpty({{cwTbxTTBankName, "Empty bank name"},
                                  {cwTbxTTBankAddress, "Empty bank address"},
                                  {cwTbxTTHolderName, "Empty holder name"},
                                  {cwTbxTTAccountNum, "Empty A/C numner"}});
        else if (emptyAmount)
            message = "Empty amount";
        if (cwRbtnChequeToOther->isChecked()) {
            if (const char* second = firstEmpty({{cwTbxOBBankName, "Empty bank name"},
                                                 {cwTbxOBHolderName, "Empty holder name"},
                                                 {cwTbxOBAccountNum, "Empty A/C numner"}}))
                message = second;
        } else if (emptyAmount) {
            message = "Empty amount";
        }
        // The number itself is tested when nothing is missing, so an empty amount is reported as
        // empty and not as an error.
        if (!message && (!rt::TryStrToFloat(cwTbxAmount->text().trimmed(), amount) || !(amount > 0)))
            message = "Error amount";
        if (message)
            return showMessage(message), false;
        return true;
    }
    case 3:
    case 4: {
        const StockPage& p = ActivePage() == 3 ? sd : sw;
        if (p.symbol->text().trimmed().isEmpty())
            return showMessage("Empty symbol"), false;
        if (p.qty->text().trimmed().isEmpty())
            return showMessage("Empty qty"), false;
        bool ok = false;
        // Whole numbers from 1 up to the int limit pass. "0", "2.5" and "1,000" are refused, the
        // last because toInt accepts no group separators.
        const int qty = p.qty->text().trimmed().toInt(&ok);
        if (!ok || qty < 1)
            return showMessage("Error qty"), false;
        return true;
    }
    default: return false;
    }
}

// Covers one input with a label that shows text in the data colour of the configured colour
// scheme. The input is hidden, not changed, so SendInstruction can still read it and UndoReview
// can bring it back. The pair goes into m_reviewLabels, which UndoReview and the destructor use to
// delete the label.
void TKx2SettlementInstructionFrm::reviewWidget(QWidget* input, const QString& text) {
    QLayout* layout = input->parentWidget() ? input->parentWidget()->layout() : nullptr;
    auto* label = new QLabel(text.trimmed(), input->parentWidget());
    label->setObjectName(input->objectName() + QStringLiteral("Review"));
    QPalette palette = label->palette();
    const TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    palette.setColor(QPalette::WindowText,
                     rt::toQColor(config.GetColorValue(config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")),
                                                       QStringLiteral("DataColor"))));
    label->setPalette(palette);
    // The label takes the input's place in its row; undoing puts the input back there.
    bool placed = false;
    if (layout) {
        // The input may sit in a nested row, such as the amount beside its currency, so the
        // layouts inside the parent's layout are tried as well as that layout itself. Each one
        // searches just its own items and the loop stops at the one that holds the input.
        QList<QLayout*> layouts = layout->findChildren<QLayout*>(Qt::FindChildrenRecursively);
        layouts << layout;
        for (QLayout* l : layouts)
            if (l->replaceWidget(input, label, Qt::FindDirectChildrenOnly)) {
                placed = true;
                break;
            }
    }
    // An input that no layout holds still gets its label, placed at the same position and size.
    if (!placed)
        label->setGeometry(input->geometry());
    input->hide();
    label->show();
    m_reviewLabels << qMakePair(input, label);
}

// Turns the active page into its review: the method buttons give way to the caption of the chosen
// one, the inputs to labels, and the warning appears. Formatted amounts and quantities are for
// display; SendInstruction parses the typed text again.
void TKx2SettlementInstructionFrm::ShowReview() {
    const auto amountText = [](const QString& typed) { return TFormatter::FormatNumberText(typed.trimmed(), 2); };
    switch (ActivePage()) {
    case 1: {
        QRadioButton* chosen = cdRbtnMeansTransfer->isChecked() ? cdRbtnMeansTransfer
                               : cdRbtnMeansCheque->isChecked() ? cdRbtnMeansCheque
                                                                : cdRbtnMeansCash;
        for (QRadioButton* b : {cdRbtnMeansCash, cdRbtnMeansCheque, cdRbtnMeansTransfer})
            b->hide();
        cdMethodReview->setText(chosen->text());
        cdMethodReview->show();
        // The transfer list has no selection for Cash or Cheque, so its label comes out empty in
        // those cases.
        reviewWidget(cdCboxTransfer, cdCboxTransfer->currentText());
        reviewWidget(cdCboxDepositBank, cdCboxDepositBank->currentText());
        reviewWidget(cdTbxDepositAmount, amountText(cdTbxDepositAmount->text()));
        reviewWidget(cbCDCurrency, cbCDCurrency->currentText());
        reviewWidget(cdTbxBankRefNum, cdTbxBankRefNum->text());
        reviewWidget(cdDtpDepositDate, cdDtpDepositDate->date().toString(QStringLiteral("dd/MM/yyyy")));
        cdLblAlertMsg->show();
        break;
    }
    case 2: {
        QRadioButton* chosen = nullptr;
        for (QRadioButton* b : {cwRbtnChequeToBank, cwRbtnCheueToPerson, cwRbtnCHATS, cwRbtnTeleTransfer, cwRbtnChequeToOther}) {
            // Hiding a radio button does not uncheck it, so the choice is still there for
            // SendInstruction and for the way back.
            if (b->isChecked())
                chosen = b;
            b->hide();
        }
        cwMethodReview->setText(chosen ? chosen->text() : QString());
        cwMethodReview->show();
        for (QLineEdit* e : {cwTbxTTBankName, cwTbxTTBankAddress, cwTbxTTHolderName, cwTbxTTAccountNum, cwTbxTTRemark,
                             cwTbxOBBankName, cwTbxOBHolderName, cwTbxOBAccountNum})
            reviewWidget(e, e->text());
        reviewWidget(cwTbxAmount, amountText(cwTbxAmount->text()));
        reviewWidget(cbCwCurrency, cbCwCurrency->currentText());
        cwLblAlertmSg->show();
        break;
    }
    case 3:
    case 4: {
        StockPage& p = ActivePage() == 3 ? sd : sw;
        const bool ccass = p.ccass->isChecked();
        p.methodReview->setText((ccass ? p.ccass : p.physical)->text());
        for (QRadioButton* b : {p.physical, p.ccass, p.dvp, p.fop})
            b->hide();
        p.methodReview->show();
        // The payment instruction is sent for CCASS alone, so a physical movement is reviewed
        // without one although the DVP button is checked by default.
        if (ccass) {
            p.paymentReview->setText((p.fop->isChecked() ? p.fop : p.dvp)->text());
            p.paymentReview->show();
        }
        reviewWidget(p.symbol, p.symbol->text());
        reviewWidget(p.qty, TFormatter::FormatQuantityText(p.qty->text().trimmed()));
        for (QLineEdit* e : {p.hkscc, p.counterName, p.contactPerson, p.counterContact, p.accountId, p.clientName,
                             p.clientContact})
            reviewWidget(e, e->text());
        p.alert->show();
        break;
    }
    default: break;
    }
}

// Reverses ShowReview and also prepares a page that is being entered for the first time, in which
// case there are no labels to remove. Fields and chosen method keep their values; emptying the
// fields is left to ResetPage.
void TKx2SettlementInstructionFrm::UndoReview() {
    for (auto it = m_reviewLabels.rbegin(); it != m_reviewLabels.rend(); ++it) {
        QWidget* input = it->first;
        QLabel* label = it->second;
        if (QLayout* layout = label->parentWidget() ? label->parentWidget()->layout() : nullptr) {
            QList<QLayout*> layouts = layout->findChildren<QLayout*>(Qt::FindChildrenRecursively);
            layouts << layout;
            // The input must take back its place while the label is still in the layout, because
            // the label marks the position. The label is deleted after that.
            for (QLayout* l : layouts)
                if (l->replaceWidget(label, input, Qt::FindDirectChildrenOnly))
                    break;
        }
        input->show();
        delete label;
    }
    m_reviewLabels.clear();
    // The Apply methods below end in methodClicked, which returns at once while m_reviewing is
    // set. The flag is lowered for those calls and then put back as it was found, so a caller that
    // wants to leave the review has to clear it before calling.
    const bool wasReviewing = m_reviewing;
    m_reviewing = false;
    cdMethodReview->hide();
    cwMethodReview->hide();
    for (StockPage* p : {&sd, &sw}) {
        p->methodReview->hide();
        p->paymentReview->hide();
        p->dvp->show();
        p->fop->show();
    }
    for (QLabel* banner : {cdLblAlertMsg, cwLblAlertmSg, sd.alert, sw.alert})
        banner->hide();
    // The method buttons come back through the Apply methods instead of a plain show, so a method
    // that the configuration does not offer stays hidden.
    switch (ActivePage()) {
    case 1: ApplyDepositMethods(); break;
    case 2: ApplyWithdrawalMethods(); break;
    case 3: ApplyStockDepositMethods(); break;
    case 4: ApplyStockWithdrawalMethods(); break;
    default: break;
    }
    m_reviewing = wasReviewing;
}

// Sends what the active page holds. The results of parsing are not looked at, so ValidatePage must
// have accepted the page beforehand; btnNextClick ensures this by reaching the review just after a
// successful check.
void TKx2SettlementInstructionFrm::SendInstruction() {
    orderITS* its = orderITS::GetInstance();
    if (!its)
        return;
    switch (ActivePage()) {
    case 1: {
        // The method is sent as a fixed English text, not as the button's caption, which comes
        // from the language module. The order server thus gets the same words whatever language is
        // shown.
        QString means = cdRbtnMeansCheque->isChecked() ? QStringLiteral("Cheque") : QStringLiteral("Cash");
        // Index 1 is Internet because InitOnce adds ATM first and Internet second. Changing that
        // order changes what is sent here.
        if (cdRbtnMeansTransfer->isChecked())
            means = QStringLiteral("Transfer - ") +
                    (cdCboxTransfer->currentIndex() == 1 ? QStringLiteral("Internet") : QStringLiteral("ATM"));
        double amount = 0;
        rt::TryStrToFloat(cdTbxDepositAmount->text().trimmed(), amount);
        its->SendCashDepositInstruction(m_sender, means, cbCDCurrency->currentText(),
                                        cdDtpDepositDate->date().toString(QStringLiteral("dd/MM/yyyy")),
                                        cdCboxDepositBank->currentText(), cdTbxBankRefNum->text().trimmed(), amount);
        break;
    }
    case 2: {
        QString means = QStringLiteral("Cheque deposit to pre-register bank account");
        if (cwRbtnCheueToPerson->isChecked())
            means = QStringLiteral("Cheque collect in person");
        else if (cwRbtnCHATS->isChecked())
            means = QStringLiteral("CHATS (service charge required)");
        else if (cwRbtnChequeToOther->isChecked())
            means = QStringLiteral("Cheque deposit to other bank account");
        else if (cwRbtnTeleTransfer->isChecked())
            means = QStringLiteral("Telegraphic Transfer (service charge required)");
        // These stay empty unless the method needs them. A cheque to another bank fills number,
        // holder and bank, and leaves remark and address empty.
        QString remark, number, holder, address, bank;
        if (cwRbtnTeleTransfer->isChecked()) {
            remark = cwTbxTTRemark->text().trimmed();
            number = cwTbxTTAccountNum->text().trimmed();
            holder = cwTbxTTHolderName->text().trimmed();
            address = cwTbxTTBankAddress->text().trimmed();
            bank = cwTbxTTBankName->text().trimmed();
        } else if (cwRbtnChequeToOther->isChecked()) {
            number = cwTbxOBAccountNum->text().trimmed();
            holder = cwTbxOBHolderName->text().trimmed();
            bank = cwTbxOBBankName->text().trimmed();
        }
        double amount = 0;
        rt::TryStrToFloat(cwTbxAmount->text().trimmed(), amount);
        its->SendCashWithdrawalInstruction(m_sender, means, cbCwCurrency->currentText(), remark, number, holder,
                                           address, bank, amount);
        break;
    }
    case 3:
    case 4: {
        const bool deposit = ActivePage() == 3;
        const StockPage& p = deposit ? sd : sw;
        const QString symbol = p.symbol->text().trimmed();
        double qty = 0;
        rt::TryStrToFloat(p.qty->text().trimmed(), qty);
        if (p.ccass->isChecked()) {
            const QString payment = p.fop->isChecked() ? QStringLiteral("FOP") : QStringLiteral("DVP");
            const auto t = [](const QLineEdit* e) { return e->text().trimmed(); };
            // One member pointer serves both directions, so the two functions must keep the same
            // signature and argument order. Apart from the sender, symbol and payment, the
            // arguments run from the client's contact back to the HKSCC ID, the reverse of the
            // order on the form, with the quantity last.
            const auto send = deposit ? &orderITS::SendCcassStockDepositInstruction
                                      : &orderITS::SendCcassStockWithdrawalInstruction;
            (its->*send)(m_sender, symbol, payment, t(p.clientContact), t(p.accountId), t(p.clientName),
                t(p.counterContact), t(p.contactPerson), t(p.counterName), t(p.hkscc), qty);
        } else if (deposit) {
            its->SendPhysicalStockDepositInstruction(m_sender, symbol, qty);
        } else {
            its->SendPhysicalStockWithdrawalInstruction(m_sender, symbol, qty);
        }
        break;
    }
    default: break;
    }
}

// One button drives the whole sequence. For a cash withdrawal, the first click opens page 2, the
// second checks the entries and shows the review, and the third, now labelled Confirm, sends and
// closes. A failed check leaves the page open for correction.
void TKx2SettlementInstructionFrm::btnNextClick() {
    const int page = ActivePage();
    if (page == 0) {
        int kind = 0;
        for (int k = 0; k < 4; ++k)
            if (kindButton(k)->isChecked())
                kind = k;
        btnBack->setEnabled(true);
        // The page has to change before ResetPage runs, because that method and the ones it calls
        // pick their fields by ActivePage.
        pages->setCurrentIndex(kind + 1);
        // A caption from the caption file also shapes the header, as "Settlement - " followed by
        // the caption. Other kinds use their own header text.
        lblHeader->setText(m_customCaption[kind] ? wzText("Settlement") + QStringLiteral(" - ") + kindButton(kind)->text()
                                                 : wzText(kKindHeaders[kind]));
        ResetPage();
        return;
    }
    if (!m_reviewing) {
        if (!ValidatePage())
            return;
        // Set before the labels go up, so that methodClicked leaves the inputs alone for as long
        // as they are covered.
        m_reviewing = true;
        btnBack->setEnabled(true);
        btnNext->setText(wzText("Confirm"));
        ShowReview();
        return;
    }
    SendInstruction();
    m_reviewing = false;
    closeView();
}

// From a review it returns to the same page with the entries intact. From an entry page it returns
// to the choice; the fields are emptied when a page is next entered, while the method chosen there
// is kept.
void TKx2SettlementInstructionFrm::btnBackClick() {
    const int page = ActivePage();
    if (page == 0)
        return;
    if (m_reviewing) {
        // Must be cleared before UndoReview, which restores the flag to the value it finds.
        // Otherwise the next click on Next would count as a confirmation and send without another
        // check or review.
        m_reviewing = false;
        btnNext->setText(wzText("Next"));
        btnBack->setEnabled(true);
        UndoReview();
        return;
    }
    pages->setCurrentIndex(0);
    btnBack->setEnabled(false);
    lblHeader->setText(wzText("Settlement"));
}

// Closes at any step without sending, since SendInstruction is reached through Confirm alone.
void TKx2SettlementInstructionFrm::btn_CancelClick() {
    closeView();
}

// The OnClosed callback is optional and runs first. It must not delete the view, because this
// object is still used for the base class's Close afterwards.
void TKx2SettlementInstructionFrm::closeView() {
    if (OnClosed)
        OnClosed();
    TFrameKx2Base::Close(this);
}
