/*
 * Keeps forward position lots per account and symbol, with running long and short totals, and
 * fills them from a database table or from an order server. GetPositions creates an account's
 * table on first request and calls the virtual AddAccount, which decides where the rows come from.
 * Both sources end in AddLot, which stores the lot and updates its symbol's summary. The database
 * variant loads within the call, while the server variant sends a query and takes rows through a
 * handler, firing the change event after the last one. Listeners are also notified by ClearAll.
 */
#include "ForwardPositionModel.h"

#include "Account.h"
#include "AccountModel.h"
#include "AttrObject.h"
#include "DatabaseAccess.h"
#include "dbRowReader.h"
#include "UserProfile.h"
#include "orderITS.h"
#include "rtException.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <cmath>
#include <exception>

namespace {
// Not owned: SetInstance only stores the pointer, and the model's destructor clears it.
TForwardPositionModel* g_forwardModel = nullptr;
std::unique_ptr<TForwardPositionModel> g_plainForwardModel;

using dbrow::errorText;
}  // namespace

TForwardPositionModel::TForwardPositionModel() = default;

TForwardPositionModel::~TForwardPositionModel() {
    if (g_forwardModel == this)
        g_forwardModel = nullptr;
}

// An installed model wins. Without one, a plain model is made on first use and kept; its
// AddAccount only creates empty tables, so callers still get a valid reference.
TForwardPositionModel& TForwardPositionModel::GetInstance() {
    if (g_forwardModel)
        return *g_forwardModel;
    if (!g_plainForwardModel)
        g_plainForwardModel = std::make_unique<TForwardPositionModel>();
    return *g_plainForwardModel;
}

void TForwardPositionModel::SetInstance(TForwardPositionModel* model) {
    g_forwardModel = model;
}

void TForwardPositionModel::ResetInstance() {
    g_forwardModel = nullptr;
    g_plainForwardModel.reset();
}

TForwardPositionTable& TForwardPositionModel::tableOf(const QString& account) {
    TForwardPositionTable* table = m_accounts.Get(account);
    if (!table)
        table = m_accounts.Add(account, std::make_unique<TForwardPositionTable>());
    return *table;
}

// Loads only when the account has no table yet, because loading appends lots to the table. An
// account without positions keeps its empty table and is not queried again until ClearAll.
TForwardPositionTable& TForwardPositionModel::GetPositions(const QString& account) {
    if (TForwardPositionTable* known = m_accounts.Get(account))
        return *known;
    // The table is created first, so the reference is the one AddAccount fills through its own
    // tableOf call.
    TForwardPositionTable& table = tableOf(account);
    AddAccount(account);
    return table;
}

void TForwardPositionModel::AddAccount(const QString& account) {
    tableOf(account);
}

void TForwardPositionModel::ClearAll() {
    m_accounts.Clear();
    fireChange();
}

int TForwardPositionModel::LotCount() const {
    int count = 0;
    for (int a = 0; a < m_accounts.Count(); ++a) {
        const TForwardPositionTable* table = m_accounts.At(a);
        for (int s = 0; s < table->Count(); ++s)
            count += table->At(s)->Lots.Count();
    }
    return count;
}

TNotifyHandle TForwardPositionModel::RegisterCallback(TChangeNotifyEvent callback,
                                                      TObjectRef owner) {
    return m_notifier.Listen(std::move(callback), owner);
}

void TForwardPositionModel::RemoveCallback(TObjectRef owner) {
    m_notifier.RemoveCallback(owner);
}

void TForwardPositionModel::fireChange() {
    m_notifier.FireEvent(this);
}

// The summary holds totals over its lots, and its average is weighted by quantity: long lots of
// 100 at 10 and 300 at 12 give an amount of 4600, a quantity of 400 and an average of 11.5. A side
// other than L or S, in either case, still adds a lot but leaves its figures and the totals
// untouched.
void TForwardPositionModel::AddLot(TForwardPositionTable& table, const QString& symbol,
                                   const QString& side, double quantity, double price) {
    TForwardPosition* summary = table.Get(symbol);
    if (!summary) {
        auto fresh = std::make_unique<TForwardPosition>();
        fresh->Symbol = symbol;
        summary = table.Add(symbol, std::move(fresh));
    }
    auto lot = std::make_unique<TForwardPosition>();
    lot->Symbol = symbol;
    lot->LongShortFlag = side;
    // The key is the running lot number, "0", "1" and so on, so two lots with equal figures stay
    // separate.
    TForwardPosition* added =
        summary->Lots.Add(QString::number(summary->Lots.Count()), std::move(lot));
    if (side.compare(QLatin1String("L"), Qt::CaseInsensitive) == 0) {
        added->LongQty = quantity;
        added->LongAvgPrice = price;
        added->LongAmount = quantity * price;
        summary->LongQty += quantity;
        summary->LongAmount += added->LongAmount;
        // Guards the division: when quantities cancel out to about zero, the last average stays.
        if (std::fabs(summary->LongQty) > 1e-6)
            summary->LongAvgPrice = summary->LongAmount / summary->LongQty;
    } else if (side.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0) {
        added->ShortQty = quantity;
        added->ShortAvgPrice = price;
        added->ShortAmount = quantity * price;
        summary->ShortQty += quantity;
        summary->ShortAmount += added->ShortAmount;
        if (std::fabs(summary->ShortQty) > 1e-6)
            summary->ShortAvgPrice = summary->ShortAmount / summary->ShortQty;
    }
}

// ---------------------------------------------------------------------------------------

void TDBForwardPositionModel::AddAccount(const QString& account) {
    TForwardPositionTable& table = tableOf(account);
    // Tested before the detection below, so the flag has to start out true for the table to be
    // looked up at all.
    if (!m_tablePresent) {
        zubLogMsg(QStringLiteral("Table BOD_Position_File_Extra not found"), zubLogError);
        return;
    }
    rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(m_alias);
    if (!m_detected) {
        // Set before the attempt, so the lookup runs once per model. A missing table or a failed
        // lookup is final, and later calls stop at the check above.
        m_detected = true;
        m_tablePresent = false;
        try {
            if (!database)
                throw rt::Exception(QStringLiteral("database ") + m_alias + " is not available");
            m_tablePresent = database->TableExists(QStringLiteral("BOD_Position_File_Extra"));
        } catch (const std::exception& error) {
            zubLogMsg(QStringLiteral("Error while detecting BOD_Position_File_Extra: ") +
                          errorText(error),
                      zubLogError);
        }
        if (!m_tablePresent) {
            zubLogMsg(QStringLiteral("Table BOD_Position_File_Extra not found, do nothing"),
                      zubLogError);
            return;
        }
    }
    // A failure is logged, not passed on to the caller; lots added before it stay in the table.
    try {
        if (!database)
            throw rt::Exception(QStringLiteral("database ") + m_alias + " is not available");
        rt::TQuery query(database);
        query.setSQL(
            QStringLiteral("select * from BOD_Position_File_Extra where Position_Flag = "
                           "'C' and Account = :AcctID"));
        query.ParamByName(QStringLiteral("AcctID")).setValue(account);
        for (query.Open(); !query.Eof(); query.Next())
            AddLot(table, query.FieldByName(QStringLiteral("Symbol")).AsString().trimmed(),
                   query.FieldByName(QStringLiteral("LongShort_Flag")).AsString().trimmed(),
                   query.FieldByName(QStringLiteral("Long_Quantity")).AsFloat(),
                   query.FieldByName(QStringLiteral("Ave_Price")).AsFloat());
    } catch (const std::exception& error) {
        zubLogMsg(
            QStringLiteral("Error while loading BOD_Position_File_Extra: ") + errorText(error),
            zubLogError);
    }
}

// ---------------------------------------------------------------------------------------

TiForwardPositionModel::TiForwardPositionModel(orderITS* server)
    : m_server(server ? server : orderITS::GetInstance()) {
    if (!m_server)
        return;
    // The server can keep this handler longer than the model lives. The weak pointer expires with
    // the model's m_alive, and a late row is then ignored instead of reaching a destroyed object.
    std::weak_ptr<bool> alive = m_alive;
    m_server->OnLoadForwardPosition = [this, alive](TAttrObject* row, bool last) {
        if (!alive.expired())
            OnForwardPositionRow(row, last);
    };
}

TiForwardPositionModel::~TiForwardPositionModel() = default;

void TiForwardPositionModel::AddAccount(const QString& account) {
    tableOf(account);
    if (m_server)
        m_server->QueryForwardPosition(account);
}

// Takes one row; values are read by column number: 10 account, 0 symbol, 11 side, 4 quantity, 3
// price. Quantity or price text that is no number counts as 0.
void TiForwardPositionModel::OnForwardPositionRow(TAttrObject* row, bool last) {
    if (!row)
        return;
    const QString account = row->getValue(10);
    // Stays true for an account the account model doesn't know. A known account must belong to the
    // current user or to one the profile may access, and without a profile it is refused.
    bool mine = true;
    if (!account.isEmpty())
        if (TAccountModel* accounts = TAccountModel::GetInstance())
            if (TAccount* known = accounts->GetAccountInfo(account)) {
                const TUserProfile* profile = TUserProfile::GetInstance();
                mine =
                    profile && (known->UserID.compare(profile->UserID, Qt::CaseInsensitive) == 0 ||
                                profile->isAccessableUser(known->UserID));
            }
    if (mine && !account.isEmpty() && !row->getValue(0).isEmpty())
        AddLot(tableOf(account), row->getValue(0), row->getValue(11),
               rt::StrToFloatDef(row->getValue(4), 0), rt::StrToFloatDef(row->getValue(3), 0));
    // Fires even when this row was skipped, so listeners learn that loading ended when the closing
    // row carries no position.
    if (last)
        fireChange();
}
