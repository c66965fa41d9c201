/*
 * Writes a desktop layout to an INI file and reads it back. Binary states travel as hexadecimal
 * text and captions in an encoding of their own, with helpers for both directions. Saving goes
 * through a temporary file that takes the old file's place at the end. Loading checks the item
 * count and sizes against what the file really holds: it collects the item sections present, reads
 * them in number order and drops single items it cannot use instead of failing as a whole.
 */
#include "DesktopLayout.h"

#include <QStringDecoder>

#include "rtException.h"
#include "rtIniFile.h"
#include "zubLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

namespace {

const QString kExtraInfo = QStringLiteral("ExtraInfo");
const QString kDockTree = QStringLiteral("DockTree");
const QString kGeometry = QStringLiteral("DockTree\\Geometry");
const QString kPanel = QStringLiteral("DockTree\\Panel");
// A caption beyond ASCII is stored as a MIME encoded word of its UTF-8: the ANSI code page
// of the writer may not hold it, and the reader's may be another.
const QString kUtf8Word = QStringLiteral("=?UTF-8?B?");

QString itemSection(int i) {
    return kExtraInfo + QStringLiteral("\\Item%1").arg(i);
}

// Empty text passes, so an item with Size 0 and no layout bytes is valid.
bool isHex(const QString& text) {
    for (const QChar c : text)
        if (!c.isDigit() && !(c.toUpper() >= u'A' && c.toUpper() <= u'F'))
            return false;
    return true;
}

}  // namespace

QString TDesktopLayout::EncodeCaption(const QString& caption) {
    bool ascii = true;
    for (const QChar c : caption)
        ascii = ascii && c.unicode() < 0x80;
    // An ASCII caption that itself begins with the marker is encoded too; stored plainly, it could
    // be decoded on reading and come back changed.
    if (ascii && !caption.startsWith(kUtf8Word))
        return caption;
    return kUtf8Word + QString::fromLatin1(caption.toUtf8().toBase64()) + QStringLiteral("?=");
}

QString TDesktopLayout::DecodeCaption(const QString& text) {
    // The length test matters for "=?UTF-8?B?=", where start and end share one question mark: 11
    // characters against the 12 needed. Without it the length passed to mid() would be -1, which
    // means the whole rest.
    if (!text.startsWith(kUtf8Word) || !text.endsWith(QStringLiteral("?=")) ||
        text.size() < kUtf8Word.size() + 2)
        return text;
    const QByteArray base64 =
        text.mid(kUtf8Word.size(), text.size() - kUtf8Word.size() - 2).toLatin1();
    const auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return text;
    // A caption may start with U+FEFF: it is the caption's own, not a mark to strip.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(*decoded);
}

QString TDesktopLayout::LayoutDataToHex(const QByteArray& data) {
    return QString::fromLatin1(data.toHex().toUpper());
}

bool TDesktopLayout::HexToLayoutData(const QString& hexText, int size, QByteArray& out) {
    // Cleared before any check, so a refused text leaves out empty; the wholeHex helper in Load
    // relies on that and ignores the result.
    out.clear();
    QString hex = hexText.trimmed();
    if (size < 0 || size > MaxLayoutDataSize || !isHex(hex))
        return false;
    // With "ABC" the text becomes "0ABC": Size 2 gives the bytes 0A BC, Size 1 only 0A, and Size 3
    // is refused below.
    if (hex.size() % 2)
        hex.prepend(u'0');
    if (size > hex.size() / 2)
        return false;
    out = QByteArray::fromHex(hex.left(size * 2).toLatin1());
    return true;
}

QString TDesktopLayout::MapFrameID(const QString& frameId, bool supervisorOnDemand) {
    static const QPair<QString, QString> kPairs[] = {
        {QStringLiteral("Order Book"), QStringLiteral("Order Book SA")},
        {QStringLiteral("Quick Pad"), QStringLiteral("Quick Pad SA")},
    };
    for (const auto& pair : kPairs) {
        if (supervisorOnDemand && frameId == pair.first)
            return pair.second;
        if (!supervisorOnDemand && frameId == pair.second)
            return pair.first;
    }
    return frameId;
}

QString TDesktopLayout::TemporaryName(const QString& fileName) {
    return fileName + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
           u'-' + QString::number(QRandomGenerator::global()->bounded(100));
}

bool TDesktopLayout::Save(const QString& fileName, QString* error) const {
    const QString temporary = TemporaryName(fileName);
    try {
        QFile::remove(temporary);
        rt::TMemIniFile ini(temporary);
        ini.WriteString(kDockTree, QStringLiteral("State"), LayoutDataToHex(DockState));
        ini.WriteString(kDockTree, QStringLiteral("Centre"), LayoutDataToHex(CentreState));
        for (const auto& geometry : Geometries)
            ini.WriteString(kGeometry, geometry.first, LayoutDataToHex(geometry.second));
        for (const auto& panel : Panels)
            ini.WriteInteger(kPanel, panel.first, panel.second);
        for (int i = 0; i < Items.size(); ++i) {
            const TConstructMeta& item = Items.at(i);
            // Sections are numbered from 0 without gaps and Count, written below, is how many
            // there are; Load ignores section numbers at or above Count.
            const QString section = itemSection(i);
            ini.WriteString(section, QStringLiteral("FrameID"), item.FrameID);
            ini.WriteString(section, QStringLiteral("Name"), item.Name);
            ini.WriteString(section, QStringLiteral("Caption"), EncodeCaption(item.Caption));
            ini.WriteInteger(section, QStringLiteral("Size"), int(item.LayoutData.size()));
            ini.WriteString(section, QStringLiteral("LayoutData"),
                            LayoutDataToHex(item.LayoutData));
        }
        ini.WriteInteger(kExtraInfo, QStringLiteral("Count"), int(Items.size()));
        ini.WriteInteger(kExtraInfo, QStringLiteral("Language"), Language);
        ini.WriteInteger(kExtraInfo, QStringLiteral("Mode"), Mode);
        ini.UpdateFile();
    } catch (const rt::Exception& e) {
        // The old layout has not been touched yet, so removing the temporary file brings back the
        // state before the call.
        QFile::remove(temporary);
        if (error)
            *error = QStringLiteral("Save Layout %1 error:").arg(fileName) + e.message();
        return false;
    }
    // QFile::rename refuses to overwrite, so the old file has to go first. From its removal until
    // the rename the temporary file is what holds the layout, so a failed rename leaves it on disk
    // and names it in the error.
    if (QFileInfo::exists(fileName) && !QFile::remove(fileName)) {
        if (error)
            *error = QStringLiteral("Delete old file failed, save layout failed");
        return false;
    }
    if (!QFile::rename(temporary, fileName)) {
        if (error)
            *error = QStringLiteral("Save Layout %1 error:").arg(fileName) +
                     QStringLiteral("cannot move ") + temporary;
        return false;
    }
    return true;
}

// All fields are reset first, so a missing file leaves a default layout and not the previous one.
// True means the file was there; single items may still have been dropped.
bool TDesktopLayout::Load(const QString& fileName, QList<int>* skipped) {
    *this = TDesktopLayout();
    if (skipped)
        skipped->clear();
    if (!QFileInfo::exists(fileName))
        return false;
    const rt::TMemIniFile ini(fileName);
    // The dock tree is the program's own; what cannot be read of it is dropped.
    const auto wholeHex = [](const QString& text) {
        QByteArray bytes;
        // The byte count is the digit count halved and rounded up: 5 digits ask for 3 bytes, which
        // the padded text just holds.
        HexToLayoutData(text, int(text.trimmed().size() + 1) / 2, bytes);
        return bytes;
    };
    DockState = wholeHex(ini.ReadString(kDockTree, QStringLiteral("State"), QString()));
    CentreState = wholeHex(ini.ReadString(kDockTree, QStringLiteral("Centre"), QString()));
    for (const QString& name : ini.ReadSection(kGeometry)) {
        const QByteArray geometry = wholeHex(ini.ReadString(kGeometry, name, QString()));
        if (!geometry.isEmpty())
            Geometries.append({name, geometry});
    }
    for (const QString& name : ini.ReadSection(kPanel))
        Panels.append({name, ini.ReadInteger(kPanel, name, -1)});
    Language = ini.ReadInteger(kExtraInfo, QStringLiteral("Language"), 0);
    Mode = ini.ReadInteger(kExtraInfo, QStringLiteral("Mode"), 0);
    // The count is the file's word only: the items are the sections present below it, up
    // to a desktop's worth, so a count of millions costs nothing.
    const int count = ini.ReadInteger(kExtraInfo, QStringLiteral("Count"), 0);
    QSet<int> sections;
    // Dropping the last character of "ExtraInfo\Item0" leaves the common prefix, in step with
    // itemSection().
    const QString itemPrefix = itemSection(0).chopped(1);
    for (const QString& section : ini.ReadSections()) {
        bool ok = false;
        // toInt() clears ok unless the whole rest is a number, so a section such as "Item2\Sub" is
        // passed over.
        const int i = section.startsWith(itemPrefix, Qt::CaseInsensitive)
                          ? section.mid(itemPrefix.size()).toInt(&ok)
                          : -1;
        if (ok && i >= 0 && i < count)
            sections.insert(i);
    }
    QList<int> present(sections.begin(), sections.end());
    // A set has no order, so sorting by number brings back the saved sequence, with Item2 before
    // Item10, and makes the cut below keep the lowest numbers.
    std::sort(present.begin(), present.end());
    if (present.size() > MaxLayoutItems) {
        zubLogMsg(QStringLiteral("Layout %1: only the first %2 of its %3 items are read")
                      .arg(fileName)
                      .arg(MaxLayoutItems)
                      .arg(present.size()),
                  zubLogWarning);
        present = present.mid(0, MaxLayoutItems);
    }
    // With Count 5 and sections 0, 1 and 3 present, two items are reported missing. A negative
    // Count matches no section and logs nothing here.
    if (present.size() < count)
        zubLogMsg(QStringLiteral("Layout %1: %2 of its %3 items are missing and skipped")
                      .arg(fileName)
                      .arg(count - present.size())
                      .arg(count),
                  zubLogWarning);
    for (const int i : std::as_const(present)) {
        const QString section = itemSection(i);
        TConstructMeta item;
        item.FrameID = ini.ReadString(section, QStringLiteral("FrameID"), QString());
        const int size = ini.ReadInteger(section, QStringLiteral("Size"), 0);
        item.Name = ini.ReadString(section, QStringLiteral("Name"), QString());
        item.Caption = DecodeCaption(ini.ReadString(section, QStringLiteral("Caption"), QString()));
        if (item.FrameID.trimmed().isEmpty()) {
            zubLogMsg(QStringLiteral("Layout %1: item %2 names no view and is skipped")
                          .arg(fileName)
                          .arg(i),
                      zubLogWarning);
            continue;
        }
        if (!HexToLayoutData(ini.ReadString(section, QStringLiteral("LayoutData"), QString()),
                             size, item.LayoutData)) {
            // What goes into skipped is the section number in the file, not a position in Items,
            // which shifts with every dropped item.
            if (skipped)
                skipped->append(i);
            continue;
        }
        Items.append(item);
    }
    return true;
}
