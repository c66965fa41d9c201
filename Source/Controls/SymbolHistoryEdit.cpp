/*
 * Implements an editable combo box for symbols whose list comes from one history shared between
 * fields. Leaving the field, or Enter with EnterCommits on, runs DoExit, which normalises the
 * text, moves it to the front of the history and reports it through OnSymbolExit and OnExit. A
 * change of the history is broadcast through the shared notifier, and the listening fields, the
 * sender included, rebuild their lists from it. An owner can put other items in the list until the
 * next broadcast.
 */
#include "SymbolHistoryEdit.h"

#include "EntryRefusal.h"
#include "EntrySettings.h"
#include "zubFormat.h"
#include "zubsymbolmap.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

struct SymbolHistory {
    QStringList list;
    TChangeNotifier notifier;
};

// Never freed: fields of windows that close at exit may still unregister from it.
SymbolHistory*& history() {
    // Returned by reference so that InitSymbolHistory can fill the pointer in.
    static SymbolHistory* shared = nullptr;
    return shared;
}

}  // namespace

void InitSymbolHistory() {
    // Repeated calls do nothing, and both accessors call this first, so a field may be built
    // before the program has set the history up.
    if (!history())
        history() = new SymbolHistory;
}

QStringList& SymbolHistoryList() {
    InitSymbolHistory();
    return history()->list;
}

TChangeNotifier& SymbolHistoryNotifier() {
    InitSymbolHistory();
    return history()->notifier;
}

TSymbolHistoryEdit::TSymbolHistoryEdit(QWidget* owner) : Fennick::TColorCombobox(owner) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(5);
    const QString shown = EntrySettings::clientApp(QStringLiteral("ShowSymbolHistory"));
    // Only a value that begins with N or n turns the history off; other text leaves it on.
    m_historyShown = !(shown.startsWith(u'N') || shown.startsWith(u'n'));
    if (!m_historyShown)
        SetHistoryEnable(false);
    if (QLineEdit* edit = lineEdit()) {
        // Judged first, so a refused paste is undone before it is upper-cased.
        EntryRefusal::Guard(edit, EntryRefusal::Kind::Symbol);
        // textEdited comes from the user's edits and not from setText, so the handler does not
        // call itself.
        connect(edit, &QLineEdit::textEdited, this, [edit](const QString& text) {
            if (!EntryRefusal::IsSymbolText(text))
                return;
            if (text != text.toUpper()) {
                // setText moves the caret to the end, which would disturb typing in the middle of
                // a symbol.
                const int at = edit->cursorPosition();
                edit->setText(text.toUpper());
                edit->setCursorPosition(at);
            }
        });
    }
    SetColor(EntrySettings::entryColour(false));
    m_historyHandle = SymbolHistoryNotifier().Listen(
        [this](TObjectRef event, TObjectRef) { SymbolListUpdate(event); }, this);
}

TSymbolHistoryEdit::~TSymbolHistoryEdit() = default;

void TSymbolHistoryEdit::setSymbol(const QString& text) {
    setEditText(text);
}

QString TSymbolHistoryEdit::IsValidSymbol(const QString& text) const {
    // In global market mode only Hong Kong symbols are converted, told by exchange or suffix;
    // outside it each text is.
    if (!GlobalMarketMode || m_exchange == QLatin1String("SEHK") || m_suffix == QLatin1String("HK"))
        return Convertsymbol(text);
    return text;
}

QString TSymbolHistoryEdit::getsym() const {
    return IsValidSymbol(currentText());
}

QString TSymbolHistoryEdit::getSymbolText() const {
    const QString text = currentText();
    // With the suffix HK, "5" reads as "5.HK", while a text that already has a point stays as it
    // is.
    if (!m_suffix.trimmed().isEmpty() && !text.isEmpty() && !text.contains(u'.'))
        return text + u'.' + m_suffix;
    return text;
}

void TSymbolHistoryEdit::setExchagneSuffix(const QString& suffix) {
    // An empty suffix is kept as one space, which the trim in getSymbolText treats as none.
    m_suffix = suffix.isEmpty() ? QStringLiteral(" ") : suffix;
}

void TSymbolHistoryEdit::SetHistoryEnable(bool on) {
    m_historyShown = on;
    if (!on) {
        // The simple style: a plain field without a list.
        m_simple = true;
        clear();
    }
}

void TSymbolHistoryEdit::ClearView() {
    clear();
    setEditText(QString());
}

void TSymbolHistoryEdit::DoExit() {
    SetColor(EntrySettings::entryColour(false));
    // Normalised before the converter looks the symbol up, and once more below because the
    // converter may answer with another symbol.
    QString symbol = IsValidSymbol(getSymbolText());
    if (TConvertSymbolMgr* converter = TConvertSymbolMgr::SymbolMapCtrl())
        symbol = converter->GetSymbol(symbol);
    symbol = IsValidSymbol(symbol);
    setEditText(symbol);
    // The broadcast rebuilds this field's list too, but SetDropDownItems puts the text back, so
    // OnSymbolExit reads the symbol just set.
    AddHistory(symbol);
    if (OnSymbolExit)
        OnSymbolExit(this, getSymbolText());
    if (OnExit)
        OnExit(this);
}

void TSymbolHistoryEdit::AddHistory(const QString& symbol) {
    if (m_simple || !m_historyShown || symbol.isEmpty())
        return;
    QStringList& list = SymbolHistoryList();
    const int at = list.indexOf(symbol);
    // Already in front: nothing changes, so no field has to rebuild its list.
    if (at == 0)
        return;
    // A known symbol is moved, not doubled. With MaxHistory 10 and ten entries, a new symbol
    // pushes out the tenth and the list stays at ten.
    if (at > 0)
        list.removeAt(at);
    else if (list.size() >= MaxHistory && list.size() > 1)
        list.removeLast();
    list.prepend(symbol);
    SymbolHistoryNotifier().FireEvent(&list);
}

void TSymbolHistoryEdit::SetDropDownItems(const QStringList& items) {
    const QString text = currentText();
    // Clearing and refilling changes the index and the text; listeners must not take those steps
    // for a choice by the user. The former blocking state is put back afterwards.
    const bool blocked = blockSignals(true);
    clear();
    addItems(items);
    setEditText(text);
    blockSignals(blocked);
    // A list that arrives while the drop-down is open: the open list takes its new length.
    // (Asking for the view makes the drop-down's window: only a field that opened it asks.)
    if (m_popupShown && view()->isVisible())
        Fennick::TColorCombobox::showPopup();
}

void TSymbolHistoryEdit::showPopup() {
    if (OnDropDown)
        OnDropDown(this);
    Fennick::TColorCombobox::showPopup();
    // Set last, so that items replaced by OnDropDown during a first opening do not open the list
    // from within SetDropDownItems.
    m_popupShown = true;
}

void TSymbolHistoryEdit::hidePopup() {
    m_popupShown = false;
    Fennick::TColorCombobox::hidePopup();
}

void TSymbolHistoryEdit::SymbolListUpdate(TObjectRef event) {
    // Events that carry no string list are ignored, and a plain field stays without items.
    if (!event.as<QStringList>() || m_simple)
        return;
    SetDropDownItems(SymbolHistoryList());
}

void TSymbolHistoryEdit::showEvent(QShowEvent* event) {
    // Broadcasts come only with a change, so a field made after the last one takes the existing
    // history when it is first shown.
    if (!m_simple && count() == 0 && !SymbolHistoryList().isEmpty()) {
        const QString text = currentText();
        addItems(SymbolHistoryList());
        setEditText(text);
    }
    Fennick::TColorCombobox::showEvent(event);
}

void TSymbolHistoryEdit::focusInEvent(QFocusEvent* event) {
    SetColor(EntrySettings::entryColour(true));
    Fennick::TColorCombobox::focusInEvent(event);
    // Done after the base class handled the focus, so that typing replaces the old symbol.
    if (QLineEdit* edit = lineEdit())
        edit->selectAll();
}

void TSymbolHistoryEdit::focusOutEvent(QFocusEvent* event) {
    Fennick::TColorCombobox::focusOutEvent(event);
    // Opening the own list moves the focus into it; that is no leaving. The list first takes
    // the keyboard as a pop-up and then, opened by the mouse, the focus itself: its window is
    // a child of this box.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    for (const QWidget* now = QApplication::focusWidget(); now; now = now->parentWidget())
        if (now == this)
            return;
    DoExit();
}

void TSymbolHistoryEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (EnterCommits) {
            DoExit();
            focusNextChild();
        }
        return;
    }
    Fennick::TColorCombobox::keyPressEvent(event);
}
