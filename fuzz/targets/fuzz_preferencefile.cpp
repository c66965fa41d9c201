// A preference file the user imports: the check that refuses what is not an INI or carries
// the administrator's section, and, for a file it accepts, the store's read of it.
#include "FuzzSupport.h"
#include "UserConfigMgr.h"

#include "rtIniFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString file = fuzz::toFile(data, size, QStringLiteral("Preference.ini"));
    if (file.isEmpty())
        return 0;
    if (!TUserConfigMgr::PreferenceFileFault(file).isEmpty())
        return 0;
    // An accepted file never names the administrator's section, in any case or spacing.
    const rt::TMemIniFile ini(file);
    for (const QString& section : ini.ReadSections())
        if (section.trimmed().compare(QLatin1String("CLIENT APP"), Qt::CaseInsensitive) == 0)
            std::abort();
    return 0;
}
