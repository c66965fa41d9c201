/*
 * Keeps margin rows and account groups from the database in memory and finds the margin row that
 * applies to an account and a symbol. A load settles which margin table to read, then reads the
 * groups, then the margins; the groups come first because their ids widen the margin query.
 * GetProductbySymbolAcct answers from the rows held, and UpdateMarginRatio changes the same two
 * collections from pushed records before it notifies the event hub. Query errors are logged and
 * not passed on, so after a failed load the rows already held remain.
 */
#include "MarginRatioMaster.h"

#include "AttrObject.h"
#include "DatabaseAccess.h"
#include "dbRowReader.h"
#include "Kx2EventMgr.h"
#include "rtDatabase.h"
#include "rtSysUtils.h"
#include "zubLog.h"

namespace {

using dbrow::errorText;

// Items are trimmed and empty ones dropped: "A, B,,C" gives A, B and C, and a blank text gives an
// empty list.
QStringList splitList(const QString& commaList) {
    QStringList items;
    for (const QString& raw : commaList.split(u',')) {
        const QString item = raw.trimmed();
        if (!item.isEmpty())
            items << item;
    }
    return items;
}

// ":p0,:p1,..." for the values, appended to `values`.
QString marks(const QStringList& items, QVariantList& values) {
    QStringList out;
    for (const QString& item : items) {
        // Numbering goes on from the values already collected: after two accounts (:p0, :p1) the
        // first symbol becomes :p2. Names stay unique across several calls, and the order matches
        // what bind expects.
        out << QStringLiteral(":p%1").arg(values.size());
        values << item;
    }
    return out.join(u',');
}

// Parameters are filled by position and not by name, so the SQL must use its marks in the order in
// which they were added to the values.
void bind(rt::TQuery& query, const QVariantList& values) {
    for (int i = 0; i < query.ParamCount() && i < values.size(); ++i)
        query.Params(i).setValue(values.at(i));
}

// Loading, pushed updates and lookups must build the same text, such as "MGRP#G1#ABC", or a row
// that is held will not be found.
QString key(const QString& rowType, const QString& owner, const QString& symbol) {
    return rowType + u'#' + owner + u'#' + symbol;
}

}  // namespace

// Only the alias is stored; the database is looked up again by each method that queries it.
TMarginRatioMaster::TMarginRatioMaster(const QString& alias) : m_alias(alias) {}

// Quotes inside an item are doubled: the list A, B'C becomes 'A','B''C'. The loop takes each item
// by value because replace alters it.
QString TMarginRatioMaster::GetQuotedString(const QString& commaList) {
    QStringList literals;
    for (QString item : splitList(commaList))
        literals << u'\'' + item.replace(u'\'', QLatin1String("''")) + u'\'';
    return literals.join(u',');
}

void TMarginRatioMaster::TableDetection() {
    // -1 means not yet examined, 1 that the "Margin" table with an "Account" column was found, 0
    // that it was not.
    if (m_tableState != -1)
        return;
    // Set before the query, so a failure also counts as examined: the check is not repeated and
    // loadMargins reads AccountMargin.
    m_tableState = 0;
    rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(m_alias);
    try {
        // Thrown inside the try so that a missing database ends in the same log entry as a failed
        // query.
        if (!database)
            throw rt::Exception(QStringLiteral("no database"));
        rt::TQuery query(database);
        query.setSQL(
            QStringLiteral("select count(*) as n from syscolumns c, sysobjects o where c.id = o.id"
                           " and rtrim(ltrim(o.name)) = 'Margin' and c.name = 'Account'"));
        query.Open();
        if (!query.Eof() && query.FieldByName(QStringLiteral("n")).AsInteger() > 0)
            m_tableState = 1;
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Error found in table detection: ") + errorText(error),
                  zubLogError);
    }
}

// A null pointer means every account. Returns each group id once, for load to use as further
// owners of margin rows.
QStringList TMarginRatioMaster::loadGroups(const QStringList* accounts) {
    QStringList groupIds;
    rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(m_alias);
    if (!database)
        return groupIds;
    QVariantList values;
    QString sql = QStringLiteral(
        "select Account, GroupID, GroupType from AccountGroup where GroupType = 'MGRP'");
    if (accounts)
        sql += QStringLiteral(" and Account in (") + marks(*accounts, values) + u')';
    try {
        rt::TQuery query(database);
        query.setSQL(sql);
        bind(query, values);
        for (query.Open(); !query.Eof(); query.Next()) {
            // The inner try confines an error to its row: that row is logged and the loop goes on
            // with the next.
            try {
                auto group = std::make_unique<TAccountGroup>();
                group->GroupType = query.FieldByName(QStringLiteral("GroupType")).AsString();
                group->GroupID = query.FieldByName(QStringLiteral("GroupID")).AsString();
                group->Account = query.FieldByName(QStringLiteral("Account")).AsString();
                // Copied out first, because the group is moved away in the same call that needs
                // the account as its key.
                const QString account = group->Account;
                if (!groupIds.contains(group->GroupID))
                    groupIds << group->GroupID;
                // An account has one group here; if the query returns several rows for it, the
                // last one stands.
                AccountGroups.Remove(account);
                AccountGroups.Add(account, std::move(group));
            } catch (const std::exception& error) {
                zubLogMsg(QStringLiteral("Error while loading AccountGroup due to [") +
                              errorText(error) + u']',
                          zubLogInfo);
            }
        }
    } catch (const std::exception& error) {
        zubLogMsg(
            QStringLiteral("Error while loading AccountGroup due to [") + errorText(error) + u']',
            zubLogInfo);
    }
    return groupIds;
}

void TMarginRatioMaster::loadMargins(const QStringList& owners, const QStringList* symbols) {
    rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(m_alias);
    if (!database)
        return;
    QVariantList values;
    QString sql = QStringLiteral("select * from ") +
                  (m_tableState == 1 ? QStringLiteral("Margin") : QStringLiteral("AccountMargin"));
    // No owners means the whole table, and a symbol list is then ignored. Owners are added before
    // symbols, in step with their marks in the SQL.
    if (!owners.isEmpty()) {
        sql += QStringLiteral(" where Account in (") + marks(owners, values) + u')';
        if (symbols && !symbols->isEmpty())
            sql += QStringLiteral(" and Symbol in (") + marks(*symbols, values) + u')';
    }
    try {
        rt::TQuery query(database);
        query.setSQL(sql);
        bind(query, values);
        for (query.Open(); !query.Eof(); query.Next()) {
            try {
                const rt::TField type = query.FieldByName(QStringLiteral("GroupType"));
                auto row = std::make_unique<TProductRecord>();
                // A row without a group type is taken as an account's own.
                row->RowType = type.IsNull() ? QStringLiteral("ACCT") : type.AsString();
                row->Group = query.FieldByName(QStringLiteral("Account")).AsString();
                row->Symbol = query.FieldByName(QStringLiteral("Symbol")).AsString();
                row->ProductType = query.FieldByName(QStringLiteral("ProdType")).AsInteger();
                row->IsPercent = query.FieldByName(QStringLiteral("isPercent")).AsInteger() != 0;
                row->Margin = query.FieldByName(QStringLiteral("Margin")).AsFloat();
                row->Loaded = row->MarginSet = true;
                const QString k = key(row->RowType, row->Group, row->Symbol);
                // A reload replaces the record object instead of updating it, so a pointer
                // returned by an earlier lookup must not be kept across a load.
                GroupTables.Remove(k);
                GroupTables.Add(k, std::move(row));
            } catch (const std::exception& error) {
                zubLogMsg(QStringLiteral("Error while loading AccountMargin due to [") +
                              errorText(error) + u']',
                          zubLogInfo);
            }
        }
    } catch (const std::exception& error) {
        zubLogMsg(
            QStringLiteral("Error while loading AccountMargin due to [") + errorText(error) + u']',
            zubLogInfo);
    }
}

void TMarginRatioMaster::load(const QStringList* accounts, const QStringList* symbols) {
    // Must come before loadMargins, which picks its table by the detected state.
    TableDetection();
    const QStringList groups = loadGroups(accounts);
    if (!accounts) {
        loadMargins(QStringList(), nullptr);
        return;
    }
    // The query covers every owner the lookup can fall back to. Account A1 in group G1 asks for
    // A1, "***" and G1; without the last two, only its own rows would be found.
    QStringList owners = *accounts;
    owners << QStringLiteral("***");
    for (const QString& group : groups)
        if (!owners.contains(group))
            owners << group;
    // "***" is added so that a group's row for all symbols is loaded too. An empty list stays
    // empty and sets no symbol filter, which gives the same result as the form without symbols.
    QStringList symbolList;
    if (symbols) {
        symbolList = *symbols;
        if (!symbolList.isEmpty())
            symbolList << QStringLiteral("***");
    }
    loadMargins(owners, symbols ? &symbolList : nullptr);
}

void TMarginRatioMaster::LoadAllData() {
    load(nullptr, nullptr);
}

// Adds to what is held: rows loaded earlier for other accounts stay.
void TMarginRatioMaster::LoadDataBy(const QString& accounts) {
    const QStringList list = splitList(accounts);
    load(&list, nullptr);
}

void TMarginRatioMaster::LoadDataBy(const QString& accounts, const QString& symbols) {
    const QStringList list = splitList(accounts);
    const QStringList symbolList = splitList(symbols);
    load(&list, &symbolList);
}

// The most specific row wins. For A1 in G1 and symbol ABC the order is A1's own ABC row, G1's ABC
// row, G1's "***" row, then the ABC row of account "***"; null when none is held. The list keeps
// ownership of the row returned.
TProductRecord* TMarginRatioMaster::GetProductbySymbolAcct(const QString& symbol,
                                                           const QString& account) {
    if (GroupTables.IsEmpty())
        return nullptr;
    if (TProductRecord* own = GroupTables.Get(key(QStringLiteral("ACCT"), account, symbol)))
        return own;
    if (const TAccountGroup* group = GetAccountGroup(account)) {
        // The exact symbol has to come first, or a group's general row would hide its special
        // ones.
        for (const QString& s : {symbol, QStringLiteral("***")})
            if (TProductRecord* row =
                    GroupTables.Get(key(QStringLiteral("MGRP"), group->GroupID, s)))
                return row;
    }
    return GroupTables.Get(key(QStringLiteral("ACCT"), QStringLiteral("***"), symbol));
}

void TMarginRatioMaster::UpdateMarginRatio(const TAttrObject* item) {
    if (item) {
        const QString table = item->getValue(25);
        const QString action = item->getValue(5);
        if (table.compare(QLatin1String("AccountGroup"), Qt::CaseInsensitive) == 0) {
            // One record may name several accounts, separated by commas. Action "1" adds or
            // changes, "0" removes, and other values leave the groups as they are.
            for (const QString& account : splitList(item->getValue(10))) {
                if (action == QLatin1String("1")) {
                    // A held group is changed in place, unlike in a load, so pointers to it stay
                    // good.
                    TAccountGroup* group = AccountGroups.Get(account);
                    if (!group)
                        group = AccountGroups.Add(account, std::make_unique<TAccountGroup>());
                    group->GroupType = item->getValue(11);
                    group->GroupID = item->getValue(20);
                    group->Account = account;
                } else if (action == QLatin1String("0")) {
                    AccountGroups.Remove(account);
                }
            }
        } else if (table.compare(QLatin1String("AccountMargin"), Qt::CaseInsensitive) == 0) {
            const QString k = key(item->getValue(11), item->getValue(10), item->getValue(0));
            if (action == QLatin1String("1")) {
                TProductRecord* row = GroupTables.Get(k);
                if (!row)
                    row = GroupTables.Add(k, std::make_unique<TProductRecord>());
                row->RowType = item->getValue(11);
                row->Group = item->getValue(10);
                row->Symbol = item->getValue(0);
                // A pushed margin is taken as a percentage with product type 0, whatever the held
                // row said before.
                row->ProductType = 0;
                row->IsPercent = true;
                // Text that is not a number gives a margin of 0.
                row->Margin = rt::StrToFloatDef(item->getValue(3), 0);
                row->Loaded = row->MarginSet = true;
            } else if (action == QLatin1String("0")) {
                GroupTables.Remove(k);
            }
        }
    }
    // Sent after the change, so listeners that look a margin up again read the new row. It also
    // goes out for a null item or an unrelated table, so a call by itself does not prove that a
    // margin changed.
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        hub->DispatchProductMarginRatioUpdate();
}
