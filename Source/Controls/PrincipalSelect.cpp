#include "PrincipalSelect.h"

#include "EntrySettings.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"

#include <QCoreApplication>

namespace {

// Read in the user's language each time the list is filled (a ticket refills it on every
// work-mode change). The texts have ids of their own: "Client" or "Hedge" here is a capacity,
// not the word as other views use it.
QString choiceText(const char* english) {
    return TResourceMan::GetInstance().GetOwnCaption(
        "Principal", english, TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

}  // namespace

TPrincipalSelect::TPrincipalSelect(QWidget* owner) : Fennick::TColorCombobox(owner) {
    SetColor(EntrySettings::entryColour(false));
    TPrincipalSelect::ApplyWorkMode();
}

QString TPrincipalSelect::prompt() const {
    return m_labelMode ? choiceText("Select Principal") : choiceText("Not Specify");
}

void TPrincipalSelect::ApplyWorkMode() {
    const int index = currentIndex();
    const bool blocked = blockSignals(true);
    clear();
    addItem(prompt());
    addItem(choiceText("Client"));
    addItem(choiceText("House"));
    if (m_workType == 0)
        addItem(choiceText("RT"));
    // A new list (no choice yet) starts on its prompt rather than blank.
    setCurrentIndex(index >= 0 && index < count() ? index : 0);
    blockSignals(blocked);
}

void TPrincipalSelect::SetLabelMode(int mode) {
    m_labelMode = mode;
    ApplyWorkMode();
}

void TPrincipalSelect::SetWorkType(int type) {
    m_workType = type;
    ApplyWorkMode();
}

int TPrincipalSelect::Value() const {
    switch (currentIndex()) {
        case 1:
            return 11;
        case 2:
            return 12;
        case 3:
            return 13;
        default:
            return 0;
    }
}

void TPrincipalSelect::SetValue(int code) {
    if (code == 11)
        setCurrentIndex(1);
    else if (code == 12)
        setCurrentIndex(2);
    else if (code == 13 && count() > 3)
        setCurrentIndex(3);
    else
        setCurrentIndex(0);
}

void TPrincipalSelect::focusInEvent(QFocusEvent* event) {
    SetColor(EntrySettings::entryColour(true));
    Fennick::TColorCombobox::focusInEvent(event);
}

void TPrincipalSelect::focusOutEvent(QFocusEvent* event) {
    SetColor(EntrySettings::entryColour(false));
    Fennick::TColorCombobox::focusOutEvent(event);
}

TPrincipalSelectCFFE::TPrincipalSelectCFFE(QWidget* owner) : TPrincipalSelect(owner) {
    TPrincipalSelectCFFE::ApplyWorkMode();
}

void TPrincipalSelectCFFE::ApplyWorkMode() {
    const int index = currentIndex();
    const bool blocked = blockSignals(true);
    clear();
    addItem(prompt());
    addItem(choiceText("Speculation"));
    addItem(choiceText("Arbitrage"));
    addItem(choiceText("Hedge"));
    // A new list (no choice yet) starts on its prompt rather than blank.
    setCurrentIndex(index >= 0 && index < count() ? index : 0);
    blockSignals(blocked);
}

void TPrincipalSelectCFFE::SetLabelMode(int mode) {
    m_labelMode = mode;
    ApplyWorkMode();
}

int TPrincipalSelectCFFE::Value() const {
    const int index = currentIndex();
    return index >= 1 && index <= 3 ? index : 0;
}

void TPrincipalSelectCFFE::SetValue(int code) {
    setCurrentIndex(code >= 1 && code <= 3 ? code : 0);
}
