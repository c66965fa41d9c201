/*
 * Reads, clamps, steps and formats order quantities, and offers them in two Qt boxes: a line edit
 * of its own and a composite that wraps an inner edit. The arithmetic, preset captions and
 * shortcut map sit in a rules object that touches the text only through its text and setText
 * callbacks, so both boxes set those before using it. A key press is tried as a multiplier or
 * preset first and tested as a character afterwards; arrow keys, spin buttons and the repeat timer
 * all end in the same step. On focus loss the text is rewritten in clamped, formatted form. A
 * notification on the order entry preference channel reloads the presets and the repeat timer.
 */
#include "QuantityEdit.h"

#include "EntryRefusal.h"
#include "EntrySettings.h"
#include "FennickSet.h"
#include "Formatter.h"
#include "Kx2EventMgr.h"
#include "UserConfigMgr.h"
#include "eButton.h"

#include "rtAction.h"
#include "rtClock.h"
#include "rtSysUtils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <climits>
#include <cmath>
#include <limits>

namespace {

// Press-and-hold: a timer on the settable clock while QtyEdtAutoInc is on.
void updateRepeatTimer(std::unique_ptr<rt::ClockTimer>& timer, std::function<void()> tick) {
    EntrySettings::updateRepeatTimer(timer, QStringLiteral("QtyEdtAutoInc"),
                                     QStringLiteral("QtyEdtAutoIncInterval"), std::move(tick));
}

}  // namespace

// Reads a button caption as a count: "1,500" gives 1500, "5k" 5000 and "2M" 2000000. The suffixes
// are tried only when there is no comma, so a caption with both a comma and a K is not shortened
// and has to parse as it stands. On failure the caller's quantity is left untouched.
bool ParsePresetQuantity(const QString& caption, int& quantity) {
    QString text = caption.trimmed().toUpper();
    // This exit also protects the suffix tests: on empty text indexOf and size() - 1 are both -1,
    // which would pass for a trailing K.
    if (text.isEmpty())
        return false;
    qint64 factor = 1;
    if (text.contains(u',')) {
        text.remove(u',');
    } else if (text.indexOf(u'K') == text.size() - 1) {
        text.chop(1);
        factor = 1000;
    } else if (text.indexOf(u'M') == text.size() - 1) {
        text.chop(1);
        factor = 1000000;
    }
    int number = 0;
    if (!rt::TryStrToInt(text, number))
        return false;
    // The product is taken in 64 bits so the range test sees the true figure: "3000M" comes to
    // 3000000000 and is refused instead of wrapping.
    const qint64 result = qint64(number) * factor;
    if (result > INT_MAX || result < INT_MIN)
        return false;
    quantity = int(result);
    return true;
}

// --- rules ---

int TQuantityRules::GetValue() const {
    // Grouping commas and blanks are the edit's own; anything else, or digits that do not
    // fit, is no quantity at all. Reading such a text as 0 (or as its digits alone) put an
    // order on the wire that the user never typed.
    // Read at every order a ticket builds: the digits summed as they come, no text made.
    qint64 value = 0;
    // Without DigitsPastPoint the first point ends the whole part, so "12.5" reads as 12 and a
    // second point makes the text unreadable. With it points are merely skipped and the digits run
    // on, so the same text reads as 125.
    bool pastPoint = false;
    for (QChar c : text ? text() : QString()) {
        if (c == u'.' && (DigitsPastPoint || !pastPoint)) {
            pastPoint = !DigitsPastPoint;
            continue;
        }
        if (c >= u'0' && c <= u'9') {
            // Past the largest quantity it stays past it, however many digits follow.
            if (!pastPoint && value <= std::numeric_limits<int>::max())
                value = value * 10 + (c.unicode() - u'0');
        } else if (c != u',' && !c.isSpace()) {
            return -1;
        }
    }
    // Empty text, or no text callback, arrives here as 0; 2147483648 arrives one past the limit
    // and becomes -1, the same answer as for a foreign character.
    return value <= std::numeric_limits<int>::max() ? int(value) : -1;
}

// -1 is the one negative result GetValue can give, since a minus sign is itself a foreign
// character, so the sign alone tells the two cases apart.
bool TQuantityRules::Readable() const {
    return GetValue() >= 0;
}

// More lenient than GetValue: characters other than ASCII digits and points are dropped, not
// refused. The leading "0" lets empty text read as 0 and ".5" as 0.5; what still does not parse,
// such as two points, gives 0.
double TQuantityRules::GetDoubleValue() const {
    QString kept = QStringLiteral("0");
    for (QChar c : text ? text() : QString()) {
        if ((c.isDigit() && c.unicode() < 128) || c == u'.')
            kept += c;
    }
    double value = 0;
    if (!rt::TryStrToFloat(kept, value))
        return 0;
    return value;
}

// The detour through double loses nothing, as a double holds every int exactly.
int TQuantityRules::CheckValue(int value) const {
    return int(CheckValue(double(value)));
}

// The lot cap comes first: MaxLotCount 10 with LotSize 100 limits the value to 1000, and a LotSize
// below 1 counts as 1. The range follows, so a MinValue above the cap wins. Equal MinValue and
// MaxValue mean no range is set.
double TQuantityRules::CheckValue(double value) const {
    if (MaxLotCount > 0)
        value = std::min(value, double(MaxLotCount) * std::max(1, LotSize));
    if (MinValue == MaxValue)
        return value;
    return value < MinValue ? MinValue : (value > MaxValue ? MaxValue : value);
}

// Clamps before formatting, so stepping, multiplying and presets need no range check of their own.
void TQuantityRules::SetValue(int value) {
    if (setText)
        setText(rt::FormatFloat(ValueMask, CheckValue(value)));
}

// The value is cut to FractionDecimal places before clamping and formatting; the grouping commas
// have to go before the cut text is read back as a number.
void TQuantityRules::SetDoubleValue(double value) {
    const double cut = rt::StrToFloatDef(
        TFormatter::FormatTruncated(qMax(0, FractionDecimal), value).remove(u','), 0);
    // FractionDecimal 3 gives "#,##0.###"; the # places leave out trailing zeros.
    const QString mask = FractionDecimal > 0
                             ? QStringLiteral("#,##0.") + QString(FractionDecimal, u'#')
                             : QStringLiteral("#,##0");
    if (setText)
        setText(rt::FormatFloat(mask, CheckValue(cut)));
}

// A positive FractionIncrement selects plain adding and subtracting. Otherwise the value snaps to
// lot multiples: with LotSize 100, 250 goes up to 300 or down to 200, while 300 goes to 400 or
// 200. Stepping down from 0 or from unreadable text (-1) gives 0.
void TQuantityRules::Step(bool up) {
    if (FractionIncrement > 0) {
        const double v = GetDoubleValue();
        SetDoubleValue(up ? v + FractionIncrement : (v > 0 ? v - FractionIncrement : 0));
        return;
    }
    // 64-bit sums keep a step up near INT_MAX from overflowing; the bound at the end brings the
    // result back into int before SetValue clamps it further.
    const qint64 v = GetValue();
    const qint64 lot = qMax(1, LotSize);
    qint64 next;
    if (up)
        next = v % lot == 0 ? v + lot : (v / lot + 1) * lot;
    else
        next = v <= 0 ? 0 : (v % lot == 0 ? v - lot : (v / lot) * lot);
    SetValue(int(qBound(qint64(INT_MIN), next, qint64(INT_MAX))));
}

// Handles K and Space as times 1000 and M as times 1000000, so 5 becomes 5000 or 5000000. True
// means the key was taken as a multiplier, which the boxes use to avoid refusing it as a bad
// character.
bool TQuantityRules::Multiply(int key) {
    if (!MultiplierKeys || (key != Qt::Key_K && key != Qt::Key_M && key != Qt::Key_Space))
        return false;
    // Nothing (or nought) typed yet is nothing to multiply: the key is a stray one (a blank
    // before the figure), refused as any other, not a "0" the figure typed next runs into
    // ("0100").
    int v = GetValue();
    if (v <= 0)
        return false;
    // 2147483 is the largest figure that still fits an int after times 1000 (2147483000). Above it
    // the text stays as it is, yet the key still counts as handled.
    if (v <= 2147483) {
        v *= 1000;
        if (key == Qt::Key_M && v <= 2147483)
            v *= 1000;
        SetValue(v);
    }
    return true;
}

// Looks up the caption stored for a tag and turns it into a quantity. An unknown tag, or a caption
// that is blank or does not parse, falls back to the current reading. Should a tag occur twice,
// the last line wins.
int TQuantityRules::GetQtyMapValue(const QString& tag) const {
    QString preset;
    for (const QString& line : PresetTexts) {
        if (line.section(u'=', 0, 0) == tag)
            preset = line.section(u'=', 1);
    }
    const int current = GetValue();
    int quantity = 0;
    if (preset.isEmpty() || !ParsePresetQuantity(preset, quantity))
        return current;
    // With PerSizeChecked the caption counts lots: "5" at LotSize 100 gives 500. The product is
    // formed in 64 bits, and one that does not fit an int leaves the current quantity.
    if (PerSizeChecked) {
        const qint64 scaled = qint64(quantity) * LotSize;
        if (scaled > INT_MAX || scaled < INT_MIN)
            return current;
        quantity = int(scaled);
    }
    return quantity;
}

// Keeps lines of the form key name, '=', tag, with at most one key per tag and one tag per key.
// Tags outside 1501 to 1510 are ignored.
void TQuantityRules::SetShortcutMap(const QString& tag, rt::TShortCut shortcut, bool assign) {
    int number = 0;
    if (!rt::TryStrToInt(tag, number) || number < 1501 || number > 1510)
        return;
    if (!ShortcutMap)
        ShortcutMap = std::make_unique<QStringList>();
    const QString name = rt::ShortCutToText(shortcut);
    const QString tagText = QString::number(number);
    if (!assign) {
        // Removal goes by key name alone; the tag argument only has to be in range and is not
        // compared with the stored one.
        for (int i = 0; i < ShortcutMap->size(); ++i) {
            if (!name.isEmpty() && ShortcutMap->at(i).section(u'=', 0, 0) == name) {
                ShortcutMap->removeAt(i);
                break;
            }
        }
        return;
    }
    // The tag's former key goes first, so reassigning a preset does not leave it answering to two
    // keys.
    for (int i = 0; i < ShortcutMap->size(); ++i) {
        if (ShortcutMap->at(i).section(u'=', 1) == tagText) {
            ShortcutMap->removeAt(i);
            break;
        }
    }
    // An empty name is how a tag loses its key: the old line is already gone and nothing takes its
    // place.
    if (name.isEmpty())
        return;
    // A key that already belongs to another tag is taken over in place, and that other tag is left
    // without one.
    for (int i = 0; i < ShortcutMap->size(); ++i) {
        if (ShortcutMap->at(i).section(u'=', 0, 0) == name) {
            (*ShortcutMap)[i] = name + u'=' + tagText;
            return;
        }
    }
    ShortcutMap->append(name + u'=' + tagText);
}

// A static hook shared by all rules objects. While it is unset, InitialShortcutMap passes shortcut
// 0 for each tag.
std::function<rt::TShortCut(const QString&)> TQuantityRules::ShortCutOfTag;

// Covers exactly the tags SetShortcutMap accepts. The first call also creates the map, even when
// no tag has a key.
void TQuantityRules::InitialShortcutMap() {
    for (int tag = 1501; tag <= 1510; ++tag) {
        const QString text = QString::number(tag);
        SetShortcutMap(text, ShortCutOfTag ? ShortCutOfTag(text) : rt::TShortCut(0), true);
    }
}

// Caption Btn1 is stored under tag 1501 and Btn10 under 1510, the same tags the shortcut map uses,
// so a key leads to its caption through the tag. The list is rebuilt from scratch each time.
void TQuantityRules::UpdateQtyMap() {
    PresetTexts.clear();
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    for (int i = 1; i <= 10; ++i)
        PresetTexts << QString::number(1500 + i) + u'=' +
                           store.GetStrValue(QStringLiteral("OEBtnCaption"),
                                             QStringLiteral("Btn%1").arg(i));
    PerSizeChecked = EntrySettings::preferenceOn(QStringLiteral("PerSizeChecked"));
}

// Returns the tag of the first stored key that matches the event, or an empty string for none.
QString TQuantityRules::TagOfKey(const QKeyEvent* event) const {
    if (!ShortcutMap)
        return QString();
    const Qt::KeyboardModifiers mods = event->modifiers();
    for (const QString& line : *ShortcutMap) {
        const QKeySequence wanted =
            rt::ShortCutToKeySequence(rt::TextToShortCut(line.section(u'=', 0, 0)));
        if (wanted.isEmpty())
            continue;
        // Only the first chord of a key sequence is compared.
        const QKeyCombination bound = wanted[0];
        const Qt::KeyboardModifiers boundMods = bound.keyboardModifiers();
        // A binding without the keypad modifier ignores it in the event, so a digit bound that way
        // answers on both the main row and the keypad. A binding with it matches the keypad only.
        const Qt::KeyboardModifiers eventMods =
            boundMods & Qt::KeypadModifier ? mods : mods & ~Qt::KeypadModifier;
        if (bound.key() == Qt::Key(event->key()) && boundMods == eventMods)
            return line.section(u'=', 1);
    }
    return QString();
}

// A notification carrying a TDispatchItem changes one key: its text is the tag, value the
// shortcut, and a non-zero shortValue means assign. Any other event reloads all ten. The callback
// captures this, so the rules object must outlive the listening.
TNotifyHandle TQuantityRules::ListenShortcuts(QObject* owner) {
    return TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::UPDATESHORTCUTKEY,
        [this](TObjectRef event, TObjectRef) {
            // A tag text that is no number becomes 0, which SetShortcutMap ignores as out of
            // range.
            if (TDispatchItem* item = event.as<TDispatchItem>())
                SetShortcutMap(QString::number(rt::StrToIntDef(item->text, 0)),
                               rt::TShortCut(item->value), item->shortValue != 0);
            else
                InitialShortcutMap();
        },
        owner);
}

// The multiplier runs before the preset, so for a key that is both, the preset's figure is written
// last. True tells the box that its text may have been replaced and the caret belongs at the end;
// the caller still decides what happens to the event.
bool TQuantityRules::ApplyKey(QKeyEvent* event) {
    bool caretToEnd = Multiply(event->key());
    if (ShortcutMap && PresetKeys) {
        const QString tag = TagOfKey(event);
        if (!tag.isEmpty()) {
            SetValue(GetQtyMapValue(tag));
            caretToEnd = true;
        }
    }
    return caretToEnd;
}

// --- the edit ---

TQuantityEdit::TQuantityEdit(QWidget* owner)
    : QLineEdit(owner),
      m_colourRegistration(this, [this](void* d, void* c) { UpdateColor(d, c); }) {
    setFrame(false);
    // These two callbacks come first because the listeners and reloads set up further down work
    // through m_rules.
    m_rules.text = [this] { return text(); };
    m_rules.setText = [this](const QString& t) { setText(t); };
    m_rules.MultiplierKeys = EntrySettings::clientAppOn(QStringLiteral("EnableQtyShortCut"));
    m_rules.PresetKeys = !EntrySettings::clientAppOn(QStringLiteral("GlobalEntryLockShortCut"));
    m_up = EntrySettings::spinButton(this, 1, "FUpButton");
    m_down = EntrySettings::spinButton(this, 2, "FDownButton");
    EntrySettings::wireSpinButtons(
        this, m_up, m_down, [this](bool up) { up ? UpClick() : DownClick(); },
        [this](int direction) {
            // There may be no timer, so a held button then does nothing beyond its click.
            // Direction 1 is up, 0 is released, and another value is down.
            if (!m_timer)
                return;
            m_direction = direction;
            direction != 0 ? m_timer->start() : m_timer->stop();
        });
    setText(QStringLiteral("0"));
    // The guard is given 0 decimals unless fractions are supported, whatever FractionDecimal says.
    EntryRefusal::Guard(this, EntryRefusal::Kind::Quantity, [this](const QString& t) {
        return EntryRefusal::IsQuantityText(t, m_rules.SupportFraction ? m_rules.FractionDecimal
                                                                       : 0);
    });
    m_shortcutHandle = m_rules.ListenShortcuts(this);
    m_prefHandle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::ORDERENTRYPREF, [this](TObjectRef, TObjectRef) { UpdateQtyEditor(); }, this);
    UpdateColor();
    m_rules.InitialShortcutMap();
    UpdateQtyEditor();
    layoutButtons();
}

TQuantityEdit::~TQuantityEdit() {
    // The tick captures this, so the timer is stopped before the members go.
    if (m_timer)
        m_timer->stop();
}

void TQuantityEdit::UpdateQtyEditor() {
    m_rules.UpdateQtyMap();
    updateRepeatTimer(m_timer, [this] { repeatTick(); });
    // Forgets a press that was under way, so the renewed timer does not go on stepping for it.
    m_direction = 0;
}

// Steps the rules directly: unlike a click, a repeat neither beeps, calls OnButtonClick nor moves
// the selection.
void TQuantityEdit::repeatTick() {
    if (isReadOnly() || m_direction == 0)
        return;
    m_rules.Step(m_direction == 1);
}

void TQuantityEdit::UpClick() {
    buttonClick(true);
}

void TQuantityEdit::DownClick() {
    buttonClick(false);
}

// A read-only box beeps and keeps its value, but OnButtonClick is called and the text selected all
// the same.
void TQuantityEdit::buttonClick(bool up) {
    if (isReadOnly())
        QApplication::beep();
    else
        m_rules.Step(up);
    if (OnButtonClick)
        OnButtonClick(this);
    setFocus();
    selectAll();
}

// Control characters pass, except Enter (13), so that editing keys reach the line edit. With
// fractions one point is allowed. A disabled editor turns away printable characters and backspace
// (8).
bool TQuantityEdit::IsValidChar(QChar ch) const {
    const ushort code = ch.unicode();
    bool ok = (ch >= u'0' && ch <= u'9') || (code < 32 && code != 13);
    if (m_rules.SupportFraction && ch == u'.' && !text().contains(u'.'))
        ok = true;
    if (!EditorEnabled && (code >= 32 || code == 8 || ch == u'.'))
        ok = false;
    // Once the decimals are full, further digits are refused only behind the point: with
    // FractionDecimal 2, "1.25" takes no digit at its end but still takes one before the point.
    if (ok && m_rules.SupportFraction && ch >= u'0' && ch <= u'9') {
        const int point = text().indexOf(u'.');
        if (point >= 0 && text().size() - point - 1 >= m_rules.FractionDecimal &&
            cursorPosition() > point)
            ok = false;
    }
    return ok;
}

// Plays the shortcut as a key press through keyPressEvent, so it takes the same path as a typed
// one. The event carries no text, so the character test does not apply to it. PresetKeys is
// switched on first, as ApplyKey skips presets otherwise, and it stays on.
void TQuantityEdit::SetQtyByShortcut(rt::TShortCut shortcut) {
    m_rules.PresetKeys = true;
    const QKeySequence sequence = rt::ShortCutToKeySequence(shortcut);
    if (sequence.isEmpty())
        return;
    QKeyEvent event(QEvent::KeyPress, sequence[0].key(), sequence[0].keyboardModifiers());
    keyPressEvent(&event);
}

// The order matters: arrows, Backspace, Paste and Cut return early and so cannot be taken as
// presets or multipliers.
void TQuantityEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Up) {
        UpClick();
        return;
    }
    if (key == Qt::Key_Down) {
        DownClick();
        return;
    }
    if (key == Qt::Key_Backspace) {
        if (EditorEnabled)
            QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        if (EditorEnabled && !isReadOnly())
            QLineEdit::keyPressEvent(event);
        return;
    }
    // This has to precede the character test, because K, M and Space are not valid characters and
    // would be refused. Once applied, such a key is swallowed below without a refusal.
    const bool applied = m_rules.ApplyKey(event);
    if (applied)
        end(false);
    const QString typed = event->text();
    if (!typed.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        !IsValidChar(typed.at(0))) {
        // Enter is no character of a quantity, but the form around the box acts on it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            event->ignore();
        else if (!applied && EditorEnabled && !isReadOnly())
            EntryRefusal::RefuseKey(this, EntryRefusal::Kind::Quantity, typed.at(0));
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TQuantityEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
        selectAll();
}

void TQuantityEdit::focusInEvent(QFocusEvent* event) {
    if (EntryColorsOnFocus)
        EntrySettings::setBackground(this, EntrySettings::entryColour(true));
    QLineEdit::focusInEvent(event);
    selectAll();
}

void TQuantityEdit::focusOutEvent(QFocusEvent* event) {
    if (EntryColorsOnFocus)
        EntrySettings::setBackground(this, EntrySettings::entryColour(false));
    // The fractional branch always rewrites the text: with FractionDecimal 2 and the value in
    // range, "1250.567" becomes "1,250.56". The whole-number branch leaves unreadable text as
    // typed.
    if (m_rules.SupportFraction)
        m_rules.SetDoubleValue(m_rules.CheckValue(m_rules.GetDoubleValue()));
    else if (m_rules.Readable())
        m_rules.SetValue(m_rules.CheckValue(m_rules.GetValue()));
    QLineEdit::focusOutEvent(event);
}

void TQuantityEdit::SetButtonVisible(bool show) {
    m_buttonVisible = show;
    m_up->setVisible(show);
    m_down->setVisible(show);
    layoutButtons();
}

void TQuantityEdit::SetBorderColor(rt::TColor colour) {
    if (colour != m_borderColor) {
        m_borderColor = colour;
        recolourButtons();
        update();
    }
}

void TQuantityEdit::SetButtonColor(rt::TColor colour) {
    if (colour != m_buttonColor) {
        m_buttonColor = colour;
        recolourButtons();
        update();
    }
}

void TQuantityEdit::SetArrowColor(rt::TColor colour) {
    if (colour != m_arrowColor) {
        m_arrowColor = colour;
        recolourButtons();
        update();
    }
}

void TQuantityEdit::recolourButtons() {
    EntrySettings::colourSpinButtons(m_up, m_down, m_buttonColor, m_arrowColor);
}

// Takes all colours from the colour manager, replacing any set through the single setters before.
void TQuantityEdit::UpdateColor(void*, void*) {
    const Fennick::TeColorManager& table = *Fennick::TeColorManager::GetInstance();
    EntrySettings::setTextColour(this, table.DataColor);
    EntrySettings::setBackground(this, table.coEntryInactiveBground);
    m_borderColor = table.coBorderColor;
    m_arrowColor = table.coArrowColor;
    m_buttonColor = table.coEmbeddedBtnBackColor;
    recolourButtons();
    update();
}

void TQuantityEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    layoutButtons();
}

void TQuantityEdit::layoutButtons() {
    const QRect client = rect();
    // At height 25 each button is 11 high: rows 1 to 11 and 13 to 23. That leaves one row between
    // them and the outer rows and last column free for the border.
    const int h = qMax(1, (client.height() - 3) / 2);
    const int w = m_up->width();
    m_up->setGeometry(client.right() - w, client.top() + 1, w, h);
    m_down->setGeometry(client.right() - w, client.bottom() - h, w, h);
    // The right margin keeps the text clear of the buttons and shrinks to 2 when they are hidden.
    setTextMargins(3, 0, m_buttonVisible ? w + 2 : 2, 0);
}

void TQuantityEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setPen(rt::toQColor(m_borderColor));
    // Drawn after the base class so the border lies on top. The rectangle is one pixel smaller
    // because a thin pen otherwise draws its right and bottom lines outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// --- the composite ---

TQuantityEditM::TQuantityEditM(QWidget* owner)
    : QWidget(owner), m_colourRegistration(this, [this](void* d, void* c) { UpdateColor(d, c); }) {
    resize(100, 45);
    m_edit = new Fennick::TColorEdit(this);
    m_edit->setObjectName(QStringLiteral("FEdit"));
    m_edit->setText(QStringLiteral("0"));
    // The field starts on the scheme's entry ground: a fixed white under a dark scheme's light
    // data colour left the quantity unreadable until the field was first entered.
    m_edit->SetColor(EntrySettings::entryColour(false));
    // Keys and focus changes of the inner edit are handled in eventFilter, which sees them before
    // the edit does.
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    m_up = EntrySettings::spinButton(this, 1, "FUpButton");
    m_down = EntrySettings::spinButton(this, 2, "FDownButton");
    m_label = new QLabel(QStringLiteral("-"), this);
    m_label->setObjectName(QStringLiteral("FLabel"));
    m_label->setFixedHeight(13);
    m_label->hide();
    m_rules.DigitsPastPoint = true;
    m_rules.ValueMask = QStringLiteral("#,##0.######");
    m_rules.text = [this] { return m_edit->text(); };
    m_rules.setText = [this](const QString& t) { m_edit->setText(t); };
    EntryRefusal::Guard(m_edit, EntryRefusal::Kind::Quantity);
    m_rules.MultiplierKeys = EntrySettings::clientAppOn(QStringLiteral("EnableQtyShortCut"));
    EntrySettings::wireSpinButtons(
        this, m_up, m_down, [this](bool up) { up ? UpClick() : DownClick(); },
        [this](int direction) {
            if (!m_timer)
                return;
            m_direction = direction;
            direction != 0 ? m_timer->start() : m_timer->stop();
        });
    m_shortcutHandle = m_rules.ListenShortcuts(this);
    m_prefHandle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::ORDERENTRYPREF, [this](TObjectRef, TObjectRef) { UpdateQtyEditor(); }, this);
    UpdateColor();
    m_rules.InitialShortcutMap();
    UpdateQtyEditor();
}

TQuantityEditM::~TQuantityEditM() {
    if (m_timer)
        m_timer->stop();
}

QString TQuantityEditM::Text() const {
    return m_edit->text();
}

void TQuantityEditM::SetText(const QString& text) {
    m_edit->setText(text);
}

bool TQuantityEditM::ReadOnly() const {
    return m_edit->isReadOnly();
}

void TQuantityEditM::SetReadOnly(bool on) {
    m_edit->setReadOnly(on);
}

// Besides the presets and timer, this rereads whether the mouse wheel may step the value.
void TQuantityEditM::UpdateQtyEditor() {
    m_enableMouseWheel = EntrySettings::preferenceOn(QStringLiteral("EnableMouseWheel"));
    m_rules.UpdateQtyMap();
    updateRepeatTimer(m_timer, [this] {
        if (!m_edit->isReadOnly() && m_direction != 0)
            m_rules.Step(m_direction == 1);
    });
    m_direction = 0;
}

void TQuantityEditM::EditSetFocus() {
    if (m_edit->isEnabled() && m_edit->isVisible())
        m_edit->setFocus();
}

// The focus moves before the step, so another field's focus-out handling is done by then. It is
// claimed again after OnButtonClick, which can run any code, before the text is selected.
void TQuantityEditM::step(bool up) {
    EditSetFocus();
    if (m_edit->isReadOnly())
        QApplication::beep();
    else
        m_rules.Step(up);
    if (OnButtonClick)
        OnButtonClick(this);
    EditSetFocus();
    m_edit->selectAll();
}

void TQuantityEditM::UpClick() {
    step(true);
}

void TQuantityEditM::DownClick() {
    step(false);
}

// Stricter than the single edit: no decimal point can be typed here.
bool TQuantityEditM::IsValidChar(QChar ch) const {
    const ushort code = ch.unicode();
    if (!EditorEnabled)
        return code < 32 && code != 13 && code != 8;
    return (ch >= u'0' && ch <= u'9') || (code < 32 && code != 13);
}

void TQuantityEditM::UpdateCustomLabelValue(const QString& text, bool visible) {
    m_label->setText(text);
    m_label->setVisible(visible);
    // Showing or hiding the caption changes the height left for the field, so the parts are laid
    // out again.
    layoutParts();
}

void TQuantityEditM::UpdateColor(void*, void*) {
    const Fennick::TeColorManager& table = *Fennick::TeColorManager::GetInstance();
    m_edit->SetFontColor(table.DataColor);
    m_edit->SetBorderColor(table.coBorderColor);
    // The ground follows the focus, so a change of colours while typing keeps the active look.
    m_edit->SetColor(EntrySettings::entryColour(m_edit->hasFocus()));
    EntrySettings::colourSpinButtons(m_up, m_down, table.coEmbeddedBtnBackColor,
                                     table.coArrowColor);
    EntrySettings::setTextColour(m_label, table.LabelFontColor);
    update();
}

QFont TQuantityEditM::EditFont() const {
    return m_edit->font();
}

void TQuantityEditM::SetEditFont(const QFont& font) {
    m_edit->setFont(font);
}

int TQuantityEditM::SelStart() const {
    return m_edit->cursorPosition();
}

void TQuantityEditM::SetSelStart(int position) {
    m_edit->setCursorPosition(position);
}

void TQuantityEditM::UpdateCustomLabelFont(const QFont& font) {
    m_label->setFont(font);
}

// Returning true keeps an event from the inner edit; false lets the edit handle it as usual.
bool TQuantityEditM::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_edit)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (OnKeyDown)
                OnKeyDown(this, key->key(), key->modifiers());
            if (key->key() == Qt::Key_Up) {
                UpClick();
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                DownClick();
                return true;
            }
            if (key->key() == Qt::Key_Backspace)
                return !EditorEnabled;
            if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut))
                return !EditorEnabled || m_edit->isReadOnly();
            const bool applied = m_rules.ApplyKey(key);
            if (applied)
                m_edit->end(false);
            const QString typed = key->text();
            if (!typed.isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                !IsValidChar(typed.at(0))) {
                const QChar c = typed.at(0);
                // Control characters such as Enter are swallowed without a refusal message; only
                // printable ones earn it.
                if (!applied && EditorEnabled && !m_edit->isReadOnly() && c.unicode() >= 32)
                    EntryRefusal::RefuseKey(m_edit, EntryRefusal::Kind::Quantity, c);
                return true;
            }
            // Reached only by text that was not swallowed above, so OnKeyPress does not hear of
            // refused characters.
            if (OnKeyPress && !typed.isEmpty())
                OnKeyPress(this, typed.at(0));
            return false;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (OnKeyUp)
                OnKeyUp(this, key->key(), key->modifiers());
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
                m_edit->selectAll();
            return false;
        }
        case QEvent::FocusIn:
            m_edit->SetColor(EntrySettings::entryColour(true));
            // The edit takes the focus first, so a click into it cannot undo the selection.
            static_cast<QObject*>(m_edit)->event(event);
            if (AutoSelect)
                m_edit->selectAll();
            if (OnEnter)
                OnEnter(this);
            // The edit has already handled this event above; returning false would deliver it a
            // second time.
            return true;
        case QEvent::FocusOut:
            m_edit->SetColor(EntrySettings::entryColour(false));
            // A text that reads as no quantity stays as typed, so the refusal shows what was
            // refused; writing its reading back once showed "-1" for 999999999999.
            if (m_rules.Readable())
                m_rules.SetValue(m_rules.CheckValue(m_rules.GetValue()));
            // Called after the rewrite, so the handler sees the clamped and formatted text.
            if (OnExit)
                OnExit(this);
            return false;
        default:
            return false;
    }
}

// One wheel event is one step, however large its delta; a purely horizontal turn does nothing.
void TQuantityEditM::wheelEvent(QWheelEvent* event) {
    QWidget::wheelEvent(event);
    if (!m_enableMouseWheel)
        return;
    const int delta = event->angleDelta().y();
    if (delta > 0)
        UpClick();
    else if (delta < 0)
        DownClick();
}

void TQuantityEditM::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void TQuantityEditM::layoutParts() {
    // isVisibleTo also holds while the composite itself is not yet shown, so the first layout
    // already counts the caption. Room is reserved only at the default position (both offsets 0);
    // at height 45 the 13-pixel caption leaves 32 for the field.
    const int w = width();
    // The caption under the edit takes its own room below the field.
    const bool under = m_label->isVisibleTo(this) && m_labelTop == 0 && m_labelLeft == 0;
    EntrySettings::layoutComposite(m_edit, m_up, m_down, w,
                                   under ? height() - m_label->height() : height());
    m_label->setFixedWidth(m_edit->width());
    if (m_labelTop == 0 && m_labelLeft == 0)
        m_label->move(m_edit->x() + 1, m_edit->y() + 20);
}
