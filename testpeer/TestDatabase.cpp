#include "TestDatabase.h"

#include "rtClock.h"
#include "rtIniFile.h"

#include <QDir>
#include <QFileInfo>

namespace testpeer {

namespace {

// The risk attributes of the order system per receiver. Receiver types and ids are text on
// the broker's server too: the whole-system row uses the all-code in both.
const char* const kTables[] = {
    "CREATE TABLE IF NOT EXISTS RiskMan_File ("
    " TargetSystem VARCHAR(10) NOT NULL,"
    " receiverType VARCHAR(10) NOT NULL,"
    " receiverID VARCHAR(40) NOT NULL,"
    " attribute VARCHAR(40) NOT NULL,"
    " value VARCHAR(255))",
    // The users of the order system, with the users whose orders each may see (one id a line)
    // and the dummy account of dealers.
    "CREATE TABLE IF NOT EXISTS User_File ("
    " User_No VARCHAR(20) NOT NULL PRIMARY KEY,"
    " Full_name VARCHAR(60),"
    " AdminUser INTEGER,"
    " User_Group VARCHAR(20),"
    " member TEXT,"
    " DummyAc VARCHAR(20),"
    " Active INTEGER)",
    // One row per add, change, cancel and trade of an order: its amendment history.
    "CREATE TABLE IF NOT EXISTS zubAuditTrail_File ("
    " Seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Order_No VARCHAR(20), Action VARCHAR(10), Time_Stamp VARCHAR(30), User_No VARCHAR(20),"
    " Quantity REAL, Limit_Price REAL, Price1 REAL)",
    "CREATE TABLE IF NOT EXISTS orsconfig ("
    " Exch_dest VARCHAR(20) NOT NULL)",
    "CREATE TABLE IF NOT EXISTS ZUBTrade_File ("
    " Order_No VARCHAR(20) NOT NULL PRIMARY KEY,"
    " Account VARCHAR(20),"
    " Order_Type VARCHAR(2),"
    " Symbol VARCHAR(20),"
    " Quantity INTEGER,"
    " Limit_Price REAL,"
    " User_No VARCHAR(20),"
    " Status VARCHAR(4),"
    " operatorflag VARCHAR(1),"
    " Fill INTEGER,"
    " Open_Close VARCHAR(1),"
    " short_sell INTEGER,"
    " instruction INTEGER,"
    " price1 REAL,"
    " price2 REAL,"
    " Hedge INTEGER,"
    " Origin INTEGER,"
    " working REAL,"
    " netproceed REAL,"
    " creditchange REAL,"
    " reference VARCHAR(40),"
    " Exchange VARCHAR(10),"
    " Original_no VARCHAR(20),"
    " BasketID VARCHAR(20),"
    " WaveID VARCHAR(20),"
    " SystemRef VARCHAR(40),"
    " DateTime_Created VARCHAR(19),"
    " DateTime_Modified VARCHAR(19),"
    " instruction1 INTEGER, instruction2 INTEGER, instruction3 INTEGER, instruction4 INTEGER,"
    " price4 REAL, approvalChange REAL, approvalApplied REAL, approvalID VARCHAR(20),"
    " rejectID VARCHAR(20), Message VARCHAR(255), currency VARCHAR(3), held REAL,"
    " reqStatus INTEGER, CompSystemRef VARCHAR(255), StatusFlags INTEGER, Gateway VARCHAR(20),"
    " runner VARCHAR(20), Ave_Price REAL, lastuser VARCHAR(20))",
    // Exchange orders (sub-orders) of the orders.
    "CREATE TABLE IF NOT EXISTS Exch_File ("
    " Exch_No VARCHAR(20) NOT NULL PRIMARY KEY,"
    " Order_No VARCHAR(20),"
    " Account VARCHAR(20), Symbol VARCHAR(20), Quantity INTEGER, Price REAL,"
    " user_no VARCHAR(20), Hedge INTEGER, Origin INTEGER, Shortsell INTEGER,"
    " Exchange VARCHAR(10), ExchangeDest VARCHAR(20), remark VARCHAR(255), Status VARCHAR(4),"
    " SystemRef VARCHAR(255), DateTime_Created VARCHAR(19), DateTime_Modified VARCHAR(19))",
    // Fills of the exchange orders; a trade type other than 0 is a manual trade.
    "CREATE TABLE IF NOT EXISTS Trans_File ("
    " Tran_No VARCHAR(20) NOT NULL PRIMARY KEY,"
    " Exch_No VARCHAR(20),"
    " Account VARCHAR(20), Symbol VARCHAR(20), Quantity INTEGER, Trans_Price REAL,"
    " user_no VARCHAR(20), Order_Type VARCHAR(2), Hedge INTEGER, Origin INTEGER,"
    " Shortsell INTEGER, Trade_Type INTEGER DEFAULT 0, BrokerID VARCHAR(20),"
    " exchange VARCHAR(10), SystemRef VARCHAR(255), Status VARCHAR(4),"
    " DateTime_Created VARCHAR(19))",
    // Order requests waiting for a dealer.
    "CREATE TABLE IF NOT EXISTS zubREQ ("
    " req_No VARCHAR(20) NOT NULL PRIMARY KEY,"
    " Order_No VARCHAR(20), Account VARCHAR(20), Order_Type VARCHAR(2), Symbol VARCHAR(20),"
    " Quantity INTEGER, Limit_Price REAL, User_No VARCHAR(20), command VARCHAR(20),"
    " lastuser VARCHAR(20), DateTime_Modified VARCHAR(19), DateTime_Created VARCHAR(19),"
    " instruction INTEGER, instruction1 INTEGER, instruction2 INTEGER, instruction3 INTEGER,"
    " instruction4 INTEGER, Exchange VARCHAR(10), Message VARCHAR(255),"
    " operatorflag VARCHAR(1), compSystemRef VARCHAR(255), SystemRef VARCHAR(255),"
    " reference VARCHAR(40), runner VARCHAR(20), Short_sell INTEGER)",
    // Ready-made texts of the reject, approval and pending dialogs, Chinese beside English.
    "CREATE TABLE IF NOT EXISTS Reject_Reason ("
    " MsgType VARCHAR(20), C_Reason NVARCHAR(100), E_Reason NVARCHAR(100))",
    // Orders inside a price band whose amount reaches the band's limit ask first.
    "CREATE TABLE IF NOT EXISTS TradeWarn ("
    " Price_From REAL, Price_To REAL, Amount_From REAL, Amount_To REAL)",
    // The dealers' stored orders: the command text with its storing time appended, and the
    // row's own id and creation time (milliseconds, so two stores of one second differ).
    "CREATE TABLE IF NOT EXISTS store_file ("
    " RowID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " UserNum VARCHAR(20) NOT NULL,"
    " Data TEXT,"
    " CreateTime DATETIME NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')))",
};

const char* const kTableNames[] = {"RiskMan_File", "User_File",  "orsconfig", "ZUBTrade_File",
                                   "Exch_File",    "Trans_File", "zubREQ",
                                   "Reject_Reason", "TradeWarn", "PositionMarginMethod",
                                   "store_file",   "zubAuditTrail_File"};

// The position and margin methods of accounts, by the user that owns the account; read by
// sp_getPositionMarginMethod for a comma list of users.
const char* const kPositionMarginTable =
    "CREATE TABLE IF NOT EXISTS PositionMarginMethod ("
    " User_No VARCHAR(20), Account VARCHAR(20), Series VARCHAR(20),"
    " positionMethod INTEGER, MarginMethod INTEGER)";

// sp_insert_new_order: the columns it fills, each from the parameter "@m_" + name, and the
// declared type of that parameter.
struct OrderColumn {
    const char* column;
    const char* param;
    const char* fieldType;
};
const OrderColumn kOrderColumns[] = {
    {"Account", "@m_account", "ftString"},
    {"Symbol", "@m_symbol", "ftString"},
    {"Order_Type", "@m_order_type", "ftString"},
    {"Quantity", "@m_quantity", "ftInteger"},
    {"Limit_Price", "@m_limit_price", "ftFloat"},
    {"User_No", "@m_user_no", "ftString"},
    {"Status", "@m_status", "ftString"},
    {"operatorflag", "@m_operatorflag", "ftString"},
    {"Fill", "@m_filled", "ftInteger"},
    {"Open_Close", "@m_open_close", "ftString"},
    {"short_sell", "@m_short_sell", "ftInteger"},
    {"instruction", "@m_instruction", "ftInteger"},
    {"price1", "@m_price1", "ftFloat"},
    {"price2", "@m_price2", "ftFloat"},
    {"Hedge", "@m_hedge", "ftInteger"},
    {"Origin", "@m_origin", "ftInteger"},
    {"working", "@m_working", "ftFloat"},
    {"netproceed", "@m_netproceed", "ftFloat"},
    {"creditchange", "@m_creditChange", "ftFloat"},
    {"reference", "@m_reference", "ftString"},
    {"Exchange", "@m_exchange", "ftString"},
    {"Original_no", "@m_original_no", "ftString"},
    {"BasketID", "@m_basket_id", "ftString"},
    {"WaveID", "@m_wave_id", "ftString"},
    {"SystemRef", "@m_system_ref", "ftString"},
};

int execOn(rt::TDatabase& database, const QString& sql, const QVariantList& values) {
    rt::TQuery query(&database);
    query.setSQL(sql);
    for (int i = 0; i < query.ParamCount() && i < values.size(); ++i)
        query.Params(i).setValue(values.at(i));
    return query.ExecSQL();
}

// The rows of the users in the procedure's single argument (a comma list), as the broker's
// procedure answers them: Account, Series, positionMethod, MarginMethod.
void getPositionMarginMethod(rt::TStoredProcCall& call) {
    QString users;
    for (const char* name : {"@users", "@UserList", "@m_users"})
        if (call.HasParam(QLatin1String(name)))
            users = call.Value(QLatin1String(name)).toString();
    QStringList marks;
    QVariantMap values;
    int n = 0;
    for (const QString& user : users.split(u',', Qt::SkipEmptyParts)) {
        const QString mark = QStringLiteral("u%1").arg(n++);
        marks << u':' + mark;
        values.insert(mark, user.trimmed());
    }
    call.ResultSQL = QStringLiteral(
                         "SELECT Account, Series, positionMethod, MarginMethod FROM "
                         "PositionMarginMethod WHERE User_No IN (") +
                     (marks.isEmpty() ? QStringLiteral("NULL") : marks.join(u',')) + u')';
    call.ResultValues = values;
}

// Stores a new order; an order without number gets the next free one. Returns the number and
// the creation time (the settable clock) in the output parameters.
void insertNewOrder(rt::TStoredProcCall& call) {
    rt::TDatabase& database = call.Database();
    QString orderNo = call.Value(QStringLiteral("@m_order_no")).toString().trimmed();
    if (orderNo.isEmpty()) {
        rt::TQuery next(&database);
        next.setSQL(QStringLiteral(
            "SELECT COALESCE(MAX(CAST(Order_No AS INTEGER)), 0) + 1 AS n FROM ZUBTrade_File"));
        next.Open();
        orderNo = QString::number(next.FieldByName(QStringLiteral("n")).AsInteger());
    }
    // The day the server runs, at the exchange's time of day, as the order server stamps its
    // rows: the desk's reports of today find them, and their times read as the market's.
    const QDateTime created(rt::Clock::now().date(), rt::Clock::exchangeNow().time());
    const QString createdText = created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QStringList columns{QStringLiteral("Order_No"), QStringLiteral("DateTime_Created"),
                        QStringLiteral("DateTime_Modified")};
    QStringList marks{QStringLiteral(":p0"), QStringLiteral(":p1"), QStringLiteral(":p2")};
    QVariantList values{orderNo, createdText, createdText};
    for (const OrderColumn& column : kOrderColumns) {
        columns << QString::fromLatin1(column.column);
        marks << QStringLiteral(":p%1").arg(values.size());
        values << call.Value(QString::fromLatin1(column.param));
    }
    execOn(database,
           QStringLiteral("INSERT INTO ZUBTrade_File (") + columns.join(u',') +
               QStringLiteral(") VALUES (") + marks.join(u',') + u')',
           values);
    if (call.HasParam(QStringLiteral("@m_order_no")))
        call.ParamByName(QStringLiteral("@m_order_no")).setValue(orderNo);
    if (call.HasParam(QStringLiteral("@m_createtime")))
        call.ParamByName(QStringLiteral("@m_createtime")).setValue(created);
}

}  // namespace

TestDatabase::TestDatabase(const QString& filePath)
    : m_filePath(QFileInfo(filePath).absoluteFilePath()) {
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    m_database.DriverName = QStringLiteral("QSQLITE");
    m_database.DatabaseName = m_filePath;
    m_database.Open();
    // A fixture file: nothing to lose in a crash, so no waiting for the disk on each row.
    exec(QStringLiteral("PRAGMA synchronous=OFF"));
    exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    {
        Batch batch(*this);
        buildTables();
    }
    rt::TStoredProc::RegisterLocalProcedure(QStringLiteral("sp_insert_new_order"), insertNewOrder);
    rt::TStoredProc::RegisterLocalProcedure(QStringLiteral("sp_getPositionMarginMethod"),
                                            getPositionMarginMethod);
}

TestDatabase::~TestDatabase() {
    m_database.Close();
}

void TestDatabase::buildTables() {
    for (const char* statement : kTables)
        exec(QString::fromLatin1(statement));
    exec(QString::fromLatin1(kPositionMarginTable));
    for (const char* table : kTableNames)
        exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    buildAccountTables();
    buildPeripheralTables();
}

void TestDatabase::writeAlias(const QString& aliasFile, const QString& alias) const {
    rt::TIniFile ini(aliasFile);
    ini.EraseSection(alias);
    ini.WriteString(alias, QStringLiteral("DRIVER"), QStringLiteral("QSQLITE"));
    ini.WriteString(alias, QStringLiteral("DATABASE NAME"), m_filePath);
}

QString TestDatabase::writeStoredProcIni(const QString& folder) const {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("STORPROC.INI"));
    rt::TIniFile ini(path);
    const QString proc = QStringLiteral("sp_insert_new_order");
    ini.EraseSection(proc);
    int n = 0;
    auto add = [&](const QString& name, const QString& paramType, const QString& fieldType) {
        ini.WriteString(proc, QStringLiteral("p%1").arg(++n),
                        name + u',' + paramType + u',' + fieldType);
    };
    for (const OrderColumn& column : kOrderColumns)
        add(QString::fromLatin1(column.param), QStringLiteral("ptInput"),
            QString::fromLatin1(column.fieldType));
    add(QStringLiteral("@m_order_no"), QStringLiteral("ptInputOutput"), QStringLiteral("ftString"));
    add(QStringLiteral("@m_createtime"), QStringLiteral("ptOutput"), QStringLiteral("ftDateTime"));
    return path;
}

void TestDatabase::writeFolderAlias(const QString& aliasFile, const QString& alias,
                                    const QString& folder) {
    rt::TIniFile ini(aliasFile);
    ini.EraseSection(alias);
    ini.WriteString(alias, QStringLiteral("PATH"), folder);
}

void TestDatabase::addUser(const QString& userNo, const QString& fullName, int adminUser,
                           const QString& userGroup, const QString& member, const QString& dummyAc,
                           bool active) {
    exec(QStringLiteral("DELETE FROM User_File WHERE User_No=:u"), {userNo});
    exec(QStringLiteral("INSERT INTO User_File (User_No, Full_name, AdminUser, User_Group,"
                        " member, DummyAc, Active) VALUES (:u, :f, :a, :g, :m, :d, :act)"),
         {userNo, fullName, adminUser, userGroup, member, dummyAc, active ? 1 : 0});
}

void TestDatabase::addRoutingDestination(const QString& exchDest) {
    exec(QStringLiteral("INSERT INTO orsconfig (Exch_dest) VALUES (:d)"), {exchDest});
}

void TestDatabase::addRiskAttribute(const QString& targetSystem, const QString& receiverType,
                                    const QString& receiverId, const QString& attribute,
                                    const QVariant& value) {
    exec(QStringLiteral("DELETE FROM RiskMan_File WHERE TargetSystem=:t AND receiverType=:rt"
                        " AND receiverID=:rid AND attribute=:a"),
         {targetSystem, receiverType, receiverId, attribute});
    exec(QStringLiteral("INSERT INTO RiskMan_File (TargetSystem, receiverType, receiverID,"
                        " attribute, value) VALUES (:t, :rt, :rid, :a, :v)"),
         {targetSystem, receiverType, receiverId, attribute,
          value.isNull() ? QVariant() : QVariant(value.toString())});
}

TestDatabase::Batch::Batch(TestDatabase& database) : m_database(database) {
    m_database.exec(QStringLiteral("BEGIN"));
}

TestDatabase::Batch::~Batch() {
    m_database.exec(QStringLiteral("COMMIT"));
}

int TestDatabase::exec(const QString& sql, const QVariantList& values) {
    return execOn(m_database, sql, values);
}

}  // namespace testpeer
