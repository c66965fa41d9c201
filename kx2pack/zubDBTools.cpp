#include "zubDBTools.h"

#include "DatabaseAccess.h"
#include "rtIniFile.h"
#include "rtLibrary.h"

#include <QMap>

#include <memory>
#include <vector>

namespace {

struct PluginTables {
    // Every library loaded, kept until FreeAllHandle: the routine table may still point into
    // one that a later DLLPlugin no longer lists.
    std::vector<std::unique_ptr<rt::TLibrary>> loaded;
    QList<rt::TLibrary*> handles;
    QList<void*> routines;
};

PluginTables& plugins() {
    static PluginTables tables;
    return tables;
}

struct LayoutTables {
    QMap<QString, TMessageFormat> cache;  // by section "|" key, without regard to case
    QStringList fixedNames;
    QStringList groupNames;
};

LayoutTables& layouts() {
    static LayoutTables tables;
    return tables;
}

const QString kNone = QStringLiteral("NONE");

// The segments of a "|"-separated text up to its first "[" (the whole text when it has
// none): each one that a "|" ends, and the last one when the text ends before any "[".
void splitNames(const QString& text, QStringList& names) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'[')
            return;
        if (text.at(i) == u'|') {
            names << text.mid(start, i - start);
            start = i + 1;
        }
    }
    names << text.mid(start);
}

}  // namespace

bool DLLPlugin(const QString& iniFile, const QString& section) {
    PluginTables& t = plugins();
    QStringList lines;
    INISectionValue(iniFile, section, lines);
    t.handles = QList<rt::TLibrary*>(INISectionCount(iniFile, section), nullptr);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString rest = lines.at(i);
        rt::TLibrary* library = nullptr;
        const qsizetype comma = rest.indexOf(u',');
        if (comma >= 0) {
            if (std::unique_ptr<rt::TLibrary> lib = rt::TLibrary::Load(rest.left(comma).trimmed())) {
                library = lib.get();
                t.loaded.push_back(std::move(lib));
            }
            if (i < t.handles.size())
                t.handles[i] = library;
        }
        do {
            t.routines.append(nullptr);
            rest = rest.mid(rest.indexOf(u',') + 1);
            const qsizetype next = rest.indexOf(u',');
            const QString name = (next < 0 ? rest : rest.left(next)).trimmed();
            if (library)
                t.routines.last() = library->GetProcAddress(name.toLatin1().constData());
        } while (rest.contains(u','));
    }
    return true;
}

void FreeAllHandle() {
    PluginTables& t = plugins();
    t.handles.clear();
    t.routines.clear();
    t.loaded.clear();
}

const QList<rt::TLibrary*>& PluginHandles() {
    return plugins().handles;
}

const QList<void*>& PluginRoutines() {
    return plugins().routines;
}

int ININoOfSectionCount(const QString& iniFile) {
    return int(rt::TMemIniFile(iniFile).ReadSections().size());
}

int INISectionCount(const QString& iniFile, const QString& section) {
    return int(rt::TMemIniFile(iniFile).ReadSection(section).size());
}

void GetINIValue(const QString& iniFile, const QString& section, const QString& key,
                 QVariant& result, const QVariant& def) {
    const rt::TMemIniFile ini(iniFile);
    switch (def.typeId()) {
        case QMetaType::Int:
            result = ini.ReadInteger(section, key, def.toInt());
            break;
        case QMetaType::Bool:
            result = ini.ReadBool(section, key, def.toBool());
            break;
        case QMetaType::QString:
            result = ini.ReadString(section, key, def.toString());
            break;
        default:
            break;
    }
}

void ParseMessageFormat(const QString& layout, QStringList& fixedNames, QStringList& groupNames) {
    fixedNames = QStringList{QStringLiteral("action")};
    groupNames.clear();
    splitNames(layout, fixedNames);
    const qsizetype open = layout.indexOf(u'[');
    if (open >= 0) {
        const qsizetype close = layout.indexOf(u']', open + 1);
        splitNames(layout.mid(open + 1, close < 0 ? -1 : close - open - 1), groupNames);
    }
    if (groupNames.isEmpty())
        groupNames << QString();
}

const TMessageFormat& GetMessageFormat(const QString& section, const QString& key) {
    const QString keyPart = key.left(key.indexOf(u'|') < 0 ? key.size() : key.indexOf(u'|'));
    const QString cacheKey = (section + u'|' + keyPart).toLower();
    LayoutTables& t = layouts();
    auto found = t.cache.find(cacheKey);
    if (found != t.cache.end())
        return *found;
    QString folder;
    DirStr(QStringLiteral("ZUBINI"), folder);
    TMessageFormat format;
    format.key = keyPart;
    format.layout = rt::TMemIniFile(folder + QStringLiteral("ZUBMESS.INI"))
                        .ReadString(section, keyPart, kNone);
    if (format.layout != kNone)
        ParseMessageFormat(format.layout, format.fixedNames, format.groupNames);
    return *t.cache.insert(cacheKey, format);
}

bool PrepareLayout(const QString& section, const QString& key) {
    const TMessageFormat& format = GetMessageFormat(section, key);
    LayoutTables& t = layouts();
    t.fixedNames = format.fixedNames;
    t.groupNames = format.groupNames;
    return format.layout != kNone;
}

const QStringList& CurrentFixedNames() {
    return layouts().fixedNames;
}

const QStringList& CurrentGroupNames() {
    return layouts().groupNames;
}

void ClearLayoutCache() {
    LayoutTables& t = layouts();
    t.cache.clear();
    t.fixedNames.clear();
    t.groupNames.clear();
}

bool PrepareMessage(const QString& values, const QStringList& fixedNames,
                    const QStringList& groupNames, QStringList& list) {
    qsizetype start = 0;
    qsizetype index = 0;
    for (qsizetype bar = values.indexOf(u'|'); bar >= 0; bar = values.indexOf(u'|', start)) {
        const QString value = values.mid(start, bar - start);
        start = bar + 1;
        if (index < fixedNames.size())
            list << fixedNames.at(index) + u'=' + value;
        else if (!groupNames.isEmpty())
            list << groupNames.at((index - fixedNames.size()) % groupNames.size()) + u'=' + value;
        ++index;
    }
    return !list.isEmpty();
}
