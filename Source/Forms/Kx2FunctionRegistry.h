#pragma once

#include "Kx2FunctionBase.h"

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
class TzubOrder;

// A registered view: answers every question by asking its prototype frame, which it does
// not own. A view is opened by the main window, never executed.
class TKx2FrameWrapperFunction : public TKx2FunctionBase {
public:
    explicit TKx2FrameWrapperFunction(TFrameKx2Base* frame) : m_frame(frame) {}

    QString GetFunctionName() const override;
    int GetFunctionCategory() const override;
    int GetFunctionGroupIndex() const override;
    int GetFunctionMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override;
    TFrameKx2Base* GetFunctionFrame() const override { return m_frame; }
    QString GetRequireEntitlement() const override;
    bool GetIsVisible() const override;

private:
    TFrameKx2Base* m_frame;
};

// The process-wide function registry. Every view unit and every plain menu function
// registers itself while the program starts; the main window builds its menus from it and
// opens what is asked for by function ID, and views and controls open other views through
// it. It sits below the controls and views so that both can reach it without knowing the
// main window, which binds OnExecuteFunction.
class TKx2FunctionRegistry {
public:
    static TKx2FunctionRegistry& GetInstance();
    // Drops the registry so the next GetInstance starts empty (tests).
    static void ResetInstance();

    TKx2FunctionRegistry();
    ~TKx2FunctionRegistry();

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
    // Activates the first open "AMSPrice" view, or opens one when none is open.
    void BringPriceViewForward(QObject* sender);
    // Set by the joystick settings view while it exists: input is captured, not executed.
    std::function<void(QObject* sender, const QString& keyName)> OnJoyStickInput;

    // Set while an order ticket opens the order book, which then asks for no caption.
    bool SuppressCaptionPrompt = false;

    // The order book's answer whether its page lists an order (and then shows it); bound by
    // the order book views.
    static std::function<bool(TFrameKx2Base* orderBook, TzubOrder* order)> OrderBookHandleAutoFocus;
    // Counts a ticket reached by a copied order and answers whether it is a shown copy
    // target (its locked account warns once per copy); bound by the main control.
    static std::function<bool(TFrameKx2Base* ticket, bool locked, const QString& frameId)>
        NoteCopyTarget;

private:
    void makePendingPrototypes();

    std::map<QString, TKx2FunctionBase*> m_byName;
    std::vector<std::unique_ptr<TKx2FunctionBase>> m_functions;
    std::vector<std::function<TFrameKx2Base*()>> m_pendingPrototypes;
    std::vector<std::unique_ptr<TFrameKx2Base>> m_ownedPrototypes;
};
