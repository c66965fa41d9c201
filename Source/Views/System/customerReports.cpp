/*
 * Turns orders, trades and account positions into CSV files, a fixed-width trade file or data
 * files from which the outside program Quarlo makes a PDF. The CSV and fixed-width exports run
 * through in one call. The two account reports subscribe to missing data, go on from callbacks
 * once their pending lists are empty, and give up when a timer runs out. A report object serves
 * one report and ends in finish(), which schedules its deletion. Data files pass to a program-wide
 * keeper, because Quarlo may still read them after the report object has gone.
 */
#include "customerReports.h"

#include "AccountModel.h"
#include "CurrencyProcessor.h"
#include "Formatter.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2ConnectionManager.h"
#include "MsgSenderControl.h"
#include "PopupMsgForm.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "rtClock.h"
#include "rtDialogs.h"
#include "rtFolders.h"
#include "rtLanguageModule.h"
#include "rtProcess.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubCharge.h"
#include "zubContainers.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <map>

namespace {

const QString kClientApp = QStringLiteral("CLIENT APP");
const QString kPreference = QStringLiteral("Preference");
const QString kMissingProgram = QStringLiteral("The generate report system is not exist!");

QString profileValue(const QString& key) {
    return TKx2ApplicationProfile::GetInstance().getValue(kClientApp, key);
}

// Entries are trimmed and put in upper case, so a lookup must treat its own text the same way: "
// sehk, ,HKFE" gives SEHK and HKFE. An empty setting gives an empty set.
QSet<QString> commaSet(const QString& text) {
    QSet<QString> set;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            set.insert(part.trimmed().toUpper());
    return set;
}

// --- column lists ---

const QStringList& orderDefaults() {
    // This is the column order of the order report when nothing is configured. A new key also
    // needs a caption in captionTable and a branch in orderValue, otherwise its heading and its
    // cells stay empty.
    static const QStringList keys = {
        "ZUB_ORDER_NO",  "ZUB_INPUT_TIME", "ZUB_B_S",        "ZUB_SYMBOL",      "ZUB_ORDER_PRICE",
        "ZUB_ORDER_QTY", "ZUB_VWAP",       "ZUB_FILLED_QTY", "ZUB_STATUS",      "ZUB_EXCHANGE",
        "ZUB_CURRENCY",  "ZUB_ACCOUNT_ID", "ZUB_USER_ID",    "ZUA_APPROVAL_ID", "ZUB_REJECT_ID",
        "ZUB_SOURCE",    "ZUB_REMARK"};
    return keys;
}
const QStringList& orderExtras() {
    // A setting may name these columns, but the default report leaves them out.
    static const QStringList keys = {"ZUB_DEST_BROKER", "ZUB_CLEAR_BROKER", "ZUB_SELECT_GATEWAY",
                                     "ZUB_OPENCLOSE",   "ZUB_PRINCIPAL",    "ZUB_CCOG_INVESTOR_ID"};
    return keys;
}
const QStringList& aggregatedDefaults() {
    // ZUB_BCAN is a default here and is not offered in the plain order report, while the approval
    // and reject ids appear here only when the setting names them.
    static const QStringList keys = {
        "ZUB_ORDER_NO",    "ZUB_INPUT_TIME", "ZUB_B_S",      "ZUB_SYMBOL",
        "ZUB_ORDER_PRICE", "ZUB_ORDER_QTY",  "ZUB_VWAP",     "ZUB_FILLED_QTY",
        "ZUB_STATUS",      "ZUB_EXCHANGE",   "ZUB_CURRENCY", "ZUB_ACCOUNT_ID",
        "ZUB_USER_ID",     "ZUB_SOURCE",     "ZUB_REMARK",   "ZUB_BCAN"};
    return keys;
}
const QStringList& aggregatedExtras() {
    static const QStringList keys = {"ZUA_APPROVAL_ID",  "ZUB_REJECT_ID",       "ZUB_DEST_BROKER",
                                     "ZUB_CLEAR_BROKER", "ZUB_SELECT_GATEWAY",  "ZUB_OPENCLOSE",
                                     "ZUB_PRINCIPAL",    "ZUB_CCOG_INVESTOR_ID"};
    return keys;
}
const QStringList& tradeDefaults() {
    // ZUB_TAMOUNT stands in neither trade list, so a setting cannot ask for it;
    // GetTradeReportheader inserts it when amounts are wanted.
    static const QStringList keys = {
        "ZUB_TIME",     "ZUB_B_S",        "ZUB_SYMBOL",   "ZUB_FILLED_PRICE", "ZUB_FILLED_QTY",
        "ZUB_STATUS",   "ZUB_EXCHANGE",   "ZUB_CURRENCY", "ZUB_TRADE_NO",     "ZUB_EXCHANGE_NO",
        "ZUB_ORDER_NO", "ZUB_ACCOUNT_ID", "ZUB_USER_ID",  "ZUB_SOURCE"};
    return keys;
}
const QStringList& tradeExtras() {
    static const QStringList keys = {"ZUB_OPENCLOSE", "ZUB_PRINCIPAL", "ZUB_CCOG_INVESTOR_ID"};
    return keys;
}

// Configured keys the list accepts, in the configured order (duplicates stay); the defaults
// when the setting is empty.
QStringList columnsFrom(const QString& setting, const QStringList& defaults,
                        const QStringList& extras, Qt::CaseSensitivity cs) {
    // The defaults apply to an empty setting alone. A setting that has text but names no accepted
    // key yields an empty list, and the row builders then return no rows.
    if (setting.trimmed().isEmpty())
        return defaults;
    QStringList columns;
    for (const QString& raw : setting.split(u',')) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        for (const QStringList* list : {&defaults, &extras}) {
            // The entry is escaped and anchored, so it has to match a whole key: ZUB_ORDER does
            // not pick up ZUB_ORDER_NO.
            const qsizetype at = list->indexOf(QRegularExpression(
                QRegularExpression::anchoredPattern(QRegularExpression::escape(entry)),
                cs == Qt::CaseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                          : QRegularExpression::NoPatternOption));
            if (at >= 0) {
                // The list's own spelling is stored, because captions and values are later looked
                // up with exact case. A trade setting of "zub_symbol" becomes ZUB_SYMBOL, while
                // the order reports match case and drop such an entry.
                columns << list->at(at);
                break;
            }
        }
    }
    return columns;
}

// Holds one caption for each kind of report. An empty caption marks a key that this kind of report
// does not offer in its column lists.
struct Captions {
    const char* order;
    const char* aggregated;
    const char* trade;
};

const std::map<QString, Captions>& captionTable() {
    static const std::map<QString, Captions> table = {
        {"ZUB_ORDER_NO", {"Order No", "Order No.", "Order No"}},
        {"ZUB_INPUT_TIME", {"Input Time", "Time", ""}},
        {"ZUB_TIME", {"", "", "Exe Time"}},
        {"ZUB_B_S", {"B/S", "Side", "B/S"}},
        {"ZUB_SYMBOL", {"Symbol", "Code", "Symbol"}},
        {"ZUB_ORDER_PRICE", {"Order Price", "Price", ""}},
        {"ZUB_ORDER_QTY", {"Order Qty", "Quantity", ""}},
        {"ZUB_VWAP", {"VWAP", "Filled Price", ""}},
        {"ZUB_FILLED_PRICE", {"", "", "Exe Price"}},
        {"ZUB_FILLED_QTY", {"Filled Qty", "Filled Qty", "Exe Qty"}},
        {"ZUB_TAMOUNT", {"", "", "Amount"}},
        {"ZUB_STATUS", {"Status", "Status", "Status"}},
        {"ZUB_EXCHANGE", {"Exchange", "Exchange", "Exchange"}},
        {"ZUB_CURRENCY", {"Currency", "Currency", "Currency"}},
        {"ZUB_TRADE_NO", {"", "", "Trade No"}},
        {"ZUB_EXCHANGE_NO", {"", "", "Exchange No"}},
        {"ZUB_ACCOUNT_ID", {"Account ID", "Account", "Account ID"}},
        {"ZUB_USER_ID", {"User ID", "User", "User ID"}},
        {"ZUB_BCAN", {"", "BCAN", ""}},
        {"ZUA_APPROVAL_ID", {"Approval ID", "Approval ID", ""}},
        {"ZUB_REJECT_ID", {"Reject ID", "Reject ID", ""}},
        {"ZUB_SOURCE", {"Source", "Source", "Source"}},
        {"ZUB_REMARK", {"Remarks", "Remarks", ""}},
        {"ZUB_DEST_BROKER", {"Designated Broker", "Designated Broker", ""}},
        {"ZUB_CLEAR_BROKER", {"Clear Broker", "Clear Broker", ""}},
        {"ZUB_SELECT_GATEWAY", {"Gateway", "Gateway", ""}},
        {"ZUB_OPENCLOSE", {"Open/Close", "Open/Close", "Open/Close"}},
        {"ZUB_PRINCIPAL", {"Speculate/Hedge", "Speculate/Hedge", "Speculate/Hedge"}},
        {"ZUB_CCOG_INVESTOR_ID", {"CCOG Investor ID", "CCOG Investor ID", "CCOG Investor ID"}},
    };
    return table;
}

// The pointer to member selects which of the three captions is used. An unknown key still adds an
// empty caption, so the headings stay above their values. The captions are joined without quotes,
// so no text in captionTable may contain a comma.
QString captionLine(const QStringList& columns, const char* Captions::*which) {
    QStringList captions;
    for (const QString& key : columns) {
        const auto it = captionTable().find(key);
        captions << (it == captionTable().end() ? QString()
                                                : QString::fromLatin1(it->second.*which));
    }
    return captions.join(u',');
}

// --- value forms ---

QString tabbed(const QString& text) {
    // The leading tab makes a spreadsheet keep the value as text, so the symbol 00005 does not
    // turn into the number 5. commaText counts the tab as a control character and therefore puts
    // such values in quotes.
    return u'\t' + text;
}

// Thousands separators, up to seven decimals, blanks on the right aligning the points.
QString valueOnly(double value) {
    return TFormatter::FormatNumber(-1, true, value);
}
// The account data lines join these values with bare commas, so the thousands separators have to
// go: 1,234.5 becomes 1234.5.
QString amountForm(double value) {
    return valueOnly(value).remove(u',');
}
// The pattern has no thousands separator and shows decimals just where they are needed, so the
// result can stand unquoted in a comma-separated line.
QString qtyPattern(double value) {
    return rt::FormatFloat(QStringLiteral("0.#######"), value);
}
QString generalForm(double value) {
    // Fifteen significant digits without separators; the 'g' format changes to exponent form for
    // very large or very small values.
    return QString::number(value, 'g', 15);
}
QString quoted(const QString& text) {
    return u'"' + text + u'"';
}

// An order row's value list: a value with a control character, a blank, a quote or a
// comma goes in double quotes with its quotes doubled.
QString commaText(const QStringList& values) {
    // A single empty value becomes a pair of quotes, because the callers take an empty string to
    // mean that the order has no row.
    if (values.size() == 1 && values.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList out;
    for (const QString& v : values) {
        bool quote = false;
        for (const QChar c : v)
            if (c.unicode() <= u' ' || c == u'"' || c == u',') {
                quote = true;
                break;
            }
        // A text of 12 goes in bare, a tab followed by 700 is put in quotes, and a"b is written as
        // "a""b".
        out << (quote ? u'"' + QString(v).replace(u'"', QStringLiteral("\"\"")) + u'"' : v);
    }
    return out.join(u',');
}

// Either of the two low bits of flags2 is enough. The Vorn file and the daily trade data leave
// these orders out; the CSV exports do not make this test.
bool isDepositOrWithdrawal(const TzubOrder* order) {
    return order->flags2 & 0x3;
}

// Trades hang two levels down, below the exchange orders. Missing lists and null entries are
// passed over. Nothing is copied: the result holds the same pointers as the order's own trade
// lists.
QList<TzubTrade*> tradesOf(TzubOrder* order) {
    QList<TzubTrade*> trades;
    TElHashList* exchOrders = order->exchOrderList();
    if (!exchOrders)
        return trades;
    for (int i = 0; i < exchOrders->Count(); ++i) {
        auto* exch = static_cast<TexchOrder*>(exchOrders->GetByIndex(i));
        if (!exch || !exch->tradeList())
            continue;
        for (int j = 0; j < exch->tradeList()->Count(); ++j)
            if (auto* trade = static_cast<TzubTrade*>(exch->tradeList()->GetByIndex(j)))
                trades << trade;
    }
    return trades;
}

bool hasExchOrders(TzubOrder* order) {
    return order->exchOrderList() && order->exchOrderList()->Count() > 0;
}

// Data files handed to Quarlo, by the process that reads them (0: none started).
struct DataFile {
    QString path;
    // The .tmp file that reserved the unique name; it has to be removed together with the data
    // file.
    QString placeholder;
    qint64 pid = 0;
};

// A pid of 0 or less counts as gone, so a caller for whom 0 means "not started" has to test for
// that first, as removeFinished does.
bool processGone(qint64 pid) {
    if (pid <= 0)
        return true;
    // Signal 0 is not delivered and just tests whether the process exists. A failure other than
    // ESRCH, such as a lack of permission, still means that there is a process.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    // A finished child nobody reaped yet still answers: it is a zombie.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // The program name stands in parentheses and may itself contain one, so the last closing
        // one is taken; the state letter follows after a blank. In "812 (Quarlo) Z 1" the
        // parenthesis is at 11 and the letter at 13.
        const qsizetype close = text.lastIndexOf(')');
        if (close >= 0 && close + 2 < text.size() && text.at(close + 2) == 'Z')
            return true;
    }
    return false;
}

// Holds the data files beyond the life of the report that wrote them. While files are kept, a
// timer looks once a second for programs that have ended, then removes what they were reading.
class DataFileKeeper : public QObject {
public:
    static DataFileKeeper& instance() {
        // Made on first use and not deleted, so the exit routine can still reach it. Creating both
        // in the same initialiser registers that routine just once.
        static DataFileKeeper* keeper = [] {
            auto* k = new DataFileKeeper;
            // Whatever Quarlo has not finished with goes when the program ends.
            qAddPostRoutine([] { TCustomReport::RemoveDataFiles(); });
            return k;
        }();
        return *keeper;
    }
    void add(const DataFile& file) {
        files << file;
        if (!timer.isActive())
            timer.start();
    }
    void removeFinished() {
        // Counted downwards because removeAt shifts the later entries; the ones still to be
        // visited keep their index.
        for (qsizetype i = files.size() - 1; i >= 0; --i) {
            // An entry with pid 0 has no process to wait for. It stays in the list, and the timer
            // keeps running, until removeAll is called.
            if (files[i].pid > 0 && processGone(files[i].pid)) {
                removeFile(files[i]);
                files.removeAt(i);
            }
        }
        if (files.isEmpty())
            timer.stop();
    }
    void removeAll() {
        for (const DataFile& f : files)
            removeFile(f);
        files.clear();
        timer.stop();
    }
    static void removeFile(const DataFile& f) {
        QFile::remove(f.path);
        if (!f.placeholder.isEmpty())
            QFile::remove(f.placeholder);
    }
    QList<DataFile> files;
    rt::ClockTimer timer;

private:
    DataFileKeeper() {
        timer.setInterval(1000);
        timer.OnTimer = [this] { removeFinished(); };
    }
};

}  // namespace

// Writes UTF-8 with a byte order mark and ends each line, the last one too, with CR LF, so the
// lines passed in must not carry their own line ends. A normal report replaces an existing file. A
// private file must be new and is open to its owner alone, so the call fails if the path is
// already taken.
bool WriteReportLines(const QString& fileName, const QStringList& lines, bool privateFile,
                      QString* error) {
    QFile file(fileName);
    const bool opened = privateFile ? file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                                                QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                                    : file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!opened) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    // A short write, for example on a full disk, counts as a failure too. The error text is filled
    // only if the caller passed a string for it.
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.close();
    return true;
}

// --- creation ---

TCustomReport::TCustomReport(QObject* owner, TZUBOrderBaseList* list, bool withAmount,
                             const QString& user)
    : QObject(owner), orderList(list), userId(user) {
    // The settings are read once, here, so a change made while the report waits for data does not
    // affect it.
    const TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    defaultPrecision = config.GetIntValue(kPreference, QStringLiteral("defaultprecision"));
    bondPriceDenominator = config.GetIntValue(kPreference, QStringLiteral("BondPriceDenominator"));
    language = config.GetIntValue(kPreference, QStringLiteral("Language"));
    typeGCustomer =
        profileValue(QStringLiteral("CustomerType")).startsWith(u'G', Qt::CaseInsensitive);
    // The symbol status is taken into account unless this value starts with N; an empty value
    // leaves the test on.
    mktValueBySymbolStatus = !profileValue(QStringLiteral("DisableMktValBySymStatus"))
                                  .startsWith(u'N', Qt::CaseInsensitive);
    includeSIMaxSell = config.GetBooleanValue(kClientApp, QStringLiteral("IncludeStockSIMaxSell"));
    const QString wait = profileValue(QStringLiteral("ReportWaitSeconds"));
    bool ok = false;
    const int seconds = wait.trimmed().toInt(&ok);
    // Text, zero and negative numbers fall back to 60 seconds. An interval of zero would end the
    // waiting as soon as the event loop runs.
    waitSeconds = ok && seconds > 0 ? seconds : 60;
    orderColumns = GetOrderReportHeader(profileValue(QStringLiteral("OrderReportColumn")));
    tradeColumns =
        GetTradeReportheader(profileValue(QStringLiteral("TradeReportColumn")), withAmount);
    aggregatedColumns =
        GetAggregatedOrderReportHeader(profileValue(QStringLiteral("AggregatedOrderReportColumn")));
    // These codes keep their case, since IsT1MarketSymbol compares without regard to it. The two
    // exchange sets below are in upper case and are searched with upper-case text.
    for (const QString& code :
         profileValue(QStringLiteral("T1Market")).split(u',', Qt::SkipEmptyParts))
        if (!code.trimmed().isEmpty())
            t1Markets << code.trimmed();
    excludedExchanges = commaSet(profileValue(QStringLiteral("ReportOfExchExcluded")));
    vornExchanges = commaSet(profileValue(QStringLiteral("VornClientReportExchList")));
    // With an empty set no exchange would pass the test in VornTradeReport, so SEHK is the
    // default.
    if (vornExchanges.isEmpty())
        vornExchanges.insert(QStringLiteral("SEHK"));
}

// Covers a report that its owner destroys before finish() has run: callbacks, account monitoring
// and waiting windows are taken back here. A window left open by onWaitTimeout is no longer held
// by the report and stays on screen.
TCustomReport::~TCustomReport() {
    removeListeners();
    endMonitoring();
    closePopup(m_summaryPopup);
    closePopup(m_orderTradePopup);
}

QStringList TCustomReport::GetOrderReportHeader(const QString& setting) {
    return columnsFrom(setting, orderDefaults(), orderExtras(), Qt::CaseSensitive);
}

QStringList TCustomReport::GetAggregatedOrderReportHeader(const QString& setting) {
    return columnsFrom(setting, aggregatedDefaults(), aggregatedExtras(), Qt::CaseSensitive);
}

QStringList TCustomReport::GetTradeReportheader(const QString& setting, bool withAmount) {
    const QStringList base =
        columnsFrom(setting, tradeDefaults(), tradeExtras(), Qt::CaseInsensitive);
    if (!withAmount)
        return base;
    // The amount column goes directly after the filled quantity. A configured list without
    // ZUB_FILLED_QTY therefore gets no amount column, even with withAmount set.
    QStringList columns;
    for (const QString& key : base) {
        columns << key;
        if (key == QLatin1String("ZUB_FILLED_QTY"))
            columns << QStringLiteral("ZUB_TAMOUNT");
    }
    return columns;
}

// --- outside program ---

QString& TCustomReport::QuarloProgramOverride() {
    // Callers get a reference to the static itself, so assigning to the result changes the program
    // path for later reports too. An empty path means the default place below the program folder.
    static QString path;
    return path;
}

QString TCustomReport::QuarloProgram() {
    if (!QuarloProgramOverride().isEmpty())
        return QuarloProgramOverride();
    return QDir(rt::programFolder()).filePath(QStringLiteral("Quarlo/Quarlo"));
}

bool TCustomReport::QuarloExists() {
    // A folder of that name or a file without execute permission counts as a missing program.
    const QFileInfo info(QuarloProgram());
    return info.isFile() && info.isExecutable();
}

std::function<TReportPortfolios*()>& TCustomReport::PortfolioSource() {
    // Set through the returned reference, like the program path. Until then the function is empty,
    // and calling an empty std::function throws, so the users here test it first.
    static std::function<TReportPortfolios*()> source;
    return source;
}

QStringList TCustomReport::PendingDataFiles() {
    QStringList paths;
    for (const DataFile& f : DataFileKeeper::instance().files)
        paths << f.path;
    return paths;
}

void TCustomReport::RemoveDataFiles() {
    DataFileKeeper::instance().removeAll();
}

// ExecuteQuarlo logs this text but starts the program with the argument list itself, so the quotes
// added here do not reach Quarlo.
QString TCustomReport::CommandLine(const QStringList& args) {
    QString line;
    for (const QString& arg : args)
        line += QStringLiteral(" \"") + arg + u'"';
    return line;
}

QString TCustomReport::GetLanguageParam() const {
    if (language == 2)
        return QStringLiteral("CHT");
    if (language == 3)
        return QStringLiteral("CHS");
    return QStringLiteral("ENG");
}

// m_lastPid changes only after a successful start. startQuarlo sets it to 0 beforehand, so that a
// failed start does not leave the process id of an earlier one behind.
bool TCustomReport::ExecuteQuarlo(const QStringList& args, QString* error) {
    qint64 pid = 0;
    zubLogMsg(QStringLiteral("Report program started:") + CommandLine(args), zubLogInfo);
    const bool started = rt::startProgram(QuarloProgram(), args, error, &pid);
    if (started)
        m_lastPid = pid;
    return started;
}

// Tells the user the outcome and gives the data file to the keeper whether or not the program
// could be started. An empty dataFile means there is nothing to keep. The success message says
// that Quarlo was started; whether the PDF came into being is not checked.
void TCustomReport::startQuarlo(const QString& tag, const QStringList& args,
                                const QString& dataFile, const QString& pdfPath) {
    // writeTempData puts the data file beside its placeholder under the same base name, so the
    // placeholder can be derived from it: tmpAb12Cd.csv belongs to tmpAb12Cd.tmp. A change to one
    // of the two methods needs the same change in the other.
    DataFile kept{dataFile, dataFile.isEmpty() ? QString() : rt::ChangeFileExt(dataFile, ".tmp"),
                  0};
    if (!QuarloExists()) {
        zubLogMsg(tag + QStringLiteral("execute report system error: ") + kMissingProgram,
                  zubLogError);
        rt::MessageDlg(kMissingProgram, rt::mtWarning, rt::mbOK);
        // The pid is still 0 here, so the data file is not tied to any process and stays until the
        // keeper removes everything.
        if (!dataFile.isEmpty())
            DataFileKeeper::instance().add(kept);
        return;
    }
    QString error;
    m_lastPid = 0;
    if (ExecuteQuarlo(args, &error)) {
        rt::MessageDlg(rt::moduleText(QStringLiteral("The report program was asked to write %1."))
                           .arg(pdfPath),
                       rt::mtInformation, rt::mbOK);
    } else {
        zubLogMsg(tag + QStringLiteral("execute report system error: ") + error, zubLogError);
        rt::MessageDlg(rt::moduleText(QStringLiteral("The report program could not be started: %1"))
                           .arg(error),
                       rt::mtError, rt::mbOK);
    }
    // After a failed start this is 0 and the file stays until removeAll. After a good start the
    // keeper deletes the file once that process has ended.
    kept.pid = m_lastPid;
    if (!dataFile.isEmpty())
        DataFileKeeper::instance().add(kept);
}

// Returns the path of the complete data file, or an empty string after logging the failure. On
// success two files are left on disk, and the caller has to see that both are removed; startQuarlo
// does so through the keeper.
QString TCustomReport::writeTempData(const QString& extension, const QStringList& lines) {
    // The placeholder reserves a unique name; the data file beside it is new and private.
    QTemporaryFile placeholder(QDir(QDir::tempPath()).filePath(QStringLiteral("tmpXXXXXX.tmp")));
    // Otherwise the placeholder would be deleted at the end of this method, and its name could be
    // given out again while the data file is still in use.
    placeholder.setAutoRemove(false);
    if (!placeholder.open()) {
        zubLogMsg(QStringLiteral("Report data file not made: ") + placeholder.errorString(),
                  zubLogError);
        return QString();
    }
    const QString reserved = placeholder.fileName();
    placeholder.close();
    // The extension must not be .tmp: the data file is opened as a new file, and the placeholder
    // already has that name.
    const QString path = rt::ChangeFileExt(reserved, extension);
    QString error;
    if (!WriteReportLines(path, lines, true, &error)) {
        zubLogMsg(QStringLiteral("Report data file %1 not written: %2").arg(path, error),
                  zubLogError);
        // No path is returned from here, so no caller could find and remove the placeholder later.
        QFile::remove(reserved);
        return QString();
    }
    return path;
}

// The common end of a report; a second call does nothing. deleteLater leaves the object valid for
// the method or callback that is still running, but the report must not be used once control is
// back in the event loop.
void TCustomReport::finish() {
    if (m_done)
        return;
    m_done = true;
    removeListeners();
    deleteLater();
}

// --- symbols, currencies, positions ---

QString TCustomReport::GetSymbolName(const QString& symbol) const {
    TsubMgr* manager = TsubMgr::last();
    if (!manager || symbol.isEmpty())
        return QString();
    TsubItem* item = manager->SymbolOfStatic(symbol, true);
    // State 0 means that the static data has not arrived. The name is then empty, so a report that
    // needs names has to wait for the item first.
    if (!item || item->state == 0)
        return QString();
    QString name;
    if (language == 2)
        name = item->chineseName(36);
    else if (language == 3)
        name = item->chineseName(505);
    else
        name = item->getValue(10);
    // A name missing in the chosen language falls back to field 21, whatever the language is.
    if (name.isEmpty())
        name = item->getValue(21);
    return name;
}

// An empty currency is treated like the base currency. With a rate of 7.8 an amount of 100 becomes
// 780. Without a usable rate the amount comes back unchanged and converted is set to false; a
// caller that ignores the flag would add up different currencies.
double TCustomReport::InBaseCurrency(const QString& currency, double amount,
                                     bool* converted) const {
    if (converted)
        *converted = true;
    if (currency.isEmpty() || currency == TCurrencyProcessor::BaseCurrency())
        return amount;
    const TCurrencyData& data = TCurrencyProcessor::GetInstance().GetCurrencys(currency);
    if (data.Status == 1)
        return amount * data.Rate;
    zubLogMsg(QStringLiteral("FX Rate of %1 not found").arg(currency), zubLogError);
    if (converted)
        *converted = false;
    return amount;
}

double TCustomReport::GetMktValue(const TReportPosition* position, QString* missingRate) const {
    if (!position)
        return 0;
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager && !position->symbol.isEmpty()
                         ? manager->symbolOf(position->symbol, true)
                         : nullptr;
    QString status, currency;
    double last = 0;
    // Prices are read in states 1 and 3. In another state the last price and the currency stay
    // empty, so the value is 0 and no missing rate is named.
    if (item && (item->state == 1 || item->state == 3)) {
        status = item->getValue(5);
        bool ok = false;
        last = item->getValue(3).toDouble(&ok);
        if (!ok)
            last = 0;
        currency = item->getValue(23);
    }
    // An empty status does not pass the test, and neither do 10 and 12.
    const bool statusOk =
        !status.isEmpty() && status != QLatin1String("10") && status != QLatin1String("12");
    double value = 0;
    // Product types 2 and 3 get the value 0. For others attr470 is taken off the quantity first: a
    // last price of 50 with 1000 held and 200 in attr470 gives 50 * 800 = 40000.
    if (position->productType != 2 && position->productType != 3 &&
        (!mktValueBySymbolStatus || statusOk))
        value = last * (position->qty - position->attr470);
    bool converted = true;
    // The conversion also runs when the value is 0, so missingRate can name a currency for a
    // position that adds nothing to the total.
    value = InBaseCurrency(currency, value, &converted);
    if (!converted && missingRate)
        *missingRate = currency;
    return value;
}

double TCustomReport::GetTotalMktValue(const QList<TReportPosition>& positions,
                                       QStringList* missingRates) const {
    double total = 0;
    for (const TReportPosition& p : positions) {
        if (p.currencyPosition)
            continue;
        QString missing;
        total += GetMktValue(&p, &missing);
        // A currency is listed once, however many positions use it. The total then contains
        // unconverted amounts, so the caller has to look at missingRates before showing it.
        if (!missing.isEmpty() && missingRates && !missingRates->contains(missing))
            *missingRates << missing;
    }
    return total;
}

bool TCustomReport::IsT1MarketSymbol(const QString& exchange) const {
    return !t1Markets.isEmpty() && t1Markets.contains(exchange, Qt::CaseInsensitive);
}

double TCustomReport::GetAvailableQty(const TReportPosition* p) const {
    if (!p)
        return 0;
    // For product types 2 and 3 neither today's sells nor pending ones reduce the available
    // quantity.
    if (p->productType == 2 || p->productType == 3)
        return p->qty;
    // The plain rule takes pending sells off the holding: 1000 held with 200 pending leaves 800.
    if (!typeGCustomer && !IsT1MarketSymbol(p->exchange))
        return p->qty - p->pendSellQty;
    // Customers of type G and T1 markets start from attr475, and today's sells come off as well:
    // 1000 - 100 - 200 = 700. With includeSIMaxSell switched on, 50 in attr483 and 20 in attr484
    // raise this to 730.
    double qty = p->attr475 - p->todaySellQty - p->pendSellQty;
    if (includeSIMaxSell)
        qty += p->attr483 - p->attr484;
    return qty;
}

bool TCustomReport::IsNotZeroQtyPosition(const TReportPosition* p) const {
    if (!p)
        return false;
    // A position that was sold out today has a quantity of 0 but still belongs in the report, so
    // today's trades and pending sells count too.
    return p->qty != 0 || GetAvailableQty(p) != 0 || p->todaySellQty + p->pendSellQty != 0 ||
           p->todaySellQty != 0 || p->todayBuyQty != 0;
}

QList<TReportPosition> TCustomReport::positionsOf(const QString& accountId, bool* has) const {
    QList<TReportPosition> positions;
    // The source function may be unset and may also return null. The flag lets the caller tell an
    // account without a portfolio from one whose portfolio has no positions.
    TReportPortfolios* portfolios = PortfolioSource() ? PortfolioSource()() : nullptr;
    const bool found = portfolios && portfolios->GetPositions(accountId, positions);
    if (has)
        *has = found;
    return positions;
}

// --- CSV exports ---

QString TCustomReport::getOrderHeaderRes() const {
    return captionLine(orderColumns, &Captions::order);
}

QString TCustomReport::getAggregatedOrderHeaderRes() const {
    return captionLine(aggregatedColumns, &Captions::aggregated);
}

QString TCustomReport::GetTradeReportHeaderRes() const {
    return captionLine(tradeColumns, &Captions::trade);
}

bool TCustomReport::isExcluded(TzubOrder* order) const {
    // The exchange is brought into the form that commaSet stores, trimmed and in upper case;
    // without this, "sehk" would slip past an exclusion of SEHK.
    return excludedExchanges.contains(order->exchange.trimmed().toUpper());
}

// A member report takes all orders. Otherwise the login id has to equal the order's user or its
// account; one of the two is enough.
bool TCustomReport::qualifiesForUser(TzubOrder* order, bool member) const {
    // Login ids are not case-sensitive: the session's may differ in case from the orders'.
    return member || order->user.compare(userId, Qt::CaseInsensitive) == 0 ||
           order->account.compare(userId, Qt::CaseInsensitive) == 0;
}

QString TCustomReport::accountValue(TzubOrder* order, const QString& fallback) const {
    // If the order carries the extra attribute PTA, that value is shown in place of the account.
    const QString pta = order->ExtraAttr(QStringLiteral("PTA"));
    return pta.isEmpty() ? fallback : pta;
}

QString TCustomReport::principalText(TzubOrder* order) const {
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager && !order->symbol.isEmpty()
                         ? manager->SymbolOfStatic(order->symbol, true)
                         : nullptr;
    // The text depends on two lookups: field 22 of the symbol's static item must be 2, and the
    // account must be known. In other cases the result is empty, and orderValue and tradeValue
    // each put their own blank form in its place.
    if (!item || item->getValue(22).trimmed() != QLatin1String("2"))
        return QString();
    TAccountModel* accounts = TAccountModel::GetInstance();
    TAccount* account = accounts ? accounts->GetAccountInfo(order->account) : nullptr;
    if (!account)
        return QString();
    if (account->CustomerType == QLatin1String("A"))
        return QStringLiteral("Arbitrage");
    if (account->CustomerType == QLatin1String("S"))
        return QStringLiteral("Speculation");
    if (account->CustomerType == QLatin1String("G"))
        return QStringLiteral("Hedge");
    return QString();
}

namespace {

QString openCloseText(int code) {
    switch (code) {
        case 1:
            return QStringLiteral("Open");
        case 2:
            return QStringLiteral("Close");
        case 3:
            return QStringLiteral("Force Close");
        case 4:
            return QStringLiteral("Close Today");
        default:
            return QString();
    }
}

}  // namespace

// Returns the bare content of one cell; commaText adds quotes later where they are needed. The
// first matching key decides, and a key without a branch gives an empty cell. Prices and
// quantities go without the leading tab, so a spreadsheet can read them as numbers.
QString TCustomReport::orderValue(TzubOrder* o, const QString& key, bool aggregated) {
    TFormatter& formatter = TFormatter::GetInstance();
    if (key == QLatin1String("ZUB_ORDER_NO"))
        return tabbed(o->zubOrderNo);
    if (key == QLatin1String("ZUB_INPUT_TIME"))
        return tabbed(o->createTime);
    if (key == QLatin1String("ZUB_B_S"))
        return tabbed(o->GetBuySellText());
    if (key == QLatin1String("ZUB_SYMBOL"))
        return tabbed(o->symbol);
    if (key == QLatin1String("ZUB_ORDER_PRICE"))
        return formatter.FormatSymbolPrice(o->symbol, defaultPrecision, o->price, false,
                                           bondPriceDenominator, true);
    if (key == QLatin1String("ZUB_ORDER_QTY"))
        return valueOnly(o->qty);
    if (key == QLatin1String("ZUB_VWAP"))
        return formatter.FormatOrderField(o, QStringLiteral("RFill_Price"));
    if (key == QLatin1String("ZUB_FILLED_QTY"))
        return valueOnly(o->fillQty);
    if (key == QLatin1String("ZUB_STATUS"))
        return tabbed(o->statusMessage());
    if (key == QLatin1String("ZUB_EXCHANGE"))
        return tabbed(o->exchange);
    if (key == QLatin1String("ZUB_CURRENCY"))
        return tabbed(o->currency);
    if (key == QLatin1String("ZUB_ACCOUNT_ID"))
        return accountValue(o, o->account);
    if (key == QLatin1String("ZUB_USER_ID"))
        return tabbed(o->user);
    // Without the aggregated flag this key runs on to the empty result at the end.
    if (key == QLatin1String("ZUB_BCAN") && aggregated)
        return tabbed(o->GetBCAN());
    if (key == QLatin1String("ZUA_APPROVAL_ID"))
        return tabbed(o->approvalId());
    if (key == QLatin1String("ZUB_REJECT_ID"))
        return tabbed(o->rejectId());
    if (key == QLatin1String("ZUB_SOURCE"))
        return tabbed(o->orderSource);
    if (key == QLatin1String("ZUB_REMARK"))
        return tabbed(o->GetRemark());
    if (key == QLatin1String("ZUB_DEST_BROKER"))
        return tabbed(o->GetDestBroker());
    if (key == QLatin1String("ZUB_CLEAR_BROKER"))
        return tabbed(o->GetClearBroker());
    if (key == QLatin1String("ZUB_SELECT_GATEWAY"))
        return tabbed(o->gateway());
    if (key == QLatin1String("ZUB_OPENCLOSE")) {
        const QString text = openCloseText(o->openClose);
        // The blank makes commaText write a quoted blank here, not an empty cell.
        return text.isEmpty() ? QStringLiteral(" ") : tabbed(text);
    }
    if (key == QLatin1String("ZUB_PRINCIPAL")) {
        const QString text = principalText(o);
        return text.isEmpty() ? QStringLiteral(" ") : text;
    }
    if (key == QLatin1String("ZUB_CCOG_INVESTOR_ID"))
        return tabbed(o->GetCCOGInvestorID());
    return QString();
}

// Draws on two objects: time, price, quantity and trade number come from the trade, while order
// number, exchange, currency, source and open/close come from its order. The result is unquoted;
// GetReportTradeStr adds the quotes.
QString TCustomReport::tradeValue(TzubOrder* o, TzubTrade* t, const QString& key) {
    TFormatter& formatter = TFormatter::GetInstance();
    if (key == QLatin1String("ZUB_ORDER_NO"))
        return tabbed(o->zubOrderNo);
    if (key == QLatin1String("ZUB_TIME"))
        return tabbed(t->exeTime);
    if (key == QLatin1String("ZUB_B_S"))
        return tabbed(t->GetBuySellText());
    if (key == QLatin1String("ZUB_SYMBOL"))
        return tabbed(t->symbol);
    if (key == QLatin1String("ZUB_FILLED_PRICE"))
        return formatter.FormatTradeField(t, QStringLiteral("RFill_Price"));
    if (key == QLatin1String("ZUB_FILLED_QTY"))
        return valueOnly(t->fillQty);
    // Price times quantity in the order's own currency, without conversion: 12.5 * 400 gives 5000.
    if (key == QLatin1String("ZUB_TAMOUNT"))
        return valueOnly(t->fillPrice * t->fillQty);
    if (key == QLatin1String("ZUB_STATUS"))
        return tabbed(t->statusMessage());
    if (key == QLatin1String("ZUB_EXCHANGE"))
        return tabbed(o->exchange);
    if (key == QLatin1String("ZUB_CURRENCY"))
        return tabbed(o->currency);
    if (key == QLatin1String("ZUB_TRADE_NO"))
        return tabbed(t->tradeNo);
    if (key == QLatin1String("ZUB_EXCHANGE_NO"))
        return tabbed(t->exchNo);
    if (key == QLatin1String("ZUB_ACCOUNT_ID"))
        return tabbed(accountValue(o, t->account));
    if (key == QLatin1String("ZUB_USER_ID"))
        return tabbed(t->user);
    if (key == QLatin1String("ZUB_SOURCE"))
        return tabbed(o->orderSource);
    if (key == QLatin1String("ZUB_OPENCLOSE")) {
        const QString text = openCloseText(o->openClose);
        return text.isEmpty() ? QString() : tabbed(text);
    }
    if (key == QLatin1String("ZUB_PRINCIPAL")) {
        const QString text = principalText(o);
        return text.isEmpty() ? tabbed(QString()) : text;
    }
    if (key == QLatin1String("ZUB_CCOG_INVESTOR_ID"))
        return tabbed(o->GetCCOGInvestorID());
    return QString();
}

QString TCustomReport::getReportOrderStr(TzubOrder* order) {
    // An empty string means "no row" to the caller. It stands for a missing order, an excluded
    // exchange or an empty column list.
    if (!order || isExcluded(order) || orderColumns.isEmpty())
        return QString();
    // The average is worked out again before any cell is read, so a column that shows it does not
    // lag behind the latest fills.
    order->calAveragePrice();
    QStringList values;
    for (const QString& key : orderColumns)
        values << orderValue(order, key, false);
    return commaText(values);
}

QString TCustomReport::getReportAggregatedOrderStr(TzubOrder* order) {
    if (!order || isExcluded(order) || aggregatedColumns.isEmpty())
        return QString();
    order->calAveragePrice();
    QStringList values;
    for (const QString& key : aggregatedColumns)
        values << orderValue(order, key, true);
    return commaText(values);
}

QString TCustomReport::GetReportTradeStr(TzubOrder* order, TzubTrade* trade) {
    // As with the order rows, an empty result tells the caller to leave the trade out.
    if (!order || !trade || isExcluded(order) || tradeColumns.isEmpty())
        return QString();
    QStringList values;
    // Every value stands in double quotes; a quote inside one is doubled so it cannot end
    // the value early.
    for (const QString& key : tradeColumns)
        values << tradeValue(order, trade, key).replace(u'"', QStringLiteral("\"\""));
    return u'"' + values.join(QStringLiteral("\",\"")) + u'"';
}

// Returns true only if the file was written. The report object ends here in both cases, so it
// cannot be used for a second export.
bool TCustomReport::UserReportOrder(const QString& header, const QString& fileName, bool member) {
    QStringList lines;
    for (int i = 0; orderList && i < orderList->getOrderCount(); ++i) {
        TzubOrder* order = orderList->getOrderByIndex(i);
        if (!order || !qualifiesForUser(order, member))
            continue;
        // The titles go in with the first qualifying order, before its exchange is checked. If the
        // user's orders are all on excluded exchanges, the file holds titles alone; without a
        // qualifying order there is no file. The text is split because WriteReportLines adds the
        // line ends itself: two title lines and the captions become three lines.
        if (lines.isEmpty())
            lines << (header + getOrderHeaderRes()).split(QStringLiteral("\r\n"));
        const QString row = getReportOrderStr(order);
        if (!row.isEmpty())
            lines << row;
    }
    const bool written = writeCsv(QStringLiteral("Order report"), fileName, lines);
    finish();
    return written;
}

bool TCustomReport::writeCsv(const QString& kind, const QString& fileName,
                             const QStringList& lines) {
    // No lines means that nothing qualified. No file is made and an existing one stays as it is;
    // false comes back without a log entry.
    if (lines.isEmpty())
        return false;
    QString error;
    if (WriteReportLines(fileName, lines, false, &error))
        return true;
    zubLogMsg(QStringLiteral("%1 %2 not written: %3").arg(kind, fileName, error), zubLogError);
    return false;
}

bool TCustomReport::UserReportAggregatedOrder(const QString& header, const QString& fileName,
                                              bool allUsers) {
    QStringList lines;
    for (int i = 0; orderList && i < orderList->getOrderCount(); ++i) {
        TzubOrder* order = orderList->getOrderByIndex(i);
        // Bit 24 of flags3 selects the orders for this report. The remaining steps are those of
        // UserReportOrder, with the aggregated columns and captions.
        if (!order || !(order->flags3 & (1 << 24)) || !qualifiesForUser(order, allUsers))
            continue;
        if (lines.isEmpty())
            lines << (header + getAggregatedOrderHeaderRes()).split(QStringLiteral("\r\n"));
        const QString row = getReportAggregatedOrderStr(order);
        if (!row.isEmpty())
            lines << row;
    }
    const bool written = writeCsv(QStringLiteral("Aggregated order report"), fileName, lines);
    finish();
    return written;
}

// For a CSV the result says whether the report itself was written. For a PDF it says that the data
// file for Quarlo was written; a failure to start the program shows up in a dialog from
// startQuarlo, and the result stays true.
bool TCustomReport::UserReportTrade(const QString& header, const QString& fileName, bool pdf,
                                    bool member) {
    QStringList lines;
    int trades = 0;
    for (int i = 0; orderList && i < orderList->getOrderCount(); ++i) {
        TzubOrder* order = orderList->getOrderByIndex(i);
        if (!order || !hasExchOrders(order) || !qualifiesForUser(order, member))
            continue;
        for (TzubTrade* trade : tradesOf(order)) {
            // The titles wait for the first trade, so orders that have exchange orders but no
            // trades do not bring a file into being.
            if (lines.isEmpty())
                lines << (header + GetTradeReportHeaderRes()).split(QStringLiteral("\r\n"));
            ++trades;
            const QString row = GetReportTradeStr(order, trade);
            if (!row.isEmpty())
                lines << row;
        }
    }
    bool written = false;
    if (!lines.isEmpty()) {
        if (pdf) {
            const QString data = writeTempData(QStringLiteral(".csv"), lines);
            written = !data.isEmpty();
            // Quarlo gets the data path, the login id, a flag (0 for a member report, 1 for a
            // single user), the output path and the language. The order of these arguments
            // matters, as most of them carry no name.
            if (written && trades > 0)
                startQuarlo(QStringLiteral("UserReportTrade "),
                            {QStringLiteral("-TRADE"), data, userId,
                             member ? QStringLiteral("0") : QStringLiteral("1"), fileName,
                             QStringLiteral("-LANG"), GetLanguageParam()},
                            data, fileName);
        } else {
            written = writeCsv(QStringLiteral("Trade report"), fileName, lines);
        }
    }
    finish();
    return written;
}

// --- Vorn trade file ---

QString TCustomReport::GetVornTradeReportHeader() const {
    // One letter, 20 blanks and an eight-digit date make a header of 29 characters.
    return u'H' + QString(20, u' ') + rt::Clock::now().toString(QStringLiteral("yyyyMMdd"));
}

QString TCustomReport::GetVornTradeReportTrail(int count) {
    // The count is filled with zeros to ten digits, so 3 trades give T0000000003. Header and
    // trailer are not part of the count.
    return u'T' + QStringLiteral("%1").arg(count, 10, 10, QChar(u'0'));
}

// Builds one record of 274 characters, the sum of the field widths below. An empty result together
// with an error text means that a value did not fit its field.
QString TCustomReport::GetVornTradeReportStr(TzubOrder* order, TzubTrade* trade, QString* error) {
    struct Field {
        const char* name;
        QString value;
        int width;
        bool right;
    };
    static const char kShortSell[] = "NYMCAF";
    // Codes 0 to 5 pick a letter by position, so 0 gives N and 2 gives M. Any other code gives a
    // blank, and the range test keeps the index inside the text.
    const QString shortSell = trade->shortSell >= 0 && trade->shortSell <= 5
                                  ? QString(QChar(kShortSell[trade->shortSell]))
                                  : QStringLiteral(" ");
    // The order of this list is the record layout: moving an entry or changing a width shifts the
    // fields after it. The names are used in the error text alone. The last member says whether
    // the value is aligned to the right.
    const QList<Field> fields = {
        {"D", QStringLiteral("D"), 1, false},
        {"user reference", order->userRef, 20, false},
        {"U", QStringLiteral("U"), 1, false},
        {"HKG", QStringLiteral("HKG"), 10, false},
        {"HKG", QStringLiteral("HKG"), 10, false},
        {"MAIN", QStringLiteral("MAIN"), 10, false},
        {"EQU", QStringLiteral("EQU"), 10, false},
        {"symbol", trade->symbol, 20, false},
        {"side", trade->side != 0 ? QStringLiteral("S") : QStringLiteral("B"), 1, false},
        // Fractions of a share are rounded half away from zero.
        {"quantity", QString::number(qint64(std::llround(trade->fillQty))), 20, true},
        {"currency", order->currency, 3, false},
        {"price", rt::FormatFloat(QStringLiteral("0.0000##"), trade->fillPrice), 21, true},
        {"order number", order->zubOrderNo, 20, false},
        {"order source", order->orderSource, 2, false},
        {"reserved", QString(), 115, false},
        {"trade time", trade->exeTime, 8, false},
        {"blank", QString(), 1, false},
        {"short-sell code", shortSell, 1, false},
    };
    QString record;
    for (Field f : fields) {
        // A line break from the server would end the record early: each is a blank here.
        f.value.replace(u'\r', u' ').replace(u'\n', u' ');
        // Padding can only lengthen a value. A longer one would push the later fields out of their
        // places, so the record is refused and nothing is cut.
        if (f.value.size() > f.width) {
            if (error)
                *error = QStringLiteral("Order %1: the %2 \"%3\" is longer than %4 characters.")
                             .arg(order->zubOrderNo, QString::fromLatin1(f.name), f.value)
                             .arg(f.width);
            return QString();
        }
        record +=
            f.right ? f.value.rightJustified(f.width, u' ') : f.value.leftJustified(f.width, u' ');
    }
    return record;
}

// Collects the whole file in memory before writing. One value that does not fit ends both loops,
// and then no file is written, not even the good records. Without any matching trade the file is
// still written, with a header and a trailer count of zero.
bool TCustomReport::VornTradeReport(const QString& fileName, QString* error) {
    QStringList lines{GetVornTradeReportHeader()};
    int count = 0;
    TsubMgr* manager = TsubMgr::last();
    QString problem;
    for (int i = 0; orderList && i < orderList->getOrderCount() && problem.isEmpty(); ++i) {
        TzubOrder* order = orderList->getOrderByIndex(i);
        // The login id is compared with the order's account alone; unlike in the CSV exports, a
        // match with the order's user does not count.
        if (!order || !hasExchOrders(order) ||
            order->account.compare(userId, Qt::CaseInsensitive) != 0 ||
            isDepositOrWithdrawal(order))
            continue;
        // If the order names no exchange, field 20 of its symbol's item stands in.
        QString exchange = order->exchange;
        if (exchange.isEmpty() && manager && !order->symbol.isEmpty())
            exchange = manager->symbolOf(order->symbol, true)->getValue(20);
        // Everything from the first underscore on is cut off, so "sehk_x" is looked up as SEHK.
        exchange = exchange.section(u'_', 0, 0).trimmed().toUpper();
        if (!vornExchanges.contains(exchange))
            continue;
        for (TzubTrade* trade : tradesOf(order)) {
            const QString record = GetVornTradeReportStr(order, trade, &problem);
            // The message in problem also stops the outer loop, whose condition tests it before
            // the next order.
            if (!problem.isEmpty())
                break;
            lines << record;
            ++count;
        }
    }
    bool written = false;
    if (problem.isEmpty()) {
        lines << GetVornTradeReportTrail(count);
        written = WriteReportLines(fileName, lines, false, &problem);
    }
    if (!written) {
        zubLogMsg(QStringLiteral("Vorn trade file %1 not written: %2").arg(fileName, problem),
                  zubLogError);
        if (error)
            *error = problem;
    }
    finish();
    return written;
}

// --- the two reports without data files ---

bool TCustomReport::userOnlyReport(const QString& tag, const QString& kind,
                                   const QString& pdfPath) {
    // Quarlo gets the user id and the output path but no data file, so there is nothing to hand to
    // the keeper. The result is true even if the program is missing; the user learns the outcome
    // from the dialogs.
    if (QuarloExists())
        startQuarlo(tag, {kind, userId, pdfPath, QStringLiteral("-LANG"), GetLanguageParam()},
                    QString(), pdfPath);
    else
        rt::MessageDlg(kMissingProgram, rt::mtWarning, rt::mbOK);
    finish();
    return true;
}

bool TCustomReport::ApprRejeOrder(const QString& pdfPath) {
    return userOnlyReport(QStringLiteral("ApprRejeOrder "), QStringLiteral("-ApprReje"), pdfPath);
}

bool TCustomReport::ModOrderJour(const QString& pdfPath) {
    return userOnlyReport(QStringLiteral("ModOrderJour "), QStringLiteral("-ModHistory"), pdfPath);
}

// --- waiting phases ---

void TCustomReport::closePopup(QPointer<TPopupMsgForm>& popup) {
    // The QPointer becomes null if the window has already been destroyed, so that window is not
    // touched again.
    if (popup) {
        popup->close();
        popup->deleteLater();
    }
    popup = nullptr;
}

void TCustomReport::removeListeners() {
    // m_listened does not say which callback an item was given, so the three kinds are taken off
    // each item. This must happen before the report is deleted, as an item would otherwise keep a
    // callback into it. The rate callback and the timer are stopped for the same reason.
    for (TsubItem* item : std::as_const(m_listened)) {
        item->DeleteOnData(this, &TCustomReport::ReceiveAcctInfo);
        item->DeleteOnData(this, &TCustomReport::ReceiveAcctSymbol);
        item->DeleteOnData(this, &TCustomReport::ReceiveAcctTrdSymbol);
    }
    m_listened.clear();
    m_rateHandle.reset();
    if (m_waitTimer)
        m_waitTimer->stop();
}

// The flag matches one UnMonitorAllAccount to one MonitorAllAccount, although the normal end, the
// timeout and the destructor may each come through here.
void TCustomReport::endMonitoring() {
    if (!m_monitoring)
        return;
    m_monitoring = false;
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        accounts->UnMonitorAllAccount();
}

// The timer is created once and fires once. The daily summary starts it a single time, so prices,
// accounts and any exchange rates found missing later share the same waiting time.
void TCustomReport::startWaitTimer() {
    if (!m_waitTimer) {
        m_waitTimer = new rt::ClockTimer(this);
        m_waitTimer->setSingleShot(true);
        m_waitTimer->OnTimer = [this] { onWaitTimeout(); };
    }
    m_waitTimer->start(waitSeconds * 1000);
}

void TCustomReport::onWaitTimeout() {
    if (m_done)
        return;
    // Whatever is left in the pending lists did not arrive in time. With the symbol 00700 and the
    // rate of USD still open, the message ends in "prices of 00700; FX rates of USD."
    QStringList missing;
    if (!pendingSymbols.isEmpty() || !pendingTrdSymbols.isEmpty())
        missing << QStringLiteral("prices of ") +
                       (pendingSymbols + pendingTrdSymbols).join(QStringLiteral(", "));
    if (!pendingAccounts.isEmpty())
        missing << QStringLiteral("accounts ") + pendingAccounts.join(QStringLiteral(", "));
    if (!pendingRates.isEmpty())
        missing << QStringLiteral("FX rates of ") + pendingRates.join(QStringLiteral(", "));
    const QString text =
        QStringLiteral("No report was made: within %1 seconds nothing arrived for %2.")
            .arg(waitSeconds)
            .arg(missing.join(QStringLiteral("; ")));
    zubLogMsg(text, zubLogError);
    // The message stays on screen after the report has gone; the user closes it.
    for (TPopupMsgForm* popup : {m_summaryPopup.data(), m_orderTradePopup.data()}) {
        if (popup) {
            popup->AddMessage(text);
            popup->setAttribute(Qt::WA_DeleteOnClose);
        }
    }
    // Letting go of the windows keeps the destructor from closing them together with the message.
    // From here on, WA_DeleteOnClose frees them when the user closes them.
    m_summaryPopup = nullptr;
    m_orderTradePopup = nullptr;
    removeListeners();
    endMonitoring();
    finish();
}

// A result of false means that finish() has already run, so the caller must return without
// starting anything else.
bool TCustomReport::beginAccountReport(const QString& pdfPath) {
    outputFile = pdfPath;
    if (QuarloExists())
        return true;
    rt::MessageDlg(kMissingProgram, rt::mtWarning, rt::mbOK);
    finish();
    return false;
}

// Collects the filled orders by account and subscribes to the static data that supplies the symbol
// names. True means that the report has begun: it is generated within this call if nothing is
// missing, otherwise from ReceiveAcctTrdSymbol, or given up by the timer.
bool TCustomReport::AcctDailyTrdSumary(const QString& pdfPath) {
    if (!beginAccountReport(pdfPath))
        return false;
    m_orderTradePopup =
        new TPopupMsgForm(nullptr, QStringLiteral("Monitoring all orders symbol..."));
    m_orderTradePopup->show();
    for (int i = 0; orderList && i < orderList->getOrderCount(); ++i) {
        TzubOrder* order = orderList->getOrderByIndex(i);
        if (!order || order->fillQty <= 0)
            continue;
        SubScribeAcctTrdSym(order);
        // m_accountOrder keeps the accounts in the order in which they were first met. The test
        // has to come before the access by key below, which creates the entry.
        if (!m_ordersByAccount.contains(order->account))
            m_accountOrder << order->account;
        QStringList& numbers = m_ordersByAccount[order->account];
        if (!numbers.contains(order->zubOrderNo))
            numbers << order->zubOrderNo;
    }
    // With nothing pending, no callback would ever come, so the generation has to start from here.
    if (pendingTrdSymbols.isEmpty()) {
        closePopup(m_orderTradePopup);
        GenAcctDailyTrdSumary();
    } else {
        startWaitTimer();
    }
    return true;
}

void TCustomReport::SubScribeAcctTrdSym(TzubOrder* order) {
    TsubMgr* manager = TsubMgr::last();
    const QString symbol = order->symbol;
    // A symbol shared by several orders is subscribed once; a second listener would serve no
    // purpose, since one arrival takes the symbol off the list.
    if (!manager || symbol.isEmpty() || pendingTrdSymbols.contains(symbol))
        return;
    TsubItem* item = manager->SymbolOfStatic(symbol, true);
    // State 0 is static data that has not arrived. In another state the name can be read right
    // away and the report need not wait.
    if (!item || item->state != 0)
        return;
    pendingTrdSymbols << symbol;
    item->AddOnData(this, &TCustomReport::ReceiveAcctTrdSymbol, QStringLiteral("TCustomReport"));
    m_listened << item;
}

namespace {

// The symbol of a static item ("00005_STATICIMAGE" or the bare symbol).
QString symbolOfItem(const TsubItem* item) {
    QString key = item->key;
    const qsizetype at = key.indexOf(QLatin1String("_STATICIMAGE"));
    if (at >= 0)
        key.truncate(at);
    return key;
}

bool removeSymbol(QStringList& pending, const TsubItem* item) {
    const QString key = symbolOfItem(item);
    for (qsizetype i = 0; i < pending.size(); ++i) {
        if (key == pending[i] || key.endsWith(pending[i])) {
            pending.removeAt(i);
            return true;
        }
    }
    return false;
}

}  // namespace

void TCustomReport::ReceiveAcctTrdSymbol(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || m_done)
        return;
    // One delivery is enough, so the callback comes off before anything else. The arrival that
    // empties the pending list also starts the generation.
    item->DeleteOnData(this, &TCustomReport::ReceiveAcctTrdSymbol);
    m_listened.removeOne(item);
    removeSymbol(pendingTrdSymbols, item);
    if (pendingTrdSymbols.isEmpty()) {
        closePopup(m_orderTradePopup);
        GenAcctDailyTrdSumary();
    }
}

// Writes one block from ItemBegin to ItemEnd for each account. Inside it, an order gives one line
// per trade, followed by one line for the order itself. An account whose orders are all skipped
// still gets its two block lines.
QStringList TCustomReport::AcctDailyTrdSumaryLines() {
    QStringList lines;
    TAccountModel* accounts = TAccountModel::GetInstance();
    for (const QString& accountId : std::as_const(m_accountOrder)) {
        lines << QStringLiteral("ItemBegin");
        for (const QString& number : m_ordersByAccount.value(accountId)) {
            // Orders were remembered by number and are looked up again here, because the list may
            // have changed during the wait. One that can no longer be found is skipped.
            TzubOrder* order = orderList ? orderList->getOrderByOrderNum(number) : nullptr;
            if (!order || isDepositOrWithdrawal(order))
                continue;
            try {
                // An order in status 4 with something filled is shown as Part Canc, for example
                // with 300 filled out of 1000; in other cases the order's own status text is used.
                const QString status = order->status == 4 && order->fillQty > 0
                                           ? QStringLiteral("Part Canc")
                                           : order->statusMessage();
                const QString filled = qtyPattern(order->fillQty);
                const QString remaining = qtyPattern(order->GetRemainingQty());
                for (TzubTrade* trade : tradesOf(order)) {
                    lines << QStringList{quoted(trade->tradeNo),
                                         quoted(order->zubOrderNo),
                                         QString::number(trade->side),
                                         QString::number(order->side),
                                         amountForm(trade->fillPrice),
                                         qtyPattern(trade->fillQty),
                                         filled,
                                         remaining,
                                         order->orderTime,
                                         trade->exeTime,
                                         status,
                                         order->orderSource}
                                 .join(u',');
                }
                TAccount* account = accounts ? accounts->GetAccountInfo(order->account) : nullptr;
                lines << QStringList{order->account,
                                     quoted(account ? account->DisplayAcctName : QString()),
                                     order->symbol,
                                     quoted(GetSymbolName(order->symbol)),
                                     quoted(order->zubOrderNo),
                                     QString::number(order->side),
                                     qtyPattern(order->qty),
                                     amountForm(order->price),
                                     filled,
                                     remaining,
                                     order->createTime,
                                     order->orderTime,
                                     status,
                                     order->orderSource,
                                     order->user}
                             .join(u',');
            } catch (const std::exception& e) {
                // An exception costs the report just the order it came from, and the loop goes on
                // with the next one. Trade lines already added for that order stay in the data.
                zubLogMsg(QStringLiteral("AcctDailyTrdSumary execute report system error: ") +
                              QString::fromUtf8(e.what()),
                          zubLogError);
            }
        }
        lines << QStringLiteral("ItemEnd");
    }
    return lines;
}

void TCustomReport::GenAcctDailyTrdSumary() {
    const QString data = writeTempData(QStringLiteral(".txt"), AcctDailyTrdSumaryLines());
    // If the data file could not be made, writeTempData has logged the reason and Quarlo is not
    // started. The report ends in either case.
    if (!data.isEmpty())
        startQuarlo(QStringLiteral("AcctDailyTrdSumary "),
                    {QStringLiteral("-AcctTrdSum"), data, outputFile, QStringLiteral("-LANG"),
                     GetLanguageParam()},
                    data, outputFile);
    finish();
}

// Subscribes to the prices of the portfolio symbols and to the data of the accounts, skipping what
// is already there. Exchange rates follow later in waitForRates. True means that the report has
// begun, not that it has been generated.
bool TCustomReport::AcctDailySumary(const QString& pdfPath) {
    if (!beginAccountReport(pdfPath))
        return false;
    m_summaryPopup =
        new TPopupMsgForm(nullptr, QStringLiteral("Monitoring all accounts information..."));
    m_summaryPopup->show();
    TAccountModel* accounts = TAccountModel::GetInstance();
    if (accounts) {
        accounts->EnumAccountByUserNMember(false, false, false, false, nullptr);
        accounts->MonitorAllAccount();
        // Remembered so that endMonitoring knows there is something to take back; without the
        // account model the flag stays false.
        m_monitoring = true;
    }
    m_summaryPopup->AddMessage(QStringLiteral("Calculating all accounts portfolio..."));
    TsubMgr* manager = TsubMgr::last();
    TReportPortfolios* portfolios = PortfolioSource() ? PortfolioSource()() : nullptr;
    // The portfolio calculation returns the symbols whose prices are needed as a comma-separated
    // list. Without a portfolio source the list is empty and no price is waited for.
    const QString symbols = portfolios ? portfolios->CalcAllAcctPortfolio() : QString();
    for (const QString& raw : symbols.split(u',', Qt::SkipEmptyParts)) {
        const QString symbol = raw.trimmed();
        if (symbol.isEmpty() || !manager || pendingSymbols.contains(symbol))
            continue;
        TsubItem* item = manager->symbolOf(symbol, true);
        if (item->state != 1) {
            pendingSymbols << symbol;
            item->AddOnData(this, &TCustomReport::ReceiveAcctSymbol,
                            QStringLiteral("TCustomReport"));
            m_listened << item;
        }
    }
    TKx2ConnectionManager* connections = TKx2ConnectionManager::GetInstance();
    TMsgSenderControl* sender = TMsgSenderControl::GetInstance();
    for (int i = 0; accounts && i < accounts->Accounts.Count(); ++i) {
        TAccount* account = accounts->Accounts.At(i);
        const QString id = account ? account->AccountID.trimmed() : QString();
        if (id.isEmpty() || !accounts->isValidateAcctID(id) || pendingAccounts.contains(id))
            continue;
        // Account data comes from the server instance that belongs to the account, through the
        // manager named after that instance. An account without such a manager is not waited for.
        TServerInstance* instance = connections->GetServerInstanceByID(id, true);
        TsubMgr* acctMgr =
            instance && sender
                ? sender->GetSubMgr(instance->instanceId + QStringLiteral("_ACCTDDS"))
                : nullptr;
        if (!acctMgr)
            continue;
        TsubItem* item = acctMgr->SymbolOfStatic(QStringLiteral("ACCT_") + id, true);
        if (item && item->state == 0) {
            pendingAccounts << id;
            item->AddOnData(this, &TCustomReport::ReceiveAcctInfo, QStringLiteral("TCustomReport"));
            m_listened << item;
        }
    }
    // If everything was already there, no callback will come, so the check has to be made here
    // once. When it completes the report, m_done is set and the timer must not be started.
    checkSummaryComplete();
    if (!m_done)
        startWaitTimer();
    return true;
}

void TCustomReport::ReceiveAcctSymbol(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || m_done)
        return;
    item->DeleteOnData(this, &TCustomReport::ReceiveAcctSymbol);
    m_listened.removeOne(item);
    removeSymbol(pendingSymbols, item);
    checkSummaryComplete();
}

void TCustomReport::ReceiveAcctInfo(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || m_done)
        return;
    item->DeleteOnData(this, &TCustomReport::ReceiveAcctInfo);
    m_listened.removeOne(item);
    // The id comes from field 10. If that is empty, it is cut out of the item's key:
    // ACCT_12345_STATICIMAGE gives 12345. It has to equal the trimmed id in pendingAccounts, or
    // the report waits until the timeout.
    QString id = item->getValue(10).trimmed();
    if (id.isEmpty())
        id = item->key.section(QStringLiteral("ACCT_"), 1).section(u'_', 0, 0).trimmed();
    pendingAccounts.removeAll(id);
    checkSummaryComplete();
}

// Has to run after the prices are in, because a position's currency is read from field 23 of its
// symbol's item. True means that at least one rate is now awaited. False lets the report go ahead,
// also when the manager, the portfolios or the account model is missing.
bool TCustomReport::waitForRates() {
    // A position in a currency without its rate would be summed unconverted: its rate is
    // waited for like a price.
    TsubMgr* manager = TsubMgr::last();
    TReportPortfolios* portfolios = PortfolioSource() ? PortfolioSource()() : nullptr;
    TAccountModel* accounts = TAccountModel::GetInstance();
    if (!manager || !portfolios || !accounts)
        return false;
    TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
    const QString base = TCurrencyProcessor::BaseCurrency();
    for (int i = 0; i < accounts->Accounts.Count(); ++i) {
        TAccount* account = accounts->Accounts.At(i);
        if (!account)
            continue;
        QList<TReportPosition> positions;
        if (!portfolios->GetPositions(account->AccountID, positions))
            continue;
        for (const TReportPosition& p : std::as_const(positions)) {
            if (p.currencyPosition || p.symbol.isEmpty())
                continue;
            const QString ccy = manager->symbolOf(p.symbol, true)->getValue(23).trimmed();
            // The base currency needs no rate, InBaseCurrency treats an empty currency as the
            // base, and a currency already in the list must not be subscribed twice.
            if (ccy.isEmpty() || ccy == base || pendingRates.contains(ccy))
                continue;
            if (currencies.GetCurrencys(ccy).Status != 1) {
                pendingRates << ccy;
                currencies.SubscribeRate(ccy);
            }
        }
    }
    if (pendingRates.isEmpty())
        return false;
    m_rateHandle = currencies.RegisterRatioCallback(this, [this](TCurrencyData* record) {
        if (!record || record->Status != 1 || m_done)
            return;
        pendingRates.removeAll(record->Code);
        if (pendingRates.isEmpty()) {
            // With the handle released, checkSummaryComplete looks through the positions again, so
            // a currency that has turned up in the meantime is waited for as well.
            m_rateHandle.reset();
            checkSummaryComplete();
        }
    });
    return true;
}

void TCustomReport::checkSummaryComplete() {
    // Each arrival leads here, and nothing happens until the three pending lists are empty.
    // m_generating stops a second run in the time between the start of the generation and
    // finish(), which sets m_done.
    if (m_done || m_generating || !pendingSymbols.isEmpty() || !pendingAccounts.isEmpty() ||
        !pendingRates.isEmpty())
        return;
    // Rates come last, since it takes the prices to know which currencies occur. While the rate
    // callback is active, the positions are not searched again.
    if (!m_rateHandle.isActive() && waitForRates())
        return;
    closePopup(m_summaryPopup);
    endMonitoring();
    GenAcctDailySumary();
}

// Writes one block for each valid account: a line with balances, limits and total market value,
// then a line for each position worth showing, between ItemBegin and ItemEnd. Names and other
// texts stand in quotes, while amounts have their separators removed to fit the comma-separated
// line.
QStringList TCustomReport::AcctDailySumaryLines() {
    QStringList lines;
    TAccountModel* accounts = TAccountModel::GetInstance();
    zubCharge* charges = zubCharge::GetInstance();
    TsubMgr* manager = TsubMgr::last();
    for (int i = 0; accounts && i < accounts->Accounts.Count(); ++i) {
        TAccount* account = accounts->Accounts.At(i);
        if (!account || !accounts->isValidateAcctID(account->AccountID))
            continue;
        bool hasPortfolio = false;
        const QList<TReportPosition> positions = positionsOf(account->AccountID, &hasPortfolio);
        QStringList missing;
        // An account without a portfolio keeps its line and shows a total of 0.
        const double total = hasPortfolio ? GetTotalMktValue(positions, &missing) : 0;
        const zubCommission* commission =
            charges ? charges->FindCommission(account->AccountID, QStringLiteral("D")) : nullptr;
        TCustomerLimit* limits = account->GetCustomerLimit();
        lines << QStringLiteral("ItemBegin");
        lines << QStringList{quoted(account->AccountID + u'(' + account->DisplayAcctName + u')'),
                             QString::number(account->MarginType), amountForm(account->CashBalance),
                             amountForm(account->BodTradeLimit), amountForm(account->TradeLimit),
                             generalForm(commission ? commission->Rate : 0),
                             amountForm(account->Attr991), amountForm(account->Attr990),
                             // A sum over currencies without a rate would mix currencies:
                             // the line names them instead.
                             missing.isEmpty()
                                 ? amountForm(total)
                                 : quoted(QStringLiteral("No FX rate: ") + missing.join(u' ')),
                             amountForm(limits ? limits->CreditLimit : 0),
                             amountForm(limits ? limits->MarginLimit : 0)}
                     .join(u',');
        for (const TReportPosition& p : positions) {
            // Currency positions are left out here just as in GetTotalMktValue, and positions
            // without holdings or movements today get no line.
            if (!IsNotZeroQtyPosition(&p) || p.currencyPosition)
                continue;
            const auto average = [this](double amount, double qty) {
                // Average price of today's sells or buys: an amount of 5000 for a quantity of 100
                // gives 50. A quantity of 0 gives 0, which avoids the division by zero.
                return TFormatter::FormatNumber(defaultPrecision, true, qty == 0 ? 0 : amount / qty)
                    .remove(u',');
            };
            QString missingRate;
            // If the rate is missing, the returned value is unconverted. The line therefore shows
            // a text such as "No FX rate: USD" in its place.
            const double value = GetMktValue(&p, &missingRate);
            TsubItem* item = manager ? manager->symbolOf(p.symbol, true) : nullptr;
            // Uses the same two states as GetMktValue, so a price appears here exactly when that
            // method could read one.
            const QString last = item && (item->state == 1 || item->state == 3)
                                     ? item->getValue(3)
                                     : QStringLiteral("0");
            lines << QStringList{p.symbol,
                                 quoted(GetSymbolName(p.symbol)),
                                 amountForm(p.qty),
                                 amountForm(GetAvailableQty(&p)),
                                 amountForm(p.todaySellQty + p.pendSellQty),
                                 amountForm(p.todaySellQty),
                                 average(p.soldAmount, p.todaySellQty),
                                 amountForm(p.todayBuyQty),
                                 average(p.boughtAmount, p.todayBuyQty),
                                 missingRate.isEmpty()
                                     ? generalForm(value).remove(u',')
                                     : quoted(QStringLiteral("No FX rate: ") + missingRate),
                                 last}
                         .join(u',');
        }
        lines << QStringLiteral("ItemEnd");
    }
    return lines;
}

void TCustomReport::GenAcctDailySumary() {
    // Set before the data is collected and not cleared afterwards, because the object serves a
    // single report. Any arrival during the dialogs of startQuarlo then finds checkSummaryComplete
    // closed.
    m_generating = true;
    const QString data = writeTempData(QStringLiteral(".txt"), AcctDailySumaryLines());
    if (!data.isEmpty())
        startQuarlo(QStringLiteral("AcctDailySummary "),
                    {QStringLiteral("-AcctSum"), data, outputFile, QStringLiteral("-LANG"),
                     GetLanguageParam()},
                    data, outputFile);
    finish();
}
