/*
 * Opens SQL connections from alias settings and reads statements or procedure calls on them as
 * row-by-row datasets. A connection lists the datasets attached to it, so closing it closes them
 * first, while a dataset that needs a closed connection opens it again. Opening a dataset runs the
 * derived class's execute, which leaves a QSqlQuery in m_query; the base class then moves over its
 * rows and keeps the column names. On QSQLITE a procedure is a registered C++ function or a
 * statement stored in the database file, and an "exec" text is turned into such a call; other
 * drivers get the call escape.
 */
#include "rtDatabase.h"

#include "rtFolders.h"
#include "rtIniFile.h"
#include "rtSysUtils.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace rt {

namespace {

// The one driver that needs local procedures: execute compares the open connection's driver name
// with this text to choose the path.
const QString kDefaultDriver = QStringLiteral("QSQLITE");

// Some failures carry no text; the fallback keeps an exception from showing an empty message.
QString sqlErrorText(const QSqlError& error) {
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

// ":@name" is the broker server's own way to name a procedure argument.
bool isNameStart(QChar c) {
    // A digit cannot start a name, so an unquoted 10:30 or a ":1" stays plain text.
    return c.isLetter() || c == u'_' || c == u'@';
}
// '@' is missing here because it counts only as the first character of a name: ":@a@b" gives the
// name "@a" and leaves "@b" in the text.
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Turns ":name" parameters into "?" and lists their names in order. Quoted texts and
// identifiers are copied as they are, so a colon inside a literal ('10:30') is no parameter;
// "::" (a cast on some servers) is left alone too.
void splitParameters(const QString& sql, QString& positional, QStringList& order) {
    // Example: "a = :x AND t = '10:30' AND b = :x" gives "a = ? AND t = '10:30' AND b = ?" and the
    // order x, x. A repeated name is listed once for each "?", so the binding loops can walk the
    // list without looking at the text again.
    positional.clear();
    order.clear();
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            positional += c;
            // A doubled quote inside a literal closes it here and opens it again on the next
            // character, so 'it''s :x' is copied whole.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            positional += c;
            continue;
        }
        // Both colons are consumed together. Otherwise the second one in "x::int" would stand
        // before a letter and after a character that is no part of a name, and "int" would be
        // taken as a parameter.
        if (c == u':' && i + 1 < sql.size() && sql.at(i + 1) == u':') {
            positional += QStringLiteral("::");
            ++i;
            continue;
        }
        // A colon right after a name character, as in "a:b", starts no parameter.
        if (c == u':' && i + 1 < sql.size() && isNameStart(sql.at(i + 1)) &&
            (i == 0 || !isNameChar(sql.at(i - 1)))) {
            qsizetype end = i + 2;
            while (end < sql.size() && isNameChar(sql.at(end)))
                ++end;
            order << sql.mid(i + 1, end - i - 1);
            positional += u'?';
            // The loop's own increment then lands on the first character after the name.
            i = end - 1;
            continue;
        }
        positional += c;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TSession

TSession& TSession::Default() {
    // Created at the first call and shared by the whole process, so a path given to setConfigFile
    // applies to connections opened later.
    static TSession session;
    return session;
}

QString TSession::ConfigFile() const {
    // Worked out anew at each call, so a changed path or environment variable counts from the next
    // lookup on.
    if (!m_configFile.isEmpty())
        return m_configFile;
    const QString fromEnv = qEnvironmentVariable("KX2_DB_ALIAS_FILE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return windowsFolder() + QStringLiteral("dbalias.ini");
}

// An alias exists when its section does, whatever lines stand in it. Open asks this first, since
// the other two lookups do not tell an unknown alias from an empty section.
bool TSession::IsAlias(const QString& name) const {
    if (name.isEmpty())
        return false;
    TMemIniFile ini(ConfigFile());
    return ini.SectionExists(name);
}

QStringList TSession::GetAliasParams(const QString& name) const {
    TMemIniFile ini(ConfigFile());
    return ini.ReadSectionValues(name);
}

QString TSession::GetAliasDriverName(const QString& name) const {
    TMemIniFile ini(ConfigFile());
    // A missing or blank DRIVER line means SQLite, so an alias for a local file needs only its
    // path.
    const QString driver = ini.ReadString(name, QStringLiteral("DRIVER"), QString()).trimmed();
    return driver.isEmpty() ? kDefaultDriver : driver;
}

// ---------------------------------------------------------------------------------------
// TDatabase

TDatabase::TDatabase(QObject* parent) : QObject(parent) {
    // Qt keeps connections by name for the whole process, so two objects must not share one.
    // fetchAndAddRelaxed returns the old count, which makes the first name "rtDatabase-1".
    static QAtomicInt counter;
    m_connectionName = QStringLiteral("rtDatabase-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

TDatabase::~TDatabase() {
    Close();
    // Datasets may outlive the connection object. They are left without a database, and opening
    // one then raises "Query has no database".
    for (TDataSet* dataSet : m_dataSets)
        dataSet->m_database = nullptr;
    m_dataSets.clear();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

// Returns the value of the first line whose name matches, the object's Params before the alias's
// lines. An empty value counts as found, so "PASSWORD=" in Params hides the alias's password. A
// missing name also gives an empty text, which Open treats as not set.
QString TDatabase::paramValue(const QStringList& aliasParams, const QString& name) const {
    // The object's own lines win over the alias's.
    for (const QStringList* lines : {&Params, &aliasParams}) {
        for (const QString& line : *lines) {
            // Only the first "=" separates, because a value may hold more of them: "DATABASE
            // NAME=DRIVER={FreeTDS};PORT=1433" has the name "DATABASE NAME" and all the rest as
            // its value. Lines without "=" are skipped.
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0)
                continue;
            if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(eq + 1).trimmed();
        }
    }
    return QString();
}

void TDatabase::Open() {
    // With an alias set, DriverName and DatabaseName are not used: the driver and target come from
    // the alias, with the target open to override by Params. Without one those two fields count,
    // and Params still supplies server, port, user, password and options.
    if (Connected())
        return;
    TSession& session = TSession::Default();
    QString driver = DriverName.isEmpty() ? kDefaultDriver : DriverName;
    QStringList aliasParams;
    QString target = DatabaseName;
    if (!AliasName.isEmpty()) {
        if (!session.IsAlias(AliasName))
            throw EDatabaseError(QStringLiteral("Unknown database: ") + AliasName);
        aliasParams = session.GetAliasParams(AliasName);
        driver = session.GetAliasDriverName(AliasName);
        target = paramValue(aliasParams, QStringLiteral("DATABASE NAME"));
        if (target.isEmpty())
            target = paramValue(aliasParams, QStringLiteral("PATH"));
        // A file named relative to the alias file lies beside it, wherever the program runs.
        if (driver == kDefaultDriver && !target.isEmpty() && QFileInfo(target).isRelative())
            target = QFileInfo(session.ConfigFile()).absoluteDir().filePath(target);
    }
    if (target.isEmpty())
        throw EDatabaseError(QStringLiteral("No database name for connection ") +
                             (AliasName.isEmpty() ? m_connectionName : AliasName));
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw EDatabaseError(QStringLiteral("Database driver not available: ") + driver);

    // Connected() was false above, so an entry still held under this name is not open; it is
    // dropped before the name is added again.
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connectionName);
    db.setDatabaseName(target);
    const QString serverName = paramValue(aliasParams, QStringLiteral("SERVER NAME"));
    if (!serverName.isEmpty())
        db.setHostName(serverName);
    // A port that does not read as a number leaves the driver's default in place.
    int port = 0;
    if (TryStrToInt(paramValue(aliasParams, QStringLiteral("PORT")), port))
        db.setPort(port);
    const QString user = paramValue(aliasParams, QStringLiteral("USER NAME"));
    if (!user.isEmpty())
        db.setUserName(user);
    const QString password = paramValue(aliasParams, QStringLiteral("PASSWORD"));
    if (!password.isEmpty())
        db.setPassword(password);
    const QString options = paramValue(aliasParams, QStringLiteral("OPTIONS"));
    if (!options.isEmpty())
        db.setConnectOptions(options);
    if (!db.open()) {
        // The text is taken first, because the error belongs to the handle given up on the next
        // line.
        const QString text = sqlErrorText(db.lastError());
        // removeDatabase expects that no QSqlDatabase copy of the connection is left, so the local
        // handle is emptied before the name is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw EDatabaseError(QStringLiteral("Cannot connect to database ") +
                             (AliasName.isEmpty() ? target : AliasName) + QStringLiteral(": ") +
                             text);
    }
}

void TDatabase::Close() {
    // Their QSqlQuery objects must go before the connection does. The datasets stay in the list,
    // so a later Open on one of them can open the connection again.
    for (TDataSet* dataSet : m_dataSets)
        dataSet->Close();
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        // The handle lives only in this block, so it is gone when removeDatabase runs below.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString TDatabase::connectedDriverName() const {
    if (!Connected())
        return QString();
    // The false here and in the other lookups keeps QSqlDatabase::database from opening the
    // connection as a side effect.
    return QSqlDatabase::database(m_connectionName, false).driverName();
}

bool TDatabase::TableExists(const QString& name) const {
    if (!Connected())
        return false;
    // Called without an argument, tables() asks for QSql::Tables, so views are not looked for.
    const QStringList tables = QSqlDatabase::database(m_connectionName, false).tables();
    return std::any_of(tables.begin(), tables.end(), [&](const QString& table) {
        return table.compare(name, Qt::CaseInsensitive) == 0;
    });
}

bool TDatabase::ColumnExists(const QString& table, const QString& column) const {
    if (!TableExists(table))
        return false;
    const QSqlRecord record = QSqlDatabase::database(m_connectionName, false).record(table);
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TDatabase::Connected() const {
    // The name is tested first: before Open and after Close, Qt holds no connection under it.
    if (!QSqlDatabase::contains(m_connectionName))
        return false;
    return QSqlDatabase::database(m_connectionName, false).isOpen();
}

// ---------------------------------------------------------------------------------------
// TField

QString TField::AsString() const {
    if (m_value.isNull())
        return QString();
    // Floating values get their text from FloatToStr; the other types use QVariant's own
    // conversion.
    if (m_value.typeId() == QMetaType::Double || m_value.typeId() == QMetaType::Float)
        return FloatToStr(m_value.toDouble());
    return m_value.toString();
}

int TField::AsInteger() const {
    if (m_value.isNull())
        return 0;
    // The choice goes by the type of the value, not of the column: SQLite may hold a number in one
    // row and text in the next. Fractions go through Round instead of being cut off, and text is
    // parsed by StrToInt, which raises when it is no number.
    switch (m_value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            return int(m_value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return int(Round(m_value.toDouble()));
        default:
            return StrToInt(m_value.toString());
    }
}

double TField::AsFloat() const {
    if (m_value.isNull())
        return 0;
    // Numeric values convert directly; text goes through StrToFloat, which raises when it is no
    // number. Null was answered above and never reaches the parser.
    switch (m_value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return m_value.toDouble();
        default:
            return StrToFloat(m_value.toString());
    }
}

// ---------------------------------------------------------------------------------------
// Parameter and field types

namespace {

// Both name tables must keep the order of their enums, since a position is the enum value:
// "ptResult" stands at 4 and ptResult is 4. A new enumerator needs its name at the same place.
const char* const kParamTypeNames[] = {"ptUnknown", "ptInput", "ptOutput", "ptInputOutput",
                                       "ptResult"};
const char* const kFieldTypeNames[] = {"ftUnknown", "ftString",    "ftSmallint",   "ftInteger",
                                       "ftWord",    "ftBoolean",   "ftFloat",      "ftCurrency",
                                       "ftBCD",     "ftDate",      "ftTime",       "ftDateTime",
                                       "ftBytes",   "ftVarBytes",  "ftAutoInc",    "ftBlob",
                                       "ftMemo",    "ftFixedChar", "ftWideString", "ftLargeint"};

template <typename Enum, std::size_t N>
Enum enumFromName(const char* const (&names)[N], const QString& name) {
    // Blanks around the name and its letter case are ignored, so " PTINPUT " finds position 1. The
    // fallback 0 is the unknown value in both enums.
    const QString wanted = name.trimmed();
    for (std::size_t i = 0; i < N; ++i) {
        if (wanted.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return Enum(i);
    }
    return Enum(0);
}

}  // namespace

TParamType ParamTypeFromName(const QString& name) {
    return enumFromName<TParamType>(kParamTypeNames, name);
}

TFieldType FieldTypeFromName(const QString& name) {
    return enumFromName<TFieldType>(kFieldTypeNames, name);
}

QString ParamTypeName(TParamType type) {
    // The value is used directly as an index, so it must be one of the declared enumerators; the
    // same holds for FieldTypeName.
    return QString::fromLatin1(kParamTypeNames[type]);
}

QString FieldTypeName(TFieldType type) {
    return QString::fromLatin1(kFieldTypeNames[type]);
}

// ---------------------------------------------------------------------------------------
// TDataSet

TDataSet::TDataSet(TDatabase* database) {
    setDatabase(database);
}

TDataSet::~TDataSet() {
    // Derived classes close in their own destructors; here only the bookkeeping is left.
    m_query.reset();
    detach();
}

void TDataSet::detach() {
    // Leaving the list matters: the connection calls Close on every dataset in it and would
    // otherwise reach a freed one.
    if (m_database)
        m_database->m_dataSets.removeAll(this);
    m_database = nullptr;
}

void TDataSet::setDatabase(TDatabase* database) {
    if (database == m_database)
        return;
    // An open result belongs to the old connection, so it is closed before the dataset changes
    // hands.
    Close();
    detach();
    m_database = database;
    if (database)
        database->m_dataSets.append(this);
}

QSqlDatabase TDataSet::openConnection() {
    if (!m_database)
        throw EDatabaseError(QStringLiteral("Query has no database"));
    // This is why a query can be opened without opening its connection first, and also why it
    // works again after the connection was closed.
    if (!m_database->Connected())
        m_database->Open();
    return QSqlDatabase::database(m_database->connectionName(), false);
}

void TDataSet::Open() {
    if (m_active)
        return;
    execute(true);
    // Set only after execute has returned: when the statement raises, the dataset stays closed.
    m_active = true;
    // The columns are asked for on every field read; the driver would build them anew each
    // time, so their names are kept, with an index by name.
    m_fieldNames.clear();
    m_fieldIndex.clear();
    // A local procedure that names no result statement leaves no query. The dataset is then open
    // with no columns and at its end.
    if (m_query) {
        const QSqlRecord record = m_query->record();
        for (int i = 0; i < record.count(); ++i) {
            m_fieldNames << record.fieldName(i);
            m_fieldIndex[record.fieldName(i).toLower()].append(i);
        }
    }
    // A statement that returns no rows is at its end at once; otherwise the cursor now stands on
    // the first row.
    m_eof = !(m_query && m_query->isSelect() && m_query->first());
}

void TDataSet::Close() {
    m_query.reset();
    m_fieldNames.clear();
    m_fieldIndex.clear();
    m_active = false;
    m_eof = true;
}

void TDataSet::First() {
    if (!m_active)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    // Going back to the first row works because rows are fetched with a scrollable query (see
    // setForwardOnly in the execute methods).
    m_eof = !(m_query && m_query->isSelect() && m_query->first());
}

void TDataSet::Next() {
    if (!m_active)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    // m_eof is false only while a query stands on a row, so m_query is not null here. At the end,
    // further calls do nothing.
    if (!m_eof)
        m_eof = !m_query->next();
}

bool TDataSet::Eof() const {
    return !m_active || m_eof;
}

int TDataSet::FieldCount() const {
    return m_active && m_query ? int(m_fieldNames.size()) : 0;
}

TField TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("Field index out of range"));
    const QString& name = m_fieldNames.at(index);
    // Past the last row the query has no current value, so the field keeps its name and reads as
    // null.
    return TField(name, m_eof ? QVariant() : m_query->value(index));
}

TField TDataSet::FieldByName(const QString& name) const {
    if (!m_active)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    const QList<int> found = m_active ? m_fieldIndex.value(name.toLower()) : QList<int>();
    // When a join repeats a name, the leftmost column wins: "a.id, b.id" gives the indexes 0 and
    // 1, and 0 is read. FieldIndexes reaches the others.
    const int index = found.isEmpty() ? -1 : found.first();
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Field '") + name + QStringLiteral("' not found"));
    return TField(m_fieldNames.at(index), m_eof ? QVariant() : m_query->value(index));
}

QList<int> TDataSet::FieldIndexes(const QString& name) const {
    // A name that is not there gives an empty list here, where FieldByName raises.
    return m_active ? m_fieldIndex.value(name.toLower()) : QList<int>();
}

QVariant TDataSet::FieldValue(int index) const {
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("Field index out of range"));
    return m_eof ? QVariant() : m_query->value(index);
}

// ---------------------------------------------------------------------------------------
// TQuery

TQuery::TQuery(TDatabase* database) : TDataSet(database) {}

TQuery::~TQuery() {
    Close();
}

void TQuery::setSQL(const QString& sql) {
    // References from ParamByName do not survive this call, because the parameter objects are made
    // anew and only their values carried over.
    Close();
    m_sql = sql;
    splitParameters(sql, m_positionalSql, m_paramOrder);
    std::vector<std::unique_ptr<TParam>> params;
    for (const QString& name : m_paramOrder) {
        // A name used several times gets one parameter: ":a, :b, :A" has three entries in
        // m_paramOrder but only a and b in m_params.
        const bool listed = std::any_of(params.begin(), params.end(), [&](const auto& p) {
            return p->Name().compare(name, Qt::CaseInsensitive) == 0;
        });
        if (listed)
            continue;
        auto param = std::make_unique<TParam>(name);
        for (const auto& old : m_params) {
            if (old->Name().compare(name, Qt::CaseInsensitive) == 0)
                param->setValue(old->Value());
        }
        params.push_back(std::move(param));
    }
    m_params = std::move(params);
}

TParam& TQuery::ParamByName(const QString& name) {
    for (const auto& param : m_params) {
        if (param->Name().compare(name, Qt::CaseInsensitive) == 0)
            return *param;
    }
    throw EDatabaseError(QStringLiteral("Parameter '") + name + QStringLiteral("' not found"));
}

// "exec sp_x :@a, :b, 2" (or "exec [sp_x] ..."): the procedure call of the broker's
// server written as a statement. On SQLite it runs the registered local procedure, with the
// bound parameters by name and literal arguments by position.
bool TQuery::executeLocalCall(bool wantRows) {
    static const QRegularExpression call(
        QStringLiteral(
            "^\\s*exec(?:ute)?\\s+\\[?([A-Za-z_][A-Za-z0-9_.]*)\\]?\\s*(.*?)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The text as set is matched, not the positional one, since the argument names are needed. For
    // "exec [sp_x] :@a, :b, 2;" the captures are "sp_x" and ":@a, :b, 2", without the brackets and
    // the semicolon.
    const QRegularExpressionMatch match = call.match(m_sql);
    if (!match.hasMatch())
        return false;
    // A temporary procedure on the same connection carries the arguments. For ":@a, :b, 2" it gets
    // the parameters "@a", "b" and "$3", the last with the text "2".
    TStoredProc proc(Database());
    proc.StoredProcName = match.captured(1);
    const QString arguments = match.captured(2);
    int position = 0;
    for (QString argument : arguments.split(u',', Qt::SkipEmptyParts)) {
        argument = argument.trimmed();
        ++position;
        if (argument.startsWith(u':')) {
            const QString name = argument.mid(1);
            // The name is tried with and without its "@". An argument without a matching parameter
            // is passed as null.
            QString bound = name;
            if (bound.startsWith(u'@'))
                bound = bound.mid(1);
            TParam* own = nullptr;
            for (const auto& param : m_params)
                if (param->Name().compare(name, Qt::CaseInsensitive) == 0 ||
                    param->Name().compare(bound, Qt::CaseInsensitive) == 0)
                    own = param.get();
            proc.CreateParam(ftUnknown, name, ptInput).setValue(own ? own->Value() : QVariant());
        } else {
            // Quotes are taken off and doubled ones made single, so 'it''s' is passed as it's. An
            // unquoted argument is passed as its text.
            QString literal = argument;
            if (literal.size() >= 2 && literal.startsWith(u'\'') && literal.endsWith(u'\''))
                literal = literal.mid(1, literal.size() - 2)
                              .replace(QStringLiteral("''"), QStringLiteral("'"));
            proc.CreateParam(ftUnknown, QStringLiteral("$%1").arg(position), ptInput)
                .setValue(literal);
        }
    }
    proc.runLocal(wantRows);
    // Taken over before proc is destroyed, since its Close would reset the result.
    m_query = std::move(proc.m_query);
    return true;
}

void TQuery::execute(bool wantRows) {
    QSqlDatabase db = openConnection();
    // Only a call on SQLite is diverted; any other statement, and a call on another driver, is
    // prepared as written.
    if (db.driverName() == kDefaultDriver && executeLocalCall(wantRows))
        return;
    auto query = std::make_unique<QSqlQuery>(db);
    // A caller that wants rows may return to the first one, which a forward-only query does not
    // allow.
    query->setForwardOnly(!wantRows);
    if (!query->prepare(m_positionalSql))
        throw EDatabaseError(sqlErrorText(query->lastError()));
    // One value is bound for each "?" in text order, so a parameter used twice is bound twice.
    for (const QString& name : m_paramOrder)
        query->addBindValue(ParamByName(name).Value());
    if (!query->exec())
        throw EDatabaseError(sqlErrorText(query->lastError()));
    // Stored only after success; a refused statement leaves m_query empty.
    m_query = std::move(query);
}

int TQuery::ExecSQL() {
    Close();
    execute(false);
    const int affected = m_query->numRowsAffected();
    m_query.reset();
    return affected;
}

// ---------------------------------------------------------------------------------------
// TStoredProc

namespace {

QHash<QString, TLocalProcedure>& localProcedures() {
    // A function-local static exists from its first use on, so procedures can be registered even
    // during static initialisation. The keys are upper-case names.
    static QHash<QString, TLocalProcedure> procedures;
    return procedures;
}

// An output parameter needs a typed value, so that the driver makes room for what comes back.
QVariant typedNull(TFieldType type) {
    switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
            return QVariant(QMetaType(QMetaType::Int));
        case ftLargeint:
            return QVariant(QMetaType(QMetaType::LongLong));
        case ftBoolean:
            return QVariant(QMetaType(QMetaType::Bool));
        case ftFloat:
        case ftCurrency:
        case ftBCD:
            return QVariant(QMetaType(QMetaType::Double));
        case ftDate:
            return QVariant(QMetaType(QMetaType::QDate));
        case ftTime:
            return QVariant(QMetaType(QMetaType::QTime));
        case ftDateTime:
            return QVariant(QMetaType(QMetaType::QDateTime));
        case ftBytes:
        case ftVarBytes:
        case ftBlob:
            return QVariant(QMetaType(QMetaType::QByteArray));
        default:
            return QVariant(QMetaType(QMetaType::QString));
    }
}

QSql::ParamType bindType(TParamType type) {
    switch (type) {
        case ptOutput:
        case ptResult:
            return QSql::Out;
        case ptInputOutput:
            return QSql::InOut;
        // ptUnknown, the default of a TParam, is bound as input.
        default:
            return QSql::In;
    }
}

}  // namespace

TStoredProc::TStoredProc(TDatabase* database) : TDataSet(database) {}

TStoredProc::~TStoredProc() {
    Close();
}

TParam& TStoredProc::CreateParam(TFieldType dataType, const QString& name, TParamType paramType) {
    // The order of these calls is the order of the arguments, both for binding on a server and for
    // :arg1, :arg2 in a stored statement. The list holds pointers, so the returned reference stays
    // valid when more parameters are added.
    m_params.push_back(std::make_unique<TParam>(name, paramType, dataType));
    return *m_params.back();
}

TParam& TStoredProc::ParamByName(const QString& name) {
    for (const auto& param : m_params) {
        if (param->Name().compare(name, Qt::CaseInsensitive) == 0)
            return *param;
    }
    throw EDatabaseError(QStringLiteral("Parameter '") + name + QStringLiteral("' not found"));
}

void TStoredProc::RegisterLocalProcedure(const QString& name, TLocalProcedure procedure) {
    // Registering a name again replaces the earlier procedure.
    localProcedures().insert(name.toUpper(), std::move(procedure));
}

void TStoredProc::UnregisterLocalProcedure(const QString& name) {
    localProcedures().remove(name.toUpper());
}

void TStoredProc::ExecProc() {
    Close();
    execute(false);
    // The output values already stand in the parameters, so the query is not needed for them.
    m_query.reset();
}

void TStoredProc::execute(bool wantRows) {
    if (StoredProcName.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Stored procedure name missing"));
    // The driver is known only once the connection is open, so it is opened before the choice.
    QSqlDatabase db = openConnection();
    if (db.driverName() == kDefaultDriver)
        executeLocal(wantRows);
    else
        executeOnServer(wantRows);
}

// A procedure that is one statement may be kept in the database file itself, in the table
// local_procedure (name, statement), so every program that opens the file can call it. Its
// statement reads the arguments by position (:arg1, :arg2, ...) or by parameter name.
bool TStoredProc::storedStatement(TStoredProcCall& call) {
    QSqlQuery lookup(openConnection());
    // A file without the table local_procedure fails to prepare; this counts as not found rather
    // than as an error of its own.
    if (!lookup.prepare(
            QStringLiteral("SELECT statement FROM local_procedure WHERE upper(name) = upper(?)")))
        return false;
    lookup.addBindValue(StoredProcName.trimmed());
    if (!lookup.exec() || !lookup.next())
        return false;
    call.ResultSQL = lookup.value(0).toString();
    for (int i = 0; i < ParamCount(); ++i) {
        const QString name = Params(i).Name();
        const QVariant value = Params(i).Value();
        // A first parameter "@code" with the value 7 is stored as "arg1", "@code" and "code", so
        // the statement may write any of the three. These keys are case-sensitive, unlike names in
        // ParamByName.
        call.ResultValues.insert(QStringLiteral("arg%1").arg(i + 1), value);
        call.ResultValues.insert(name, value);
        if (name.startsWith(u'@'))
            call.ResultValues.insert(name.mid(1), value);
    }
    return true;
}

void TStoredProc::executeLocal(bool wantRows) {
    // A registered procedure goes before one stored in the file under the same name. Both callers
    // have opened the connection by now, so Database() is not null below.
    const auto found = localProcedures().constFind(StoredProcName.trimmed().toUpper());
    TStoredProcCall call(*Database(), *this);
    if (found == localProcedures().constEnd()) {
        if (!storedStatement(call))
            throw EDatabaseError(QStringLiteral("Stored procedure not found: ") + StoredProcName);
    } else {
        // A copy, so a procedure that registers others while it runs does not pull the ground
        // away.
        const TLocalProcedure procedure = found.value();
        procedure(call);
    }
    // A procedure without a result set is complete here; m_query stays empty.
    if (call.ResultSQL.isEmpty())
        return;
    QString positional;
    QStringList order;
    splitParameters(call.ResultSQL, positional, order);
    auto query = std::make_unique<QSqlQuery>(openConnection());
    query->setForwardOnly(!wantRows);
    if (!query->prepare(positional))
        throw EDatabaseError(sqlErrorText(query->lastError()));
    for (const QString& name : order)
        query->addBindValue(call.ResultValues.value(name));
    if (!query->exec())
        throw EDatabaseError(sqlErrorText(query->lastError()));
    m_query = std::move(query);
}

void TStoredProc::executeOnServer(bool wantRows) {
    // The call escape of ODBC: the server's driver maps it to its own call and binds the
    // parameters by position, the return value first.
    TParam* result = nullptr;
    std::vector<TParam*> arguments;
    for (const auto& param : m_params) {
        // The first ptResult parameter becomes the return value wherever it stands in the list;
        // the rest keep their order.
        if (param->ParamType() == ptResult && !result)
            result = param.get();
        else
            arguments.push_back(param.get());
    }
    QStringList marks;
    for (std::size_t i = 0; i < arguments.size(); ++i)
        marks << QStringLiteral("?");
    // With a return value and two arguments this gives "{? = CALL sp_x(?,?)}", with neither "{CALL
    // sp_x}".
    const QString sql = QStringLiteral("{") + (result ? QStringLiteral("? = ") : QString()) +
                        QStringLiteral("CALL ") + StoredProcName.trimmed() +
                        (marks.isEmpty() ? QString() : u'(' + marks.join(u',') + u')') +
                        QStringLiteral("}");
    auto query = std::make_unique<QSqlQuery>(openConnection());
    query->setForwardOnly(!wantRows);
    if (!query->prepare(sql))
        throw EDatabaseError(sqlErrorText(query->lastError()));
    std::vector<TParam*> bound;
    if (result)
        bound.push_back(result);
    bound.insert(bound.end(), arguments.begin(), arguments.end());
    for (TParam* param : bound) {
        const QSql::ParamType type = bindType(param->ParamType());
        QVariant value = param->Value();
        if (type != QSql::In && value.isNull())
            value = typedNull(param->DataType());
        query->addBindValue(value, type);
    }
    if (!query->exec())
        throw EDatabaseError(sqlErrorText(query->lastError()));
    // The positions in bound are those of the addBindValue calls, so index i finds the matching
    // value. Input parameters are left as the caller set them.
    for (int i = 0; i < int(bound.size()); ++i) {
        if (bindType(bound[i]->ParamType()) != QSql::In)
            bound[i]->setValue(query->boundValue(i));
    }
    m_query = std::move(query);
}

bool TStoredProcCall::HasParam(const QString& name) const {
    for (int i = 0; i < m_proc.ParamCount(); ++i) {
        if (m_proc.Params(i).Name().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QVariant TStoredProcCall::Value(const QString& name) const {
    // Asking first avoids the exception of ParamByName, so a procedure can treat a parameter as
    // optional.
    return HasParam(name) ? m_proc.ParamByName(name).Value() : QVariant();
}

}  // namespace rt
