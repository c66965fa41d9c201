#include "TestDatabase.h"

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
};

const char* const kTableNames[] = {"RiskMan_File"};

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
    buildTables();
}

TestDatabase::~TestDatabase() {
    m_database.Close();
}

void TestDatabase::buildTables() {
    for (const char* statement : kTables)
        exec(QString::fromLatin1(statement));
    for (const char* table : kTableNames)
        exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
}

void TestDatabase::writeAlias(const QString& aliasFile, const QString& alias) const {
    rt::TIniFile ini(aliasFile);
    ini.EraseSection(alias);
    ini.WriteString(alias, QStringLiteral("DRIVER"), QStringLiteral("QSQLITE"));
    ini.WriteString(alias, QStringLiteral("DATABASE NAME"), m_filePath);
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

int TestDatabase::exec(const QString& sql, const QVariantList& values) {
    rt::TQuery query(&m_database);
    query.setSQL(sql);
    for (int i = 0; i < query.ParamCount() && i < values.size(); ++i)
        query.Params(i).setValue(values.at(i));
    return query.ExecSQL();
}

}  // namespace testpeer
