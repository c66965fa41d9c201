/*
 * Answers the margins and loan cap of an account and symbol, from tables read out of a database by
 * one master and received row by row from the order server by the other. Both fill a TQuxTables; a
 * lookup finds the parameter row with Match and has QuxAnswer copy it into a record kept for that
 * pair. Loan caps are held apart, in the base master's Products and GroupProducts, and are put on
 * the answer at each lookup. Clearing a master drops the records it handed out, so callers should
 * look them up again afterwards.
 */
#include "QuxProductMaster.h"

#include "AttrObject.h"
#include "DatabaseAccess.h"
#include "dbRowReader.h"
#include "EmbeddedProcedures.h"
#include "RecordServices.h"
#include "orderITS.h"
#include "rtException.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <exception>

namespace {

const QChar kTab(u'\t');

using dbrow::errorText;

double fieldFloat(const rt::TQuery& query, const char* column) {
    const rt::TField field = query.FieldByName(QLatin1String(column));
    return field.IsNull() ? 0.0 : field.AsFloat();
}

QString queryText(const rt::TQuery& query, const char* column) {
    return query.FieldByName(QLatin1String(column)).AsString().trimmed();
}

// A text that is no number leaves the target alone: a new record keeps its default 0, an existing
// one its former value.
void setIfNumber(double& target, const QString& text) {
    double value = 0;
    if (rt::TryStrToFloat(text.trimmed(), value))
        target = value;
}

// The loan-cap row of a symbol ("***") or of an account and symbol.
void storeLoanCap(TProductMaster& master, const QString& account, const QString& symbol,
                  const QString& capText, bool symbolRecord) {
    // The account branch names the base's method outright because the masters here override it to
    // answer from the parameter tables, possibly with nullptr. The base version makes the missing
    // record, which the lines below rely on. A repeated row overwrites the record, so the last
    // readable cap stands, unlike parameter rows, where the first one stays.
    TProductRecord* record = symbolRecord
                                 ? master.GetProductRecord(symbol)
                                 : master.TProductMaster::GetGroupProductRecord(symbol, account);
    record->Group = account;
    record->Symbol = symbol;
    record->MarginSet = true;
    setIfNumber(record->LoanCap, capText);
    record->Loaded = true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TQuxTables

QString TQuxTables::KeyOf(int priority, const QString& accountCode, const QString& accountGroup,
                          const QString& productCode, const QString& productGroup) {
    // AddParameter and Match both build their keys here, so a level's columns must change for both
    // at once. The tab keeps joined codes apart: "A1" with "23" and "A" with "123" would otherwise
    // give the same key.
    switch (priority) {
        case 1:
            return accountCode + kTab + productCode;
        case 2:
            return accountGroup + kTab + productCode;
        case 3:
            return accountCode + kTab + productGroup;
        case 4:
            return accountGroup + kTab + productGroup;
        case 5:
            return accountCode;
        case 6:
            return accountGroup;
        case 7:
            return productGroup;
        default:
            return QString();
    }
}

// Files the row in the table named by the priority text, making that table at its first row. Match
// asks only for "1" to "7"; a row under any other text, such as "10", is stored with an empty key
// and counted but never matched.
void TQuxTables::AddParameter(const QString& priority, const QString& accountCode,
                              const QString& accountGroup, const QString& productCode,
                              const QString& productGroup, std::unique_ptr<TProductRecord> record) {
    TKeyedList<TProductRecord>* table = Priorities.Get(priority);
    if (!table)
        table = Priorities.Add(priority, std::make_unique<TKeyedList<TProductRecord>>());
    const int level = rt::StrToIntDef(priority, 0);
    const QString key = priority.size() == 1
                            ? KeyOf(level, accountCode, accountGroup, productCode, productGroup)
                            : QString();
    table->Add(key, std::move(record));  // a taken key keeps its first row
}

// The result points into the tables and is good only until Clear. Callers get a copy through
// QuxAnswer, so the shared row stays unchanged.
const TProductRecord* TQuxTables::Match(const QString& symbol, const QString& account) const {
    const TACCGroup* accountGroup = AccountGroups.Get(account);
    const TProductGroup* productGroup = ProductGroups.Get(symbol);
    // An account or symbol without a group gets "_" instead of an empty name, which would match
    // rows whose group column is blank.
    const QString group = accountGroup ? accountGroup->Name : QStringLiteral("_");
    const QString products = productGroup ? productGroup->Name : QStringLiteral("_");
    // For account A1 in group G1 and symbol 700 in product group P1, the keys tried are A1+700,
    // G1+700, A1+P1, G1+P1, A1, G1 and P1, in that order. A row for the exact pair thus beats one
    // for the whole account, and the product group alone comes last.
    for (int priority = 1; priority <= 7; ++priority) {
        const TKeyedList<TProductRecord>* table = Priorities.Get(QString::number(priority));
        if (!table)
            continue;
        if (const TProductRecord* record =
                table->Get(KeyOf(priority, account, group, symbol, products)))
            return record;
    }
    return nullptr;
}

int TQuxTables::ParameterCount() const {
    int count = 0;
    for (int i = 0; i < Priorities.Count(); ++i)
        count += Priorities.At(i)->Count();
    return count;
}

void TQuxTables::Clear() {
    Priorities.Clear();
    AccountGroups.Clear();
    ProductGroups.Clear();
}

// An account's own record decides even when its cap is 0; the symbol's record is asked only when
// there is none. -1 tells "no cap record" from a cap of 0. The lookups use Get, so asking never
// creates a record.
double QuxLoanCap(TProductMaster& master, const QString& symbol, const QString& account) {
    if (const TProductRecord* own =
            master.GroupProducts.Get(TProductMaster::GroupKey(account, symbol)))
        return own->LoanCap;
    if (const TProductRecord* general = master.Products.Get(symbol))
        return general->LoanCap;
    return -1;
}

// The answers table owns the result, and the same pair gets the same record again, refilled on
// each call, so a caller's changes to it do not last. Symbol and Group are copied from the
// parameter row and may differ from the pair asked for, for example when a group row matched.
TProductRecord* QuxAnswer(TProductMaster& master, TKeyedList<TProductRecord>& answers,
                          const TProductRecord* matched, const QString& symbol,
                          const QString& account) {
    // A parameter row serves every account it matches; each pair gets its own answer, so one
    // account's loan cap never shows on another's.
    const QString key = account + kTab + symbol;
    TProductRecord* answer = answers.Get(key);
    if (!answer)
        answer = answers.Add(key, std::make_unique<TProductRecord>(true));
    *answer = *matched;
    // This must follow the copy, which overwrites LoanCap with the parameter row's value.
    answer->LoanCap = QuxLoanCap(master, symbol, account);
    return answer;
}

// ---------------------------------------------------------------------------------------
// TQuxProductMaster

TQuxProductMaster::TQuxProductMaster(const QString& alias) : m_alias(alias) {
    // A blank or non-numeric setting gives 0, which turns the fallback in GetGroupProductRecord
    // off. It is read once here; ClearAll does not read it again.
    MarginRatioMode = rt::StrToIntDef(
        TRecordServices::Instance().ClientApp(QStringLiteral("MarginRatioMode")).trimmed(), 0);
    LoadTables();
}

// The reload comes last because a taken key keeps its first row: loading over old rows would leave
// the old margins in place. The base call empties the loan caps, which LoadTables fills again. It
// also runs AfterClear before this class's tables are emptied, so a reload placed there would be
// wiped.
void TQuxProductMaster::ClearAll() {
    TProductMaster::ClearAll();
    Tables.Clear();
    Fallbacks.Clear();
    m_answers.Clear();
    LoadTables();
}

void TQuxProductMaster::LoadTables() {
    // Each table on its own: one that fails is logged and the others still load, so a broken
    // table never stops the start-up.
    rt::TDatabase* database = EmbeddedDatabase(m_alias);
    // The missing-database check throws inside the try, so it is logged for each table like a
    // query error. A step that fails midway keeps the rows it had already added. The steps may run
    // in any order, since rows are only stored here and joined later by Match.
    const auto step = [&](const char* what, const std::function<void(rt::TQuery&)>& body) {
        try {
            if (!database)
                throw rt::Exception(QStringLiteral("database ") + m_alias + " is not available");
            rt::TQuery query(database);
            body(query);
        } catch (const std::exception& error) {
            zubLogMsg(QStringLiteral("Error while loading %1: %2")
                          .arg(QLatin1String(what), errorText(error)),
                      zubLogError);
        }
    };
    step("AcGrp_File", [this](rt::TQuery& query) {
        query.setSQL(QStringLiteral("select  * from AcGrp_FIle "));
        for (query.Open(); !query.Eof(); query.Next()) {
            auto group = std::make_unique<TACCGroup>();
            group->Name = queryText(query, "Account_group");
            Tables.AccountGroups.Add(queryText(query, "Account_code"), std::move(group));
        }
    });
    step("ProdGrp_File", [this](rt::TQuery& query) {
        query.setSQL(QStringLiteral("select  * from ProdGrp_File "));
        for (query.Open(); !query.Eof(); query.Next()) {
            auto group = std::make_unique<TProductGroup>();
            group->Name = queryText(query, "Product_group");
            group->Exchange = queryText(query, "Exchange");
            Tables.ProductGroups.Add(queryText(query, "Product_code"), std::move(group));
        }
    });
    step("MargPara_File", [this](rt::TQuery& query) {
        query.setSQL(QStringLiteral("select * from MargPara_File "));
        for (query.Open(); !query.Eof(); query.Next()) {
            auto record = std::make_unique<TProductRecord>(true);
            // A null ratio is read as 0 by fieldFloat, so it cannot be told from a stored 0 later.
            record->PendingRatio = fieldFloat(query, "Pending_MR");
            record->Margin = fieldFloat(query, "Long_MR");
            record->ShortRatio = fieldFloat(query, "Short_MR");
            record->Symbol = queryText(query, "Product_code");
            record->Group = queryText(query, "Account_code");
            record->MarginSet = true;
            record->Loaded = true;
            Tables.AddParameter(query.FieldByName(QStringLiteral("Priority")).AsString(),
                                queryText(query, "Account_code"), queryText(query, "Account_group"),
                                queryText(query, "Product_code"), queryText(query, "Product_group"),
                                std::move(record));
        }
    });
    // The two cap loaders leave the step's query unused and open their own; what they throw still
    // ends in the step's log.
    step("account loan caps", [this](rt::TQuery&) { LoadAccountLoanCaps(); });
    step("symbol loan caps", [this](rt::TQuery&) { LoadSymbolLoanCaps(); });
    zubLogMsg(QStringLiteral("Variant product master: %1 account groups, %2 product groups, %3 "
                             "margin parameters, %4 loan caps")
                  .arg(Tables.AccountGroups.Count())
                  .arg(Tables.ProductGroups.Count())
                  .arg(Tables.ParameterCount())
                  .arg(Products.Count() + GroupProducts.Count()),
              zubLogInfo);
}

// Fills GroupProducts, where QuxLoanCap looks first.
void TQuxProductMaster::LoadAccountLoanCaps() {
    rt::TDatabase* database = EmbeddedDatabase(m_alias);
    if (!database)
        throw rt::Exception(QStringLiteral("database ") + m_alias + " is not available");
    rt::TQuery query(database);
    query.setSQL(QStringLiteral("exec [sp_query_AcctMargin] 2"));
    for (query.Open(); !query.Eof(); query.Next())
        storeLoanCap(*this, queryText(query, "account"), queryText(query, "Symbol"),
                     queryText(query, "LoanCap"), false);
}

// Fills Products, which QuxLoanCap asks when the account has no record of its own.
void TQuxProductMaster::LoadSymbolLoanCaps() {
    rt::TDatabase* database = EmbeddedDatabase(m_alias);
    if (!database)
        throw rt::Exception(QStringLiteral("database ") + m_alias + " is not available");
    rt::TQuery query(database);
    query.setSQL(QStringLiteral("exec [sp_query_AcctMargin] 1"));
    for (query.Open(); !query.Eof(); query.Next())
        storeLoanCap(*this, queryText(query, "account"), queryText(query, "Symbol"),
                     queryText(query, "LoanCap"), true);
}

// Fills a record that must already be in Fallbacks under the same key; without it nothing is
// queried. When the query fails or returns no row, the record stays as it was, with MarginSet
// false.
void TQuxProductMaster::LoadOriginalMargin(const QString& account, const QString& symbol) {
    TProductRecord* record =
        Fallbacks.Get(QStringLiteral("Original") + kTab + account + kTab + symbol);
    if (!record)
        return;
    try {
        rt::TDatabase* database = EmbeddedDatabase(m_alias);
        if (!database)
            throw rt::Exception(QStringLiteral("database ") + m_alias + " is not available");
        rt::TQuery query(database);
        query.setSQL(QStringLiteral("exec sp_QueryMargPara :Account,:Symbol"));
        query.ParamByName(QStringLiteral("Account")).setValue(account);
        query.ParamByName(QStringLiteral("Symbol")).setValue(symbol);
        for (query.Open(); !query.Eof(); query.Next()) {
            record->Group = account;
            record->Symbol = symbol;
            record->MarginSet = true;
            record->Loaded = true;
            // The procedure's ratios are turned into distances from 1: a LongMR of 0.7 becomes a
            // Margin of 0.3, and a ShortMR of 1.3 a ShortRatio of 0.3. With several rows the last
            // one stands.
            record->Margin = 1 - fieldFloat(query, "LongMR");
            record->ShortRatio = fieldFloat(query, "ShortMR") - 1;
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error while loading the original margin of %1, %2: %3")
                      .arg(account, symbol, errorText(error)),
                  zubLogError);
    }
}

// A matched parameter row comes first. Without one the result is nullptr except in mode 4, so
// callers must check it.
TProductRecord* TQuxProductMaster::GetGroupProductRecord(const QString& symbol,
                                                         const QString& account) {
    if (const TProductRecord* matched = Tables.Match(symbol, account))
        return QuxAnswer(*this, m_answers, matched, symbol, account);
    if (MarginRatioMode != 4)
        return nullptr;
    const QString key = QStringLiteral("Original") + kTab + account + kTab + symbol;
    TProductRecord* fallback = Fallbacks.Get(key);
    if (!fallback) {
        // The record is added before the load because LoadOriginalMargin looks it up by this key.
        // As it stays there even when the load fails, the procedure runs once per pair until
        // ClearAll.
        fallback = Fallbacks.Add(key, std::make_unique<TProductRecord>(true));
        LoadOriginalMargin(account, symbol);
    }
    // Set on each call, not just at the load, because caps can change while the fallback record is
    // kept.
    fallback->LoanCap = QuxLoanCap(*this, symbol, account);
    return fallback;
}

// ---------------------------------------------------------------------------------------
// TAEQuxProductMaster

TAEQuxProductMaster::TAEQuxProductMaster(orderITS* server)
    : m_server(server ? server : orderITS::GetInstance()) {
    if (m_server) {
        // The server can hold these handlers longer than this master lives. Each one holds only a
        // weak reference to m_alive, which expires with the master, and tests it before using
        // this; a strong reference would never expire.
        std::weak_ptr<bool> alive = m_alive;
        const auto bind = [this, alive](void (TAEQuxProductMaster::*handler)(TAttrObject*, bool)) {
            return [this, alive, handler](TAttrObject* row, bool last) {
                if (!alive.expired())
                    (this->*handler)(row, last);
            };
        };
        m_server->OnLoadAcGrpFile = bind(&TAEQuxProductMaster::OnAcGrpFileRow);
        m_server->OnLoadProdGrpFile = bind(&TAEQuxProductMaster::OnProdGrpFileRow);
        m_server->OnLoadMargParaFile = bind(&TAEQuxProductMaster::OnMargParaFileRow);
        m_server->OnLoadProductAcctMarginFile = bind(&TAEQuxProductMaster::OnProductAcctMarginRow);
    }
    // Sends the queries once the handlers are in place, so that no row arrives without a receiver.
    // Called from a constructor, this runs this class's AfterClear, not one of a further subclass.
    AfterClear();
}

TAEQuxProductMaster::~TAEQuxProductMaster() = default;

// The base call comes last because it ends in AfterClear, which sends the queries again. Clearing
// the tables after it could wipe rows that had already arrived.
void TAEQuxProductMaster::ClearAll() {
    Tables.Clear();
    m_answers.Clear();
    TProductMaster::ClearAll();
}

void TAEQuxProductMaster::AfterClear() {
    if (!m_server)
        return;
    // The answers come back through the four row handlers. Until the parameter rows arrive,
    // GetGroupProductRecord gives nullptr; until the group rows do, only keys made of the account
    // or product code can match.
    m_server->LoadAcGrpFile();
    m_server->LoadProdGrpFile();
    m_server->LoadMargParaFile();
    m_server->LoadProductAcctMarginFile();
}

TProductRecord* TAEQuxProductMaster::GetGroupProductRecord(const QString& symbol,
                                                           const QString& account) {
    const TProductRecord* matched = Tables.Match(symbol, account);
    return matched ? QuxAnswer(*this, m_answers, matched, symbol, account) : nullptr;
}

void TAEQuxProductMaster::OnAcGrpFileRow(TAttrObject* row, bool last) {
    // Row and end mark are tested separately, here and in the other handlers: a call may bring a
    // row, the end of the table, or both, and the row may be null. Rows without an account code
    // are skipped, as they would have no key.
    if (row && !row->getValue(10).isEmpty()) {
        auto group = std::make_unique<TACCGroup>();
        group->Name = row->getValue(200);
        Tables.AccountGroups.Add(row->getValue(10), std::move(group));
    }
    if (last)
        zubLogMsg(QStringLiteral("Load AcGrp_File Complete!"), zubLogInfo);
}

void TAEQuxProductMaster::OnProdGrpFileRow(TAttrObject* row, bool last) {
    if (row && !row->getValue(22).isEmpty()) {
        auto group = std::make_unique<TProductGroup>();
        group->Name = row->getValue(200);
        group->Exchange = row->getValue(20);
        Tables.ProductGroups.Add(row->getValue(22), std::move(group));
    }
    if (last)
        zubLogMsg(QStringLiteral("Load ProdGrp_File Complete!"), zubLogInfo);
}

void TAEQuxProductMaster::OnMargParaFileRow(TAttrObject* row, bool last) {
    if (row && !row->getValue(200).trimmed().isEmpty()) {
        // The trimmed text names the table, so " 1 " still lands where Match looks. "01" has level
        // 1 but two characters, so it gets a table of its own that is not searched. Other texts
        // are put in upper case, which brings "a" and "A" together.
        QString priority = row->getValue(200).trimmed();
        const int level = rt::StrToIntDef(priority, 0);
        if (level < 1 || level > 7 || priority.size() != 1)
            priority = priority.toUpper();
        auto record = std::make_unique<TProductRecord>(true);
        // A ratio that is no number stays at the record's default of 0.
        setIfNumber(record->PendingRatio, row->getValue(203));
        setIfNumber(record->Margin, row->getValue(204));
        setIfNumber(record->ShortRatio, row->getValue(205));
        record->Symbol = row->getValue(22);
        record->Group = row->getValue(10);
        record->MarginSet = true;
        record->Loaded = true;
        // Tags 10 and 201 are the account and its group, 22 and 202 the product and its group;
        // KeyOf picks the ones its level needs.
        Tables.AddParameter(priority, row->getValue(10), row->getValue(201), row->getValue(22),
                            row->getValue(202), std::move(record));
    }
    if (last)
        zubLogMsg(QStringLiteral("Load MargPara_File Complete!"), zubLogInfo);
}

void TAEQuxProductMaster::OnProductAcctMarginRow(TAttrObject* row, bool last) {
    if (row && !row->getValue(0).isEmpty()) {
        const QString account = row->getValue(10);
        // Tag 203 is the loan cap in this table but the pending ratio in the parameter rows. A row
        // with account "***", symbol 700 and cap 0.5 goes to Products and gives 0.5 to each
        // account without its own record for 700.
        storeLoanCap(*this, account, row->getValue(0), row->getValue(203),
                     account == QLatin1String("***"));
    }
    if (last)
        zubLogMsg(QStringLiteral("Load ProductAcct Complete!"), zubLogInfo);
}
