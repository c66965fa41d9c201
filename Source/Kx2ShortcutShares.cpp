#include "Kx2ShortcutShares.h"

#include "Kx2BaseSessionModel.h"
#include "Kx2MainControl.h"
#include "UserConfigMgr.h"
#include "rtFolders.h"
#include "rtIniFile.h"
#include "zubLog.h"

#include "KX2Dialogs.h"
#include "SoundAlert.h"
#include "Kx2Utils.h"
#include "rtCodePage.h"
#include "rtFileDialog.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "rtException.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>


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
QStringList readMap(const QString& path, const QString& section, QString& logged,
                    const std::function<bool(const QString&)>& keyValid = {}) {
    const rt::TMemIniFile file(path);
    const QStringList fileLines = file.ReadSectionValues(section);
    QStringList quoted;
    QStringList lines;
    for (const QString& line : fileLines) {
        quoted << u'"' + line + u'"';
        const int eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString tag = line.left(eq).trimmed();
        const QString key = line.mid(eq + 1).trimmed();
        if (keyValid) {
            bool numeric = false;
            tag.toInt(&numeric);
            if (!numeric || !keyValid(key)) {
                zubLogMsg(QStringLiteral("%1: line skipped, not a binding: %2").arg(path, line),
                          zubLogWarning);
                continue;
            }
        }
        lines << key + u'=' + tag;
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
                 void (TKx2MainControl::*apply)(QObject*, const QStringList&, bool),
                 const std::function<bool(const QString&)>& keyValid = {}) {
    TKx2MainControl& registry = TKx2MainControl::GetInstance();
    lines.clear();
    (registry.*apply)(nullptr, {}, true);
    try {
        QString logged;
        lines = readMap(path, section, logged, keyValid);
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

namespace {

const QString kKeyboardLock = QStringLiteral("TKx2CustomKeyBoardFrm.Synchronize");
const QString kJoystickLock = QStringLiteral("TKx2CustomJoystickFrm.Synchronize");

// The file text of a key text: the reader trims a value and takes one pair of quotes off a
// value quoted whole, so a key text it would change is written in quotes of its own and
// reads back as it was.
QString fileValue(const QString& key) {
    const bool quotedWhole = key.size() >= 2 && (key.front() == u'"' || key.front() == u'\'') &&
                             key.back() == key.front();
    if (quotedWhole || key.trimmed() != key)
        return u'"' + key + u'"';
    return key;
}

void saveMapFile(const QString& path, const QString& section, const QStringList& lines,
                 const QString& savedText) {
    // Truncated first: a file holds only what this save writes, an empty map included.
    QFile file(path);
    if (file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw rt::Exception(QStringLiteral("Cannot write %1").arg(path));
    file.close();
    rt::TMemIniFile ini(path);
    for (const QString& line : lines) {
        // "text=tag": the tag is a number, the key text may hold "=" itself ("Ctrl+="), so
        // the line splits at its last "=" as the registry reads it.
        const int eq = int(line.lastIndexOf(u'='));
        if (eq < 0)
            continue;
        ini.WriteString(section, line.mid(eq + 1), fileValue(line.left(eq)));
    }
    ini.UpdateFile();
    QString logged;
    readMap(path, section, logged);
    zubLogMsg(savedText.arg(path, logged), zubLogInfo);
}

bool saveSynchronized(const QString& path, const QString& lockName, int waitMs,
                      const std::function<void()>& save) {
    QLockFile lock(MapLockFilePath(lockName, path));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(waitMs)) {
        zubLogMsg(QStringLiteral("%1 Mutex Timeout[%2]").arg(path, lockName), zubLogInfo);
        KX2ShowMessage(
            rt::moduleText(QStringLiteral("The map was not saved to %1: another copy of the "
                                          "program is saving it."))
                .arg(path));
        return false;
    }
    save();  // the lock is released on every way out
    return true;
}

bool joystickNameKnown(const QString& name) {
    return TextToJoyStick(name).unicode() != 0;
}

bool shortcutTextParses(const QString& text) {
    return TextToShortCutEx(text) != 0;
}

}  // namespace

QString MapLockFilePath(const QString& lockName, const QString& path) {
    // The Base64 of the name may hold "/", so the file is named by its hash instead.
    const QByteArray name = rt::stringToAnsi(lockName + path).toBase64();
    const QByteArray hash = QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex();
    return userFolder() + QStringLiteral("kx2map_") + QString::fromLatin1(hash) +
           QStringLiteral(".lock");
}

void SaveKeyboardMapFile(const QString& path) {
    saveMapFile(path, QStringLiteral("KEYBOARD_MAP"), KeyboardMapLines,
                QStringLiteral("Keyboard mapping %1 save: %2"));
}

void SaveJoystickMapFile(const QString& path) {
    saveMapFile(path, QStringLiteral("JOYSTICK_MAP"), JoystickMapLines,
                QStringLiteral("JoyStick mapping %1 save: %2"));
}

bool SaveKeyboardMapSynchronized(const QString& path, int waitMs) {
    return saveSynchronized(path, kKeyboardLock, waitMs, [&] { SaveKeyboardMapFile(path); });
}

bool SaveJoystickMapSynchronized(const QString& path, int waitMs) {
    return saveSynchronized(path, kJoystickLock, waitMs, [&] { SaveJoystickMapFile(path); });
}

bool SaveUserKeyboardMap() {
    return SaveKeyboardMapSynchronized(UserKeyboardMapPath());
}

bool SaveUserJoystickMap() {
    return SaveJoystickMapSynchronized(UserJoystickMapPath());
}

namespace {

struct MapDialog {
    QString ext, fileName, filter, saveTitle, openTitle;
};

const MapDialog kKeyboardDialog{QStringLiteral("kbd"), QStringLiteral("Tessaline.kbd"),
                                QStringLiteral("Keyboard map files(*.kbd)|*.kbd"),
                                QStringLiteral("Save ShortCut Map File"),
                                QStringLiteral("Load ShortCut Map File")};
const MapDialog kJoystickDialog{QStringLiteral("jsd"), QStringLiteral("Tessaline.jsd"),
                                QStringLiteral("JoyStick map files(*.jsd)|*.jsd"),
                                QStringLiteral("Save JoyStick Map File"),
                                QStringLiteral("Load JoyStick Map File")};

QString promptSave(const MapDialog& d) {
    rt::SaveDialogRequest request;
    request.title = d.saveTitle;
    request.fileName = userFolder() + d.fileName;
    request.defaultExt = d.ext;
    request.filter = d.filter;
    request.overwritePrompt = true;
    return rt::PromptSaveFile(request);
}

QString promptOpen(const MapDialog& d) {
    rt::OpenDialogRequest request;
    request.title = d.openTitle;
    request.fileName = d.fileName;
    request.defaultExt = d.ext;
    request.filter = d.filter;
    request.folder = userFolder();
    return rt::PromptOpenFile(request);
}

}  // namespace

QString ExportKeyboardMap() {
    const QString file = promptSave(kKeyboardDialog);
    if (!file.isEmpty())
        SaveKeyboardMapSynchronized(file);
    return file;
}

QString ImportKeyboardMap() {
    const QString file = promptOpen(kKeyboardDialog);
    if (!file.isEmpty())
        loadMapFile(file, QStringLiteral("KEYBOARD_MAP"), KeyboardMapLines,
                    QStringLiteral("Keyboard mapping %1 loaded: %2"),
                    QStringLiteral("load keyboard mapping %1 failed"),
                    &TKx2MainControl::LoadShortCut, shortcutTextParses);
    return file;
}

QString ExportJoystickMap() {
    const QString file = promptSave(kJoystickDialog);
    if (!file.isEmpty())
        SaveJoystickMapSynchronized(file);
    return file;
}

QString ImportJoystickMap() {
    const QString file = promptOpen(kJoystickDialog);
    if (!file.isEmpty())
        loadMapFile(file, QStringLiteral("JOYSTICK_MAP"), JoystickMapLines,
                    QStringLiteral("JoyStick mapping %1 loaded: %2"),
                    QStringLiteral("load joystick mapping %1 failed"),
                    &TKx2MainControl::LoadJoyStick, joystickNameKnown);
    return file;
}

void BindShortcutViews() {
    TShortcutBindings& b = ShortcutBindings();
    b.UpdateShortCut = [](const QString& tag, bool assign, rt::TShortCut shortCut) {
        TKx2MainControl::GetInstance().UpdateShortCut(nullptr, tag, assign, shortCut);
    };
    b.GetShortCut = [](const QString& tag) { return TKx2MainControl::GetInstance().GetShortCut(tag); };
    b.LoadShortCut = [](const QStringList& lines, bool clearAll) {
        TKx2MainControl::GetInstance().LoadShortCut(nullptr, lines, clearAll);
    };
    b.RegisteredActions = [] { return TKx2MainControl::GetInstance().GetShortCutActions(); };
    b.UpdateJoyStick = [](const QString& tag, bool assign, int code) {
        TKx2MainControl::GetInstance().UpdateJoyStick(nullptr, tag, assign, code);
    };
    b.GetJoyStick = [](const QString& tag) { return TKx2MainControl::GetInstance().GetJoyStick(tag); };
    b.GetJoyStickAction = [](const QString& tag) {
        return TKx2MainControl::GetInstance().GetJoyStickByKey(tag);
    };
    b.SaveUserKeyboardMap = [] { return SaveUserKeyboardMap(); };
    b.SaveUserJoystickMap = [] { return SaveUserJoystickMap(); };
    b.ExportKeyboardMap = [] { return ExportKeyboardMap(); };
    b.ImportKeyboardMap = [] { return ImportKeyboardMap(); };
    b.ExportJoystickMap = [] { return ExportJoystickMap(); };
    b.ImportJoystickMap = [] { return ImportJoystickMap(); };
}
