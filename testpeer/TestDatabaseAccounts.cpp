// The account side of the test database: customers with every column the account loader
// reads, their currency rows, the account groups and margins of the margin-ratio master,
// and views named as the broker server's catalogue so its table probe runs unchanged.
#include "TestDatabase.h"

#include <QStringList>

namespace testpeer {

namespace {

const char* const kAccountTables[] = {
    "CREATE TABLE IF NOT EXISTS Customer_File ("
    " Account VARCHAR(20) NOT NULL PRIMARY KEY,"
    " user_no VARCHAR(20),"
    " Master VARCHAR(20), RoleType INTEGER DEFAULT 0,"
    " First_Name VARCHAR(40), Family_Name VARCHAR(40),"
    " Account_Name BLOB, Chn_Name BLOB,"
    " Day_Tel_1 VARCHAR(20), Home_Tel VARCHAR(20), Mobile VARCHAR(20), MobileCCode VARCHAR(6),"
    " Fax VARCHAR(20), HKID VARCHAR(20), E_Mail VARCHAR(60), National_ID VARCHAR(20),"
    " Gender VARCHAR(1),"
    " Cash_Bal REAL DEFAULT 0, bodCashBal REAL DEFAULT 0, bodlimit REAL DEFAULT 0,"
    " \"limit\" REAL DEFAULT 0, HoldAmount REAL DEFAULT 0,"
    " margin INTEGER DEFAULT 0, margin_type INTEGER DEFAULT 0,"
    " Client_Class VARCHAR(4), Customer_Type VARCHAR(10), Client_Title VARCHAR(20),"
    " status INTEGER DEFAULT 0, AcctNature VARCHAR(10),"
    " Address1 BLOB, Address2 BLOB, Address3 BLOB,"
    " ClientFeature INTEGER DEFAULT 0, ProfessionalInvestor INTEGER DEFAULT 0,"
    " CCOGInvestorID VARCHAR(40), Client_Nature INTEGER DEFAULT 0,"
    " UnConvertCur VARCHAR(60))",
    "CREATE TABLE IF NOT EXISTS zub_CurrencyBalance ("
    " Account VARCHAR(20) NOT NULL, Currency VARCHAR(3) NOT NULL,"
    " BODBalance REAL DEFAULT 0, CurrentBalance REAL DEFAULT 0, HoldAmount REAL DEFAULT 0,"
    " BODLimit REAL DEFAULT 0, WebTradeLimit REAL DEFAULT 0, AvailableBalance REAL DEFAULT 0,"
    " GrossTradeLimit REAL DEFAULT 0, CreditInterest REAL DEFAULT 0,"
    " DebitInterest REAL DEFAULT 0, CreditLimit REAL DEFAULT 0,"
    " PRIMARY KEY (Account, Currency))",
    // The fee rows that sp_query_CommissionNFee reads, one per account and operator flag,
    // with the user whose account it is.
    "CREATE TABLE IF NOT EXISTS zub_CommissionNFee ("
    " account VARCHAR(20) NOT NULL, user_no VARCHAR(20), operatorflag VARCHAR(4),"
    " commRate REAL, MinComm REAL, MaxCommision REAL, stampRate REAL, levyRate REAL,"
    " ccassRate REAL, ccassMin REAL, ccassMax REAL, TradingFeeRate REAL, TaxRate REAL,"
    " InvLevyRate REAL, Charge6Rate REAL)",
    "CREATE TABLE IF NOT EXISTS zub_CustomAccountBalance ("
    " Account VARCHAR(20) NOT NULL, Currency VARCHAR(3) NOT NULL,"
    " Limit01 REAL DEFAULT 0, Limit02 REAL DEFAULT 0, Limit03 REAL DEFAULT 0,"
    " Limit04 REAL DEFAULT 0, Limit05 REAL DEFAULT 0, PRIMARY KEY (Account, Currency))",
    "CREATE TABLE IF NOT EXISTS AccountGroup ("
    " Account VARCHAR(20) NOT NULL, GroupID VARCHAR(20), GroupType VARCHAR(10))",
    "CREATE TABLE IF NOT EXISTS AccountMargin ("
    " GroupType VARCHAR(10), Account VARCHAR(20), Symbol VARCHAR(20), ProdType INTEGER,"
    " isPercent INTEGER, Margin REAL)",
    // The server's catalogue: objects by name (user tables of type "U") and their columns,
    // joined on id as the server's own tables are.
    "CREATE VIEW IF NOT EXISTS sysobjects AS SELECT name AS id, name,"
    " CASE type WHEN 'table' THEN 'U' ELSE 'V' END AS xtype FROM sqlite_master"
    " WHERE type IN ('table', 'view')",
    "CREATE VIEW IF NOT EXISTS syscolumns AS SELECT m.name AS id, c.name AS name"
    " FROM sqlite_master m JOIN pragma_table_info(m.name) c WHERE m.type = 'table'",
};

const char* const kAccountTableNames[] = {"Customer_File",      "zub_CurrencyBalance",
                                          "zub_CommissionNFee", "zub_CustomAccountBalance",
                                          "AccountGroup",       "AccountMargin"};

// The broker's fee procedure: the rows of one account, or of every account of a comma list
// of users.
void queryCommissionNFee(rt::TStoredProcCall& call) {
    const QString account = call.Value(QStringLiteral("@AcctID")).toString();
    if (!account.isEmpty()) {
        call.ResultSQL = QStringLiteral(
            "SELECT * FROM zub_CommissionNFee WHERE account = :a"
            " ORDER BY account, operatorflag");
        call.ResultValues.insert(QStringLiteral("a"), account);
        return;
    }
    call.ResultSQL = QStringLiteral(
        "SELECT * FROM zub_CommissionNFee WHERE instr(',' || :u || ',', ',' || user_no || ',') > 0"
        " ORDER BY account, operatorflag");
    call.ResultValues.insert(QStringLiteral("u"),
                             call.Value(QStringLiteral("@AccessableUser")).toString());
}

// Both layouts of the margin table; the second carries the account of each row.
const char* const kMarginWithoutAccount =
    "CREATE TABLE Margin (GroupType VARCHAR(10), Symbol VARCHAR(20), ProdType INTEGER,"
    " isPercent INTEGER, Margin REAL)";
const char* const kMarginWithAccount =
    "CREATE TABLE Margin (GroupType VARCHAR(10), Account VARCHAR(20), Symbol VARCHAR(20),"
    " ProdType INTEGER, isPercent INTEGER, Margin REAL)";

QString quotedColumn(const QString& name) {
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

}  // namespace

void TestDatabase::buildAccountTables() {
    for (const char* statement : kAccountTables)
        exec(QString::fromLatin1(statement));
    for (const char* table : kAccountTableNames)
        exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    setMarginTableHasAccount(false);
    rt::TStoredProc::RegisterLocalProcedure(QStringLiteral("sp_query_CommissionNFee"),
                                            queryCommissionNFee);
}

void TestDatabase::setMarginTableHasAccount(bool hasAccount) {
    exec(QStringLiteral("DROP TABLE IF EXISTS Margin"));
    exec(QString::fromLatin1(hasAccount ? kMarginWithAccount : kMarginWithoutAccount));
}

void TestDatabase::addRow(const QString& table, const QVariantMap& columns) {
    QStringList names, marks;
    QVariantList values;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        names << quotedColumn(it.key());
        marks << QStringLiteral(":p%1").arg(values.size());
        values << it.value();
    }
    // Tables are the fixture's own names; values are always bound.
    exec(QStringLiteral("INSERT OR REPLACE INTO ") + quotedColumn(table) + QStringLiteral(" (") +
             names.join(u',') + QStringLiteral(") VALUES (") + marks.join(u',') + u')',
         values);
}

void TestDatabase::addCustomer(const QString& account, const QString& user,
                               const QVariantMap& more) {
    QVariantMap columns = more;
    columns.insert(QStringLiteral("Account"), account);
    columns.insert(QStringLiteral("user_no"), user);
    addRow(QStringLiteral("Customer_File"), columns);
}

void TestDatabase::addCurrencyBalance(const QString& account, const QString& currency,
                                      const QVariantMap& more) {
    QVariantMap columns = more;
    columns.insert(QStringLiteral("Account"), account);
    columns.insert(QStringLiteral("Currency"), currency);
    addRow(QStringLiteral("zub_CurrencyBalance"), columns);
}

}  // namespace testpeer
