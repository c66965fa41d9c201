/*
 * Runs an edit field that is split into sections such as day, month or hour, with line editors for
 * the sections and separators painted between them. Keys go from the focused editor to the
 * control, which steps the value, opens the list or lets the character be typed; the button and
 * its timer lead to the same stepping. A step passes through ValidateAndSynchronize, which adapts
 * dependent sections, and SetEditorText, which formats the index into the section's value and its
 * editor. Stepping works on m_currentEditor, set when an editor gets the focus, and on pressed
 * flags that a key or mouse release clears.
 */
#include "Wendrixit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include "rtClock.h"
#include "rtDateUtils.h"
#include "zubLog.h"

namespace {

// Editors of these kinds are read-only and painted by DrawEditorImage instead of showing
// QLineEdit's text.
bool wendrixOwnerDrawnKind(TYxDataType kind) {
    switch (kind) {
        case tdtROList:
        case tdtColor:
        case tdtCheck:
        case tdtImage:
        case tdtImageCaption:
        case tdtImageMemo:
            return true;
        default:
            return false;
    }
}

// For these kinds a click in the editor opens or closes the list. A check box is owner-drawn too
// but toggles, so it is not among them.
bool wendrixListKind(TYxDataType kind) {
    return kind == tdtROList || kind == tdtColor || kind == tdtImage || kind == tdtImageCaption ||
           kind == tdtImageMemo;
}

// Errors of a step, a paint or a text never leave an event handler: the section keeps
// its value and the log says why.
template <class F>
void wendrixGuarded(const char* what, F&& work) {
    // Work done before an exception stays done; nothing is rolled back here. Exceptions of types
    // other than these two pass through.
    try {
        work();
    } catch (const rt::Exception& e) {
        zubLogMsg(QStringLiteral("Plug edit %1: %2").arg(QLatin1String(what), e.message()),
                  zubLogWarning);
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Plug edit %1: %2")
                      .arg(QLatin1String(what), QString::fromUtf8(e.what())),
                  zubLogWarning);
    }
}

}  // namespace

// ---- section editor -----------------------------------------------------------------

TYxAlignedEdit::TYxAlignedEdit(TYxCustomWendrixit* control)
    : QLineEdit(control), m_control(control) {
    setFrame(false);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

TYxPlugSection* TYxAlignedEdit::section() const {
    return m_control->Sections()->Getsection(qMax(0, m_sectionIndex));
}

void TYxAlignedEdit::SetOwnerDrawn(bool on) {
    m_ownerDrawn = on;
    // This can turn read-only on but not off; ArrangeSection later sets it from the section.
    setReadOnly(on || isReadOnly());
    if (on)
        setCursor(Qt::ArrowCursor);
}

void TYxAlignedEdit::SetAlignment(TAlignment alignment) {
    m_alignment = alignment;
    Qt::Alignment a = alignment == taRightJustify ? Qt::AlignRight
                      : alignment == taCenter     ? Qt::AlignHCenter
                                                  : Qt::AlignLeft;
    // A multi-line editor shows its text from the top, as a memo does.
    setAlignment(a | (m_multiline ? Qt::AlignTop : Qt::AlignVCenter));
}

void TYxAlignedEdit::SetMultiline(bool on) {
    if (m_multiline == on)
        return;
    // SetAlignment reads m_multiline for the vertical part, so the flag changes first.
    m_multiline = on;
    SetAlignment(m_alignment);
}

void TYxAlignedEdit::paintEvent(QPaintEvent* event) {
    TYxPlugSection* s = m_sectionIndex >= 0 ? section() : nullptr;
    if (!m_ownerDrawn || !s) {
        QLineEdit::paintEvent(event);
    } else {
        QPainter painter(this);
        painter.setFont(font());
        TYxPlugSections::DrawOptions o;
        o.focus = hasFocus() && !m_control->DropdownVisible();
        o.ctl3D = true;
        o.noBackground = m_control->RightToLeft();
        o.images = m_control->Images();
        wendrixGuarded("paint", [&] {
            m_control->Sections()->DrawEditorImage(painter, QString(), rect(), m_sectionIndex, o);
        });
    }
    if (s && s->ShowBorder()) {
        QPainter painter(this);
        painter.setPen(rt::toQColor(s->BorderColor()));
        // drawRect with a one-pixel pen reaches one pixel past the given width and height, so the
        // rectangle is made smaller to keep the right and bottom lines visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// These keys move or delete within the text and bypass the control's KeyDown while the list is
// closed.
bool TYxAlignedEdit::keepsKey(int key) const {
    return key == Qt::Key_End || key == Qt::Key_Home || key == Qt::Key_Left ||
           key == Qt::Key_Right || key == Qt::Key_Delete;
}

// Offers a character to the grid that hosts the edit and then to ValidateInput, which clears it
// when it has set the text itself. Returns whether the line editor should still handle the key. A
// deletion has a null key from the start, so m_deleting lets it through. Without a grid host the
// character passes as it is.
bool TYxAlignedEdit::keyPress(QChar& key) {
    if (rt::TTreeGrid* grid = m_control->GridHost()) {
        wendrixGuarded("cell key", [&] {
            if (grid->OnTarbCellKeyPress)
                grid->OnTarbCellKeyPress(key, grid->Tag);
            m_control->ValidateInput(this, key);
        });
    }
    return !key.isNull() || m_deleting;
}

// Returns true when the key is used up. Left at the start and Right at the end of the text move to
// the neighbouring editor, as does either key when the whole text is selected. With the list open
// neither applies.
bool TYxAlignedEdit::keyDownKept(QKeyEvent* event) {
    int key = event->key();
    if (rt::TTreeGrid* grid = m_control->GridHost()) {
        if (grid->OnTarbCellKeyDown)
            wendrixGuarded("cell key",
                           [&] { grid->OnTarbCellKeyDown(key, event->modifiers(), grid->Tag); });
    }
    if (!m_control->DropdownVisible()) {
        int start = hasSelectedText() ? selectionStart() : cursorPosition();
        int end = hasSelectedText() ? selectionEnd() : cursorPosition();
        int length = int(text().size());
        const QList<TYxAlignedEdit*>& editors = m_control->Editors();
        int me = int(editors.indexOf(this));
        if (editors.size() > 1 && me >= 0) {
            if (key == Qt::Key_Left && start == 0 && (end == 0 || end == length)) {
                // Adding the size keeps the remainder from going negative: with three editors,
                // Left in editor 0 gives (0 - 1 + 3) % 3 = 2, the last one.
                TYxAlignedEdit* next = editors[(me - 1 + editors.size()) % editors.size()];
                next->setFocus(Qt::OtherFocusReason);
                return true;
            }
            if (key == Qt::Key_Right && (start == 0 || start == end) && end == length) {
                TYxAlignedEdit* next = editors[(me + 1) % editors.size()];
                next->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
    }
    if (key == Qt::Key_Delete) {
        // A grid host validates the deletion as it validates typing.
        m_deleting = true;
        // A null character together with Deleting() tells ValidateInput to work out the text as it
        // will be after the deletion.
        QChar none;
        bool go = keyPress(none);
        m_deleting = false;
        if (!go)
            return true;
    }
    return false;
}

// While the list is open nothing is typed: Alt+Up closes without accepting, Tab, Enter and Escape
// go to the control, the rest to the list. Otherwise the keys of keepsKey stay in the editor, and
// other keys are offered to the control before they are typed.
void TYxAlignedEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_control->DropdownVisible()) {
        TPopupTree* list = m_control->DropdownCtl();
        if (key == Qt::Key_Up && (event->modifiers() & Qt::AltModifier)) {
            m_control->CloseUp(false);
        } else if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter ||
                   key == Qt::Key_Escape) {
            m_control->KeyDown(key, event->modifiers());
        } else if (list) {
            // The list does not take the focus, so it gets a copy of the event sent directly.
            QKeyEvent copy(event->type(), key, event->modifiers(), event->text());
            QApplication::sendEvent(list, &copy);
        }
        event->accept();
        return;
    }
    if (keepsKey(key)) {
        if (keyDownKept(event))
            return;
        if (!m_ownerDrawn)
            QLineEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    // Backspace carries a control character that is not printable, so it is named separately.
    const bool typed = !text.isEmpty() && (text[0].isPrint() || key == Qt::Key_Backspace);
    // Every other key goes to the control (steps, drop-down, check toggling); characters
    // are typed as well.
    bool consumed = m_control->KeyDown(key, event->modifiers());
    // A multi-line editor types Enter as a line break, kept in the section's value as the
    // CR LF pair stored texts use; a single-line one leaves Enter to the control.
    if (m_multiline && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        QChar c(13);
        if (!consumed && !m_ownerDrawn && !isReadOnly() && keyPress(c))
            insert(QStringLiteral("\r\n"));
        event->accept();
        return;
    }
    if (!typed || consumed) {
        event->accept();
        return;
    }
    QChar c = key == Qt::Key_Backspace ? QChar(8) : text[0];
    if (!keyPress(c))
        return;
    if (!m_ownerDrawn && !isReadOnly())
        QLineEdit::keyPressEvent(event);
}

void TYxAlignedEdit::keyReleaseEvent(QKeyEvent* event) {
    m_control->KeyUp(event->key());
    if (!m_control->DropdownVisible())
        QLineEdit::keyReleaseEvent(event);
}

void TYxAlignedEdit::mousePressEvent(QMouseEvent* event) {
    TYxPlugSection* s = section();
    if (s && wendrixListKind(s->DataType()) && m_control->ButtonType() == tbtDropDown) {
        // Setting the focus makes this the current editor through focusInEvent, and DropDown opens
        // for the current editor.
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        if (m_control->DropdownVisible())
            m_control->CloseUp(true);
        else
            m_control->DropDown();
        return;
    }
    if (s && s->DataType() == tdtCheck) {
        setFocus(Qt::MouseFocusReason);
        m_control->SetCurrentEditor(this);
        // The step wraps at the top, so with a range of 0 to 1 a click flips the box.
        wendrixGuarded("step", [&] { m_control->ProceedButton(pbUpButton); });
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void TYxAlignedEdit::wheelEvent(QWheelEvent* event) {
    int delta = event->angleDelta().y();
    if (delta == 0) {
        QLineEdit::wheelEvent(event);
        return;
    }
    if (m_control->ButtonType() == tbtSpin) {
        int key = delta < 0 ? Qt::Key_Down : Qt::Key_Up;
        // One step per wheel event, whatever its delta. KeyUp must follow at once, since no key
        // release will come to clear the pressed flag.
        m_control->KeyDown(key, Qt::NoModifier);
        m_control->KeyUp(key);
        event->accept();
        return;
    }
    if (m_control->ButtonType() == tbtDropDown && m_control->DropdownVisible()) {
        QApplication::sendEvent(m_control->DropdownCtl()->viewport(), event);
        return;
    }
    QLineEdit::wheelEvent(event);
}

// The current editor is set before anything else, since steps and the list work on it. An editor
// partly outside the client area makes the whole row of editors shift.
void TYxAlignedEdit::focusInEvent(QFocusEvent* event) {
    m_control->SetCurrentEditor(this);
    if (!m_control->ClientRect().contains(geometry()))
        m_control->ShiftControls(this);
    if (m_control->TarbShowEditButton && !m_editButton) {
        // The button is a child of the editor and is made once, as a square at the right end.
        // NoFocus keeps a click on it from taking the focus from the editor.
        m_editButton = new QToolButton(this);
        m_editButton->setText(QStringLiteral("F"));
        m_editButton->setGeometry(width() - height(), 0, height(), height());
        m_editButton->setFocusPolicy(Qt::NoFocus);
        auto* control = m_control;
        connect(m_editButton, &QToolButton::clicked, this, [control] {
            if (control->TarbEditButtonClick)
                control->TarbEditButtonClick();
        });
        m_editButton->show();
    }
    update();
    QLineEdit::focusInEvent(event);
}

void TYxAlignedEdit::focusOutEvent(QFocusEvent* event) {
    // While editors are torn down, their focus changes must not touch the control or its list.
    if (!m_control->Clearing()) {
        m_control->update();
        update();
        // Qt has already set the new focus widget when this event arrives; it is null when no
        // widget gains the focus.
        QWidget* next = QApplication::focusWidget();
        TPopupTree* list = m_control->DropdownCtl();
        // A press elsewhere moves the focus before any filter sees the press; the list's
        // mouse filter closes the list then and swallows the press.
        if (m_control->DropdownVisible() && list && next != list && !list->isAncestorOf(next) &&
            event->reason() != Qt::MouseFocusReason)
            m_control->CloseUp(false);
    }
    QLineEdit::focusOutEvent(event);
}

// ---- control ------------------------------------------------------------------------

TYxCustomWendrixit::TYxCustomWendrixit(QWidget* parent, const TPlugFormatSettings* settings)
    : QFrame(parent),
      m_settings(settings ? *settings : DefaultPlugFormatSettings()),
      m_sections(std::make_unique<TYxPlugSections>(this)),
      m_timer(new rt::ClockTimer(this)) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    // The focus belongs to the section editors; a left press on the frame passes it to the first
    // one.
    setFocusPolicy(Qt::NoFocus);
    m_sections->SetOwner(this);
    m_timer->OnTimer = [this] { timerTick(); };
    setAutoFillBackground(false);
}

TYxCustomWendrixit::~TYxCustomWendrixit() {
    m_clearing = true;
    // A list still open goes with its control, and so does its mouse filter.
    if (m_closeFilter)
        qApp->removeEventFilter(m_closeFilter);
    if (m_dropDown)
        m_dropDown->Detach();
    // The list is a window without a parent, so it is not deleted with the control's children.
    delete m_dropDown.data();
    m_sections->SetControl(nullptr);
}

void TYxCustomWendrixit::SetLoading(bool on) {
    // While loading, a new editor type does not rebuild the editors and SetEditorText does not
    // report changes.
    m_loading = on;
    if (!on)
        ReArrangeSections();
}

void TYxCustomWendrixit::SetColor(rt::TColor color) {
    m_color = color;
    update();
}

void TYxCustomWendrixit::SetFontColor(rt::TColor color) {
    m_fontColor = color;
    update();
}

void TYxCustomWendrixit::SetEditorType(TEditorType kind) {
    // The same type again is skipped unless no section exists yet. Further down, tetCustom keeps
    // the sections that are there.
    if (kind == m_editorType && m_sections->Count() > 0)
        return;
    m_editorType = kind;
    if (kind == tetCustom)
        return;
    m_sections->SetEditorType(kind);
    if (!m_loading)
        RebuildSections();
}

// m_clearing is set while the editors go and reset by a destructor, so it falls back even when
// something throws.
void TYxCustomWendrixit::ClearEditors() {
    m_clearing = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_clearing};
    m_currentEditor = nullptr;
    // This may run inside a handler of one of these editors, so they are deleted later. Taking
    // away the parent at once keeps them from counting as children of the control until then.
    for (TYxAlignedEdit* editor : m_editors) {
        editor->hide();
        editor->deleteLater();
        editor->setParent(nullptr);
    }
    m_editors.clear();
}

// Makes a fresh editor for each section except buttons. So the position in m_editors can differ
// from the section index, and code must go through SectionIndex() or EditorOfSection. The former
// rebuilding flag is restored at the end, which lets the call nest.
void TYxCustomWendrixit::RebuildSections() {
    bool old = m_sections->Rebuilding();
    m_sections->SetRebuilding(true);
    struct Reset {
        TYxPlugSections* s;
        bool old;
        ~Reset() { s->SetRebuilding(old); }
    } reset{m_sections.get(), old};
    ClearEditors();
    if (!m_loading && m_editorType != tetCustom)
        m_sections->RebuildEditors(m_editorType);
    for (int i = 0; i < m_sections->Count(); ++i) {
        TYxPlugSection* s = m_sections->Getsection(i);
        if (s->DataType() == tdtButton)
            continue;
        auto* editor = new TYxAlignedEdit(this);
        editor->SetOwnerDrawn(wendrixOwnerDrawnKind(s->DataType()));
        editor->setFont(font());
        if (!s->PasswordChar().isNull())
            editor->setEchoMode(QLineEdit::Password);
        editor->SetSectionIndex(i);
        m_editors.append(editor);
        editor->show();
        ArrangeSection(i);
    }
    ReArrangeSections();
    m_currentEditor = m_editors.value(0);
}

TYxAlignedEdit* TYxCustomWendrixit::EditorOfSection(int sectionIndex) const {
    for (TYxAlignedEdit* editor : m_editors)
        if (editor->SectionIndex() == sectionIndex)
            return editor;
    return nullptr;
}

// Brings an editor in line with its section: read-only state, alignment, length limit, colours and
// text. It sets the length limit anew, which is why ReArrangeSections puts back limits of 2 and 4.
void TYxCustomWendrixit::ArrangeSection(int index) {
    TYxAlignedEdit* editor = EditorOfSection(index);
    TYxPlugSection* s = m_sections->Getsection(index);
    if (!editor || !s)
        return;
    editor->setReadOnly(s->ReadOnly() || editor->OwnerDrawn());
    editor->SetAlignment(s->Alignment());
    // Name parts show whole names although their typed length is limited: the names
    // come from the completion, never from typing.
    const bool names = s->DataType() >= tdtDDD && s->DataType() <= tdtMMMM &&
                       s->DataType() != tdtM && s->DataType() != tdtMM;
    // 32767 is QLineEdit's own default and stands for no limit; ValidateInput tests for the same
    // number.
    editor->setMaxLength(s->MaxLength() > 0 && !names ? s->MaxLength() : 32767);
    editor->setFont(font());
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, rt::toQColor(isEnabled() ? s->Color() : rt::cl3DLight));
    palette.setColor(QPalette::Text, rt::toQColor(isEnabled() ? s->FontColor() : rt::clGray));
    editor->setPalette(palette);
    // Between changes a list's range is its top-level positions. Number parts keep
    // their own range although their drop-down fills them with items.
    if (s->HasItems() && !IsNumericDataType(s->DataType()))
        s->StoreRange(0, s->GetItems()->GetCount() - 1);
    SetEditorText(index);
}

// A width of 1 or more set in the section wins. Otherwise the kind decides, mostly by its widest
// text or by digits of width w9. On the way this also sets up the editor: multiline mode, a limit
// of 4 for tdtYYYY and of 2 for the kinds in the default case. ReArrangeSections reads these
// limits back.
int TYxCustomWendrixit::sectionWidth(TYxPlugSection* s, TYxAlignedEdit* editor, int w9) const {
    if (s->Width() >= 1)
        return s->Width();
    QFontMetrics metrics(font());
    const TPlugFormatSettings& fs = m_settings;
    auto widest = [&](bool topOnly) {
        int w = 0;
        if (!s->HasItems())
            return 0;
        TFlyNodes* items = s->GetItems();
        if (topOnly) {
            for (int i = 0; i < items->GetCount(); ++i)
                w = qMax(w, metrics.horizontalAdvance(items->GetNode(i)->GetText()));
        } else {
            for (TTreeCollection* n = items->GetFirstChild(); n; n = n->GetNext())
                w = qMax(w, metrics.horizontalAdvance(n->Caption()));
        }
        return w + 2;
    };
    auto names = [&](const QString* list, int count) {
        int w = 0;
        for (int i = 0; i < count; ++i)
            w = qMax(w, metrics.horizontalAdvance(list[i]));
        return w + 2;
    };
    switch (s->DataType()) {
        case tdtInteger:
            // Room for the digits of the larger bound: a range of 1 to 100 takes three times w9
            // plus 2.
            return int(QString::number(qMax(s->MinValue(), s->MaxValue())).size()) * w9 + 2;
        case tdtString:
            return widest(false);
        case tdtMultiline:
            editor->SetMultiline(true);
            return widest(false);
        case tdtDDD:
            return names(fs.ShortDayNames, 7);
        case tdtDDDD:
            return names(fs.LongDayNames, 7);
        case tdtMMM:
            return names(fs.ShortMonthNames, 12);
        case tdtMMMM:
            return names(fs.LongMonthNames, 12);
        case tdtYYYY:
            editor->setMaxLength(4);
            return 4 * w9;
        case tdtAP:
        case tdtAMPM:
        case tdtROList:
            return widest(true);
        case tdtColor:
            return widest(true) + editor->height() + 4;
        case tdtCheck:
            // Clearing the lowest bit rounds down to an even size: 21 becomes 20.
            return editor->height() & ~1;
        case tdtButton:
            return 0;
        case tdtImage:
        case tdtImageCaption:
        case tdtImageMemo: {
            int w = m_images.isEmpty() ? 0 : m_images.first().width();
            if (s->DataType() != tdtImage)
                w += widest(true) + 4;
            return w;
        }
        default:
            editor->setMaxLength(2);
            return 2 * w9;
    }
}

// The area left for the sections: inside the frame and without the button, which stands on the
// left in right-to-left layouts.
QRect TYxCustomWendrixit::ClientRect() const {
    QRect r = contentsRect();
    if (m_buttonType != tbtNone && m_buttonWidth > 0) {
        if (RightToLeft())
            r.setLeft(r.left() + m_buttonWidth);
        else
            r.setRight(r.right() - m_buttonWidth);
    }
    return r;
}

// Lays the editors out from the left; x is the offset reached so far in the client area. With a
// spacing of 2, no left separators, a width of 14 and a right separator of 4, the first editor
// starts at 2 and x becomes 2 + 14 + 4 + 2 = 22, so the next one starts at 24.
void TYxCustomWendrixit::ReArrangeSections() {
    if (m_sections->Count() == 0 || m_editors.isEmpty())
        return;
    QFontMetrics metrics(font());
    const int w9 = metrics.horizontalAdvance(QLatin1Char('9'));
    const QRect client = ClientRect();
    int x = 0;
    for (TYxAlignedEdit* editor : m_editors) {
        TYxPlugSection* s = m_sections->Getsection(editor->SectionIndex());
        // The height must be set before sectionWidth, which measures colour and check sections by
        // it.
        editor->resize(editor->width(), client.height());
        int width = sectionWidth(s, editor, w9);
        // sectionWidth may have set a limit of 2 or 4, and ArrangeSection overwrites it, so it is
        // read between the two calls and put back afterwards.
        int keepLength = editor->maxLength();
        ArrangeSection(editor->SectionIndex());
        if (s->DataType() == tdtYYYY || keepLength == 2 || keepLength == 4)
            editor->setMaxLength(keepLength);
        int left = metrics.horizontalAdvance(s->LeftSeparator()) + m_spacing + x;
        int right = metrics.horizontalAdvance(s->RightSeparator());
        if (m_editors.size() == 1)
            width = client.width() - left - right - m_spacing;
        else if (s->ShowBorder())
            width += 2;
        editor->setGeometry(client.left() + left, client.top(), qMax(0, width), client.height());
        x = left + qMax(0, width) + right + m_spacing;
    }
    TYxAlignedEdit* last = m_editors.last();
    if (m_autoSize && m_editors.size() >= 2) {
        // The flag keeps resizeEvent from starting this layout again from inside itself.
        m_autosizing = true;
        int clientWidth = m_spacing + (last->geometry().right() + 1 - client.left());
        if (m_buttonType != tbtNone)
            clientWidth += m_buttonWidth;
        resize(clientWidth + 2 * frameWidth(), height());
        m_autosizing = false;
    }
    if (m_rightAligned) {
        TYxPlugSection* s = m_sections->Getsection(last->SectionIndex());
        // The space still free to the right of the last editor and its separator. When positive,
        // the editors all move by it and keep their distances; when the sections already overflow
        // they stay.
        int room =
            ClientRect().width() - (metrics.horizontalAdvance(s->RightSeparator()) + m_spacing +
                                    last->geometry().right() + 1 - ClientRect().left());
        if (room > 0)
            for (TYxAlignedEdit* editor : m_editors)
                editor->move(editor->x() + room, editor->y());
    }
    update();
}

// Shifts the row of editors sideways to bring the given one into view. They all move by the same
// amount and keep their distances: with a client edge at 99 and an editor ending at 119, the shift
// is -20.
void TYxCustomWendrixit::ShiftControls(TYxAlignedEdit* editor) {
    QRect client = ClientRect();
    int shift = 0;
    if (editor->x() < client.left())
        shift = client.left() - editor->x();
    else if (editor->geometry().right() > client.right())
        shift = client.right() - editor->geometry().right();
    for (TYxAlignedEdit* e : m_editors)
        e->move(e->x() + shift, e->y());
    if (m_editors.size() < 2)
        m_firstLeft = 0;
    else
        m_firstLeft =
            m_editors.first()->x() -
            QFontMetrics(font()).horizontalAdvance(
                m_sections->Getsection(m_editors.first()->SectionIndex())->LeftSeparator());
    update();
}

// The index counts editors, not sections; the two differ after a button section. Outside the range
// the result is empty.
QString TYxCustomWendrixit::GetValue(int index) const {
    TYxAlignedEdit* editor = m_editors.value(index);
    return editor ? editor->text() : QString();
}

void TYxCustomWendrixit::SetValue(int index, const QString& text) {
    // Changes the text shown in the editor; the section's value is not touched.
    if (TYxAlignedEdit* editor = m_editors.value(index))
        editor->setText(text);
}

void TYxCustomWendrixit::SetText(const QString& text) {
    wendrixGuarded("text", [&] { m_sections->SetText(text); });
    update();
}

void TYxCustomWendrixit::SetReadOnly(bool on) {
    for (int i = 0; i < m_sections->Count(); ++i)
        m_sections->Getsection(i)->SetReadOnly(on);
}

void TYxCustomWendrixit::SetButtonType(TButtonType type) {
    if (type == m_buttonType)
        return;
    // An open list closes without accepting before the type changes.
    if (m_dropDown && type != tbtDropDown)
        CloseUp(false);
    m_buttonType = type;
    ReArrangeSections();
    update();
}

bool TYxCustomWendrixit::HasEditorFocus() const {
    QWidget* focus = QApplication::focusWidget();
    return focus && isAncestorOf(focus);
}

// Looks for the nearest grid among the ancestors. A drop-down list is a grid too but does not
// count as a host, and the search ends there.
rt::TTreeGrid* TYxCustomWendrixit::GridHost() const {
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* grid = qobject_cast<rt::TTreeGrid*>(p))
            return qobject_cast<TPopupTree*>(grid) ? nullptr : grid;
    return nullptr;
}

// Adds a named colour to the section at m_colorTarget, a negative target meaning none. The colour
// goes into the node's data, which the list reads before falling back to the text.
void TYxCustomWendrixit::AddColors(const QString& name) {
    TYxPlugSection* s = m_colorTarget >= 0 ? m_sections->Getsection(m_colorTarget) : nullptr;
    if (!s)
        return;
    rt::TColor color = 0;
    rt::IdentToColor(name, color);
    TFlyNodes* node = s->GetItems()->AddNode(name);
    node->Setdata(rt::ColorToRGB(color));
}

// ---- button geometry and painting ---------------------------------------------------

QRect TYxCustomWendrixit::BtnRect() const {
    // A QRect built from two points includes both, hence the -1. With a width of 100, a frame of 2
    // and a button of 16, the button covers x 82 to 97.
    const int b = frameWidth();
    if (RightToLeft())
        return QRect(QPoint(b, b), QPoint(b + m_buttonWidth - 1, height() - b - 1));
    return QRect(QPoint(width() - m_buttonWidth - b, b), QPoint(width() - b - 1, height() - b - 1));
}

QRect TYxCustomWendrixit::UpBtnRect() const {
    QRect r = BtnRect();
    // The halves meet without gap or overlap: at a height of 24 the upper ends at 11 and the lower
    // starts at 12.
    r.setBottom(height() / 2 - 1);
    return r;
}

QRect TYxCustomWendrixit::DownBtnRect() const {
    QRect r = BtnRect();
    r.setTop(height() / 2);
    return r;
}

void TYxCustomWendrixit::ResetButtons() {
    m_upPressed = false;
    m_downPressed = false;
}

void TYxCustomWendrixit::DrawButton(QPainter& painter) {
    if (m_buttonType == tbtNone || m_buttonType == tbtButton || m_buttonWidth <= 0)
        return;
    QStyle* st = style();
    auto panel = [&](const QRect& r, bool pressed) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = r;
        option.state = (isEnabled() ? QStyle::State_Enabled : QStyle::State_None) |
                       (pressed ? QStyle::State_Sunken : QStyle::State_Raised);
        st->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
    };
    auto arrow = [&](const QRect& r, QStyle::PrimitiveElement element, bool pressed) {
        panel(r, pressed);
        QStyleOption option;
        option.initFrom(this);
        option.rect = r.adjusted(2, 2, -2, -2).translated(pressed ? 1 : 0, pressed ? 1 : 0);
        option.state = isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
        st->drawPrimitive(element, &option, &painter, this);
    };
    switch (m_buttonType) {
        case tbtEllipsis: {
            QRect r = BtnRect();
            panel(r, m_downPressed);
            // The dot size follows the button: a width of 16 gives dots of 2 pixels, placed 4
            // apart.
            int s = qMax(1, m_buttonWidth / 8);
            int cx = r.left() + r.width() / 2 - 1 + (m_downPressed ? 1 : 0);
            int cy = r.top() + r.height() / 2 - 1 + (m_downPressed ? 1 : 0);
            QColor dot = isEnabled() ? Qt::black : rt::toQColor(rt::clGray);
            for (int k = -1; k <= 1; ++k)
                painter.fillRect(cx + k * 2 * s - s / 2, cy - s / 2, s, s, dot);
            break;
        }
        case tbtSpin:
            arrow(UpBtnRect(), QStyle::PE_IndicatorArrowUp, m_upPressed);
            arrow(DownBtnRect(), QStyle::PE_IndicatorArrowDown, m_downPressed);
            break;
        case tbtDropDown:
            arrow(BtnRect(), QStyle::PE_IndicatorArrowDown, m_downPressed);
            break;
        default:
            break;
    }
}

void TYxCustomWendrixit::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    QRect client = contentsRect();
    painter.fillRect(client, rt::toQColor(isEnabled() ? m_color : rt::cl3DLight));
    painter.setFont(font());
    painter.setPen(rt::toQColor(isEnabled() ? m_fontColor : rt::clGray));
    QFontMetrics metrics(font());
    QRect text = ClientRect();
    if (!m_editors.isEmpty()) {
        TYxPlugSection* first = m_sections->Getsection(m_editors.first()->SectionIndex());
        // The start is worked back from the first editor's position, not from the client area, so
        // the separators follow when the editors have been shifted or right-aligned.
        text.setLeft(m_editors.first()->x() - metrics.horizontalAdvance(first->LeftSeparator()) -
                     m_spacing);
    } else {
        text.setLeft(client.left() + m_firstLeft);
    }
    for (TYxAlignedEdit* editor : m_editors) {
        TYxPlugSection* s = m_sections->Getsection(editor->SectionIndex());
        text.setLeft(text.left() + m_spacing);
        if (!s->LeftSeparator().isEmpty())
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             s->LeftSeparator());
        text.setLeft(editor->geometry().right() + 1);
        if (s->ShowBorder())
            text.translate(0, 2);
        if (!s->RightSeparator().isEmpty())
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             s->RightSeparator());
        text.setLeft(text.left() + metrics.horizontalAdvance(s->RightSeparator()));
    }
    DrawButton(painter);
}

void TYxCustomWendrixit::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (!m_autosizing)
        ReArrangeSections();
}

void TYxCustomWendrixit::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        for (TYxAlignedEdit* editor : m_editors) {
            editor->setEnabled(isEnabled());
            ArrangeSection(editor->SectionIndex());
        }
        update();
    } else if (event->type() == QEvent::FontChange) {
        ReArrangeSections();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        ReArrangeSections();
    }
}

// ---- keys, mouse and stepping -------------------------------------------------------

bool TYxCustomWendrixit::KeyDown(int key, Qt::KeyboardModifiers shift) {
    const bool alt = shift & Qt::AltModifier;
    // Enter accepts and Escape undoes, but this takes an open list; otherwise the key goes back to
    // the caller.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        if (m_dropped) {
            CloseUp(key != Qt::Key_Escape);
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Space || key == Qt::Key_Insert) {
        TYxPlugSection* s =
            m_currentEditor ? m_sections->Getsection(m_currentEditor->SectionIndex()) : nullptr;
        if (s && s->DataType() == tdtCheck) {
            wendrixGuarded("step", [&] { ProceedButton(pbDownButton); });
            return true;
        }
    } else if (key == Qt::Key_Up) {
        if (m_buttonType == tbtSpin) {
            // The flag is set before the step, since ValidateAndSynchronize reads it to flip the
            // AM/PM marker; KeyUp clears it.
            m_upPressed = true;
            update();
            wendrixGuarded("step", [&] { ButtonPressed(pbUpButton); });
            return true;
        }
        if (m_buttonType == tbtDropDown && m_dropped && alt) {
            CloseUp(true);
            return true;
        }
    } else if (key == Qt::Key_Down) {
        // Down steps a spin edit by itself, but opens a list only together with Alt. An open list
        // is closed first and opened anew.
        if (m_buttonType == tbtSpin || (m_buttonType == tbtDropDown && alt)) {
            m_downPressed = true;
            update();
            if (m_buttonType == tbtDropDown) {
                if (m_dropped)
                    CloseUp(false);
                DropDown();
            } else {
                wendrixGuarded("step", [&] { ButtonPressed(pbDownButton); });
            }
            return true;
        }
    }
    // Enter and Escape have returned above. This matters, because the list hands those two back to
    // KeyDown, and sending them on from here would go round without end.
    if (m_dropped && m_dropDown) {
        QKeyEvent forward(QEvent::KeyPress, key, shift);
        QApplication::sendEvent(m_dropDown, &forward);
        return true;
    }
    return false;
}

void TYxCustomWendrixit::KeyUp(int key) {
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        ResetButtons();
        update();
    }
}

void TYxCustomWendrixit::keyPressEvent(QKeyEvent* event) {
    if (!KeyDown(event->key(), event->modifiers()))
        QFrame::keyPressEvent(event);
}

void TYxCustomWendrixit::keyReleaseEvent(QKeyEvent* event) {
    KeyUp(event->key());
}

void TYxCustomWendrixit::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // The button works on the current editor, and focusInEvent is what makes an editor current.
    if (!HasEditorFocus() && !m_editors.isEmpty())
        m_editors.first()->setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    if (m_buttonType != tbtNone && m_buttonWidth > 0 && BtnRect().contains(p)) {
        switch (m_buttonType) {
            case tbtEllipsis:
                m_downPressed = true;
                // repaint() draws the pressed button at once; with update() the drawing would wait
                // until the handler has returned and the flag is cleared again.
                repaint();
                wendrixGuarded("step", [&] { ButtonPressed(pbEllipsis); });
                m_downPressed = false;
                break;
            case tbtDropDown:
                m_downPressed = true;
                update();
                if (m_dropped)
                    CloseUp(true);
                else
                    DropDown();
                break;
            case tbtSpin:
                if (UpBtnRect().contains(p))
                    m_upPressed = true;
                else
                    m_downPressed = true;
                update();
                // The timer does the stepping. timerTick repeats the step as long as a flag is
                // set, and mouseReleaseEvent clears both flags and stops the timer.
                m_timer->start(100);
                break;
            default:
                break;
        }
        // The press stays here: passed on, it would reach the parent and close the list
        // it has just opened.
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void TYxCustomWendrixit::mouseReleaseEvent(QMouseEvent* event) {
    if (m_upPressed || m_downPressed) {
        ResetButtons();
        m_timer->stop();
        update();
    }
    QFrame::mouseReleaseEvent(event);
}

void TYxCustomWendrixit::timerTick() {
    if (m_upPressed || m_downPressed) {
        wendrixGuarded("step", [&] { ButtonPressed(m_upPressed ? pbUpButton : pbDownButton); });
        return;
    }
    m_timer->stop();
    update();
}

// OnButtonPress runs after the step, so it sees the new value, and it also runs when there is no
// current editor.
void TYxCustomWendrixit::ButtonPressed(TPressedButtons button) {
    if (m_currentEditor)
        ProceedButton(button);
    if (OnButtonPress)
        OnButtonPress(this, button);
}

// Steps by one and wraps at the ends: in a range of 1 to 12, up from 12 gives 1 and down from 1
// gives 12. Other buttons leave the index and just run the checks and the formatting again.
void TYxCustomWendrixit::ProceedButton(TPressedButtons button) {
    if (!m_currentEditor)
        return;
    const int index = m_currentEditor->SectionIndex();
    TYxPlugSection* s = m_sections->Getsection(index);
    int v = s->ItemIndex();
    if (button == pbDownButton)
        v = v > s->MinValue() ? v - 1 : s->MaxValue();
    else if (button == pbUpButton)
        v = v < s->MaxValue() ? v + 1 : s->MinValue();
    s->SetInternalIndex(v);
    ValidateAndSynchronize(index);
    SetEditorText(index);
    // With the text selected, the next typed character replaces it.
    m_currentEditor->selectAll();
}

// Gregorian rule: 2024 and 2000 have 29 days in February, 1900 and 2023 have 28. A month outside 1
// to 12 gives 31.
int TYxCustomWendrixit::DaysInMonth(int month, int year) {
    if (month == 2) {
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    if (month == 4 || month == 6 || month == 9 || month == 11)
        return 30;
    return 31;
}

// Works out the text as it will be after the key, tests it against the kind of the section and
// stores it there. The result tells whether the input is accepted. A key cleared on return means
// that the text is already set here or that there is nothing to type, and the editor must not
// insert it.
bool TYxCustomWendrixit::ValidateInput(TYxAlignedEdit* editor, QChar& key) {
    if (key == QLatin1Char('\r') || key == QChar(27)) {
        key = QChar();
        return true;
    }
    const QString current = editor->text();
    const bool backspace = key == QChar(8);
    const bool del = editor->Deleting() || key.isNull();
    QString text = current;
    int caret = editor->cursorPosition();
    // The key replaces a full selection, replaces a partial one or acts at the caret, which ends
    // up behind a new character. The text 12 with the caret at 1 and the key 5 becomes 152 with
    // the caret at 2.
    if (editor->hasSelectedText() && editor->selectionLength() == current.size()) {
        text = (backspace || del) ? QString() : QString(key);
        caret = int(text.size());
    } else if (editor->hasSelectedText()) {
        int start = editor->selectionStart();
        text.remove(start, editor->selectionLength());
        caret = start;
        if (!backspace && !del) {
            text.insert(start, key);
            ++caret;
        }
    } else if (backspace) {
        if (caret > 0) {
            text.remove(caret - 1, 1);
            --caret;
        }
    } else if (del) {
        text.remove(caret, 1);
    } else {
        text.insert(caret, key);
        ++caret;
    }
    // A text that would be too long is not cut: the current one is checked instead, since the line
    // editor does not take the extra character either.
    if (editor->maxLength() > 0 && editor->maxLength() < 32767 && text.size() > editor->maxLength())
        text = current;
    const int index = editor->SectionIndex();
    TYxPlugSection* s = m_sections->Getsection(index);
    bool ok = true;
    try {
        auto number = [&] { return rt::StrToInt(text); };
        // Typing commits straight into the section: the editor already shows the text.
        auto commit = [&](int n) {
            s->StoreValue(text);
            s->StoreIndex(n);
        };
        auto inRange = [&](int lo, int hi) {
            // The text is checked while it grows: in a range of 1 to 31, a first 3 is accepted and
            // 31 too, but 32 or a first 0 is refused and nothing is stored.
            int n = number();
            if (n < lo || n > hi)
                return false;
            commit(n);
            return true;
        };
        switch (s->DataType()) {
            case tdtInteger:
                ok = inRange(s->MinValue(), s->MaxValue());
                break;
            case tdtString:
            case tdtMultiline: {
                // Not on Backspace or Delete, as completion would bring back what was just
                // removed.
                if (AutoComplete && s->HasItems() && !text.isEmpty() && !backspace && !del) {
                    if (AutoDropDown && !m_dropped && m_buttonType == tbtDropDown) {
                        m_downPressed = true;
                        DropDown();
                        m_downPressed = false;
                    }
                    TFlyNodes* found = nullptr;
                    // The list shows copies, so the match must come from the list's own nodes when
                    // there is one, or it could not be selected there.
                    TFlyNodes* root = m_dropDown ? m_dropDown->Nodes() : s->GetItems();
                    for (TTreeCollection* n = root->GetFirstChild(); n && !found; n = n->GetNext())
                        if (n->Caption().startsWith(text, Qt::CaseInsensitive))
                            found = qobject_cast<TFlyNodes*>(n);
                    if (found) {
                        editor->setText(found->GetText());
                        // The negative length puts the cursor at the left end of the selection.
                        // Typing "be" with an item "Berlin" selects from 6 by -4, so "rlin" is
                        // marked and the next key replaces it.
                        editor->setSelection(int(found->GetText().size()),
                                             caret - int(found->GetText().size()));
                        if (m_dropDown)
                            m_dropDown->SetSelection(found);
                        s->StoreValue(found->GetText());
                        s->UpdateSelNode();
                        // The completed text is already set, so the character must not be inserted
                        // again.
                        key = QChar();
                        break;
                    }
                }
                s->StoreValue(text);
                s->UpdateSelNode();
                break;
            }
            case tdtD:
            case tdtDD:
                ok = inRange(1, 31);
                break;
            case tdtM:
            case tdtMM:
                ok = inRange(1, 12);
                break;
            case tdtYY: {
                // A typed two-digit year means 2000 + n, the range the part validates to.
                int n = number();
                ok = n >= 0 && n <= 99;
                if (ok) {
                    s->StoreValue(text);
                    s->StoreIndex(2000 + n);
                }
                break;
            }
            case tdtYYYY: {
                int n = number();
                ok = n >= 0;
                if (ok)
                    commit(n);
                break;
            }
            case tdt24H:
            case tdt24HH:
                ok = inRange(0, 23);
                break;
            case tdt12H:
            case tdt12HH:
                ok = inRange(1, 12);
                break;
            case tdtN:
            case tdtNN:
            case tdtS:
            case tdtSS:
                ok = inRange(0, 59);
                break;
            case tdtDDD:
            case tdtDDDD:
            case tdtMMM:
            case tdtMMMM: {
                const bool days = s->DataType() == tdtDDD || s->DataType() == tdtDDDD;
                const bool shortNames = s->DataType() == tdtDDD || s->DataType() == tdtMMM;
                const QString* list =
                    days ? (shortNames ? m_settings.ShortDayNames : m_settings.LongDayNames)
                         : (shortNames ? m_settings.ShortMonthNames : m_settings.LongMonthNames);
                const int count = days ? 7 : 12;
                // One digit picks a name by its number, 3 being the third name. Weekdays stop at
                // 7, and a single digit reaches no further than the ninth month.
                const int digitMax = days ? 7 : 9;
                if (key.isDigit() && key.digitValue() >= 1 && key.digitValue() <= digitMax) {
                    int n = key.digitValue();
                    editor->setText(list[n - 1]);
                    s->StoreValue(QString::number(n));
                    s->StoreIndex(n);
                    key = QChar();
                    ok = true;
                } else if (AutoComplete) {
                    ok = false;
                    // An empty text is excluded, as every name starts with it. The first name with
                    // the typed beginning wins; without a match the key is refused.
                    for (int i = 0; i < count && !text.isEmpty(); ++i)
                        if (list[i].startsWith(text, Qt::CaseInsensitive)) {
                            editor->setText(list[i]);
                            editor->setSelection(int(list[i].size()), caret - int(list[i].size()));
                            s->StoreIndex(i + 1);
                            s->StoreValue(list[i]);
                            ok = true;
                            break;
                        }
                    key = QChar();
                }
                break;
            }
            default:
                break;
        }
    } catch (...) {
        // An exception from a check counts as refused input and does not reach the caller.
        ok = false;
    }
    if (!ok)
        return false;
    try {
        ValidateAndSynchronize(index);
    } catch (...) {
        return false;
    }
    return true;
}

// Section i has just changed; the others are made to fit it. Collects day, month and year, sets
// the AM/PM marker, limits the day to the month, then brings weekday and month sections in line.
// Where several sections hold the same part, the last one counts.
void TYxCustomWendrixit::ValidateAndSynchronize(int i) {
    TYxPlugSection* si = m_sections->Getsection(i);
    if (!si)
        return;
    // Defaults for parts the edit lacks: without a month section, month 1 allows 31 days.
    int day = 1, month = 1, year = 1;
    int dayIndex = -1, markerIndex = -1;
    for (int k = 0; k < m_sections->Count(); ++k) {
        TYxPlugSection* s = m_sections->Getsection(k);
        switch (s->DataType()) {
            case tdtD:
            case tdtDD:
                day = s->ItemIndex();
                dayIndex = k;
                break;
            case tdtM:
            case tdtMM:
            case tdtMMM:
            case tdtMMMM:
                month = s->ItemIndex();
                break;
            case tdtYY:
            case tdtYYYY:
                year = s->ItemIndex();
                break;
            case tdtAP:
            case tdtAMPM:
                markerIndex = k;
                break;
            default:
                break;
        }
    }
    const TYxDataType kind = si->DataType();
    if (markerIndex >= 0) {
        TYxPlugSection* marker = m_sections->Getsection(markerIndex);
        if (kind == tdt24H || kind == tdt24HH) {
            // Hours 0 to 11 belong to entry 0 of the marker, 12 to 23 to entry 1.
            marker->SetInternalIndex(si->ItemIndex() <= 11 ? 0 : 1);
            SetEditorText(markerIndex);
        } else if (kind == tdt12H || kind == tdt12HH) {
            // On a 12-hour clock the half of the day changes between 11 and 12. The index is
            // already stepped here: 12 reached by going up or 11 reached by going down flips the
            // marker. An hour that is typed sets no pressed flag and leaves it alone.
            if ((si->ItemIndex() == 12 && m_upPressed) ||
                (si->ItemIndex() == 11 && m_downPressed)) {
                marker->SetInternalIndex(marker->ItemIndex() == 1 ? 0 : 1);
                SetEditorText(markerIndex);
            }
        }
    }
    const int days = DaysInMonth(month, year);
    if (dayIndex >= 0) {
        TYxPlugSection* d = m_sections->Getsection(dayIndex);
        // With the day at 31, changing the month to April gives 30 days: the day drops to 30 and
        // its range becomes 1 to 30.
        if (d->MaxValue() != days) {
            if (days < d->ItemIndex()) {
                d->SetInternalIndex(days);
                SetEditorText(dayIndex);
                day = days;
            }
            d->StoreRange(1, days);
        }
    }
    // Only kinds that care about the calendar need a real date.
    bool hasWeekday = false;
    for (int k = 0; k < m_sections->Count(); ++k) {
        TYxDataType t = m_sections->Getsection(k)->DataType();
        hasWeekday = hasWeekday || t == tdtDDD || t == tdtDDDD;
    }
    if (hasWeekday || dayIndex >= 0) {
        // The day is limited once more, so that the date handed to EncodeDate exists in that
        // month.
        const rt::TDateTime date = rt::EncodeDate(year, month, qMin(day, days));
        const int weekday = rt::DayOfWeek(date);
        for (int k = 0; k < m_sections->Count(); ++k) {
            // The section just changed is not overwritten, so a weekday picked by the user stays.
            if (k == i)
                continue;
            TYxPlugSection* s = m_sections->Getsection(k);
            if (s->DataType() == tdtDDD || s->DataType() == tdtDDDD) {
                s->SetInternalIndex(weekday);
                SetEditorText(k);
            }
        }
    }
    for (int k = 0; k < m_sections->Count(); ++k) {
        if (k == i)
            continue;
        TYxPlugSection* s = m_sections->Getsection(k);
        const TYxDataType t = s->DataType();
        if ((kind == tdtM || kind == tdtMM) && (t == tdtD || t == tdtDD)) {
            if (s->ItemIndex() > days) {
                s->SetInternalIndex(days);
                SetEditorText(k);
            }
        } else if ((kind == tdtM || kind == tdtMM) && (t == tdtMMM || t == tdtMMMM)) {
            // A month shown both as a number and as a name stays the same in both.
            s->SetInternalIndex(si->ItemIndex());
            SetEditorText(k);
        } else if ((kind == tdtMMM || kind == tdtMMMM) && (t == tdtM || t == tdtMM)) {
            s->SetInternalIndex(si->ItemIndex());
            SetEditorText(k);
        }
    }
    ValueChanged(si);
}

// Turns the section's index into its text, stores that as the value and shows it in the editor.
// Kinds without a format of their own keep the stored value, and so do name and marker sections
// whose index has no entry.
void TYxCustomWendrixit::SetEditorText(int index) {
    TYxPlugSection* s = m_sections->Getsection(index);
    if (!s)
        return;
    const TPlugFormatSettings& fs = m_settings;
    const int n = s->ItemIndex();
    QString value = s->Value();
    switch (s->DataType()) {
        case tdtDD:
        case tdtMM:
        case tdt24HH:
        case tdt12HH:
        case tdtNN:
        case tdtSS:
            // At least two digits: 7 becomes 07.
            value = QString::asprintf("%.2d", n);
            break;
        case tdtDDD:
            if (n >= 1 && n <= 7)
                value = fs.ShortDayNames[n - 1];
            break;
        case tdtDDDD:
            if (n >= 1 && n <= 7)
                value = fs.LongDayNames[n - 1];
            break;
        case tdtMMM:
            if (n >= 1 && n <= 12)
                value = fs.ShortMonthNames[n - 1];
            break;
        case tdtMMMM:
            if (n >= 1 && n <= 12)
                value = fs.LongMonthNames[n - 1];
            break;
        case tdtYY:
            // Adding 100 before the second remainder keeps the result from 0 to 99 for negative
            // numbers too: 2024 gives 24, -5 gives 95.
            value = QString::asprintf("%.2d", ((n % 100) + 100) % 100);
            break;
        case tdtYYYY:
            value = QString::asprintf("%.4d", n);
            break;
        case tdtAP:
        case tdtAMPM:
            if (n >= 0 && s->HasItems() && n < s->GetItems()->GetCount())
                value = s->GetItems()->GetNode(n)->GetText();
            break;
        case tdtInteger:
        case tdtD:
        case tdtM:
        case tdt24H:
        case tdt12H:
        case tdtN:
        case tdtS:
            value = QString::number(n);
            break;
        default:
            break;
    }
    s->StoreValue(value);
    if (TYxAlignedEdit* editor = EditorOfSection(index)) {
        editor->setText(s->Value());
        editor->setModified(false);
        // Owner-drawn editors paint from the section, not from their own text, so a repaint is
        // asked for here; during a rebuild it is left out.
        if (editor->OwnerDrawn() && !m_sections->Rebuilding())
            editor->update();
    }
    if (!m_loading)
        ValueChanged(s);
}

// One user step can call the handler several times: ValidateAndSynchronize and SetEditorText both
// report, the latter for dependent sections as well. A handler must cope with the values in
// between.
void TYxCustomWendrixit::ValueChanged(TYxPlugSection* section) {
    if (OnValueChanged)
        OnValueChanged(this, section);
}
