/*
 * Draws a window's title bar with its caption, buttons and hover hints, and turns mouse input into
 * button clicks or a window drag. The order of m_buttons fixes both the places on the bar and the
 * indexes used by hit tests and m_pressed. layoutButtons must have placed the buttons before a hit
 * test means anything; Invalidate, paintEvent and UpdateStatus call it. A press picks a button or
 * a possible drag, moves feed the drag or the hover state, and the release finishes whichever is
 * under way.
 */
#include "ZubCustom.h"

#include "FormChild.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "ZubBtnFactory.h"
#include "rtDocking.h"

#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

namespace {

// One pointer serves the whole process, returned by reference so that SetDragHandler can assign
// through it. The bars never delete the handler.
TCaptionDragHandler*& dragHandler() {
    static TCaptionDragHandler* handler = nullptr;
    return handler;
}

QString customText(const QString& key) {
    return TResourceMan::GetInstance().GetResourceString(
        key, TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

constexpr int kGap = 4;

}  // namespace

void TZubCustom::SetDragHandler(TCaptionDragHandler* handler) {
    dragHandler() = handler;
}

TCaptionDragHandler* TZubCustom::DragHandler() {
    return dragHandler();
}

TZubCustom::TZubCustom(TFormChild* host, bool isDialog) : QWidget(host), m_host(host) {
    setObjectName("CaptionPainter");
    // Without tracking, Qt sends moves only while a mouse button is held, and hover states and
    // hints would not follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    m_font = font();
    m_font.setBold(true);
    // The ToolTip flag makes the label a window of its own that can reach beyond the bar; as a
    // child it is still deleted with it.
    m_hintWindow = new QLabel(this, Qt::ToolTip);
    m_hintWindow->setObjectName("HintWindow");
    m_hintWindow->setStyleSheet("background: #FFFFE1; border: 1px solid gray;");
    m_hintTimer = new QTimer(this);
    m_hintTimer->setInterval(5000);  // the hint hide pause
    m_hintTimer->setSingleShot(true);
    connect(m_hintTimer, &QTimer::timeout, this, [this] { OnHintTimer(); });

    IsDialog = isDialog;
    EnableCloseBtn = true;
    EnableLearningBtn = true;
    if (host && host->Frame() && !(host->Frame()->GetBorderIcons() & biSystemMenu))
        EnableCloseBtn = false;
    // On an MDI desktop the sub-window keeps its system buttons; the painter draws no Close.
    if (!TFormChild::DockMode)
        EnableCloseBtn = false;
    // The order of these three is fixed: the SetEnable methods address Close, Learning and the
    // preference button as 0, 1 and 2.
    m_buttons.append(makeStandard(0, "Close", "Close", [this] {
        if (m_host)
            m_host->close();
    }));
    m_buttons.append(makeStandard(16, "Learning", "Learning", [this] {
        if (OnLearning)
            OnLearning();
    }));
    m_buttons.append(makeStandard(21, "Change User Preference", "ChangePreference", [this] {
        if (OnChangePreference)
            OnChangePreference();
    }));
    m_buttons[0]->Visible = EnableCloseBtn;
    m_buttons[1]->Visible = EnableLearningBtn;
    m_buttons[2]->Visible = EnableChangePreferenceBtn;
    hide();  // shown once it becomes a dock widget's title bar
}

TZubCustom::~TZubCustom() {
    // The standard buttons, and any the bar adopted, are its children and go after this body,
    // when the bar's members are gone: none may tell the bar then. A view's buttons stay with
    // their view.
    for (TZubButton* button : std::as_const(m_buttons))
        disconnect(button, nullptr, this, nullptr);
    m_buttons.clear();
}

TZubButton* TZubCustom::makeStandard(int id, const QString& hint, const QString& images,
                                     std::function<void()> click) {
    // UseGetImage stays false, so CurrentImages returns this list unchanged, and the hint keeps
    // the language in force when the bar was made.
    auto* button = new TZubButton(this);
    button->ButtonID = id;
    button->Hint = customText(hint);
    button->Images = TZubBtnFactory::GetInstanse().Images(images);
    button->Width = 13;
    button->Height = 13;
    button->ImageLeft = 0;
    button->ImageTop = -1;
    button->OnClick = [click = std::move(click)](TZubButton*) { click(); };
    return button;
}

void TZubCustom::SetCustomCaption(const QString& caption) {
    m_caption = caption;
    Invalidate();
}

void TZubCustom::SetEnableCloseBtn(bool value) {
    // In dock mode the other two setters read EnableCloseBtn when they are called, and a change
    // here does not recompute them. Set Close first.
    EnableCloseBtn = value;
    m_buttons[0]->Visible = value;
    Invalidate();
}

void TZubCustom::SetEnableLearningBtn(bool flag) {
    const bool systemMenu =
        m_host && m_host->Frame() && (m_host->Frame()->GetBorderIcons() & biSystemMenu);
    // In dock mode the button depends on Close; otherwise, where the constructor has turned Close
    // off, the frame's system menu decides. With DockMode on and Close off, passing true still
    // hides it.
    EnableLearningBtn = flag && (TFormChild::DockMode ? EnableCloseBtn : systemMenu);
    m_buttons[1]->Visible = EnableLearningBtn;
    Invalidate();
}

void TZubCustom::SetEnableChangePreferenceBtn(bool flag) {
    const bool systemMenu =
        m_host && m_host->Frame() && (m_host->Frame()->GetBorderIcons() & biSystemMenu);
    EnableChangePreferenceBtn = flag && (TFormChild::DockMode ? EnableCloseBtn : systemMenu);
    m_buttons[2]->Visible = EnableChangePreferenceBtn;
    Invalidate();
}

void TZubCustom::SetDockClient(rt::TDockClient* client) {
    // Kept for GetButtonAtPos as well, which asks the client whether it floats.
    m_dockClient = client;
    if (client && client->DockWidget()) {
        client->DockWidget()->setTitleBarWidget(this);
        show();
    }
}

void TZubCustom::AddButton(TZubButton* button) {
    if (!button || m_buttons.contains(button))
        return;
    // The button belongs to its view, which may outlive this bar (a view of one window at a
    // time moves to the next window that shows it): the bar only draws it while it lives. A
    // button nobody owns is the bar's.
    if (!button->parent())
        button->setParent(this);
    // When destroyed fires, the TZubButton part is already gone, so the lambda uses the address
    // and reads nothing through it. Removal shifts later indexes, so m_pressed is dropped; a stale
    // one could click a neighbour on release.
    connect(button, &QObject::destroyed, this, [this, button] {
        m_buttons.removeAll(button);
        m_pressed = -1;
        Invalidate();
    });
    m_buttons.append(button);
    Invalidate();
}

void TZubCustom::SetCaptionFont(const QFont& font) {
    m_font = font;
    m_font.setBold(true);
    Invalidate();
}

void TZubCustom::Invalidate() {
    layoutButtons();
    update();
}

void TZubCustom::layoutButtons() {
    // The k-th visible button sits left of the ones before it, each taking width + 4.
    int x = width() - 2;
    const int y = (height() - 13) / 2;
    for (TZubButton* button : m_buttons) {
        if (!button->Visible)
            continue;
        // On a 300 pixel bar x starts at 298; a first button 13 wide lands at 281, the next at
        // 264. The gap lies to the right of a button.
        x -= button->Width + kGap;
        button->Left = x;
        button->Top = y;
    }
    // The caption keeps clear of the buttons; recomputed only when the list grows or shrinks.
    if (m_reservedCount != m_buttons.size()) {
        m_reservedCount = int(m_buttons.size());
        m_reservedWidth = 0;
        for (TZubButton* button : m_buttons) {
            if (button->Visible)
                m_reservedWidth += button->Width + kGap;
        }
    }
}

int TZubCustom::GetButtonAtPos(const QPoint& pos) const {
    // A docked title bar answers codes 41 to 49 only: the first nine buttons after Close.
    const bool docked = m_dockClient && !m_dockClient->Floating();
    for (int i = 0; i < m_buttons.size(); ++i) {
        const TZubButton* button = m_buttons[i];
        if (docked && i > 9)
            break;
        // A hidden button keeps the coordinates of its last layout, so Visible must be tested
        // along with the rectangle.
        if (button->Visible &&
            QRect(button->Left, button->Top, button->Width, button->Height).contains(pos))
            return i;
    }
    return -1;
}

int TZubCustom::HitTest(const QPoint& pos) const {
    // Buttons come first because they lie on the caption, which would otherwise claim their
    // pixels.
    const int index = GetButtonAtPos(pos);
    if (index >= 0)
        return HitFirstButton + index;
    return rect().contains(pos) ? HitCaption : HitNowhere;
}

QRect TZubCustom::TextRect() const {
    // Both corners are inclusive. A 300 pixel bar with 34 reserved for two 13 wide buttons gives
    // text from x 6 to x 260, 255 pixels.
    return QRect(QPoint(6, 0), QPoint(width() - m_reservedWidth - 6, height() - 1));
}

int TZubCustom::WholeCaptionWidth() const {
    // A 100 pixel caption with two 13 wide buttons needs 6 + 100 + 6 + 34 + 2 = 148.
    int buttons = 0;
    for (const TZubButton* button : m_buttons)
        if (button->Visible)
            buttons += button->Width + kGap;
    // The margins of TextRect on both sides, and the two pixels the buttons keep from the edge.
    return 6 + QFontMetrics(m_font, this).horizontalAdvance(m_caption) + 6 + buttons + 2;
}

bool TZubCustom::hostActive() const {
    return m_host && m_host->Frame() && m_host->Frame()->Active;
}

void TZubCustom::paintEvent(QPaintEvent*) {
    // The bar may have been resized since the last Invalidate, and the next press is tested
    // against the positions stored here.
    layoutButtons();
    QPainter painter(this);
    const bool active = hostActive();
    painter.fillRect(rect(), rt::toQColor(active ? ActiveCaptionColor : InactiveCaptionColor));
    if (!m_caption.trimmed().isEmpty()) {
        painter.setFont(m_font);
        painter.setPen(rt::toQColor(active ? ActiveCaptionFontColor : InactiveCaptionFontColor));
        const QRect text = TextRect();
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(m_caption, Qt::ElideRight, text.width()));
    }
    for (TZubButton* button : m_buttons) {
        if (!button->Visible)
            continue;
        const TZubImageList images = button->CurrentImages();
        if (!images || images->isEmpty())
            continue;
        // States and images are numbered differently: hot is State 1 but image 2, down is State 2
        // but image 1. A list too short for the index shows its first image.
        const int index = button->State == 2 ? 1 : button->State == 1 ? 2 : 0;
        painter.drawPixmap(button->Left + button->ImageLeft, button->Top + button->ImageTop,
                           images->value(index, images->first()));
    }
}

void TZubCustom::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int index = GetButtonAtPos(event->position().toPoint());
    if (index >= 0) {
        // While this index is set, mouseMoveEvent starts no drag.
        m_pressed = index;
        m_buttons[index]->State = 2;
        update();
        event->accept();
        return;
    }
    m_pressPos = event->position().toPoint();
    m_dragging = false;
    event->accept();
}

void TZubCustom::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if ((event->buttons() & Qt::LeftButton) && m_pressed < 0 && m_host) {
        // A move shorter than the drag distance, measured as |dx| + |dy|, stays a plain press. The
        // event that crosses it also performs the first move below.
        if (!m_dragging &&
            (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            if (dragHandler())
                dragHandler()->BeginDrag(m_host, event->globalPosition().toPoint(), m_pressPos);
        }
        if (m_dragging) {
            // Without a handler the bar moves its own top-level window: pressed at (40, 8) with
            // the pointer now at (540, 308), it goes to (500, 300).
            if (dragHandler())
                dragHandler()->MoveDrag(event->globalPosition().toPoint(), event->modifiers());
            else if (m_host->OuterWindow()->isWindow())
                m_host->OuterWindow()->move(event->globalPosition().toPoint() - m_pressPos);
        }
        event->accept();
        return;
    }
    // With a bar button held down, this lifts it when the pointer slides off and presses it again
    // when it returns.
    UpdateStatus(pos);
}

void TZubCustom::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragging) {
        m_dragging = false;
        if (dragHandler())
            dragHandler()->EndDrag(event->globalPosition().toPoint(), event->modifiers());
        event->accept();
        return;
    }
    if (m_pressed < 0)
        return;
    const int pressed = m_pressed;
    const int under = GetButtonAtPos(event->position().toPoint());
    TZubButton* button = m_buttons.value(pressed);
    // Reset before OnClick, so that events handled during the click find no button pressed.
    m_pressed = -1;
    // OnClick can destroy the bar while this method still runs. The pointer then turns null, and
    // no member may be touched.
    QPointer<TZubCustom> guard(this);
    if (button && under == pressed) {
        button->State = 0;
        if (button->OnClick)
            button->OnClick(button);
        if (!guard)
            return;  // the click closed the window
        // The click may have changed Status, so the hint is fetched anew and shown even if it had
        // expired.
        showHint(button, true);
    } else if (button) {
        button->State = 0;
    }
    update();
}

void TZubCustom::leaveEvent(QEvent*) {
    for (TZubButton* button : m_buttons)
        button->State = 0;
    // A return to the bar counts as a new hover, so an expired hint may appear again.
    m_hintExpired = false;
    hideHint();
    update();
}

void TZubCustom::UpdateStatus(const QPoint& pos) {
    if (m_buttons.isEmpty())
        return;
    layoutButtons();
    const int under = GetButtonAtPos(pos);
    bool changed = false;
    for (int i = 0; i < m_buttons.size(); ++i) {
        TZubButton* button = m_buttons[i];
        const int state = i == under ? (i == m_pressed ? 2 : 1) : 0;
        if (button->Visible && button->State != state) {
            button->State = state;
            changed = true;
        }
    }
    TZubButton* hovered = under >= 0 ? m_buttons[under] : nullptr;
    if (hovered)
        hovered->CurrentImages();  // lets the image callback choose the hint of the status
    // An expired hint stays away while the pointer goes from one hinted button to another; a move
    // over bare caption clears the flag.
    if (!hovered || hovered->Hint.isEmpty()) {
        m_hintExpired = false;
        hideHint();
    } else if (m_hintExpired) {
        hideHint();
    } else {
        showHint(hovered, false);
    }
    if (changed)
        update();
}

void TZubCustom::showHint(TZubButton* button, bool refresh) {
    if (!button)
        return;
    button->CurrentImages();
    if (button->Hint.isEmpty()) {
        hideHint();
        return;
    }
    if (refresh)
        m_hintExpired = false;
    const bool showing = m_hintWindow->isVisible() && !m_hintWindow->text().isEmpty();
    // A hint on screen keeps its place while its text changes; a new one opens 20 pixels below the
    // cursor.
    const QPoint place = showing ? m_hintWindow->pos() : QCursor::pos() + QPoint(0, 20);
    m_hintWindow->setText(button->Hint);
    m_hintWindow->adjustSize();
    m_hintWindow->move(place);
    m_hintWindow->show();
    // start() restarts a running timer, so the five seconds count from the latest move or click on
    // a button.
    m_hintTimer->start();
}

void TZubCustom::hideHint() {
    m_hintWindow->hide();
    m_hintWindow->clear();
    // A timeout left running would set m_hintExpired and suppress the next hint.
    m_hintTimer->stop();
}

void TZubCustom::OnHintTimer() {
    hideHint();
    // Without the flag, the next small move over the same button would reopen the hint through
    // UpdateStatus.
    m_hintExpired = true;
}

QString TZubCustom::ShownHint() const {
    return m_hintWindow->isVisible() ? m_hintWindow->text() : QString();
}
