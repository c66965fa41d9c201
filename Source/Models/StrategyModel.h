#pragma once

// The strategies of the strategy entry view: trees of one-after-other (OAO) and
// one-cancels-other (OCO) groups of orders whose prices may be formulas over live prices,
// their text form and their files. The names live in a namespace of their own: the group
// ticket already has a TGroupOrderInfo of its own rows.

#include "MathExprCalculator.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <memory>
#include <vector>

namespace strategy {

enum GroupKind { KindOther = 0, KindOAO = 1, KindOCO = 2, KindOrder = -1 };
enum OrderStatus { StatusInactive = 0, StatusMonitor = 1, StatusSend = 2, StatusSending = 3,
                   StatusFinal = 4 };

// The order flags the panel's type box sets ("Normal", "FAK", "FOK").
constexpr quint32 kInstructFAK = 0x80;
constexpr quint32 kInstructFOK = 0x100;

// The kind a node caption stands for: "OAO..." 1, "OCO..." 2, "Order" -1, else 0.
int KindOfCaption(const QString& caption);
// The variables of a formula (one entry "X=1" per distinct letter, in order of first use)
// after dropping blanks and control characters from it, which it does in place.
QStringList ParameterList(QString& formula);
// Whether a price box text is a formula rather than a number.
bool IsFormulaText(const QString& text);

// Principal codes: 0 "Not Specify"; 1-3 the hedge flags of the markets of the principal
// market list; 11-13 the capacities of the others. Unknown texts read as 0.
QString getPrincipalText(int code);
int getPrincipalByText(const QString& text);
// The texts a market's principal list offers ("Not Specify" first).
QStringList PrincipalTexts(bool hedgeMarket);
// The code an account's type implies on an exchange of the principal market list: "S" 1,
// "A" 2, "G" 3; 0 for any other type, an unknown account or another exchange.
int getPrincipalByAcctType(const QString& accountType, bool accountKnown, const QString& exchange,
                           const QStringList& principalMarkets);
// "HSI/2" for an order on a futures (2) or options (3) contract, else empty.
QString UnderlyerInfo(const QString& symbol, int productType);
// What a typed cell holds: formula characters only, or digits and commas only.
bool validExpression(const QString& text);
bool ValidQty(const QString& text);

// What reading a strategy needs of the program: who is logged in, which accounts that user
// may trade, which account is selected, and what day it is.
struct TReadContext {
    QString userId;
    std::function<bool(const QString& account)> isOwnAccount;
    // Taken by an order stored without an account of the user's own (the shipped defaults
    // have none).
    QString selectedAccount;
    QDate today = QDate::currentDate();
};

// One order of a strategy.
class TGroupOrderInfo {
public:
    TGroupOrderInfo();
    TGroupOrderInfo(const TGroupOrderInfo&) = delete;
    TGroupOrderInfo& operator=(const TGroupOrderInfo&) = delete;

    void resetValue();
    // Every field but the key and the formula tree, which belongs to its own copy.
    void assign(const TGroupOrderInfo& other);
    void checkOrderInfoCom();
    QString toStr() const;
    // Reads an order text over the defaults. False (with the reason) when the text cannot
    // be this program's: an account of another user, or order flags and algo commands the
    // panel cannot set. A date or time that is not one raises rt::Exception.
    bool fromStr(const QString& text, const TReadContext& context, QString& refusal);
    bool hasVariables() const { return !parameterList.isEmpty(); }

    QString key, account, symbol, userId;
    QString algoCommand, GTCInfoCommaText, expirationDate, operatorFlag;
    QString TypeComboBoxItem, GTTypeComboBoxItem, OrderTypeItem;
    int PrincipalType = 0;
    QString RefID;
    double price = 0, price1 = 0, StopPriceEditValue = 0, StepPriceEditValue = 0;
    int orderType = -1;
    int quantity = 0;
    quint32 instruct = 0, instruct1 = 0;
    int TolerQtyEditValue = 0;
    bool SymCheckBoxCheck = false, QtyCheckBoxCheck = false, AcctCheckBoxCheck = false,
         PriceCheckBoxCheck = false, ManuCheckBoxCheck = false, StopCheckBoxCheck = false,
         TrailStopCheckBoxCheck = false, ActOrderCheckBoxCheck = false, GTCheckBoxCheck = false;
    bool IsCompOrder = false;
    QDate ActYearPickerValue, GTPickerValue;
    QTime ActTimePickerValue;
    QString aFormula;
    // Built once, at the first evaluation of this copy, and freed with it.
    std::unique_ptr<TBitNode> formulaTree;
    int strategyType = 0;
    QString GroupKey, parentGroupKey;
    int parentGroupType = -1;
    QStringList parameterList;    // X=1 for each variable of the formula
    QStringList parameterValues;  // X=value during an evaluation
    bool isTriggerOrder = false;
    int status = -1;
    QString underlyerInfo;
};

// One node of a strategy tree; it owns the groups below it and its order.
class TStrategyGroupInfo {
public:
    TStrategyGroupInfo() = default;
    TStrategyGroupInfo(const TStrategyGroupInfo&) = delete;
    TStrategyGroupInfo& operator=(const TStrategyGroupInfo&) = delete;

    QString toStr() const;
    // Reads a group text; an order it carries that fromStr refuses is left out (logged).
    void fromStr(const QString& text, const TReadContext& context);
    TStrategyGroupInfo* child(const QString& childKey) const;
    // A deep copy (orders copied with assign and their keys), for a strategy under watch.
    std::unique_ptr<TStrategyGroupInfo> clone() const;

    QString key;
    std::vector<std::unique_ptr<TStrategyGroupInfo>> childGroups;
    int strategyType = KindOther;
    std::unique_ptr<TGroupOrderInfo> orderInfo;
    int rowIndex = 0;
    int groupLevel = 0;
    QStringList parameterCounts;  // X=n orders of this subtree that use X
    QStringList parameterValues;
    QString parentGroupKey;
    int parentGroupType = -1;
};

// A saved strategy: the tree and a flat pre-order list of its groups.
class TStrategyInfo {
public:
    TStrategyInfo();
    explicit TStrategyInfo(const QString& name);

    // Every group of the tree, the top one first, each before the groups below it.
    QList<TStrategyGroupInfo*> groupList;
    QString strategyName;
    std::unique_ptr<TStrategyGroupInfo> rootGroup;
    // The file it came from; empty for a strategy not loaded from one.
    QString fileName;

    TStrategyGroupInfo* group(const QString& groupKey) const;
};

// The tree being edited, as the view holds it: a caption and maybe an order per node.
struct TEditNode {
    QString caption;
    TGroupOrderInfo* order = nullptr;  // not owned
    std::vector<TEditNode> children;
};

// Turns edited nodes into groups below `top` (the first node becomes `top` itself),
// keyed caption_sequence in pre-order. With `validate` every order must pass `check`;
// the first refusal ends the walk with its text.
bool SaveStrategyInfo(TStrategyInfo& target, const std::vector<TEditNode>& nodes, bool validate,
                      const std::function<bool(TGroupOrderInfo&, QString&)>& check,
                      QString& errorText);

// --- files ---

// A strategy name that can be a file name in the strategy folder and nothing else.
bool IsBareName(const QString& name);
QString StrategyFolder();         // "strategy" below the current folder
QString DefaultStrategyFolder();  // its "default"
// Writes the strategy as <folder>/<name>.txt in the ANSI code page, replacing the file
// only once it is complete. False with the reason.
bool SaveStrategyInfoAsFile(const QString& folder, const TStrategyInfo& info, QString& errorText);
// Reads one strategy file; none for an empty file or a header without a name.
std::unique_ptr<TStrategyInfo> LoadStrategyInfoFromFile(const QString& path,
                                                        const TReadContext& context);
// Every "*.txt" file of the folder (the extension's case counts), in name order; a name
// loaded already keeps its first strategy.
std::vector<std::unique_ptr<TStrategyInfo>> ReadFiles(const QString& folder,
                                                      const TReadContext& context);
// The strategies of the folder; when it holds none, the defaults are copied in first.
std::vector<std::unique_ptr<TStrategyInfo>> InitialStrategy(const QString& folder,
                                                            const QString& defaults,
                                                            const TReadContext& context);
// Copies every "<name>.backup" of the defaults as "<name>.txt"; `overwrite` decides for a
// file that exists. False when the defaults' folder cannot be listed.
bool RecoverFromFile(const QString& source, const QString& target,
                     const std::function<bool(const QString& name)>& overwrite);
// The file names of the defaults that would replace a strategy file.
QStringList RecoverConflicts(const QString& source, const QString& target);
bool DeleteStrategyFile(const QString& path, QString& errorText);

}  // namespace strategy
