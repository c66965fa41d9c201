#include "UpdateInfo.h"

#include "UserConfigMgr.h"
#include "rtFolders.h"
#include "rtIniFile.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "rtVersion.h"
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

namespace {
QString& parentOverride() {
    static QString folder;
    return folder;
}
}  // namespace

void TUpdateInfo::SetAppParentPath(const QString& folder) {
    parentOverride() = folder;
}

QString TUpdateInfo::getAppParentPath() {
    if (!parentOverride().isEmpty())
        return rt::IncludeTrailingPathDelimiter(parentOverride());
    QDir parent(rt::programFolder());
    parent.cdUp();
    return rt::IncludeTrailingPathDelimiter(parent.absolutePath());
}

bool IsNewVersion(const QString& latest, const QString& installed) {
    return rt::IsNewerVersion(latest, installed);
}

QString readVersion() {
    return rt::InstalledVersion(QDir::currentPath());
}
