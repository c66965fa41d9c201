#include "RegionList.h"

#include "Kx2ApplicationProfile.h"
#include "VendorDDSNetworkModel.h"
#include "rtIniFile.h"
#include "rtLibrary.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubIni.h"

#include <QFileInfo>

TRegionLanguageModule::TRegionLanguageModule() = default;
TRegionLanguageModule::~TRegionLanguageModule() = default;

void TRegionLanguageModule::Load() {
    Reset();
    const QString configured = TKx2ApplicationProfile::GetInstance()
                                   .getValue("CLIENT APP", "RegionListResource")
                                   .trimmed();
    const QString file = configured.isEmpty()
                             ? QStringLiteral("RegionList.dll")
                             : QFileInfo(QString(configured).replace('\\', '/')).fileName();
    // The loader would otherwise go looking for a name of that kind along the system's
    // library path.
    bool exists = false;
    for (const QString& candidate : rt::TLibrary::candidates(file)) {
        if (QFileInfo(candidate).isAbsolute() && QFileInfo::exists(candidate)) {
            exists = true;
            break;
        }
    }
    if (!exists)
        return;
    m_library = rt::TLibrary::Load(file);
    if (!m_library)
        return;
    m_changeLanguage = m_library->proc<ChangeLanguageProc>("ChangeLanguage");
    m_getString = m_library->proc<GetStringProc>("GetString");
}

void TRegionLanguageModule::Reset() {
    m_changeLanguage = nullptr;
    m_getString = nullptr;
    m_library.reset();
}

QString TRegionLanguageModule::Name(const QString& entry) const {
    if (!m_getString)
        return QString();
    char16_t buffer[256] = {};
    const std::u16string key = entry.toUpper().toStdU16String();
    const int length = m_getString(buffer, 255, key.c_str());
    if (length <= 0)
        return QString();
    return QString::fromUtf16(buffer, qMin(length, 255));
}

void TRegionLanguageModule::ChangeLanguage(int lcid) const {
    if (m_changeLanguage)
        m_changeLanguage(lcid);
}

TRegionServers TRegionServers::Read() {
    TRegionServers result;
    std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile();
    for (const QString& name : ini->ReadSection("RegionList")) {
        if (result.names.contains(name, Qt::CaseInsensitive))
            continue;
        result.names.append(name);
        result.servers.insert(
            name.toLower(),
            rt::splitCommaText(ini->ReadString("RegionList", name, QString()).trimmed()));
    }
    return result;
}

void FillPingList(const TRegionServers& regions, const TRegionLanguageModule& names,
                  TPingList& list, std::vector<std::unique_ptr<TPingInfo>>& owned) {
    std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile();
    for (const QString& region : regions.names) {
        for (const QString& server : regions.ServersOf(region)) {
            const QString key = region + "," + server;
            if (list.indexOf(key) >= 0)
                continue;
            auto info = std::make_unique<TPingInfo>();
            info->key = key;
            const QString regionName = names.Name(region);
            info->market = regionName.isEmpty() ? region : regionName;
            const QString serverName = names.Name(server);
            info->name = serverName.isEmpty() ? server : serverName;
            info->host = ini->ReadString(server, "NetworkTestIP", QString()).trimmed();
            info->timeOut = ini->ReadString(server, "TestTimeout", QString()).trimmed();
            info->count = rt::StrToIntDef(ini->ReadString(server, "TestTimes", QString()), 1);
            info->roundTrip = -1;
            info->replies = 0;
            info->total = 0;
            list.add(key, info.get());
            owned.push_back(std::move(info));
        }
    }
}
