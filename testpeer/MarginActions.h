#pragma once

#include <QObject>
#include <QString>

namespace testpeer {

class HttpServer;
class OrderServerSimulator;
class SysAdminService;

// The risk desk's side of a demo day:
// - every administration-service call makes the order server push the account's risk
//   attribute ("attribute" item: 0 name, 9 account, 11 "10", 20 "ORD", 25 value, 187 1 set /
//   0 cleared), as the back office does; clearing CutLossTrigger also clears the account's
//   cut-loss item (cutloss_<account>, 5 = 0);
// - a risk notice relayed to an account ("broadcast" with 0 id, 10 account, 74 sender) is
//   read by its simulated client readDelayMs program milliseconds later ("broadcast_reply");
// - the margin-call list of a user ("MC_<user>") follows the accounts' margin calls (996)
//   with one row per account (10, 996, 200 "SSL=<stocks>");
// - the template of the notices is served at /RiskNotifyMsg_templet.txt.
class MarginActions : public QObject {
public:
    MarginActions(SysAdminService& admin, OrderServerSimulator& orders, HttpServer& http,
                  const QString& templateFile);

    // Sets the account's margin call at the order server and in the user's margin-call list.
    void setMarginCall(const QString& user, const QString& account, const QString& amount,
                       const QString& suspendedStocks);
    // After delayMs program milliseconds, the account's margin call turns to the amount.
    void scheduleMarginCall(int delayMs, const QString& user, const QString& account,
                            const QString& amount, const QString& suspendedStocks);

    int readDelayMs = 20000;

private:
    OrderServerSimulator& m_orders;
};

}  // namespace testpeer
