/*
 * Keeps registry keys and values as sections and entries of one INI file per root. TRegistry
 * itself remembers only the root, the open path and two flags; a read loads the root's file, and a
 * change loads it, edits it in memory and writes it back through save. Key names pass through
 * resolve, which makes them full paths in one spelling. Value names pass through storedName, and
 * readValue tells strings from integers by their stored text.
 */
#include "rtRegistry.h"

#include "rtIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace rt {

namespace {

const QString kDwordPrefix = QStringLiteral("dword:");

// The root's file, read fresh for every call so that other processes' changes are seen.
class RootFile : public TMemIniFile {
public:
    explicit RootFile(const QString& path) : TMemIniFile(path) {}
    using TCustomIniFile::readRawValue;
};

// The unnamed (default) value of a key cannot be an INI key; it goes by "@" as in .reg.
QString storedName(const QString& name) {
    return name.isEmpty() ? QStringLiteral("@") : name;
}

QString valueName(const QString& stored) {
    return stored == u'@' ? QString() : stored;
}

QString normalizePath(const QString& path) {
    // Drops leading, trailing and doubled backslashes: "\Software\\Demo\" becomes "Software\Demo".
    // The root itself becomes the empty path.
    return path.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

bool isBelow(const QString& section, const QString& path) {
    // The added backslash keeps "Soft" from claiming "Software". Every section counts as below the
    // empty path.
    return path.isEmpty() || section.startsWith(path + u'\\', Qt::CaseInsensitive);
}

bool keyExistsIn(const RootFile& file, const QString& path) {
    if (path.isEmpty()) {
        return true;
    }
    for (const QString& section : file.ReadSections()) {
        // A key also exists when only a subkey has a section: [A\B] alone makes "A" exist.
        if (section.compare(path, Qt::CaseInsensitive) == 0 || isBelow(section, path)) {
            return true;
        }
    }
    return false;
}

QString failedToSet(const QString& name) {
    return QStringLiteral("Failed to set data for '%1'").arg(name);
}

// The file ready for a change: folder made, and a new file started as UTF-8 (with BOM)
// so any text survives.
RootFile openForChange(RootKey root, const QString& name) {
    const QString path = TRegistry::storageFile(root);
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The QFile is closed at the end of this block, so the mark is written out before RootFile
        // reads the path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("\xEF\xBB\xBF") != 3) {
            throw ERegistryException(failedToSet(name));
        }
    }
    return RootFile(path);
}

// Turns a failed write of the INI file into the registry's own exception, so callers have one type
// to catch.
void save(RootFile& file, const QString& name) {
    try {
        file.UpdateFile();
    } catch (const EIniFileException&) {
        throw ERegistryException(failedToSet(name));
    }
}

enum class Type { Missing, String, Integer };

// Sets text only for String and number only for Integer; the other output keeps what the caller
// put there.
Type readValue(RootKey root, const QString& path, const QString& name, QString& text, int& number) {
    const RootFile file(TRegistry::storageFile(root));
    QString raw;
    if (!file.readRawValue(path, storedName(name), raw)) {
        return Type::Missing;
    }
    if (raw.startsWith(kDwordPrefix, Qt::CaseInsensitive)) {
        bool ok = false;
        const QString digits = raw.mid(kDwordPrefix.size());
        const uint v = digits.toUInt(&ok, 16);
        // Text that fails here is returned as a string instead: "dword:xyz", or more than eight
        // digits. "dword:0000000a" gives 10 and "dword:ffffffff" gives -1.
        if (ok && !digits.isEmpty() && digits.size() <= 8) {
            number = static_cast<int>(v);
            return Type::Integer;
        }
    }
    // Strings are written quoted so blanks and quotes in them survive; a hand-written
    // value without quotes is taken as it stands.
    text = raw.size() >= 2 && raw.front() == u'"' && raw.back() == u'"' ? raw.mid(1, raw.size() - 2)
                                                                        : raw;
    return Type::String;
}

}  // namespace

QString TRegistry::storageFile(RootKey root) {
    // Read on each call, so a changed variable takes effect with the next access.
    QString dir = qEnvironmentVariable("KX2_REGISTRY_DIR");
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
              QStringLiteral("/kx2/registry");
    }
    const QString name = root == RootKey::HKEY_LOCAL_MACHINE ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                                             : QStringLiteral("HKEY_CURRENT_USER");
    return dir + u'/' + name + QStringLiteral(".ini");
}

void TRegistry::setRootKey(RootKey root) {
    // The open path belongs to the old root, so it is dropped even when the same root is set
    // again.
    CloseKey();
    m_root = root;
}

QString TRegistry::resolve(const QString& key) const {
    // With "Software" open, "Demo" gives "Software\Demo", "\Demo" gives "Demo", and an empty key
    // gives the open key itself.
    if (key.startsWith(u'\\') || !m_open) {
        return normalizePath(key);
    }
    return normalizePath(m_path + u'\\' + key);
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
    const QString path = resolve(key);
    if (!keyExistsIn(RootFile(storageFile(m_root)), path)) {
        if (!canCreate) {
            return false;
        }
        RootFile file = openForChange(m_root, key);
        QStringList lines = file.GetStrings();
        // A bare section line is enough to create the key, as keyExistsIn looks only at section
        // names.
        lines << u'[' + path + u']';
        file.SetStrings(lines);
        save(file, key);
    }
    // Reached only once a new key is saved, so an exception above leaves the former key open. The
    // read-only flag is cleared here, which is why OpenKeyReadOnly sets it after this call.
    m_path = path;
    m_open = true;
    m_readOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key) {
    if (!OpenKey(key, false)) {
        return false;
    }
    m_readOnly = true;
    return true;
}

void TRegistry::CloseKey() {
    m_path.clear();
    m_open = false;
    m_readOnly = false;
}

QString TRegistry::ReadString(const QString& name) const {
    QString text;
    int number = 0;
    switch (readValue(m_root, m_path, name, text, number)) {
        case Type::Missing:
            return QString();
        case Type::String:
            return text;
        case Type::Integer:
            break;
    }
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}

int TRegistry::ReadInteger(const QString& name) const {
    QString text;
    int number = 0;
    switch (readValue(m_root, m_path, name, text, number)) {
        case Type::Missing:
            throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
        case Type::String:
            throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
        case Type::Integer:
            break;
    }
    return number;
}

void TRegistry::WriteString(const QString& name, const QString& value) {
    if (m_readOnly) {
        throw ERegistryException(failedToSet(name));
    }
    RootFile file = openForChange(m_root, name);
    // Only the outer quotes are added and later stripped, so inner quotes need no escaping. They
    // also keep the text "dword:5" a string, since its stored form no longer starts with the
    // prefix.
    file.WriteString(m_path, storedName(name), u'"' + value + u'"');
    save(file, name);
}

void TRegistry::WriteInteger(const QString& name, int value) {
    if (m_readOnly) {
        throw ERegistryException(failedToSet(name));
    }
    RootFile file = openForChange(m_root, name);
    // The cast to unsigned gives negative numbers their 32-bit pattern: -1 is stored as
    // "dword:ffffffff", and readValue casts it back.
    file.WriteString(
        m_path, storedName(name),
        kDwordPrefix + QStringLiteral("%1").arg(static_cast<uint>(value), 8, 16, QLatin1Char('0')));
    save(file, name);
}

bool TRegistry::ValueExists(const QString& name) const {
    return RootFile(storageFile(m_root)).ValueExists(m_path, storedName(name));
}

bool TRegistry::KeyExists(const QString& key) const {
    return keyExistsIn(RootFile(storageFile(m_root)), resolve(key));
}

bool TRegistry::DeleteValue(const QString& name) {
    // A value that exists implies a file that exists, so the file is opened below without
    // openForChange.
    if (m_readOnly || !ValueExists(name)) {
        return false;
    }
    RootFile file(storageFile(m_root));
    file.DeleteKey(m_path, storedName(name));
    save(file, name);
    return true;
}

bool TRegistry::DeleteKey(const QString& key) {
    const QString path = resolve(key);
    // The root is refused because isBelow matches every section against an empty path, which would
    // erase the whole file.
    if (m_readOnly || path.isEmpty()) {
        return false;
    }
    RootFile file(storageFile(m_root));
    bool found = false;
    for (const QString& section : file.ReadSections()) {
        if (section.compare(path, Qt::CaseInsensitive) == 0 || isBelow(section, path)) {
            file.EraseSection(section);
            found = true;
        }
    }
    if (found) {
        save(file, key);
    }
    return found;
}

QStringList TRegistry::GetValueNames() const {
    QStringList names;
    for (const QString& stored : RootFile(storageFile(m_root)).ReadSection(m_path)) {
        names << valueName(stored);
    }
    return names;
}

QStringList TRegistry::GetKeyNames() const {
    QStringList names;
    // Length of the open path and its backslash. With "Software" open it is 9, so
    // "Software\Demo\Sub" leaves "Demo\Sub", whose first part is the child "Demo".
    const qsizetype skip = m_path.isEmpty() ? 0 : m_path.size() + 1;
    for (const QString& section : RootFile(storageFile(m_root)).ReadSections()) {
        if (section.size() > skip && isBelow(section, m_path)) {
            const QString child = section.mid(skip).section(u'\\', 0, 0);
            // Several sections can share one child, so it is listed once, in the spelling met
            // first.
            if (!child.isEmpty() && !names.contains(child, Qt::CaseInsensitive)) {
                names << child;
            }
        }
    }
    return names;
}

}  // namespace rt
