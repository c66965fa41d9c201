#pragma once

#include <QList>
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

// The process-wide view registry. Every view unit and every plain menu function registers
// itself while the program starts; the main window builds its menus from the registry and
// opens views through it, and views open other views by function ID.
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
    // The open host windows of a view, in screen order.
    TFormChild* GetChildForm(const QString& frameId);
    QList<TFormChild*> GetChildFormList(const QString& frameId);

    // Asks the main window to open a function (it binds OnExecuteFunction); nothing happens
    // while no main window listens.
    void ExecuteFunction(QObject* sender, const QString& functionId, const QString& param);
    std::function<void(QObject* sender, const QString& functionId, const QStringList& params)>
        OnExecuteFunction;

    // The switching and open-limit group of a view: the entry tickets and the order books
    // share one each, every other view is its own group.
    static QString MapFrameName(const QString& frameId);

private:
    void makePendingPrototypes();

    std::map<QString, TKx2FunctionBase*> m_byName;
    std::vector<std::unique_ptr<TKx2FunctionBase>> m_functions;
    std::vector<std::function<TFrameKx2Base*()>> m_pendingPrototypes;
    std::vector<std::unique_ptr<TFrameKx2Base>> m_ownedPrototypes;
};
