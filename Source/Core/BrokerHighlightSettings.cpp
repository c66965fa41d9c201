/*
 * Turns the single stored broker group into a list of one with a matching colour list of one,
 * reading and writing only the store it is given. A second run finds the list filled and leaves it
 * alone.
 */
#include "BrokerHighlightSettings.h"

#include "UserConfigMgr.h"
#include "rtStringList.h"

void MigrateBrokerHighlightSettings(TUserConfigMgr& store) {
    const QString pref = QStringLiteral("Preference");
    const QString scheme = store.GetStrValue(pref, QStringLiteral("Color"));
    const QString colorKey = QStringLiteral("coSpecialBrokerColor");
    const bool checked = store.GetBooleanValue(pref, QStringLiteral("SpecBrokerChecked"));
    const QString single = store.GetStrValue(pref, QStringLiteral("SpecialBroker"));
    // With highlighting on, an existing list wins: neither branch runs and the old keys stay as
    // they are.
    if (checked && store.GetStrValue(pref, QStringLiteral("DetailSpecialBroker")).isEmpty() &&
        !single.isEmpty()) {
        // Without a scheme there is no section to look in; that and an empty colour both end in
        // the default, so group and colour lists keep equal length.
        QString color = scheme.isEmpty() ? QString() : store.GetStrValue(scheme, colorKey);
        if (color.isEmpty())
            color = QStringLiteral("$00000000");
        store.StoreIniValue(pref, QStringLiteral("DetailSpecialBroker"), rt::joinCommaText({single}));
        store.StoreIniValue(pref, QStringLiteral("SpecialBroker"), QString());
        store.StoreIniValue(pref, QStringLiteral("DetailSpecialBrokerColor"),
                            rt::joinCommaText({color}));
        if (!scheme.isEmpty())
            store.StoreIniValue(scheme, colorKey, QString());
    } else if (!checked) {
        store.StoreIniValue(pref, QStringLiteral("SpecialBroker"), QString());
        if (!scheme.isEmpty())
            store.StoreIniValue(scheme, colorKey, QString());
    }
}
