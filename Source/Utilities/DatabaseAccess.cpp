#include "DatabaseAccess.h"

#include "Kx2ApplicationProfile.h"
#include "rtFolders.h"
#include "rtIniFile.h"
#include "zubDatabaseSetting.h"
#include "zubLog.h"

#include <QHash>
#include <QSqlDatabase>

#include <memory>

namespace {

// Upper-case alias -> section; the first registration of an alias wins.
QHash<QString, QString>& aliasMap() {
    static QHash<QString, QString> map;
    return map;
}

// Upper-case alias -> connected database; the databases belong to the data module.
QHash<QString, rt::TDatabase*>& connectionCache() {
    static QHash<QString, rt::TDatabase*> cache;
    return cache;
}

std::unique_ptr<TZubDM>& dataModuleSlot() {
    // Statics go in the reverse order of their making at exit. The module's destructor
    // empties the connection cache and closes its databases, so the cache, the alias map and
    // Qt's own table of connections and of database drivers must all be made first: a process
    // that ends without CloseDatabases() then frees the module while they still stand.
    aliasMap();
    connectionCache();
    static const bool sqlRegistry = [] {
        QSqlDatabase::connectionNames();
        QSqlDatabase::drivers();
        return true;
    }();
    (void)sqlRegistry;
    static std::unique_ptr<TZubDM> instance;
    return instance;
}

const QString kDefaultUser = QStringLiteral("sa");

}  // namespace

TZubDM::TZubDM() {
    setObjectName(QStringLiteral("ZubDM"));
    dbZubData = new rt::TDatabase(this);
    dbZubData->setObjectName(QStringLiteral("dbZubData"));
    dbZubData->LoginPrompt = false;
    DataModuleCreate();
}

TZubDM::~TZubDM() {
    connectionCache().clear();
}

TZubDM& TZubDM::GetInstance() {
    std::unique_ptr<TZubDM>& slot = dataModuleSlot();
    if (!slot)
        slot.reset(new TZubDM());
    return *slot;
}

void TZubDM::ResetInstance() {
    dataModuleSlot().reset();
    connectionCache().clear();
    aliasMap().clear();
}

void TZubDM::CloseDatabases() {
    dataModuleSlot().reset();
    connectionCache().clear();
}

void TZubDM::AddDataMap(const QString& alias, const QString& section) {
    const QString key = alias.toUpper();
    if (!aliasMap().value(key).isEmpty())
        return;
    aliasMap().insert(key, section);
}

QString TZubDM::DataMapSection(const QString& alias) {
    return aliasMap().value(alias.toUpper());
}

QString TZubDM::DefaultUserName() {
    const QString user =
        TKx2ApplicationProfile::GetInstance()
            .getValue(QStringLiteral("CLIENT APP"), QStringLiteral("DefaultDBUser"))
            .trimmed();
    return user.isEmpty() ? kDefaultUser : user;
}

rt::TDatabase* TZubDM::GetDatabase(const QString& alias) {
    const QString key = alias.toUpper();
    if (rt::TDatabase* cached = connectionCache().value(key))
        return cached;

    const QString defaultUser = DefaultUserName();
    QString user = defaultUser;
    QString password;
    auto* database = new rt::TDatabase(this);
    connectionCache().insert(key, database);

    TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    QString section = aliasMap().value(key);
    if (section.isEmpty())
        section = profile.getValue(QStringLiteral("ZUB_DATAMAP"), alias);

    QString aliasToUse = key;
    if (!section.isEmpty()) {
        QString source, settingUser, settingPassword;
        if (GetDatabaseSetting(source, settingUser, settingPassword, section)) {
            // A setting with a user but no data source keeps the alias as asked rather than
            // connecting to no alias at all.
            if (!source.isEmpty()) {
                aliasToUse = source;
                AddDataMap(source, section);
            }
            user = settingUser;
            password = settingPassword;
        } else {
            const QString dsn = profile.getValue(section, QStringLiteral("DSN_Source"));
            if (!dsn.isEmpty()) {
                aliasToUse = dsn;
                AddDataMap(dsn, section);
                user = profile.getValue(section, QStringLiteral("DSN_user"));
                password = profile.getValue(section, QStringLiteral("DSN_password"));
            }
        }
    }
    if (user.isEmpty())
        user = defaultUser;

    database->AliasName = aliasToUse;
    database->DatabaseName = key + QStringLiteral("DB");
    database->Params =
        QStringList{QStringLiteral("USER NAME=") + user, QStringLiteral("PASSWORD=") + password};
    database->LoginPrompt = false;
    try {
        database->Open();
    } catch (const std::exception& error) {
        const auto* rtError = dynamic_cast<const rt::Exception*>(&error);
        zubLogMsg(QStringLiteral("Connect DB Error:") +
                      (rtError ? rtError->message() : QString::fromLocal8Bit(error.what())),
                  zubLogError);
        connectionCache().remove(key);
        delete database;
        return nullptr;
    }
    return database;
}

bool INISectionValue(const QString& fileName, const QString& section, QStringList& values) {
    rt::TMemIniFile ini(fileName);
    values = ini.ReadSectionValues(section);
    for (QString& line : values) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0)
            line = line.mid(eq + 1);
    }
    return true;
}

void DirStr(const QString& aliasOrPath, QString& dir) {
    rt::TSession& session = rt::TSession::Default();
    dir = aliasOrPath;
    if (session.IsAlias(aliasOrPath)) {
        // The driver line is ours, not a parameter of the alias; the first real parameter is
        // the folder.
        for (const QString& line : session.GetAliasParams(aliasOrPath)) {
            const qsizetype eq = line.indexOf(u'=');
            if (line.left(eq).trimmed().compare(QStringLiteral("DRIVER"), Qt::CaseInsensitive) == 0)
                continue;
            dir = eq >= 0 ? line.mid(eq + 1).trimmed() : line;
            break;
        }
    }
    dir = dir.isEmpty() ? QStringLiteral("/") : rt::IncludeTrailingPathDelimiter(dir);
}

void PrepareStoredProc(const QString& procName, rt::TStoredProc& storedProc) {
    QString folder;
    DirStr(QStringLiteral("ZUBINI"), folder);
    QStringList lines;
    INISectionValue(folder + QStringLiteral("STORPROC.INI"), procName, lines);
    for (const QString& line : lines) {
        const QStringList parts = line.split(u',');
        const QString name = parts.value(0).trimmed();
        storedProc.CreateParam(rt::FieldTypeFromName(parts.value(2)), name,
                               rt::ParamTypeFromName(parts.value(1)));
    }
}
