/*
 * Paints the list in the entry colour that matches its focus state, unfocused at first, setting it
 * before the base class handles each focus event.
 */
#include "KX2ComboBox.h"

#include "EntrySettings.h"

TKX2ComboBox::TKX2ComboBox(QWidget* owner) : Fennick::TColorCombobox(owner) {
    setEditable(false);
    SetColor(EntrySettings::entryColour(false));
}

void TKX2ComboBox::focusInEvent(QFocusEvent* event) {
    SetColor(EntrySettings::entryColour(true));
    Fennick::TColorCombobox::focusInEvent(event);
}

void TKX2ComboBox::focusOutEvent(QFocusEvent* event) {
    SetColor(EntrySettings::entryColour(false));
    Fennick::TColorCombobox::focusOutEvent(event);
}
