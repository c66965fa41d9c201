/*
 * Reads the application settings once into public fields, opens the logs and derives the
 * connection mode that other switches depend on. The constructor does this in a fixed order:
 * document folder, logs, mode, then the remaining flags. The login type arrives later through
 * SetAccountLoginType and can still change the product code. Values come from TUserConfigMgr, and
 * the process count and path helpers from Kx2Utils keep the log names of parallel instances apart.
 */
#include "Kx2ApplicationProfile.h"

#include "Kx2Utils.h"
#include "colList.h"
#include "UserConfigMgr.h"
#include "rtEnvironment.h"
#include "rtFolders.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <QDir>

namespace {

// The program's price frames draw their rows a little taller than the package's own default,
// from the moment the program is loaded, before any frame exists.
[[maybe_unused]] const bool g_fontRatioSet = [] {
    PriceFrame_Default_Font_Ratio = 1.8;
    return true;
}();

std::unique_ptr<TKx2ApplicationProfile>& profileSlot() {
    static std::unique_ptr<TKx2ApplicationProfile> profile;
    return profile;
}

// The test below 128 matters because the mask alone would confuse letters: U+0179 masked with 0x7F
// is 0x79, the code of "y".
bool startsWithAny(const QString& text, const char* letters) {
    return !text.isEmpty() && QByteArray(letters).contains(char(text[0].unicode() & 0x7F)) &&
           text[0].unicode() < 128;
}

// For switches that are off by default: a missing value, "1" or "true" all count as off.
bool yFlag(const QString& v) {
    return startsWithAny(v, "Yy");
}
// For switches that are on by default: a missing value counts as on, and just a leading N or n
// turns it off.
bool nFlag(const QString& v) {
    return !startsWithAny(v, "Nn");
}

}  // namespace

TKx2ApplicationProfile& TKx2ApplicationProfile::GetInstance() {
    auto& slot = profileSlot();
    if (!slot)
        slot = std::make_unique<TKx2ApplicationProfile>();
    return *slot;
}

// Destroys the former profile, so references kept from GetInstance() end here.
void TKx2ApplicationProfile::SetInstance(std::unique_ptr<TKx2ApplicationProfile> profile) {
    profileSlot() = std::move(profile);
}

// Nothing called from here may use TKx2ApplicationProfile::GetInstance(): the slot is filled only
// after construction, so such a call would start building another profile.
TKx2ApplicationProfile::TKx2ApplicationProfile() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    QDir().mkpath(store.GetUserDocumentPath());
    openLogs();

    auto value = [this](const char* key) { return getValue("CLIENT APP", key); };
    OrderUserByAcct = yFlag(value("OrderUserByAcct"));
    ConnectionModeText = value("ConnectionMode");
    if (startsWithAny(ConnectionModeText, "IiMm")) {
        Mode = 1;
        ProductCodeKind = 4;
    } else if (startsWithAny(ConnectionModeText, "Aa")) {
        Mode = 2;
        ProductCodeKind = 2;
    }
    ApplicationID = rt::Trim(value("ApplicationID"));
    CalcORDQueQtyByUI = nFlag(value("CalcORDQueQtyByUI"));
    KeepGTCOriginalPrice = nFlag(value("KeepGTCOriginalPrice"));
    DefaultPrecision = BoundedPrecision(rt::StrToIntDef(value("defaultprecision"), 6));
    CalAvgPriceByUI = nFlag(value("CalAvgPriceByUI"));
    // Needs Mode to be settled already, as PreferenceOff does further down: this switch works only
    // in mode 0, that one only outside it.
    ReceiveOrdReq = yFlag(value("ReceiveOrdReq")) && Mode == 0;
    SummaryIDList = rt::splitCommaText(rt::Trim(value("SummaryIDList")));
    // Adds the status bar's ids that are not yet listed, keeping the order: "A,B" with "B,C" gives
    // A, B, C.
    for (const QString& item : rt::splitCommaText(rt::Trim(value("StatusbarSummaryIDList")))) {
        const QString id = rt::Trim(item);
        if (!id.isEmpty() && !SummaryIDList.contains(id))
            SummaryIDList.append(id);
    }
    MaskAddress = yFlag(value("MaskAddress"));
    EnableWorkLotCheck = yFlag(value("EnableWorkLotCheck"));
    AppendWorkOrderMacIP = yFlag(value("AppendWorkOrderMacIP"));
    OrderTypeOnSubmission = yFlag(value("OrderTypeOnSubmission"));
    NetEquityMargin = yFlag(value("NetEquityMargin"));
    AutoCrossTrade = yFlag(value("AutoCrossTrade"));
    SeparateApprEntitlement = yFlag(value("SeparateApprEntitlement"));
    ResourceFilePath = value("ResourceFilePath");
    PreferenceOff = Mode != 0 && yFlag(value("PreferenceOff"));
    ChangeOrdUseOutQty = yFlag(value("ChangeOrdUseOutQty"));
    ShowRemainingQty = yFlag(value("showRemainingQty"));
    QtyButtonOff = yFlag(value("QtyButtonOff"));
    OperatorFlagMap = yFlag(value("OperatorFlagMap"));
    AllowCustomFont = nFlag(value("AllowCustomFont"));
    CustomFont = yFlag(value("CustomFont"));
    OrderPriceAlignSpread = yFlag(value("OrderPriceAlignSpread"));
    MandatoryOpenClose = yFlag(value("MandatoryOpenClose"));
    CustomerType = value("CustomerType");
    T1Market = rt::splitCommaText(value("T1Market"));
    PTAAvgPriceRange = value("PTAAvgPriceRange");
    if (PTAAvgPriceRange.isEmpty())
        PTAAvgPriceRange = QStringLiteral("0.1,0.1");
    PTAAvgPricePrecision = BoundedPrecision(rt::StrToIntDef(value("PTAAvgPricePrecision"), 6));
    IncludeStockSIMaxSell = yFlag(value("IncludeStockSIMaxSell"));
    BtnResponseInterval = rt::StrToIntDef(value("BtnResponseInterval"), 1000);
    ShowMarginCallMode = rt::StrToIntDef(value("ShowMarginCallMode"), 0);
    TradeFeedExchanges = value("TradeFeedExchanges");
    GlobalMarket = yFlag(value("GLOBAL_MARKET"));
    AMSSumToMaxSell = yFlag(value("AMSSumToMaxSell"));
    RealtimePasswordRule = yFlag(value("RealtimePasswordRule"));
    MaxManualBookCount = rt::StrToIntDef(value("MaxManualBookCount"), -1);
    LoadOnDemand = nFlag(value("LoadOnDemand"));
}

// Runs inside the constructor, before the mode and the flags are read, so it takes its settings
// through getValue and not from fields.
void TKx2ApplicationProfile::openLogs() {
    const QString logfile = getValue("CLIENT APP", "logfile");
    // Without a log file name neither log is opened, even if a dump file is configured, and both
    // name fields stay empty.
    if (logfile.isEmpty())
        return;
    const QString dumpfile = getValue("CLIENT APP", "dumpfile");
    const QString fallback =
        rt::IncludeTrailingPathDelimiter(TUserConfigMgr::GetInstance().GetUserDocumentPath()) +
        QStringLiteral("logfile/");
    // Creates the folder as well as naming it, so that the log files can be created there. A bare
    // file name goes to logfile/ under the user's document folder.
    auto folderOf = [&fallback](const QString& file) {
        QString folder = rt::ExtractFilePath(file);
        if (folder.isEmpty())
            folder = fallback;
        QDir().mkpath(folder);
        return rt::IncludeTrailingPathDelimiter(folder);
    };
    const QString logFolder = folderOf(logfile);
    const QString dumpFolder = folderOf(dumpfile);

    // A second instance of the program writes its own files, named after its process id.
    QString prefix;
    const qint64 pid = rt::currentProcessId();
    // This process is itself in the count, so a result above 1 means that another one runs from
    // the same executable.
    if (FindProcessBy(GetProcessPath(pid)) > 1)
        prefix = QString::number(pid);

    // The process id goes before the file name, not the folder: id 4321 with "client.log" yields a
    // name starting with "4321client". The dump name below gets the same prefix but no date or
    // weekday part.
    LogFileName = GenerateLogfileName(logFolder + prefix + rt::ExtractFileName(logfile));
    const QString dumpName = rt::ExtractFileName(dumpfile);
    DumpFileName = dumpName.isEmpty() ? QString() : dumpFolder + prefix + dumpName;
    zubLogOpen(LogFileName, DumpFileName);
    zubLogTimeStamp(yFlag(getValue("CLIENT APP", "logtime")));
}

// With a percent sign the name is built from date parts; without one it gets a weekday suffix, so
// the names repeat after a week.
QString TKx2ApplicationProfile::GenerateLogfileName(const QString& rawPattern, rt::TDateTime day) {
    const QString pattern = rawPattern.trimmed();
    int year = 0, month = 0, date = 0;
    rt::DecodeDate(day, year, month, date);
    const int percent = pattern.indexOf(QLatin1Char('%'));
    if (percent >= 0) {
        QString result = pattern.left(percent);
        QStringList parts = pattern.mid(percent + 1).split(QLatin1Char('%'));
        const QString tail = parts.takeLast();
        // The piece after the last percent sign holds the extension. For "a%MM%%DD%.txt" the parts
        // are MM, an empty one, DD, an empty one and txt, which on day 7 of month 3 gives
        // "a0307.txt".
        parts += tail.split(QLatin1Char('.'));
        // Pieces other than the three date tokens add nothing to the name; a final TXT is handled
        // after the loop.
        for (const QString& part : parts) {
            const QString upper = part.toUpper();
            if (upper == QLatin1String("YYYY")) {
                result += QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
            } else if (upper == QLatin1String("MM")) {
                result += QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
            } else if (upper == QLatin1String("DD")) {
                result += QStringLiteral("%1").arg(date, 2, 10, QLatin1Char('0'));
            }
        }
        if (parts.last().toUpper() == QLatin1String("TXT"))
            result += QStringLiteral(".txt");
        return result;
    }
    if (pattern.isEmpty())
        return QString();
    const QString ext =
        pattern.contains(QLatin1String(".txt")) ? QStringLiteral(".txt") : QStringLiteral(".log");
    // The suffix goes in front of the extension. When DayOfWeek gives 4, "a.txt" becomes "a_3.txt"
    // and plain "a" becomes "a_3.log".
    const int at = pattern.indexOf(ext);
    const QString base = at >= 0 ? pattern.left(at) : pattern;
    return base + QLatin1Char('_') + QString::number(rt::DayOfWeek(day) - 1) + ext;
}

// Asks the store at each call, so unlike the fields it shows a value changed after start-up.
QString TKx2ApplicationProfile::getValue(const QString& section, const QString& key) const {
    return TUserConfigMgr::GetInstance().GetStrValue(section, key);
}

bool TKx2ApplicationProfile::getBoolValue(const QString& section, const QString& key) const {
    return yFlag(getValue(section, key));
}

// UserType has to be set first because GetIsMasterLogin reads it. Type 9 over an M connection
// moves ProductCode() from 2004 to 2003.
void TKx2ApplicationProfile::SetAccountLoginType(int type) {
    UserType = type < 0 ? 0 : type;
    if (GetIsMasterLogin())
        ProductCodeKind = 3;
}

bool TKx2ApplicationProfile::GetIsMasterLogin() const {
    return (UserType == 9 || UserType == 10) && startsWithAny(ConnectionModeText, "Mm");
}

bool TKx2ApplicationProfile::GetIsPureIMode() const {
    return Mode == 1 && !startsWithAny(ConnectionModeText, "Mm");
}
