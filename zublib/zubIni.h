#pragma once

#include "rtIniFile.h"

#include <QString>

#include <memory>

// Finds the system's INI file ("zub.ini" unless changed), or another INI file by name, in
// the current folder, beside this library and in the Windows folder; failing that it fetches
// a copy from the configuration web server named in the registry.

void zubIniSetDefaultFileName(const QString& name);
// A reader on the file found (it reads nothing when the file is missing). An empty name
// means the default file, whose path is then remembered for zubIniFileName.
std::unique_ptr<rt::TCustomIniFile> zubIniFile(const QString& name = QString());
// Where the default file was last found; empty until then.
QString zubIniFileName();
// Forgets the remembered path and the default name (tests).
void zubIniReset();

// The download of the configuration page, addressed by four local-machine registry values
// under "Software\Valdrin".
class RegistryIni {
public:
    // Reads the registry values and downloads the page into "./zuburl.ini"; returns that
    // path whether or not the download worked.
    QString GetINILocation();
    // The address built from the values: http://host/[firm/][role/][custom/]zubini.htm.
    QString DownloadAddress() const;
    void ReadRegistry();

    // GET the address and store the body as text in the file; false on any error, and
    // the file is then left as it was.
    static bool SaveDownloadFile(const QString& address, const QString& path);

    // The host used when the registry names none: the build's setting, or the environment
    // variable KX2_INI_HOST when it is set.
    static QString DefaultHost();

    QString iniServer;
    QString iniFirm;
    QString iniRole;
    QString iniCustom;
};
