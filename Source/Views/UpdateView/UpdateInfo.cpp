#include "UpdateInfo.h"

#include "UserConfigMgr.h"
#include "rtFolders.h"
#include "rtIniFile.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubIni.h"

#include <QDir>
#include <QFileInfo>

namespace {

std::unique_ptr<TUpdateInfo>& instance() {
    static std::unique_ptr<TUpdateInfo> info;
    return info;
}

const QString kDefaultSection = QStringLiteral("ZUB_UPDATE");

}  // namespace

TUpdateInfo& TUpdateInfo::GetInstance() {
    if (!instance())
        instance() = std::make_unique<TUpdateInfo>();
    return *instance();
}

void TUpdateInfo::ResetInstance() {
    instance().reset();
}

TUpdateInfo::TUpdateInfo() : m_ini(zubIniFile()) {}

TUpdateInfo::~TUpdateInfo() = default;

QString TUpdateInfo::UpdateSection() const {
    const QString section = TUserConfigMgr::GetInstance().GetUpdateSection();
    return section.isEmpty() ? kDefaultSection : section;
}

QString TUpdateInfo::read(const QString& key) const {
    if (!m_ini)
        return {};
    QString value = m_ini->ReadString(UpdateSection(), key, QString());
    if (value.isEmpty())
        value = m_ini->ReadString(kDefaultSection, key, QString());
    return value;
}

QString TUpdateInfo::getAppPath() {
    return rt::IncludeTrailingPathDelimiter(rt::programFolder());
}

QString TUpdateInfo::getAppParentPath() {
    QDir parent(rt::programFolder());
    parent.cdUp();
    return rt::IncludeTrailingPathDelimiter(parent.absolutePath());
}

bool IsNewVersion(const QString& latest, const QString& installed) {
    const QStringList latestParts = rt::splitCommaText(QString(latest).replace('.', ','));
    const QStringList installedParts = rt::splitCommaText(QString(installed).replace('.', ','));
    for (int i = 0; i < latestParts.size(); ++i) {
        int latestPart = 0;
        if (!rt::TryStrToInt(latestParts[i], latestPart))
            continue;
        if (i >= installedParts.size())
            return true;
        int installedPart = 0;
        if (!rt::TryStrToInt(installedParts[i], installedPart))
            continue;
        if (latestPart > installedPart)
            return true;
        if (latestPart < installedPart)
            return false;
    }
    return false;
}

QString readVersion() {
    const QString path = QDir::current().filePath("installationinfo");
    if (!QFileInfo::exists(path))
        return {};
    rt::TMemIniFile ini(path);
    return ini.ReadString("Package", "version", QString());
}
