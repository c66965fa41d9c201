/*
 * Hosts one view frame in a dialog window and ties the two together in both directions. The
 * frame's requests to close, retitle or resize arrive through callbacks that Initialize binds,
 * while the window's activation, close, key, paint and show events are forwarded to the frame.
 * ShowDefault picks between a plain window and a modal run, and closeEvent settles the result and
 * how the window gets freed. The destructor then unbinds the frame before deleting or unloading
 * it.
 */
#include "FormChild.h"

#include "FrameKx2Base.h"
#include "Kx2EventMgr.h"
#include "UserConfigMgr.h"
#include "rtDateUtils.h"
#include "rtEventLoop.h"
#include "zubLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

// The layout has to exist before Initialize, which adds the frame to it. With a null frame
// Initialize returns at once, leaving an untitled 480 x 255 window.
TFormChild::TFormChild(QWidget* owner, TFrameKx2Base* frame, bool restoring)
    : QDialog(owner), m_frame(frame) {
    // The window template: a tool window with a 480 x 255 client area in Tahoma.
    resize(480, 255);
    QFont font("Tahoma");
    font.setPixelSize(11);
    setFont(font);
    setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    m_colorHandle = hub->ListenChannel(
        kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { updateColor(); }, this);
    m_fontHandle = hub->ListenChannel(
        kx2cid::FONTUPDATE, [this](TObjectRef, TObjectRef) { updateFont(); }, this);
    m_otherHandle = hub->ListenChannel(
        kx2cid::OTHERSETTINGUPDATE, [](TObjectRef, TObjectRef) {}, this);
    Initialize(restoring);
    updateColor();
    updateFont();
}

TFormChild::~TFormChild() {
    // The callbacks capture this window, so a frame that outlives it must lose them first.
    // Clearing the parent matters as well: Qt deletes the children of a dying widget, which would
    // take a single-instance frame along. SkipSingleton forces deletion even for such a frame.
    if (m_frame) {
        TFrameKx2Base* frame = m_frame;
        frame->OnCloseRequest = nullptr;
        frame->OnCaptionChange = nullptr;
        frame->OnResizeRequest = nullptr;
        frame->OnCloseButtonVisible = nullptr;
        frame->OnExpandRequest = nullptr;
        frame->setParent(nullptr);
        if (!frame->GetIsSingleInstance() || SkipSingleton)
            delete frame;
        else
            frame->UnloadFrame();
    }
}

void TFormChild::Initialize(bool restoring) {
    if (!m_frame)
        return;
    // The desktop layout stores window names and restores them, so each must be unique:
    // the view, the time to the minute and the window's own identity.
    const QString stamp = rt::FormatDateTime("yyyymmddhhnnssnn", rt::Now());
    // The low 32 bits of the window's address, written as eight upper-case hex digits: 0x1A2B3C
    // gives "001A2B3C". This tells apart two windows of the same view opened within the same
    // minute.
    const auto identity = quint32(reinterpret_cast<quintptr>(this) & 0xFFFFFFFFu);
    setObjectName("Frm_" + m_frame->GetFrameName() + stamp +
                  QString::number(identity, 16).toUpper().rightJustified(8, '0'));
    UseCustomCaption = !restoring;

    const int icons = m_frame->GetBorderIcons();
    // The flags are built from nothing, so a button the frame doesn't ask for in GetBorderIcons
    // isn't requested. The system menu bit also brings the close button.
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint;
    if (icons & biSystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons & biMinimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (icons & biMaximize)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);

    m_frame->OnCloseRequest = [this](TFrameKx2Base*) { HandleFrameClose(); };
    m_frame->OnCaptionChange = [this](TFrameKx2Base*, const QString& caption) {
        FrameCaptionOnReset(caption);
    };
    m_frame->RestoredFromLayout = restoring;
    m_frame->OnResizeRequest = [this](TFrameKx2Base*, const QRect& rect) { FormResize(rect); };
    SetCustomCaption(m_frame->GetTitleCaption());
    applyClientSize(m_frame->GetDefaultSize());
    // Reparenting hides a widget, hence the explicit show. ParentFormCreated comes last, when the
    // callbacks, title, size and parent are all in place for whatever the frame asks for there.
    m_frame->setParent(this);
    layout()->addWidget(m_frame);
    m_frame->show();
    m_frame->ParentFormCreated();
}

void TFormChild::applyClientSize(const QRect& rect) {
    // Only a side that is really given changes the client area; an empty rectangle keeps
    // the template's size.
    int width = this->width(), height = this->height();
    // Each side is judged alone: a rectangle 0 wide and 300 high turns 480 x 255 into 480 x 300.
    if (rect.height() > 0)
        height = rect.height();
    if (rect.width() > 0)
        width = rect.width();
    resize(width, height);
}

QWidget* TFormChild::MainForm() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The class is matched by its meta-object name, so this file needn't include the main
        // window's header.
        if (widget->inherits("TFormMain"))
            return widget;
    }
    return nullptr;
}

void TFormChild::centreOnMainWindow() {
    QRect area;
    if (QWidget* main = MainForm(); main && main->isVisible())
        area = main->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // For a 1000 x 800 area at the origin the centre is (499, 399), so a 480 x 255 window moves to
    // (259, 272).
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

int TFormChild::ShowDefault() {
    centreOnMainWindow();
    // The reload has to come before the modal branch, because ShowModal returns only after the
    // dialog has ended.
    if (m_frame)
        m_frame->ReloadUrl();
    if (m_frame && m_frame->GetIsDialog())
        return ShowModal();
    Show();
    return 1;
}

void TFormChild::Show() {
    // Set only for a plain window; closeEvent tests this attribute to know that Qt will do the
    // deleting.
    setAttribute(Qt::WA_DeleteOnClose, true);
    show();
    raise();
}

int TFormChild::ShowModal() {
    // Both are reset so that an earlier close neither supplies the answer nor suppresses the close
    // callbacks of this run.
    m_modalResult = 0;
    m_closeHandled = false;
    // A loop of our own rather than QDialog::exec: a view may hide its window while it
    // waits for an answer (the password change logs in again), and hiding must not end
    // the modal run.
    if (!rt::runModal(this, m_modalLoop))
        return 2;
    const int result = m_modalResult;
    hide();
    // Deletion is deferred to the event loop, so the destructor, and with it the release of the
    // frame, doesn't run inside this call.
    deleteLater();
    return result;
}

void TFormChild::SetModalResult(int result) {
    // Stored before close(), since closeEvent turns a result that is still 0 into 2. A result of 0
    // is only recorded and leaves the window open.
    m_modalResult = result;
    if (result != 0)
        close();
}

void TFormChild::ActivateForm() {
    // Only the minimized bit is cleared, so a maximized window comes back maximized.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void TFormChild::FocusComponent(int value) {
    if (m_frame)
        m_frame->ProcessFocusComponent(value);
}

void TFormChild::HandleFrameClose() {
    close();
}

void TFormChild::FrameCaptionOnReset(const QString& caption) {
    // A standard exception from the OnCaptionChanged handler is logged here and doesn't reach the
    // frame that asked for the new caption.
    try {
        SetCustomCaption(caption);
        if (OnCaptionChanged)
            OnCaptionChanged(this);
    } catch (const std::exception& e) {
        zubLogMsg(QString("FrameCaptionOnReset error: %1").arg(e.what()), zubLogError);
    }
}

void TFormChild::FormResize(const QRect& rect) {
    applyClientSize(rect);
}

void TFormChild::updateColor() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // The "Preference" section names the colour scheme, and that name is in turn the section where
    // the colour is looked up.
    const QString section = store.GetStrValue("Preference", "Color");
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, rt::toQColor(store.GetColorValue(section, "BackColor")));
    setPalette(palette);
    update();
}

void TFormChild::updateFont() {
    update();
}

void TFormChild::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !m_frame)
        return;
    // Qt sends the same event for gaining and losing activation; isActiveWindow tells which one it
    // was.
    if (isActiveWindow()) {
        m_frame->ProcessActivateEvent(this);
        SetCustomCaption(GetCustomCaption());
    } else {
        SetCustomCaption(GetCustomCaption());
        m_frame->ProcessDeactivateEvent(this);
    }
}

void TFormChild::closeEvent(QCloseEvent* event) {
    if (!m_closeHandled) {
        // Raised before the callbacks, so a second close() made from inside one of them doesn't
        // run them again.
        m_closeHandled = true;
        if (OnChildClose)
            OnChildClose(this);
        if (m_frame)
            m_frame->ProcessCloseEvent(this);
    }
    if (m_modalResult == 0)
        m_modalResult = 2;  // closed without an answer: Cancel
    event->accept();
    // Who frees the window depends on how it was shown: in a modal run the loop is ended and
    // ShowModal deletes it, with WA_DeleteOnClose Qt does, and otherwise it is deleted here.
    if (m_modalLoop)
        m_modalLoop->exit();
    else if (!testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

void TFormChild::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    if (m_frame)
        m_frame->ProcessKeyDownEvent(this, key, event->modifiers());
    // Escape is read from the event, not from the local key handed to the frame. In a view that
    // isn't a dialog it gets no special treatment.
    if (event->key() == Qt::Key_Escape && m_frame && m_frame->GetIsDialog()) {
        close();
        return;
    }
    // Not QDialog's handling: Enter must not press a default button behind the view's back.
    QWidget::keyPressEvent(event);
}

void TFormChild::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (m_frame)
        m_frame->ProcessPaintEvent(this);
}

void TFormChild::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_frame)
        m_frame->ProcessShowEvent(this);
}
