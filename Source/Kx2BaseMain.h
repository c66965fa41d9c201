#pragma once

#include "ChangeNotifier.h"
#include "rtAction.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QMdiArea;
class QMenu;
class QTimer;
class TBroadcastMsgObj;
class TDockDrag;
class TFormChild;
class TFrameKx2Base;
class TKx2FunctionBase;
namespace rt {
class TDockServer;
class TJoystickSource;
}

// A main-window command that stands for a view's keyboard action: the main window owns the
// shortcut, the view that registered the ID last handles it.
class TShortcutAction : public rt::TAction {
    Q_OBJECT
public:
    explicit TShortcutAction(int actionId, QObject* parent = nullptr)
        : rt::TAction(parent), ActionId(actionId) {
        Tag = actionId;
    }
    int ActionId;
    QPointer<TFrameKx2Base> Frame;
    QPointer<rt::TAction> ViewAction;
    int Value = 0;
};

// The base of the main window. It owns the desktop (a docking desktop or an MDI desktop,
// chosen by Preference "DockMode" when it is made), opens registered functions and views
// in their host windows, binds the views' keyboard actions to its own shortcut actions and
// dispatches shortcuts and joystick input to the view that holds them, moves a view into a
// full-screen window and back, and applies the colour and font schemes to the desktop.
class TKx2BaseMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TKx2BaseMain(QWidget* parent = nullptr);
    ~TKx2BaseMain() override;

    virtual void HandleFrameOpen(QObject* sender);
    virtual void HandleManualLockUI() {}
    // Desktop layouts (restore of one item, save and load) belong to the main window.
    virtual void DoDocking();
    virtual void DoFloating();
    virtual void AutoSaveLayout(const QString& userId) { Q_UNUSED(userId); }
    virtual void AutoLoadLayout(const QString& userId) { Q_UNUSED(userId); }
    virtual void SaveLayout(const QString& fileName) { Q_UNUSED(fileName); }
    virtual void LoadLayout(const QString& fileName, bool realTime, bool isDefaultLayout) {
        Q_UNUSED(fileName);
        Q_UNUSED(realTime);
        Q_UNUSED(isDefaultLayout);
    }
    virtual void ModeSwitch();
    virtual void updateColor();
    virtual void updateFont();

    // Opens a function: a plain function runs, a view opens in a host window (or the open
    // window of a single-instance view comes forward). A function that is hidden or not
    // entitled is refused and logged.
    void ExecuteFunction(QObject* sender, TKx2FunctionBase* function, const QStringList& params);
    void HandleFunctionExecute(QObject* sender, const QString& functionId,
                               const QStringList& params);
    void OrderBook4OrderTicket(const QString& account);
    void HandleRegisterShortcut(TFrameKx2Base* sender, int actionId, bool enable, int value,
                                rt::TAction* action);
    void HandleGlobalShortCutEvent(TFrameKx2Base* sender, bool active);
    void UpdateShortCutEvent();
    void HandleShortcutExecute(rt::TAction* sender);
    void HandleJoyStickEvent(const QString& text);
    void HandleJoyStickExecute(QObject* sender, const QString& text);
    void MMJOY1BUTTONDOWN(int buttons);
    void MMJOY1MOVE(int x, int y);
    void TimerJoyStickTimer();
    void HandleOnFullScreen(TFrameKx2Base* frame);
    void HandleOnRestoreScreen(TFrameKx2Base* frame);
    void RestoreFromForm(QWidget* form);
    void FullScreen1Click();
    TFrameKx2Base* GetOrderEntry() const;
    bool IsKeyQtyShortcut(rt::TAction* action) const;
    void RegisterQtyShortcut(rt::TAction* action);
    void HandleSendBroadcastMsg(const QList<TBroadcastMsgObj*>& messages);

    // The main window's actions, by name ("keyAcShortCut", ...).
    rt::TAction* Action(const QString& name) const;
    const QList<rt::TAction*>& ShortcutActionList() const { return m_actions; }
    TShortcutAction* TagEntry(int actionId) const { return m_tagTable.value(QString::number(actionId)); }
    rt::TDockServer* DockServer() const { return m_dockServer; }
    TDockDrag* DockDrag() const { return m_dockDrag.get(); }
    QMdiArea* MdiArea() const { return m_mdiArea; }
    QTimer* JoyStickTimer() const { return m_joyTimer; }
    // The window a view sits in while it is full screen, nullptr when none.
    QWidget* FullScreenForm() const { return m_fullScreenForm; }

    std::function<void(TFormChild* host)> OnFormChildCreated;
    QDateTime CreateTime, LastInputTime;
    bool QuxPositionView = false;
    bool GlobalQtyShortcuts = false;

    // Makes the joystick source when the window is created; the default opens the device.
    static std::function<std::unique_ptr<rt::TJoystickSource>()> JoystickFactory;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void InitializeShortCut();
    void AddKeyQtyToShortcutHash();
    rt::TAction* addAction(const QString& name, int tag, const QString& category,
                           const QString& hint);
    void logExecuted(rt::TAction* action) const;
    bool isSingleKey(rt::TAction* action) const;
    bool singleKeyMode() const;
    void bringForward(const QString& frameId);
    void applyRuntimeLayout(TFrameKx2Base* view);

    QList<rt::TAction*> m_actions;
    QHash<QString, TShortcutAction*> m_tagTable;
    rt::TDockServer* m_dockServer = nullptr;
    std::unique_ptr<TDockDrag> m_dockDrag;
    QMdiArea* m_mdiArea = nullptr;
    std::unique_ptr<rt::TJoystickSource> m_joystick;
    int m_joyCentreX = 0, m_joyCentreY = 0;
    QString m_lastJoyDirection;
    QTimer* m_joyTimer = nullptr;
    int m_joyElapsed = 0;
    bool m_shortcutsOn = true;
    QMenu* m_customMenu = nullptr;
    QPointer<QWidget> m_fullScreenForm;
    bool m_shown = false;
    TNotifyHandle m_shortcutHandle, m_fullScreenHandle, m_restoreHandle;
    TNotifyHandle m_eventHistoryHandle;
};
