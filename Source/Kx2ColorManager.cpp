#include "Kx2ColorManager.h"

#include "eColorManager.h"

TKx2ColorManager& TKx2ColorManager::GetInstance() {
    static TKx2ColorManager manager;
    return manager;
}

void TKx2ColorManager::UpdateColor() {
    // The colour slots themselves are filled by the main window's scheme reader; what every
    // control needs from here is to be told that the scheme may have changed.
    Fennick::TeColorManager::GetInstance()->DispatchColorUpdated(this);
}
