#include "OpenCloseSelect.h"

#include "EntrySettings.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtStringList.h"

#include <QCoreApplication>

namespace {

// The choices read the user's language each time the list is filled: the exchange list
// refills it on every symbol change, after a language switch too. Their texts have ids of
// their own, as "Close" of a position is not the "Close" of a window.
QString choiceText(const char* english) {
    return TResourceMan::GetInstance().GetOwnCaption(
        "OpenClose", english, TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

}  // namespace

TOpenCloseSelect::TOpenCloseSelect(QWidget* owner) : Fennick::TColorCombobox(owner) {
    for (const QString& market :
         rt::splitCommaText(EntrySettings::clientApp(QStringLiteral("CloseTodayMarket")))) {
        if (!market.trimmed().isEmpty())
            m_closeTodayMarkets << market.trimmed();
    }
    if (!m_closeTodayMarkets.contains(QStringLiteral("SHFE")))
        m_closeTodayMarkets << QStringLiteral("SHFE");
    SetColor(EntrySettings::entryColour(false));
    SetLabelMode(0);
}

void TOpenCloseSelect::addOnce(const QString& text) {
    if (findText(text) < 0)
        addItem(text);
}

void TOpenCloseSelect::SetLabelMode(int mode) {
    m_labelMode = mode;
    const int index = currentIndex();
    const bool blocked = blockSignals(true);
    clear();
    if (m_labelMode == 0)
        addItem(choiceText("Not Specify"));
    addItem(choiceText("Open"));
    addItem(choiceText("Close"));
    setCurrentIndex(index >= 0 && index < count() ? index : 0);
    blockSignals(blocked);
}

void TOpenCloseSelect::SetExchange(const QString& exchange) {
    if (!parentWidget())
        return;
    const int index = currentIndex();
    const bool blocked = blockSignals(true);
    clear();
    if (m_labelMode == 0)
        addOnce(choiceText("Not Specify"));
    addOnce(choiceText("Open"));
    addOnce(choiceText("Close"));
    if (!exchange.isEmpty() && m_closeTodayMarkets.contains(exchange))
        addOnce(choiceText("Close Today"));
    setCurrentIndex(index >= 0 && index < count() ? index : 0);
    blockSignals(blocked);
}

int TOpenCloseSelect::Value() const {
    int position = currentIndex();
    if (position < 0)
        return 0;
    if (m_labelMode != 0)
        position += 1;
    switch (position) {
        case 1:
            return 1;
        case 2:
            return 2;
        case 3:
            return 4;
        default:
            return 0;
    }
}

void TOpenCloseSelect::SetValue(int code) {
    const int offset = m_labelMode != 0 ? 1 : 0;
    if (code == 1)
        setCurrentIndex(1 - offset);
    else if (code == 2)
        setCurrentIndex(2 - offset);
    else if (code == 4) {
        if (count() > 3 - offset)
            setCurrentIndex(3 - offset);
    } else
        setCurrentIndex(0);
}

void TOpenCloseSelect::focusInEvent(QFocusEvent* event) {
    SetColor(EntrySettings::entryColour(true));
    Fennick::TColorCombobox::focusInEvent(event);
}

void TOpenCloseSelect::focusOutEvent(QFocusEvent* event) {
    SetColor(EntrySettings::entryColour(false));
    Fennick::TColorCombobox::focusOutEvent(event);
}
