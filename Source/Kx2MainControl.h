#pragma once

#include "ChangeNotifier.h"
#include "rtShortCut.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QObject;
class TFormChild;
class TFrameKx2Base;
class TKx2FunctionBase;
class TzubOrder;
namespace rt {
class TAction;
}

// One open-limit group: how many of its views are open and how many may be (0: no limit).
struct TFrameCountRecord {
    QString key;
    int count = 0;
    int limit = 0;
};

// The main window's view control: the shortcut and joystick tables, the Next/Prev switching
// groups, the open-view counts and the helpers that move between views. What views and
// controls need themselves (registering, finding and opening functions) is the function
// registry (TKx2FunctionRegistry) below them.
class TKx2MainControl {
public:
    static TKx2MainControl& GetInstance();
    // Drops the control so the next GetInstance starts empty (tests).
    static void ResetInstance();

    TKx2MainControl();
    ~TKx2MainControl();

    // The switching and open-limit group of a view: the entry tickets and the order books
    // share one each, every other view is its own group.
    static QString MapFrameName(const QString& frameId);

    // Open-view bookkeeping.
    void GetFrameCount(TFrameKx2Base* frame, int& limit, int& count);
    void HandleFrameLimitCount(TFrameKx2Base* frame, bool opened);
    void RefreshFrameListCount();
    void HandleFrameQueue(TFrameKx2Base* frame, bool add);
    TFrameKx2Base* GetNextFrame(TFrameKx2Base* frame);
    TFrameKx2Base* GetPrevFrame(TFrameKx2Base* frame);
    // The views of a switching group in window order (sorted afresh on each call).
    QList<TFrameKx2Base*> GetFrameQueue(const QString& group);

    // Shortcut and joystick tables.
    void AddShortCutAction(const QString& tag, rt::TAction* action);
    void AddJoyStickAction(const QString& tag, rt::TAction* action);
    rt::TAction* GetShortCutByKey(const QString& tag) const;
    QList<rt::TAction*> GetShortCutActions() const;
    rt::TAction* GetJoyStickByKey(const QString& tag) const;
    void AddShortCutKey(const QString& tag, rt::TShortCut shortCut);
    void AddJoyStickkey(const QString& tag, int code);
    void RemoveShortCutKey(const QString& tag);
    void RemoveJoyStickKey(const QString& tag);
    rt::TShortCut GetShortCut(const QString& tag) const;
    int GetJoyStick(const QString& tag) const;
    void AssignActionShortCut(rt::TAction* action);
    void AssignActionJoyStick(rt::TAction* action);
    rt::TAction* GetActionByJoyStick(const QString& name) const;
    void UpdateShortCut(QObject* sender, const QString& tag, bool assign, rt::TShortCut shortCut);
    void UpdateJoyStick(QObject* sender, const QString& tag, bool assign, int code);
    // name=value lines: shortcut text = action tag (keyboard), key name = action tag (joystick).
    void LoadShortCut(QObject* sender, const QStringList& lines, bool clearAll);
    void LoadJoyStick(QObject* sender, const QStringList& lines, bool clearAll);

    // Cross-view helpers.
    void HandleSwitchToAMSPrice(QObject* sender);
    void HandleActiveToAMSPrice(QObject* sender);
    void HandleOBAutoFocus(TzubOrder* order);
    bool GetAcctLockedByShowFrame(TFrameKx2Base* frame, bool locked, const QString& frameId);
    void HandleAutoFilterByAcctID(QObject* sender);
    void HandleAutoFilterBySymbol(QObject* sender);
    void UpdateOBAutoFocus();
    bool OrderBookAutoFocus() const;

private:
    TFrameCountRecord& countRecord(TFrameKx2Base* frame);
    TFrameKx2Base* stepFrame(TFrameKx2Base* frame, int step);
    bool activateFirstVisiblePage(const QString& frameId);
    bool activateFirst(const QString& frameId);
    void invertPreference(const QString& key);

    QHash<QString, QPointer<rt::TAction>> m_shortcutActions;
    QHash<QString, rt::TShortCut> m_shortcutKeys;
    QHash<QString, QPointer<rt::TAction>> m_joystickActions;
    QHash<QString, int> m_joystickCodes;
    QHash<QString, QPointer<rt::TAction>> m_joystickTexts;
    QHash<QString, QList<QPointer<TFrameKx2Base>>> m_switchGroups;
    QHash<QString, TFrameCountRecord> m_counts;
    // The preference is read on first use, never while the registry is made: units register
    // before the preference store is loaded.
    mutable int m_orderBookAutoFocus = -1;
    TNotifyHandle m_obCommHandle;
};
