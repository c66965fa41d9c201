#pragma once

#include "eChangeNotifier.h"
#include "rtColor.h"

namespace Fennick {

// The channel on which every colour control listens for a new colour scheme.
inline const QString ECID_COLOR_UPDATED = QStringLiteral("ECID_COLOR_UPDATED");

// The colour scheme of the whole user interface. The main program writes the slots and
// calls DispatchColorUpdated; every registered control reads the slots again and repaints.
// The slots are public and kept in this order on purpose.
class TeColorManager : public TeChangeNotifier {
    Q_OBJECT
public:
    explicit TeColorManager(QObject* owner = nullptr);
    ~TeColorManager() override;

    // The one manager of the process, created on first use.
    static TeColorManager* GetInstance();
    // False once the manager has gone at exit, so late controls skip their removal.
    static bool Exists();

    void DispatchColorUpdated(void* sender);

    rt::TColor BackColor = 0;
    rt::TColor TitleFontColor = 0;
    rt::TColor TitleBackColor = 0;
    rt::TColor DataColor = 0;
    rt::TColor IDataColor = 0;
    rt::TColor ButtonBackColor = rt::clBtnFace;
    rt::TColor ButtonFontColor = 0;
    rt::TColor LabelFontColor = 0;
    rt::TColor GridBackColor = 0;
    rt::TColor NormalInputBackColor = 0;
    rt::TColor coEntryInactiveBground = 0;
    rt::TColor coBorderColor = 0;
    rt::TColor coArrowColor = 0;
    rt::TColor coVertLineColor = 0;
    rt::TColor coHorzLineColor = 0;
    rt::TColor coActiveTabColor = 0;
    rt::TColor coTabColor = 0;
    rt::TColor coCheckTickColor = 0;
    rt::TColor coCheckBackColor = 0;
    rt::TColor coActiveCaptionFontColor = 0;
    rt::TColor coInactiveCaptionFontColor = 0;
    rt::TColor coEmbeddedBtnBackColor = 0;
    rt::TColor coEmbeddedBtnFontColor = 0;
    rt::TColor coEntryActiveBground = 0;
    rt::TColor EntryBackColor = 0;
    rt::TColor coStatusBarColor = 0;
    rt::TColor MouseHoverColor = 0x00279FE0;
    bool CustomPaintOn = true;
};

// A control's registration on ECID_COLOR_UPDATED, removed when the handle goes. The
// control is the key, as the manager's listeners have always been keyed.
class ColorUpdateRegistration {
public:
    ColorUpdateRegistration(void* control, TeChangeNotifyEvent callback);
    ~ColorUpdateRegistration();
    ColorUpdateRegistration(const ColorUpdateRegistration&) = delete;
    ColorUpdateRegistration& operator=(const ColorUpdateRegistration&) = delete;

private:
    void* m_control;
};

}  // namespace Fennick
