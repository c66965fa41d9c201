/*
 * Offers a price field that holds either a plain number or a formula typed as text. The characters
 * of the text alone decide which it is, and each text change runs Edit_OnChange_Handler, which
 * shows the spin buttons for a plain number with a tick table set. Buttons, cursor keys and the
 * wheel end in UpClick or DownClick, which read the number, step it and write it back through
 * SetValue. Leaving the edit sends the text through SetPolyValue, which reformats a number and
 * keeps a formula in upper case.
 */
#include "PriceEntryEditPolynome.h"

#include "EntrySettings.h"
#include "Kx2EventMgr.h"
#include "SpreadTable.h"
#include "eButton.h"
#include "eColorManager.h"
#include "rtSysUtils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include <cmath>

TPriceEntryEditPolynome::TPriceEntryEditPolynome(QWidget* owner)
    : QWidget(owner),
      m_colourRegistration(this, [this](void* d, void* c) { UpdateColor(d, c); }) {
    setObjectName(QStringLiteral("PriceEntryEditP"));
    m_edit = new Fennick::TColorEdit(this);
    m_edit->setText(QStringLiteral("0"));
    m_edit->setObjectName(QStringLiteral("Edit"));
    m_edit->SetColor(EntrySettings::entryColour(false));
    m_up = EntrySettings::spinButton(this, 1, "UpButton");
    m_down = EntrySettings::spinButton(this, 2, "DownButton");
    setFocusProxy(m_edit);
    connect(m_up, &QPushButton::clicked, this, [this] { UpClick(); });
    connect(m_down, &QPushButton::clicked, this, [this] { DownClick(); });
    // Connected after both buttons exist, because the handler uses them, and after the initial "0"
    // was set, so that text raises no OnChange. The direct handler call at the end of the
    // constructor sets the first button state instead.
    connect(m_edit, &QLineEdit::textChanged, this, [this] {
        Edit_OnChange_Handler();
        if (OnChange)
            OnChange();
    });
    m_edit->installEventFilter(this);
    resize(100, 45);
    m_prefHandle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::ORDERENTRYPREF, [this](TObjectRef, TObjectRef) { UpdateQtyEditor(); }, this);
    UpdateColor();
    UpdateQtyEditor();
    Edit_OnChange_Handler();
}

QLineEdit* TPriceEntryEditPolynome::Edit() const { return m_edit; }

void TPriceEntryEditPolynome::UpdateQtyEditor() {
    m_enableMouseWheel = EntrySettings::preferenceOn(QStringLiteral("EnableMouseWheel"));
}

void TPriceEntryEditPolynome::UpdateColor(void*, void*) {
    const Fennick::TeColorManager& table = *Fennick::TeColorManager::GetInstance();
    m_edit->SetFontColor(table.DataColor);
    m_edit->SetBorderColor(table.coBorderColor);
    EntrySettings::colourSpinButtons(m_up, m_down, table.coEmbeddedBtnBackColor,
                                     table.coArrowColor);
    update();
}

// Tests the characters, not the syntax: "1,234.5" passes and "99+1" fails on the plus, but "5-3"
// and an empty text pass too. A caller that needs a real number must still convert the text.
bool TPriceEntryEditPolynome::isNumeric(const QString& text) {
    for (QChar c : text) {
        if (c == u',')
            continue;
        if (!c.isDigit() && c != u'.' && c != u'-')
            return false;
    }
    return true;
}

// Keeps digits, points and minus signs and drops the rest, so "1,234.5" is read as 1234.5. A
// formula's digits run together in the same way, "A1+B2" giving 12, which is why the key and wheel
// paths ask isPolyValue first. Text that does not convert reads as 0.
double TPriceEntryEditPolynome::Value() const {
    QString kept;
    for (QChar c : m_edit->text())
        if (QStringLiteral("0123456789.-").contains(c))
            kept += c;
    double v = 0;
    if (!rt::TryStrToFloat(kept, v) || !std::isfinite(v))
        return 0;
    return v < 0 && !Negative ? 0 : v;
}

double TPriceEntryEditPolynome::CheckValue(double v) const {
    // Equal limits switch the clamping off; otherwise MinValue must be the lower one, as
    // std::clamp requires.
    if (MinValue != MaxValue)
        v = std::clamp(v, MinValue, MaxValue);
    return v;
}

void TPriceEntryEditPolynome::SetValue(double value) {
    m_edit->setText(rt::FormatFloat(QStringLiteral("#,##0.#########"), CheckValue(value)));
}

QString TPriceEntryEditPolynome::PolyValue() const {
    return rt::Trim(m_edit->text()).toUpper();
}

void TPriceEntryEditPolynome::SetPolyValue(const QString& text) {
    const QString t = rt::Trim(text);
    double v = 0;
    // A text that converts is clamped and regrouped by SetValue, so "1234.50" becomes "1,234.5" if
    // the limits allow it. An empty text stays empty, and one that passes isNumeric but does not
    // convert is kept as typed.
    if (!t.isEmpty() && isNumeric(t) && rt::TryStrToFloat(t, v) && std::isfinite(v))
        SetValue(v);
    else
        m_edit->setText(t);
    // Setting an identical text emits no textChanged, so the buttons are brought up to date here
    // in any case.
    Edit_OnChange_Handler();
}

bool TPriceEntryEditPolynome::isPolyValue() const { return !isNumeric(PolyValue()); }

void TPriceEntryEditPolynome::SetSpread(TSpreadTable* table) {
    // The table always follows the symbol, so a later plain price steps by its ticks.
    m_spread = table;
    Edit_OnChange_Handler();
}

void TPriceEntryEditPolynome::SetReadOnly(bool readOnly) { m_edit->setReadOnly(readOnly); }
bool TPriceEntryEditPolynome::ReadOnly() const { return m_edit->isReadOnly(); }

void TPriceEntryEditPolynome::Edit_OnChange_Handler() {
    const bool arrows = isNumeric(rt::Trim(m_edit->text())) && m_spread;
    m_up->setVisible(arrows);
    m_up->setEnabled(arrows);
    m_down->setVisible(arrows);
    m_down->setEnabled(arrows);
    // Called directly because showing or hiding the buttons changes the edit's width without any
    // change of the widget's own size. The handler must therefore never use its event argument,
    // which is null here.
    resizeEvent(nullptr);
}

bool TPriceEntryEditPolynome::IsValidChar(QChar c) const {
    const ushort u = c.unicode();
    if (!EditorEnabled && (u >= 32 || u == 8))
        return false;
    if (u < 32)
        return u != 13;
    return QStringLiteral("()*+-/.").contains(c) || c.isDigit() ||
           (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

void TPriceEntryEditPolynome::AdjustValue(bool up) {
    double x = Value();
    if (m_spread) {
        try {
            x = m_spread->GetNextPrice(up ? 1 : -1, x);
        } catch (const std::exception&) {
            // When the table cannot give a next price, the text stays as it was.
            return;
        }
    } else {
        x += up ? Increment : -Increment;
    }
    // With an Increment of 1, stepping down from 0.5 gives -0.5, which becomes 0 unless Negative
    // is set. SetValue then applies the limits.
    if (x < 0 && !Negative)
        x = 0;
    SetValue(x);
}

void TPriceEntryEditPolynome::UpClick() {
    m_edit->setFocus();
    if (ReadOnly()) {
        QApplication::beep();
        return;
    }
    AdjustValue(true);
    // Writing the new text clears the selection, so it is selected again after the step and the
    // next typed digit replaces the price.
    m_edit->selectAll();
}

void TPriceEntryEditPolynome::DownClick() {
    m_edit->setFocus();
    if (ReadOnly()) {
        QApplication::beep();
        return;
    }
    AdjustValue(false);
    m_edit->selectAll();
}

bool TPriceEntryEditPolynome::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Arrows step a plain price only: a formula is never turned into a number.
            if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && m_spread) {
                if (!isPolyValue())
                    key->key() == Qt::Key_Up ? UpClick() : DownClick();
                return true;
            }
            const QString text = key->text();
            if (text.size() == 1 && !IsValidChar(text[0]))
                return true;
        } else if (event->type() == QEvent::FocusIn) {
            m_edit->SetColor(EntrySettings::entryColour(true));
            // Queued so that it runs after the mouse press that brought the focus; that press
            // would otherwise place the cursor and drop the selection.
            QMetaObject::invokeMethod(m_edit, [e = m_edit] { e->selectAll(); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::FocusOut) {
            m_edit->SetColor(EntrySettings::entryColour(false));
            // Normalising comes before OnExit, so the owner sees the final text there.
            SetPolyValue(PolyValue());
            if (OnExit)
                OnExit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPriceEntryEditPolynome::wheelEvent(QWheelEvent* event) {
    // The wheel steps plain prices only, and only where the user has switched it on.
    if (m_enableMouseWheel && !isPolyValue() && event->angleDelta().y() != 0)
        event->angleDelta().y() > 0 ? UpClick() : DownClick();
    // Accepted even when nothing was stepped, so the turn does not go on to scroll a parent
    // widget.
    event->accept();
}

void TPriceEntryEditPolynome::resizeEvent(QResizeEvent*) {
    // The edit takes three quarters of the width and two thirds of the height, centred; the
    // two buttons share the last quarter, one above the other, a pixel inside the frame.
    const int least = EntrySettings::minimumEntryHeight(m_edit);
    if (height() < least) {
        // This resize brings a new resize event with enough height, and that one does the layout.
        resize(width(), least);
        return;
    }
    const int w = width(), h = height();
    // isHidden reports the button's own state, whereas isVisible would also be false while the
    // whole field is not yet shown.
    const bool arrows = !m_up->isHidden();
    // At 100 by 45 with arrows the edit is 73 wide and the buttons 24 by 21, placed at x 75 with
    // tops at 1 and 23. Without arrows the edit is 98 wide.
    const int editWidth = arrows ? int(std::lround((w - 3) * 0.75)) : w - 2;
    const int editHeight = std::max(least - 4, int(std::lround((h - 3) / 1.5)));
    const int buttonWidth = int(std::lround((w - 3) * 0.25));
    const int buttonHeight = (h - 3) / 2;
    m_edit->setGeometry(1, (h - editHeight) / 2, editWidth, editHeight);
    m_up->setGeometry(w - 1 - buttonWidth, 1, buttonWidth, buttonHeight);
    m_down->setGeometry(w - 1 - buttonWidth, h - 1 - buttonHeight, buttonWidth, buttonHeight);
}
