#pragma once

#include <QPixmap>

// The state image an owner-drawn button section shows beside its caption.
enum TZubPlugImageType { oiNull = 0, oiCancel, oiActive, oiInactive, oiChange };

// The eight state images of the button sections, loaded once from the package's
// resources: cancel, active, inactive and change, each enabled and disabled.
class TZubPlug {
public:
    TZubPlug();
    // The image of a kind; nullptr for oiNull. The instance keeps it.
    const QPixmap* GetImage(TZubPlugImageType kind, bool enabled) const;

private:
    QPixmap m_images[8];  // enabled cancel, active, inactive, change, then disabled
};

// The single instance, created on the first call; it lives until the process ends.
TZubPlug* GetInstanse();
extern TZubPlug* MyZubPlug;
