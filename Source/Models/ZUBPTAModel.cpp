#include "ZUBPTAModel.h"

#include "DatabaseAccess.h"
#include "dbRowReader.h"
#include "EmbeddedProcedures.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2Utils.h"
#include "RecordServices.h"
#include "rtException.h"
#include "rtSysUtils.h"
#include "subMgr.h"
#include "subItem.h"
#include "zubLog.h"

#include <QSqlDatabase>
#include <QSqlError>

#include <exception>
#include <initializer_list>

namespace {

TZUBPTAModel* g_pta = nullptr;

using dbrow::errorText;

void logError(const QString& text, const std::exception& error) {
    zubLogMsg(text + errorText(error), zubLogError);
}

rt::TDatabase& databaseOf(const char* alias) {
    rt::TDatabase* database = EmbeddedDatabase(QLatin1String(alias));
    if (!database)
        throw rt::Exception(
            QStringLiteral("database %1 is not available").arg(QLatin1String(alias)));
    return *database;
}

struct ProcParam {
    const char* name;
    rt::TFieldType type;
    QVariant value;
};

void runProc(rt::TDatabase& database, const char* name, std::initializer_list<ProcParam> params) {
    rt::TStoredProc proc(&database);
    proc.StoredProcName = QLatin1String(name);
    // Listed in the procedure's own order: the server binds them by position.
    for (const ProcParam& param : params)
        proc.CreateParam(param.type, QLatin1String(param.name), rt::ptInput).setValue(param.value);
    proc.ExecProc();
}

// One transaction on a connection; rolled back unless committed.
class Transaction {
public:
    explicit Transaction(rt::TDatabase& database)
        : m_db(QSqlDatabase::database(database.connectionName(), false)) {
        if (!m_db.transaction())
            throw rt::Exception(QStringLiteral("cannot start a transaction: ") +
                                m_db.lastError().text());
        m_open = true;
    }
    ~Transaction() {
        if (m_open)
            m_db.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        if (!m_db.commit())
            throw rt::Exception(QStringLiteral("cannot commit: ") + m_db.lastError().text());
        m_open = false;
    }

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

QString text(const rt::TQuery& query, const char* column) {
    return query.FieldByName(QLatin1String(column)).AsString().trimmed();
}

bool isNull(const rt::TQuery& query, const char* column) {
    return query.FieldByName(QLatin1String(column)).IsNull();
}

double number(const rt::TQuery& query, const char* column) {
    const rt::TField field = query.FieldByName(QLatin1String(column));
    return field.IsNull() ? 0.0 : field.AsFloat();
}

int integer(const rt::TQuery& query, const char* column) {
    const rt::TField field = query.FieldByName(QLatin1String(column));
    return field.IsNull() ? 0 : int(field.AsFloat());
}

QDateTime dateTime(const rt::TQuery& query, const char* column) {
    const QVariant value = query.FieldByName(QLatin1String(column)).Value();
    QDateTime when = value.toDateTime();
    if (!when.isValid())
        when =
            QDateTime::fromString(value.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!when.isValid())
        when = QDateTime(QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd")),
                         QTime(0, 0));
    return when;
}

QString exchangeOf(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    const TsubItem* item = manager && !symbol.isEmpty() ? manager->findItem(symbol) : nullptr;
    return item && item->state != 0 ? item->getValue(20) : QString();
}

}  // namespace

QString TPTATrade::GetStatusText() const {
    TRecordServices& services = TRecordServices::Instance();
    const char* key = AllocationStatus == 2 ? "Alloc" : AllocationStatus == 3 ? "Book" : "Open";
    return services.ResourceString(QLatin1String(key), services.Language());
}

TZUBPTAModel::TZUBPTAModel() {
    UserId = [] {
        TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
        return session ? session->GetLoginID() : QString();
    };
}

TZUBPTAModel::~TZUBPTAModel() {
    if (g_pta == this)
        g_pta = nullptr;
}

TZUBPTAModel* TZUBPTAModel::GetInstance() {
    return g_pta;
}

void TZUBPTAModel::SetInstance(TZUBPTAModel* model) {
    g_pta = model;
}

QString TZUBPTAModel::user() const {
    return UserId ? UserId() : QString();
}

TNotifyHandle TZUBPTAModel::RegisterDataRefresh(TObjectRef key, TChangeNotifyEvent callback) {
    return ListenChannel(QStringLiteral(CID_PTA_DATAREFRESH), std::move(callback), key);
}

// --- loading ---

void TZUBPTAModel::loadSourceTrades() {
    SourceTrades.Clear();
    try {
        rt::TQuery query(&databaseOf("zubdata"));
        query.setSQL(QStringLiteral("EXEC sp_get_PTA_SourceTrade"));
        query.Open();
        const bool hasExchange = !query.FieldIndexes(QStringLiteral("exchange")).isEmpty();
        for (; !query.Eof(); query.Next()) {
            auto trade = std::make_unique<TPTATrade>();
            trade->exchNo = text(query, "Exch_No");
            trade->tradeNo = text(query, "Tran_No");
            if (!isNull(query, "Account")) {
                QString account = text(query, "Account");
                if (StripAccountSuffix && !AccountSuffix.isEmpty() &&
                    account.size() > AccountSuffix.size() && account.endsWith(AccountSuffix))
                    account.chop(AccountSuffix.size());
                trade->account = account;
            }
            trade->symbol = text(query, "Symbol");
            trade->fillQty = integer(query, "Quantity");
            trade->fillPrice = number(query, "Trans_Price");
            if (!isNull(query, "user_no"))
                trade->user = text(query, "user_no");
            trade->side = integer(query, "Order_Type");
            trade->hedge = integer(query, "Hedge");
            trade->principal = integer(query, "Origin");
            if (!isNull(query, "Shortsell"))
                trade->shortSell = integer(query, "Shortsell");
            trade->tradeType = integer(query, "Trade_Type");
            if (!isNull(query, "BrokerID"))
                trade->setBrokerId(text(query, "BrokerID"));
            if (hasExchange)
                trade->exchange = text(query, "exchange");
            trade->TimeCreated = dateTime(query, "DateTime_Created");
            trade->exeTime = trade->TimeCreated.toString(QStringLiteral("HH:mm:ss"));
            trade->status = trade->RawStatus(text(query, "Status"));
            trade->Source = text(query, "OperatorFlag");
            if (!isNull(query, "BasketID"))
                trade->ReferenceId = text(query, "BasketID");
            trade->orderNo = text(query, "Order_No");
            const QString key = trade->tradeNo;
            SourceTrades.Add(key, std::move(trade));
        }
    } catch (const std::exception& error) {
        logError(QStringLiteral("Error while loading ZUB source trade: "), error);
    }
}

void TZUBPTAModel::loadAllocationState() {
    try {
        rt::TQuery query(&databaseOf("PTA"));
        query.setSQL(QStringLiteral("EXEC sp_get_AllocationSourceTrade"));
        for (query.Open(); !query.Eof(); query.Next()) {
            const QString tradeNo = text(query, "Tran_No");
            TPTATrade* trade = SourceTrades.Get(tradeNo);
            if (!trade) {
                auto fresh = std::make_unique<TPTATrade>();
                fresh->tradeNo = tradeNo;
                fresh->symbol = text(query, "Symbol");
                fresh->fillQty = integer(query, "Quantity");
                fresh->fillPrice = number(query, "Trans_Price");
                fresh->side = integer(query, "Order_Type");
                fresh->user = text(query, "User_No");
                fresh->account = text(query, "Account");
                fresh->exchange = text(query, "Exchange");
                fresh->ReferenceId = text(query, "ReferenceID");
                fresh->Source = text(query, "Source");
                fresh->TimeCreated = dateTime(query, "ExeTime");
                fresh->exeTime = fresh->TimeCreated.toString(QStringLiteral("HH:mm:ss"));
                trade = SourceTrades.Add(tradeNo, std::move(fresh));
            }
            trade->AllocationStatus = integer(query, "Status");
            trade->AllocationDate = dateTime(query, "AllocDate");
            trade->AllocationId = text(query, "AllocID");
        }
    } catch (const std::exception& error) {
        logError(QStringLiteral("Error while loading PTA source trade: "), error);
    }
}

void TZUBPTAModel::loadMasters() {
    AllocationMasters.Clear();
    AllocationOrders.Clear();
    try {
        rt::TQuery query(&databaseOf("PTA"));
        query.setSQL(QStringLiteral("EXEC sp_get_AllocationMaster"));
        TsubMgr* manager = TsubMgr::last();
        for (query.Open(); !query.Eof(); query.Next()) {
            auto master = std::make_unique<TPTAMasterRecord>();
            master->AllocationDate = dateTime(query, "AllocDate");
            master->AllocationId = text(query, "AllocID");
            master->Symbol = text(query, "Symbol");
            // Asked now so the exchange is known when the allocation is booked.
            if (manager && !master->Symbol.isEmpty())
                manager->SymbolOfStatic(master->Symbol, true);
            master->Quantity = number(query, "TotalQty");
            master->AveragePrice = number(query, "AvPrice");
            master->Status = integer(query, "Status");
            master->Side = integer(query, "Order_Type");
            const QString key = master->AllocationId;
            AllocationMasters.Add(key, std::move(master));
        }
    } catch (const std::exception& error) {
        logError(QStringLiteral("Error while loading PTA Master records: "), error);
    }
    try {
        rt::TQuery query(&databaseOf("PTA"));
        query.setSQL(QStringLiteral("EXEC sp_get_AllocationOrders"));
        for (query.Open(); !query.Eof(); query.Next()) {
            auto order = std::make_unique<TPTAMasterRecord>();
            order->AllocationDate = dateTime(query, "AllocDate");
            order->AllocationId = text(query, "AllocID");
            order->OrderId = text(query, "OrderID");
            order->Account = text(query, "Account");
            order->Symbol = text(query, "Symbol");
            order->Quantity = number(query, "Quantity");
            order->AveragePrice = number(query, "AvPrice");
            order->Status = integer(query, "Status");
            order->Side = integer(query, "Order_Type");
            order->TradeCount = integer(query, "TradeCount");
            order->TimeCreated = dateTime(query, "TimeCreated");
            order->Percent = number(query, "Percent");
            const QString key = order->OrderId;
            AllocationOrders.Add(key, std::move(order));
        }
    } catch (const std::exception& error) {
        logError(QStringLiteral("Error while loading PTA allocation orders: "), error);
    }
}

void TZUBPTAModel::loadAllocationTrades() {
    AllocationTrades.Clear();
    try {
        rt::TQuery query(&databaseOf("PTA"));
        query.setSQL(QStringLiteral("EXEC sp_get_AllocationTrades"));
        for (query.Open(); !query.Eof(); query.Next()) {
            auto trade = std::make_unique<TPTATrade>();
            trade->AllocationDate = dateTime(query, "AllocDate");
            trade->AllocationOrderId = text(query, "OrderID");
            trade->TradeId = text(query, "TradeID");
            trade->ReferenceId = text(query, "ReferenceID");
            trade->tradeNo = text(query, "Tran_No");
            trade->account = text(query, "Account");
            trade->exchange = text(query, "Exchange");
            trade->symbol = text(query, "Symbol");
            trade->side = integer(query, "Order_Type");
            trade->fillQty = number(query, "Quantity");
            trade->fillPrice = number(query, "ExePrice");
            trade->AveragePrice = number(query, "AvPrice");
            trade->Source = text(query, "Source");
            trade->user = text(query, "User_No");
            trade->TimeCreated = dateTime(query, "TimeCreated");
            trade->AllocationStatus = integer(query, "Status");
            const QString key = trade->TradeId;
            AllocationTrades.Add(key, std::move(trade));
        }
    } catch (const std::exception& error) {
        logError(QStringLiteral("Error while loading PTA Allocation Trades: "), error);
    }
}

namespace {

std::unique_ptr<TPTATrade> tradeOf(const PTAAllocation::RawTrade& raw) {
    auto trade = std::make_unique<TPTATrade>();
    trade->tradeNo = raw.tradeNo;
    trade->symbol = raw.symbol;
    trade->fillQty = double(raw.quantity);
    trade->fillPrice = raw.price;
    trade->side = raw.side;
    trade->user = raw.user;
    trade->account = raw.account;
    trade->exchange = raw.exchange;
    trade->Source = raw.source;
    trade->ReferenceId = raw.reference;
    if (raw.exeTime.isValid()) {
        trade->TimeCreated = raw.exeTime;
        trade->exeTime = raw.exeTime.toString(QStringLiteral("HH:mm:ss"));
    }
    return trade;
}

}  // namespace

TPTATrade* TZUBPTAModel::AddImportedTrade(const PTAAllocation::RawTrade& raw) {
    if (raw.tradeNo.isEmpty() || SourceTrades.Contains(raw.tradeNo))
        return nullptr;
    m_imported.push_back(raw);
    return SourceTrades.Add(raw.tradeNo, tradeOf(raw));
}

void TZUBPTAModel::keepImportedTrades() {
    std::vector<PTAAllocation::RawTrade> kept;
    for (const PTAAllocation::RawTrade& raw : m_imported) {
        if (SourceTrades.Contains(raw.tradeNo))
            continue;  // stored: the database lists it now
        SourceTrades.Add(raw.tradeNo, tradeOf(raw));
        kept.push_back(raw);
    }
    m_imported = std::move(kept);
}

void TZUBPTAModel::Refresh() {
    loadSourceTrades();
    loadAllocationState();
    keepImportedTrades();
    loadMasters();
    loadAllocationTrades();
    FireChannelizedEvent(QStringLiteral(CID_PTA_DATAREFRESH), TObjectRef());
}

// --- locks ---

bool TZUBPTAModel::lock(const QString& target, const QString& allocationId, const QString& action,
                        int demand, const char* failure) {
    try {
        rt::TQuery query(&databaseOf("PTA"));
        query.setSQL(QStringLiteral(
            "EXEC sp_get_Allocable :@m_target_id,:@m_alloc_id,:@m_action,:@m_demand"));
        query.ParamByName(QStringLiteral("@m_target_id")).setValue(target);
        query.ParamByName(QStringLiteral("@m_alloc_id")).setValue(allocationId);
        query.ParamByName(QStringLiteral("@m_action")).setValue(action);
        query.ParamByName(QStringLiteral("@m_demand")).setValue(demand);
        int state = 0;  // no row: not granted
        for (query.Open(); !query.Eof(); query.Next())
            state = integer(query, "State");
        return state == 1;
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Cannot %1 sync lock for [%2], [%3], [%4] with error: %5")
                      .arg(QLatin1String(failure), target, allocationId, action, errorText(error)),
                  zubLogError);
        return false;
    }
}

bool TZUBPTAModel::AcquireSyncLock(const QString& target, const QString& allocationId,
                                   const QString& action) {
    if (target.isEmpty())
        return false;
    return lock(target, allocationId, action, 1, "acquire");
}

bool TZUBPTAModel::ReleaseSyncLock(const QString& target, const QString& allocationId,
                                   const QString& action) {
    if (target.isEmpty() || allocationId.isEmpty())
        return false;
    return lock(target, allocationId, action, 0, "release");
}

// --- writes ---

bool TZUBPTAModel::SaveSourceTrade(const TPTATrade& trade) {
    try {
        runProc(databaseOf("PTA"), "sp_insert_AllocationSourceTrade",
                {{"@m_tran_no", rt::ftString, trade.tradeNo},
                 {"@m_alloc_id", rt::ftString, trade.AllocationId},
                 {"@m_symbol", rt::ftString, trade.symbol},
                 {"@m_quantity", rt::ftFloat, double(trade.fillQty)},
                 {"@m_trans_price", rt::ftFloat, double(trade.fillPrice)},
                 {"@m_order_type", rt::ftInteger, int(trade.side)},
                 {"@m_user_no", rt::ftString, trade.user},
                 {"@m_account", rt::ftString, trade.account},
                 {"@m_exchange", rt::ftString, trade.exchange},
                 {"@m_reference_id", rt::ftString, trade.ReferenceId},
                 {"@m_source", rt::ftString, trade.Source},
                 {"@m_exe_time", rt::ftDateTime, trade.TimeCreated}});
        return true;
    } catch (const std::exception& error) {
        logError(QStringLiteral("Cannot save PTA Source Trade: "), error);
        return false;
    }
}

bool TZUBPTAModel::updateStatus(rt::TDatabase& database, const TPTAMasterRecord& master,
                                int status) {
    runProc(database, "sp_update_AllocStatus",
            {{"@m_alloc_date", rt::ftDateTime, master.AllocationDate},
             {"@m_alloc_id", rt::ftString, master.AllocationId},
             {"@m_status", rt::ftInteger, status},
             {"@m_user_no", rt::ftString, user()}});
    return true;
}

bool TZUBPTAModel::SaveAllocation(const TPTAAccountRecord& record) {
    const char* step = "Cannot save PTA Allocation Details: ";
    try {
        rt::TDatabase& pta = databaseOf("PTA");
        Transaction transaction(pta);
        runProc(pta, "sp_insert_AllocDetail",
                {{"@m_alloc_date", rt::ftDateTime, record.AllocationDate},
                 {"@m_alloc_id", rt::ftString, record.AllocationId},
                 {"@m_account", rt::ftString, record.Account},
                 {"@m_percent", rt::ftFloat, record.Percent}});
        step = "Cannot save PTA Allocation Orders: ";
        runProc(pta, "sp_insert_AllocOrder",
                {{"@m_alloc_date", rt::ftDateTime, record.AllocationDate},
                 {"@m_alloc_id", rt::ftString, record.AllocationId},
                 {"@m_order_id", rt::ftString, record.OrderId},
                 {"@m_account", rt::ftString, record.Account},
                 {"@m_symbol", rt::ftString, record.Symbol},
                 {"@m_order_type", rt::ftInteger, record.Side},
                 {"@m_quantity", rt::ftFloat, record.Quantity},
                 {"@m_avg_price", rt::ftFloat, record.AveragePrice},
                 {"@m_trade_count", rt::ftInteger, record.TradeCount}});
        step = "Cannot update Allocation Status: ";
        TPTAMasterRecord master;
        master.AllocationDate = record.AllocationDate;
        master.AllocationId = record.AllocationId;
        updateStatus(pta, master, 2);
        transaction.Commit();
        return true;
    } catch (const std::exception& error) {
        logError(QLatin1String(step), error);
        return false;
    }
}

bool TZUBPTAModel::SaveAllocTrade(const TPTATrade& trade, const TPTAAccountRecord& record) {
    try {
        runProc(databaseOf("PTA"), "sp_insert_AllocTrade",
                {{"@m_alloc_date", rt::ftDateTime, trade.AllocationDate},
                 {"@m_order_id", rt::ftString, record.OrderId},
                 {"@m_trade_id", rt::ftString, GetNextGUID()},
                 {"@m_reference_id", rt::ftString, trade.ReferenceId},
                 {"@m_tran_no", rt::ftString, trade.tradeNo},
                 {"@m_account", rt::ftString, record.Account},
                 {"@m_exchange", rt::ftString, trade.exchange},
                 {"@m_symbol", rt::ftString, trade.symbol},
                 {"@m_order_type", rt::ftInteger, int(trade.side)},
                 {"@m_quantity", rt::ftFloat, record.Quantity},
                 {"@m_exe_price", rt::ftFloat, double(trade.fillPrice)},
                 {"@m_avg_price", rt::ftFloat, record.AveragePrice},
                 {"@m_source", rt::ftString, trade.Source},
                 {"@m_user_no", rt::ftString, trade.user}});
        return true;
    } catch (const std::exception& error) {
        logError(QStringLiteral("Cannot save PTA Allocation Trades: "), error);
        return false;
    }
}

bool TZUBPTAModel::book(const TPTAMasterRecord& master, bool booking) {
    const QString operation = booking ? QStringLiteral("BOOK") : QStringLiteral("UNBK");
    const int bookingStatus = booking ? 1 : 0;
    const QString orderDate = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const char* step = "Cannot save PTA operation journal: ";
    try {
        rt::TDatabase& boi = databaseOf("BOI");
        rt::TDatabase& pta = databaseOf("PTA");
        Transaction boiTransaction(boi);
        QList<TPTAMasterRecord*> orders;
        for (int i = 0; i < AllocationOrders.Count(); ++i)
            if (AllocationOrders.At(i)->AllocationId == master.AllocationId)
                orders << AllocationOrders.At(i);
        for (TPTAMasterRecord* order : orders) {
            rt::TQuery journal(&boi);
            journal.setSQL(
                QStringLiteral("EXEC sp_insert_OperationJournal :@m_operation,"
                               ":@m_order_date,:@m_order_id,:@m_alloc_id,:@m_status,"
                               ":@m_user_no"));
            journal.ParamByName(QStringLiteral("@m_operation")).setValue(operation);
            journal.ParamByName(QStringLiteral("@m_order_date")).setValue(orderDate);
            journal.ParamByName(QStringLiteral("@m_order_id")).setValue(order->OrderId);
            journal.ParamByName(QStringLiteral("@m_alloc_id")).setValue(master.AllocationId);
            journal.ParamByName(QStringLiteral("@m_status")).setValue(1);
            journal.ParamByName(QStringLiteral("@m_user_no")).setValue(user());
            for (journal.Open(); !journal.Eof(); journal.Next())
                order->LinkedSID = integer(journal, "LinkedSID");
        }
        step = "Cannot save PTA order booked: ";
        for (const TPTAMasterRecord* order : orders)
            runProc(boi, "sp_insert_OrderBooked",
                    {{"@m_order_date", rt::ftString, orderDate},
                     {"@m_order_id", rt::ftString, order->OrderId},
                     {"@m_account", rt::ftString, order->Account},
                     {"@m_exchange", rt::ftString, exchangeOf(order->Symbol)},
                     {"@m_symbol", rt::ftString, order->Symbol},
                     {"@m_order_type", rt::ftInteger, order->Side},
                     {"@m_quantity", rt::ftFloat, order->Quantity},
                     {"@m_avg_Price", rt::ftFloat, order->AveragePrice},
                     {"@m_trade_count", rt::ftInteger, order->TradeCount},
                     {"@m_remark", rt::ftString, QString()},
                     {"@m_status", rt::ftInteger, bookingStatus},
                     {"@m_sid", rt::ftString, QString::number(order->LinkedSID)}});
        step = "Cannot save PTA trade booked: ";
        for (int i = 0; i < AllocationTrades.Count(); ++i) {
            const TPTATrade* trade = AllocationTrades.At(i);
            const TPTAMasterRecord* order = AllocationOrders.Get(trade->AllocationOrderId);
            if (!order) {
                zubLogMsg(QStringLiteral("Cannot find PTA Order ID for book trade: ") +
                              trade->AllocationOrderId,
                          zubLogError);
                continue;
            }
            if (order->AllocationId != master.AllocationId)
                continue;
            runProc(boi, "sp_insert_TradeBooked",
                    {{"@m_order_date", rt::ftString, orderDate},
                     {"@m_order_id", rt::ftString, order->OrderId},
                     {"@m_trade_id", rt::ftString, trade->TradeId},
                     {"@m_reference_id", rt::ftString, trade->ReferenceId},
                     {"@m_tran_no", rt::ftString, trade->tradeNo},
                     {"@m_trade_type", rt::ftString, QStringLiteral("E")},
                     {"@m_account", rt::ftString, trade->account},
                     {"@m_exchange", rt::ftString, exchangeOf(trade->symbol)},
                     {"@m_symbol", rt::ftString, trade->symbol},
                     {"@m_order_type", rt::ftInteger, int(trade->side)},
                     {"@m_quantity", rt::ftFloat, double(trade->fillQty)},
                     {"@m_avg_price", rt::ftFloat, order->AveragePrice},
                     {"@m_exe_price", rt::ftFloat, double(trade->fillPrice)},
                     {"@m_user_no", rt::ftString, user()},
                     {"@m_source", rt::ftString, trade->Source},
                     {"@m_status", rt::ftInteger, bookingStatus},
                     {"@m_sid", rt::ftString, QString::number(order->LinkedSID)}});
        }
        // The status moves last, and the bookings only stand once it has.
        step = "Cannot update Allocation Status: ";
        Transaction ptaTransaction(pta);
        updateStatus(pta, master, booking ? 3 : 4);
        boiTransaction.Commit();
        ptaTransaction.Commit();
        return true;
    } catch (const std::exception& error) {
        logError(QLatin1String(step), error);
        return false;
    }
}

bool TZUBPTAModel::Book(const TPTAMasterRecord& master) {
    return book(master, true);
}

bool TZUBPTAModel::Unbook(const TPTAMasterRecord& master) {
    return book(master, false);
}

bool TZUBPTAModel::Unallocate(const TPTAMasterRecord& master) {
    try {
        rt::TDatabase& pta = databaseOf("PTA");
        Transaction transaction(pta);
        updateStatus(pta, master, 4);
        transaction.Commit();
        return true;
    } catch (const std::exception& error) {
        logError(QStringLiteral("Unallocate failed: "), error);
        return false;
    }
}
