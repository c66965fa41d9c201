/*
 * Builds a price field from an inner edit and two spin buttons, and runs the user's input through
 * the shared value rules. The rules hold no text of their own: they read and write the inner edit
 * through the callbacks set in the constructor. Keys, focus changes and wheel turns on the edit
 * pass through eventFilter, which decides what the edit still sees. Button clicks, cursor keys,
 * UpClick and DownClick meet in step, while ticks of the hold timer go straight to AdjustValue and
 * so run neither OnBeforeStep nor OnButtonClick.
 */
#include "PriceEntryEditM.h"

#include "EntryRefusal.h"
#include "EntrySettings.h"
#include "FennickSet.h"
#include "Kx2EventMgr.h"
#include "eButton.h"

#include "rtClock.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>

TPriceEntryEditM::TPriceEntryEditM(QWidget* owner)
    : QWidget(owner), m_colourRegistration(this, [this](void* d, void* c) { UpdateColor(d, c); }) {
    m_edit = new Fennick::TColorEdit(this);
    m_edit->setObjectName(QStringLiteral("FEdit"));
    m_edit->setText(QStringLiteral("0"));
    QFont font = m_edit->font();
    font.setPointSize(9);
    m_edit->setFont(font);
    m_edit->SetColor(m_color);
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    m_rules.text = [this] { return m_edit->text(); };
    m_rules.setText = [this](const QString& t) { m_edit->setText(t); };
    EntryRefusal::Guard(m_edit, EntryRefusal::Kind::Price);
    m_rules.onInvalidBond = [this] { SetFocus(); };
    createButtons(this, [this](bool up) { step(up); });
    resize(100, 45);
    EntrySettings::raiseToMinimumHeight(this);
    UpdateColor();
    UpdatePriceEditor();
    m_prefHandle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::ORDERENTRYPREF, [this](TObjectRef, TObjectRef) { UpdatePriceEditor(); }, this);
    // The buttons follow the tick table, and there is none yet.
    SetSpread(nullptr);
}

TPriceEntryEditM::~TPriceEntryEditM() = default;

QString TPriceEntryEditM::Text() const {
    return m_edit->text();
}

void TPriceEntryEditM::SetText(const QString& text) {
    m_edit->setText(text);
}

bool TPriceEntryEditM::ReadOnly() const {
    return m_edit->isReadOnly();
}

void TPriceEntryEditM::SetReadOnly(bool on) {
    m_edit->setReadOnly(on);
}

void TPriceEntryEditM::SetColor(rt::TColor colour) {
    m_color = colour;
    m_edit->SetColor(colour);
}

void TPriceEntryEditM::coloursChanged() {
    m_edit->SetBorderColor(m_borderColor);
    update();
}

void TPriceEntryEditM::UpdateColor(void*, void*) {
    const Fennick::TeColorManager& table = *Fennick::TeColorManager::GetInstance();
    m_edit->SetFontColor(table.DataColor);
    m_edit->SetColor(table.EntryBackColor);
    takeSchemeColours();
}

void TPriceEntryEditM::UpdatePriceEditor() {
    // Holding steps without the click event and without moving the focus.
    m_repeat.Update([this] {
        if (!m_rules.Spread)
            return;
        // The direction is read afresh at each tick: 1 becomes key code 38 (up) and 2 becomes 40
        // (down). After a release it is 0, so a late tick changes nothing.
        if (m_repeat.Direction() == 1)
            m_rules.AdjustValue(38);
        else if (m_repeat.Direction() == 2)
            m_rules.AdjustValue(40);
    });
}

void TPriceEntryEditM::SetFocus() {
    if (m_edit->isEnabled() && m_edit->isVisible())
        m_edit->setFocus();
}

// The edit is switched explicitly as well as through its parent. Qt keeps an explicitly disabled
// child disabled when only the parent is enabled again, so both calls must stay paired.
void TPriceEntryEditM::SetEnabled(bool on) {
    setEnabled(on);
    m_edit->setEnabled(on);
}

void TPriceEntryEditM::step(bool up) {
    // The owner's hook comes before the focus moves and the value is read, so a price it puts into
    // an empty edit is the one stepped from.
    if (OnBeforeStep)
        OnBeforeStep(this, up);
    SetFocus();
    PriceEntryInput::Spin(m_rules, m_edit, up, this, OnButtonClick);
}

void TPriceEntryEditM::UpClick() {
    step(true);
}

void TPriceEntryEditM::DownClick() {
    step(false);
}

// True when the inner edit must not see the key.
bool TPriceEntryEditM::editKeyPress(QKeyEvent* event) {
    const int key = event->key();
    const bool cursor = key == Qt::Key_Up || key == Qt::Key_Down;
    // The step runs before OnKeyDown, so that handler already finds the new price in the edit. The
    // cursor keys are swallowed below even when StepKey returned 0 and nothing moved.
    if (const int stepKey = PriceEntryInput::StepKey(event, SpreadButtonVisible, m_rules.Spread))
        step(stepKey == 38);
    if (OnKeyDown)
        OnKeyDown(this, key, event->modifiers());
    if (cursor) {
        event->accept();
        return true;
    }
    // A refused key goes on to the window, as an unhandled one would.
    if (PriceEntryInput::Refuses(event, EditorEnabled, m_edit->isReadOnly())) {
        PriceEntryInput::SignRefusedKey(m_edit, event, EditorEnabled, m_edit->isReadOnly());
        event->ignore();
        return true;
    }
    // Keys that carry no text, such as Shift alone, are not reported here. Only the first
    // character of the text is passed on.
    if (OnKeyPress && !event->text().isEmpty())
        OnKeyPress(this, event->text().at(0));
    return false;
}

bool TPriceEntryEditM::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_edit)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::KeyPress:
            return editKeyPress(static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (OnKeyUp)
                OnKeyUp(this, key->key(), key->modifiers());
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
                m_edit->selectAll();
            return false;
        }
        case QEvent::FocusIn:
            SetColor(EntrySettings::entryColour(true));
            // The edit takes the focus first, so a click into it cannot undo the selection.
            static_cast<QObject*>(m_edit)->event(event);
            if (AutoSelect)
                m_edit->selectAll();
            if (OnEnter)
                OnEnter(this);
            // The edit has already handled this event through the direct call above, which does
            // not pass the event filters again. Returning false would deliver the focus event to
            // it a second time.
            return true;
        case QEvent::Wheel:
            // Over the edit the wheel steps the composite too.
            return wheelSteps(static_cast<QWheelEvent*>(event));
        case QEvent::FocusOut:
            SetColor(EntrySettings::entryColour(false));
            // Rewriting the text comes before OnExit, so the owner reads the reformatted price
            // there. The false result then lets the edit do its own focus-out work.
            m_rules.Reformat(IsAutoFillZero);
            if (OnExit)
                OnExit(this);
            return false;
        default:
            return false;
    }
}

void TPriceEntryEditM::wheelEvent(QWheelEvent* event) {
    if (!wheelSteps(event))
        QWidget::wheelEvent(event);
}

void TPriceEntryEditM::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    EntrySettings::raiseToMinimumHeight(this);
    // Width and height are read after the minimum height was applied, so the layout uses the final
    // size.
    const int w = width();
    EntrySettings::layoutComposite(m_edit, m_up, m_down, w, height());
}

void TPriceEntryEditM::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The sunken 3D look, unless the customised components draw everything flat.
    if (EntrySettings::customPaint())
        return;
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.state |= QStyle::State_Sunken;
    frame.lineWidth = 1;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
}
