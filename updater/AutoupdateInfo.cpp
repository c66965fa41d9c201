/*
 * Works out the updater's folders, section and ini file once, in the constructor, and then answers
 * setting() from them. The order there matters: FindIniFile() reads both folder members, and the
 * ini object needs the path it finds.
 */
#include "AutoupdateInfo.h"

#include "rtFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kDefaultSection = QStringLiteral("ZUB_UPDATE");

}  // namespace

TAutoupdateInfo::TAutoupdateInfo(const QStringList& arguments, const QString& exeFolder) {
    m_exePath = rt::IncludeTrailingPathDelimiter(exeFolder.isEmpty() ? rt::programFolder()
                                                                     : QDir::cleanPath(exeFolder));
    QDir parent(m_exePath);
    parent.cdUp();
    m_parentPath = rt::IncludeTrailingPathDelimiter(parent.path());
    // The first argument names the section only when a second follows; a single argument leaves
    // the default.
    m_section = arguments.size() >= 2 ? arguments.at(0) : kDefaultSection;
    m_iniFile = FindIniFile(QStringLiteral("zub.ini"));
    m_ini = std::make_unique<TZUBIni>(m_iniFile);
}

TAutoupdateInfo& TAutoupdateInfo::AutoupdateInfo() {
    // Built on the first call, so the application object must exist by then; mid(1) drops the
    // program's name.
    static TAutoupdateInfo info(QCoreApplication::arguments().mid(1));
    return info;
}

QString TAutoupdateInfo::FindIniFile(const QString& name) const {
    const QString candidates[] = {
        rt::currentFolder() + name,
        m_parentPath + QStringLiteral("bin/") + name,
        m_exePath + name,
    };
    for (const QString& path : candidates) {
        if (QFileInfo::exists(path))
            return path;
    }
    // Returned without a check that the file exists.
    return rt::IncludeTrailingPathDelimiter(rt::windowsFolder()) + name;
}

QString TAutoupdateInfo::setting(const QString& key) const {
    const QString value = m_ini->ReadValue(m_section, key);
    // An empty value counts as missing and falls back to the default section.
    return value.isEmpty() ? m_ini->ReadValue(kDefaultSection, key) : value;
}
