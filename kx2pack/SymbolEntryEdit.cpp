/*
 * Turns what the user types into a symbol when the focus leaves. Gaining focus paints the active
 * colour and selects the text; losing it runs the text through getSymbolText, IsValidSymbol and
 * the symbol map, shows the result and passes it to OnSymbolEnter. The inherited combo box holds
 * the exchange suffixes and starts hidden with no width.
 */
#include "SymbolEntryEdit.h"

#include "UserConfigMgr.h"
#include "rtColor.h"
#include "zubsymbolmap.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QTimer>

TSymbolEntryEdit::TSymbolEntryEdit(QWidget* parent) : TComboEdit(parent) {
    setComboVisible(false);
    setComboWidth(0);
    // Letters show in upper case as they are typed.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const QString upper = typed.toUpper();
        if (upper != typed) {
            const int cursor = cursorPosition();
            // setText does not emit textEdited, so this handler is not re-entered, but it moves
            // the cursor to the end; without the restore, typing in mid-text would jump.
            setText(upper);
            setCursorPosition(cursor);
        }
    });
}

// Padding needs the whole text to be a number: "5" becomes "00005", while "ABC" and an empty text
// come back unchanged. Longer numbers are not cut.
QString TSymbolEntryEdit::IsValidSymbol(const QString& text) const {
    if (m_suffixMode && m_exchange != QLatin1String("SEHK") &&
        getExchangeSuffix() != QLatin1String("HK"))
        return text;
    bool numeric = false;
    text.toLongLong(&numeric, 10);
    return numeric ? text.rightJustified(5, u'0') : text;
}

void TSymbolEntryEdit::selectSuffix(const QString& suffix) {
    const int index = combo()->findText(suffix);
    // A suffix the list lacks keeps the current selection.
    if (index >= 0)
        combo()->setCurrentIndex(index);
}

void TSymbolEntryEdit::setSymbol(const QString& text) {
    const qsizetype dot = text.indexOf(u'.');
    if (m_suffixMode && dot >= 0)
        selectSuffix(text.mid(dot + 1).toUpper());
    setText(text);
}

// Unlike setSymbol, this shows only the part before the dot: "00005.HK" shows "00005" and selects
// HK, and a value with no dot empties the edit.
void TSymbolEntryEdit::settext(const QString& value) {
    const qsizetype dot = value.indexOf(u'.');
    setText(dot < 0 ? QString() : value.left(dot));
    if (dot >= 0)
        selectSuffix(value.mid(dot + 1).toUpper());
}

QString TSymbolEntryEdit::getSymbolText() const {
    const QString suffix = getExchangeSuffix();
    // A text that already has a dot keeps its own suffix and gets no second one.
    if (!suffix.isEmpty() && !text().contains(u'.'))
        return text() + u'.' + suffix;
    return text();
}

void TSymbolEntryEdit::setExchagneSuffix(const QString& suffix) {
    m_suffix = suffix.isEmpty() ? QStringLiteral(" ") : suffix;
    // The suffix must be in the list before selectSuffix, which ignores unknown ones; the search
    // keeps repeated calls from adding duplicates.
    if (combo()->findText(m_suffix) < 0)
        combo()->addItem(m_suffix);
    selectSuffix(m_suffix);
}

// The user's entry colour of the chosen scheme; a scheme without it leaves the colours as
// they are, never black on black.
void TSymbolEntryEdit::paintEntry(const char* colourName) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    const QString name = QString::fromLatin1(colourName);
    if (scheme.isEmpty() || store.GetStrValue(scheme, name).isEmpty())
        return;
    const QColor colour = rt::toQColor(store.GetColorValue(scheme, name));
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(combo())}) {
        QPalette p = w->palette();
        // Both roles are set because a line edit fills with Base, while a combo box that is not
        // editable is usually drawn with Button.
        p.setColor(QPalette::Base, colour);
        p.setColor(QPalette::Button, colour);
        w->setPalette(p);
    }
}

void TSymbolEntryEdit::CMEnter() {
    paintEntry("coEntryActiveBground");
    // After the focus change's own handling, which places the cursor.
    QTimer::singleShot(0, this, [this] { selectAll(); });
}

void TSymbolEntryEdit::CMExit() {
    paintEntry("coEntryInactiveBground");
    QString symbol = IsValidSymbol(getSymbolText());
    if (TConvertSymbolMgr* convert = TConvertSymbolMgr::SymbolMapCtrl();
        convert && convert->HasConversion())
        symbol = convert->GetSymbol(symbol);
    // The edit is updated before the callback, and getSymbolText is read again, so the listener
    // gets the converted symbol, with the suffix added if the conversion left no dot.
    setText(symbol);
    if (OnSymbolEnter)
        OnSymbolEnter(this, getSymbolText());
}

void TSymbolEntryEdit::focusInEvent(QFocusEvent* event) {
    TComboEdit::focusInEvent(event);
    CMEnter();
}

void TSymbolEntryEdit::focusOutEvent(QFocusEvent* event) {
    TComboEdit::focusOutEvent(event);
    CMExit();
}

void TSymbolEntryEdit::keyPressEvent(QKeyEvent* event) {
    // Enter does not run CMExit; the symbol is handed over when focus leaves.
    if (isEnter(event)) {
        event->accept();
        return;
    }
    TComboEdit::keyPressEvent(event);
}
