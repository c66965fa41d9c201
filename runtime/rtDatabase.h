#pragma once

#include "rtException.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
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
// Windows folder. The broker's SQL Server goes through ODBC with FreeTDS, for example:
//   [BROKERSQL]
//   DRIVER=QODBC
//   DATABASE NAME=DRIVER={FreeTDS};SERVER=10.1.1.5;PORT=1433;DATABASE=zub;TDS_Version=7.4
// A folder alias (the one that says where the INI files of the database live) needs only
// "PATH=...".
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

class TDataSet;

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
    // Whether the open database has a table of that name (any case); false while closed.
    bool TableExists(const QString& name) const;
    // Whether that table has a column of that name (any case); false while closed.
    bool ColumnExists(const QString& table, const QString& column) const;

    // The Qt connection name, unique per object.
    const QString& connectionName() const { return m_connectionName; }
    // The Qt driver of the open connection; empty while closed.
    QString connectedDriverName() const;

private:
    friend class TDataSet;
    QString paramValue(const QStringList& aliasParams, const QString& name) const;

    QString m_connectionName;
    QList<TDataSet*> m_dataSets;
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

// How a stored procedure uses a parameter, and the data type it declares.
enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftFixedChar,
    ftWideString,
    ftLargeint
};
// The value of a type name as configuration files write it ("ptInput", "ftString"; letter
// case ignored); ptUnknown / ftUnknown for a name that is none of them.
TParamType ParamTypeFromName(const QString& name);
TFieldType FieldTypeFromName(const QString& name);
QString ParamTypeName(TParamType type);
QString FieldTypeName(TFieldType type);

// A named parameter of a statement (":name" in its text) or of a stored procedure. Values are
// always bound, never written into the statement.
class TParam {
public:
    explicit TParam(const QString& name, TParamType paramType = ptUnknown,
                    TFieldType dataType = ftUnknown)
        : m_name(name), m_paramType(paramType), m_dataType(dataType) {}

    const QString& Name() const { return m_name; }
    TParamType ParamType() const { return m_paramType; }
    TFieldType DataType() const { return m_dataType; }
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
    TParamType m_paramType;
    TFieldType m_dataType;
    QVariant m_value;
};

// Rows read from a connection: Open stands on the first row; Eof is true once Next has passed
// the last row (at once for an empty result). Closing or freeing the connection closes it.
class TDataSet {
public:
    explicit TDataSet(TDatabase* database = nullptr);
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    void setDatabase(TDatabase* database);
    TDatabase* Database() const { return m_database; }

    // Does nothing when already open.
    void Open();
    void Close();
    bool Active() const { return m_active; }

    void First();
    void Next();
    bool Eof() const;

    int FieldCount() const;
    TField Fields(int index) const;
    // Raises EDatabaseError "Field '<name>' not found"; names compare without letter case.
    TField FieldByName(const QString& name) const;
    // Every index of a column of that name (a join can repeat one), in result order.
    QList<int> FieldIndexes(const QString& name) const;
    // The current row's value of a column; null past the end.
    QVariant FieldValue(int index) const;

protected:
    // Runs the statement and leaves its result in m_query.
    virtual void execute(bool wantRows) = 0;
    // The connection, opened when needed; raises when there is none.
    QSqlDatabase openConnection();

    std::unique_ptr<QSqlQuery> m_query;
    QStringList m_fieldNames;                 // the columns of m_query's result
    QHash<QString, QList<int>> m_fieldIndex;  // lower-case name -> columns of that name

private:
    friend class TDatabase;
    void detach();

    QPointer<TDatabase> m_database;
    bool m_active = false;
    bool m_eof = true;
};

// A statement on a connection, read as a dataset.
class TQuery : public TDataSet {
public:
    explicit TQuery(TDatabase* database = nullptr);
    ~TQuery() override;

    // Setting the text closes the query and rebuilds its parameter list; values of
    // parameters that keep their names are kept.
    void setSQL(const QString& sql);

    // Raises EDatabaseError "Parameter '<name>' not found" for a name the text lacks.
    TParam& ParamByName(const QString& name);
    int ParamCount() const { return int(m_params.size()); }
    TParam& Params(int index) { return *m_params.at(index); }

    // A statement without a result; returns the rows affected (-1 when unknown).
    int ExecSQL();

protected:
    void execute(bool wantRows) override;

private:
    bool executeLocalCall(bool wantRows);
    QString m_sql;
    QString m_positionalSql;   // the text with "?" for every parameter
    QStringList m_paramOrder;  // the parameter name of each "?"
    std::vector<std::unique_ptr<TParam>> m_params;
};

class TStoredProcCall;
// A stored procedure for a database that has none (SQLite): it reads the call's input
// parameters, does its work on the call's connection, sets the output parameters and may name
// a statement whose rows are the procedure's result set.
using TLocalProcedure = std::function<void(TStoredProcCall& call)>;

// A stored procedure called by name with its parameter list. On ODBC the server's own
// procedure runs, its parameters bound by position in list order (a ptResult parameter takes
// the return value); on SQLite the local procedure registered under the name runs.
class TStoredProc : public TDataSet {
public:
    explicit TStoredProc(TDatabase* database = nullptr);
    ~TStoredProc() override;

    QString StoredProcName;

    TParam& CreateParam(TFieldType dataType, const QString& name, TParamType paramType);
    // Raises EDatabaseError "Parameter '<name>' not found".
    TParam& ParamByName(const QString& name);
    int ParamCount() const { return int(m_params.size()); }
    TParam& Params(int index) { return *m_params.at(index); }

    // Runs the procedure without reading rows; output parameters receive their values.
    void ExecProc();

    // Procedures of connections whose driver has none; names compare without letter case.
    static void RegisterLocalProcedure(const QString& name, TLocalProcedure procedure);
    static void UnregisterLocalProcedure(const QString& name);

protected:
    void execute(bool wantRows) override;

private:
    friend class TQuery;
    // A statement's procedure call: the local procedure with its result rows.
    void runLocal(bool wantRows) { executeLocal(wantRows); }
    void executeLocal(bool wantRows);
    bool storedStatement(TStoredProcCall& call);
    void executeOnServer(bool wantRows);

    std::vector<std::unique_ptr<TParam>> m_params;
};

// What a local procedure sees of its call.
class TStoredProcCall {
public:
    TStoredProcCall(TDatabase& database, TStoredProc& proc) : m_database(database), m_proc(proc) {}

    TDatabase& Database() { return m_database; }
    const QString& Name() const { return m_proc.StoredProcName; }
    // Raises EDatabaseError for a parameter the caller did not create.
    TParam& ParamByName(const QString& name) { return m_proc.ParamByName(name); }
    bool HasParam(const QString& name) const;
    // The input value of a parameter, null when the caller did not create or set it.
    QVariant Value(const QString& name) const;
    // The value of the argument at a position (0 first), null past the last.
    QVariant Argument(int index) const {
        return index >= 0 && index < m_proc.ParamCount() ? m_proc.Params(index).Value()
                                                         : QVariant();
    }

    // A statement with ":name" parameters whose rows become the result set; its values
    // are bound by name from ResultValues (missing names bind NULL).
    QString ResultSQL;
    QVariantMap ResultValues;

private:
    TDatabase& m_database;
    TStoredProc& m_proc;
};

}  // namespace rt
