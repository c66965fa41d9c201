#pragma once

#include <QString>
#include <QStringList>

class QObject;
class TFrameKx2Base;

// A menu function: something the main menu offers and the main window runs by its
// function ID. Views are registered through TKx2FrameWrapperFunction; functions that are
// not views (change password, update check, ...) derive from this class directly and do
// their work in Execute.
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
