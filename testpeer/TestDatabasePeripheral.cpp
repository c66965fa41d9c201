// The broker tables behind the risk, margin, position-call, turnover, forward and request
// models of the dealing desk.
#include "TestDatabase.h"

namespace testpeer {

namespace {

const char* const kPeripheralTables[] = {
    // The day's trade feed: one row per fill, with its destination broker.
    "CREATE TABLE IF NOT EXISTS tradefeed_file (Tran_No VARCHAR(20), Account VARCHAR(20),"
    " Symbol VARCHAR(20), Quantity INTEGER, Trans_Price REAL, Status INTEGER,"
    " Order_Type VARCHAR(2), Datetime_created VARCHAR(19), Exch_Dest VARCHAR(20),"
    " Exchange VARCHAR(10))",
    // Forward lots carried from the start of the day ("C" the current ones).
    "CREATE TABLE IF NOT EXISTS BOD_Position_File_Extra (Account VARCHAR(20),"
    " Symbol VARCHAR(20), LongShort_Flag VARCHAR(2), Long_Quantity REAL, Ave_Price REAL,"
    " Position_Flag VARCHAR(2))",
    // The margin-parameter tables of the broker variant and the loan caps.
    "CREATE TABLE IF NOT EXISTS AcGrp_File (Account_code VARCHAR(20), Account_group VARCHAR(20))",
    "CREATE TABLE IF NOT EXISTS ProdGrp_File (Product_code VARCHAR(20),"
    " Product_group VARCHAR(20), Exchange VARCHAR(10))",
    "CREATE TABLE IF NOT EXISTS MargPara_File (Priority VARCHAR(4), Account_code VARCHAR(20),"
    " Account_group VARCHAR(20), Product_code VARCHAR(20), Product_group VARCHAR(20),"
    " Pending_MR REAL, Long_MR REAL, Short_MR REAL)",
    "CREATE TABLE IF NOT EXISTS MargPara_Account (Account_code VARCHAR(20),"
    " Product_code VARCHAR(20), LongMR REAL, ShortMR REAL)",
    "CREATE TABLE IF NOT EXISTS AcctLoanCap (account VARCHAR(20), Symbol VARCHAR(20),"
    " LoanCap REAL)",
    "CREATE TABLE IF NOT EXISTS StockMarginLoanCap (Symbol VARCHAR(20), LoanCap REAL,"
    " EngName VARCHAR(60), ChtName VARCHAR(60), ChsName VARCHAR(60), Exchange VARCHAR(10))",
    // Value lists of risk attributes and the exchanges' trade-date calendar.
    "CREATE TABLE IF NOT EXISTS zub_Attributes (AttributeID VARCHAR(40),"
    " AttributeType VARCHAR(20), CategoryID VARCHAR(40), ValueList VARCHAR(255))",
    "CREATE TABLE IF NOT EXISTS TradeDate_Calendar (Exchange VARCHAR(10), TradeDate VARCHAR(10))",
    // Who is a trader, and the trader groups of the request books.
    "CREATE TABLE IF NOT EXISTS AccountEntitle (Account VARCHAR(20), UserType INTEGER,"
    " EntitlementID VARCHAR(40), Enabled INTEGER)",
};

const char* const kPeripheralTableNames[] = {
    "tradefeed_file",     "BOD_Position_File_Extra", "AcGrp_File",      "ProdGrp_File",
    "MargPara_File",      "MargPara_Account",        "AcctLoanCap",     "zub_Attributes",
    "TradeDate_Calendar", "AccountEntitle",          "StockMarginLoanCap"};

}  // namespace

void TestDatabase::buildPeripheralTables() {
    for (const char* statement : kPeripheralTables)
        exec(QString::fromLatin1(statement));
    for (const char* table : kPeripheralTableNames)
        exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    // Position calls read the current long and short quantities of position_file.
    for (const char* column : {"Long_Quantity", "Short_Quantity"})
        if (!m_database.ColumnExists(QStringLiteral("position_file"), QLatin1String(column)))
            exec(QStringLiteral("ALTER TABLE position_file ADD COLUMN %1 REAL DEFAULT 0")
                     .arg(QLatin1String(column)));
}

void TestDatabase::dropTable(const QString& table) {
    exec(QStringLiteral("DROP TABLE IF EXISTS \"") +
         QString(table).replace(u'"', QLatin1String("\"\"")) + u'"');
}

}  // namespace testpeer
