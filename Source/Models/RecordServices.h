#pragma once

#include <QString>

#include <functional>

class TAttrObject;
class TzubOrder;
class TexchOrder;

// What the trading records, the order lists and the event hub need from the subsystems
// around them: preferences and profile settings, localised texts, the market-data items
// of a symbol, positions, tick tables, the order-action service and the manual-trade list.
// The program installs one object that forwards to the real models; until a model exists
// the base class answers "nothing known" (empty texts, no items, no positions), which is
// what the records must cope with anyway while data is still arriving.
class TRecordServices {
public:
    virtual ~TRecordServices() = default;

    // The installed services; a base instance when none was installed.
    static TRecordServices& Instance();
    // Installs the services (nullptr puts the base instance back). Not owned.
    static void SetInstance(TRecordServices* services);

    // --- settings ---
    // Section "Preference" of the user's preferences.
    virtual QString Preference(const QString& key) const;
    // Section "CLIENT APP" of the application profile.
    virtual QString ClientApp(const QString& key) const;
    // Preference "Language": 1 English, 2 traditional, 3 simplified Chinese.
    int Language() const;
    // CLIENT APP "defaultprecision": the decimals of prices in remarks, 6 by default.
    int DefaultPrecision() const;
    // CLIENT APP "CalcORDQueQtyByUI": the queue quantity is summed from the exchange orders
    // unless it is switched off (then the server's figure stands). The order lists and the
    // action rights ask it for every order they look at. Here it is read from ClientApp at
    // each call; the program answers the switch its profile read at start.
    virtual bool CalcQueueQtyByUI() const;

    // --- localised texts ---
    // Status text of a key in the group of an exchange; empty when the messages lack it.
    virtual QString StatusString(const QString& key, const QString& group, int language) const;
    // A named resource text; the key itself when the messages lack it.
    virtual QString ResourceString(const QString& key, int language) const;
    // The text of a book type; empty when the messages have no book types.
    virtual QString BookTypeText(const QString& bookType, int language) const;
    // The caption of a currency; empty when none.
    virtual QString CurrencyText(const QString& currency, int language) const;
    // A price formatted for its symbol with the given decimals.
    virtual QString DisplayFormat(const QString& symbol, double value, int decimals,
                                  bool blankZero) const;

    // --- market data ---
    struct SymbolItem {
        const TAttrObject* item = nullptr;
        int state = 0;  // 0 no data yet
        bool has() const { return item && state != 0; }
    };
    // Whether the program-wide subscription manager exists.
    virtual bool HasSubscriptionManager() const;
    // The symbol's static item; asking also requests the static image once.
    virtual SymbolItem SymbolOfStatic(const QString& symbol);
    // The symbol's live item; opens its subscription when new.
    virtual SymbolItem symbolOf(const QString& symbol);
    // Data listeners of a live item, keyed by the listening object.
    virtual void AddOnData(const QString& symbol, const void* key, std::function<void()> onData);
    virtual void DeleteOnData(const QString& symbol, const void* key);

    // --- positions ---
    struct PositionFigures {
        double qty = 0;           // attribute 4
        double settledQty = 0;    // attribute 475
        double siInQty = 0;       // attribute 483
        double siOutQty = 0;      // attribute 484
        double pendSellQty = 0;   // pending sell quantity
        double todaySellQty = 0;  // today's sold quantity
        double confirmedAdj = 0;  // confirmed-sell adjustment of the portfolio
        double pendingAdj = 0;    // pending-sell adjustment of the portfolio
        int productType = 0;
        QString exchange;
        QString convertSymbol;
    };
    // False when there is no portfolio list, no portfolio of the account or no positions.
    virtual bool HasPositionList(const QString& account) const;
    virtual bool Position(const QString& account, const QString& symbol,
                          PositionFigures& out) const;
    virtual bool PositionByConvertSym(const QString& account, const QString& symbol,
                                      PositionFigures& out) const;
    virtual bool GetAutoConvertSym(const QString& account) const;
    // Whether a position-margin-method master exists, and its answer.
    virtual bool HasPosMarginMethodMaster() const;
    virtual bool IsPosGross(const QString& account, const QString& series) const;

    // --- tick tables ---
    // The price `ticks` steps away on the tick table; false while the table is not loaded.
    virtual bool GetNextPrice(const QString& tableId, int ticks, double price, double& out) const;

    // --- global selection and the price frames' default selection ---
    virtual void SetGlobalSelection(int tag, const QString& value);
    using SelectCallback = std::function<void(const TAttrObject* item, int id, bool dblClick)>;
    virtual void AddOnSelect(const void* owner, SelectCallback callback);
    virtual void DeleteOnSelect(const void* owner);

    // --- order actions and the manual-trade list ---
    virtual void RejectOrder(TzubOrder* order, bool force);
    // The order-action commands of the order automation.
    virtual void ChangeOrdSysRef(TzubOrder* order);
    virtual void ChangeOrdSysRefNInstructEx(TzubOrder* order);
    virtual void ChangeOrdUserRef(TzubOrder* order);
    virtual void ActivateOrderNoConfirm(TzubOrder* order);
    // Stamps and sends a new order without the ticket's checks (margin simulation); false
    // when there is no order action service or the order did not go.
    virtual bool SendNewOrder(TzubOrder* order);
    // The exchange order of the SEHK manual-trade list, nullptr when no list or not listed.
    virtual TexchOrder* ManualTradeExchOrder(const QString& exchOrderNo) const;
};

// A setting that is on when it starts with "Y" or "y".
bool IsSwitchOn(const QString& value);
// A setting that is on unless it starts with "N" or "n".
bool IsSwitchNotOff(const QString& value);
