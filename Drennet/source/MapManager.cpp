/*
 * Looks up option class names by code and codes by name, and rewrites the series part of symbols
 * through a file read per key. The single instance loads the configured pairs when it is first
 * asked for; after that UnderlyerMapMaintenace follows price records, and their changes arrive
 * through UpdateUnderlyerMap. The hashes hold plain pointers to entries owned by m_entries, so an
 * entry goes through keep() before it is put into a table. Keys read from the configuration and
 * from the files are trimmed and in upper case.
 */
#include "MapManager.h"

#include "AttrObject.h"
#include "PriceSource.h"
#include "rtIniFile.h"
#include "rtStringList.h"
#include "zubIni.h"
#include "zubLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <dlfcn.h>

namespace {

std::unique_ptr<TMapManager>& instance() {
    static std::unique_ptr<TMapManager> mgr;
    return mgr;
}

QString packageFolder() {
    // dladdr finds the loaded module that contains the code of FormatString, so the folder is that
    // of the library or program this class is linked into, not the working folder.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&TMapManager::FormatString), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// The key becomes part of a file name: only a plain name may, so no key can reach a file
// outside the mapping folder.
bool isPlainKey(const QString& key) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return plain.match(key).hasMatch();
}

}  // namespace

TMapManager* TMapManager::GetInstance() {
    auto& mgr = instance();
    if (!mgr)
        mgr.reset(new TMapManager());
    return mgr.get();
}

void TMapManager::resetInstance() {
    // The price source holds callbacks that captured the manager, one per followed record, so they
    // are taken out before the object goes. Without an instance there is nothing to undo.
    if (auto& mgr = instance()) {
        if (TPriceSource* source = TPriceSource::last())
            for (TAttrObject* item : std::as_const(mgr->m_followed))
                source->DeleteOnData(item, mgr.get());
        mgr.reset();
    }
}

TMapManager::TMapManager() {
    LoadUnderlyerMap();
}

TSeriesMapObject* TMapManager::keep(std::unique_ptr<TSeriesMapObject> entry) {
    m_entries.push_back(std::move(entry));
    return m_entries.back().get();
}

QString TMapManager::FormatString(const QString& text) {
    return text.trimmed().toUpper();
}

void TMapManager::LoadUnderlyerMap() {
    std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile();
    if (ini)
        loadUnderlyerLines(ini->ReadSectionValues(QStringLiteral("OPTIONUNDMAP")));
}

// A line TCH=700,B gives the name TCH, the code 700 and the class B; with no class field the class
// is A. A line without an equals sign, a name or a code is passed over.
void TMapManager::loadUnderlyerLines(const QStringList& lines) {
    for (const QString& line : lines) {
        const int eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = FormatString(line.left(eq));
        const QStringList fields = rt::splitCommaText(line.mid(eq + 1));
        if (fields.isEmpty())
            continue;
        const QString code = FormatString(fields.value(0));
        QString cls = fields.size() > 1 ? FormatString(fields.value(1)) : QString();
        if (cls.isEmpty())
            cls = QStringLiteral("A");
        if (name.isEmpty() || code.isEmpty())
            continue;
        TSeriesMapObject* entry = keep(std::make_unique<TSeriesMapObject>(name, code, cls));
        if (!m_byCode.contains(code))
            m_byCode.insert(code, entry);
        if (!m_byName.contains(name))
            m_byName.insert(name, entry);
    }
}

QString TMapManager::SymbolMap(const QString& text, const QString& key, TSymbolMapFlag flag) {
    if (flag == smUnderlyerMapFromCode)
        return OptionUnderlyerMapFromCode(text);
    return SeriesCodeMapProcess(text, key);
}

QString TMapManager::OptionUnderlyerMapFromCode(const QString& code) const {
    const TSeriesMapObject* entry = m_byCode.value(code);
    return entry ? entry->first : QString();
}

QString TMapManager::codeOfUnderlyer(const QString& name) const {
    const TSeriesMapObject* entry = m_byName.value(name);
    return entry ? entry->second : QString();
}

// Keeps the two tables in step. If TCH stood for 700 and now comes with 701, the name points to
// the new entry, 700 is dropped and 701 is added. If 700 comes with another name, the old name is
// dropped instead. The comparison with old before a removal spares a key that by now belongs to
// another entry.
void TMapManager::UpdateUnderlyerMap(const QString& name, const QString& code) {
    if (name.isEmpty() || code.isEmpty())
        return;
    TSeriesMapObject* fresh = keep(std::make_unique<TSeriesMapObject>(name, code));
    if (TSeriesMapObject* old = m_byName.value(name)) {
        if (old->second != code) {
            m_byName.insert(name, fresh);
            if (m_byCode.value(old->second) == old)
                m_byCode.remove(old->second);
        }
    } else {
        m_byName.insert(name, fresh);
    }
    if (TSeriesMapObject* old = m_byCode.value(code)) {
        if (old->first != name) {
            if (m_byName.value(old->first) == old)
                m_byName.remove(old->first);
            m_byCode.insert(code, fresh);
        }
    } else {
        m_byCode.insert(code, fresh);
    }
}

void TMapManager::UnderlyerMapMaintenace(const QString& exchange, const QString& underlyer) {
    TPriceSource* source = TPriceSource::last();
    if (!source)
        return;
    TAttrObject* item = source->symbolOf(exchange + u'_' + underlyer);
    if (!item)
        return;
    if (source->stateOf(item) == 1)
        processGetSeriesImageComplete(item);
    // Every later image or update of the record corrects the map too.
    if (!m_followed.contains(item)) {
        m_followed.append(item);
        source->AddOnData(item, this,
                          [this](TAttrObject* changed) { processGetSeriesImageComplete(changed); });
    }
}

void TMapManager::processGetSeriesImageComplete(TAttrObject* sender) {
    if (!sender)
        return;
    const QString name = sender->getValue(21);
    const QString code = sender->getValue(26);
    if (!name.isEmpty() && !code.isEmpty())
        UpdateUnderlyerMap(name, code);
}

QString TMapManager::GetSeries(const QString& symbol) {
    if (symbol.size() < 2)
        return QString();
    return FormatString(symbol.left(symbol.size() - 2));
}

QString TMapManager::seriecReplace(const QString& symbol, const QString& replacement) {
    if (symbol.size() > 1)
        return replacement + symbol.right(2);
    return symbol;
}

// With a file line NEW,OLD the symbol OLDZ6 splits into the series OLD and the last two characters
// Z6, and comes back as NEWZ6. Without a key, a file or a matching entry the symbol comes back as
// it was.
QString TMapManager::SeriesCodeMapProcess(const QString& symbol, const QString& key) {
    if (key.isEmpty())
        return symbol;
    const QHash<QString, TSeriesMapObject*>* map = nullptr;
    auto it = m_seriesMaps.constFind(key);
    map = it != m_seriesMaps.cend() ? &it.value() : LoadSeriesMapFile(key);
    if (!map)
        return symbol;
    const TSeriesMapObject* entry = map->value(GetSeries(symbol));
    return entry ? seriecReplace(symbol, entry->second) : symbol;
}

// A file in the working folder wins over the one beside the module. The second path is returned
// untested, so the caller checks that it exists.
QString TMapManager::GetFilePath(const QString& name) {
    const QString local = QStringLiteral("./") + name;
    if (QFileInfo::exists(local))
        return local;
    return packageFolder() + u'/' + name;
}

const QHash<QString, TSeriesMapObject*>* TMapManager::LoadSeriesMapFile(const QString& key) {
    if (!isPlainKey(key))
        return nullptr;
    const QString path =
        GetFilePath(QStringLiteral("mapFile/underlyerMapping_") + key + QStringLiteral(".csv"));
    QFile file(path);
    if (!file.exists())
        return nullptr;
    zubLogMsg(QStringLiteral("Load series code mapping file:") + path, zubLogInfo);
    // The map is entered under its key before the file is opened, so a file that exists but does
    // not open is tried once, and later calls find the empty map. A missing file leaves no entry
    // and is looked for again.
    QHash<QString, TSeriesMapObject*>& map = m_seriesMaps[key];
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        zubLogMsg(QStringLiteral("Error: ") + file.errorString(), zubLogInfo);
        return nullptr;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = rt::splitCommaText(FormatString(in.readLine()));
        if (fields.size() < 2)
            continue;
        if (!map.contains(fields[1]))
            map.insert(fields[1], keep(std::make_unique<TSeriesMapObject>(fields[1], fields[0])));
    }
    return &map;
}
