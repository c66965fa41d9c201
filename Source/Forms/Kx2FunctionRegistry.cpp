#include "Kx2FunctionRegistry.h"

#include "FormChild.h"
#include "FrameKx2Base.h"

#include <QApplication>

std::function<bool(TFrameKx2Base*, TzubOrder*)> TKx2FunctionRegistry::OrderBookHandleAutoFocus;
std::function<bool(TFrameKx2Base*, bool, const QString&)> TKx2FunctionRegistry::NoteCopyTarget;

namespace {

std::unique_ptr<TKx2FunctionRegistry>& functionRegistry() {
    static std::unique_ptr<TKx2FunctionRegistry> instance;
    return instance;
}

}  // namespace

QString TKx2FrameWrapperFunction::GetFunctionName() const {
    return m_frame->GetFrameName();
}
int TKx2FrameWrapperFunction::GetFunctionCategory() const {
    return m_frame->GetFrameCategory();
}
int TKx2FrameWrapperFunction::GetFunctionGroupIndex() const {
    return m_frame->GetFrameGroupIndex();
}
int TKx2FrameWrapperFunction::GetFunctionMenuItemIndex() const {
    return m_frame->GetFrameMenuItemIndex();
}
QString TKx2FrameWrapperFunction::GetMenuCaption() const {
    return m_frame->GetMenuCaption();
}
QString TKx2FrameWrapperFunction::GetTitleCaption() const {
    return m_frame->GetTitleCaption();
}
QString TKx2FrameWrapperFunction::GetRequireEntitlement() const {
    return m_frame->GetRequireEntitlement();
}
bool TKx2FrameWrapperFunction::GetIsVisible() const {
    return m_frame->GetIsVisible();
}

TKx2FunctionRegistry& TKx2FunctionRegistry::GetInstance() {
    if (!functionRegistry())
        functionRegistry() = std::make_unique<TKx2FunctionRegistry>();
    return *functionRegistry();
}

void TKx2FunctionRegistry::ResetInstance() {
    functionRegistry().reset();
}

TKx2FunctionRegistry::TKx2FunctionRegistry() = default;

TKx2FunctionRegistry::~TKx2FunctionRegistry() {
    // Prototypes made here are widgets; they can only go while the application exists.
    if (!QApplication::instance()) {
        for (auto& frame : m_ownedPrototypes)
            (void)frame.release();
    }
}

void TKx2FunctionRegistry::RegisterFrame(int category, TFrameKx2Base* frame) {
    if (frame)
        RegisterMenuFunction(category, new TKx2FrameWrapperFunction(frame));
}

void TKx2FunctionRegistry::RegisterFrame(int category, std::function<TFrameKx2Base*()> makePrototype) {
    Q_UNUSED(category);
    m_pendingPrototypes.push_back(std::move(makePrototype));
}

void TKx2FunctionRegistry::RegisterMenuFunction(int category, TKx2FunctionBase* function) {
    Q_UNUSED(category);  // menus ask the function for its category
    std::unique_ptr<TKx2FunctionBase> owned(function);
    if (!owned)
        return;
    const QString id = owned->GetFunctionName();
    if (m_byName.count(id))
        return;
    m_byName[id] = owned.get();
    m_functions.push_back(std::move(owned));
}

void TKx2FunctionRegistry::makePendingPrototypes() {
    if (m_pendingPrototypes.empty() || !QApplication::instance())
        return;
    auto pending = std::move(m_pendingPrototypes);
    m_pendingPrototypes.clear();
    for (auto& make : pending) {
        TFrameKx2Base* frame = make();
        if (!frame)
            continue;
        m_ownedPrototypes.emplace_back(frame);
        RegisterFrame(frame->GetFrameCategory(), frame);
    }
}

int TKx2FunctionRegistry::GetFunctionCount() {
    makePendingPrototypes();
    return int(m_functions.size());
}

TKx2FunctionBase* TKx2FunctionRegistry::GetFunctionByIndex(int index) {
    makePendingPrototypes();
    if (index < 0 || index >= int(m_functions.size()))
        return nullptr;
    return m_functions[size_t(index)].get();
}

TKx2FunctionBase* TKx2FunctionRegistry::GetFunctionByName(const QString& functionId) {
    makePendingPrototypes();
    const auto it = m_byName.find(functionId);
    return it == m_byName.end() ? nullptr : it->second;
}

TKx2FunctionBase* TKx2FunctionRegistry::GetFunctionByFrameName(const QString& frameId) {
    makePendingPrototypes();
    for (const auto& function : m_functions) {
        if (TFrameKx2Base* frame = function->GetFunctionFrame();
            frame && frame->GetFrameName() == frameId)
            return function.get();
    }
    return nullptr;
}

TFrameKx2Base* TKx2FunctionRegistry::GetActiveBaseFrame() const {
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<TFrameKx2Base*>(widget))
            return frame;
    }
    return nullptr;
}

QList<TFormChild*> TKx2FunctionRegistry::GetChildFormList(const QString& frameId) {
    QList<TFormChild*> hosts;
    for (TFormChild* host : TFormChild::Hosts()) {
        if (host->Frame() && host->Frame()->GetFrameName() == frameId)
            hosts.append(host);
    }
    return hosts;
}

TFormChild* TKx2FunctionRegistry::GetChildForm(const QString& frameId) {
    const QList<TFormChild*> hosts = GetChildFormList(frameId);
    return hosts.isEmpty() ? nullptr : hosts.first();
}

void TKx2FunctionRegistry::BringPriceViewForward(QObject* sender) {
    const QString price = QStringLiteral("AMSPrice");
    if (TFormChild* host = GetChildForm(price))
        host->ActivateForm();
    else
        ExecuteFunction(sender, price, QString());
}

void TKx2FunctionRegistry::ExecuteFunction(QObject* sender, const QString& functionId,
                                      const QString& param) {
    if (OnExecuteFunction)
        OnExecuteFunction(sender, functionId, QStringList{param});
}
