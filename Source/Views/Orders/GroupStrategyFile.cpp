/*
 * Turns the orders of a group strategy into lines of comma text and back. A row writes itself with
 * GetRowText; the two Read functions load a TFieldStore with the column names, then pass each line
 * through readRows to ParseStrategyRow, which looks fields up by name, checks them and fills one
 * TGroupOrderInfo. The store must hold its names before the first row is parsed. Reading stops at
 * the first line that gives an error, and the rows read before it are returned together with that
 * error.
 */
#include "GroupStrategyFile.h"

#include "DataProcessor.h"
#include "OrderCondition.h"
#include "OrderEntryShared.h"
#include "OrderFlagBits.h"
#include "UserProfile.h"
#include "zubLog.h"

#include "rtClock.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

namespace {

// The order of these 35 names is a contract with GetRowText, which writes the values of the first
// 34 in the same sequence and leaves StrategyType out. Text read by ReadOrderListText has no names
// line of its own, so a name moved here without its value would put fields into the wrong members.
const char kGroupHeader[] =
    "tmpNum,acctount,symbol,userId,algoCom,GTCInfoText,expirDate,operatorFlag,GenRadioItem,"
    "TypeComboItem,GTTypeComboItem,price,price1,StopPrice,StepPrice,orderType,qty,instruct,"
    "instruct1,TolerQty,SymCheckBox,QtyCheckBox,AcctCheckBox,PriceCheckBox,ManuCheckBox,"
    "StopCheckBox,TraStopCheckBox,ActOrdCheckBox,GTCheckBox,IsCompOrder,ActYearVal,GTTimeVal,"
    "ActTimeVal,Category,StrategyType";

// ParseStrategyRow ANDs the file's instruct with these bits, so an option the strategy ticket
// gains must be added here too or it is lost when a row is read back.
constexpr quint32 kRow40Value = OrderFlags::KindMask | OrderFlags::Manual | OrderFlags::FAK |
                               OrderFlags::FOK | OrderFlags::Auction | OrderFlags::StopLimit |
                               OrderFlags::GoodTill | OrderFlags::StopUp | OrderFlags::StopDown;
constexpr quint32 kRow489Value = OrderFlags::ConditionText;

QString strategyBool(bool on) {
    return on ? QStringLiteral("y") : QStringLiteral("n");
}


// The first letter decides, in either case: "y", "Yes" and " Y" are on, while "n", "1", "true" and
// an empty field are off.
bool strategyYes(const QString& text) {
    const QString v = text.trimmed();
    return v.startsWith(u'Y') || v.startsWith(u'y');
}

}  // namespace

const quint32 GroupStrategyFile::kGroupAlgo = 0x18000001u;
const quint32 GroupStrategyFile::kRow40Mask = kRow40Value;
const quint32 GroupStrategyFile::kRow489Mask = kRow489Value;

// --- rows ---

void TGroupOrderInfo::Reset() {
    // The entering user outlives the reset, so a cleared row still belongs to the same login. The
    // rest goes back to the member defaults, the key and Parent included. The two dates start at
    // the clock's today and the time at the exchange clock's, which gives a new row valid values
    // for GetRowText to format.
    const QString user = userId;
    *this = TGroupOrderInfo();
    userId = user;
    ActYearVal = GTTimeVal = rt::Clock::now().date();
    ActTimeVal = rt::Clock::exchangeNow().time();
}

// Takes over the order's content but not its place: the key and the Parent link are saved before
// the assignment and put back after it, because they tie this row to its position in the grid.
void TGroupOrderInfo::Assign(const TGroupOrderInfo& other) {
    const QString key = tmpNum;
    rt::TTreeGridNode* parent = Parent;
    *this = other;
    tmpNum = key;
    Parent = parent;
}

// A row counts as complete with a symbol, an account, a quantity other than 0 and a side of 0 or
// 1; the default side of -1 fails. The flag is not kept up to date by itself, so it must be worked
// out again after any of these four change.
void TGroupOrderInfo::CheckComplete() {
    IsCompOrder = !symbol.isEmpty() && !acctount.isEmpty() && qty != 0 &&
                  (orderType == 0 || orderType == 1);
}

// Values must follow the order of kGroupHeader. Dates and the time use the same patterns that
// ParseStrategyRow demands on reading. The last value is the category it checks for, so a line
// without it would be refused.
QString TGroupOrderInfo::GetRowText() const {
    return rt::joinCommaText(
        {tmpNum, acctount, symbol, userId, algoCom, GTCInfoText, expirDate, operatorFlag,
         GenRadioItem, TypeComboItem, GTTypeComboItem, OrderCondition::NumberText(price),
         OrderCondition::NumberText(price1), OrderCondition::NumberText(StopPrice),
         OrderCondition::NumberText(StepPrice), QString::number(orderType), QString::number(qty),
         QString::number(instruct), QString::number(instruct1), QString::number(TolerQty),
         strategyBool(SymCheckBox), strategyBool(QtyCheckBox), strategyBool(AcctCheckBox), strategyBool(PriceCheckBox),
         strategyBool(ManuCheckBox), strategyBool(StopCheckBox), strategyBool(TraStopCheckBox),
         strategyBool(ActOrdCheckBox), strategyBool(GTCheckBox), strategyBool(IsCompOrder),
         ActYearVal.toString(QStringLiteral("yyyy/MM/dd")),
         GTTimeVal.toString(QStringLiteral("yyyy/MM/dd")),
         ActTimeVal.toString(QStringLiteral("HH:mm:ss")), QStringLiteral("StrategyOrderEntry")});
}

// Column 1 marks an incomplete row with "E". A side other than 0 and 1 shows as blank, and a
// quantity of 12000 shows as "12,000".
QString TGroupOrderInfo::NodeText(int col) const {
    switch (col) {
        case 1:
            return IsCompOrder ? QString() : QStringLiteral("E");
        case 2:
            return tmpNum;
        case 3:
            return symbol;
        case 4:
            return orderType == 0 ? QStringLiteral("Buy")
                   : orderType == 1 ? QStringLiteral("   Sell")
                                    : QString();
        case 5:
            return PriceText;
        case 6:
            return rt::FormatFloat(QStringLiteral("#,##0"), qty);
        case 7:
            return acctount;
        case 8:
            return OptionText;
        default:
            return {};
    }
}

QString GroupStrategyFile::HeaderText() {
    return QString::fromLatin1(kGroupHeader);
}

// Checks run from the cheapest up: column names present, category right, then the user. The row is
// filled as the parsing goes, so on an error it may hold part of the line and must be dropped, as
// readRows does.
void GroupStrategyFile::ParseStrategyRow(TFieldStore& store, TGroupOrderInfo& row,
                                         QString& strategyType, QString& error,
                                         const QString& line, const QDate& today) {
    error.clear();
    const QString failed = QStringLiteral("Load file failed:");
    if (store.NameCount() == 0) {
        error = failed + QStringLiteral("Column count is zero.");
        zubLogMsg(QStringLiteral("Load strategy file fail: headerList count was zero."),
                  zubLogError);
        return;
    }
    // Splits the line into values, which getFieldValue then finds by column name; the columns of a
    // file may therefore stand in another order than kGroupHeader.
    store.iniValList(line);
    auto v = [&store](const char* name) { return store.getFieldValue(QString::fromLatin1(name)); };
    if (v("Category") != QLatin1String("StrategyOrderEntry")) {
        error = failed + QStringLiteral("File is not a strategy file.");
        zubLogMsg(QStringLiteral("Load strategy file fail: File was not a strategy file."), zubLogError);
        return;
    }
    row.tmpNum = v("tmpNum");
    row.acctount = v("acctount");
    row.symbol = v("symbol");
    const QString user = v("userId");
    const TUserProfile* profile = TUserProfile::GetInstance();
    // Without a loaded profile nobody is entitled, so the row is refused. Otherwise the row's user
    // must be the login itself or one that the profile lets it access.
    if (!profile || (user != profile->UserID && !profile->isAccessableUser(user))) {
        error = failed + QStringLiteral("Not enough entitle.");
        zubLogMsg(QStringLiteral("Load strategy file fail: can not access this file."), zubLogError);
        return;
    }
    row.userId = user;
    row.algoCom = v("algoCom");
    row.GTCInfoText = v("GTCInfoText");
    row.expirDate = v("expirDate");
    row.operatorFlag = v("operatorFlag");
    row.GenRadioItem = v("GenRadioItem");
    row.TypeComboItem = v("TypeComboItem");
    row.GTTypeComboItem = v("GTTypeComboItem");
    // A field that does not parse leaves the target at the value the caller gave it, which after
    // Reset is 0.
    auto number = [&](const char* name, double& target) {
        double value = 0;
        if (rt::TryStrToFloat(v(name), value))
            target = value;
    };
    number("price", row.price);
    number("price1", row.price1);
    number("StopPrice", row.StopPrice);
    number("StepPrice", row.StepPrice);
    // Text that is no number becomes -1, which is neither Buy nor Sell, so the row comes out
    // incomplete instead of taking a side.
    row.orderType = rt::StrToIntDef(v("orderType"), -1);
    auto integer = [&](const char* name, int& target) {
        int value = 0;
        if (rt::TryStrToInt(v(name), value))
            target = value;
    };
    integer("qty", row.qty);
    integer("instruct", row.instruct);
    integer("instruct1", row.instruct1);
    integer("TolerQty", row.TolerQty);
    // Bits outside the masks are cleared before the flag words can reach an order. The second word
    // may also carry the kGroupAlgo bits.
    row.instruct = int(quint32(row.instruct) & kRow40Mask);
    row.instruct1 = int(quint32(row.instruct1) & (kRow489Mask | kGroupAlgo));
    // The file's account goes to the order only when it passes the same rule as a typed one.
    if (OrderEntryShared::HoldsFreeTextSeparator(row.acctount) ||
        OrderEntryShared::HoldsFreeTextSeparator(row.symbol))
        row.acctount.clear();
    auto flag = [&](const char* name) { return strategyYes(v(name)); };
    row.SymCheckBox = flag("SymCheckBox");
    row.QtyCheckBox = flag("QtyCheckBox");
    row.AcctCheckBox = flag("AcctCheckBox");
    row.PriceCheckBox = flag("PriceCheckBox");
    row.ManuCheckBox = flag("ManuCheckBox");
    row.StopCheckBox = flag("StopCheckBox");
    row.TraStopCheckBox = flag("TraStopCheckBox");
    row.ActOrdCheckBox = flag("ActOrdCheckBox");
    row.GTCheckBox = flag("GTCheckBox");
    // Must follow the clearing of the account above: a row that lost its account there becomes
    // incomplete. The IsCompOrder value in the file is not read; it is derived anew from the
    // fields.
    row.CheckComplete();
    const QDate act = QDate::fromString(v("ActYearVal"), QStringLiteral("yyyy/MM/dd"));
    const QDate gt = QDate::fromString(v("GTTimeVal"), QStringLiteral("yyyy/MM/dd"));
    const QTime time = QTime::fromString(v("ActTimeVal"), QStringLiteral("HH:mm:ss"));
    // A missing or malformed date or time gives an invalid Qt value, and one of the three is
    // enough to refuse the whole row.
    if (!act.isValid() || !gt.isValid() || !time.isValid()) {
        error = failed + QStringLiteral("Catch Exception.");
        return;
    }
    // A day that has passed is raised to today, while a later day is kept: with yesterday in the
    // file the row gets today, with tomorrow it keeps tomorrow.
    row.ActYearVal = act <= today ? today : act;
    row.GTTimeVal = gt <= today ? today : gt;
    row.ActTimeVal = time;
    if (strategyType.isEmpty())
        strategyType = v("StrategyType");
}

namespace {

// Each row is reset before parsing, so fields that do not parse fall back to the defaults. A
// failed row is not added: with the third of five lines bad, the result holds two rows and the
// error.
GroupStrategyFile::TStrategyRows readRows(TFieldStore& store, const QStringList& lines,
                                          const QDate& today) {
    GroupStrategyFile::TStrategyRows result;
    // Every line is a row: a blank one is not a strategy row and ends the reading.
    for (const QString& raw : lines) {
        const QString line = QString(raw).remove(u'\r');
        auto row = std::make_unique<TGroupOrderInfo>();
        row->Reset();
        GroupStrategyFile::ParseStrategyRow(store, *row, result.strategyType, result.error, line,
                                            today);
        if (!result.error.isEmpty())
            break;
        result.rows.push_back(std::move(row));
    }
    return result;
}

}  // namespace

GroupStrategyFile::TStrategyRows GroupStrategyFile::ReadStrategyText(const QString& text,
                                                                     const QDate& today) {
    QStringList lines = text.split(u'\n');
    // Text with a blank first line gives an empty result with no error and named left false, which
    // is how a caller tells "no names line" from "names but no rows".
    if (lines.isEmpty() || lines.first().trimmed().isEmpty())
        return {};
    // The end of the last line is not a line of its own.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    TFieldStore store;
    store.iniHeadList(lines.takeFirst().trimmed());
    TStrategyRows read = readRows(store, lines, today);
    // Set even when a row failed, since the names line itself was read.
    read.named = true;
    return read;
}

GroupStrategyFile::TStrategyRows GroupStrategyFile::ReadOrderListText(const QString& text,
                                                                      const QDate& today) {
    if (text.isEmpty())
        return {};
    TFieldStore store;
    store.iniHeadList(HeaderText());
    // The whole text is one comma text whose items are complete row lines, so it is split once
    // here and each item again by the store. The result keeps named at false, as the names come
    // from HeaderText.
    return readRows(store, rt::splitCommaText(text), today);
}
