#pragma once

#include "ChangeNotifier.h"
#include "KeyedList.h"

#include <QString>

#include <memory>

class TAttrObject;
class orderITS;

// A forward position: the summary of one symbol of an account with its lots under it, or
// one lot ("L" long or "S" short) holding its own quantity and price.
class TForwardPosition {
public:
    QString Symbol;
    double LongQty = 0, ShortQty = 0;
    double LongAvgPrice = 0, ShortAvgPrice = 0;
    double LongAmount = 0, ShortAmount = 0;
    QString Reserved;
    QString LongShortFlag;
    TKeyedList<TForwardPosition> Lots;  // keyed "0", "1", ... in arrival order
};

using TForwardPositionTable = TKeyedList<TForwardPosition>;  // symbol -> summary

// The beginning-of-day forward lots of accounts, loaded per account on first ask. The plain
// model loads nothing; the mode's subclass reads the lots.
class TForwardPositionModel {
public:
    TForwardPositionModel();
    virtual ~TForwardPositionModel();
    TForwardPositionModel(const TForwardPositionModel&) = delete;
    TForwardPositionModel& operator=(const TForwardPositionModel&) = delete;

    static TForwardPositionModel& GetInstance();
    static void SetInstance(TForwardPositionModel* model);
    static void ResetInstance();

    // The account's table; a new account gets an empty one and is loaded once.
    TForwardPositionTable& GetPositions(const QString& account);
    virtual void AddAccount(const QString& account);
    // Forgets every account and tells the listeners (the view asks again).
    virtual void ClearAll();

    [[nodiscard]] TNotifyHandle RegisterCallback(TChangeNotifyEvent callback, TObjectRef owner);
    void RemoveCallback(TObjectRef owner);

    // Adds one lot under the symbol's summary of the account's table.
    static void AddLot(TForwardPositionTable& table, const QString& symbol, const QString& side,
                       double quantity, double price);
    int AccountCount() const { return m_accounts.Count(); }
    int LotCount() const;

protected:
    TForwardPositionTable& tableOf(const QString& account);
    void fireChange();

private:
    TChangeNotifier m_notifier;
    TKeyedList<TForwardPositionTable> m_accounts;
};

// DB-Mode: the lots of table BOD_Position_File_Extra, whose presence is probed once a run.
class TDBForwardPositionModel : public TForwardPositionModel {
public:
    explicit TDBForwardPositionModel(const QString& alias = QStringLiteral("zubdata"))
        : m_alias(alias) {}
    void AddAccount(const QString& account) override;

private:
    QString m_alias;
    bool m_tablePresent = true;
    bool m_detected = false;
};

// i-Mode and AE-Mode: the order server's "LoadForwardPosition" rows; rows of accounts of
// other users are dropped.
class TiForwardPositionModel : public TForwardPositionModel {
public:
    explicit TiForwardPositionModel(orderITS* server = nullptr);
    ~TiForwardPositionModel() override;
    void AddAccount(const QString& account) override;
    void OnForwardPositionRow(TAttrObject* row, bool last);

private:
    orderITS* m_server;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
