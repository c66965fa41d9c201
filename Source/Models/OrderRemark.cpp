// The remark of an order: short texts composed from its flags and extra attributes, then
// the server's own message text. Computed on every read; nothing is cached.

#include "RecordServices.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubContainers.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

namespace {

// A count instead of a flag: with two ChangeOrderRemarkMode objects nested, the end of the inner
// one takes it from 2 to 1, and the mode stays on until the outer one ends.
int g_changeRemarkDepth = 0;

// A remark's word in the user's language; codes the desk writes as the exchanges do (AO, FOK,
// GTC) have no entry and stay.
QString said(const char* english) {
    return rt::moduleText(QString::fromLatin1(english));
}

// A word whose English stands for something else elsewhere ("Open", the market's opening) is
// looked up by a key of its own, and reads as its English word where the key has no entry.
QString saidAs(const char* key, const char* english) {
    return rt::moduleTextOf(QString::fromLatin1(key), QString::fromLatin1(english));
}

// Trimmed, because the result is joined straight to labels such as "STP:" and must bring no
// padding of its own.
QString priceText(const TzubOrder& order, double value) {
    TRecordServices& services = TRecordServices::Instance();
    return rt::Trim(
        services.DisplayFormat(order.symbol, value, services.DefaultPrecision(), false));
}

// Name=value items of the algorithm command (a bare word is an item without value).
class AlgoItems {
public:
    explicit AlgoItems(const QStringList& items) : m_items(items) {}
    QString value(const QString& name) const { return ExtraAttrValue(m_items, name); }
    // True for the bare word or for the name followed at once by '=', in any letter case. A longer
    // word does not count: has("MO") is false for "MOC" and "MOS", so the market order tags of
    // GetAlgoCmdRemark stay apart.
    bool has(const QString& name) const {
        for (const QString& item : m_items) {
            if (item.compare(name, Qt::CaseInsensitive) == 0)
                return true;
            // The length test comes first, since at() must not be asked for a position past the
            // item's end.
            if (item.size() > name.size() && item.at(name.size()) == QLatin1Char('=') &&
                item.startsWith(name, Qt::CaseInsensitive)) {
                return true;
            }
        }
        return false;
    }

private:
    QStringList m_items;
};

// Turns "093000" into "09:30:00". The length is not looked at here, so callers pass six characters
// only.
QString clockText(const QString& hhmmss) {
    return hhmmss.left(2) + ':' + hhmmss.mid(2, 2) + ':' + hhmmss.mid(4, 2);
}

// A six-character time as hh:mm:ss, anything else nothing.
QString sixCharTime(const QString& text) {
    return text.size() == 6 ? clockText(text) : QString();
}

}  // namespace

ChangeOrderRemarkMode::ChangeOrderRemarkMode() {
    ++g_changeRemarkDepth;
}
ChangeOrderRemarkMode::~ChangeOrderRemarkMode() {
    --g_changeRemarkDepth;
}
bool ChangeOrderRemarkMode::IsOn() {
    return g_changeRemarkDepth > 0;
}

// Each condition appends its own tag, so the order of the tests is the order the user reads. A few
// later tests search the text built so far to keep a tag from appearing twice, so moving a block
// can change the result. Not const, because the message field is rewritten near the end.
QString TzubOrder::GetRemark() {
    TRecordServices& services = TRecordServices::Instance();
    const int kind = OrderKind(instruction);
    QString r;

    int pendingQty = 0;
    if (GetChangeDownQty(pendingQty)) {
        r += QStringLiteral("[%1 = %2];").arg(said("Pending Change New Quantity")).arg(pendingQty);
    }
    if (IsWorkOrder()) {
        const QString cdm = GetCDMRemark();
        // With price 0 the next test writes the CD tag itself, so a CDM text that is just "CD" is
        // left out here and the English text reads "CD;Work;". Any other CDM text stays.
        if (!cdm.isEmpty() && !(price == 0 && cdm == QLatin1String("CD")))
            r += cdm + ';';
        if (price == 0)
            r += said("CD") + ';';
        r += said("Work") + ';';
    }
    if (shortSell != 0)
        r += said("SS") + ';';
    const QString locReq = rt::Trim(ExtraAttr("LocReq"));
    if (!locReq.isEmpty())
        r += "LocReq=" + locReq + ';';
    if (instruction & 0x20)
        r += said("Manual") + ';';
    // A price under 0.0000001 counts as none: 0 gives "AO;", 10.5 gives "ALO;".
    if (instruction & 0x200)
        r += price < 0.0000001 ? "AO;" : "ALO;";
    if (instruction & 0x400)
        r += said("Enhanced") + ';';
    if (kind == 3)
        r += (instruction & 0x20000) ? "OddTrd;" : "Odd;";
    if (flags3 & 0x100000)
        r += said("Pre-Market") + ';';
    if (flags3 & 0x200000)
        r += said("Post-Market") + ';';
    if (flags3 & 0x800000)
        r += said("Full Session") + ';';
    if (flags3 & 0x1000)
        r += said("Submitted") + ';';
    if (flags2 & 0x2000) {
        r += services.ResourceString(QStringLiteral("Res_eDDA"), services.Language()) + ';';
    }
    if (instruction & 0x100)
        r += said("FOK") + ';';
    if (instruction & 0x80)
        r += said("FAK") + ';';
    // The low five bits are compared as one number, not as separate flags: 4 matches, while 5,
    // which has the same bit set, does not.
    if ((flags2 & 0x1F) == 4 && !r.contains(QLatin1String("AON;")))
        r += said("AON") + ';';
    // The details follow the word without a gap: with an expiry E, no gtcOriginal and no GTC
    // attribute the tag reads "GTD[E];".
    if (instruction & 0x100000) {
        r += (expiryDate().isEmpty() ? "GTC" : "GTD") + GetGTCRemark() + ';';
    }
    if (flags1 & 0x800000)
        r += said("Open End") + ';';
    if (instruction & 0x8000000)
        r += said("APP") + ';';
    // Both bits have to be set, so a plain non-zero test would not do. 0x20000 is shared with the
    // 0xA0000 test below: alone it gives neither tag, and an order with all three bits gets both.
    if ((instruction & 0x60000) == 0x60000)
        r += said("BookTrd") + ';';
    if (flags1 & 0x100)
        r += said("Void") + ';';
    if (kind == 1)
        r += said("MO") + ';';
    if (ExtraAttr("fixOrdType") == QLatin1String("1"))
        r += said("MO") + ';';
    if ((instruction & 0xA0000) == 0xA0000)
        r += said("ManuTrd") + ';';
    switch (openClose) {
        case 1:
            r += saidAs("Open position", "Open") + ';';
            break;
        case 2:
            r += saidAs("Close position", "Close") + ';';
            break;
        case 4:
            r += saidAs("Close Today position", "Close Today") + ';';
            break;
        default:
            break;
    }
    if (flags2 & 0x40000)
        r += said("LateTrd") + ';';
    if (flags2 & 0x80000) {
        const QString vornRef = rt::Trim(ExtraAttr("VornRef"));
        r += said("Trade amendment");
        if (!vornRef.isEmpty())
            r += ',' + said("Ref no.") + ':' + vornRef;
        r += ';';
    }
    // The tag names the other leg: a buy (side 0) shows the sell order's number, any other side
    // the buy order's. Without the list, the item or a valid item there is no tag.
    const QString crossRef = rt::Trim(ExtraAttr("CrossRef"));
    if (!crossRef.isEmpty() && TZUBOrderBaseList::GetInstance()) {
        const TCrossRefItem* item = TZUBOrderBaseList::GetInstance()->getCrossRefItem(crossRef);
        if (item && item->ValidItem()) {
            r += said("Cross to") + ':' + (side == 0 ? item->sellOrderNo : item->buyOrderNo) + ';';
        }
    }
    switch (origin) {
        case 12:
            r += said("House") + ';';
            break;
        case 13:
            r += said("RT") + ';';
            break;
        case 1:
            r += said("Speculation") + ';';
            break;
        case 2:
            r += said("Arbitrage") + ';';
            break;
        case 3:
            r += said("Hedge") + ';';
            break;
        default:
            break;
    }
    // Kind 4 shows a stop price even without the 0x800 bit. The price is price1, and the first
    // matching bit picks its label: 0x800000 gives STU before 0x1000000 is looked at, and neither
    // gives STP.
    if ((instruction & 0x800) || kind == 4) {
        if (kind == 4)
            r += said("Stop Market") + ';';
        const QString stop = priceText(*this, price1);
        if (instruction & 0x800000) {
            r += "STU:" + stop + ';';
        } else if (instruction & 0x1000000) {
            r += "STD:" + stop + ';';
        } else {
            r += "STP:" + stop + ';';
        }
    }
    if (flags1 & 0x100000)
        r += "STP:" + priceText(*this, price1) + ';';
    if (userRef == QLatin1String("SPT:0")) {
        r += said("ALD") + ';';
    } else if (userRef == QLatin1String("SPT:1")) {
        r += "REV:" + refNo() + ';';
    } else if (userRef == QLatin1String("SPT:2")) {
        r += "ALO:" + refNo() + ';';
    }
    const QString pta = ExtraAttr("PTA");
    if ((flags1 & 0x8) && !pta.isEmpty())
        r += "PTA:" + pta + ';';
    const QString mseq = ExtraAttr("MSEQ");
    if (!mseq.isEmpty())
        r += "mSEQ:" + mseq + ';';
    const QString dealer = GetDealer();
    if (!dealer.isEmpty())
        r += said("Dealer") + '=' + dealer + ';';
    if (flags1 & 0x4000)
        r += said("CD Order") + ';';
    if (flags1 & 0x8000000)
        r += GetAlgoCmdRemark();
    if (flags2 & 0x4000)
        r += said("MOO") + ';';
    // GetAlgoCmdRemark may already have written MOC, so its text has to be appended before this
    // search for the tag to stay single.
    if ((flags2 & 0x8000) && !r.contains(QLatin1String("MOC")))
        r += said("MOC") + ';';
    if ((flags2 & 0x1000) && !r.contains(QLatin1String("LOC")))
        r += said("LOC") + ';';
    // Only status 1 is told as pending, and the queued quantity says with whom: 0 is the
    // Settlement Dept, above 0 the bank, and a negative one adds nothing.
    if ((flags2 & 0x2000) && status == 1) {
        if (serverQueueQty == 0) {
            r += said("eDDA pending for approval by Settlement Dept") + ';';
        } else if (serverQueueQty > 0) {
            r += said("eDDA pending for approval by Bank") + ';';
        }
    }
    // A parent work order without an alert of its own shows one when some child has it. The loop
    // stops at the first, so three alerted children still give one tag.
    if (statusFlags == 4) {
        r += said("Order Alert") + ';';
    } else if (IsParentWorkOrder() && GetChildWorkOrderList()) {
        const TElHashList* children = GetChildWorkOrderList();
        for (int i = 0; i < children->Count(); ++i) {
            if (static_cast<TzubOrder*>(children->GetByIndex(i))->statusFlags == 4) {
                r += said("Order Alert") + ';';
                break;
            }
        }
    }
    if (statusFlags & 0x8)
        r += said("Done for day") + ';';
    if (flags2 & 0x200)
        r += "T+1;";
    r += GetCompSysRefRemark();
    r += GetCutLossRemark();
    const QString group = GetBulkOrderGroupID();
    if (!group.isEmpty())
        r += said("Group ID") + ':' + group + ';';
    // The caller picks the wording: while a ChangeOrderRemarkMode object lives, the short change
    // form is used, otherwise the form that can show the notional amount.
    if (flags3 & 0x2000000) {
        r += ChangeOrderRemarkMode::IsOn() ? GetChangeOrderFractionalTradeRemark()
                                           : GetAddOrderFractionalTradeRemark();
    }
    // The message text is normalised in place, so a second read finds nothing to change.
    message = rt::Trim(message);
    if (!message.isEmpty() && !message.endsWith(QLatin1Char(';')))
        message += ';';
    r += message;
    if (flags3 & 0x1000000)
        r += said("Aggregated") + ';';
    return r;
}

// Two sources feed the text. Without gtcOriginal, the expiry and the pieces of the GTC extra
// attribute are shown; with it, the expiry and the original price and quantity.
QString TzubOrder::GetGTCRemark() const {
    if (!(instruction & 0x100000))
        return {};
    QString r;
    if (gtcOriginal.isEmpty()) {
        if (!expiryDate().isEmpty())
            r += '[' + expiryDate() + ']';
        // Joined text "GTC=D_123_500,X=1" is cut at '=', then at each '_', and the last piece at
        // the comma, giving ";date_time[D];original order number[123];original qty[500]". The
        // search takes the first "GTC" anywhere in the joined text, not only at the start of an
        // item.
        const QString commaText = rt::joinCommaText(extraAttrs);
        const int at = commaText.indexOf(QLatin1String("GTC"));
        if (at >= 0) {
            const QString text = commaText.mid(at);
            const QString afterEq = text.mid(text.indexOf(QLatin1Char('=')) + 1);
            const QString dateTime = afterEq.section(QLatin1Char('_'), 0, 0);
            const QString rest = afterEq.section(QLatin1Char('_'), 1);
            const QString orderNum = rest.section(QLatin1Char('_'), 0, 0);
            const QString tail = rest.section(QLatin1Char('_'), 1);
            const int comma = tail.indexOf(QLatin1Char(','));
            const QString origQty = comma >= 0 ? tail.left(comma) : QString();
            r += ";date_time[" + dateTime + ']';
            r += ";original order number[" + orderNum + ']';
            r += ";original qty[" + origQty + ']';
        }
        return r;
    }
    TRecordServices& services = TRecordServices::Instance();
    // value() answers an empty string for a missing item, so a short gtcOriginal does no harm
    // here.
    const QString priceItem = gtcOriginal.value(1);
    const QString qtyItem = gtcOriginal.value(2);
    int q = 0;
    // A whole number gets thousands separators, 12000 as "12,000"; any other text is shown as it
    // came.
    const QString qtyText =
        rt::TryStrToInt(qtyItem, q) ? rt::FormatFloat(QStringLiteral("#,##0"), q) : qtyItem;
    QString priceShown = priceItem;
    // p starts as the order's present price. With keepOriginal false the || stops before the
    // parse, so that price is shown. With it true the parse puts the original price into p, and an
    // item that is no number is shown untouched.
    double p = price;
    const bool keepOriginal = IsSwitchNotOff(services.ClientApp("KeepGTCOriginalPrice"));
    if (!keepOriginal || rt::TryStrToFloat(priceItem, p)) {
        priceShown = services.DisplayFormat(symbol, p, services.DefaultPrecision(), true);
    }
    if (expiryDate().isEmpty())
        return '[' + priceShown + " X " + qtyText + ']';
    return '[' + expiryDate() + ';' + priceShown + " X " + qtyText + ']';
}

// Flattens the command into one list of items and lets each kind of algorithm append its own text,
// so one command can give several. "VWAP;AGGR=3;ENDTIME=160000" becomes "VWAP:AGGR=Level
// 3,StartTime=,EndTime=16:00:00;".
QString TzubOrder::GetAlgoCmdRemark() const {
    if (!(flags1 & 0x8000000) || algoCommand().isEmpty())
        return {};
    QString command = algoCommand();
    // Both separators become commas so that one split finds every item. A value can therefore hold
    // no ':' of its own: "ACTTIME=09:30:00" would fall into ACTTIME=09 and two stray words, which
    // is why times come as six digits.
    command.replace(QLatin1Char(';'), QLatin1Char(',')).replace(QLatin1Char(':'), QLatin1Char(','));
    const AlgoItems a(rt::splitCommaText(command));
    QString r;

    const QString oao = a.value("OAOGroup");
    if (!oao.isEmpty())
        r += "OAO ID:" + oao + ",SEQ=" + a.value("SEQ") + ';';
    const QString oco = a.value("OCOGroup");
    if (!oco.isEmpty())
        r += "OCO ID:" + oco + ",SEQ=" + a.value("SEQ") + ';';
    // EXEUP wins when both triggers are present; EXEDOWN is read only when it is empty.
    QString exe = a.value("EXEUP");
    if (exe.isEmpty())
        exe = a.value("EXEDOWN");
    if (!exe.isEmpty()) {
        double v = 0;
        // A trigger that is no number is shown as typed rather than dropped.
        const QString exePrice = rt::TryStrToFloat(exe, v) ? priceText(*this, v) : exe;
        QString toler = a.value("TOLER");
        if (toler.isEmpty())
            toler = QStringLiteral("0");
        const QString step = a.value("STEP");
        r += "STOP:PRICE " + exePrice + ",TOLER " + toler;
        if (!step.isEmpty())
            r += ", STEP " + step;
        r += ';';
    }
    QString actDate = a.value("ACTDATE");
    // Eight characters are taken as year, month and day and get slashes; a date of any other
    // length is shown unchanged.
    if (actDate.size() == 8) {
        actDate = actDate.left(4) + '/' + actDate.mid(4, 2) + '/' + actDate.mid(6, 2);
    }
    QString actTime = a.value("ACTTIME");
    if (actTime.size() == 6)
        actTime = clockText(actTime);
    // With a date the time brackets are written even when no time is given; without a date the tag
    // needs a time.
    if (!actDate.isEmpty()) {
        r += "Time-to-Send:<" + actDate + "> <" + actTime + ">;";
    } else if (!actTime.isEmpty()) {
        r += "Time-to-Send:<" + actTime + ">;";
    }
    // ACTTIME is read again because the rule differs: above, a time of odd length is shown raw,
    // while as a start time it counts as missing.
    const QString start = sixCharTime(a.value("ACTTIME"));
    const QString end = sixCharTime(a.value("ENDTIME"));
    // Only levels 1 to 5 are named; 0, 6 or a word leave AGGR empty. The text is written as soon
    // as one of level, start and end is known, with the others blank.
    if (a.has("VWAP")) {
        int level = 0;
        QString aggr;
        if (rt::TryStrToInt(a.value("AGGR"), level) && level >= 1 && level <= 5) {
            aggr = QStringLiteral("Level %1").arg(level);
        }
        if (!aggr.isEmpty() || !start.isEmpty() || !end.isEmpty()) {
            r += "VWAP:AGGR=" + aggr + ",StartTime=" + start + ",EndTime=" + end + ';';
        }
    }
    // Written only when an interval or a counter is given, the interval winning over the counter.
    if (a.has("TWAP")) {
        const QString head =
            "TWAP:ActiveTime=" + start + ",EndTime=" + end + ",Type=" + a.value("TYPE");
        const QString interval = a.value("INTERVAL");
        const QString counter = a.value("COUNTER");
        if (!interval.isEmpty()) {
            r += head + ",Interval=" + interval;
        } else if (!counter.isEmpty()) {
            r += head + ",Counter=" + counter;
        }
    }
    if (a.has("MOC"))
        r += said("MOC") + ';';
    if (a.has("MO"))
        r += "IOWS[Level " + a.value("Level") + "];";
    if (a.has("MOS")) {
        const QString spread = a.value("Spread");
        if (spread.isEmpty()) {
            r += "Market Order(Spread);";
        } else {
            r += "Market Order(Aggressive)[Level " + spread + "];";
        }
    }
    // TRIGGER=1 marks the opening part of the group and needs only its ID; any other value, or
    // none, is the closing part and adds its stop prices.
    const QString bbo = rt::Trim(a.value("BBOGroup"));
    if (!bbo.isEmpty()) {
        if (rt::Trim(a.value("TRIGGER")) == QLatin1String("1")) {
            r += "BBO ID:" + bbo + " Open;";
        } else {
            r += "BBO ID:" + bbo + " Close;" + GetBBOCloseRemark() + ';';
        }
    }
    if (a.has("TRAILING")) {
        r += said("Trailing Stop Limit") + ':' + said("Amount") + '=' + rt::Trim(a.value("Amount")) +
             ',' + said("Offset") + '=' + rt::Trim(a.value("Offset")) + ';';
        r += "STP:" + priceText(*this, price1) + ';';
    }
    return r;
}

// Reads the items of the raw command up to its first ';' only, unlike GetAlgoCmdRemark, which
// looks through all of it. STOPGAIN and STOPLOSS are distances from the BBOOrigPx price, and a
// missing or unreadable number counts as 0.
QString TzubOrder::GetBBOCloseRemark() const {
    const QStringList items = rt::splitCommaText(algoCommand().section(QLatin1Char(';'), 0, 0));
    auto number = [](const QString& text) { return rt::StrToFloatDef(rt::Trim(text), 0); };
    const double gain = number(ExtraAttrValue(items, "STOPGAIN"));
    const double loss = number(ExtraAttrValue(items, "STOPLOSS"));
    const double toler = number(ExtraAttrValue(items, "TOLER"));
    const double original = number(ExtraAttr("BBOOrigPx"));
    // Closing a sell position gains when the price rises; closing a buy when it falls.
    const bool sell = side == 1;
    // With an original price of 100, a gain of 5 and a loss of 3, a sell shows 105 and 97, a buy
    // 95 and 103.
    const double gainPrice = sell ? original + gain : original - gain;
    const double lossPrice = sell ? original - loss : original + loss;
    return "STOPGAIN:" + priceText(*this, gainPrice) + " STOPLOSS:" + priceText(*this, lossPrice) +
           " TOLER:" + priceText(*this, toler);
}

QString TzubOrder::GetCompSysRefRemark() const {
    QString r;
    if (ExtraAttr("FL") == QLatin1String("1"))
        r += said("Force Liquidation") + ';';
    const QString bookType = ExtraAttr("BookType");
    if (!bookType.isEmpty()) {
        TRecordServices& services = TRecordServices::Instance();
        QString text = services.BookTypeText(bookType, services.Language());
        // The three known types fall back to fixed English words, compared without regard to
        // letter case, when the services have no text for them.
        if (text.isEmpty()) {
            if (rt::SameText(bookType, "Carry")) {
                text = QStringLiteral("Carry");
            } else if (rt::SameText(bookType, "Adjustment")) {
                text = QStringLiteral("Adjustment");
            } else if (rt::SameText(bookType, "ManualBook")) {
                text = QStringLiteral("Manual Book");
            }
        }
        r += text + ';';
    }
    const QString master = rt::Trim(ExtraAttr("Master"));
    if (!master.isEmpty())
        r += said("Added by master") + ':' + master + ';';
    const QString lastMaster = rt::Trim(ExtraAttr("LastMaster"));
    if (!lastMaster.isEmpty())
        r += said("Last master") + ':' + lastMaster + ';';
    return r;
}

// Needs exactly three non-empty parts around '@' and shows the last two in reverse: "A@B@C" gives
// "CutLoss:C@B;". A missing attribute splits into a single empty part and so gives nothing.
QString TzubOrder::GetCutLossRemark() const {
    const QStringList parts = ExtraAttr("CutLoss").split(QLatin1Char('@'));
    if (parts.size() != 3)
        return {};
    for (const QString& part : parts) {
        if (part.isEmpty())
            return {};
    }
    return "CutLoss:" + parts[2] + '@' + parts[1] + ';';
}

// An amount of 1234.5 in a currency shown as HKD gives "1,234.5 HKD, Fractional Trade;". Without
// an amount only the words are left, and a currency without a text shows its code.
QString TzubOrder::GetAddOrderFractionalTradeRemark() const {
    if (!(flags3 & 0x2000000))
        return {};
    const QString notional = ExtraAttr("NOTIONALAMT");
    if (notional.isEmpty())
        return said("Fractional Trade") + ';';
    TRecordServices& services = TRecordServices::Instance();
    QString currencyText = services.CurrencyText(currency, services.Language());
    if (currencyText.isEmpty())
        currencyText = currency;
    const double amountValue = rt::StrToFloatDef(notional, 0);
    return rt::FormatFloat(QStringLiteral("#,##0.##"), amountValue) + ' ' + currencyText +
           ", Fractional Trade;";
}

QString TzubOrder::GetChangeOrderFractionalTradeRemark() const {
    if (!(flags3 & 0x2000000))
        return {};
    return said("Fractional Trade") + ';';
}
