#pragma once

#include "DateTimeList.h"
#include "Dividend.h"
#include "FRate.h"

#include "rtSysUtils.h"

#include <QChar>
#include <QString>

#include <functional>
#include <memory>

namespace Ostwel {

enum udt_style_type : unsigned char { european = 0, american = 1, capped = 2 };
enum udt_callPut_type : unsigned char { opCall = 0, opPut = 1, opUnknown = 2 };
enum udt_calcMode_type : unsigned char { opCalcValue = 0, opCalcImpVol = 1 };

// errorCode values of the analyser's own, besides 0, the library's result codes and 1 to 3
// for a caught math error: they are negative so that no library result can be taken for them.
constexpr int kErrorNoLibrary = -1;        // the pricing library could not be bound
constexpr int kErrorNoImpliedVol = -2;     // no volatility reproduces the option price
constexpr int kErrorOtherException = -3;   // any other exception while building or calling

// An option's terms and the time to its expiry.
class TCustomOption {
public:
    TCustomOption();
    virtual ~TCustomOption();
    TCustomOption(const TCustomOption&) = delete;
    TCustomOption& operator=(const TCustomOption&) = delete;

    virtual rt::TDateTime getExpiration() const;
    virtual void setExpiration(rt::TDateTime date);
    virtual rt::TDateTime getSettlement() const;
    virtual void setSettlement(rt::TDateTime date);

    // The date conventions the option frames read and write dates with ("/" and
    // "yyyy/mm/dd"), passed to each conversion: the process's own settings never change.
    rt::TFormatSettings dateSettings() const;

    udt_style_type style = european;
    udt_callPut_type callPut = opCall;
    double optionPrice = 0;
    double strike = 0;
    double underlierPrice = 0;
    std::unique_ptr<udt_TimeRemaining> remaining;
    double volatility = 0;
    double delta = 0;
    double theta = 0, gamma = 0, vega = 0, rho = 0;  // not computed
    QChar dateSeparator = QLatin1Char('/');
    QString dateFormat = QStringLiteral("yyyy/mm/dd");
    QChar savedDateSeparator;
    QString savedDateFormat;
    bool debugMode = false;
};

// Values an option, or finds its implied volatility, through the pricing library.
class TOptionAnalyer : public TCustomOption {
public:
    TOptionAnalyer();
    ~TOptionAnalyer() override;

    // The implied volatility of optionPrice when valuesReady, else volatility unchanged.
    virtual double computeImpVol();
    // The value at volatility when valuesReady, else the strike unchanged.
    virtual double computeOptionPrice();
    virtual int Option_Calculator(const QString& text);
    virtual double getDelta() const { return delta; }
    virtual double getTheta() const { return theta; }
    virtual double getGamma() const { return gamma; }
    virtual double getVega() const { return vega; }
    virtual double getRho() const { return rho; }

    void reset();
    void reset_error();
    double findOptionPrice(double vol);
    double findImpvol(double price);

    bool valuesReady = false;
    int nPeriod = 40;
    double accuracy = 1e-9;
    int maxIter = 40;
    int calcMethod = 0;
    TRate discountRate;
    TRate underlyingRate;
    TDivRate dividendRate;
    int errorCode = 0;
    QString errorText;

private:
    struct Schedules;
    void buildSchedules(Schedules& s, bool zeroPointForEmptyRates) const;
    void trace(const char* label, double value) const;
    void trace(const char* line) const;
    void failWith(int code, const QString& text);
    // Runs one find operation's body, turning what it throws into errorCode and errorText.
    void guarded(bool solving, const std::function<void()>& body);
};

// The analyser the option calculator frame creates.
class TOption : public TOptionAnalyer {
public:
    TOption();
};

}  // namespace Ostwel
