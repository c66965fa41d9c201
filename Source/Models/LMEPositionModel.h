#pragma once

#include "ChangeNotifier.h"

#include <QPair>
#include <QString>
#include <QVector>

class TPortfolioClass;
class TPortfolioList;
class TPositionDataClass;
class TsubItem;

// One row of an LME grid: the long and short sides of one prompt symbol (or of the total)
// summed over accounts, each side with its average price.
class TDisplayData {
public:
    QString Symbol;
    double LongQty = 0, AvgLong = 0;
    double ShortQty = 0, AvgShort = 0;  // ShortQty is a positive number

    double Net() const { return LongQty - ShortQty; }
    void Reset() { LongQty = AvgLong = ShortQty = AvgShort = 0; }
};

// The accounts holding one symbol: account id with its combined position, which belongs to
// the portfolio model.
using TLMEAccountPositions = QVector<QPair<QString, TPositionDataClass*>>;

// How the server names a prompt in the symbol's static data (attribute 1506).
enum class TLMEPromptType { Ordinary, Tom, Cash, ThreeMonths };

// The LME positions by prompt: reads each prompt symbol's positions over the accounts from
// the portfolio model and keeps nothing of its own. One per program; it tells its listeners
// when the portfolio model's beginning-of-day rows change.
class TLMEPositionModel {
public:
    // Registers with the portfolio model and asks it once for every account's BOD rows; a
    // portfolio model installed later (a later session's) is followed the same way as the
    // next view holds the accounts or listens.
    explicit TLMEPositionModel(TPortfolioList* portfolios = nullptr);
    ~TLMEPositionModel();
    TLMEPositionModel(const TLMEPositionModel&) = delete;
    TLMEPositionModel& operator=(const TLMEPositionModel&) = delete;

    static TLMEPositionModel& GetInstance();
    static void ResetInstance();

    // The accounts holding the symbol: every portfolio (of the user when given, compared
    // case-sensitively) or only the given account's; empty when that account has no
    // portfolio.
    TLMEAccountPositions GetPositions(const QString& symbol, const QString& user,
                                      const QString& account) const;
    // The rows summed into the display record, which is not reset first.
    void Aggregate(TDisplayData& data, const TLMEAccountPositions& positions) const;

    // Every account's records reach its portfolio while a view sums them: the portfolio
    // model parks the records of accounts nobody selected otherwise. One call each way.
    void HoldAllAccounts();
    void ReleaseAllAccounts();

    [[nodiscard]] TNotifyHandle RegisterCallback(TChangeNotifyEvent callback, TObjectRef owner);
    void RemoveCallback(TObjectRef owner);
    void OnBODPortfolioChange();

    // Adds one account's position to the record: today's bought and sold sides plus its BOD
    // row (a quantity within 1e-6 of zero is none).
    static void AddPosition(TDisplayData& data, const TPositionDataClass* position,
                            const TPositionDataClass* bod);
    // (R - avgL) x L x C + (avgS - R) x S x C.
    static double ProfitLoss(const TDisplayData& data, double reference, double contractSize);

private:
    TPortfolioList* portfolios() const;
    void follow();

    TPortfolioList* m_portfolios;
    TPortfolioList* m_held = nullptr;  // the list asked to calculate every account
    int m_holds = 0;
    TChangeNotifier m_notifier;
    TPortfolioList* m_followed = nullptr;  // the list m_bodHandle listens on
    TNotifyHandle m_bodHandle;
};

// The prompt rules of the LME views, read from a symbol's static data.
namespace lme {
// Last price when it is a number of magnitude at least 1e-8, else the previous close when
// not zero, else the mid of bid and ask when both are set, else 0.
double GetSymbolReferencePrice(const TsubItem* item);
// Attribute 504 when it reads as a number, else 1.
double ContractSize(const TsubItem* item);
// Attribute 29 as sent; without it, the symbol's last six characters (symbols longer than
// six) give, when they are six digits YYMMDD, "20YY/MM/DD"; else empty.
QString PromptDate(const QString& symbol, const QString& attr29);
QString PromptDate(const QString& symbol, const TsubItem* item);
// Attribute 1506 trimmed: "1" Tom, "2" Cash, "3" three months.
TLMEPromptType PromptType(const QString& attr1506);
// The prompt column's text: "Tom", "Cash", "3Months" or the prompt date.
QString PromptLabel(TLMEPromptType type, const QString& promptDate);
// Symbols ending in "3M" (any case) are the rolling three-month code and never a row.
bool IsThreeMonthCode(const QString& symbol);
// The whole-day number of a prompt date, read as yyyy/mm/dd, else mm/dd/yyyy, else 0.
int PromptDay(const QString& promptDate);
}  // namespace lme
