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

// The process-wide view registry. Every view unit and every plain menu function registers
// itself while the program starts; the main window builds its menus from the registry and
// opens views through it, and views open other views by function ID. It also keeps the
// shortcut and joystick tables, the Next/Prev switching groups and the open-view counts.
class TKx2MainControl {
public:
    static TKx2MainControl& GetInstance();
    // Drops the registry so the next GetInstance starts empty (tests).
    static void ResetInstance();

    TKx2MainControl();
    ~TKx2MainControl();

    // The registry owns the function objects it keeps, not the prototype frames. A second
    // registration of a function ID is ignored (the first one stays).
    void RegisterFrame(int category, TFrameKx2Base* frame);
    void RegisterMenuFunction(int category, TKx2FunctionBase* function);
    // Unit initialisation runs before the application object exists, when no frame can be
    // made yet; such units register a maker, and the prototype is made and registered on
    // the registry's first use after that.
    void RegisterFrame(int category, std::function<TFrameKx2Base*()> makePrototype);

    int GetFunctionCount();
    TKx2FunctionBase* GetFunctionByIndex(int index);
    TKx2FunctionBase* GetFunctionByName(const QString& functionId);
    TKx2FunctionBase* GetFunctionByFrameName(const QString& frameId);
    // The view that holds the focused control, nullptr when none.
    TFrameKx2Base* GetActiveBaseFrame() const;
    // The open host windows of a view, oldest first.
    TFormChild* GetChildForm(const QString& frameId);
    QList<TFormChild*> GetChildFormList(const QString& frameId);

    // Asks the main window to open a function (it binds OnExecuteFunction); nothing happens
    // while no main window listens.
    void ExecuteFunction(QObject* sender, const QString& functionId, const QString& param);
    std::function<void(QObject* sender, const QString& functionId, const QStringList& params)>
        OnExecuteFunction;
    // Set by the joystick settings view while it exists: input is captured, not executed.
    std::function<void(QObject* sender, const QString& keyName)> OnJoyStickInput;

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

    // Set while an order ticket opens the order book, which then asks for no caption.
    bool SuppressCaptionPrompt = false;

    // The order book's answer whether its page lists an order (and then shows it); bound by
    // the order book views.
    static std::function<bool(TFrameKx2Base* orderBook, TzubOrder* order)> OrderBookHandleAutoFocus;

private:
    void makePendingPrototypes();
    TFrameCountRecord& countRecord(TFrameKx2Base* frame);
    TFrameKx2Base* stepFrame(TFrameKx2Base* frame, int step);
    bool activateFirstVisiblePage(const QString& frameId);
    bool activateFirst(const QString& frameId);
    void invertPreference(const QString& key);

    std::map<QString, TKx2FunctionBase*> m_byName;
    std::vector<std::unique_ptr<TKx2FunctionBase>> m_functions;
    std::vector<std::function<TFrameKx2Base*()>> m_pendingPrototypes;
    std::vector<std::unique_ptr<TFrameKx2Base>> m_ownedPrototypes;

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
