#pragma once

#include "RecordServices.h"

// The services the records see in the running program: the user's preferences and the
// application profile, the message texts, the program-wide market-data manager and the
// global selection. What a later model answers (tick tables, positions, order actions) is
// forwarded here as that model joins the program; until then the base answers apply.
class TProgramRecordServices : public TRecordServices {
public:
    // Installs the one instance of the process (made on the first call).
    static void Install();

    QString Preference(const QString& key) const override;
    QString ClientApp(const QString& key) const override;
    // The profile's switch, read once at start: a lookup in the merged preferences is a walk
    // over hundreds of lines, and the order lists ask for every order.
    bool CalcQueueQtyByUI() const override;

    QString StatusString(const QString& key, const QString& group, int language) const override;
    QString ResourceString(const QString& key, int language) const override;
    QString BookTypeText(const QString& bookType, int language) const override;

    bool HasSubscriptionManager() const override;
    SymbolItem SymbolOfStatic(const QString& symbol) override;
    SymbolItem symbolOf(const QString& symbol) override;
    void AddOnData(const QString& symbol, const void* key, std::function<void()> onData) override;
    void DeleteOnData(const QString& symbol, const void* key) override;

    // A price for its symbol: the formatter, with the symbol's price factor and bond fractions.
    QString DisplayFormat(const QString& symbol, double value, int decimals,
                          bool blankZero) const override;
    bool GetNextPrice(const QString& tableId, int ticks, double price, double& out) const override;
    bool GetAutoConvertSym(const QString& account) const override;

    // Positions come from the installed portfolio model, margin methods from its master.
    bool HasPositionList(const QString& account) const override;
    bool Position(const QString& account, const QString& symbol,
                  PositionFigures& out) const override;
    bool PositionByConvertSym(const QString& account, const QString& symbol,
                              PositionFigures& out) const override;
    bool HasPosMarginMethodMaster() const override;
    bool IsPosGross(const QString& account, const QString& series) const override;
    // The order action service's direct send, for the margin simulation's orders.
    bool SendNewOrder(TzubOrder* order) override;
    // The process-wide SEHK manual-trade list, once the manual trade view has made it.
    TexchOrder* ManualTradeExchOrder(const QString& exchOrderNo) const override;

    void SetGlobalSelection(int tag, const QString& value) override;
    void AddOnSelect(const void* owner, SelectCallback callback) override;
    void DeleteOnSelect(const void* owner) override;

    // The order automation's commands go to the published order action service.
    void RejectOrder(TzubOrder* order, bool force) override;
    void ChangeOrdSysRef(TzubOrder* order) override;
    void ChangeOrdSysRefNInstructEx(TzubOrder* order) override;
    void ChangeOrdUserRef(TzubOrder* order) override;
    void ActivateOrderNoConfirm(TzubOrder* order) override;
};
