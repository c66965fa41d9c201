// A preference file the user imports and exports again: an accepted file is taken in as it
// stands, the export hands back the same bytes, and the all-settings export reads back, key
// for key, as the values the store holds (passwords written as asterisks).
#include "FuzzSupport.h"
#include "UserConfigMgr.h"

#include "rtCodePage.h"
#include "rtIniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {
QByteArray contents(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
// A byte the code page does not define is read as U+FFFD and written as "?": it is lost when
// the file is read, before the store holds it, so only text the page can hold is compared.
bool heldByCodePage(const QString& text) {
    return rt::ansiToString(rt::stringToAnsi(text)) == text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString file = fuzz::toFile(data, size, QStringLiteral("Imported.ini"));
    if (file.isEmpty() || !TUserConfigMgr::PreferenceFileFault(file).isEmpty())
        return 0;
    QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    TUserConfigMgr store(folder.path());
    if (!store.ImportPreference(file))
        std::abort();
    const QString exported = folder.filePath(QStringLiteral("Exported.ini"));
    if (!store.ExportPreference(exported) || contents(exported) != contents(file))
        std::abort();

    const QString all = folder.filePath(QStringLiteral("All.ini"));
    store.ExportAllIniSettings(all);
    const rt::TMemIniFile imported(file);
    const rt::TMemIniFile written(all);
    for (const QString& section : imported.ReadSections()) {
        TKeyStringList& kept = store.GetSections(section);
        for (int i = 0; i < kept.Count(); ++i) {
            const QString name = kept.Names(i);
            if (name.isEmpty() || name.contains(QLatin1String("password"), Qt::CaseInsensitive))
                continue;
            // First match wins in the store as in the reader.
            if (kept.IndexOfName(name) != i || !heldByCodePage(kept.SectionName()) ||
                !heldByCodePage(name) || !heldByCodePage(kept.ValueFromIndex(i)))
                continue;
            if (written.ReadString(kept.SectionName(), name, QStringLiteral("\x01missing")) !=
                kept.ValueFromIndex(i))
                std::abort();
        }
    }
    return 0;
}
