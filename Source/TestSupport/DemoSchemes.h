#pragma once

#include "Kx2ColorManager.h"
#include "Kx2EventMgr.h"
#include "UserConfigMgr.h"
#include "rtIniFile.h"

#include <QStringList>

namespace kx2test {

// The colour schemes the demo ships (demo/zubProfile.ini), copied into the user's store: the
// names of the schemes, in the order the preference offers them.
inline QStringList loadDemoSchemes() {
    rt::TMemIniFile profile(QStringLiteral(KX2_REPO_DIR "/demo/zubProfile.ini"));
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QStringList schemes = profile.ReadString(QStringLiteral("ColorSchemaName"), QStringLiteral("ColorSchema"), QString())
                                    .split(u',', Qt::SkipEmptyParts);
    for (const QString& scheme : schemes)
        for (const QString& line : profile.ReadSectionValues(scheme))
            store.StoreIniValue(scheme, line.section(u'=', 0, 0), line.section(u'=', 1));
    return schemes;
}

// Chooses a scheme as the preference does: the entry fields' colours first, then every view.
inline void chooseScheme(const QString& scheme) {
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"), scheme);
    TKx2ColorManager::GetInstance().UpdateColor();
    TKx2EventMgr::GetInstance()->DispatchColorUpdate(nullptr);
}

}  // namespace kx2test
