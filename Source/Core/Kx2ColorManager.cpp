#include "Kx2ColorManager.h"

#include "UserConfigMgr.h"
#include "eColorManager.h"
#include "rtColor.h"

TKx2ColorManager& TKx2ColorManager::GetInstance() {
    static TKx2ColorManager manager;
    return manager;
}

TKx2ColorManager::TKx2ColorManager() {
    InitializeColor();
}

void TKx2ColorManager::InitializeColor() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString section = store.GetStrValue("Preference", "Color");
    auto color = [&](const char* key) { return store.GetColorValue(section, QString::fromLatin1(key)); };
    auto colorOr = [&](const char* key, rt::TColor fallback) {
        return store.GetStrValue(section, QString::fromLatin1(key)).isEmpty() ? fallback
                                                                              : color(key);
    };
    Fennick::TeColorManager& table = *Fennick::TeColorManager::GetInstance();
    table.BackColor = color("BackColor");
    table.TitleFontColor = color("TitleFontColor");
    table.TitleBackColor = color("TitleBackColor");
    table.DataColor = color("DataColor");
    table.IDataColor = color("IDataColor");
    table.ButtonBackColor = color("ButtonBackColor");
    table.ButtonFontColor = color("ButtonFontColor");
    table.LabelFontColor = color("LabelFontColor");
    table.GridBackColor = color("GridBackColor");
    table.NormalInputBackColor = color("NormalInputBackColor");
    // Entry fields show the scheme's data colour on these; a scheme that names neither would
    // leave black text on black fields, so they fall back to the window's colour.
    table.coEntryInactiveBground = colorOr("coEntryInactiveBground", rt::clWindow);
    table.coBorderColor = color("coBorderColor");
    table.coArrowColor = color("coArrowColor");
    table.coVertLineColor = color("coVertLineColor");
    table.coHorzLineColor = color("coHorzLineColor");
    table.coActiveTabColor = color("coActiveTabColor");
    table.coTabColor = color("coTabColor");
    table.coCheckTickColor = color("coCheckTickColor");
    table.coCheckBackColor = color("coCheckBackColor");
    table.coActiveCaptionFontColor = color("coActiveCaptionFontColor");
    table.coInactiveCaptionFontColor = color("coInactiveCaptionFontColor");
    // Embedded buttons look like ordinary buttons unless the scheme says otherwise.
    table.coEmbeddedBtnBackColor = colorOr("coEmbeddedBtnBackColor", table.ButtonBackColor);
    table.coEmbeddedBtnFontColor = colorOr("coEmbeddedBtnFontColor", table.ButtonFontColor);
    table.coEntryActiveBground = colorOr("coEntryActiveBground", rt::clWindow);
    table.EntryBackColor = table.coEntryInactiveBground;
    table.coStatusBarColor = color("coStatusBarColor");
    table.CustomPaintOn = store.IsCustomizeCompent();
}

void TKx2ColorManager::UpdateColor() {
    InitializeColor();
    Fennick::TeColorManager::GetInstance()->DispatchColorUpdated(this);
}

QPalette TKx2ColorManager::SchemePalette(QPalette palette) {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString section = store.GetStrValue("Preference", "Color");
    const struct {
        QPalette::ColorRole role;
        const char* key;
        rt::TColor fallback;
    } roles[] = {
        {QPalette::Window, "BackColor", rt::clBtnFace},
        {QPalette::WindowText, "LabelFontColor", rt::clWindowText},
        {QPalette::Button, "ButtonBackColor", rt::clBtnFace},
        {QPalette::ButtonText, "ButtonFontColor", rt::clWindowText},
        {QPalette::Base, "NormalInputBackColor", rt::clWindow},
        {QPalette::Text, "DataColor", rt::clWindowText},
    };
    for (const auto& r : roles) {
        const QColor colour =
            rt::toQColor(store.GetColorValueDef(section, QString::fromLatin1(r.key), r.fallback));
        palette.setColor(QPalette::Active, r.role, colour);
        palette.setColor(QPalette::Inactive, r.role, colour);
    }
    return palette;
}
