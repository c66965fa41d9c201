/*
 * Turns one day's trades into a CSV file. A click on the button checks the input, builds the user
 * list and has Source fill m_rows. Write then runs at once or, when m_wait is set and names are
 * still missing, is queued after the last one arrives. Write asks for a folder, and SaveReport
 * completes the rows, renders the lines and saves them. The steps share m_rows and m_names, so
 * each click drops the earlier names before anything else.
 */
#include "CustomerTradeRegisterFrame.h"

#include "Account.h"
#include "AccountModel.h"
#include "ContractSize.h"
#include "CurrencyProcessor.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "EntrySettings.h"
#include "PendingSymbolNames.h"
#include "ResourceMan.h"
#include "ReportFileSupport.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"

#include "rtClock.h"
#include "rtDialogs.h"
#include "rtException.h"
#include "rtFileDialog.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The constructor of this namespace-scope object registers the factory during static
// initialisation, so nothing has to call it. The factory makes a bare frame: its control pointers
// stay null until CreateView builds a full view, which is what Clone returns.
struct RegisterCustomerTradeRegister {
    RegisterCustomerTradeRegister() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            10, [] { return static_cast<TFrameKx2Base*>(new TCustomerTradeRegister); });
    }
} registerCustomerTradeRegister;

QString ctrText(const char* id) {
    return rt::moduleText(QString::fromLatin1(id));
}

QString ctrClientApp(const char* key) {
    return TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"), QLatin1String(key));
}

}  // namespace

TCustomerTradeRegister::TCustomerTradeRegister(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("CustomerTradeRegister"));
}

// Defined here rather than in the header because m_names points to a type that is only
// forward-declared there, and unique_ptr needs the complete type to delete it.
TCustomerTradeRegister::~TCustomerTradeRegister() {
    CancelPendingNames();
}

QString TCustomerTradeRegister::GetMenuCaption() const {
    return ctrText("Customer Trade Register");
}

bool TCustomerTradeRegister::GetIsVisible() const {
    return ReportFiles::OfferedOnDesk(GetRequireEntitlement());
}

// The view is returned without a parent, so the caller has to own or reparent it. The controls are
// its children and go with it.
TCustomerTradeRegister* TCustomerTradeRegister::CreateView() {
    auto* view = new TCustomerTradeRegister();
    auto* form = new QGridLayout(view);
    view->labExchange = new QLabel(ctrText("Exchange"), view);
    view->labExchange->setObjectName(QStringLiteral("labExchange"));
    view->cbExchange = new QComboBox(view);
    view->cbExchange->setObjectName(QStringLiteral("cbExchange"));
    view->cbExchange->setEditable(false);
    view->cbDayRange = new QCheckBox(view);
    view->cbDayRange->setObjectName(QStringLiteral("cbDayRange"));
    view->lblcbDayRange = new QLabel(ctrText("Date"), view);
    view->lblcbDayRange->setObjectName(QStringLiteral("lblcbDayRange"));
    view->dtpDate = new QDateEdit(view);
    view->dtpDate->setObjectName(QStringLiteral("dtpDate"));
    view->dtpDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    view->dtpDate->setCalendarPopup(true);
    view->cbMember = new QCheckBox(view);
    view->cbMember->setObjectName(QStringLiteral("cbMember"));
    view->lblcbMember = new QLabel(ctrText("Member"), view);
    view->lblcbMember->setObjectName(QStringLiteral("lblcbMember"));
    view->BtnGetRegister = new QPushButton(ctrText("Get Report(s)"), view);
    view->BtnGetRegister->setObjectName(QStringLiteral("BtnGetRegister"));
    form->addWidget(view->labExchange, 0, 0, 1, 2);
    form->addWidget(view->cbExchange, 0, 2);
    form->addWidget(view->cbDayRange, 1, 0);
    form->addWidget(view->lblcbDayRange, 1, 1);
    form->addWidget(view->dtpDate, 1, 2);
    form->addWidget(view->cbMember, 2, 0);
    form->addWidget(view->lblcbMember, 2, 1);
    form->addWidget(view->BtnGetRegister, 3, 0, 1, 3);
    form->setColumnStretch(2, 1);
    ReportFiles::ToggleOnClick(view->lblcbDayRange, view->cbDayRange);
    ReportFiles::ToggleOnClick(view->lblcbMember, view->cbMember);
    // Qt emits clicked for a click but not for setChecked, so code that sets the box itself must
    // call cbDayRangeClick afterwards.
    connect(view->cbDayRange, &QCheckBox::clicked, view, [view] { view->cbDayRangeClick(); });
    connect(view->BtnGetRegister, &QPushButton::clicked, view, [view] { view->btnGetReportClick(); });

    view->m_history = ReportFiles::HistoryAlias();
    // Any value starting with Y or y turns waiting on; a missing or empty one leaves it off.
    view->m_wait = ctrClientApp("WaitSymbolNameBack").trimmed().startsWith(u'Y', Qt::CaseInsensitive);
    // A configured exchangeList wins outright: the user's stored list is not read, and
    // m_fromConfig stays false, so later list updates are not listened to.
    const QString configured = ctrClientApp("exchangeList").trimmed();
    QStringList codes;
    if (!configured.isEmpty()) {
        rt::TStringList list;
        list.SetCommaText(configured);
        codes = list.toStringList();
    } else {
        // Stands in while the stored list is null or empty. An update that arrives later adds its
        // codes to this one, since LoadExchanges does not remove entries.
        codes = {QStringLiteral("HKFE")};
        const rt::TStringList* store = TUserConfigMgr::GetInstance().ExchangeList;
        if (store && store->Count() > 0)
            codes = store->toStringList();
        view->m_fromConfig = true;
    }
    view->LoadExchanges(codes);
    // Gives the date entry its first state: disabled and showing today.
    view->cbDayRangeClick();
    TKx2EventMgr& hub = *TKx2EventMgr::GetInstance();
    view->m_colorHandle =
        hub.ListenChannel(kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->InitializeColor(); }, view);
    if (view->m_fromConfig)
        view->m_exchangeHandle = hub.ListenChannel(
            kx2cid::EXCHANGELISTUPDATE,
            [view](TObjectRef event, TObjectRef) {
                if (const auto* list = event.as<rt::TStringList>(); list && list->Count() > 0)
                    view->LoadExchanges(list->toStringList());
            },
            view);
    view->InitializeColor();
    return view;
}

// Keeps m_exchanges and cbExchange in step: entry i of one is entry i of the other, which
// ExchangeParameter relies on. Entry 0 is the fixed word "All" in the list and its translated text
// in the box.
void TCustomerTradeRegister::LoadExchanges(const QStringList& codes) {
    if (m_exchanges.isEmpty()) {
        m_exchanges << QStringLiteral("All");
        cbExchange->addItem(ctrText("ALL"));
    }
    for (const QString& raw : codes) {
        const QString code = raw.trimmed();
        // Blank codes, MANU and codes already listed are skipped, so loading twice adds nothing.
        // For example " HKFE", "MANU", "", "HKFE" leaves All and HKFE. The comparison is
        // case-sensitive.
        if (code.isEmpty() || code == QLatin1String("MANU") || m_exchanges.contains(code))
            continue;
        m_exchanges << code;
        cbExchange->addItem(code);
    }
    // Every load, including one caused by a list update, puts the choice back on the ALL entry.
    cbExchange->setCurrentIndex(0);
}

// Runs on ticking and unticking alike, so the entry starts from today each time and a date picked
// earlier is not kept.
void TCustomerTradeRegister::cbDayRangeClick() {
    dtpDate->setEnabled(cbDayRange->isChecked());
    dtpDate->setDate(rt::Clock::now().date());
}

// With the box off the clock is read on each call, so a dialog left open past midnight asks for
// the new day.
QDate TCustomerTradeRegister::PickedDate() const {
    return cbDayRange->isChecked() ? dtpDate->date() : rt::Clock::now().date();
}

// With m_exchanges holding All and HKFE, index 1 gives "HKFE", while index 0 gives "All,HKFE": the
// leading "All" is part of the parameter. An index of -1, when nothing is selected, is treated
// like ALL.
QString TCustomerTradeRegister::ExchangeParameter() const {
    const int index = cbExchange->currentIndex();
    if (index > 0 && index < m_exchanges.size())
        return m_exchanges.at(index);
    rt::TStringList all(m_exchanges);
    return all.CommaText();
}

bool TCustomerTradeRegister::WaitingForNames() const {
    return m_names && m_names->Waiting();
}

void TCustomerTradeRegister::CancelPendingNames() {
    // Letting the names go removes the listener of every symbol still awaited.
    m_names.reset();
}

void TCustomerTradeRegister::btnGetReportClick() {
    // Comes before the checks, so a click that is then refused still ends the wait of the previous
    // report.
    CancelPendingNames();
    if (cbExchange->currentText().trimmed().isEmpty()) {
        rt::MessageDlg(ctrText("Please select Exchange"), rt::mtWarning, rt::mbOK);
        return;
    }
    // Today itself passes. With the date box off PickedDate is today, so this only stops a picked
    // date.
    if (PickedDate() > rt::Clock::now().date()) {
        rt::MessageDlg(ctrText("Date must be before or equal to today.Please specify again."), rt::mtWarning,
                       rt::mbOK);
        return;
    }
    const TUserProfile* profile = TUserProfile::GetInstance();
    rt::TStringList users;
    // MemberText holds one member per line. With the box ticked, "A1", an empty line and "B2" for
    // the user C3 give "A1,B2,C3"; lines of spaces only are dropped as well.
    if (profile && cbMember->isChecked())
        for (const QString& line : profile->MemberText.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
            if (!line.trimmed().isEmpty())
                users.Add(line.trimmed());
    // The user's own ID goes last whether or not members are included; without a profile the list
    // is empty.
    if (profile)
        users.Add(profile->UserID);
    GetReport(users.CommaText());
}

void TCustomerTradeRegister::GetReport(const QString& users) {
    const QDate day = PickedDate();
    const QString alias = ReportFiles::AliasForDay(day, m_history);
    // Cleared before anything can fail, so a failed request does not leave the rows of the
    // previous report behind.
    m_rows.clear();
    if (alias.isEmpty()) {
        rt::MessageDlg(ctrText("The history database is not available."), rt::mtWarning, rt::mbOK);
        return;
    }
    try {
        // Without a Source the register is simply empty and the flow goes on to writing it.
        m_rows = Source ? Source->Query(alias, users, day, ExchangeParameter()) : QList<TTradeRegisterReportRecord>();
    } catch (const std::exception& error) {
        // The procedure's failure is told, never taken for an empty register.
        const auto* rtError = dynamic_cast<const rt::Exception*>(&error);
        // An rt::Exception gives its text as a QString; any other exception only has the bytes of
        // what(), decoded here in the local encoding.
        const QString text = rtError ? rtError->message() : QString::fromLocal8Bit(error.what());
        zubLogMsg(QStringLiteral("Get Trade Register Report ") + text, zubLogError);
        rt::MessageDlg(ctrText("Get Customer Trade Register report failed: ") + text, rt::mtWarning, rt::mbOK);
        return;
    }
    // If every name is already there, nothing is awaited and the file is written right away.
    // Otherwise this returns with m_rows filled, and SymbolNameArrived continues from there.
    if (m_wait) {
        RequestSymbolNames();
        if (WaitingForNames())
            return;
    }
    Write();
}

void TCustomerTradeRegister::RequestSymbolNames() {
    m_names = std::make_unique<TPendingSymbolNames>([this](const QString&) { SymbolNameArrived(); });
    // The returned names are ignored: the calls only start the requests, and ReadRows asks the
    // same m_names again when the file is written. The const view of m_rows keeps the loop from
    // detaching the shared list.
    for (const TTradeRegisterReportRecord& r : std::as_const(m_rows))
        m_names->NameOf(r.Symbol);
}

void TCustomerTradeRegister::SymbolNameArrived() {
    // Queued so that Write, which opens a dialog and uses m_names, runs after this callback of
    // m_names has returned. With this as the context object, the call is dropped if the view is
    // destroyed first.
    if (m_names && !m_names->Waiting())
        QMetaObject::invokeMethod(this, [this] { Write(); }, Qt::QueuedConnection);
}

// An unknown account, a missing profile or an account the user may not see gives an empty name;
// the row itself stays in the report.
QString TCustomerTradeRegister::AccountNameOf(const QString& account) const {
    const TAccountModel* model = TAccountModel::GetInstance();
    const TAccount* known = model ? model->GetAccount(account) : nullptr;
    const TUserProfile* profile = TUserProfile::GetInstance();
    if (!known || !profile)
        return {};
    // Only the names of accounts the user may see go into the file.
    if (known->UserID.compare(profile->UserID, Qt::CaseInsensitive) == 0 || profile->isAccessableUser(known->UserID))
        return known->DisplayAcctName;
    return {};
}

QString TCustomerTradeRegister::StatusTextOf(const QString& status, const QString& exchange) {
    const QString code = status.trimmed().toUpper();
    if (code.isEmpty())
        return {};
    // The exchange's own word for the status, where the messages file has one.
    const QString own =
        TResourceMan::GetInstance().GetStatusString(code, exchange.trimmed(), EntrySettings::preferenceInt("Language", 1));
    if (!own.isEmpty())
        return own;
    // Used when the messages file has no text. For example " canc " is trimmed and raised to CANC
    // and comes out as the module text for "Part Canc"; a code not in the table gives an empty
    // text.
    static const char* const pairs[][2] = {{"COMP", "Comp"}, {"CANC", "Part Canc"}, {"PART", "Part"},
                                           {"CONF", "Conf"}, {"DONE", "Done"},      {"REJE", "Reje"}};
    for (const auto& pair : pairs)
        if (code == QLatin1String(pair[0]))
            return ctrText(pair[1]);
    return {};
}

// Needs m_names to be set, which ReadRows sees to. A state of -2 on either the live item or the
// static image is enough to mark the symbol as unavailable.
QString TCustomerTradeRegister::SymbolNameOf(const QString& symbol) {
    // A symbol the market data does not know is said so in its row.
    TsubMgr* manager = TsubMgr::last();
    const TsubItem* live = manager ? manager->findItem(symbol) : nullptr;
    const TsubItem* image = manager ? manager->SymbolOfStatic(symbol, true) : nullptr;
    if ((live && live->state == -2) || (image && image->state == -2))
        return ctrText("Symbol not available") + u' ';
    return m_names->NameOf(symbol);
}

void TCustomerTradeRegister::ReadRows() {
    // Without a wait there is no m_names yet. This one has no callback, so a name that arrives
    // later does not trigger another write.
    if (!m_names)
        m_names = std::make_unique<TPendingSymbolNames>(nullptr);
    for (TTradeRegisterReportRecord& r : m_rows) {
        r.AccountName = AccountNameOf(r.Account);
        r.SymbolName = SymbolNameOf(r.Symbol);
        r.Size = ContractSize::OfSymbol(r.Symbol);
        // StatusText holds the code before this line and the words after it, so the rows may be
        // completed only once per query: a second pass would look up the words as a code.
        r.StatusText = StatusTextOf(r.StatusText, r.Exchange);
    }
}

void TCustomerTradeRegister::Write() {
    // An empty folder means the user cancelled: nothing is written and no message appears.
    // SaveReport reports its own failure, so only success is told here.
    const QString folder = rt::PromptFolder({this, ctrText("Select Folder"), QString()});
    if (folder.isEmpty())
        return;
    if (SaveReport(folder))
        rt::MessageDlg(ctrText("Export Customer Trade Register report successfully"), rt::mtInformation, rt::mbOK);
}

bool TCustomerTradeRegister::SaveReport(const QString& folder) {
    const TUserProfile* profile = TUserProfile::GetInstance();
    const QString user = profile ? profile->UserID : QString();
    // Read once, so the title and the file name carry the same moment.
    const QDateTime now = rt::Clock::now();
    ReadRows();
    QStringList lines = TradeRegister::WriteTitle(user, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // Returns false and leaves rate untouched when the currency's data does not have status 1, so
    // a caller must test the result before using the rate.
    const auto rateOf = [](const QString& currency, double& rate) {
        const TCurrencyData& data = TCurrencyProcessor::GetInstance().GetCurrencyData(currency);
        if (data.Status != 1)
            return false;
        rate = data.Rate;
        return true;
    };
    lines << TradeRegister::WriteBody(m_rows, TCurrencyProcessor::BaseCurrency(), rateOf);
    // For the user U1 the name is TradeRegisterU1-yyyyMMdd--yyyyMMddHHmmss.csv: first the reported
    // day, then the time of writing, which keeps two exports of one day apart if they are made in
    // different seconds.
    const QString path = QDir(folder).filePath(QStringLiteral("TradeRegister") + user + u'-' +
                                               PickedDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("--") +
                                               now.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".csv"));
    QString error;
    if (!ReportFiles::SaveLines(path, lines, &error)) {
        zubLogMsg(QStringLiteral("Get Trade Register Report ") + error, zubLogError);
        rt::MessageDlg(ctrText("Export Customer Trade Register report failed"), rt::mtWarning, rt::mbOK);
        return false;
    }
    // Set only after a successful save, so a failed export keeps the path of the file before it.
    m_lastFile = path;
    return true;
}
