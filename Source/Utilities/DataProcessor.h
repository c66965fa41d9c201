#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// One order line of the group, strategy, bulk and batch entries: the field names and the
// values of the line, each from a comma text; a value is found by its name's position.
class TFieldStore {
public:
    TFieldStore() = default;
    void iniHeadList(const QString& names);
    void iniValList(const QString& values);
    // Empty for an unknown name, a missing value or before any names were set.
    QString getFieldValue(const QString& name) const;
    int NameCount() const { return FHeadList ? int(FHeadList->size()) : 0; }

private:
    std::unique_ptr<QStringList> FHeadList;
    QStringList FValList;
};

// A column key with its caption.
class TColAttr {
public:
    TColAttr(const QString& key, const QString& caption) : Key(key), Caption(caption) {}
    QString Key, Caption;
};

// A column width in characters, kept in object lists.
class TWrapInt {
public:
    explicit TWrapInt(int value) : Value(value) {}
    int Value;
};
