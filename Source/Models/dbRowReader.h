#pragma once

#include "rtDatabase.h"
#include "rtSysUtils.h"

#include <QVariantList>

#include <optional>

// Reading the broker database's rows the way the DB-Mode models need: columns that an older
// table lacks read as missing instead of failing the row, numbers stored as text are read
// with "." whatever the workstation's locale, and when a join repeats a column name of the
// main table the last value that is not null wins (the joined tables are the newer source).
namespace dbrow {

inline bool hasField(const rt::TDataSet& row, const QString& name) {
    return !row.FieldIndexes(name).isEmpty();
}

// Invalid when the column is missing, null when it is null everywhere.
inline QVariant valueOf(const rt::TDataSet& row, const char* name) {
    QVariant found;
    for (int index : row.FieldIndexes(QString::fromLatin1(name))) {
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
