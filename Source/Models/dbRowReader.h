#pragma once

#include "rtDatabase.h"
#include "rtSysUtils.h"

#include <QHash>
#include <QVariantList>

#include <optional>

// Reading the broker database's rows the way the DB-Mode models need: columns that an older
// table lacks read as missing instead of failing the row, numbers stored as text are read
// with "." whatever the workstation's locale, and when a join repeats a column name of the
// main table the last value that is not null wins (the joined tables are the newer source).
namespace dbrow {

// The columns of one open dataset, looked up once: a load that reads dozens of columns of
// thousands of rows then finds each column without searching the result's names. Lookups
// are keyed by the column name's literal, whose address does not change.
class TColumnScope {
public:
    explicit TColumnScope(const rt::TDataSet& row) : m_row(row), m_previous(current()) {
        for (int i = 0; i < row.FieldCount(); ++i)
            m_byName[row.Fields(i).FieldName().toLower()].append(i);
        current() = this;
    }
    ~TColumnScope() { current() = m_previous; }
    TColumnScope(const TColumnScope&) = delete;
    TColumnScope& operator=(const TColumnScope&) = delete;

    // The scope that knows this dataset, or nullptr.
    static const TColumnScope* of(const rt::TDataSet& row) {
        for (const TColumnScope* s = current(); s; s = s->m_previous)
            if (&s->m_row == &row)
                return s;
        return nullptr;
    }
    const QList<int>& indexes(const char* name) const {
        auto it = m_byLiteral.constFind(name);
        if (it == m_byLiteral.constEnd())
            it = m_byLiteral.insert(name, m_byName.value(QString::fromLatin1(name).toLower()));
        return it.value();
    }

private:
    static const TColumnScope*& current() {
        static thread_local const TColumnScope* scope = nullptr;
        return scope;
    }
    const rt::TDataSet& m_row;
    const TColumnScope* m_previous;
    QHash<QString, QList<int>> m_byName;
    mutable QHash<const char*, QList<int>> m_byLiteral;
};

inline bool hasField(const rt::TDataSet& row, const QString& name) {
    return !row.FieldIndexes(name).isEmpty();
}

// Invalid when the column is missing, null when it is null everywhere.
inline QVariant valueOf(const rt::TDataSet& row, const char* name) {
    const TColumnScope* scope = TColumnScope::of(row);
    const QList<int> indexes =
        scope ? scope->indexes(name) : row.FieldIndexes(QString::fromLatin1(name));
    QVariant found;
    for (int index : indexes) {
        const QVariant value = row.FieldValue(index);
        if (!value.isNull() || !found.isValid())
            found = value.isNull() ? QVariant(QMetaType(QMetaType::QString)) : value;
    }
    return found;
}

inline bool present(const rt::TDataSet& row, const char* name) {
    return !valueOf(row, name).isNull();
}

inline QString text(const rt::TDataSet& row, const char* name) {
    const QVariant value = valueOf(row, name);
    return value.isNull() ? QString() : value.toString();
}

inline std::optional<double> optionalNumber(const rt::TDataSet& row, const char* name) {
    const QVariant value = valueOf(row, name);
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QString)
        return rt::StrToFloatDef(value.toString().trimmed(), 0);
    return value.toDouble();
}

inline double number(const rt::TDataSet& row, const char* name) {
    return optionalNumber(row, name).value_or(0);
}

// Binds the values in the order of the statement's parameters.
inline void bind(rt::TQuery& query, const QVariantList& values) {
    for (int i = 0; i < query.ParamCount() && i < values.size(); ++i)
        query.Params(i).setValue(values.at(i));
}

inline QString errorText(const std::exception& error) {
    return QString::fromLocal8Bit(error.what());
}

}  // namespace dbrow
