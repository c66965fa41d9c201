#include "Kx2ShortcutShares.h"

#include "Kx2BaseSessionModel.h"
#include "Kx2MainControl.h"
#include "UserConfigMgr.h"
#include "rtFolders.h"
#include "rtIniFile.h"
#include "zubLog.h"

#include <QDir>
#include <QFileInfo>

QStringList KeyboardMapLines;
QStringList JoystickMapLines;

namespace {

QString userFolder() {
    QString folder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return rt::IncludeTrailingPathDelimiter(folder);
}

QString loginId() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

// The file's "tag=text" lines turned into "text=tag"; the quoted comma text of the file
// lines goes to the log.
QStringList readMap(const QString& path, const QString& section, QString& logged) {
    const rt::TMemIniFile file(path);
    const QStringList fileLines = file.ReadSectionValues(section);
    QStringList quoted;
    QStringList lines;
    for (const QString& line : fileLines) {
        quoted << u'"' + line + u'"';
        const int eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        lines << line.mid(eq + 1) + u'=' + line.left(eq);
    }
    logged = quoted.join(u',');
    return lines;
}

}  // namespace

QString UserKeyboardMapPath() {
    return userFolder() + QStringLiteral("TessalineKDB_") + loginId() + QStringLiteral(".dkbd");
}

QString DefaultKeyboardMapPath() {
    return rt::programFolder() + QStringLiteral("TessalineKBD_Default.dkbd");
}

QString UserJoystickMapPath() {
    return userFolder() + QStringLiteral("TessalineJSD_") + loginId() + QStringLiteral(".djsd");
}

QString DefaultJoystickMapPath() {
    return rt::programFolder() + QStringLiteral("TessalineJSD_Default.djsd");
}

namespace {

// Both maps load alike: clear the registry's table, read the file, apply what it binds.
void loadMapFile(const QString& path, const QString& section, QStringList& lines,
                 const QString& loadedText, const QString& failedText,
                 void (TKx2MainControl::*apply)(QObject*, const QStringList&, bool)) {
    TKx2MainControl& registry = TKx2MainControl::GetInstance();
    lines.clear();
    (registry.*apply)(nullptr, {}, true);
    try {
        QString logged;
        lines = readMap(path, section, logged);
        zubLogMsg(loadedText.arg(path, logged), zubLogInfo);
        (registry.*apply)(nullptr, lines, false);
    } catch (const std::exception&) {
        lines.clear();
        zubLogMsg(failedText.arg(path), zubLogInfo);
    }
}

}  // namespace

void LoadKeyboardMapFile(const QString& path) {
    loadMapFile(path, QStringLiteral("KEYBOARD_MAP"), KeyboardMapLines,
                QStringLiteral("Keyboard mapping %1 loaded: %2"),
                QStringLiteral("load keyboard mapping %1 failed"), &TKx2MainControl::LoadShortCut);
}

void LoadDefaultKeyboardMap() {
    LoadKeyboardMapFile(DefaultKeyboardMapPath());
}

void LoadUserKeyboardMap() {
    const QString user = UserKeyboardMapPath();
    LoadKeyboardMapFile(QFileInfo::exists(user) ? user : DefaultKeyboardMapPath());
}

void LoadJoystickMapFile(const QString& path) {
    loadMapFile(path, QStringLiteral("JOYSTICK_MAP"), JoystickMapLines,
                QStringLiteral("JoyStick mapping %1 loaded: %2"),
                QStringLiteral("load joystick mapping %1 failed"), &TKx2MainControl::LoadJoyStick);
}

void LoadDefaultJoystickMap() {
    LoadJoystickMapFile(DefaultJoystickMapPath());
}

void LoadUserJoystickMap() {
    const QString user = UserJoystickMapPath();
    LoadJoystickMapFile(QFileInfo::exists(user) ? user : DefaultJoystickMapPath());
}
