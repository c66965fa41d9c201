#pragma once

#include "rtDatabase.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace testpeer {

// A SQLite file holding the broker tables that the programs read, built empty and filled by
// the test (or the quick start) with the rows it needs. The tables follow the broker's own
// column names, so the programs' statements run on it unchanged. SQLite has no stored
// procedures, so the ones the programs call are registered with the database layer as local
// procedures working on these tables; writeStoredProcIni writes their parameter lists.
class TestDatabase {
public:
    // Creates the file, or empties the tables of one that exists.
    explicit TestDatabase(const QString& filePath);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& filePath() const { return m_filePath; }

    // Adds (or replaces) the section of an alias that opens this file.
    void writeAlias(const QString& aliasFile, const QString& alias) const;

    // Writes STORPROC.INI into the folder (created when missing) with the parameter lists of
    // the procedures below, and returns its path.
    QString writeStoredProcIni(const QString& folder) const;
    // Adds (or replaces) a folder alias: a section with only "PATH=folder".
    static void writeFolderAlias(const QString& aliasFile, const QString& alias,
                                 const QString& folder);

    // One row of the user table.
    void addUser(const QString& userNo, const QString& fullName, int adminUser = 0,
                 const QString& userGroup = QString(), const QString& member = QString(),
                 const QString& dummyAc = QString(), bool active = true);
    // One routing destination of the order routing configuration.
    void addRoutingDestination(const QString& exchDest);

    // One risk attribute row; a null value stores NULL.
    void addRiskAttribute(const QString& targetSystem, const QString& receiverType,
                          const QString& receiverId, const QString& attribute,
                          const QVariant& value);

    // --- the account tables (TestDatabaseAccounts.cpp) ---
    // One row of a table, column name -> value; a row of Customer_File or zub_CurrencyBalance
    // with the same key replaces the old one.
    void addRow(const QString& table, const QVariantMap& columns);
    // One customer: the account and its owning user, then any other columns.
    void addCustomer(const QString& account, const QString& user,
                     const QVariantMap& more = QVariantMap());
    // One currency row of an account.
    void addCurrencyBalance(const QString& account, const QString& currency,
                            const QVariantMap& more = QVariantMap());
    // The margin table of the second layout: "Margin" with an "Account" column (true), or
    // without it, so the margins are read from "AccountMargin" (false, the initial state).
    void setMarginTableHasAccount(bool hasAccount);

    // Fills tables from the files of a folder: "<table>.txt", a header row of column names
    // and one row per line, fields split by "|"; "#" starts a comment line and an empty
    // field stores NULL. Returns the rows stored; a line whose field count differs from the
    // header's is skipped and named in `problems`.
    int loadTableFolder(const QString& folder, QStringList* problems = nullptr);

    // --- the outside booking system's requests (TestDatabaseOrvo.cpp) ---
    // Creates "orvoorder_state" with four requests: V1 and V2 of SEHK (V2 without a
    // modification time, created before V1), V3 of HKFE and V4 without an exchange.
    void addOrvoRequests();

    // Any other statement, values bound in the order of their ":name" parameters.
    int exec(const QString& sql, const QVariantList& values = {});
    // Every statement run while one lives is one transaction of the file: a fixture written
    // row by row otherwise takes the file's locks and writes its pages once per statement.
    class Batch {
    public:
        explicit Batch(TestDatabase& database);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TestDatabase& m_database;
    };

    rt::TDatabase& database() { return m_database; }
    // Drops a table (a test of a broker without it).
    void dropTable(const QString& table);

private:
    void buildTables();
    void buildAccountTables();
    void buildPeripheralTables();  // TestDatabasePeripheral.cpp

    QString m_filePath;
    rt::TDatabase m_database;
};

}  // namespace testpeer
