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

#include <algorithm>

namespace rt {

namespace {

const QString kDefaultDriver = QStringLiteral("QSQLITE");

QString sqlErrorText(const QSqlError& error) {
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Turns ":name" parameters into "?" and lists their names in order. Quoted texts and
// identifiers are copied as they are, so a colon inside a literal ('10:30') is no parameter;
// "::" (a cast on some servers) is left alone too.
void splitParameters(const QString& sql, QString& positional, QStringList& order) {
    positional.clear();
    order.clear();
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            positional += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            positional += c;
            continue;
        }
        if (c == u':' && i + 1 < sql.size() && sql.at(i + 1) == u':') {
            positional += QStringLiteral("::");
            ++i;
            continue;
        }
        if (c == u':' && i + 1 < sql.size() && isNameStart(sql.at(i + 1)) &&
            (i == 0 || !isNameChar(sql.at(i - 1)))) {
            qsizetype end = i + 1;
            while (end < sql.size() && isNameChar(sql.at(end)))
                ++end;
            order << sql.mid(i + 1, end - i - 1);
            positional += u'?';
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
    static TSession session;
    return session;
}

QString TSession::ConfigFile() const {
    if (!m_configFile.isEmpty())
        return m_configFile;
    const QString fromEnv = qEnvironmentVariable("KX2_DB_ALIAS_FILE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return windowsFolder() + QStringLiteral("dbalias.ini");
}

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
    const QString driver = ini.ReadString(name, QStringLiteral("DRIVER"), QString()).trimmed();
    return driver.isEmpty() ? kDefaultDriver : driver;
}

// ---------------------------------------------------------------------------------------
// TDatabase

TDatabase::TDatabase(QObject* parent) : QObject(parent) {
    static QAtomicInt counter;
    m_connectionName = QStringLiteral("rtDatabase-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

TDatabase::~TDatabase() {
    Close();
    for (TQuery* query : m_queries)
        query->m_database = nullptr;
    m_queries.clear();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

QString TDatabase::paramValue(const QStringList& aliasParams, const QString& name) const {
    // The object's own lines win over the alias's.
    for (const QStringList* lines : {&Params, &aliasParams}) {
        for (const QString& line : *lines) {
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

    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connectionName);
    db.setDatabaseName(target);
    const QString serverName = paramValue(aliasParams, QStringLiteral("SERVER NAME"));
    if (!serverName.isEmpty())
        db.setHostName(serverName);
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
        const QString text = sqlErrorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw EDatabaseError(QStringLiteral("Cannot connect to database ") +
                             (AliasName.isEmpty() ? target : AliasName) + QStringLiteral(": ") +
                             text);
    }
}

void TDatabase::Close() {
    for (TQuery* query : m_queries)
        query->Close();
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool TDatabase::Connected() const {
    if (!QSqlDatabase::contains(m_connectionName))
        return false;
    return QSqlDatabase::database(m_connectionName, false).isOpen();
}

// ---------------------------------------------------------------------------------------
// TField

QString TField::AsString() const {
    if (m_value.isNull())
        return QString();
    if (m_value.typeId() == QMetaType::Double || m_value.typeId() == QMetaType::Float)
        return FloatToStr(m_value.toDouble());
    return m_value.toString();
}

int TField::AsInteger() const {
    if (m_value.isNull())
        return 0;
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
// TQuery

TQuery::TQuery(TDatabase* database) {
    setDatabase(database);
}

TQuery::~TQuery() {
    Close();
    detach();
}

void TQuery::detach() {
    if (m_database)
        m_database->m_queries.removeAll(this);
    m_database = nullptr;
}

void TQuery::setDatabase(TDatabase* database) {
    if (database == m_database)
        return;
    Close();
    detach();
    m_database = database;
    if (database)
        database->m_queries.append(this);
}

void TQuery::setSQL(const QString& sql) {
    Close();
    m_sql = sql;
    splitParameters(sql, m_positionalSql, m_paramOrder);
    std::vector<std::unique_ptr<TParam>> params;
    for (const QString& name : m_paramOrder) {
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

void TQuery::execute(bool wantRows) {
    if (!m_database)
        throw EDatabaseError(QStringLiteral("Query has no database"));
    if (!m_database->Connected())
        m_database->Open();
    auto query =
        std::make_unique<QSqlQuery>(QSqlDatabase::database(m_database->connectionName(), false));
    query->setForwardOnly(!wantRows);
    if (!query->prepare(m_positionalSql))
        throw EDatabaseError(sqlErrorText(query->lastError()));
    for (const QString& name : m_paramOrder)
        query->addBindValue(ParamByName(name).Value());
    if (!query->exec())
        throw EDatabaseError(sqlErrorText(query->lastError()));
    m_query = std::move(query);
}

void TQuery::Open() {
    if (m_active)
        return;
    execute(true);
    m_active = true;
    m_eof = !(m_query->isSelect() && m_query->first());
}

void TQuery::Close() {
    m_query.reset();
    m_active = false;
    m_eof = true;
}

int TQuery::ExecSQL() {
    Close();
    execute(false);
    const int affected = m_query->numRowsAffected();
    m_query.reset();
    return affected;
}

void TQuery::First() {
    if (!m_active)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    m_eof = !(m_query->isSelect() && m_query->first());
}

void TQuery::Next() {
    if (!m_active)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (!m_eof)
        m_eof = !m_query->next();
}

bool TQuery::Eof() const {
    return !m_active || m_eof;
}

int TQuery::FieldCount() const {
    return m_active ? m_query->record().count() : 0;
}

TField TQuery::Fields(int index) const {
    if (!m_active || index < 0 || index >= m_query->record().count())
        throw EDatabaseError(QStringLiteral("Field index out of range"));
    const QString name = m_query->record().fieldName(index);
    return TField(name, m_eof ? QVariant() : m_query->value(index));
}

TField TQuery::FieldByName(const QString& name) const {
    if (!m_active)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    const int index = m_query->record().indexOf(name);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Field '") + name + QStringLiteral("' not found"));
    return TField(m_query->record().fieldName(index), m_eof ? QVariant() : m_query->value(index));
}

}  // namespace rt
