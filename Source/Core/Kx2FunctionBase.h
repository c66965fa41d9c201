#pragma once

#include <QString>
#include <QStringList>

class QObject;
class TFrameKx2Base;

// A menu function: something the main menu offers and the main window runs by its
// function ID. Views are registered through TKx2FrameWrapperFunction (with the function
// registry); functions that are not views (change password, update check, ...) derive
// from this class directly and do their work in Execute.
class TKx2FunctionBase {
public:
    virtual ~TKx2FunctionBase() = default;

    virtual QString GetFunctionName() const = 0;
    virtual int GetFunctionCategory() const = 0;
    virtual int GetFunctionGroupIndex() const { return 0; }
    virtual int GetFunctionMenuItemIndex() const { return 0; }
    virtual QString GetMenuCaption() const = 0;
    virtual QString GetTitleCaption() const = 0;
    virtual TFrameKx2Base* GetFunctionFrame() const { return nullptr; }
    virtual QString GetRequireEntitlement() const { return {}; }
    virtual bool GetIsVisible() const { return true; }
    virtual void SetupParam(const QStringList& params) { Q_UNUSED(params); }
    virtual void Execute(QObject* sender) { Q_UNUSED(sender); }
};
