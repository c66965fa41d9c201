// The account side of the test database: customers with every column the account loader
// reads, their currency rows, the account groups and margins of the margin-ratio master,
// and views named as the broker server's catalogue so its table probe runs unchanged.
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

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
    // Twenty figures per account and currency.
    "CREATE TABLE IF NOT EXISTS zub_CustomAccountBalance ("
    " AccountID VARCHAR(20) NOT NULL, Currency VARCHAR(3) NOT NULL,"
    " Limit01 REAL, Limit02 REAL, Limit03 REAL, Limit04 REAL, Limit05 REAL, Limit06 REAL,"
    " Limit07 REAL, Limit08 REAL, Limit09 REAL, Limit10 REAL, Limit11 REAL, Limit12 REAL,"
    " Limit13 REAL, Limit14 REAL, Limit15 REAL, Limit16 REAL, Limit17 REAL, Limit18 REAL,"
    " Limit19 REAL, Limit20 REAL,"
    " PRIMARY KEY (AccountID, Currency))",
    "CREATE TABLE IF NOT EXISTS AccountGroup ("
    " Account VARCHAR(20) NOT NULL, GroupID VARCHAR(20), GroupType VARCHAR(10))",
    "CREATE TABLE IF NOT EXISTS AccountMargin ("
    " GroupType VARCHAR(10), Account VARCHAR(20), Symbol VARCHAR(20), ProdType INTEGER,"
    " isPercent INTEGER, Margin REAL)",
    "CREATE TABLE IF NOT EXISTS bod_customer_file ("
    " account VARCHAR(20) NOT NULL PRIMARY KEY, \"limit\" REAL, cash_Bal REAL)",
    "CREATE TABLE IF NOT EXISTS customer_info ("
    " account VARCHAR(20) NOT NULL PRIMARY KEY, margin_type INTEGER, Customer_Type VARCHAR(10),"
    " Client_Title VARCHAR(20), Client_class VARCHAR(4), status INTEGER,"
    " Address1 BLOB, Address2 BLOB, Address3 BLOB)",
    "CREATE TABLE IF NOT EXISTS zub_customaccountpsl ("
    " accountid VARCHAR(20) NOT NULL PRIMARY KEY, MVM REAL, SavingPlanBalance REAL,"
    " ConsolPSL REAL, ConsolTDB REAL, hkid VARCHAR(20), ServicePlan VARCHAR(10),"
    " IntAccural REAL, IntAccuralDate VARCHAR(10))",
    "CREATE TABLE IF NOT EXISTS bod_position_file ("
    " account VARCHAR(20) NOT NULL, Symbol VARCHAR(20) NOT NULL, long_quantity REAL DEFAULT 0,"
    " short_quantity REAL DEFAULT 0, Ave_price REAL, s_price REAL, covered_quantity REAL,"
    " PRIMARY KEY (account, Symbol))",
    "CREATE TABLE IF NOT EXISTS zub_CustomAccountPosition ("
    " AccountID VARCHAR(20) NOT NULL, Symbol VARCHAR(20) NOT NULL, price01 REAL,"
    " PRIMARY KEY (AccountID, Symbol))",
    "CREATE TABLE IF NOT EXISTS position_file ("
    " Account VARCHAR(20) NOT NULL, Symbol VARCHAR(20), Quantity REAL)",
    "CREATE TABLE IF NOT EXISTS unavailablestock ("
    " Account VARCHAR(20) NOT NULL, Stock_code VARCHAR(20), Stock_Qty REAL)",
    "CREATE TABLE IF NOT EXISTS zub_CustomAccountInfo ("
    " AccountID VARCHAR(20) NOT NULL PRIMARY KEY, Field01 VARCHAR(40), Field02 VARCHAR(40),"
    " Field03 VARCHAR(40), Field04 VARCHAR(40), Field05 VARCHAR(40),"
    " CCOGInvestorID VARCHAR(40), ProfessionalInvestor INTEGER)",
    // Margin classes (GroupType MARC) and the day-trade margin status, "***" for everyone.
    "CREATE TABLE IF NOT EXISTS zub_GroupMembers ("
    " GroupID VARCHAR(20), MemberID VARCHAR(20) NOT NULL, GroupType VARCHAR(10))",
    "CREATE TABLE IF NOT EXISTS zub_AccountMarginRatio ("
    " Account VARCHAR(20) NOT NULL, DayTradeStatus INTEGER)",
    "CREATE TABLE IF NOT EXISTS zub_ExchangeRate (Currency VARCHAR(3) NOT NULL PRIMARY KEY,"
    " BODRate REAL)",
    // The identifiers behind sp_query_AccountICA and the BCAN procedures, one row per piece
    // (a long BCAN list is stored as consecutive pieces).
    "CREATE TABLE IF NOT EXISTS zub_AccountIdentifier ("
    " Account VARCHAR(20) NOT NULL, IDType VARCHAR(10), ID VARCHAR(8000))",
    "CREATE TABLE IF NOT EXISTS local_procedure (name VARCHAR(60) NOT NULL PRIMARY KEY,"
    " statement TEXT)",
    "CREATE TABLE IF NOT EXISTS zub_BankAccount ("
    " Account VARCHAR(20) NOT NULL, Status INTEGER, Bank VARCHAR(20), BankCode VARCHAR(10),"
    " Currency VARCHAR(3), BankAC VARCHAR(40), BankACName VARCHAR(80))",
    "CREATE TABLE IF NOT EXISTS AccountSetting ("
    " Account VARCHAR(20) NOT NULL, SettingID VARCHAR(20), SettingContent VARCHAR(200))",
    "CREATE TABLE IF NOT EXISTS globalaccountmap ("
    " account VARCHAR(20) NOT NULL, exchange VARCHAR(10), destAccount VARCHAR(40))",
    "CREATE TABLE IF NOT EXISTS acshortcut ("
    " user_no VARCHAR(20) NOT NULL, ACCOUNT VARCHAR(20) NOT NULL, Short_Cut VARCHAR(20),"
    " PRIMARY KEY (user_no, ACCOUNT))",
    "CREATE TRIGGER IF NOT EXISTS acshortcut_removed AFTER INSERT ON acshortcut"
    " WHEN NEW.Short_Cut IS NULL BEGIN DELETE FROM acshortcut WHERE rowid = NEW.rowid; END",
    "CREATE TABLE IF NOT EXISTS acprefix (code VARCHAR(10), prefix VARCHAR(10))",
    // The loan contracts that sp_query_LoanContract answers from.
    "CREATE TABLE IF NOT EXISTS LoanContract ("
    " Account VARCHAR(20) NOT NULL, Symbol VARCHAR(20), Status INTEGER, Currency VARCHAR(3),"
    " Long_Quantity REAL, L_Price REAL, RefRate REAL, PFlag INTEGER, SFlag INTEGER,"
    " Ave_Price REAL, Short_Quantity REAL, Covered_Quantity REAL, Amount REAL,"
    " Short_Amount REAL, S_Price REAL, C_Value REAL, Reference VARCHAR(40),"
    " StartDate VARCHAR(10), ExpireDate VARCHAR(10))",
    // The server's catalogue: objects by name (user tables of type "U") and their columns,
    // joined on id as the server's own tables are.
    "CREATE VIEW IF NOT EXISTS sysobjects AS SELECT name AS id, name,"
    " CASE type WHEN 'table' THEN 'U' ELSE 'V' END AS xtype FROM sqlite_master"
    " WHERE type IN ('table', 'view')",
    "CREATE VIEW IF NOT EXISTS syscolumns AS SELECT m.name AS id, c.name AS name"
    " FROM sqlite_master m JOIN pragma_table_info(m.name) c WHERE m.type = 'table'",
};

const char* const kAccountTableNames[] = {"Customer_File",
                                          "zub_CurrencyBalance",
                                          "zub_CommissionNFee",
                                          "zub_CustomAccountBalance",
                                          "AccountGroup",
                                          "AccountMargin",
                                          "bod_customer_file",
                                          "customer_info",
                                          "zub_customaccountpsl",
                                          "bod_position_file",
                                          "zub_CustomAccountPosition",
                                          "position_file",
                                          "unavailablestock",
                                          "LoanContract",
                                          "zub_CustomAccountInfo",
                                          "AccountSetting",
                                          "globalaccountmap",
                                          "acshortcut",
                                          "acprefix",
                                          "zub_GroupMembers",
                                          "zub_AccountMarginRatio",
                                          "zub_ExchangeRate",
                                          "zub_AccountIdentifier",
                                          "zub_BankAccount"};

// The broker's procedures that are one statement, kept in the database file so that every
// program opening it can call them; the arguments by position (:arg1, ...) or by name.
const char* const kStoredStatements[][2] = {
    // @userId, @account, @shortcut: sets the user's code of the account; a null code removes
    // it (the acshortcut trigger drops such a row).
    {"sp_acshortcut_update",
     "INSERT OR REPLACE INTO acshortcut (user_no, ACCOUNT, Short_Cut) VALUES (:userId, :account,"
     " :shortcut)"},
    // The fee rows of one account, or of every account of a comma list of users.
    {"sp_query_CommissionNFee",
     "SELECT * FROM zub_CommissionNFee WHERE (COALESCE(:AcctID, '') <> '' AND account = :AcctID)"
     " OR (COALESCE(:AcctID, '') = '' AND instr(',' || COALESCE(:AccessableUser, '') || ',',"
     " ',' || user_no || ',') > 0) ORDER BY account, operatorflag"},
    {"sp_query_LoanContract", "SELECT * FROM LoanContract WHERE Account = :arg1"},
    // @users, @acctID: the ids of one account, or of every account of the users.
    {"sp_query_AccountICA",
     "SELECT i.Account, i.IDType, i.ID FROM zub_AccountIdentifier i JOIN Customer_File c ON"
     " c.Account = i.Account WHERE i.IDType = 'ICA' AND (i.Account = :arg2 OR (COALESCE(:arg2,"
     " '') = '' AND instr(',' || COALESCE(:arg1, '') || ',', ',' || c.user_no || ',') > 0))"
     " ORDER BY i.rowid"},
    {"sp_query_AccountBCAN",
     "SELECT i.Account, i.IDType, i.ID FROM zub_AccountIdentifier i JOIN Customer_File c ON"
     " c.Account = i.Account WHERE i.IDType IN ('BCAN', 'HKBCAN') AND (i.Account = :arg2 OR"
     " (COALESCE(:arg2, '') = '' AND instr(',' || COALESCE(:arg1, '') || ',', ',' ||"
     " c.user_no || ',') > 0)) ORDER BY i.rowid"},
    // @acctID: one account's pieces in their order.
    {"sp_query_AccountBCAN_Batch",
     "SELECT Account, IDType, ID FROM zub_AccountIdentifier WHERE Account = :arg1 AND IDType IN"
     " ('BCAN', 'HKBCAN') ORDER BY rowid"},
    {"sp_query_BankAccount", "SELECT * FROM zub_BankAccount WHERE Account = :arg1"},
    // One account, or every account for an empty id.
    {"sp_zub_query_CustomAccountInfo",
     "SELECT * FROM zub_CustomAccountInfo WHERE COALESCE(:arg1, '') = '' OR AccountID = :arg1"},
};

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
    exec(QStringLiteral("DELETE FROM local_procedure"));
    for (const auto& procedure : kStoredStatements)
        exec(QStringLiteral("INSERT INTO local_procedure (name, statement) VALUES (:n, :s)"),
             {QString::fromLatin1(procedure[0]), QString::fromLatin1(procedure[1])});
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

int TestDatabase::loadTableFolder(const QString& folder, QStringList* problems) {
    int stored = 0;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QString table = info.completeBaseName();
        QTextStream in(&file);
        QStringList header;
        int lineNo = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++lineNo;
            if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
                continue;
            // "\\|" stands for a "|" inside a value (a stored order's command text).
            QStringList fields = QString(line).replace(QLatin1String("\\|"), QChar(1)).split(u'|');
            for (QString& field : fields)
                field.replace(QChar(1), u'|');
            if (header.isEmpty()) {
                for (const QString& name : fields)
                    header << name.trimmed();
                // A table the broker keeps only where it uses it (pg_reflist, say) is made
                // for the fixture that fills it, of text columns.
                if (!m_database.TableExists(table)) {
                    QStringList columns;
                    for (const QString& name : header)
                        columns << quotedColumn(name) + QStringLiteral(" VARCHAR(255)");
                    exec(QStringLiteral("CREATE TABLE ") + quotedColumn(table) + QStringLiteral(" (") +
                         columns.join(u',') + u')');
                }
                continue;
            }
            if (fields.size() != header.size()) {
                if (problems)
                    *problems << QStringLiteral("%1:%2: %3 fields, the header has %4")
                                     .arg(info.fileName())
                                     .arg(lineNo)
                                     .arg(fields.size())
                                     .arg(header.size());
                continue;
            }
            QVariantMap row;
            for (int i = 0; i < header.size(); ++i) {
                const QString value = fields.at(i).trimmed();
                // "\\n" stands for a line break (the member list of a user is one per line).
                row.insert(header.at(i), value.isEmpty()
                                             ? QVariant()
                                             : QVariant(QString(value).replace(
                                                   QLatin1String("\\n"), QLatin1String("\n"))));
            }
            addRow(table, row);
            ++stored;
        }
    }
    return stored;
}

}  // namespace testpeer
