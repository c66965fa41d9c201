#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <utility>

// The published read-only properties of a record class, read by name the way the record
// formatter of the views reads them. Names match without regard to case, as the views'
// column definitions were never consistent in it.
template <class R>
class TRecordPropertyTable {
public:
    using Getter = QVariant (*)(R&);

    TRecordPropertyTable(std::initializer_list<std::pair<const char*, Getter>> entries) {
        for (const auto& [name, getter] : entries) {
            m_names.append(QString::fromLatin1(name));
            m_byName.insert(QString::fromLatin1(name).toLower(), getter);
            m_bySpelling.insert(QString::fromLatin1(name), getter);
        }
    }

    // Null when the class publishes no such name. The name as declared is found without
    // folding its case: the views ask for every cell of every row.
    Getter find(const QString& name) const {
        if (Getter exact = m_bySpelling.value(name, nullptr))
            return exact;
        return m_byName.value(name.toLower(), nullptr);
    }
    // In declaration order.
    const QStringList& names() const { return m_names; }

private:
    QStringList m_names;
    QHash<QString, Getter> m_byName;      // by the lower-case name
    QHash<QString, Getter> m_bySpelling;  // by the name as declared
};
