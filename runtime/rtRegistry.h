#pragma once

#include "rtException.h"

#include <QString>
#include <QStringList>

namespace rt {

enum class RootKey { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

// Raised by TRegistry: "Invalid data type for '<name>'", "Failed to get data for '<name>'",
// "Failed to set data for '<name>'".
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// Stand-in for the Windows registry calls the system makes: keys holding string and
// integer values under two roots. Each root is one INI-format file (HKEY_CURRENT_USER.ini,
// HKEY_LOCAL_MACHINE.ini) in the folder named by env KX2_REGISTRY_DIR, by default
// ~/.config/kx2/registry. A key is a section named by its path ("Software\Valdrin"),
// matched without regard to case; strings are stored quoted and integers as
// "dword:<8 hex digits>", as in a .reg file; the unnamed value is "@". Every change is
// written at once, creating the folder when missing.
//
// A key name starting with '\' is taken from the root; any other is relative to the open
// key (or the root when none is open).
class TRegistry {
public:
    TRegistry() = default;

    void setRootKey(RootKey root);  // closes the open key

    // Opens the key; a missing key is created when canCreate is true, else false is returned
    // and the open key stays as it was.
    bool OpenKey(const QString& key, bool canCreate);
    // As OpenKey(key, false), but every write through this key then fails.
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    // Path of the open key from the root, without a leading '\'; empty when none is open.
    const QString& CurrentPath() const { return m_path; }

    // A missing value reads as ""; an integer value raises "Invalid data type".
    QString ReadString(const QString& name) const;
    // A missing value raises "Failed to get data", a string value "Invalid data type".
    int ReadInteger(const QString& name) const;
    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);

    bool ValueExists(const QString& name) const;
    bool KeyExists(const QString& key) const;
    bool DeleteValue(const QString& name);
    // Deletes the key with all its subkeys; false when there was none.
    bool DeleteKey(const QString& key);
    QStringList GetValueNames() const;
    QStringList GetKeyNames() const;  // the open key's direct subkeys

    // The file that holds a root, in the current KX2_REGISTRY_DIR.
    static QString storageFile(RootKey root);

private:
    QString resolve(const QString& key) const;

    RootKey m_root = RootKey::HKEY_CURRENT_USER;
    QString m_path;
    bool m_open = false;
    bool m_readOnly = false;
};

}  // namespace rt
