/*
 * Keeps an INI file as a list of classified lines and answers reads and writes by searching that
 * list. parse() turns bytes into lines and serialize() turns them back; in between, changes
 * replace, insert or remove lines and leave the others alone. The section and key calls of
 * TCustomIniFile run beforeAccess() ahead of the search and afterChange() once something has
 * changed. TIniFile uses these two to load and save the file each time, while TMemIniFile leaves
 * them empty, loads in its constructor and saves in UpdateFile().
 */
#include "rtIniFile.h"

#include "rtCodePage.h"
#include "rtSysUtils.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <vector>

namespace rt {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The length check keeps a lone quote from counting as both ends of a pair. Only the outer pair
// goes, so quotes nested inside it stay, and a value whose ends differ is returned whole.
QString unquote(const QString& value) {
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == u'"' || q == u'\'') && value.back() == q) {
            return value.mid(1, value.size() - 2);
        }
    }
    return value;
}

// A line break inside a name or value would turn the rest into lines of their own (a new
// key or section), so it is written as a blank.
QString oneLine(QString s) {
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

}  // namespace

// The file as a list of lines. Each line keeps the bytes it was read from, so a line that
// was not changed goes back to the disk exactly as it came, whatever the code page made
// of it.
class IniDocument {
public:
    enum class Kind { Other, Section, Key };

    struct Line {
        QByteArray raw;  // bytes without the line break; valid while !dirty
        // Starts true because a line made in memory has no raw bytes; parse() clears it for lines
        // read from the file.
        bool dirty = true;
        QString text;
        Kind kind = Kind::Other;
        QString name;   // section or key name, trimmed
        QString value;  // key value, trimmed, quotes kept
    };

    std::vector<Line> lines;
    bool utf8 = false;  // the file started with a UTF-8 BOM
    QByteArray lineBreak = "\r\n";
    bool finalBreak = true;

    void clear() {
        lines.clear();
        utf8 = false;
        lineBreak = "\r\n";
        finalBreak = true;
    }

    void parse(QByteArray data) {
        clear();
        // The BOM is cut off before splitting, since it belongs to the file and not to the text of
        // the first line; serialize() puts it back.
        if (data.startsWith(kUtf8Bom)) {
            utf8 = true;
            data.remove(0, kUtf8Bom.size());
        }
        const int codePage = utf8 ? 65001 : ansiCodePage();
        bool breakSeen = false;
        qsizetype start = 0;
        const qsizetype n = data.size();
        while (start < n) {
            // CR LF, LF and CR all end a line. None of these bytes occurs inside a
            // double-byte character of the pages we read, so splitting bytes is safe.
            qsizetype end = start;
            while (end < n && data[end] != '\n' && data[end] != '\r') {
                ++end;
            }
            Line line;
            line.raw = data.mid(start, end - start);
            line.dirty = false;
            line.text = decodeCodePage(line.raw, codePage);
            classify(line);
            lines.push_back(std::move(line));
            // Data that ends without a line break leaves here. With "a" followed by CR LF the loop
            // ends at its condition instead, giving one line and no empty one after it.
            if (end >= n) {
                finalBreak = false;
                break;
            }
            qsizetype next = end + 1;
            if (data[end] == '\r' && next < n && data[next] == '\n') {
                ++next;
            }
            if (!breakSeen) {
                lineBreak = data.mid(end, next - end);
                breakSeen = true;
            }
            start = next;
        }
    }

    QByteArray serialize() const {
        const int codePage = utf8 ? 65001 : ansiCodePage();
        QByteArray out;
        if (utf8) {
            out += kUtf8Bom;
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            out += line.dirty ? encodeCodePage(line.text, codePage) : line.raw;
            // The break stands between lines and, after the last one, only with finalBreak. A line
            // appended to a file that had no final break is therefore still separated from the
            // line before it.
            if (i + 1 < lines.size() || finalBreak) {
                out += lineBreak;
            }
        }
        return out;
    }

    // The fields utf8, lineBreak and finalBreak stay as loaded, so the new content is saved in the
    // file's own encoding and line breaks.
    void setTexts(const QStringList& texts) {
        lines.clear();
        for (const QString& t : texts) {
            lines.push_back(makeLine(t));
        }
    }

    static Line makeLine(const QString& text) {
        Line line;
        line.text = text;
        classify(line);
        return line;
    }

    static void classify(Line& line) {
        const QString t = Trim(line.text);
        line.kind = Kind::Other;
        if (t.isEmpty() || t.startsWith(u';')) {
            return;
        }
        if (t.startsWith(u'[')) {
            // The last ']' closes the header, so "[a]b]" is the section "a]b". A line that starts
            // with '[' but has no ']' is skipped, even when it holds a '='.
            const qsizetype close = t.lastIndexOf(u']');
            if (close > 0) {
                line.kind = Kind::Section;
                line.name = Trim(t.mid(1, close - 1));
            }
            return;
        }
        // Splitting at the first '=' leaves later ones in the value: "a=b=c" is the key "a" with
        // the value "b=c".
        const qsizetype eq = t.indexOf(u'=');
        if (eq < 0) {
            return;
        }
        const QString name = Trim(t.left(eq));
        if (name.isEmpty()) {
            return;
        }
        line.kind = Kind::Key;
        line.name = name;
        line.value = Trim(t.mid(eq + 1));
    }

    // Index of the first header of the section, or -1.
    int findSection(const QString& section) const {
        const QString name = Trim(section);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == Kind::Section && sameName(lines[i].name, name)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // One past the last line of the section whose header is at index header.
    int sectionEnd(int header) const {
        size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != Kind::Section) {
            ++i;
        }
        return static_cast<int>(i);
    }

    // The header argument must be the index of a section header, not the -1 of findSection(). The
    // search ends at the next header, so a later section of the same name is not looked at.
    int findKey(int header, const QString& ident) const {
        const QString name = Trim(ident);
        const int end = sectionEnd(header);
        for (int i = header + 1; i < end; ++i) {
            if (lines[i].kind == Kind::Key && sameName(lines[i].name, name)) {
                return i;
            }
        }
        return -1;
    }

    // The keys of a section, first occurrence of each name only.
    std::vector<const Line*> keys(const QString& section) const {
        // The pointers lead into lines and hold only until lines is next changed or reloaded.
        std::vector<const Line*> result;
        const int header = findSection(section);
        if (header < 0) {
            return result;
        }
        const int end = sectionEnd(header);
        QSet<QString> seen;
        for (int i = header + 1; i < end; ++i) {
            if (lines[i].kind == Kind::Key) {
                // Case folding makes "Key" and "KEY" one entry, the one findKey() would hit first.
                const QString folded = lines[i].name.toCaseFolded();
                if (!seen.contains(folded)) {
                    seen.insert(folded);
                    result.push_back(&lines[i]);
                }
            }
        }
        return result;
    }

    void setValue(const QString& section, const QString& ident, const QString& value) {
        const QString sectionName = oneLine(Trim(section));
        const QString keyName = oneLine(Trim(ident));
        const QString keyText = keyName + u'=' + oneLine(value);
        const int header = findSection(sectionName);
        if (header < 0) {
            // A blank line sets a new section apart, unless the document is empty or already ends
            // in a blank line.
            if (!lines.empty() && !Trim(lines.back().text).isEmpty()) {
                lines.push_back(makeLine(QString()));
            }
            lines.push_back(makeLine(u'[' + sectionName + u']'));
            lines.push_back(makeLine(keyText));
            return;
        }
        const int at = findKey(header, keyName);
        if (at >= 0) {
            // Keep the name as the file spells it.
            lines[at] = makeLine(lines[at].name + u'=' + oneLine(value));
            return;
        }
        // A new key goes after the last key and not at the section's end, so blank lines before
        // the next header stay there. With the header at 0, keys at 1 and 2, a blank at 3 and the
        // next header at 4, it is inserted at 3. A section without keys gets it right below its
        // header.
        int insertAt = header + 1;
        const int end = sectionEnd(header);
        for (int i = header + 1; i < end; ++i) {
            if (lines[i].kind == Kind::Key) {
                insertAt = i + 1;
            }
        }
        lines.insert(lines.begin() + insertAt, makeLine(keyText));
    }

    // Removes every section of that name, with the comments inside. Taking only the first would
    // bring the next one, hidden until now, into view for reads.
    bool eraseSection(const QString& section) {
        bool changed = false;
        for (int header = findSection(section); header >= 0; header = findSection(section)) {
            lines.erase(lines.begin() + header, lines.begin() + sectionEnd(header));
            changed = true;
        }
        return changed;
    }

    bool deleteKey(const QString& section, const QString& ident) {
        const int header = findSection(section);
        if (header < 0) {
            return false;
        }
        bool changed = false;
        // Repeated keys in this section go too, or the next one would become the value read.
        for (int at = findKey(header, ident); at >= 0; at = findKey(header, ident)) {
            lines.erase(lines.begin() + at);
            changed = true;
        }
        return changed;
    }
};

// ---- TCustomIniFile

TCustomIniFile::TCustomIniFile(const QString& fileName)
    : m_fileName(fileName), m_doc(std::make_unique<IniDocument>()) {}

TCustomIniFile::~TCustomIniFile() = default;

// Const covers the pointer m_doc and not the document behind it, which is what lets a read reload
// the file.
void TCustomIniFile::loadFromFile() const {
    QFile file(m_fileName);
    if (m_fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        m_doc->clear();
        return;
    }
    m_doc->parse(file.readAll());
}

void TCustomIniFile::saveToFile() const {
    QSaveFile file(m_fileName);
    // A file in a folder we may not create files in can still be rewritten in place.
    file.setDirectWriteFallback(true);
    const QByteArray data = m_doc->serialize();
    // QSaveFile collects the data in a temporary file and replaces the target at commit(), so a
    // failed write leaves the old file as it was, unless it had to fall back to writing in place.
    // The conditions run in order and the first failure throws.
    if (m_fileName.isEmpty() || !file.open(QIODevice::WriteOnly) ||
        file.write(data) != data.size() || !file.commit()) {
        throw EIniFileException(QStringLiteral("Unable to write to ") + m_fileName);
    }
}

bool TCustomIniFile::readRawValue(const QString& section, const QString& ident,
                                  QString& value) const {
    // For TIniFile this reloads the document, so it must come before indexes are looked up.
    beforeAccess();
    const int header = m_doc->findSection(section);
    const int at = header < 0 ? -1 : m_doc->findKey(header, ident);
    if (at < 0) {
        return false;
    }
    value = m_doc->lines[at].value;
    return true;
}

QString TCustomIniFile::ReadString(const QString& section, const QString& ident,
                                   const QString& def) const {
    QString value;
    return readRawValue(section, ident, value) ? unquote(value) : def;
}

int TCustomIniFile::ReadInteger(const QString& section, const QString& ident, int def) const {
    int value = def;
    return TryStrToInt(ReadString(section, ident, QString()), value) ? value : def;
}

bool TCustomIniFile::ReadBool(const QString& section, const QString& ident, bool def) const {
    // The default travels as 1 or 0: with def true, the text "no" is no integer, so ReadInteger()
    // answers 1 and the result is true.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TCustomIniFile::ReadFloat(const QString& section, const QString& ident, double def) const {
    double value = def;
    return TryStrToFloat(ReadString(section, ident, QString()), value) ? value : def;
}

void TCustomIniFile::WriteString(const QString& section, const QString& ident,
                                 const QString& value) {
    // Loading first lets TIniFile apply the change to the file's present content, so that lines
    // another object wrote meanwhile are kept.
    beforeAccess();
    m_doc->setValue(section, ident, value);
    afterChange();
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& ident, int value) {
    WriteString(section, ident, QString::number(value));
}

void TCustomIniFile::WriteBool(const QString& section, const QString& ident, bool value) {
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TCustomIniFile::WriteFloat(const QString& section, const QString& ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

QStringList TCustomIniFile::ReadSection(const QString& section) const {
    beforeAccess();
    QStringList names;
    for (const IniDocument::Line* line : m_doc->keys(section)) {
        names << line->name;
    }
    return names;
}

QStringList TCustomIniFile::ReadSections() const {
    beforeAccess();
    QStringList names;
    for (const IniDocument::Line& line : m_doc->lines) {
        // Headers without keys are listed as well, although SectionExists() answers false for
        // them.
        if (line.kind == IniDocument::Kind::Section &&
            !names.contains(line.name, Qt::CaseInsensitive)) {
            names << line.name;
        }
    }
    return names;
}

QStringList TCustomIniFile::ReadSectionValues(const QString& section) const {
    beforeAccess();
    QStringList pairs;
    for (const IniDocument::Line* line : m_doc->keys(section)) {
        pairs << line->name + u'=' + unquote(line->value);
    }
    return pairs;
}

bool TCustomIniFile::SectionExists(const QString& section) const {
    beforeAccess();
    return !m_doc->keys(section).empty();
}

bool TCustomIniFile::ValueExists(const QString& section, const QString& ident) const {
    QString value;
    return readRawValue(section, ident, value);
}

void TCustomIniFile::EraseSection(const QString& section) {
    beforeAccess();
    // When nothing was removed, TIniFile neither rewrites nor creates the file.
    if (m_doc->eraseSection(section)) {
        afterChange();
    }
}

void TCustomIniFile::DeleteKey(const QString& section, const QString& ident) {
    beforeAccess();
    if (m_doc->deleteKey(section, ident)) {
        afterChange();
    }
}

// ---- TIniFile

TIniFile::TIniFile(const QString& fileName) : TCustomIniFile(fileName) {}

void TIniFile::beforeAccess() const {
    loadFromFile();
}

void TIniFile::afterChange() {
    saveToFile();
}

// ---- TMemIniFile

TMemIniFile::TMemIniFile(const QString& fileName) : TCustomIniFile(fileName) {
    // Loaded here because beforeAccess() stays empty for this class; a reload at each access would
    // drop changes not yet saved.
    loadFromFile();
}

void TMemIniFile::UpdateFile() {
    saveToFile();
}

QStringList TMemIniFile::GetStrings() const {
    QStringList texts;
    for (const IniDocument::Line& line : document().lines) {
        texts << line.text;
    }
    return texts;
}

void TMemIniFile::SetStrings(const QStringList& lines) {
    document().setTexts(lines);
}

}  // namespace rt
