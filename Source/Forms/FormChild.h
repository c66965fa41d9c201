#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QEventLoop;
class QMdiArea;
class TZubCustom;
namespace rt {
class TDockClient;
class TDockServer;
}

// The window that hosts exactly one view frame. It binds the frame's requests (close,
// caption, resize, close button, expand) to itself, forwards its window events to the frame
// and shows the view: modally for a dialog view, otherwise as an MDI child of the main
// window or, on a docking desktop, in a dock widget named after the window that floats,
// docks or tabs. Closing always frees the window; the frame goes with it unless it is a
// single-instance view, which survives for the next open.
class TFormChild : public QDialog {
    Q_OBJECT
public:
    TFormChild(QWidget* owner, TFrameKx2Base* frame, bool restoring = false);
    ~TFormChild() override;

    // Centres the window on the main window and shows it: modally for a dialog view,
    // returning the modal result (the window is freed when it returns); otherwise as a
    // window, returning 1.
    int ShowDefault();
    void Show();
    // Docks the window into a dock panel of the main window (0 left, 1 right, 2 top,
    // 3 bottom, 4 centre); asTab makes it a tab of the panel's last window.
    void InternalShow(int panelIndex, bool asTab);
    // Runs the window modally until a modal result is set or it is closed (2 then).
    int ShowModal();
    void ActivateForm();
    void FocusComponent(int value);
    void SetSkipSingletonFlag(bool value) { SkipSingleton = value; }
    // Full screen: a docked window floats, and goes back to its dock site afterwards.
    void MakeFloat();
    void MakeRestore();

    // The title-bar buttons' handlers: the learning page of the view and the user
    // preference page that goes with its menu.
    void HandleCustomLearning();
    void HandleChangeUserPreferenceBtn();

    virtual QByteArray GetLayoutData() const;
    virtual void SetLayoutData(const QByteArray& data);

    QString GetCustomCaption() const;
    void SetCustomCaption(const QString& caption);

    // A non-zero modal result closes the window, as a button with a modal result does.
    void SetModalResult(int result);
    void done(int result) override { SetModalResult(result); }

    TFrameKx2Base* Frame() const { return m_frame; }
    rt::TDockClient* DockClient() const { return m_dockClient; }
    TZubCustom* CaptionPainter() const { return m_painter; }
    bool IsMdiChild() const { return m_mdiChild; }
    // The top-level window the host shows in: its dock widget, its MDI sub-window or itself.
    QWidget* OuterWindow() const;
    // Docked into a panel of the main window (not floating).
    bool IsDocked() const;
    // The host of a docked window shown as a tab: its tab position, -1 when not tabbed;
    // group is the tab bar it sits on.
    int TabIndex(QObject** group = nullptr) const;
    // The host window that holds a widget, nullptr when none.
    static TFormChild* HostOf(const QWidget* widget);
    // Live host windows, oldest first.
    static QList<TFormChild*> Hosts();

    std::function<void(TFormChild* sender)> OnChildClose;
    std::function<void(TFormChild* sender)> OnCaptionChanged;
    bool SkipSingleton = false;
    bool UseCustomCaption = true;
    QRect SavedBounds;
    bool LearningEnabled = false;
    QString LearningUrl;
    bool MadeFloat = false;

    // The desktop the main window publishes: the main window, whether it was shown once,
    // its kind (docking or MDI) and the dock server or MDI area.
    static QWidget* MainForm();
    static void SetMainForm(QWidget* main);
    static bool DockMode;
    static bool LockDocking;
    static bool MainShownOnce;
    static rt::TDockServer* DockServer;
    static QMdiArea* MdiArea;
    // The host of a non-dialog view that was activated last.
    static QPointer<TFormChild> LastActiveChild;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TFormChildActivation;
    void Initialize(bool restoring);
    void StartCustom();
    void RebornDockClient();
    void AddZubCustomButton();
    void HandleFrameClose();
    void FrameCaptionOnReset(const QString& caption);
    void FormResize(const QRect& rect);
    void HandelExpandForm(bool expand);
    void applyClientSize(const QRect& rect);
    void centreOnMainWindow();
    void updateColor();
    void updateFont();
    void setActive(bool active);
    bool sharesMainActivation() const;
    void showOuter();
    void keepOnScreen();

    QPointer<TFrameKx2Base> m_frame;
    rt::TDockClient* m_dockClient = nullptr;
    TZubCustom* m_painter = nullptr;
    bool m_mdiChild = false;
    bool m_fitPending = false;
    QWidget* m_owner = nullptr;
    QEventLoop* m_modalLoop = nullptr;
    int m_modalResult = 0;
    bool m_closeHandled = false;
    bool m_active = false;
    TNotifyHandle m_colorHandle, m_fontHandle, m_otherHandle;
};
