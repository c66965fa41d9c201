#include "Kx2MainControl.h"

#include "FormChild.h"
#include "FrameKx2Base.h"
#include "Kx2FunctionBase.h"

#include <QApplication>

namespace {

std::unique_ptr<TKx2MainControl>& registry() {
    static std::unique_ptr<TKx2MainControl> instance;
    return instance;
}

}  // namespace

TKx2MainControl& TKx2MainControl::GetInstance() {
    if (!registry())
        registry() = std::make_unique<TKx2MainControl>();
    return *registry();
}

void TKx2MainControl::ResetInstance() {
    registry().reset();
}

TKx2MainControl::TKx2MainControl() = default;

TKx2MainControl::~TKx2MainControl() {
    // Prototypes made here are widgets; they can only go while the application exists.
    if (!QApplication::instance()) {
        for (auto& frame : m_ownedPrototypes)
            (void)frame.release();
    }
}

void TKx2MainControl::RegisterFrame(int category, TFrameKx2Base* frame) {
    if (frame)
        RegisterMenuFunction(category, new TKx2FrameWrapperFunction(frame));
}

void TKx2MainControl::RegisterFrame(int category, std::function<TFrameKx2Base*()> makePrototype) {
    Q_UNUSED(category);
    m_pendingPrototypes.push_back(std::move(makePrototype));
}

void TKx2MainControl::RegisterMenuFunction(int category, TKx2FunctionBase* function) {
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

void TKx2MainControl::makePendingPrototypes() {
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

int TKx2MainControl::GetFunctionCount() {
    makePendingPrototypes();
    return int(m_functions.size());
}

TKx2FunctionBase* TKx2MainControl::GetFunctionByIndex(int index) {
    makePendingPrototypes();
    if (index < 0 || index >= int(m_functions.size()))
        return nullptr;
    return m_functions[size_t(index)].get();
}

TKx2FunctionBase* TKx2MainControl::GetFunctionByName(const QString& functionId) {
    makePendingPrototypes();
    const auto it = m_byName.find(functionId);
    return it == m_byName.end() ? nullptr : it->second;
}

TKx2FunctionBase* TKx2MainControl::GetFunctionByFrameName(const QString& frameId) {
    makePendingPrototypes();
    for (const auto& function : m_functions) {
        if (TFrameKx2Base* frame = function->GetFunctionFrame();
            frame && frame->GetFrameName() == frameId)
            return function.get();
    }
    return nullptr;
}

QList<TFormChild*> TKx2MainControl::GetChildFormList(const QString& frameId) {
    QList<TFormChild*> hosts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* host = qobject_cast<TFormChild*>(widget);
        if (host && host->Frame() && host->Frame()->GetFrameName() == frameId)
            hosts.append(host);
    }
    return hosts;
}

TFormChild* TKx2MainControl::GetChildForm(const QString& frameId) {
    const QList<TFormChild*> hosts = GetChildFormList(frameId);
    return hosts.isEmpty() ? nullptr : hosts.first();
}

void TKx2MainControl::ExecuteFunction(QObject* sender, const QString& functionId,
                                      const QString& param) {
    if (OnExecuteFunction)
        OnExecuteFunction(sender, functionId, QStringList{param});
}

QString TKx2MainControl::MapFrameName(const QString& frameId) {
    static const QStringList entries = {"FloatingEntry",    "Global Order Entry", "FutureEntry",
                                        "GroupEntry",       "Order Entry",        "OrderTicket",
                                        "QuickFutureEntry", "CustomEntry"};
    static const QStringList books = {"Order Book-Inac Order", "Order Book", "Order Book SA",
                                      "Quick Pad", "Quick Pad SA"};
    for (const QString& id : entries) {
        if (id.compare(frameId, Qt::CaseInsensitive) == 0)
            return "Entries";
    }
    for (const QString& id : books) {
        if (id.compare(frameId, Qt::CaseInsensitive) == 0)
            return "OrderBooks";
    }
    return frameId;
}
