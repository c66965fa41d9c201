#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class TexchOrder;
class TsubItem;
class TzubOrder;
class TzubTrade;
class TzubSEHKManuTrade;

// Every display text of a number: prices at the symbol's tick precision or price factor or
// as bond fractions, average prices with the broker's rounding modes, amounts, quantities,
// rates, abbreviated volumes, dates, and the read-only fields of the order and trade
// records. Numbers always show "," for thousands and "." as the decimal point; rounding
// works on the decimal text of the scaled value, so 1.005 rounds to 1.01 as a reader
// expects. One shared instance serves most callers; views with their own average-price
// settings make their own.
class TFormatter {
public:
    // Value kinds of FormatValue and FormatSymbolValue.
    enum Kind {
        kPrice = 0,
        kAvgPrice = 1,
        kAmount = 2,
        kQuantity = 3,
        kTwoDecimals = 4,
        kRate = 5,
        kInteger = 6,
        kTickPrice = 7,
        kProfileAvgPrice = 8,
    };
    // Option flags of FormatSymbolValue.
    static constexpr int kBuySide = 0x08;
    static constexpr int kMinimumDecimals = 0x10;
    static constexpr int kProfilePrecision = 0x20;

    // Reads "BondPriceDenominator" and "DenominatorModeValue" of the user's preferences.
    TFormatter();

    // The shared formatter, made on first use.
    static TFormatter& GetInstance();
    static void ResetInstance();

    int AvgPricePrecision = 6;  // below 0: the symbol's tick precision and AvgPriceMode apply
    int AvgPriceMode = 0;
    int BondPriceDenominator = -1;
    int DenominatorModeValue = 0;

    // --- generic numbers ---
    // Precision -1 shows up to seven decimals; with `minimum` a precision of 1 to 7 is a
    // minimum and up to eight decimals are shown. Trimmed texts drop trailing zeros and
    // pad to a decimal column of three.
    static QString FormatNumber(int precision, bool trim, double value, bool minimum = false);
    static QString FormatNumberPadded(int precision, bool trim, double value, int padWidth);
    static QString FormatNumberText(const QString& text, int precision);
    // The widest text an amount of the precision shows ("-999,999,999,999.99" at two places):
    // a total sized to it holds whatever figure a busy day brings, not only today's.
    static QString WidestAmount(int precision);
    static QString FormatFloatAligned(double value);
    // FormatFloatAligned without the spaces that align its decimal column.
    static QString FormatFloatPlain(double value);
    static QString FormatTruncated(int precision, double value);
    static QString FormatRoundedUp(int precision, double value);
    static QString FormatAvgPrice(int mode, int precision, bool buy, double value);
    static QString FormatQuantity(qint64 value);
    static QString FormatQuantityText(const QString& text);
    static QString FormatAbbreviated(qint64 value);
    // Keeps only "0123456789.-" and converts the rest; raises rt::EConvertError when that is
    // no number. An empty text gives 0.
    static double ExtractNumber(const QString& text);
    // Drops ",", trims and converts; 0 when that fails.
    static int ParseQuantity(const QString& text);

    // --- by kind and symbol ---
    QString FormatValue(int kind, double value) const;
    // `modePlusOne` is 0 for values that are not average prices, else AvgPriceMode + 1.
    QString FormatSymbolValue(const QString& symbol, int kind, int flags, int modePlusOne,
                              double value) const;
    QString FormatSymbolNumber(const QString& symbol, int modePlusOne, int flags, int precision,
                               double value) const;

    // --- symbol prices with an explicit denominator (-1: none) ---
    QString FormatSymbolPricePadded(const QString& symbol, int precision, double value, bool trim,
                                    int padWidth, int denominator, bool bondWanted) const;
    QString FormatSymbolPriceText(const QString& symbol, const QString& priceText, int precision,
                                  int denominator, bool bondWanted) const;
    QString FormatSymbolPrice(const QString& symbol, int precision, double value, bool trim,
                              int denominator, bool bondWanted) const;
    QString FormatSymbolPriceAligned(const QString& symbol, double value, int denominator,
                                     bool bondWanted) const;
    QString FormatSymbolAvgPrice(const QString& symbol, int mode, int precision, bool buy,
                                 double value, int denominator, bool bondWanted) const;

    // --- dates and times (runtime date-time numbers) ---
    static QString FormatDateSlash(double date);
    // "yyyy/mm/dd"; raises rt::EConvertError for a text without all three parts, a part that
    // is no number or a date that does not exist.
    static double ParseDateSlash(const QString& text);
    static QString FormatDateDash(double date);
    static QString FormatDateTimeDash(double date);
    static QString FormatTimeOfDay(double date);

    // --- read-only record fields (names starting with R, any case) ---
    virtual ~TFormatter() = default;
    virtual QString FormatPropertyText(TexchOrder* record, const QString& name) const;
    virtual QString FormatPropertyPlain(TexchOrder* record, const QString& name) const;
    virtual QString FormatPropertyByPrecision(TexchOrder* record, const QString& name) const;
    virtual QString FormatOrderField(TzubOrder* order, const QString& name) const;
    virtual QString FormatExchOrderField(TexchOrder* order, const QString& name) const;
    virtual QString FormatTradeField(TzubTrade* trade, const QString& name) const;
    // By the record's exact class; other classes give an empty text.
    virtual QString FormatRecordField(TexchOrder* record, const QString& name) const;
    QString FormatTradeRecordField(TzubTrade* record, const QString& name) const;
    QString FormatManualTradeField(TzubSEHKManuTrade* trade, const QString& name) const;
    QString FormatTradePropertyText(TzubTrade* trade, const QString& name) const;

    // The kind of a property value: 0 none, else the variant's type id.
    static int GetPropertyKind(const QVariant& value);

private:
    enum class Style { Text, Plain, ByPrecision };
    using Getter = std::function<QVariant(const QString&)>;
    QString formatProperty(const Getter& get, const QString& name, Style style) const;
    // The bond denominator of the symbol, 0 when its prices are not shown as fractions;
    // `override` replaces the preference denominator when not -1.
    int bondDenominator(const QString& symbol, int override, bool consultStatic) const;
    double factored(const QString& symbol, double value) const;
    QString symbolNumber(const TsubItem* item, const QString& symbol, int modePlusOne, int flags,
                         int precision, double value) const;
};

// A quantity at the user's precision; with trimZeros a fraction loses its trailing zeros.
QString FormatAccountQty(double value, int precision, bool trimZeros);
