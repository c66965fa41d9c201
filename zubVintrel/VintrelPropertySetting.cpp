/*
 * Maps three language numbers to Windows locale ids; a failed load keeps the present module.
 */
#include "VintrelPropertySetting.h"

void TVintrelPropertySetting::ChangeLanguage(int language) {
    switch (language) {
    case 1: VintrelLoadNewResourceModule(2057); break;
    case 2: VintrelLoadNewResourceModule(3076); break;
    case 3: VintrelLoadNewResourceModule(2052); break;
    default: break;
    }
}
