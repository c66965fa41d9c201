/*
 * Loads key=value lines of product branding into one hash and answers questions about them with
 * built-in fallbacks. The process-wide object is created on the first GetInstance() call, which
 * reads the file at once; later getters look only at the hash. Captions additionally depend on the
 * user's Language preference, which is read again at each call.
 */
#include "KX2AppInfoSettings.h"

#include "Kx2Utils.h"
#include "UserConfigMgr.h"
#include "rtFolders.h"
#include "rtSysUtils.h"

#include <QFile>

namespace {
std::unique_ptr<TKX2AppInfoSettings>& appInfoSlot() {
    static std::unique_ptr<TKX2AppInfoSettings> settings;
    return settings;
}
}  // namespace

TKX2AppInfoSettings& TKX2AppInfoSettings::GetInstance() {
    auto& slot = appInfoSlot();
    if (!slot)
        slot = std::make_unique<TKX2AppInfoSettings>();
    return *slot;
}

// The previous object is destroyed here, so references obtained from GetInstance() earlier must
// not be used afterwards. After a null pointer the next GetInstance() reads the file again.
void TKX2AppInfoSettings::SetInstance(std::unique_ptr<TKX2AppInfoSettings> settings) {
    appInfoSlot() = std::move(settings);
}

TKX2AppInfoSettings::TKX2AppInfoSettings() {
    LoadAppInfoSetting(rt::currentFolder() + QStringLiteral("ApplicationInfo.txt"));
}

TKX2AppInfoSettings::TKX2AppInfoSettings(const QString& fileName) {
    LoadAppInfoSetting(fileName);
}

void TKX2AppInfoSettings::LoadAppInfoSetting(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Splitting before decoding is sound because in GB18030 the newline byte never occurs inside a
    // multi-byte character.
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = rt::Trim(DeCodeChinese(raw, 54936));
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // Starts afresh at the section header: keys read above it, or by an earlier load, are
        // dropped.
        if (line.compare(QLatin1String("[AppInfo]"), Qt::CaseInsensitive) == 0) {
            m_values.clear();
            continue;
        }
        // The first equals sign divides the line, so "a=b=c" stores "b=c" under "a".
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = rt::Trim(line.left(eq));
        const QString value = rt::Trim(line.mid(eq + 1));
        // A key with an empty value is not stored, so it behaves like a missing one and the
        // getters use their fallbacks.
        if (!key.isEmpty() && !value.isEmpty())
            m_values.insert(key.toLower(), value);
    }
}

// Language 2 tries the key with _ZHH and 3 with _CHS; any other language, or an empty translation,
// ends at the plain key.
QString TKX2AppInfoSettings::localised(const QString& key) const {
    const int language = TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language");
    QString value;
    if (language == 2)
        value = Value(key + QStringLiteral("_ZHH"));
    if (language == 3)
        value = Value(key + QStringLiteral("_CHS"));
    return value.isEmpty() ? Value(key) : value;
}

QString TKX2AppInfoSettings::GetAppIconPath() const {
    const QString path = Value("AppIconPath");
    return path.isEmpty() ? QStringLiteral("./picture/AppIcon.ico") : path;
}

QString TKX2AppInfoSettings::picture(const QString& folderKey, const QString& file) const {
    const QString folder = Value(folderKey);
    return (folder.isEmpty() ? QStringLiteral("./picture") : folder) + QLatin1Char('/') + file;
}

bool TKX2AppInfoSettings::GetLoginInfoPosition(int& top, int& left) const {
    top = rt::StrToIntDef(Value("LoginInfoPnlTop"), 250);
    left = rt::StrToIntDef(Value("LoginInfoPnlLeft"), 100);
    // A stored 0 or negative number is readable but unusable here, so it gets the same default as
    // a missing one.
    if (top < 1)
        top = 250;
    if (left < 1)
        left = 100;
    return true;
}

// The caller must set width and height beforehand: a missing key leaves them as passed, while
// unreadable text turns them into 0 and so makes the result true.
bool TKX2AppInfoSettings::GetFormSize(int& width, int& height) const {
    const QString w = Value("LoginFormWidth");
    const QString h = Value("LoginFormHeight");
    if (!w.isEmpty())
        width = rt::StrToIntDef(w, 0);
    if (!h.isEmpty())
        height = rt::StrToIntDef(h, 0);
    return width < 1 || height < 1;
}
