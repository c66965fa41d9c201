/*
 * Locates an INI file by trying three folders in turn and, when none has it, turns to a copy
 * downloaded from the configuration server. zubIniFile drives the search and RegistryIni does the
 * download: it reads the registry, builds the address and replaces the local copy. The default
 * name and the last path found for it live in one process-wide state.
 */
#include "zubIni.h"

#include "zubHttpGet.h"
#include "zubVersion.h"

#include "rtCodePage.h"
#include "rtFolders.h"
#include "rtRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <dlfcn.h>

namespace {

const QString kDefaultIniName = QStringLiteral("zub.ini");
const QString kDownloadPath = QStringLiteral("./zuburl.ini");
constexpr int kDownloadTimeoutMs = 10000;

struct IniState {
    QString defaultIniName = kDefaultIniName;
    QString iniFileName;
};

IniState& iniState() {
    static IniState s;
    return s;
}

// The folder of the file that holds this library's code.
QString moduleFolder() {
    Dl_info info{};
    // dladdr maps the address of a function in this library to the file it was loaded from.
    // Another function would do as well, as long as it is linked into the same module.
    if (dladdr(reinterpret_cast<void*>(&zubIniFileName), &info) == 0 || !info.dli_fname) {
        return QString();
    }
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

}  // namespace

void zubIniSetDefaultFileName(const QString& name) {
    iniState().defaultIniName = name;
}

QString zubIniFileName() {
    return iniState().iniFileName;
}

void zubIniReset() {
    iniState() = IniState();
}

std::unique_ptr<rt::TCustomIniFile> zubIniFile(const QString& name) {
    IniState& s = iniState();
    const QString n = name.isEmpty() ? s.defaultIniName : name;
    QString path = QStringLiteral("./") + n;
    // The first hit wins, so a file in the current folder hides one of the same name beside the
    // library or in the Windows folder.
    if (!QFileInfo::exists(path)) {
        path = moduleFolder() + u'/' + n;
        if (!QFileInfo::exists(path)) {
            path = rt::IncludeTrailingPathDelimiter(rt::windowsFolder()) + n;
            if (!QFileInfo::exists(path)) {
                RegistryIni registry;
                // Reached for a named file as well as for the default one; the path is then that
                // of the download, whatever name was asked for.
                path = registry.GetINILocation();
            }
        }
    }
    auto reader = std::make_unique<rt::TIniFile>(path);
    // Looking up another file by name must not change what zubIniFileName reports for the default
    // one.
    if (name.isEmpty())
        s.iniFileName = path;
    return reader;
}

void RegistryIni::ReadRegistry() {
    rt::TRegistry reg;
    reg.setRootKey(rt::RootKey::HKEY_LOCAL_MACHINE);
    // When the key cannot be opened the fields keep their values, which are empty in a fresh
    // object, and the address then falls back to DefaultHost().
    if (!reg.OpenKeyReadOnly(QStringLiteral("Software\\Valdrin")))
        return;
    iniServer = reg.ReadString(QStringLiteral("iniServer"));
    iniFirm = reg.ReadString(QStringLiteral("iniFirm"));
    iniRole = reg.ReadString(QStringLiteral("iniRole"));
    iniCustom = reg.ReadString(QStringLiteral("iniCustom"));
    reg.CloseKey();
}

QString RegistryIni::DefaultHost() {
    const QString env = qEnvironmentVariable("KX2_INI_HOST");
    return env.isEmpty() ? QStringLiteral(ZUB_DEFAULT_INI_HOST) : env;
}

QString RegistryIni::DownloadAddress() const {
    QString address = QStringLiteral("http://");
    address += iniServer.isEmpty() ? DefaultHost() : iniServer;
    address += u'/';
    // Empty parts leave no double slash: firm "a", no role and custom "c" give the path
    // a/c/zubini.htm.
    for (const QString* part : {&iniFirm, &iniRole, &iniCustom}) {
        if (!part->isEmpty())
            address += *part + u'/';
    }
    address += QStringLiteral("zubini.htm");
    return address;
}

QString RegistryIni::GetINILocation() {
    ReadRegistry();
    // The result is not needed: after a failed download an earlier copy is still in place and is
    // read instead.
    SaveDownloadFile(DownloadAddress(), kDownloadPath);
    return kDownloadPath;
}

bool RegistryIni::SaveDownloadFile(const QString& address, const QString& path) {
    const zubHttpReply reply = zubHttpGet(address, kDownloadTimeoutMs);
    if (!reply.ok())
        return false;
    // The page is text; it is stored in the ANSI code page like every INI file.
    const QByteArray bytes = rt::stringToAnsi(reply.text());
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // on the way leaves the previous copy intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
