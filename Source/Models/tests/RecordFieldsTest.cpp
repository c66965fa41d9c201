// Every field the three records keep, read from a table of lines (plain, odd and hostile),
// against the fields the reader gave before the records changed their storage.

#include "LineParser.h"
#include "exchOrder.h"
#include "rtCodePage.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <vector>

#include <algorithm>
#include <iterator>
#include <map>

namespace {

QString recordFieldsNumber(double v) {
    return QString::number(v, 'g', 17);
}

void recordFieldsAdd(QStringList& out, const char* name, const QString& value) {
    if (!value.isEmpty())
        out << QLatin1String(name) + QLatin1Char('=') + value;
}

void recordFieldsAdd(QStringList& out, const char* name, double value) {
    if (value != 0)
        out << QLatin1String(name) + QLatin1Char('=') + recordFieldsNumber(value);
}

void recordFieldsAdd(QStringList& out, const char* name, const QStringList& value) {
    if (!value.isEmpty())
        out << QLatin1String(name) + QLatin1String("=[") + value.join(QLatin1Char(';')) +
                   QLatin1Char(']');
}

#define RF(field) recordFieldsAdd(out, #field, r.field)
// A text kept among the record's rare texts, read through its accessor.
#define RT(field) recordFieldsAdd(out, #field, r.field())

QStringList exchFields(const TexchOrder& r) {
    QStringList out;
    RF(zubOrderNo); RF(orderNo); RT(refNo); RF(symbol); RF(account); RF(user);
    RT(counterParty); RF(message); RF(orderTime); RF(createTime); RF(exchange);
    RT(destination); RF(userRef); RT(runner); RT(riskCtrlLevel); RT(lastModTime);
    RT(shortSessionId); RT(gateway); RT(systemRef); RF(price); RF(price1); RF(price2);
    RT(price3); RT(price4); RF(qty); RF(fillQty); RF(side); RF(status); RF(instruction);
    RF(flags1); RF(flags2); RF(flags3); RF(flags4); RF(hedge); RF(origin); RF(shortSell);
    RF(tag35); RF(tag48); RF(openClose); RF(errorCode); RF(rejectCode); RF(tradeType);
    RF(settleType); RF(extraAttrs);
    for (int i = 0; i < 4; ++i)
        recordFieldsAdd(out, "tag1105", r.tag1105(i));
    return out;
}

QStringList orderFields(const TzubOrder& r) {
    QStringList out = exchFields(r);
    RF(tag22); RF(currency); RT(creditChange); RT(tag71); RT(netProceeds);
    RF(serverQueueQty); RT(requestCommand); RT(appReason); RF(orderSource); RF(workingQty);
    RT(ccassFee); RT(commission); RT(stampDuty); RT(levy); RT(transactionCost);
    RT(tradingFee); RT(tax); RT(icLevy); RT(otherCharges); RT(tag407); RT(algoCommand);
    RF(statusFlags); RT(basketId); RT(waveId); RT(approvalLimit); RT(approvalChange);
    RT(approvalId); RT(rejectId); RT(lastUser); RT(sysRefName); RT(sysRefValue); RT(desk);
    RT(expiryDate); RF(held); RT(reqNum); RT(valueDate); RF(tag1109); RT(lastTrdNum);
    RF(reqStatus); RF(amount); RF(gtcOriginal); RF(avgPrice);
    for (int i = 0; i < TzubOrder::kCalcFigures; ++i)
        recordFieldsAdd(out, "calc", r.calcFigure(i));
    return out;
}

QStringList tradeFields(const TzubTrade& r) {
    QStringList out;
    RT(attrText); RF(exchNo); RF(tradeNo); RF(symbol); RF(account); RF(user); RT(brokerId);
    RF(remark); RF(exeTime); RF(exchange); RT(destination); RF(orderNo); RT(runner);
    RF(fillPrice); RF(fillQty); RF(side); RF(hedge); RF(principal); RF(shortSell);
    RF(tradeType); RF(settleType); RF(status); RT(attrList);
    return out;
}

#undef RF
#undef RT

struct RecordFieldsCase {
    const char* line;
    const char* order;  // the fields of the line read as an order
    const char* exch;   // as an exchange order
    const char* trade;  // as a trade
};

// The expected fields were taken from the reader before the records' storage changed.
const RecordFieldsCase kRecordFieldsCases[] = {
    {"ORDER_SEHK|6|ORD1|0|00700|4|2000|3|385.4|11|1|5|1|10|C001|13|dealer1|20|SEHK|501|09:15:00|"
     "33|09:15:01|23|HKD|401|2000|40|0|489|0|487|DLR=D7,BRK=B1|400|WEB|1117|0|502|TRADE|",
     "zubOrderNo=ORD1|symbol=00700|account=C001|user=dealer1|orderTime=09:15:01|"
     "createTime=09:15:00|exchange=SEHK|price=385.39999999999998|qty=2000|side=1|status=1|"
     "extraAttrs=[DLR=D7;BRK=B1]|currency=HKD|orderSource=WEB|workingQty=2000",
     "zubOrderNo=ORD1|symbol=00700|account=C001|user=dealer1|orderTime=09:15:01|"
     "createTime=09:15:00|exchange=SEHK|price=385.39999999999998|qty=2000|side=1|status=1|"
     "extraAttrs=[DLR=D7;BRK=B1]",
     "symbol=00700|account=C001|user=dealer1|exeTime=09:15:01|exchange=SEHK|orderNo=ORD1|"
     "fillPrice=385.39999999999998|fillQty=2000|side=1|status=1"},
    {"TRADE_SEHK|7|EX1|8|T1|6|ORD1|0|00700|10|C001|11|0|13|dealer1|4|400|3|385.2|5|3|43|0|"
     "33|10:31:05|20|SEHK|45|B9|46|11|47|2|101|1|44|2|78|GW|418|RUN|25|note|457|A=1, B = 2 ,C|",
     "zubOrderNo=ORD1|orderNo=EX1|symbol=00700|account=C001|user=dealer1|counterParty=B9|"
     "message=note|orderTime=10:31:05|exchange=SEHK|destination=GW|runner=RUN|"
     "systemRef=A=1, B = 2 ,C|price=385.19999999999999|qty=400|status=3|hedge=2|origin=11|"
     "shortSell=1|settleType=2",
     "zubOrderNo=ORD1|orderNo=EX1|symbol=00700|account=C001|user=dealer1|counterParty=B9|"
     "message=note|orderTime=10:31:05|exchange=SEHK|destination=GW|runner=RUN|"
     "systemRef=A=1, B = 2 ,C|price=385.19999999999999|qty=400|status=3|hedge=2|origin=11|"
     "shortSell=1|settleType=2",
     "attrText=A=1, B = 2 ,C|exchNo=EX1|tradeNo=T1|symbol=00700|account=C001|user=dealer1|"
     "brokerId=B9|remark=note|exeTime=10:31:05|exchange=SEHK|destination=GW|orderNo=ORD1|"
     "runner=RUN|fillPrice=385.19999999999999|fillQty=400|hedge=2|principal=11|"
     "shortSell=1|settleType=2|status=3|attrList=[A=1;B;=;2;C]"},
    {"ONLYWORD",
     "side=-1",
     "side=-1",
     "side=-1"},
    {"K|10||13||25||0||487||457||1304||",
     "side=-1|extraAttrs=[]",
     "side=-1|extraAttrs=[]",
     "side=-1"},
    {"K|10|C1|13",
     "account=C1|side=-1",
     "account=C1|side=-1",
     "account=C1|side=-1"},
    {"K|10|C1|13|",
     "account=C1|side=-1",
     "account=C1|side=-1",
     "account=C1|side=-1"},
    {"K|10|A|10|B|7|E1|7||",
     "account=B|side=-1",
     "account=B|side=-1",
     "account=B|side=-1"},
    {"K|4|99999999999999999999|3|1e308|5|2147483648|11|-2147483648|34|123456789012345.678|"
     "41|1234567890123456|42|-0.000000000000001|493|.5|494|5.|1117|-|401|--1|",
     "price=1e+308|price1=1234567890123456|price2=-1.0000000000000001e-15|price3=0.5|"
     "price4=5|qty=1e+20|fillQty=123456789012345.67|side=-2147483648|"
     "avgPrice=-1.0000000000000001e-15",
     "price=1e+308|price1=1234567890123456|price2=-1.0000000000000001e-15|price3=0.5|"
     "price4=5|qty=1e+20|fillQty=123456789012345.67|side=-2147483648",
     "fillPrice=1e+308|fillQty=1e+20|side=-2147483648"},
    {"K|4|0x10|3|1,5|5| 3 |11|+1|34| 2.5 |40|1e3|489|00012|490|-0|491|9999999999|",
     "fillQty=2.5|side=1|flags1=12",
     "fillQty=2.5|side=1|flags1=12",
     "side=1"},
    {"K|x1|v|-5|w| 7|E1|07|E2|0000000006|O6|12345678901|big|3410|a|3414|e|3418|i|3409|no|3419|no|",
     "zubOrderNo=O6|orderNo=E2|side=-1|calc=a|calc=e|calc=i",
     "zubOrderNo=O6|orderNo=E2|side=-1",
     "exchNo=E2|orderNo=O6|side=-1"},
    {"K|487| DLR = \"D7\" , BRK=B1,,x=\"a,b\"|1304|a,b ,\"c\"|1105|1|1106|2.5|1107|-3|1108|4e2|",
     "side=-1|extraAttrs=[DLR = D7;BRK=B1;;x=a;b]|tag1105=1|tag1105=2.5|tag1105=-3|"
     "tag1105=400|gtcOriginal=[a;b;c]",
     "side=-1|extraAttrs=[DLR = D7;BRK=B1;;x=a;b]|tag1105=1|tag1105=2.5|tag1105=-3|"
     "tag1105=400",
     "side=-1"},
    {"K|25|\xa4\xa4\xa4\xe5|0|\xa5\x7c" "1|487|N=\xa4\xa4,M=2|10|A23456789012345678901234567890|",
     "symbol=\xe5\x9b\x9b" "1|account=A23456789012345678901234567890|message=\xe4\xb8\xad\xe6\x96\x87|side=-1|"
     "extraAttrs=[N=\xe4\xb8\xad;M=2]",
     "symbol=\xe5\x9b\x9b" "1|account=A23456789012345678901234567890|message=\xe4\xb8\xad\xe6\x96\x87|side=-1|"
     "extraAttrs=[N=\xe4\xb8\xad;M=2]",
     "symbol=\xe5\x9b\x9b" "1|account=A23456789012345678901234567890|remark=\xe4\xb8\xad\xe6\x96\x87|side=-1"},
    {"K|70|1.5|71|2|95|3|122|4|401|5|459|6|503|7|1117|8|22|9|442|10|1109|11|1116|12|42|13.5|"
     "100|cc|402|co|403|sd|404|lv|405|tc|407|t7|421|tf|422|tx|423|ic|428|oc|440|alg|455|bk|456|wv|"
     "458|al|460|ai|462|ri|463|lu|485|srn|486|srv|488|dk|495|ex|530|rq|1000|vd|1113|ltn|187|rc|"
     "188|ar|191|ss|2020|rcl|1119|lmt|632|gw|457|sr|418|rn|74|ur|78|ds|45|cp|15|rf|501|ct|",
     "refNo=rf|counterParty=cp|createTime=ct|destination=ds|userRef=ur|runner=rn|"
     "riskCtrlLevel=rcl|lastModTime=lmt|shortSessionId=ss|gateway=gw|systemRef=sr|"
     "price2=13.5|side=-1|tag22=9|creditChange=1.5|tag71=2|netProceeds=3|serverQueueQty=4|"
     "requestCommand=rc|appReason=ar|workingQty=5|ccassFee=cc|commission=co|stampDuty=sd|"
     "levy=lv|transactionCost=tc|tradingFee=tf|tax=tx|icLevy=ic|otherCharges=oc|tag407=t7|"
     "algoCommand=alg|statusFlags=10|basketId=bk|waveId=wv|approvalLimit=al|"
     "approvalChange=6|approvalId=ai|rejectId=ri|lastUser=lu|sysRefName=srn|"
     "sysRefValue=srv|desk=dk|expiryDate=ex|held=7|reqNum=rq|valueDate=vd|tag1109=11|"
     "lastTrdNum=ltn|reqStatus=12|amount=8|avgPrice=13.5",
     "refNo=rf|counterParty=cp|createTime=ct|destination=ds|userRef=ur|runner=rn|"
     "riskCtrlLevel=rcl|lastModTime=lmt|shortSessionId=ss|gateway=gw|systemRef=sr|"
     "price2=13.5|side=-1",
     "attrText=sr|brokerId=cp|destination=ds|runner=rn|side=-1|attrList=[sr]"},
    {"K|22|abc|442|1.5|70|x|5|Pend|11|BUY|",
     "",
     "",
     ""},
};

}  // namespace

TEST(RecordFields, LinesReadToTheSameFieldsAsBefore) {
    for (const RecordFieldsCase& c : kRecordFieldsCases) {
        const QByteArray line(c.line);
        SCOPED_TRACE(c.line);
        const auto order = TzubOrder::CreateFromCommand(line);
        const auto exch = TexchOrder::CreateFromCommand(line);
        const auto trade = TzubTrade::CreateFromCommand(line);
        EXPECT_EQ(orderFields(*order).join(QLatin1Char('|')).toStdString(), c.order);
        EXPECT_EQ(exchFields(*exch).join(QLatin1Char('|')).toStdString(), c.exch);
        EXPECT_EQ(tradeFields(*trade).join(QLatin1Char('|')).toStdString(), c.trade);
    }
}

// The same pairs stored one by one as texts (as the database loaders and the order list's
// edits store them) give the same fields as the line.
TEST(RecordFields, PairsStoredAsTextsGiveTheLinesFields) {
    for (const RecordFieldsCase& c : kRecordFieldsCases) {
        const QByteArray line(c.line);
        if (std::any_of(line.begin(), line.end(), [](char b) { return uchar(b) >= 0x80; }))
            continue;  // a "|" inside a double-byte character splits no pair of the line
        SCOPED_TRACE(c.line);
        const QStringList words = QString::fromLatin1(line).split(QLatin1Char('|'));
        TzubOrder order;
        TexchOrder exch;
        TzubTrade trade;
        for (int i = 1; i + 1 < words.size(); i += 2) {
            order.updateField(words[i], words[i + 1]);
            exch.updateField(words[i], words[i + 1]);
            trade.updateField(words[i], words[i + 1]);
        }
        EXPECT_EQ(orderFields(order).join(QLatin1Char('|')).toStdString(), c.order);
        EXPECT_EQ(exchFields(exch).join(QLatin1Char('|')).toStdString(), c.exch);
        EXPECT_EQ(tradeFields(trade).join(QLatin1Char('|')).toStdString(), c.trade);
    }
}

// The texts of a line's record share one block: a copy outlives the record, an edit of one
// text (shared or left alone in the block) never reaches another, and every text ends in a
// NUL as the callers of utf16() expect.
TEST(RecordFields, TextsOfOneLineStayApartAndOutliveTheirRecord) {
    auto order = TzubOrder::CreateFromCommand(
        QByteArray("O|6|ORD9|10|C001|13|dealer1|20|SEHK|487|DLR=D7,BRK=B1|23|HKD|"));
    QString account = order->account;
    QString dealer = order->extraAttrs.value(0);
    order->symbol += QLatin1String("X");  // an empty text grows on its own
    order->user.append(QLatin1String("-edited"));
    EXPECT_EQ(order->account, "C001");
    EXPECT_EQ(order->exchange, "SEHK");
    EXPECT_EQ(order->currency, "HKD");
    EXPECT_EQ(order->user, "dealer1-edited");
    for (const QString* text : {&order->zubOrderNo, &order->account, &order->exchange,
                                &order->currency, &order->extraAttrs[1]})
        EXPECT_EQ(text->utf16()[text->size()], u'\0') << text->toStdString();
    order.reset();
    // Alone in the block now: these grow over the parts of texts that are gone.
    account += QLatin1String("-still-here-and-longer-than-its-neighbours");
    dealer.prepend(QLatin1String(">"));
    EXPECT_EQ(account, "C001-still-here-and-longer-than-its-neighbours");
    EXPECT_EQ(dealer, ">DLR=D7");
}

// The table of rare texts against a plain map given the same stores in the same order:
// texts at any tag in any order, overwritten, emptied (an empty text stays, not null),
// taken out by a null text, and stored from another text of the same table while it grows.
TEST(RecordFields, RareTextsReadBackWhatWasStoredUnderEachTag) {
    const int tags[] = {-5, -1, 15, 45, 78, 100, 191, 402, 418, 457, 463, 632, 1119, 2020,
                        3410, 3418};
    TRecordTexts table;
    std::map<int, QString> expected;
    quint32 seed = 7;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int step = 0; step < 3000; ++step) {
        const int tag = tags[next() % std::size(tags)];
        QString value;
        switch (next() % 5) {
            case 0:
                break;  // null: takes the tag out
            case 1:
                value = QLatin1String("");
                break;
            case 2:
                value = table.get(tags[next() % std::size(tags)]);  // one of its own
                break;
            default:
                value = QStringLiteral("v%1-%2").arg(tag).arg(step);
                break;
        }
        table.set(tag, value);
        if (value.isNull())
            expected.erase(tag);
        else
            expected[tag] = value;
        ASSERT_EQ(table.count(), int(expected.size())) << step;
        for (int t : tags) {
            const auto found = expected.find(t);
            const QString& got = table.get(t);
            ASSERT_EQ(got.isNull(), found == expected.end()) << step << " tag " << t;
            if (found != expected.end())
                ASSERT_EQ(got, found->second) << step << " tag " << t;
        }
        for (int i = 1; i < table.count(); ++i)
            ASSERT_LT(table.tagAt(i - 1), table.tagAt(i));
    }
}

// A copy of listed tags takes each listed tag's text from the source, or takes the tag out
// where the source has none, and leaves every other tag as it was; a clear takes the listed
// tags out, a set gives them one text. Against plain maps, over tables filled at random from one set of tags (lists with
// tags neither table holds, a tag twice, an empty text, an empty source or target).
TEST(RecordFields, RareTextsCopyAndClearOnlyTheListedTags) {
    const int tags[] = {-1, 15, 45, 78, 100, 402, 418, 457, 463, 1119, 2020, 3418};
    quint32 seed = 11;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    using Map = std::map<int, QString>;
    const auto fill = [&](TRecordTexts& table, Map& map, const char* who) {
        for (int tag : tags) {
            const unsigned pick = next() % 4;
            if (pick == 0)
                continue;
            const QString value = pick == 1 ? QLatin1String("") : QStringLiteral("%1-%2").arg(QLatin1String(who)).arg(tag);
            table.set(tag, value);
            map[tag] = value;
        }
    };
    const auto expectHolds = [&](const TRecordTexts& table, const Map& map, int round) {
        ASSERT_EQ(table.count(), int(map.size())) << round;
        for (int i = 1; i < table.count(); ++i)
            ASSERT_LT(table.tagAt(i - 1), table.tagAt(i)) << round;
        for (int tag : tags) {
            const auto found = map.find(tag);
            ASSERT_EQ(table.get(tag).isNull(), found == map.end()) << round << " tag " << tag;
            if (found != map.end())
                ASSERT_EQ(table.get(tag), found->second) << round << " tag " << tag;
        }
    };
    const std::initializer_list<int> lists[] = {
        {15, 45, 78, 418, 2020, 1119, 457}, {100, 402, 7, 463, 100}, {3418, -1}, {9, 10}, {},
        {-1, 15, 45, 78, 100, 402, 418, 457, 463, 1119, 2020, 3418},
        // In rising order, as the records keep theirs: walked beside the table.
        {45, 100, 100, 457, 3418}, {7, 15, 99, 402, 2020}, {-1, 78, 463}};
    for (int round = 0; round < 200; ++round) {
        TRecordTexts target, source;
        Map targetMap, sourceMap;
        if (round % 7 != 0)
            fill(target, targetMap, "t");
        if (round % 5 != 0)
            fill(source, sourceMap, "s");
        const std::initializer_list<int> listed = lists[next() % std::size(lists)];
        if (round % 4 == 0) {
            target.clearTags(listed);
            for (int tag : listed)
                targetMap.erase(tag);
        } else if (round % 4 == 1) {
            const QString value = round % 3 == 0 ? QString() : round % 3 == 1 ? QLatin1String("") : QStringLiteral("0");
            target.setTags(listed, value);
            for (int tag : listed) {
                if (value.isNull())
                    targetMap.erase(tag);
                else
                    targetMap[tag] = value;
            }
        } else {
            target.copyTags(source, listed);
            for (int tag : listed) {
                if (const auto found = sourceMap.find(tag); found != sourceMap.end())
                    targetMap[tag] = found->second;
                else
                    targetMap.erase(tag);
            }
        }
        expectHolds(target, targetMap, round);
        expectHolds(source, sourceMap, round);
        // The table still grows and shrinks as before after the pass.
        target.set(463, QStringLiteral("after"));
        targetMap[463] = QStringLiteral("after");
        target.set(15, QString());
        targetMap.erase(15);
        expectHolds(target, targetMap, round);
    }
}

// Each text that moved out of the order into its table of rare texts is cleared, set to
// "0" or kept by a reset, and copied or kept by an assign, exactly as its member was.
TEST(RecordFields, ResetAndAssignTreatEachRareTextAsItsMemberWas) {
    enum class AfterReset { Cleared, Zero, Kept };
    struct Case {
        const char* name;
        QString (*get)(const TzubOrder&);
        void (*set)(TzubOrder&, const QString&);
        AfterReset reset;
        bool copied;
    };
#define RARE(field, setter, reset, copied)                                \
    Case{#field, [](const TzubOrder& o) { return QString(o.field()); },   \
         [](TzubOrder& o, const QString& v) { o.setter(v); }, AfterReset::reset, copied}
    const Case cases[] = {
        RARE(symbolEng, setSymbolEng, Kept, false),
        RARE(symbolChi, setSymbolChi, Kept, false),
        RARE(symbolCurrency, setSymbolCurrency, Cleared, true),
        RARE(refNo, setRefNo, Cleared, true),
        RARE(counterParty, setCounterParty, Cleared, true),
        RARE(destination, setDestination, Cleared, true),
        RARE(runner, setRunner, Cleared, true),
        RARE(riskCtrlLevel, setRiskCtrlLevel, Cleared, true),
        RARE(lastModTime, setLastModTime, Cleared, true),
        RARE(shortSessionId, setShortSessionId, Cleared, true),
        RARE(gateway, setGateway, Cleared, true),
        RARE(systemRef, setSystemRef, Cleared, true),
        RARE(requestCommand, setRequestCommand, Cleared, true),
        RARE(appReason, setAppReason, Cleared, true),
        RARE(ccassFee, setCcassFee, Zero, true),
        RARE(commission, setCommission, Zero, true),
        RARE(stampDuty, setStampDuty, Zero, true),
        RARE(levy, setLevy, Zero, true),
        RARE(transactionCost, setTransactionCost, Zero, true),
        RARE(tradingFee, setTradingFee, Zero, true),
        RARE(tax, setTax, Zero, true),
        RARE(icLevy, setIcLevy, Zero, true),
        RARE(otherCharges, setOtherCharges, Kept, false),
        RARE(tag407, setTag407, Cleared, true),
        RARE(waveId, setWaveId, Cleared, true),
        RARE(approvalLimit, setApprovalLimit, Cleared, true),
        RARE(approvalId, setApprovalId, Cleared, true),
        RARE(rejectId, setRejectId, Cleared, true),
        RARE(lastUser, setLastUser, Cleared, true),
        RARE(customerType, setCustomerType, Kept, true),
        RARE(reqNum, setReqNum, Cleared, true),
        RARE(valueDate, setValueDate, Cleared, true),
        RARE(lastTrdNum, setLastTrdNum, Cleared, true),
        RARE(Last_MOD_Time, setLast_MOD_Time, Kept, false),
        RARE(orderDate, setOrderDate, Cleared, true),
        RARE(algoCommand, setAlgoCommand, Cleared, true),
        RARE(basketId, setBasketId, Cleared, true),
        RARE(sysRefName, setSysRefName, Cleared, true),
        RARE(sysRefValue, setSysRefValue, Cleared, true),
        RARE(desk, setDesk, Cleared, true),
        RARE(expiryDate, setExpiryDate, Cleared, true),
    };
#undef RARE
    TzubOrder reset, source, target, blankSource, blankTarget, emptySource, emptyTarget;
    for (const Case& c : cases) {
        c.set(emptySource, QStringLiteral(""));
        c.set(reset, QStringLiteral("r-") + QLatin1String(c.name));
        c.set(source, QStringLiteral("s-") + QLatin1String(c.name));
        c.set(target, QStringLiteral("t-") + QLatin1String(c.name));
        c.set(blankTarget, QStringLiteral("t-") + QLatin1String(c.name));
    }
    for (int i = 0; i < TzubOrder::kCalcFigures; ++i) {
        reset.setCalcFigure(i, QStringLiteral("r%1").arg(i));
        source.setCalcFigure(i, QStringLiteral("s%1").arg(i));
        target.setCalcFigure(i, QStringLiteral("t%1").arg(i));
    }
    reset.reset();
    target.assignNoMarket(source);
    blankTarget.assignNoMarket(blankSource);
    emptyTarget.assignNoMarket(emptySource);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        switch (c.reset) {
            case AfterReset::Cleared:
                EXPECT_TRUE(c.get(reset).isNull());
                break;
            case AfterReset::Zero:
                EXPECT_EQ(c.get(reset), "0");
                break;
            case AfterReset::Kept:
                EXPECT_EQ(c.get(reset), "r-" + name);
                break;
        }
        EXPECT_EQ(c.get(target), (c.copied ? "s-" : "t-") + name);
        // Copied from an order without it, the text is gone (null, as the member was); one
        // set empty arrives empty, not null.
        if (c.copied) {
            EXPECT_TRUE(c.get(blankTarget).isNull());
            EXPECT_TRUE(c.get(emptyTarget).isEmpty());
            EXPECT_FALSE(c.get(emptyTarget).isNull());
        } else {
            EXPECT_EQ(c.get(blankTarget), "t-" + name);
        }
    }
    for (int i = 0; i < TzubOrder::kCalcFigures; ++i) {
        EXPECT_EQ(reset.calcFigure(i), QStringLiteral("r%1").arg(i));
        EXPECT_EQ(target.calcFigure(i), QStringLiteral("t%1").arg(i));
    }

    // A reset and an assign in one step leave what the two steps leave: every text, figure
    // and field of the line, and what an assign does not write.
    std::vector<std::unique_ptr<TzubTrade>> trades;
    TzubOrder twoSteps, oneStep;
    source.symbol = QStringLiteral("00005");
    source.qty = 400;
    source.price1 = 1.5;
    source.extraAttrs = {QStringLiteral("DLR=A")};
    source.avgPrice = 61.2;
    for (TzubOrder* o : {&twoSteps, &oneStep}) {
        for (const Case& c : cases)
            c.set(*o, QStringLiteral("t-") + QLatin1String(c.name));
        for (int i = 0; i < TzubOrder::kCalcFigures; ++i)
            o->setCalcFigure(i, QStringLiteral("t%1").arg(i));
        o->symbol = QStringLiteral("00700");
        o->setNetProceeds(7);
        o->gtcOriginal = {QStringLiteral("g")};
        o->turnover = 9;
        o->changed = true;
        o->previousStatus = 2;
        auto trade = std::make_unique<TzubTrade>();
        trade->tradeNo = QStringLiteral("T1");
        o->addTrade(trade.get());
        trades.push_back(std::move(trade));
    }
    twoSteps.reset();
    twoSteps.assign(source);
    oneStep.resetAndAssign(source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.get(oneStep), c.get(twoSteps));
        EXPECT_EQ(c.get(oneStep).isNull(), c.get(twoSteps).isNull());
    }
    for (int i = 0; i < TzubOrder::kCalcFigures; ++i)
        EXPECT_EQ(oneStep.calcFigure(i), twoSteps.calcFigure(i));
    QString oneLine, twoLines;
    oneStep.AppendImageMessage(oneLine);
    twoSteps.AppendImageMessage(twoLines);
    EXPECT_EQ(oneLine, twoLines);
    EXPECT_EQ(oneStep.gtcOriginal, twoSteps.gtcOriginal);
    EXPECT_EQ(oneStep.turnover, 0);
    EXPECT_FALSE(oneStep.changed);
    EXPECT_EQ(oneStep.previousStatus, 0);
    EXPECT_EQ(oneStep.CalculateFillQty(), twoSteps.CalculateFillQty());
    EXPECT_EQ(oneStep.netProceeds(), twoSteps.netProceeds());
}

// The same for the trade's rare texts: an assign copies each, as it copied its member, but the
// symbol's two names, which stay the target's; a text the source lacks leaves the target
// without it, and a text set empty reads back empty, not null.
TEST(RecordFields, TradeAssignTreatsEachRareTextAsItsMemberWas) {
    struct Case {
        const char* name;
        const QString& (TzubTrade::*get)() const;
        void (TzubTrade::*set)(const QString&);
        bool copied;
    };
    const Case cases[] = {
        {"attrText", &TzubTrade::attrText, &TzubTrade::setAttrText, true},
        {"destination", &TzubTrade::destination, &TzubTrade::setDestination, true},
        {"extraText", &TzubTrade::extraText, &TzubTrade::setExtraText, true},
        {"tradeDate", &TzubTrade::tradeDate, &TzubTrade::setTradeDate, true},
        {"brokerId", &TzubTrade::brokerId, &TzubTrade::setBrokerId, true},
        {"runner", &TzubTrade::runner, &TzubTrade::setRunner, true},
        {"symbolEng", &TzubTrade::symbolEng, &TzubTrade::setSymbolEng, false},
        {"symbolChi", &TzubTrade::symbolChi, &TzubTrade::setSymbolChi, false},
    };
    TzubTrade source, target, blankSource, blankTarget, emptySource, emptyTarget;
    for (const Case& c : cases) {
        const QString name = QLatin1String(c.name);
        (source.*c.set)("s-" + name);
        (target.*c.set)("t-" + name);
        (blankTarget.*c.set)("t-" + name);
        (emptySource.*c.set)(QStringLiteral(""));
        EXPECT_TRUE((blankSource.*c.get)().isNull()) << c.name;  // never set
    }
    target.assign(source);
    blankTarget.assign(blankSource);
    emptyTarget.assign(emptySource);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        EXPECT_EQ((target.*c.get)(), (c.copied ? "s-" : "t-") + name);
        if (c.copied) {
            EXPECT_TRUE((blankTarget.*c.get)().isNull());
            EXPECT_TRUE((emptyTarget.*c.get)().isEmpty());
            EXPECT_FALSE((emptyTarget.*c.get)().isNull());
        } else {
            EXPECT_EQ((blankTarget.*c.get)(), "t-" + name);
            EXPECT_TRUE((emptyTarget.*c.get)().isNull());
        }
    }
}

// The figures kept in the records' blocks of figures: a reset zeroes those it zeroed and an
// assign copies those it copied, as when they were members; a record that never had one reads
// 0, and so does one whose figure was set back to 0.
TEST(RecordFields, ResetAndAssignTreatEachFigureAsItsMemberWas) {
    struct Case {
        const char* name;
        double (*get)(const TzubOrder&);
        void (*set)(TzubOrder&, double);
        bool reset;  // zeroed by a reset
        bool copied;
    };
#define FIGURE(field, setter, reset, copied)                                              \
    Case{#field, [](const TzubOrder& o) { return double(o.field()); },                     \
         [](TzubOrder& o, double v) { o.setter(decltype(o.field())(v)); }, reset, copied}
#define ALLOCATION(i)                                                                    \
    Case{"tag1105(" #i ")", [](const TzubOrder& o) { return o.tag1105(i); },                \
         [](TzubOrder& o, double v) { o.setTag1105(i, v); }, true, true}
    const Case cases[] = {
        FIGURE(price3, setPrice3, true, true),
        FIGURE(price4, setPrice4, true, true),
        ALLOCATION(0),
        ALLOCATION(1),
        ALLOCATION(2),
        ALLOCATION(3),
        FIGURE(cmpTradedQty, setCmpTradedQty, false, false),
        FIGURE(cmpTradedAvgPrice, setCmpTradedAvgPrice, false, false),
        FIGURE(cmpFillState, setCmpFillState, false, false),
        FIGURE(creditChange, setCreditChange, true, true),
        FIGURE(tag71, setTag71, true, true),
        FIGURE(netProceeds, setNetProceeds, true, true),
        FIGURE(approvalChange, setApprovalChange, true, true),
        FIGURE(latency1003, setLatency1003, true, true),
        FIGURE(latency1004, setLatency1004, true, true),
    };
#undef FIGURE
#undef ALLOCATION
    TzubOrder reset, source, target, blankSource, blankTarget, setBack;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(c.get(blankSource), 0) << c.name;
        c.set(reset, 10 + double(i));
        c.set(source, 20 + double(i));
        c.set(target, 30 + double(i));
        c.set(blankTarget, 30 + double(i));
        c.set(setBack, 40 + double(i));
        c.set(setBack, 0);
    }
    reset.reset();
    target.assignNoMarket(source);
    blankTarget.assignNoMarket(blankSource);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.get(reset), c.reset ? 0 : 10 + double(i));
        EXPECT_EQ(c.get(target), (c.copied ? 20 : 30) + double(i));
        EXPECT_EQ(c.get(blankTarget), c.copied ? 0 : 30 + double(i));
        EXPECT_EQ(c.get(setBack), 0);
    }
}

namespace {

// The pairs of a line as the line reader cut them before the records walked their lines
// themselves: fields split at "|" (a "|" after a lead byte of the Far-East code page is
// none), the first word skipped, a tag that is not a whole number passed over.
QStringList pairsAsTheLineReaderCuts(const QByteArray& line) {
    QStringList out;
    LineParser parser(QByteArrayView(line), '|', true);
    QByteArrayView field, tag, value;
    if (!parser.Next(field))
        return out;
    while (parser.Next(tag) && parser.Next(value)) {
        int id = 0;
        if (!RecordTagToInt(rt::ansiToString(tag.toByteArray()), id))
            continue;
        out << QString::number(id) + QLatin1Char('=') + rt::ansiToString(value.toByteArray());
    }
    return out;
}

QStringList pairsAsTheRecordsWalk(const QByteArray& line) {
    QStringList out;
    ForEachRecordField(line, false, [&out](const RecordField& f) {
        out << QString::number(f.tag()) + QLatin1Char('=') + f.text();
    });
    return out;
}

class CodePageScope {
public:
    explicit CodePageScope(int codePage) : m_saved(rt::ansiCodePage()) {
        rt::setAnsiCodePage(codePage);
    }
    ~CodePageScope() { rt::setAnsiCodePage(m_saved); }

private:
    int m_saved;
};

}  // namespace

// The records cut their lines where they lie, eight bytes at a time; every line must give the
// pairs the line reader gave, on a Far-East code page (where a byte above 0x80 takes the next
// with it, whatever it is) and on a Western one: hand-picked lines for the ends of a line and
// of an eight-byte word, then random lines over the bytes that matter.
TEST(RecordFields, PairsCutAsTheLineReaderCutsThem) {
    std::vector<QByteArray> lines = {
        "", "K", "K|", "K||", "K|||", "|1|a|", "K|1", "K|1|", "K|1|a", "K|1|a|2",
        "K|1|a|2|", "K|12345678|abcdefgh|123456789|abcdefghi|1234567890|x|",
        "K|10|abcdefg|11|abcdefgh|12|abcdefghijklmnopq|",
        "K|10|\xa4", "K|10|\xa4|", "K|10|\xa4|11|b|", "K|10|ab\xa4|11|b|",
        "K|10|abcdefg\xa4|11|b|", "K|10|abcdefgh\xa4||11|b|", "K|10|\x80|11|b|",
        "K|10|\x80\x7c|11|", "\xa4|10|a|", "K\xa4|10|a|", "K|1\xa4|a|10|b|",
        "K|\xa4|a|10|b|", "K|10|\xff\xff\xff|", "K|0007|a|-3|b| 4|c|+5|d|",
    };
    quint32 seed = 85;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    const char alphabet[] = {'|', '|', '|', '1', '0', '7', '9', 'a', ' ', '-',
                             '\x80', '\xa4', '\xff', '\x7c'};
    for (int i = 0; i < 3000; ++i) {
        QByteArray line = "K|";
        const int n = int(next() % 40);
        for (int j = 0; j < n; ++j)
            line += alphabet[next() % sizeof alphabet];
        lines.push_back(line);
    }
    for (int codePage : {950, 1252}) {
        CodePageScope scope(codePage);
        for (const QByteArray& line : lines) {
            SCOPED_TRACE(codePage);
            SCOPED_TRACE(line.toHex().toStdString());
            ASSERT_EQ(pairsAsTheRecordsWalk(line), pairsAsTheLineReaderCuts(line));
        }
    }
}

// A line's texts hold its block through one count raised once when the block is made and
// lowered by the part left unused once the line is read: after the line the count is the
// number of texts sharing the block, however many the line kept (more than the count was
// raised by, too), however many it dropped on the way (a repeated tag), and the last text
// left frees it.
TEST(RecordFields, BlockCountsEachTextThatSharesIt) {
    const auto block = [](const QString& text) {
        return const_cast<QString&>(text).data_ptr().d_ptr();
    };
    const auto refs = [&block](const QString& text) { return block(text)->ref_.loadRelaxed(); };
    // Five texts besides the items are taken; the count was raised by 48.
    for (int items : {1, 42, 43, 44, 120}) {
        SCOPED_TRACE(items);
        QByteArray line = "O|10|first|10|C001|13|again|13|dealer1|487|";
        for (int i = 0; i < items; ++i)
            line += (i ? "," : "") + QByteArray("K") + QByteArray::number(i) + "=v";
        line += "|20|SEHK|";
        auto order = TzubOrder::CreateFromCommand(line);
        ASSERT_EQ(order->extraAttrs.size(), items);
        // account, user, exchange and the items; the first account and user are gone.
        EXPECT_EQ(refs(order->account), 3 + items);
        for (const QString* text : {&order->user, &order->exchange, &order->extraAttrs.back()})
            EXPECT_EQ(block(*text), block(order->account));
        QString last = order->extraAttrs.back();
        QString exchange = order->exchange;
        order.reset();
        EXPECT_EQ(refs(last), 2);
        exchange.clear();
        EXPECT_EQ(refs(last), 1);
        EXPECT_EQ(last, "K" + QString::number(items - 1) + "=v");
    }
}
