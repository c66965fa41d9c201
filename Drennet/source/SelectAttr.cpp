/*
 * Keeps an ordered list of listeners for picked values and calls them in turn; beside it, a table
 * of attribute labels is read from an ini file on first use.
 */
#include "SelectAttr.h"

#include "rtSysUtils.h"
#include "zubIni.h"

namespace {
TSelectAttr g_default;

QHash<int, QString> readNameMap() {
    QHash<int, QString> map;
    auto ini = zubIniFile(QStringLiteral("zubAttr.ini"));
    if (!ini)
        return map;
    const QStringList lines = ini->ReadSectionValues(QStringLiteral("Map"));
    for (const QString& line : lines) {
        int eq = line.indexOf(u'=');
        int id = 0;
        // Only the first "=" splits, so "25=a=b" gives id 25 and "a=b"; lines without a numeric
        // key are skipped.
        if (eq > 0 && rt::TryStrToInt(line.left(eq), id))
            map.insert(id, line.mid(eq + 1));
    }
    return map;
}

QHash<int, QString>& nameMap() {
    static QHash<int, QString> map = readNameMap();
    return map;
}
}  // namespace

TSelectAttr& defaultSelection = g_default;

void TSelectAttr::AddOnSelect(const void* procedure, TSelectAttrEvent event, const void* owner) {
    if (int(m_items.size()) == m_capacity) {
        // Grows 0, 2, 6, 14 and does not shrink when registrations leave.
        m_capacity = m_capacity * 2 + 2;
        m_items.reserve(size_t(m_capacity));
    }
    m_items.push_back({procedure, std::move(event), owner});
}

void TSelectAttr::DeleteOnSelect(const void* procedure, const void* owner) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->procedure == procedure && it->owner == owner) {
            m_items.erase(it);
            // The erase invalidated the iterator, so the loop must end here; an equal second
            // registration stays.
            return;
        }
    }
}

void TSelectAttr::DispatchSelect(TAttrObject* item, int attr, bool isShowOrder) {
    // A copy: a listener that registers or leaves does not disturb this dispatch.
    const std::vector<Registration> items = m_items;
    for (const Registration& r : items)
        if (r.event)
            r.event(item, attr, isShowOrder);
}

const QHash<int, QString>& attrNameMap() {
    return nameMap();
}

void reloadAttrNameMap() {
    // Assigns into the same map, so references from attrNameMap stay valid.
    nameMap() = readNameMap();
}
