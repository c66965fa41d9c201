/*
 * Reads an installation's version from its ini file and ranks dotted versions by walking their
 * parts from the left. The two functions share no state.
 */
#include "rtVersion.h"

#include "rtIniFile.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <QDir>
#include <QFileInfo>

namespace rt {

bool IsNewerVersion(const QString& latest, const QString& installed) {
    const QStringList latestParts = splitCommaText(QString(latest).replace(u'.', u','));
    const QStringList installedParts = splitCommaText(QString(installed).replace(u'.', u','));
    for (int i = 0; i < latestParts.size(); ++i) {
        int latestPart = 0;
        if (!TryStrToInt(latestParts[i], latestPart))
            continue;
        // A numeric part with none opposite decides at once, even a zero: "9.0.0" is above "9.0".
        if (i >= installedParts.size())
            return true;
        int installedPart = 0;
        if (!TryStrToInt(installedParts[i], installedPart))
            continue;
        if (latestPart > installedPart)
            return true;
        if (latestPart < installedPart)
            return false;
    }
    // Equal versions end here, as does a latest that is only shorter: "9.0" is not above "9.0.1".
    return false;
}

QString InstalledVersion(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("installationinfo"));
    if (!QFileInfo::exists(path))
        return {};
    TMemIniFile ini(path);
    return ini.ReadString(QStringLiteral("Package"), QStringLiteral("version"), QString());
}

}  // namespace rt
