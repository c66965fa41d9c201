#pragma once

// What the units of the preference dialog share: the store, the session's rights and the
// save rules every page follows. Only the dialog's own units include it.

#include "Kx2PreferenceLists.h"

#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

class TUserConfigMgr;

namespace userpref {

inline const QString kPreference = QStringLiteral("Preference");
inline const QString kClientApp = QStringLiteral("CLIENT APP");

TUserConfigMgr& store();
QString pref(const QString& key);
bool entitled(const QString& code);
int connectionMode();
void fire(const std::function<void()>& event);
// A CLIENT APP switch that is on only when its value starts with "Y" or "y".
bool ySwitch(const QString& key);
// A CLIENT APP switch that is on unless its value starts with "N" or "n".
bool nSwitch(const QString& key);

// A flag and value pair: a ticked box writes its flag every time and the value when it
// differs; an unticked box writes only when it switches a stored "on" off, putting the reset
// value back.
void savePair(const QCheckBox* box, const QString& flagKey, const QString& valueKey,
              const QString& value, const QString& resetValue, bool& changed,
              Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive);
// A flag written when its box differs from the stored value. A box the user cannot change
// (disabled for lack of a right or a mode) keeps the stored value.
void saveFlag(const QCheckBox* box, const char* key, bool& changed);
// A flag written when its box differs, whether or not the user could change it.
void saveShownFlag(const QCheckBox* box, const char* key, bool& changed);
void fillFixed(QComboBox* box, const QStringList& items);
const preflists::TPrefValueList& valueList(QComboBox* box);

// A page that scrolls upwards when it is taller than the dialog: the scroll area (named as the
// page) and the column its groups go in.
QScrollArea* scrollPage(QWidget* parent, const char* name, QVBoxLayout*& column);
// One of the small arrows that expand or collapse a panel.
QToolButton* arrowButton(QWidget* parent, const char* name, Qt::ArrowType arrow);

}  // namespace userpref
