#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QEventLoop;

// The window that hosts exactly one view frame. It binds the frame's requests (close,
// caption, resize, close button) to itself, forwards its window events to the frame and
// shows the view as a window or, for a dialog view, modally. Closing always frees the
// window; the frame goes with it unless it is a single-instance view, which survives for
// the next open.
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
    // Runs the window modally until a modal result is set or it is closed (2 then).
    int ShowModal();
    void ActivateForm();
    void FocusComponent(int value);
    void SetSkipSingletonFlag(bool value) { SkipSingleton = value; }

    QString GetCustomCaption() const { return windowTitle(); }
    void SetCustomCaption(const QString& caption) { setWindowTitle(caption); }

    // A non-zero modal result closes the window, as a button with a modal result does.
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result);
    void done(int result) override { SetModalResult(result); }

    TFrameKx2Base* Frame() const { return m_frame; }
    std::function<void(TFormChild* sender)> OnChildClose;
    std::function<void(TFormChild* sender)> OnCaptionChanged;
    bool SkipSingleton = false;
    bool UseCustomCaption = true;

    // The top-level main window of the program when it exists (class TFormMain).
    static QWidget* MainForm();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Initialize(bool restoring);
    void HandleFrameClose();
    void FrameCaptionOnReset(const QString& caption);
    void FormResize(const QRect& rect);
    void applyClientSize(const QRect& rect);
    void centreOnMainWindow();
    void updateColor();
    void updateFont();

    QPointer<TFrameKx2Base> m_frame;
    QEventLoop* m_modalLoop = nullptr;
    int m_modalResult = 0;
    bool m_closeHandled = false;
    TNotifyHandle m_colorHandle, m_fontHandle, m_otherHandle;
};
