/*
 * Builds the tree of a strategy's groups and orders, and turns it into text files and back. An
 * edited tree goes through SaveStrategyInfo, whose depth-first walk numbers the groups, copies the
 * orders and adds up the formula variables. The file functions write each listed group as one line
 * of Name=value items. Loading reads those lines in order and hangs a group under a parent already
 * read, so parents must come before their children. Orders read from text are checked and partly
 * replaced by the user's context as they come in. The remaining functions restore strategies from
 * .backup files, delete them, and convert or check the texts of order fields.
 */
#include "StrategyModel.h"
#include "RecordCodec.h"

#include "rtCodePage.h"
#include "rtException.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <cmath>

namespace strategy {

namespace {

// These forms must agree with what TReader::dateOf and the time check in TGroupOrderInfo::fromStr
// accept, or saved orders could not be read back.
const QString kDateForm = QStringLiteral("yyyy/MM/dd");
const QString kTimeForm = QStringLiteral("HH:mm:ss");

QString yn(bool b) { return b ? QStringLiteral("y") : QStringLiteral("n"); }
// Looks at the first letter alone, so "y", "Yes" and "YES" are all true.
bool isYes(const QString& s) { return s.startsWith(u'Y') || s.startsWith(u'y'); }

// Fifteen significant digits at most, "." always, "0" for zero.
QString floatText(double v) {
    // Negative zero compares equal to 0 as well, so it is written without a sign.
    if (v == 0)
        return QStringLiteral("0");
    // Fifteen digits hide binary rounding: the sum 0.1 + 0.2 is written as "0.3".
    return QString::number(v, 'g', 15);
}

// Name=value items written in a fixed order; an empty value is left out.
class TItems {
public:
    // Leaving out an empty value means the reader finds no item and keeps the default of its
    // field. Numbers and flags are never empty as text, so the overloads below are written even
    // for 0 or false.
    void add(const char* name, const QString& value) {
        if (!value.isEmpty())
            m_items << QString::fromLatin1(name) + u'=' + value;
    }
    void add(const char* name, int v) { add(name, QString::number(v)); }
    void add(const char* name, double v) { add(name, floatText(v)); }
    void add(const char* name, bool v) { add(name, yn(v)); }
    // The items may themselves hold comma text, such as an order inside a group, so joining goes
    // through the comma text routine that TReader's SetCommaText undoes.
    QString text() const { return rt::joinCommaText(m_items); }

private:
    QStringList m_items;
};

// A name compared without regard to case, hashed without a folded copy.
struct TNameKey {
    QString name;
    bool operator==(const TNameKey& other) const {
        return name.compare(other.name, Qt::CaseInsensitive) == 0;
    }
};

// Must fold case just as operator== ignores it: "Price" and "price" are equal keys, so they have
// to give the same hash or a lookup would miss.
size_t qHash(const TNameKey& key, size_t seed = 0) {
    size_t h = seed;
    for (QChar c : key.name)
        h = h * 31 + c.toCaseFolded().unicode();
    return h;
}

// Reads back what TItems writes. Its getters differ in what a missing or bad value does: text,
// whole, floating and flag leave the caller's variable alone, wholeOr sets a given value, and date
// falls back to today or throws.
class TReader {
public:
    // The items by name, the first of a name winning, looked up once each.
    explicit TReader(const QString& text) {
        rt::TStringList list;
        list.SetCommaText(text);
        m_values.reserve(list.Count());
        for (int i = 0; i < list.Count(); ++i) {
            const QString& item = list.Strings(i);
            // Splits at the first "=" only, so a value may contain "=" itself: "orderInfo=key=7"
            // gives the name "orderInfo" and the value "key=7".
            const qsizetype eq = item.indexOf(u'=');
            if (eq < 0)
                continue;
            // Names compare without regard to case, as the comma list's own lookup does.
            const TNameKey name{item.left(eq)};
            // Checked before inserting because QHash::insert would replace the value, and then the
            // last item of a name would win.
            if (!m_values.contains(name))
                m_values.insert(name, item.mid(eq + 1));
        }
    }
    QString value(const char* name) const {
        return rt::Trim(m_values.value(TNameKey{QString::fromLatin1(name)}));
    }
    void text(const char* name, QString& out) const {
        const QString v = value(name);
        if (!v.isEmpty())
            out = v;
    }
    // Returns false and leaves out untouched for a missing or malformed number, so a caller can
    // tell that apart from a written 0.
    bool whole(const char* name, int& out) const {
        int v = 0;
        if (!rt::TryStrToInt(value(name), v))
            return false;
        out = v;
        return true;
    }
    // For fields where a missing or bad number must not keep an earlier value but become a
    // definite "none", such as -1 for the order type.
    void wholeOr(const char* name, int& out, int invalid) const {
        if (!whole(name, out))
            out = invalid;
    }
    void floating(const char* name, double& out) const {
        double v = 0;
        // The finite test keeps infinity and NaN out of the prices; such a value leaves the field
        // as it was.
        if (rt::TryStrToFloat(value(name), v) && std::isfinite(v))
            out = v;
    }
    // A text that is present but does not begin with y or Y turns the flag off; only an absent or
    // empty one keeps the current setting.
    void flag(const char* name, bool& out) const {
        const QString v = value(name);
        if (!v.isEmpty())
            out = isYes(v);
    }
    QDate date(const char* name, const QDate& today) const {
        const QString v = value(name);
        if (v.isEmpty())
            return today;
        const QDate d = dateOf(v);
        // A missing date is harmless and becomes today, but a written one that cannot be read
        // throws, which ends the reading of the order.
        if (!d.isValid())
            throw rt::Exception(QStringLiteral("'%1' is not a valid date").arg(v));
        // A date that has passed means nothing for a new order: today instead.
        return d > today ? d : today;
    }

    // "yyyy/mm/dd" exactly; an invalid date otherwise.
    static QDate dateOf(const QString& v) {
        if (v.size() != 10 || v[4] != u'/' || v[7] != u'/')
            return {};
        bool y = false, m = false, d = false;
        const int year = QStringView(v).left(4).toInt(&y);
        const int month = QStringView(v).mid(5, 2).toInt(&m);
        const int day = QStringView(v).mid(8, 2).toInt(&d);
        // The conversions above accept a sign, so a month of "+1" would pass as 1; this test
        // insists on digits at each position outside the two slashes.
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
            if (!v[i].isDigit())
                return {};
        // QDate itself rejects impossible combinations such as month 13 by being invalid, which
        // the caller tests.
        return y && m && d ? QDate(year, month, day) : QDate();
    }

private:
    QHash<TNameKey, QString> m_values;
};

}  // namespace

// The test order matters: a caption holding both words counts as OAO. OAO and OCO may stand
// anywhere in the caption, while "Order" must match exactly; the comparisons respect case.
int KindOfCaption(const QString& caption) {
    if (caption.contains(QLatin1String("OAO")))
        return KindOAO;
    if (caption.contains(QLatin1String("OCO")))
        return KindOCO;
    if (caption == QLatin1String("Order"))
        return KindOrder;
    return KindOther;
}

// Strips blanks and control characters from the formula in place and returns its variables, one
// character each, as "name=1". The 1 means "used by this order", not a count of uses: "A + B * A"
// becomes "A+B*A" and gives "A=1", "B=1". addCounts later sums these over the orders.
QStringList ParameterList(QString& formula) {
    QString kept;
    for (QChar c : formula)
        if (c.unicode() > 32)
            kept += c;
    formula = kept;
    QStringList list;
    for (QChar c : kept) {
        // Whatever is not a digit, bracket, operator, point or comma counts as a variable; no
        // check is made here that it is a letter.
        if (c.isDigit() || QStringLiteral("()*+-/[]{}.,").contains(c))
            continue;
        const QString entry = QString(c) + QStringLiteral("=1");
        if (!list.contains(entry))
            list << entry;
    }
    return list;
}

// One letter anywhere is enough, so "A+1" is a formula and "10.5" is not; empty text is not
// either.
bool IsFormulaText(const QString& text) {
    for (QChar c : text)
        if (TMathExpressionParser::isLetter(c))
            return true;
    return false;
}

// --- orders ---

QString getPrincipalText(int code) {
    // Code 0 and unknown codes share the last text. getPrincipalByText compares against these same
    // texts, so changing one changes what it recognises.
    switch (code) {
    case 1: return QStringLiteral("Speculation");
    case 2: return QStringLiteral("Arbitrage");
    case 3: return QStringLiteral("Hedge");
    case 11: return QStringLiteral("Client");
    case 12: return QStringLiteral("House");
    case 13: return QStringLiteral("RT");
    default: return QStringLiteral("Not Specify");
    }
}

// Ignores case and outer blanks. An unknown text gives 0, the same result as "Not Specify".
int getPrincipalByText(const QString& text) {
    const QString t = text.trimmed();
    for (int code : {1, 2, 3, 11, 12, 13})
        if (t.compare(getPrincipalText(code), Qt::CaseInsensitive) == 0)
            return code;
    return 0;
}

// The unspecified choice comes first, then three consecutive codes: 1 to 3 for a hedge market, 11
// to 13 otherwise. The loop relies on both runs having no gaps.
QStringList PrincipalTexts(bool hedgeMarket) {
    QStringList texts{getPrincipalText(0)};
    const int first = hedgeMarket ? 1 : 11;
    for (int code = first; code < first + 3; ++code)
        texts << getPrincipalText(code);
    return texts;
}

int getPrincipalByAcctType(const QString& accountType, bool accountKnown, const QString& exchange,
                           const QStringList& principalMarkets) {
    // Without a known account on a listed exchange there is nothing to derive, and 0 leaves the
    // principal unspecified. The exchange is matched without regard to case, the account type
    // below with it.
    if (!accountKnown || exchange.trimmed().isEmpty() ||
        !principalMarkets.contains(exchange.trimmed(), Qt::CaseInsensitive))
        return 0;
    const QString t = accountType.trimmed();
    if (t == QLatin1String("S"))
        return 1;
    if (t == QLatin1String("A"))
        return 2;
    if (t == QLatin1String("G"))
        return 3;
    return 0;
}

// For product types 2 and 3 joins the first three characters of the symbol with the type: "ABCZ4"
// with 2 gives "ABC/2". Other types give an empty text, which TItems then leaves out of the saved
// order.
QString UnderlyerInfo(const QString& symbol, int productType) {
    if (productType != 2 && productType != 3)
        return QString();
    return symbol.left(3) + u'/' + QString::number(productType);
}

// Checks the characters only, not whether the expression can be evaluated: "A+*" passes. Outer
// blanks are ignored, but a blank inside is refused, and so are square and curly brackets. Empty
// text passes.
bool validExpression(const QString& text) {
    for (QChar c : text.trimmed()) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
              QStringLiteral("()*+,-./").contains(c)))
            return false;
    }
    return true;
}

// Accepts digits and commas, as in "1,000", without looking at where the commas stand. Empty text
// passes, so a caller that needs a quantity must test for that separately.
bool ValidQty(const QString& text) {
    for (QChar c : text.trimmed())
        if (!(c.unicode() >= '0' && c.unicode() <= '9') && c != u',')
            return false;
    return true;
}

TGroupOrderInfo::TGroupOrderInfo() { resetValue(); }

// Sets the state that fromStr starts from when the order is newly made: an item missing in the
// text keeps what is set here.
void TGroupOrderInfo::resetValue() {
    key.clear();
    account.clear();
    symbol.clear();
    algoCommand.clear();
    GTCInfoCommaText.clear();
    expirationDate.clear();
    operatorFlag.clear();
    TypeComboBoxItem = QStringLiteral("EnhancedStop");
    GTTypeComboBoxItem = QStringLiteral("EOT");
    OrderTypeItem = QStringLiteral("Normal");
    PrincipalType = 0;
    RefID.clear();
    price = price1 = StopPriceEditValue = StepPriceEditValue = 0;
    // -1 is neither of the two types checkOrderInfoCom accepts, so an order stays incomplete until
    // a type is chosen.
    orderType = -1;
    quantity = 0;
    instruct = instruct1 = 0;
    TolerQtyEditValue = 0;
    SymCheckBoxCheck = QtyCheckBoxCheck = AcctCheckBoxCheck = PriceCheckBoxCheck =
        ManuCheckBoxCheck = StopCheckBoxCheck = TrailStopCheckBoxCheck = ActOrderCheckBoxCheck =
            GTCheckBoxCheck = false;
    IsCompOrder = false;
    // Read once so that the date and the time belong to the same moment, even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    ActYearPickerValue = GTPickerValue = now.date();
    ActTimePickerValue = now.time();
    aFormula.clear();
    strategyType = 0;
    GroupKey.clear();
    parentGroupKey.clear();
    parentGroupType = -1;
    parameterList.clear();
    parameterValues.clear();
    isTriggerOrder = false;
    status = -1;
    underlyerInfo.clear();
}

// Copies the order's fields except its key, so the target keeps its identity; clone and the tree
// walk copy the key themselves. A new field has to be added here, and in toStr and fromStr if it
// is saved, or copies of the order would lose it.
void TGroupOrderInfo::assign(const TGroupOrderInfo& o) {
    account = o.account;
    symbol = o.symbol;
    userId = o.userId;
    algoCommand = o.algoCommand;
    GTCInfoCommaText = o.GTCInfoCommaText;
    expirationDate = o.expirationDate;
    operatorFlag = o.operatorFlag;
    TypeComboBoxItem = o.TypeComboBoxItem;
    GTTypeComboBoxItem = o.GTTypeComboBoxItem;
    OrderTypeItem = o.OrderTypeItem;
    PrincipalType = o.PrincipalType;
    RefID = o.RefID;
    price = o.price;
    price1 = o.price1;
    StopPriceEditValue = o.StopPriceEditValue;
    StepPriceEditValue = o.StepPriceEditValue;
    orderType = o.orderType;
    quantity = o.quantity;
    instruct = o.instruct;
    instruct1 = o.instruct1;
    TolerQtyEditValue = o.TolerQtyEditValue;
    SymCheckBoxCheck = o.SymCheckBoxCheck;
    QtyCheckBoxCheck = o.QtyCheckBoxCheck;
    AcctCheckBoxCheck = o.AcctCheckBoxCheck;
    PriceCheckBoxCheck = o.PriceCheckBoxCheck;
    ManuCheckBoxCheck = o.ManuCheckBoxCheck;
    StopCheckBoxCheck = o.StopCheckBoxCheck;
    TrailStopCheckBoxCheck = o.TrailStopCheckBoxCheck;
    ActOrderCheckBoxCheck = o.ActOrderCheckBoxCheck;
    GTCheckBoxCheck = o.GTCheckBoxCheck;
    IsCompOrder = o.IsCompOrder;
    ActYearPickerValue = o.ActYearPickerValue;
    GTPickerValue = o.GTPickerValue;
    ActTimePickerValue = o.ActTimePickerValue;
    // Must compare before aFormula is overwritten. formulaTree belongs to the old formula, so it
    // is dropped when the text differs and kept when it is the same.
    if (aFormula != o.aFormula)
        formulaTree.reset();
    aFormula = o.aFormula;
    strategyType = o.strategyType;
    GroupKey = o.GroupKey;
    parentGroupKey = o.parentGroupKey;
    parentGroupType = o.parentGroupType;
    parameterList = o.parameterList;
    parameterValues = o.parameterValues;
    isTriggerOrder = o.isTriggerOrder;
    status = o.status;
    underlyerInfo = o.underlyerInfo;
}

// An order is complete with a symbol, an account, a non-zero quantity and an order type of 0 or 1.
// Price and formula play no part.
void TGroupOrderInfo::checkOrderInfoCom() {
    IsCompOrder = !symbol.isEmpty() && !account.isEmpty() && quantity != 0 &&
                  (orderType == 0 || orderType == 1);
}

QString TGroupOrderInfo::toStr() const {
    TItems t;
    t.add("key", key);
    t.add("account", account);
    t.add("symbol", symbol);
    t.add("userId", userId);
    t.add("algoCommand", algoCommand);
    t.add("GTCInfoCommaText", GTCInfoCommaText);
    t.add("expirationDate", expirationDate);
    t.add("operatorFlag", operatorFlag);
    t.add("OrderTypeItem", OrderTypeItem);
    t.add("PrincipalType", PrincipalType);
    t.add("RefID", RefID);
    t.add("TypeComboBoxItem", TypeComboBoxItem);
    t.add("GTTypeComboBoxItem", GTTypeComboBoxItem);
    t.add("price", price);
    t.add("price1", price1);
    t.add("StopPriceEditValue", StopPriceEditValue);
    t.add("StepPriceEditValue", StepPriceEditValue);
    t.add("orderType", orderType);
    t.add("quantity", quantity);
    // The cast selects the int overload; an unsigned argument would fit int, double and bool
    // equally well and not compile.
    t.add("instruct", int(instruct));
    t.add("instruct1", int(instruct1));
    t.add("TolerQtyEditValue", TolerQtyEditValue);
    t.add("SymCheckBoxCheck", SymCheckBoxCheck);
    t.add("QtyCheckBoxCheck", QtyCheckBoxCheck);
    t.add("AcctCheckBoxCheck", AcctCheckBoxCheck);
    t.add("PriceCheckBoxCheck", PriceCheckBoxCheck);
    t.add("ManuCheckBoxCheck", ManuCheckBoxCheck);
    t.add("StopCheckBoxCheck", StopCheckBoxCheck);
    t.add("TrailStopCheckBoxCheck", TrailStopCheckBoxCheck);
    t.add("ActOrderCheckBoxCheck", ActOrderCheckBoxCheck);
    t.add("GTCheckBoxCheck", GTCheckBoxCheck);
    t.add("aFormula", rt::Trim(aFormula));
    t.add("strategyType", strategyType);
    t.add("GroupKey", GroupKey);
    t.add("parentGroupKey", parentGroupKey);
    t.add("parentGroupType", parentGroupType);
    t.add("status", status);
    t.add("IsCompOrder", IsCompOrder);
    t.add("ActYearPickerValue", ActYearPickerValue.toString(kDateForm));
    t.add("GTPickerValue", GTPickerValue.toString(kDateForm));
    t.add("ActTimePickerValue", ActTimePickerValue.toString(kTimeForm));
    t.add("underlyerInfo", underlyerInfo);
    return t.text();
}

// Returns false with the reason in refusal when the order must not be used; the fields read up to
// then stay set, so the caller has to discard the object. A malformed date or time throws instead.
// Blank text returns true and changes nothing.
bool TGroupOrderInfo::fromStr(const QString& text, const TReadContext& context,
                              QString& refusal) {
    if (rt::Trim(text).isEmpty())
        return true;
    const TReader r(text);
    r.text("key", key);
    // An account that is not the user's own (someone else's, an unknown one, none at all)
    // gives way to the account selected now: whoever opens the file trades for the account
    // in hand, never for the one the file names.
    const QString acct = rt::UpperCase(r.value("account"));
    // The callback is tested before the call because calling an empty std::function throws;
    // without one, no account counts as the user's own.
    const bool own = !acct.isEmpty() && context.isOwnAccount && context.isOwnAccount(acct);
    account = own ? acct : context.selectedAccount;
    symbol = rt::UpperCase(r.value("symbol"));
    // A symbol goes into the order's command as it stands: a "|" or a control character
    // would add fields of the file's choosing to it.
    if (symbol.contains(u'|') || HasControlCharacter(symbol)) {
        refusal = QStringLiteral("Symbol \"%1\" Invalid.").arg(symbol);
        return false;
    }
    const QString underlyer = rt::UpperCase(r.value("underlyerInfo"));
    if (!underlyer.isEmpty())
        underlyerInfo = underlyer;
    // The user comes from the context, whatever user id the text carries.
    userId = context.userId;
    // The panel sets no algo command and only the plain, FAK and FOK flags; anything else
    // in a file was not written by this view and would reach the order server unchecked.
    if (!r.value("algoCommand").isEmpty()) {
        refusal = QStringLiteral("algoCommand");
        return false;
    }
    r.text("GTCInfoCommaText", GTCInfoCommaText);
    r.text("expirationDate", expirationDate);
    r.text("operatorFlag", operatorFlag);
    r.text("OrderTypeItem", OrderTypeItem);
    r.whole("PrincipalType", PrincipalType);
    r.text("RefID", RefID);
    r.text("TypeComboBoxItem", TypeComboBoxItem);
    r.text("GTTypeComboBoxItem", GTTypeComboBoxItem);
    r.floating("price", price);
    r.floating("price1", price1);
    r.floating("StopPriceEditValue", StopPriceEditValue);
    int step = 0;
    StepPriceEditValue = r.whole("StepPriceEditValue", step) ? step : 0;
    // A missing or unreadable type becomes -1, which makes the order incomplete rather than giving
    // it a type by default.
    r.wholeOr("orderType", orderType, -1);
    r.whole("quantity", quantity);
    int flags = 0;
    if (r.whole("instruct", flags)) {
        if (flags != 0 && quint32(flags) != kInstructFAK && quint32(flags) != kInstructFOK) {
            refusal = QStringLiteral("instruct");
            return false;
        }
        instruct = quint32(flags);
    }
    // Differs from the first flag word in that any non-zero value is refused; 0 or no value
    // passes.
    if (r.whole("instruct1", flags) && flags != 0) {
        refusal = QStringLiteral("instruct1");
        return false;
    }
    r.whole("TolerQtyEditValue", TolerQtyEditValue);
    r.flag("SymCheckBoxCheck", SymCheckBoxCheck);
    r.flag("QtyCheckBoxCheck", QtyCheckBoxCheck);
    r.flag("AcctCheckBoxCheck", AcctCheckBoxCheck);
    r.flag("PriceCheckBoxCheck", PriceCheckBoxCheck);
    r.flag("ManuCheckBoxCheck", ManuCheckBoxCheck);
    r.flag("StopCheckBoxCheck", StopCheckBoxCheck);
    r.flag("TrailStopCheckBoxCheck", TrailStopCheckBoxCheck);
    r.flag("ActOrderCheckBoxCheck", ActOrderCheckBoxCheck);
    r.flag("GTCheckBoxCheck", GTCheckBoxCheck);
    const QString formula = rt::UpperCase(r.value("aFormula"));
    if (!formula.isEmpty()) {
        aFormula = formula;
        // ParameterList rewrites its argument, so it works on a copy, and the copy without blanks
        // becomes the stored formula.
        QString f = aFormula;
        parameterList = ParameterList(f);
        aFormula = f;
    }
    r.wholeOr("strategyType", strategyType, -1);
    r.text("GroupKey", GroupKey);
    r.text("parentGroupKey", parentGroupKey);
    r.wholeOr("parentGroupType", parentGroupType, -1);
    r.wholeOr("status", status, -1);
    r.flag("IsCompOrder", IsCompOrder);
    // Runs after account, symbol, type and quantity have been read, and sets IsCompOrder from
    // them, so the flag in the text does not decide whether the order is complete.
    checkOrderInfoCom();
    // Both dates are never earlier than the context's today.
    ActYearPickerValue = r.date("ActYearPickerValue", context.today);
    GTPickerValue = r.date("GTPickerValue", context.today);
    const QString time = r.value("ActTimePickerValue");
    if (!time.isEmpty()) {
        QTime t;
        // "HH:mm:ss" exactly.
        if (time.size() == 8 && time[2] == u':' && time[5] == u':') {
            bool digits = true;
            for (int i : {0, 1, 3, 4, 6, 7})
                digits = digits && time[i].isDigit();
            if (digits)
                t = QTime(QStringView(time).left(2).toInt(), QStringView(time).mid(3, 2).toInt(),
                          QStringView(time).mid(6, 2).toInt());
        }
        // Catches two cases with one test: a text of the wrong shape leaves t null, and one such
        // as "25:00:00" has the right shape but makes an invalid QTime.
        if (!t.isValid())
            throw rt::Exception(QStringLiteral("'%1' is not a valid time").arg(time));
        ActTimePickerValue = t;
    }
    return true;
}

// --- groups ---

QString TStrategyGroupInfo::toStr() const {
    // Children are not written. Each group has its own line in the file and names its parent by
    // key, from which the loader rebuilds the tree.
    TItems t;
    t.add("key", key);
    t.add("strategyType", strategyType);
    t.add("rowIndex", rowIndex);
    t.add("groupLevel", groupLevel);
    t.add("parentGroupKey", parentGroupKey);
    t.add("parentGroupType", parentGroupType);
    // The whole order becomes the value of a single item, comma text within comma text.
    if (orderInfo)
        t.add("orderInfo", orderInfo->toStr());
    return t.text();
}

// Fills one group without its children; the caller links it by parentGroupKey.
void TStrategyGroupInfo::fromStr(const QString& text, const TReadContext& context) {
    const TReader r(text);
    r.text("key", key);
    r.whole("strategyType", strategyType);
    r.whole("rowIndex", rowIndex);
    r.whole("groupLevel", groupLevel);
    r.text("parentGroupKey", parentGroupKey);
    r.whole("parentGroupType", parentGroupType);
    const QString order = r.value("orderInfo");
    if (order.isEmpty())
        return;
    auto info = std::make_unique<TGroupOrderInfo>();
    QString refusal;
    if (!info->fromStr(order, context, refusal)) {
        // A refused order costs only the order: the group stays without one, so groups below it
        // can still find their parent.
        zubLogMsg(QStringLiteral("Strategy group %1: order left out (%2)").arg(key, refusal),
                  zubLogError);
        return;
    }
    orderInfo = std::move(info);
    parameterCounts = orderInfo->parameterList;
}

// Searches the direct children only, and returns nullptr when none has the key. The pointer stays
// owned by this group.
TStrategyGroupInfo* TStrategyGroupInfo::child(const QString& childKey) const {
    for (const auto& c : childGroups)
        if (c->key == childKey)
            return c.get();
    return nullptr;
}

// A deep copy: groups and orders are new objects, so changing or freeing one tree does not touch
// the other. Keys are kept, so parent references still match within the copy.
std::unique_ptr<TStrategyGroupInfo> TStrategyGroupInfo::clone() const {
    auto g = std::make_unique<TStrategyGroupInfo>();
    g->key = key;
    g->strategyType = strategyType;
    g->rowIndex = rowIndex;
    g->groupLevel = groupLevel;
    g->parameterCounts = parameterCounts;
    g->parentGroupKey = parentGroupKey;
    g->parentGroupType = parentGroupType;
    if (orderInfo) {
        g->orderInfo = std::make_unique<TGroupOrderInfo>();
        // assign leaves the key out, so it is copied here.
        g->orderInfo->key = orderInfo->key;
        g->orderInfo->assign(*orderInfo);
    }
    for (const auto& c : childGroups)
        g->childGroups.push_back(c->clone());
    return g;
}

// --- strategies ---

TStrategyInfo::TStrategyInfo() : rootGroup(std::make_unique<TStrategyGroupInfo>()) {}

TStrategyInfo::TStrategyInfo(const QString& name) : TStrategyInfo() { strategyName = name; }

// Looks through the flat groupList, which holds plain pointers to groups owned by the tree. The
// list has to be kept in step with the tree: a pointer left in it after its group is gone would be
// read here.
TStrategyGroupInfo* TStrategyInfo::group(const QString& groupKey) const {
    for (TStrategyGroupInfo* g : groupList)
        if (g->key == groupKey)
            return g;
    return nullptr;
}

namespace {

// Adds the numbers of "name=n" entries by name, appending names not met before: "A=1" into "A=1",
// "B=1" gives "A=2", "B=1". So a group's figure is the number of orders at or below it that use
// the variable.
void addCounts(QStringList& into, const QStringList& from) {
    for (const QString& entry : from) {
        const qsizetype eq = entry.indexOf(u'=');
        const QString name = entry.left(eq);
        const int n = entry.mid(eq + 1).toInt();
        bool found = false;
        for (QString& mine : into) {
            if (mine.section(u'=', 0, 0) == name) {
                mine = name + u'=' + QString::number(mine.section(u'=', 1).toInt() + n);
                found = true;
                break;
            }
        }
        if (!found)
            into << name + u'=' + QString::number(n);
    }
}

// The state of one walk over the edited tree. It holds references to the caller's objects, so it
// must not outlive the call to SaveStrategyInfo.
struct TWalk {
    TStrategyInfo& target;
    bool validate;
    const std::function<bool(TGroupOrderInfo&, QString&)>& check;
    QString& errorText;
    int sequence = 0;

    // Level 0 fills the group passed as parent, the root; deeper levels make a new group below it.
    // Returns false as soon as an order is refused, and the callers up the recursion stop as well.
    bool walk(const TEditNode& node, TStrategyGroupInfo& parent, int level) {
        // A plain pointer, so it remains valid when ownership moves into childGroups further down:
        // moving a unique_ptr does not move the group itself.
        TStrategyGroupInfo* g = &parent;
        std::unique_ptr<TStrategyGroupInfo> made;
        if (level > 0) {
            made = std::make_unique<TStrategyGroupInfo>();
            g = made.get();
        }
        g->groupLevel = level;
        // Numbers run in visiting order, which keeps keys unique when captions repeat: an "OAO"
        // root with two "Order" children gives "OAO_0", "Order_1" and "Order_2".
        g->key = node.caption + u'_' + QString::number(sequence++);
        // The empty parent key marks the top group; the loader recognises the root by it.
        g->parentGroupKey = level > 0 ? parent.key : QString();
        g->parentGroupType = level > 0 ? parent.strategyType : -1;
        g->strategyType = KindOfCaption(node.caption);
        if (made) {
            parent.childGroups.push_back(std::move(made));
        }
        // Added before the children are visited, so the list, and the file written from it, has
        // each parent ahead of its children.
        target.groupList << g;
        if (TGroupOrderInfo* o = node.order) {
            // The edited order itself is updated, not just the copy, so the editor's object ends
            // up with the same group keys and cleaned formula. An order in the root names the
            // root's own key as its parent.
            o->GroupKey = g->key;
            o->parentGroupKey = level > 0 ? parent.key : g->key;
            o->parentGroupType = level > 0 ? parent.strategyType : g->strategyType;
            QString formula = o->aFormula;
            o->parameterList = ParameterList(formula);
            o->aFormula = formula;
            if (!rt::Trim(o->aFormula).isEmpty() && o->parameterList.isEmpty()) {
                // A formula of numbers alone is a price: keep its value, not the formula.
                double v = 0;
                // For example "(10+2)/4" has no variables, so the order gets the price 3 and goes
                // on without a formula.
                QString error;
                if (TMathExprCalculator::GetInstance().Evaluate(o->aFormula, nullptr, v, error))
                    o->price = v;
                o->aFormula.clear();
            }
            // Comes after the formula has been settled, so the check sees the final price, and
            // before the copy, so anything it changes in the order is saved too.
            if (validate && check && !check(*o, errorText))
                return false;
            g->orderInfo = std::make_unique<TGroupOrderInfo>();
            g->orderInfo->key = o->key;
            g->orderInfo->assign(*o);
            g->parameterCounts = g->orderInfo->parameterList;
        }
        for (const TEditNode& c : node.children)
            if (!walk(c, *g, level + 1))
                return false;
        // Done after the children, when g's counts already include them: two orders below one
        // group that both use A give that group "A=2". The root is its own parent here and is
        // skipped, or its counts would double.
        if (g != &parent)
            addCounts(parent.parameterCounts, g->parameterCounts);
        return true;
    }
};

}  // namespace

// Rebuilds target from the first top node; further top nodes are not saved. The old tree is freed
// at the start, so group pointers taken from it earlier are invalid even when the save fails.
// After a refusal target holds only the part walked so far. With no nodes it returns false and
// leaves errorText as it was.
bool SaveStrategyInfo(TStrategyInfo& target, const std::vector<TEditNode>& nodes, bool validate,
                      const std::function<bool(TGroupOrderInfo&, QString&)>& check,
                      QString& errorText) {
    target.rootGroup = std::make_unique<TStrategyGroupInfo>();
    target.groupList.clear();
    if (nodes.empty())
        return false;
    TWalk w{target, validate, check, errorText};
    return w.walk(nodes.front(), *target.rootGroup, 0);
}

// --- files ---

bool IsBareName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    return true;
}

// Taken from the current directory at each call, so changing that directory also moves the folder.
QString StrategyFolder() { return QDir::current().absoluteFilePath(QStringLiteral("strategy")); }

QString DefaultStrategyFolder() {
    return QDir(StrategyFolder()).absoluteFilePath(QStringLiteral("default"));
}

// Writes the strategy as <name>.txt: the header line, then one line per group in the order of
// groupList. The folder must exist already; it is not created. On failure errorText is set and the
// reason is logged.
bool SaveStrategyInfoAsFile(const QString& folder, const TStrategyInfo& info,
                            QString& errorText) {
    if (!QFileInfo(folder).isDir()) {
        errorText = QStringLiteral("Save file failed! Strategy folder does not exists!");
        zubLogMsg(QStringLiteral("Save strategy file fail: strategy folder does not exist!"),
                  zubLogError);
        return false;
    }
    // The name comes from a file's header as often as from the user: only a bare name keeps
    // the file in the folder.
    if (!IsBareName(info.strategyName)) {
        errorText = rt::moduleText(QStringLiteral("Strategy name should be a file name without a folder!"));
        zubLogMsg(QStringLiteral("Save strategy file fail: \"%1\" is not a file name").arg(info.strategyName),
                  zubLogError);
        return false;
    }
    const QString path = QDir(folder).absoluteFilePath(info.strategyName + QStringLiteral(".txt"));
    QString text = QStringLiteral("StrategyName:") + info.strategyName + QStringLiteral("\r\n");
    for (const TStrategyGroupInfo* g : info.groupList)
        text += QStringLiteral("GroupInfo:") + g->toStr() + QStringLiteral("\r\n");
    // A text the code page cannot hold would come back as "?": refused rather than changed.
    const QByteArray bytes = rt::stringToAnsi(text);
    // Converts back and compares: a character that was replaced on the way out makes the two texts
    // differ.
    if (rt::ansiToString(bytes) != text) {
        errorText = rt::moduleText(QStringLiteral("Save file failed! The strategy holds text the code page cannot hold."));
        zubLogMsg(QStringLiteral("Save strategy file %1 fail: text outside the code page").arg(path), zubLogError);
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place only on commit, so an existing
    // strategy file survives a failed open or write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 ||
        !file.commit()) {
        errorText = QStringLiteral("Save file failed! ") + file.errorString();
        zubLogMsg(QStringLiteral("Save strategy file %1 fail: %2").arg(path, file.errorString()),
                  zubLogError);
        return false;
    }
    return true;
}

// Returns nullptr when the file cannot be opened, is blank, holds undefined bytes or has no usable
// name in its header. Problems further down do not discard the strategy: a refused order or a
// group without a known parent is left out.
std::unique_ptr<TStrategyInfo> LoadStrategyInfoFromFile(const QString& path,
                                                        const TReadContext& context) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QString decoded = rt::ansiToString(file.readAll());
    file.close();
    // Bytes the code page does not define read as U+FFFD; a save would write them back as
    // "?", so such a file is refused whole rather than changed.
    if (decoded.contains(QChar(0xfffd))) {
        zubLogMsg(QStringLiteral("Load strategy file %1 fail : it holds bytes the code page cannot read!").arg(path),
                  zubLogError);
        return nullptr;
    }
    // "\r\n" is replaced first; otherwise its "\r" would turn into a second line break.
    const QStringList lines =
        decoded.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').split(u'\n');
    if (lines.isEmpty() || rt::Trim(lines.join(QString())).isEmpty())
        return nullptr;
    const QString header = rt::TrimRight(lines.first());
    // 13 is the length of "StrategyName:", so the rest of the line is the name.
    const QString name = rt::Trim(header.mid(13));
    if (!name.isEmpty() && !IsBareName(name)) {
        zubLogMsg(QStringLiteral("Load strategy file %1 fail : its strategy name is not a file name!").arg(path),
                  zubLogError);
        return nullptr;
    }
    if (name.isEmpty()) {
        zubLogMsg(QStringLiteral("Load strategy file %1 fail : its strategy header not right!")
                      .arg(path),
                  zubLogError);
        return nullptr;
    }
    auto info = std::make_unique<TStrategyInfo>(name);
    info->fileName = path;
    // The empty root made by the constructor stands in until the top group is read, so a strategy
    // without group lines still has a root in its list.
    info->groupList << info->rootGroup.get();
    bool haveRoot = false;
    try {
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString line = rt::TrimRight(lines[i]);
            if (rt::Trim(line).isEmpty())
                continue;
            // 10 is the length of "GroupInfo:"; a line with nothing after it is skipped above the
            // parsing.
            const QString text = line.mid(10);
            if (rt::Trim(text).isEmpty())
                continue;
            auto g = std::make_unique<TStrategyGroupInfo>();
            g->fromStr(text, context);
            if (rt::Trim(g->parentGroupKey).isEmpty()) {
                if (haveRoot)
                    continue;  // one top group; a second header of one is not a tree
                info->groupList.removeOne(info->rootGroup.get());
                info->rootGroup = std::move(g);
                // Put in front so that the root stays the first entry and is written first when
                // the strategy is saved again.
                info->groupList.prepend(info->rootGroup.get());
                haveRoot = true;
            } else if (TStrategyGroupInfo* parent = info->group(g->parentGroupKey)) {
                // Taken before the move, which leaves g empty.
                TStrategyGroupInfo* raw = g.get();
                parent->childGroups.push_back(std::move(g));
                info->groupList << raw;
            }
        }
    } catch (const std::exception& e) {
        // An exception stops the reading at that line, but the strategy is still returned with the
        // groups attached before it.
        zubLogMsg(QStringLiteral("Load strategy file \"%1\" fail and catch exception:%2")
                      .arg(path, QString::fromUtf8(e.what())),
                  zubLogError);
    }
    return info;
}

// Reads the .txt entries in name order. The strategy name comes from the header, not the file
// name, so two files may carry the same one; the first read is kept. Files that cannot be loaded
// are passed over.
std::vector<std::unique_ptr<TStrategyInfo>> ReadFiles(const QString& folder,
                                                      const TReadContext& context) {
    std::vector<std::unique_ptr<TStrategyInfo>> loaded;
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.fileName().endsWith(QLatin1String(".txt"), Qt::CaseSensitive))
            continue;
        // Directories are listed too, so one whose name ends in ".txt" is logged here rather than
        // silently missed.
        if (!entry.isFile()) {
            zubLogMsg(QStringLiteral("Load strategy file %1 fail ").arg(entry.filePath()),
                      zubLogError);
            continue;
        }
        auto info = LoadStrategyInfoFromFile(entry.filePath(), context);
        if (!info)
            continue;
        bool known = false;
        for (const auto& s : loaded)
            known = known || s->strategyName == info->strategyName;
        if (!known)
            loaded.push_back(std::move(info));
    }
    return loaded;
}

// Falls back to the defaults when nothing could be loaded, whether the folder is empty or missing
// or its files were unreadable. The second read is needed because restoring only copies files.
std::vector<std::unique_ptr<TStrategyInfo>> InitialStrategy(const QString& folder,
                                                            const QString& defaults,
                                                            const TReadContext& context) {
    auto loaded = ReadFiles(folder, context);
    if (loaded.empty() && RecoverFromFile(defaults, folder, nullptr))
        loaded = ReadFiles(folder, context);
    return loaded;
}

// Lists the .txt names in target that restoring from source would replace, so that a caller can
// ask beforehand. It must derive names the same way as RecoverFromFile.
QStringList RecoverConflicts(const QString& source, const QString& target) {
    QStringList names;
    for (const QFileInfo& f : QDir(source).entryInfoList(QDir::Files, QDir::Name)) {
        if (!f.fileName().endsWith(QLatin1String(".backup"), Qt::CaseSensitive))
            continue;
        // Only the last suffix is exchanged: "a.b.backup" becomes "a.b.txt".
        const QString name = f.completeBaseName() + QStringLiteral(".txt");
        if (QFileInfo::exists(QDir(target).absoluteFilePath(name)))
            names << name;
    }
    return names;
}

// Copies each .backup file of source into target as .txt, creating target when needed. overwrite
// is asked for every file already there, and false keeps that file; without a callback existing
// files are replaced.
bool RecoverFromFile(const QString& source, const QString& target,
                     const std::function<bool(const QString& name)>& overwrite) {
    const QDir dir(source);
    if (!dir.exists() || !dir.isReadable()) {
        zubLogMsg(QStringLiteral("Recover strategy file fail!"), zubLogError);
        return false;
    }
    QDir().mkpath(target);
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name)) {
        if (!f.fileName().endsWith(QLatin1String(".backup"), Qt::CaseSensitive))
            continue;
        const QString name = f.completeBaseName() + QStringLiteral(".txt");
        const QString to = QDir(target).absoluteFilePath(name);
        if (QFileInfo::exists(to)) {
            if (overwrite && !overwrite(name))
                continue;
            // QFile::copy does not write over an existing file, so the old one has to go first.
            QFile::remove(to);
        }
        if (!QFile::copy(f.filePath(), to))
            zubLogMsg(QStringLiteral("Recover strategy file %1 fail!").arg(name), zubLogError);
    }
    // True means the source folder could be read; a single failed copy is logged and does not
    // change the result.
    return true;
}

// Removes the file only; a strategy already in memory is untouched. A missing file counts as a
// failure, with its own message.
bool DeleteStrategyFile(const QString& path, QString& errorText) {
    if (!QFileInfo::exists(path)) {
        errorText = QStringLiteral("Delete strategy file fail : %1 does not exist!").arg(path);
        zubLogMsg(errorText, zubLogError);
        return false;
    }
    if (!QFile::remove(path)) {
        errorText = QStringLiteral("Delete strategy file fail : %1 can not be deleted !").arg(path);
        zubLogMsg(errorText, zubLogError);
        return false;
    }
    return true;
}

}  // namespace strategy
