// The customer trade register's body: groups of currency and account with their subtotals,
// and the overall totals in the base currency, worked out here from the trades.
#include "TradeRegisterReport.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

TTradeRegisterReportRecord trade(const char* currency, const char* account, int side, double price, double qty,
                                 const char* exchange = "SEHK") {
    TTradeRegisterReportRecord r;
    r.Currency = currency;
    r.Account = account;
    r.Side = side;
    r.ExePrice = price;
    r.ExeQty = qty;
    r.Exchange = exchange;
    r.Symbol = "00005";
    return r;
}

// The label of each line (its first cell without quotes and tab); "" for an empty line and
// "<detail>" for a trade.
QStringList labels(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines) {
        if (line.isEmpty())
            out << "";
        else if (line.count(u',') > 2)
            out << "<detail>";
        else
            out << line.section(u',', 0, 0).remove(u'"').remove(u'\t') + "=" + line.section(u',', 1).remove(u'"');
    }
    return out;
}

TEST(TradeRegister, GroupsTheirSubtotalsAndTheOverallInTheBaseCurrency) {
    const QList<TTradeRegisterReportRecord> rows = {
        trade("HKD", "A1", 0, 10, 100),    // buys only: 1000
        trade("HKD", "A1", 0, 20, 10),     //            200
        trade("HKD", "A2", 1, 5, 100),     // starts with a sell: 500
        trade("HKD", "A2", 1, 1, 1, "MANU"),  // never counts
        trade("USD", "A2", 0, 2, 50),      // 100 USD at 7.8
        trade("USD", "A2", 1, 3, 10),      // 30 USD
    };
    kx2test::LogCapture log;
    const auto rate = [](const QString& currency, double& r) {
        if (currency != "USD")
            return false;
        r = 7.8;
        return true;
    };
    const QStringList lines = TradeRegister::WriteBody(rows, "HKD", rate);
    const double overallB = 1200 + 100 * 7.8, overallS = 500 + 30 * 7.8;
    EXPECT_EQ(labels(lines),
              (QStringList{"<detail>", "<detail>", "Total B=1200.00", "Total S=.00", "Trade Amt=1200.00",
                           "Net Amt=-1200.00", "",
                           "Total B=.00", "<detail>", "Total S=500.00", "Trade Amt=500.00", "Net Amt=500.00", "",
                           "<detail>", "Total B=100.00", "<detail>", "Total S=30.00", "Trade Amt=130.00",
                           "Net Amt=-70.00", "",
                           "Overall Total B(HKD)=" + TradeRegister::TotalText(overallB),
                           "Overall Total S(HKD)=" + TradeRegister::TotalText(overallS),
                           "Overall Trade Amt(HKD)=" + TradeRegister::TotalText(overallB + overallS),
                           "Overall Net Amt(HKD)=" + TradeRegister::TotalText(overallS - overallB)}));
    // A currency without a known rate counts at 1 and is logged.
    TradeRegister::WriteBody({trade("JPY", "A1", 0, 1, 1)}, "HKD", rate);
    bool logged = false;
    for (const QString& t : log.texts())
        logged = logged || t.contains("FX Rate of JPY not found");
    EXPECT_TRUE(logged);
    EXPECT_TRUE(TradeRegister::WriteBody({}, "HKD", rate).isEmpty());
}

TEST(TradeRegister, CellsAreQuotedAndTotalsWrittenWithoutLeadingZero) {
    TTradeRegisterReportRecord r = trade("HKD", "A1", 1, 61.5, 400);
    r.AccountName = "Chan \"Big\" Tai, Man";
    const QString line = TradeRegister::DetailLine(r);
    EXPECT_TRUE(line.startsWith("\"\tHKD\",\"\tA1\",\"\tChan \"\"Big\"\" Tai, Man\",\"\t00005\","));
    EXPECT_TRUE(line.contains(",\"\tS\",\"61.5\",\"400\",\"24600\","));
    r.Side = 2;
    EXPECT_EQ(TradeRegister::DetailLine(r), "");
    struct {
        double value;
        const char* text;
    } totals[] = {{0, ".00"}, {1234.5, "1234.50"}, {-0.5, "-.50"}, {1234567.891, "1234567.89"}};
    for (const auto& c : totals)
        EXPECT_EQ(TradeRegister::TotalText(c.value), c.text) << c.value;
}

// A future's or an option's trade is worth its contracts' value (price x quantity x contract
// size), in its detail line and in every total it reaches; a contract whose size is not known
// leaves its value and the totals that would lack it empty rather than passing for complete.
TEST(TradeRegister, ADerivativesTradeValueCountsItsContractSize) {
    TTradeRegisterReportRecord future = trade("HKD", "A1", 0, 19810, 2, "HKFE");
    future.Symbol = "HSIZ4";
    future.Size = 50;
    TTradeRegisterReportRecord option = trade("HKD", "A1", 1, 161, 3, "HKFE");
    option.Symbol = "HHI6860L6";
    option.Size = 50;
    const auto cellsOf = [](const QString& line) { return line.split("\",\""); };
    EXPECT_EQ(cellsOf(TradeRegister::DetailLine(future)).value(9), "1981000");
    const QStringList lines = TradeRegister::WriteBody({future, option}, "HKD", {});
    EXPECT_EQ(labels(lines).mid(1, 5),
              (QStringList{"Total B=1981000.00", "<detail>", "Total S=24150.00",
                           "Trade Amt=2005150.00", "Net Amt=-1956850.00"}));
    EXPECT_EQ(labels(lines).mid(7, 2),
              (QStringList{"Overall Total B(HKD)=1981000.00", "Overall Total S(HKD)=24150.00"}));
    TTradeRegisterReportRecord unknown = future;
    unknown.Size = 0;
    EXPECT_EQ(cellsOf(TradeRegister::DetailLine(unknown)).value(9), "");
    const QStringList withUnknown = labels(TradeRegister::WriteBody({unknown, option}, "HKD", {}));
    EXPECT_EQ(withUnknown.value(1), "Total B=");
    EXPECT_EQ(withUnknown.value(7), "Overall Total B(HKD)=");
    EXPECT_EQ(withUnknown.value(8), "Overall Total S(HKD)=24150.00");
}

}  // namespace
