/*
 * Loads the message texts from an XML file into a hash and looks them up by group, id and
 * language. The process-wide table is made on the first GetInstance() and lives in a slot that
 * SetInstance() can fill beforehand or empty again. The named getters choose a group, and
 * sometimes build the id, then go through GetString and Find. A file that cannot be read is logged
 * and does not throw to the caller, so lookups then find only the entries stored before the error.
 */
#include "ResourceMan.h"

#include "Kx2ApplicationProfile.h"
#include "rtException.h"
#include "rtFolders.h"
#include "zubLog.h"
#include "rtLanguageModule.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

namespace {

// Returns the pointer by reference, so that GetInstance() and SetInstance() work on the same slot.
// Being a local static, it exists from the first call on, whichever code asks first.
std::unique_ptr<TResourceMan>& resourceManSlot() {
    static std::unique_ptr<TResourceMan> table;
    return table;
}

// The file writes a line break as the characters \r\n spelled out, which become a real break here.
// Trimming comes first, so a break spelled out at the end of a text survives it.
QString cleanText(const QString& raw) {
    QString text = raw.trimmed();
    if (!text.isEmpty())
        text.replace(QLatin1String("\\r\\n"), QLatin1String("\r\n"));
    return text;
}

}  // namespace

TResourceMan& TResourceMan::GetInstance() {
    auto& slot = resourceManSlot();
    if (!slot)
        slot = std::make_unique<TResourceMan>();
    return *slot;
}

// The previous table is destroyed here, so references from GetInstance() and pointers from Find()
// into it end with this call.
void TResourceMan::SetInstance(std::unique_ptr<TResourceMan> table) {
    resourceManSlot() = std::move(table);
}

TResourceMan::TResourceMan() {
    QString fileName =
        TKx2ApplicationProfile::GetInstance().getValue("CLIENT APP", "ResourceFilePath");
    // The build installs the file beside the program, so a program started from another
    // folder without a configured path still shows texts rather than their ids.
    if (fileName.isEmpty() || !QFile::exists(fileName)) {
        const QString beside = ShippedFileName();
        // When neither file exists the configured name is kept, and InitResource logs an error
        // that names it.
        if (QFile::exists(beside))
            fileName = beside;
    }
    InitResource(fileName);
}

QString TResourceMan::ShippedFileName() {
    return rt::programFolder() + QStringLiteral("KX2Messages.xml");
}

TResourceMan::TResourceMan(const QString& fileName) {
    InitResource(fileName);
}

QString TResourceMan::FormatText(const QString& pattern, const QVariantList& args) {
    QString text;
    if (rt::TryFormat(pattern, args, text))
        return text;
    // Shared by all calls for the life of the process, so a bad text used for each row of a view
    // is logged once and not once per row.
    static QSet<QString> reported;
    if (!reported.contains(pattern)) {
        reported.insert(pattern);
        zubLogMsg(
            QStringLiteral("The message text \"%1\" does not fit its values; shown as it stands")
                .arg(pattern),
            zubLogWarning);
    }
    return pattern;
}

// Entries go into the table as they are read. An error halfway through keeps those already stored
// and loses the rest.
void TResourceMan::InitResource(const QString& fileName) {
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw rt::Exception(QStringLiteral("Cannot open file ") + fileName);
        QXmlStreamReader xml(&file);
        if (!xml.readNextStartElement())
            throw rt::Exception(xml.errorString());
        // Find the "Messages" child of the document element.
        bool found = false;
        // On a match the reader stays inside the element, and the next loop starts with its
        // children. Any other element must be skipped whole, or the loop would go down into it and
        // end at its closing tag.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("Messages")) {
                found = true;
                break;
            }
            xml.skipCurrentElement();
        }
        // A well-formed file without that element leaves the table empty and logs nothing; only a
        // parse error is reported.
        if (!found) {
            if (xml.hasError())
                throw rt::Exception(xml.errorString());
            return;
        }
        while (xml.readNextStartElement()) {  // groups
            const QString group = xml.name().toString();
            const bool bookType = group.toUpper() == QLatin1String("BOOKTYPE");
            while (xml.readNextStartElement()) {  // entries; comments are not elements
                const QString id = xml.attributes().value(QLatin1String("id")).toString();
                QString english, simplified, traditional;
                while (xml.readNextStartElement()) {
                    const QString tag = xml.name().toString();
                    // Reads up to the end tag of the translation, which puts the reader in place
                    // for the next sibling.
                    const QString text =
                        cleanText(xml.readElementText(QXmlStreamReader::IncludeChildElements));
                    if (tag == QLatin1String("ENG"))
                        english = text;
                    if (tag == QLatin1String("CHS"))
                        simplified = text;
                    if (tag == QLatin1String("CHT"))
                        traditional = text;
                }
                // Ids that differ in case count as the same book type, and the spelling met first
                // is kept.
                if (bookType && !BookTypes.contains(id, Qt::CaseInsensitive))
                    BookTypes.append(id);
                const QString key = group + QLatin1Char('_') + id;
                // A key met again, in whatever case, overwrites the whole earlier entry, so the
                // last one in the file wins. Group Status with id A is stored under "status_a".
                TResourceItem& item = m_items[key.toLower()];
                item.key = key;
                item.id = id;
                item.english = english;
                item.simplified = simplified;
                item.traditional = traditional;
            }
        }
        // The loops end in the same way at the end of the element and at an error; this test tells
        // the two apart.
        if (xml.hasError())
            throw rt::Exception(xml.errorString());
    } catch (const rt::Exception& error) {
        zubLogMsg(QStringLiteral("Error while loading resource: %1").arg(fileName), zubLogError);
        zubLogMsg(error.message(), zubLogError);
    }
}

// The pointer leads into the hash of this table and is good only as long as the table is neither
// changed nor replaced.
const TResourceItem* TResourceMan::Find(const QString& group, const QString& id) const {
    const auto it = m_items.constFind((group + QLatin1Char('_') + id).toLower());
    return it == m_items.constEnd() ? nullptr : &*it;
}

// An empty result can mean an unknown entry or one without an English text; callers cannot tell
// which.
QString TResourceMan::GetString(const QString& group, const QString& id, int language) const {
    const TResourceItem* item = Find(group, id);
    if (!item)
        return QString();
    const QString& text = language == 3   ? item->simplified
                          : language == 2 ? item->traditional
                                          : item->english;
    return text.isEmpty() ? item->english : text;
}

QString TResourceMan::GetApplicationID(const QString& id, int language) const {
    return GetString("ApplicationID", id, language);
}

QString TResourceMan::GetBookType(const QString& id, int language) const {
    return GetString("BookType", id, language);
}

// Sub-group X is looked up in group CHARGES_X alone; a miss there does not fall back to CHARGES.
QString TResourceMan::GetChargeString(const QString& id, const QString& subGroup,
                                      int language) const {
    return GetString(subGroup.isEmpty() ? QStringLiteral("CHARGES") : "CHARGES_" + subGroup, id,
                     language);
}

QString TResourceMan::GetErrorString(const QString& id, int language) const {
    return GetString("ErrorCode", id, language);
}

QString TResourceMan::GetPasswordError(int kind, const QString& id, int language) const {
    return GetString(kind == 1 ? QStringLiteral("ACCTPWDError") : QStringLiteral("USERPWDError"),
                     id, language);
}

QString TResourceMan::GetResourceString(const QString& id, int language) const {
    const QString text = GetString("ResourceStrings", id, language);
    // A caption the message texts do not hold is one of the program's texts.
    return text.isEmpty() ? rt::moduleText(id) : text;
}

// Goes to GetString directly, so a missing entry ends at the English text given here and the
// program's own texts are not asked.
QString TResourceMan::GetOwnCaption(const char* owner, const char* english, int language) const {
    const QString text = GetString(QStringLiteral("ResourceStrings"),
                                   QLatin1String(owner) + u' ' + QLatin1String(english), language);
    return text.isEmpty() ? QString::fromLatin1(english) : text;
}

QString TResourceMan::GetSSMITSString(int number, int language) const {
    return GetString("ErrorCode", QStringLiteral("SSMITSERR_%1").arg(number), language);
}

QString TResourceMan::GetStatusString(const QString& id, const QString& subGroup,
                                      int language) const {
    return GetString(subGroup.isEmpty() ? QStringLiteral("STATUS") : "STATUS_" + subGroup, id,
                     language);
}
