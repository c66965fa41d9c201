#include "Kx2ModelManager.h"

#include "rtEnvironment.h"

namespace {
TKx2ModelManager::ModelFactory& sessionFactory() {
    static TKx2ModelManager::ModelFactory factory;
    return factory;
}
TWorkStationInfo* g_workStation = nullptr;
}  // namespace

TKx2ModelManager& TKx2ModelManager::GetInstance() {
    static TKx2ModelManager manager;
    return manager;
}

std::unique_ptr<TKx2BaseModel> TKx2ModelManager::GetModel(int type) const {
    if (type != 0 || !sessionFactory())
        return nullptr;
    return sessionFactory()();
}

void TKx2ModelManager::SetSessionModelFactory(ModelFactory factory) {
    sessionFactory() = std::move(factory);
}

TWorkStationInfo* TWorkStationInfo::GetInstance() {
    return g_workStation;
}

void TWorkStationInfo::SetInstance(TWorkStationInfo* info) {
    g_workStation = info;
}

int TWorkStationInfo::GetLanguage() const {
    return LanguageOfLocale(rt::systemLocaleId());
}

int TWorkStationInfo::LanguageOfLocale(int localeId) {
    switch (localeId) {
        case 2052:
            return 2;
        case 1028:
            return 3;
        case 3076:
            return 4;
        case 2057:
            return 1;
        default:
            return 0;
    }
}
