// The INI reader: any bytes as a file, every section and key read back as text, integer,
// float and comma list.
#include "FuzzSupport.h"
#include "rtIniFile.h"
#include "rtStringList.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

// Writes the input to a temporary file, loads it by path, reads each key found through the typed
// getters, then adds one key and lists the strings.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    // The process id keeps parallel fuzzing processes off each other's file.
    static const QString path =
        QDir::temp().filePath(QStringLiteral("kx2fuzz-%1.ini").arg(getpid()));
    {
        // This scope closes the file, flushing its buffer, before the reader opens it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    rt::TMemIniFile ini(path);
    int seen = 0;
    for (const QString& section : ini.ReadSections()) {
        for (const QString& key : ini.ReadSection(section)) {
            // Counts keys across all sections: the 513th ends the run, skipping the write below.
            if (++seen > 512)
                return 0;
            const QString value = ini.ReadString(section, key, QString());
            (void)ini.ReadInteger(section, key, 0);
            (void)ini.ReadFloat(section, key, 0);
            (void)ini.ReadBool(section, key, false);
            (void)rt::splitCommaText(value);
        }
        (void)ini.ReadSectionValues(section);
    }
    ini.WriteString(QStringLiteral("CLIENT APP"), QStringLiteral("Key"), QStringLiteral("v"));
    (void)ini.GetStrings();
    return 0;
}
