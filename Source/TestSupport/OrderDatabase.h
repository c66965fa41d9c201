#pragma once

#include "DatabaseAccess.h"
#include "TestDatabase.h"
#include "rtDatabase.h"

#include <QDir>
#include <QString>

#include <memory>

namespace ordertest {

// The order database of a test: the broker tables in a SQLite file of the test's folder,
// opened by the programs through the alias "ZUBDATA". The connection and the alias file go
// with the object.
struct OrderDatabase {
    explicit OrderDatabase(const QString& folder) {
        const QString aliasFile = QDir(folder).filePath(QStringLiteral("dbalias.ini"));
        rt::TSession::Default().setConfigFile(aliasFile);
        db = std::make_unique<testpeer::TestDatabase>(
            QDir(folder).filePath(QStringLiteral("zub.db")));
        db->writeAlias(aliasFile, QStringLiteral("ZUBDATA"));
    }
    ~OrderDatabase() {
        TZubDM::ResetInstance();
        db.reset();
        rt::TSession::Default().setConfigFile(QString());
    }
    OrderDatabase(const OrderDatabase&) = delete;
    OrderDatabase& operator=(const OrderDatabase&) = delete;

    testpeer::TestDatabase* operator->() const { return db.get(); }

    std::unique_ptr<testpeer::TestDatabase> db;
};

}  // namespace ordertest
