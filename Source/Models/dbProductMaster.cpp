/*
 * Reads margin figures into product records when a record is first looked up. The first lookup
 * also runs PrepareQueries, which probes the database catalogue and settles the two statement
 * texts used from then on. GetProductRecord answers by symbol and GetGroupProductRecord by symbol
 * and account, falling back to the symbol's record when the account has no margin of its own;
 * readMargin copies the row for both. Loaded keeps a record from being read twice, and MarginSet
 * tells whether a row was found.
 */
#include "dbProductMaster.h"

#include "DatabaseAccess.h"
#include "dbRowReader.h"
#include "rtException.h"
#include "zubLog.h"

#include <exception>

namespace {

using dbrow::errorText;

void readMargin(const rt::TQuery& query, TProductRecord& record) {
    record.ProductType = query.FieldByName(QStringLiteral("prodtype")).AsInteger();
    // The column may arrive as text or as a number or flag. Text is compared here because
    // QVariant::toBool counts a string such as N as true; only the word true, in any letter case,
    // and 1 pass.
    const QVariant percent = query.FieldByName(QStringLiteral("isPercent")).Value();
    record.IsPercent = percent.typeId() == QMetaType::QString
                           ? percent.toString().trimmed().compare(QLatin1String("true"),
                                                                  Qt::CaseInsensitive) == 0 ||
                                 percent.toString().trimmed() == QLatin1String("1")
                           : percent.toBool();
    record.Margin = query.FieldByName(QStringLiteral("margin")).AsFloat();
    record.MarginSet = true;
}

}  // namespace

// True when the table has the column. A missing database throws like a failed query, and both
// detection methods log that and go on with their defaults.
bool TdbProductMaster::probe(const QString& table, const QString& column) {
    rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(DatabaseAlias);
    if (!database)
        throw rt::Exception(QStringLiteral("database ") + DatabaseAlias + " is not available");
    rt::TQuery query(database);
    // The server's catalogue, asked with the names bound.
    query.setSQL(QStringLiteral(
        "select o.[id] as tid, o.[name] as tname, c.[name] as cname from syscolumns c inner "
        "join sysobjects o on c.[id] = o.[id] and ltrim(rtrim(o.[name])) = ltrim(rtrim(:tab)) "
        "and c.[name] = :col"));
    query.ParamByName(QStringLiteral("tab")).setValue(table);
    query.ParamByName(QStringLiteral("col")).setValue(column);
    query.Open();
    return !query.Eof();
}

// Leaves m_accountSql alone if the column is absent or the probe fails, so the plain statement
// must be in place before the call.
void TdbProductMaster::DetectAccountMarginGroupType() {
    try {
        if (probe(QStringLiteral("AccountMargin"), QStringLiteral("GroupType")))
            m_accountSql = QStringLiteral(
                "select * from accountMargin where symbol =:symbol and account=:account and "
                "GroupType = 'ACCT'");
    } catch (const std::exception& error) {
        zubLogMsg(
            QStringLiteral("Error found in [AccountMargin] table detection: ") + errorText(error),
            zubLogError);
    }
}

void TdbProductMaster::DetectMarginAccountColumn() {
    if (m_accountColumn != -1)
        return;
    // The value -1 means not asked, 0 absent and 1 present. Zero is stored before the probe, so a
    // failure counts as absent and is not retried until PrepareQueries resets it.
    m_accountColumn = 0;
    try {
        if (probe(QStringLiteral("Margin"), QStringLiteral("Account")))
            m_accountColumn = 1;
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error found in table detection: ") + errorText(error),
                  zubLogError);
    }
}

// The order matters: defaults first, then the GroupType variant of accountMargin, and last the
// Account column, which moves both statements to the margin table and overrides the variant.
void TdbProductMaster::PrepareQueries() {
    m_accountColumn = -1;
    m_symbolSql = QStringLiteral("select * from margin where symbol = :symbol");
    m_accountSql =
        QStringLiteral("select * from accountMargin where symbol =:symbol and account=:account");
    DetectAccountMarginGroupType();
    DetectMarginAccountColumn();
    if (m_accountColumn == 1) {
        m_symbolSql =
            QStringLiteral("select * from margin where symbol = :symbol and account = '***'");
        m_accountSql =
            QStringLiteral("select * from margin where symbol =:symbol and account=:account");
    }
}

void TdbProductMaster::LoadSymbolMargin(TProductRecord& record) {
    rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(DatabaseAlias);
    if (!database)
        throw rt::Exception(QStringLiteral("database ") + DatabaseAlias + " is not available");
    rt::TQuery query(database);
    query.setSQL(m_symbolSql);
    query.ParamByName(QStringLiteral("symbol")).setValue(record.Symbol);
    // Every row in turn: the last one read holds.
    for (query.Open(); !query.Eof(); query.Next())
        readMargin(query, record);
}

void TdbProductMaster::LoadAccountMargin(TProductRecord& record, const QString& account) {
    rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(DatabaseAlias);
    if (!database)
        throw rt::Exception(QStringLiteral("database ") + DatabaseAlias + " is not available");
    rt::TQuery query(database);
    query.setSQL(m_accountSql);
    query.ParamByName(QStringLiteral("symbol")).setValue(record.Symbol);
    query.ParamByName(QStringLiteral("account")).setValue(account);
    query.Open();
    // Falls back to the row stored under three asterisks, with the symbol still bound. If that is
    // missing too, the record is left untouched and GetGroupProductRecord turns to the symbol's
    // record.
    if (query.Eof()) {
        query.Close();
        query.ParamByName(QStringLiteral("account")).setValue(QStringLiteral("***"));
        query.Open();
    }
    if (!query.Eof())
        readMargin(query, record);
}

TProductRecord* TdbProductMaster::GetProductRecord(const QString& symbol) {
    TProductRecord* record = TProductMaster::GetProductRecord(symbol);
    if (!record->Loaded) {
        if (m_symbolSql.isEmpty())
            PrepareQueries();
        // Marked first: a failing read is not repeated on every lookup.
        record->Loaded = true;
        try {
            LoadSymbolMargin(*record);
        } catch (const std::exception& error) {
            zubLogMsg(QStringLiteral("Error found while loading product: ") + errorText(error),
                      zubLogError);
        }
    }
    return record;
}

TProductRecord* TdbProductMaster::GetGroupProductRecord(const QString& symbol,
                                                        const QString& account) {
    TProductRecord* record = TProductMaster::GetGroupProductRecord(symbol, account);
    if (!record->Loaded) {
        if (m_accountSql.isEmpty())
            PrepareQueries();
        try {
            LoadAccountMargin(*record, account);
            // Set even when no row was found, so an account without a margin is asked once and
            // later lookups go straight to the fallback.
            record->Loaded = true;
        } catch (const std::exception& error) {
            // Not marked: the next lookup tries again.
            zubLogMsg(
                QStringLiteral("Error found while loading product by account: ") + errorText(error),
                zubLogError);
        }
    }
    return record->MarginSet ? record : GetProductRecord(symbol);
}
