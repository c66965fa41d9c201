#include "eColorManager.h"

namespace Fennick {

namespace {

TeColorManager* geColorMgr = nullptr;

// Frees the manager when the library is unloaded or the process ends.
struct ManagerFinalizer {
    ~ManagerFinalizer() {
        delete geColorMgr;
        geColorMgr = nullptr;
    }
} gFinalizer;

}  // namespace

TeColorManager::TeColorManager(QObject* owner) : TeChangeNotifier(owner) {}

TeColorManager::~TeColorManager() {
    if (geColorMgr == this) {
        geColorMgr = nullptr;
    }
}

TeColorManager* TeColorManager::GetInstance() {
    if (geColorMgr == nullptr) {
        geColorMgr = new TeColorManager();
    }
    return geColorMgr;
}

bool TeColorManager::Exists() {
    return geColorMgr != nullptr;
}

void TeColorManager::DispatchColorUpdated(void* sender) {
    FireChannelizedEvent(ECID_COLOR_UPDATED, sender);
}

ColorUpdateRegistration::ColorUpdateRegistration(void* control, TeChangeNotifyEvent callback)
    : m_control(control) {
    TeColorManager::GetInstance()->RegisterChannelizedCallback(ECID_COLOR_UPDATED,
                                                               std::move(callback), control);
}

ColorUpdateRegistration::~ColorUpdateRegistration() {
    if (TeColorManager::Exists()) {
        TeColorManager::GetInstance()->RemoveChannelizedCallback(ECID_COLOR_UPDATED, m_control);
    }
}

}  // namespace Fennick
