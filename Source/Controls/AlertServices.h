#pragma once

#include <QString>

class TAlerter;
class TAlertControlMgr;
class TKx2ModelSet;
class orderITS;

// The rows of the model set that react to orders after they left a ticket: the mode's
// alerter with the server-alert hub, the basket approval (DB-Mode) and the stored orders
// (DB-Mode, entitlement ORDStore). The alerter and its hub live until the program ends.
void BindAlertRows(TKx2ModelSet& set);
// Ties the alerter to the order action service (its choices, the acted-on list and the
// alerts switch on every send); the main window calls it once both exist.
void BindAlerterToOrderActions();

// The internet client's settlement instructions are answered on its order-server session;
// the alerter tells the user the reference the server gave.
void BindSettlementReplies(orderITS& server, TAlerter& alerter);

TAlerter* AlerterInstance();
// A flasher by name: "order book", "sales" (the order-book one unless sales sound a file of
// their own), "error order", "combine", "allocation" or "manual trade"; null before the
// alert rows are made.
TAlertControlMgr* AlertFlasher(const QString& name);
