#pragma once

#include <QString>

class QMenu;
class QWidget;

// The Report menu's ten commands: each proposes a file, asks where to save it, creates one
// report object for the logged-in user and tells the user what came of it.
class TReportCommands {
public:
    static void GenAcctDailySum(QWidget* owner);
    static void GenAcctDailyTrdSum(QWidget* owner);
    static void GenApprRejeOrder(QWidget* owner);
    static void GenModOrderJour(QWidget* owner);
    static void GenCustomerOrderReport(QWidget* owner);
    static void GenMemberOrderReport(QWidget* owner);
    static void GenAggregatedOrderReport(QWidget* owner);
    static void GenCustomerTradeReport(QWidget* owner);
    static void GenMemberTradeReport(QWidget* owner);
    static void GenVornClientTradeReport(QWidget* owner);

    // Appends the report items of the connection mode (0 DB, 1 i, 2 AE) and the user's
    // entitlements to the Report menu.
    static void AddReportMenuItems(QMenu* menu, int mode, bool newCategoryStyle, QWidget* owner);
    // The account daily summary's positions come from the program's portfolio list.
    static void BindPortfolios();

    // "yyyymmddhhmmss-" of now.
    static QString Stamp();
    // The two title lines of a CSV report, each ended by CR LF.
    static QString HeaderText(const QString& title, const QString& userId);
};
