#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TPingInfo;
class TPingList;
namespace rt {
class TLibrary;
}

// The optional library that names regions and servers in the user's language (CLIENT APP
// "RegionListResource", else RegionList.dll beside the program). Only a file that is really
// there is loaded.
class TRegionLanguageModule {
public:
    TRegionLanguageModule();
    ~TRegionLanguageModule();
    TRegionLanguageModule(const TRegionLanguageModule&) = delete;
    TRegionLanguageModule& operator=(const TRegionLanguageModule&) = delete;

    void Load();
    void Reset();
    bool HasNames() const { return m_getString != nullptr; }
    // The library's name of an entry (looked up in upper case); empty without one.
    QString Name(const QString& entry) const;
    void ChangeLanguage(int lcid) const;

private:
    using ChangeLanguageProc = void (*)(int lcid);
    using GetStringProc = int (*)(char16_t* buffer, int capacity, const char16_t* name);
    std::unique_ptr<rt::TLibrary> m_library;
    ChangeLanguageProc m_changeLanguage = nullptr;
    GetStringProc m_getString = nullptr;
};

// The [RegionList] section of zub.ini: each region with the comma list of its servers'
// sections, in file order (a region named twice counts once).
struct TRegionServers {
    QStringList names;
    QHash<QString, QStringList> servers;  // lower-case region -> server sections

    static TRegionServers Read();
    QStringList ServersOf(const QString& region) const { return servers.value(region.toLower()); }
};

// One entry per region and server ("region,server"), with the server section's test address,
// time-out and count, captions by the library where it names them; entries already in the
// list are kept.
void FillPingList(const TRegionServers& regions, const TRegionLanguageModule& names,
                  TPingList& list, std::vector<std::unique_ptr<TPingInfo>>& owned);
