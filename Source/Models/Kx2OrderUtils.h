#pragma once

#include "rtDateUtils.h"

#include <QList>
#include <QString>

class QSqlQuery;
#include <QStringList>
class TAttrObject;
class TzubOrder;
class TZUBOrderBaseList;

// Shared routines that turn static market data, order flag words, account identifiers and
// position quantities into the small answers tickets, order books and position views need.

// Symbols.
void IsValidSymbol(const QString& symbol, QString& out);
void GetSeries(const QString& symbol, const TAttrObject* item, QString& out);
double GetPrice(const QString& symbol);
bool IsStockOption(const QString& symbol);

// Option and futures symbols.
bool GetDerivativeSymbolInfo(const QString& underlying, const QString& symbol, int& callPut,
                             const TAttrObject* item, QString& weekCode, double& strike, int& month,
                             int& year);
void GetOptionSymbolDetailInfo(const QString& underlying, const QString& symbol, int& callPut,
                               const TAttrObject* item, QString& weekCode, double& strike,
                               int& month, int& year);
void SplitOptionSymbolDirectly(const QString& underlying, const QString& symbol, int& callPut,
                               QString& weekCode, double& strike, int& month, int& year);
void GetYearStr(const QString& digit, QString& out);
int OptionSortByStrike(const QStringList& list, int index1, int index2);
// Call-put of attribute 28: 0 call, 1 put, -1 unknown.
int CallPutOf(const QString& attr28);

// Position ordering.
int SortPositionView(const QString& symbol1, const QString& symbol2);
int ComparePositionSymbol(const QString& symbol1, const QString& symbol2);
void GetPositionSymbolInfo(const QString& symbol, QString& exchange, int& productType,
                           double& strike, int& callPut, rt::TDateTime& expiry, QString& series);

// Accounts.
void GetCNYMainAccountID(const QString& account, QString& out);
void GetAcctIDWithCNYSuffix(const QString& account, QString& out);
// The account without the CNY twin suffix (when the twins are on and it ends with it).
QString RemoveAccountSuffix(const QString& account);

// Texts that must pass a "|"-separated line whatever they hold: "#" and the decimal code of
// each UTF-16 unit ("AB" is "#65#66"). Decoding drops pieces that are no whole number.
QByteArray EncodeCharCodes(const QString& text);
QString DecodeCharCodes(const QByteArray& text);

// Display texts.
void MappingAcctStatus(int flags, const QString& kind, QString& out);
void MappingSpeculateHedge(const QString& code, QString& out);
int GetOrderSideViaFlags(int flags);

// Order flags.
bool IsAlgoOrder(const TzubOrder* order);
bool IsBBOOrder(const TzubOrder* order);
bool IsTTSOrder(const TzubOrder* order);
int GetDWFlag(const TzubOrder* order);
int GetMajorCode(int value);
void GetOrderBookDisableButton(const TzubOrder* order, int buttonKind, QString& out);

// Numbers.
double GetTableDblValue(const QSqlQuery* query, const QString& fieldName, bool& found);
double ZUBGetDouble(const QString& text);
bool IsValidDecimal(const QString& text);

// Position margin method.
bool IsPositionGross(const QString& account, const QString& symbol);
bool IsPositionGross(const QString& account, const QString& exchange, const QString& series,
                     int productType);

// T+1 settlement and sellable quantity.
bool IsT1MarketSymbol(const QString& market);
bool IsSettledByT1();
double GetMaxSellQuantity(const QString& account, const QString& symbol);
double GetSumUpQuantity(const QString& account, const QString& symbol, int copyFlags, int side,
                        double quantity);

// A field value of the "|" protocol: "|" travels as "&#124;"; the unescape also turns
// "&#44;" back into ",".
QString EscapeFieldText(const QString& text);
QString UnescapeFieldText(const QString& text);
// Flag word 490 bit 0 or bit 1: a deposit or withdrawal instruction.
bool IsDepositWithdrawOrder(const TzubOrder* order);

// An order whose completed trades add up to more than its filled quantity: their summed
// quantity, quantity-weighted average price, and the status they make (3 when they fill the
// order, else 2).
struct TMarkedOrder {
    TzubOrder* order = nullptr;
    double qty = 0;
    double avgPrice = 0;
    int status = 0;
};
bool MarkedTradeTotals(TzubOrder* order, TMarkedOrder& marked);
QList<TMarkedOrder> CollectMarkedOrders(const TZUBOrderBaseList* list);
