#include "FormChild.h"

#include "FrameKx2Base.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2ColorManager.h"
#include "UserConfigMgr.h"
#include "ZubCustom.h"
#include "rtDateUtils.h"
#include "rtDocking.h"
#include "rtEventLoop.h"
#include "rtLanguageModule.h"
#include "rtUrlOpener.h"
#include "zubLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

bool TFormChild::DockMode = true;
bool TFormChild::LockDocking = false;
bool TFormChild::MainShownOnce = false;
rt::TDockServer* TFormChild::DockServer = nullptr;
QMdiArea* TFormChild::MdiArea = nullptr;
QPointer<TFormChild> TFormChild::LastActiveChild;

namespace {

QPointer<QWidget>& mainForm() {
    static QPointer<QWidget> main;
    return main;
}

QList<TFormChild*>& liveHosts() {
    static QList<TFormChild*> hosts;
    return hosts;
}

}  // namespace

// Docked and MDI windows share the main window's activation, so which of them is active
// follows the keyboard focus instead.
class TFormChildActivation : public QObject {
public:
    static void ensure() {
        static TFormChildActivation* instance = nullptr;
        if (instance || !qApp)
            return;
        instance = new TFormChildActivation;
        instance->setParent(qApp);
        QObject::connect(qApp, &QApplication::focusChanged, instance,
                         [](QWidget*, QWidget* now) { focusMoved(now); });
    }
    static void focusMoved(QWidget* now) {
        TFormChild* host = TFormChild::HostOf(now);
        // A window of its own (floating, dialog) follows its activation events instead.
        if (!host || !host->sharesMainActivation())
            return;
        for (TFormChild* other : TFormChild::Hosts()) {
            if (other != host && other->m_active && other->sharesMainActivation())
                other->setActive(false);
        }
        host->setActive(true);
    }
};

TFormChild::TFormChild(QWidget* owner, TFrameKx2Base* frame, bool restoring)
    : QDialog(owner), m_frame(frame), m_owner(owner) {
    liveHosts().append(this);
    TFormChildActivation::ensure();
    // The window template: a tool window with a 480 x 255 client area in Tahoma.
    resize(480, 255);
    QFont font("Tahoma");
    font.setPixelSize(11);
    setFont(font);
    setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const bool dialog = m_frame && m_frame->GetIsDialog();
    // No MDI child exists before the main window has been shown once.
    m_mdiChild = !DockMode && MainShownOnce && !dialog && MdiArea;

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
    liveHosts().removeAll(this);
    m_colorHandle.reset();
    m_fontHandle.reset();
    m_otherHandle.reset();
    // A single-instance view that a new window of a restored layout has already taken stays
    // with that window: a window closed before the restore is freed only afterwards.
    if (m_frame && (!m_frame->parentWidget() || HostOf(m_frame) == this)) {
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
    // The dock widget or MDI sub-window that carried the window goes with it.
    QWidget* outer = parentWidget();
    if (auto* dock = qobject_cast<QDockWidget*>(outer)) {
        dock->setWidget(nullptr);
        dock->deleteLater();
    } else if (auto* sub = qobject_cast<QMdiSubWindow*>(outer)) {
        sub->setWidget(nullptr);
        sub->deleteLater();
    }
}

QList<TFormChild*> TFormChild::Hosts() {
    return liveHosts();
}

TFormChild* TFormChild::HostOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* host = qobject_cast<TFormChild*>(const_cast<QWidget*>(w)))
            return host;
    }
    return nullptr;
}

void TFormChild::Initialize(bool restoring) {
    if (!m_frame)
        return;
    setProperty("Tag", m_frame->property("Tag"));
    // The desktop layout stores window names and restores them, so each must be unique:
    // the view, the time to the minute and the window's own identity.
    const QString stamp = rt::FormatDateTime("yyyymmddhhnnssnn", rt::Now());
    const auto identity = quint32(reinterpret_cast<quintptr>(this) & 0xFFFFFFFFu);
    setObjectName("Frm_" + m_frame->GetFrameName() + stamp +
                  QString::number(identity, 16).toUpper().rightJustified(8, '0'));
    UseCustomCaption = !restoring;

    const int icons = m_frame->GetBorderIcons();
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint;
    if (icons & biSystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons & biMinimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (icons & biMaximize)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);

    StartCustom();
    RebornDockClient();
    AddZubCustomButton();
    if (m_painter && UseCustomCaption)
        m_painter->SetCustomCaption(GetCustomCaption());

    m_frame->OnCloseRequest = [this](TFrameKx2Base*) { HandleFrameClose(); };
    m_frame->OnCaptionChange = [this](TFrameKx2Base*, const QString& caption) {
        FrameCaptionOnReset(caption);
    };
    m_frame->RestoredFromLayout = restoring;
    m_frame->OnResizeRequest = [this](TFrameKx2Base*, const QRect& rect) { FormResize(rect); };
    m_frame->OnExpandRequest = [this](TFrameKx2Base*, bool expand) { HandelExpandForm(expand); };
    m_frame->OnCloseButtonVisible = [this](TFrameKx2Base*, bool visible) {
        if (m_painter)
            m_painter->SetEnableCloseBtn(visible);
    };
    // A view titles itself in English; the window shows the title in the session's
    // language, as the menus show the view's caption.
    SetCustomCaption(rt::moduleTitle(m_frame->GetTitleCaption()));
    applyClientSize(m_frame->GetDefaultSize());
    m_frame->setParent(this);
    layout()->addWidget(m_frame);
    m_frame->show();
    m_frame->ParentFormCreated();
}

void TFormChild::StartCustom() {
    LearningUrl = TKx2ApplicationProfile::GetInstance().getValue("CLIENT APP", "Url_Learning");
    LearningEnabled = LearningUrl.length() >= 1;
    m_painter = new TZubCustom(this, m_frame->GetIsDialog());
    m_painter->SetEnableLearningBtn(LearningEnabled);
    if (LearningEnabled)
        m_painter->OnLearning = [this] { HandleCustomLearning(); };
    const bool preferenceBtn = m_frame->GetUserPreferenceBtnVisible();
    m_painter->SetEnableChangePreferenceBtn(preferenceBtn);
    if (preferenceBtn)
        m_painter->OnChangePreference = [this] { HandleChangeUserPreferenceBtn(); };
}

void TFormChild::RebornDockClient() {
    if (m_frame->GetIsDialog() || !DockServer)
        return;
    m_dockClient = new rt::TDockClient(this, DockServer);
    m_dockClient->EnableDock = DockMode;
    m_dockClient->LeftDock = m_frame->LeftDock;
    m_dockClient->RightDock = m_frame->RightDock;
    m_dockClient->TopDock = m_frame->TopDock;
    m_dockClient->BottomDock = m_frame->BottomDock;
    m_dockClient->CustomDock = m_frame->CustomDock;
    m_dockClient->OnEndDock = [this] {
        if (m_frame)
            m_frame->ProcessEndDockEvent(this);
        if (m_painter)
            m_painter->Invalidate();
    };
    // The dock widget's own close (docked title bar) closes the window like any other.
    m_dockClient->DockWidget()->installEventFilter(this);
    m_painter->SetDockClient(m_dockClient);
}

void TFormChild::AddZubCustomButton() {
    // The frame's buttons follow the standard ones. Each belongs to its view and dies with it:
    // a view that keeps its buttons and moves to a new window hands the new one live buttons.
    for (TZubButton* button : m_frame->GetZubButton()) {
        if (!button)
            continue;
        button->setParent(m_frame);
        m_painter->AddButton(button);
    }
}

bool TFormChild::eventFilter(QObject* watched, QEvent* event) {
    if (m_dockClient && watched == m_dockClient->DockWidget() && event->type() == QEvent::Close) {
        if (!m_closeHandled) {
            event->ignore();
            close();
            return true;
        }
    }
    // A view that grows after it was shown (its columns widen to the data that came in) keeps
    // its window within the screen all the same; the fit waits for the resize to end.
    if (event->type() == QEvent::Resize && watched == OuterWindow() && !m_fitPending &&
        OuterWindow()->isWindow()) {
        m_fitPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_fitPending = false;
                if (OuterWindow()->isVisible())
                    keepOnScreen();
            },
            Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

QWidget* TFormChild::OuterWindow() const {
    if (m_dockClient && m_dockClient->DockWidget())
        return m_dockClient->DockWidget();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return const_cast<TFormChild*>(this);
}

bool TFormChild::sharesMainActivation() const {
    return IsDocked() || m_mdiChild;
}

bool TFormChild::IsDocked() const {
    return m_dockClient && !m_dockClient->Floating();
}

int TFormChild::TabIndex(QObject** group) const {
    if (!IsDocked())
        return -1;
    QDockWidget* dock = m_dockClient->DockWidget();
    auto* window = qobject_cast<QMainWindow*>(dock->parentWidget());
    if (!window)
        return -1;
    // Qt's dock tab bars carry each tab's dock widget as its data.
    for (QTabBar* bar : window->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabData(i).value<quintptr>() == reinterpret_cast<quintptr>(dock)) {
                if (group)
                    *group = bar;
                return i;
            }
        }
    }
    return -1;
}

void TFormChild::applyClientSize(const QRect& rect) {
    // Only a side that is really given changes the client area; an empty rectangle keeps
    // the template's size.
    int width = this->width(), height = this->height();
    if (rect.height() > 0)
        height = rect.height();
    if (rect.width() > 0)
        width = rect.width();
    resize(width, height);
    if (m_dockClient && m_dockClient->Floating())
        m_dockClient->DockWidget()->resize(m_dockClient->DockWidget()->sizeHint().expandedTo(
            QSize(width, height)));
}

QWidget* TFormChild::MainForm() {
    if (mainForm())
        return mainForm();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("TFormMain"))
            return widget;
    }
    return nullptr;
}

void TFormChild::SetMainForm(QWidget* main) {
    mainForm() = main;
}

void TFormChild::centreOnMainWindow() {
    QRect area;
    QWidget* main = MainForm();
    if (main && main->isVisible())
        area = main->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (main && m_frame && m_frame->GetIsDialog() && main->isMaximized() && main->screen())
        area = main->screen()->geometry();  // a dialog opens on the main window's monitor
    if (area.isValid()) {
        QWidget* outer = OuterWindow();
        outer->move(area.center() - QPoint(outer->width() / 2, outer->height() / 2));
    }
}

int TFormChild::ShowDefault() {
    centreOnMainWindow();
    if (m_frame)
        m_frame->ReloadUrl();
    if (m_frame && m_frame->GetIsDialog())
        return ShowModal();
    Show();
    return 1;
}

void TFormChild::showOuter() {
    setAttribute(Qt::WA_DeleteOnClose, true);
    if (m_dockClient) {
        m_dockClient->ShowFloating();
        show();
    } else if (m_mdiChild && MdiArea) {
        QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        if (!sub) {
            setWindowFlags(Qt::Widget);
            sub = MdiArea->addSubWindow(this);
            sub->setObjectName(objectName());
            sub->resize(sub->sizeHint().expandedTo(size()));
        }
        sub->show();
        show();
        return;
    } else {
        show();
    }
    OuterWindow()->installEventFilter(this);
    keepOnScreen();
}

void TFormChild::keepOnScreen() {
    // A view whose controls need more room than its default size grows as it is shown;
    // centred before that, it would hang over the screen's edge.
    QWidget* outer = OuterWindow();
    QScreen* screen = outer ? outer->screen() : nullptr;
    if (!screen || !outer->isWindow())
        return;
    if (QLayout* layout = outer->layout())
        layout->activate();  // the size the controls need, before it is measured
    const QRect area = screen->availableGeometry();
    QRect frame = outer->frameGeometry();
    if (area.contains(frame))
        return;
    const QSize margins = frame.size() - outer->size();
    const QSize room = area.size() - margins;
    if (frame.width() > area.width() || frame.height() > area.height())
        outer->resize(outer->size().boundedTo(room));
    frame = outer->frameGeometry();
    QPoint at = frame.topLeft();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    outer->move(at);
}

void TFormChild::Show() {
    // Only a window owned by the main window goes to its view's dock position; views
    // opened from the menus or restored from a layout have no owner and float.
    if (m_owner && m_owner == MainForm() && DockServer && DockMode && m_dockClient && m_frame) {
        static const int panelOfPosition[] = {-1, 2, 3, 0, 1, 4, -1};
        const int position = m_frame->DockPosition;
        const int panel = position >= 0 && position <= 6 ? panelOfPosition[position] : -1;
        if (panel < 0)
            showOuter();
        else
            InternalShow(panel, true);
    } else {
        showOuter();
    }
    OuterWindow()->raise();
}

void TFormChild::InternalShow(int panelIndex, bool asTab) {
    if (!m_dockClient || !DockServer || !DockServer->GetDockPanel(panelIndex))
        return;
    setAttribute(Qt::WA_DeleteOnClose, true);
    m_dockClient->DockIntoPanel(panelIndex, asTab);
    show();
}

int TFormChild::ShowModal() {
    m_modalResult = 0;
    m_closeHandled = false;
    // A loop of our own rather than QDialog::exec: a view may hide its window while it
    // waits for an answer (the password change logs in again), and hiding must not end
    // the modal run.
    // A modal view keeps within the screen like any other, once it is shown and whenever
    // it grows.
    OuterWindow()->installEventFilter(this);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (OuterWindow()->isVisible())
                keepOnScreen();
        },
        Qt::QueuedConnection);
    if (!rt::runModal(this, m_modalLoop))
        return 2;
    const int result = m_modalResult;
    hide();
    deleteLater();
    return result;
}

void TFormChild::SetModalResult(int result) {
    m_modalResult = result;
    if (result != 0)
        close();
}

void TFormChild::ActivateForm() {
    if (m_dockClient) {
        m_dockClient->MakeActive();
    } else {
        QWidget* outer = OuterWindow();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(outer); sub && MdiArea)
            MdiArea->setActiveSubWindow(sub);
        outer->setWindowState((outer->windowState() & ~Qt::WindowMinimized));
        outer->raise();
        outer->activateWindow();
    }
    if (m_frame)
        m_frame->setFocus();
    // Bringing a window forward makes it the one active view window.
    for (TFormChild* other : Hosts()) {
        if (other != this && other->m_active)
            other->setActive(false);
    }
    setActive(true);
}

void TFormChild::FocusComponent(int value) {
    if (m_frame)
        m_frame->ProcessFocusComponent(value);
}

void TFormChild::MakeFloat() {
    if (m_dockClient) {
        if (!m_dockClient->Floating())
            m_dockClient->RestoreChild();
        MadeFloat = true;
    }
}

void TFormChild::MakeRestore() {
    if (!MadeFloat)
        return;
    MadeFloat = false;
    if (m_dockClient)
        m_dockClient->RestoreChild();
}

QByteArray TFormChild::GetLayoutData() const {
    return m_frame ? m_frame->GetLayoutData() : QByteArray();
}

void TFormChild::SetLayoutData(const QByteArray& data) {
    if (m_frame)
        m_frame->SetLayoutData(data);
}

QString TFormChild::GetCustomCaption() const {
    const QString caption = windowTitle();
    if (caption.isEmpty() && UseCustomCaption && m_painter)
        return m_painter->CustomCaption();
    return caption;
}

void TFormChild::SetCustomCaption(const QString& text) {
    // A view is often titled with its menu text, where "&&" marks an ampersand; a title shows
    // its text as it stands. Blanks a view puts around its title or between its name and the
    // account it shows (a run that reads as a gap) show as one.
    const QString caption =
        QString(text).replace(QStringLiteral("&&"), QStringLiteral("&")).simplified();
    setWindowTitle(caption);
    if (m_dockClient)
        m_dockClient->SetTitle(caption);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->setWindowTitle(caption);
    if (UseCustomCaption && m_painter)
        m_painter->SetCustomCaption(caption);
}

void TFormChild::HandleFrameClose() {
    close();
}

void TFormChild::FrameCaptionOnReset(const QString& caption) {
    try {
        // The dock's title and tab, the window title (and with it the Windows menu entry)
        // and the painted caption all follow.
        SetCustomCaption(rt::moduleTitle(caption));
        if (OnCaptionChanged)
            OnCaptionChanged(this);
    } catch (const std::exception& e) {
        zubLogMsg(QString("FrameCaptionOnReset error: %1").arg(e.what()), zubLogError);
    }
}

void TFormChild::FormResize(const QRect& rect) {
    if (IsDocked())
        return;  // a docked window takes the size of its dock site
    applyClientSize(rect);
}

void TFormChild::HandelExpandForm(bool expand) {
    if (!m_dockClient)
        return;
    QWidget* outer = OuterWindow();
    if (expand) {
        QWidget* owner = m_owner;
        if (!owner)
            return;
        if (m_dockClient->Floating())
            SavedBounds = outer->geometry();
        else
            m_dockClient->RestoreChild();
        // Cover the owner's client area.
        const QRect client(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        outer->setGeometry(client.left() + 3, client.top(), client.width(),
                           client.height() - 19);
    } else if (!SavedBounds.isNull()) {
        if (m_dockClient->Floating())
            outer->setGeometry(SavedBounds);
        SavedBounds = QRect();
    } else if (m_dockClient->Floating()) {
        m_dockClient->RestoreChild();
    }
}

void TFormChild::HandleCustomLearning() {
    if (!LearningEnabled || LearningUrl.isEmpty() || !m_frame)
        return;
    try {
        if (!rt::OpenUrl(LearningUrl + "#" + m_frame->GetFrameName()))
            zubLogMsg("Can not open Learning Page: no browser took the address", zubLogInfo);
    } catch (const std::exception& e) {
        zubLogMsg(QString("Can not open Learning Page: %1").arg(e.what()), zubLogInfo);
    }
}

void TFormChild::HandleChangeUserPreferenceBtn() {
    if (!m_frame)
        return;
    static const QStringList orderBooks = {"Order Book SA", "Order Book", "Quick Pad SA",
                                           "Quick Pad", "Order History"};
    QString page = "0";
    if (m_frame->GetFrameCategory() == 5)
        page = orderBooks.contains(m_frame->GetFrameName()) ? "2" : "1";
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(nullptr, "User Preference",
                                                   "ActivePageIndex=" + page);
}

void TFormChild::updateColor() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString section = store.GetStrValue("Preference", "Color");
    setPalette(TKx2ColorManager::SchemePalette(palette()));
    // The host paints its own ground: floating, it sits in a dock window of its own, which
    // takes no colour from the main window and would show the platform's light grey under the
    // scheme's light labels.
    setAutoFillBackground(true);
    if (m_painter) {
        m_painter->ActiveCaptionFontColor = store.GetColorValue(section, "coActiveCaptionFontColor");
        m_painter->InactiveCaptionFontColor =
            store.GetColorValue(section, "coInactiveCaptionFontColor");
        m_painter->ActiveCaptionColor = store.GetColorValue(section, "coActiveCaptionColor");
        m_painter->InactiveCaptionColor = store.GetColorValue(section, "coInactiveCaptionColor");
        m_painter->Invalidate();
    }
    update();
}

void TFormChild::updateFont() {
    if (m_painter) {
        const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
        const QFont font =
            store.GetFontValue(store.GetStrValue("Preference", "FontStyle"), "CaptionFont");
        m_painter->SetCaptionFont(font);
    }
    update();
}

void TFormChild::setActive(bool active) {
    if (active == m_active || !m_frame)
        return;
    m_active = active;
    if (active) {
        if (!m_frame->GetIsDialog())
            LastActiveChild = this;
        m_frame->ProcessActivateEvent(this);
        SetCustomCaption(GetCustomCaption());
    } else {
        SetCustomCaption(GetCustomCaption());
        m_frame->ProcessDeactivateEvent(this);
    }
}

void TFormChild::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !m_frame)
        return;
    // A window of its own (a dialog, a floating window) follows its activation; windows
    // inside the main window follow the focus.
    if (sharesMainActivation())
        return;
    setActive(isActiveWindow());
}

void TFormChild::closeEvent(QCloseEvent* event) {
    if (!m_closeHandled) {
        m_closeHandled = true;
        if (OnChildClose)
            OnChildClose(this);
        if (m_frame)
            m_frame->ProcessCloseEvent(this);
    }
    if (m_modalResult == 0)
        m_modalResult = 2;  // closed without an answer: Cancel
    event->accept();
    if (m_modalLoop)
        m_modalLoop->exit();
    else if (!testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

void TFormChild::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    if (m_frame)
        m_frame->ProcessKeyDownEvent(this, key, event->modifiers());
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
