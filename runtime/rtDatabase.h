#pragma once

#include "rtException.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace rt {

// The database access of the original platform as we use it: a connection object opened by
// alias, and queries read as datasets (open, first, next, end of data, fields by name). It
// runs on Qt Sql; SQLite is the embedded default, other drivers (ODBC for the broker's SQL
// Server) are named by the alias.

// A connection that cannot be opened, a statement the database refuses, a missing field or
// parameter.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// The aliases of the process: one INI section per alias name, holding the Qt driver
// ("DRIVER", default QSQLITE) and the connection parameters ("DATABASE NAME" or "PATH",
// "SERVER NAME", "PORT", "USER NAME", "PASSWORD", "OPTIONS"). The file is the one given to
// setConfigFile, else the environment variable KX2_DB_ALIAS_FILE, else "dbalias.ini" in the
// Windows folder.
class TSession {
public:
    static TSession& Default();

    void setConfigFile(const QString& path) { m_configFile = path; }
    QString ConfigFile() const;

    bool IsAlias(const QString& name) const;
    // The alias's parameter lines, "name=value", as they stand in its section.
    QStringList GetAliasParams(const QString& name) const;
    QString GetAliasDriverName(const QString& name) const;

private:
    QString m_configFile;
};

class TQuery;

// One connection. Either AliasName names an alias of the default session, or DriverName and
// DatabaseName are given directly; Params ("USER NAME=...", "PASSWORD=...") override the
// alias's lines of the same name.
class TDatabase : public QObject {
    Q_OBJECT
public:
    explicit TDatabase(QObject* parent = nullptr);
    ~TDatabase() override;

    QString AliasName;
    QString DriverName;
    QString DatabaseName;
    QStringList Params;
    bool LoginPrompt = false;  // there is no prompt here; kept so callers can say so

    // Raises EDatabaseError with the driver's text when the connection fails.
    void Open();
    // Closes every query on this connection first.
    void Close();
    bool Connected() const;
    void setConnected(bool on) { on ? Open() : Close(); }

    // The Qt connection name, unique per object.
    const QString& connectionName() const { return m_connectionName; }

private:
    friend class TQuery;
    QString paramValue(const QStringList& aliasParams, const QString& name) const;

    QString m_connectionName;
    QList<TQuery*> m_queries;
};

// A value read from the current row.
class TField {
public:
    TField() = default;
    TField(const QString& name, const QVariant& value) : m_name(name), m_value(value) {}

    const QString& FieldName() const { return m_name; }
    const QVariant& Value() const { return m_value; }
    bool IsNull() const { return m_value.isNull(); }
    // Null reads as an empty text and as 0.
    QString AsString() const;
    // Raises EConvertError when the value is not a whole number.
    int AsInteger() const;
    // Raises EConvertError when the value is not a number; "." is the decimal point.
    double AsFloat() const;

private:
    QString m_name;
    QVariant m_value;
};

// A named parameter of a statement (":name" in its text). Values are always bound, never
// written into the statement.
class TParam {
public:
    explicit TParam(const QString& name) : m_name(name) {}

    const QString& Name() const { return m_name; }
    const QVariant& Value() const { return m_value; }
    void setValue(const QVariant& value) { m_value = value; }
    void setAsString(const QString& value) { m_value = value; }
    void setAsInteger(int value) { m_value = value; }
    void setAsFloat(double value) { m_value = value; }
    void Clear() { m_value = QVariant(); }
    bool IsNull() const { return m_value.isNull(); }
    QString AsString() const { return m_value.toString(); }

private:
    QString m_name;
    QVariant m_value;
};

// A statement on a connection, read as a dataset. Open opens the connection when needed and
// stands on the first row; Eof is true once Next has passed the last row (at once for an
// empty result).
class TQuery {
public:
    explicit TQuery(TDatabase* database = nullptr);
    ~TQuery();
    TQuery(const TQuery&) = delete;
    TQuery& operator=(const TQuery&) = delete;

    void setDatabase(TDatabase* database);
    TDatabase* Database() const { return m_database; }

    // Setting the text closes the query and rebuilds its parameter list; values of
    // parameters that keep their names are kept.
    void setSQL(const QString& sql);
    const QString& SQL() const { return m_sql; }

    // Raises EDatabaseError "Parameter '<name>' not found" for a name the text lacks.
    TParam& ParamByName(const QString& name);
    int ParamCount() const { return int(m_params.size()); }
    TParam& Params(int index) { return *m_params.at(index); }

    // A statement that returns rows. Does nothing when already open.
    void Open();
    void Close();
    bool Active() const { return m_active; }
    // A statement without a result; returns the rows affected (-1 when unknown).
    int ExecSQL();

    void First();
    void Next();
    bool Eof() const;

    int FieldCount() const;
    TField Fields(int index) const;
    // Raises EDatabaseError "Field '<name>' not found"; names compare without letter case.
    TField FieldByName(const QString& name) const;

private:
    friend class TDatabase;
    void execute(bool wantRows);
    void detach();

    QPointer<TDatabase> m_database;
    QString m_sql;
    QString m_positionalSql;   // the text with "?" for every parameter
    QStringList m_paramOrder;  // the parameter name of each "?"
    std::vector<std::unique_ptr<TParam>> m_params;
    std::unique_ptr<QSqlQuery> m_query;
    bool m_active = false;
    bool m_eof = true;
};

}  // namespace rt
