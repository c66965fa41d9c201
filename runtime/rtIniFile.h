#pragma once

#include "rtException.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace rt {

class IniDocument;

// Raised when an INI file cannot be written ("Unable to write to <path>").
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// INI files read and written with the rules of the Windows profile calls, which the
// configuration files of this system were written for:
// - section and key names match without regard to case and surrounding blanks; values are
//   trimmed; the first occurrence of a section, and of a key inside it, wins;
// - lines starting with ';' are comments; a line that is neither "[section]" nor
//   "key=value" is skipped;
// - one pair of double or single quotes around a whole value is removed on read;
// - ReadSection/ReadSections/ReadSectionValues list names in file order.
// Files are bytes in the ANSI code page, or UTF-8 when they start with a UTF-8 BOM (which
// is written back). Lines nobody changed are written back byte for byte, comments
// included. A missing file reads as empty; a write creates the file but not its folder.
class TCustomIniFile {
public:
    explicit TCustomIniFile(const QString& fileName);
    virtual ~TCustomIniFile();
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    const QString& FileName() const { return m_fileName; }

    virtual QString ReadString(const QString& section, const QString& ident,
                               const QString& def) const;
    // Decimal, or hexadecimal with "$" or "0x"; text that is not a 32-bit number gives def.
    virtual int ReadInteger(const QString& section, const QString& ident, int def) const;
    // An integer: 0 is false, any other number true; anything else gives def.
    virtual bool ReadBool(const QString& section, const QString& ident, bool def) const;
    // A number with '.' as decimal point whatever the locale; bad text gives def.
    virtual double ReadFloat(const QString& section, const QString& ident, double def) const;

    virtual void WriteString(const QString& section, const QString& ident, const QString& value);
    virtual void WriteInteger(const QString& section, const QString& ident, int value);
    virtual void WriteBool(const QString& section, const QString& ident, bool value);  // "1"/"0"
    virtual void WriteFloat(const QString& section, const QString& ident, double value);

    // Key names of a section; empty when the section is missing.
    virtual QStringList ReadSection(const QString& section) const;
    virtual QStringList ReadSections() const;
    // "name=value" for each key of the section.
    virtual QStringList ReadSectionValues(const QString& section) const;
    // True when the section holds at least one key, as the profile calls can tell.
    virtual bool SectionExists(const QString& section) const;
    virtual bool ValueExists(const QString& section, const QString& ident) const;

    virtual void EraseSection(const QString& section);
    virtual void DeleteKey(const QString& section, const QString& ident);

    // Writes pending changes to the file (a no-op for files written through).
    virtual void UpdateFile() {}

protected:
    // Called before every read and every change, and after every change.
    virtual void beforeAccess() const {}
    virtual void afterChange() {}

    // The value as it stands in the file (blanks trimmed, quotes kept); false when absent.
    bool readRawValue(const QString& section, const QString& ident, QString& value) const;

    IniDocument& document() const { return *m_doc; }
    void loadFromFile() const;
    void saveToFile() const;  // throws EIniFileException

private:
    QString m_fileName;
    std::unique_ptr<IniDocument> m_doc;
};

// Reads the file at every call and writes every change to it at once, so several objects
// (and programs) on the same file see each other's changes.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const QString& fileName);

protected:
    void beforeAccess() const override;
    void afterChange() override;
};

// Reads the file once at construction and works in memory; UpdateFile() writes it.
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const QString& fileName = QString());

    void UpdateFile() override;

    // The content as lines of text; SetStrings replaces it (the file is untouched until
    // UpdateFile).
    QStringList GetStrings() const;
    void SetStrings(const QStringList& lines);
};

}  // namespace rt
