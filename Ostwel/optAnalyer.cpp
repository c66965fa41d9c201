#include "optAnalyer.h"

#include "CabrosyINT.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>

namespace Ostwel {

TCustomOption::TCustomOption() : remaining(std::make_unique<udt_TimeRemaining>()) {}

TCustomOption::~TCustomOption() = default;

rt::TDateTime TCustomOption::getExpiration() const {
    return remaining->expiration;
}

void TCustomOption::setExpiration(rt::TDateTime date) {
    remaining->expiration = date;
    remaining->time_calc();
}

rt::TDateTime TCustomOption::getSettlement() const {
    return remaining->settlement;
}

void TCustomOption::setSettlement(rt::TDateTime date) {
    remaining->settlement = date;
    remaining->time_calc();
}

rt::TFormatSettings TCustomOption::dateSettings() const {
    rt::TFormatSettings fs = rt::DefaultFormatSettings();
    fs.DateSeparator = dateSeparator;
    fs.ShortDateFormat = dateFormat;
    return fs;
}

struct TOptionAnalyer::Schedules {
    RateListBuffer dividends, rates, discounts;
};

TOptionAnalyer::TOptionAnalyer() {
    reset();
}

TOptionAnalyer::~TOptionAnalyer() = default;

void TOptionAnalyer::reset() {
    nPeriod = 40;
    accuracy = 1e-9;
    maxIter = 40;
    style = european;
    callPut = opCall;
    remaining->settlement = rt::Date();
    remaining->expiration = remaining->settlement;
    remaining->holidaysInYear = 0;
    remaining->holidaysToExpiry = 0;
    remaining->time_calc();
    volatility = 0;
    strike = 0;
    underlierPrice = 0;
    discountRate.setRateSize(0);
    underlyingRate.setRateSize(0);
    dividendRate.setDivElements(0);
    debugMode = false;
}

void TOptionAnalyer::reset_error() {
    errorCode = 0;
    errorText.clear();
}

double TOptionAnalyer::computeImpVol() {
    if (valuesReady)
        findImpvol(optionPrice);
    return volatility;
}

double TOptionAnalyer::computeOptionPrice() {
    if (valuesReady)
        return findOptionPrice(volatility);
    return strike;
}

int TOptionAnalyer::Option_Calculator(const QString& text) {
    (void)text;
    calcMethod = style;
    return 10;
}

void TOptionAnalyer::trace(const char* label, double value) const {
    if (!debugMode)
        return;
    std::printf("%s%s\n", label, rt::FloatToStr(value).toLatin1().constData());
    std::fflush(stdout);
}

void TOptionAnalyer::trace(const char* line) const {
    if (!debugMode)
        return;
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void TOptionAnalyer::buildSchedules(Schedules& s, bool zeroPointForEmptyRates) const {
    // Dividends paid before the valuation date are gone; the rest go in schedule order, as
    // years from the valuation date on a 365-day year.
    trace("================Dividend Rate ");
    const rt::TDateTime settlement = remaining->settlement;
    const int dividends = std::min<int>(dividendRate.list.count, dividendRate.list.items.size());
    for (int i = 0; i < dividends; ++i) {
        const DividendPoint& d = dividendRate.list.items[i];
        if (d.exDate < settlement)
            continue;
        trace("Date ", d.exDate);
        trace("Amount ", d.amount);
        s.dividends.add((d.exDate - settlement) / 365, d.amount);
    }
    s.dividends.finish(true);
    auto rates = [&](const TRate& schedule, RateListBuffer& out) {
        const int n = std::min<int>(schedule.list.count, schedule.list.items.size());
        for (int i = 0; i < n; ++i) {
            const RatePoint& p = schedule.list.items[i];
            trace("term ", p.term);
            trace("rate ", p.rate);
            out.add(p.term, p.rate);
        }
        out.finish(zeroPointForEmptyRates);
    };
    rates(underlyingRate, s.rates);
    trace("================Discount Rate");
    rates(discountRate, s.discounts);
}

void TOptionAnalyer::failWith(int code, const QString& text) {
    errorCode = code;
    errorText = text;
    volatility = 0;
    delta = 0;
}

void TOptionAnalyer::guarded(bool solving, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::overflow_error&) {
        failWith(2, QStringLiteral("Overflow"));
    } catch (const std::range_error&) {
        failWith(3, QStringLiteral("MathError"));
    } catch (const std::underflow_error&) {
        failWith(3, QStringLiteral("MathError"));
    } catch (const std::domain_error&) {
        failWith(3, QStringLiteral("MathError"));
    } catch (const std::exception& e) {
        if (!solving) {
            failWith(kErrorOtherException, QString::fromLocal8Bit(e.what()));
            return;
        }
        if (debugMode) {
            std::printf("%s\n", e.what());
            std::fflush(stdout);
        }
        failWith(kErrorOtherException, QStringLiteral("Dll Call Fault"));
    }
}

double TOptionAnalyer::findOptionPrice(double vol) {
    reset_error();
    guarded(false, [&] {
        Schedules s;
        buildSchedules(s, false);
        volatility = vol;
        const double years = remaining->timeRemain;
        if (years > 0) {
            CabrosyINT& library = CabrosyINT::instance();
            if (!library.bound()) {
                failWith(kErrorNoLibrary, library.error());
                return;
            }
            errorCode = library.GetOptionPrice(
                underlierPrice, strike, &optionPrice, years, style, nPeriod, callPut, maxIter,
                accuracy, &s.dividends.record, &s.rates.record, &s.discounts.record, volatility,
                &delta);
        } else if (callPut == opCall || callPut == opPut) {
            // At expiry the option is worth what exercising it brings.
            optionPrice = callPut == opCall ? std::max(0.0, underlierPrice - strike)
                                            : std::max(0.0, strike - underlierPrice);
            delta = optionPrice > 0 ? (callPut == opCall ? 1 : -1) : 0;
        }
    });
    return optionPrice;
}

double TOptionAnalyer::findImpvol(double price) {
    // The frames work with "/" and "yyyy/mm/dd"; they pass these settings to each conversion
    // (dateSettings) instead of changing the process's, which other views format with.
    savedDateSeparator = rt::DefaultFormatSettings().DateSeparator;
    savedDateFormat = rt::DefaultFormatSettings().ShortDateFormat;
    dateSeparator = QLatin1Char('/');
    dateFormat = QStringLiteral("yyyy/mm/dd");
    reset_error();
    guarded(true, [&] {
        Schedules s;
        buildSchedules(s, true);
        optionPrice = price;
        const double years = remaining->timeRemain;
        trace("computing...");
        trace("underlier price = ", underlierPrice);
        trace("strike = ", strike);
        trace("execute price = ", optionPrice);
        trace("time remain = ", years);
        trace("style = ", style);
        trace("Nperiod = ", nPeriod);
        trace("call put = ", callPut);
        trace("Date Diff = ", remaining->expiration - remaining->settlement);
        trace("Call Dll ....");
        CabrosyINT& library = CabrosyINT::instance();
        if (!library.bound()) {
            failWith(kErrorNoLibrary, library.error());
            return;
        }
        errorCode = library.Cabrosyulator(underlierPrice, strike, optionPrice, years, style,
                                          nPeriod, callPut, maxIter, accuracy,
                                          &s.dividends.record, &s.rates.record,
                                          &s.discounts.record, &volatility, &delta);
        trace("Imp Vol = ", volatility);
        trace("complete...");
        if (errorCode == 0 && volatility == -1) {
            // -1 stays: it is how the frame knows no volatility was found.
            errorCode = kErrorNoImpliedVol;
            errorText = QStringLiteral("No implied volatility");
            delta = 0;
        }
    });
    return volatility;
}

TOption::TOption() {
    reset();
}

}  // namespace Ostwel
