#include "zubPlug.h"

#include <QString>

TZubPlug* MyZubPlug = nullptr;

TZubPlug::TZubPlug() {
    static const char* const names[8] = {"Cancel",          "Active",        "Inactive",
                                         "Adjust",          "DisableCancel", "DisableActive",
                                         "DisableInactive", "DisableAdjust"};
    // A missing resource leaves its image empty; painting then shows none.
    for (int i = 0; i < 8; ++i)
        m_images[i].load(QStringLiteral(":/Wendrix/") + QLatin1String(names[i]), "XPM");
}

const QPixmap* TZubPlug::GetImage(TZubPlugImageType kind, bool enabled) const {
    if (kind < oiCancel || kind > oiChange)
        return nullptr;
    return &m_images[(kind - oiCancel) + (enabled ? 0 : 4)];
}

TZubPlug* GetInstanse() {
    if (!MyZubPlug)
        MyZubPlug = new TZubPlug;
    return MyZubPlug;
}
