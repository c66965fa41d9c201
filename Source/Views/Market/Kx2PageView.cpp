/*
 * Hosts one page frame in a dockable view and carries its page through the layout bytes. The
 * registered prototype has no frame; Clone builds a fresh view with one, colours it and subscribes
 * it to colour changes. Methods that a prototype can reach therefore test m_frame before using it.
 */
#include "Kx2PageView.h"

#include "pageFr.h"
#include "FennickSet.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "rtStringList.h"

#include <QVBoxLayout>

namespace {

struct RegisterPage {
    RegisterPage() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2PageFrame); });
    }
} registerPage;

}  // namespace

TKx2PageFrame::TKx2PageFrame(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2PageFrame"));
}

int TKx2PageFrame::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 4 : 1;
}

int TKx2PageFrame::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 18 : 14;
}

QString TKx2PageFrame::GetMenuCaption() const {
    return MarketViewSupport::caption("Page");
}

bool TKx2PageFrame::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

// The colours are set once by hand, and later changes come through the hub. The handle is kept in
// the view that the callback captures, so the subscription belongs to that view.
TFrameKx2Base* TKx2PageFrame::Clone() {
    auto* view = new TKx2PageFrame();
    // The prototype stays a bare registration; only opened views hold a frame.
    view->m_frame = new TPageFr(view);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view->m_frame);
    view->updateColor();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        view->m_handles.push_back(hub->ListenChannel(
            kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->updateColor(); }, view));
    return view;
}

// Without a frame just the inherited colour fields are prepared. The page box takes coFground of
// the current scheme, while the memo takes DataColor.
void TKx2PageFrame::updateColor() {
    InitializeColor();
    if (!m_frame)
        return;
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue("Preference", "Color");
    const rt::TColor pageColor = rt::TColor(store.GetIntValue(scheme, QStringLiteral("coFground")));
    m_frame->setColorScheme(scheme);
    m_frame->pageEdit->SetFontColor(pageColor);
    m_frame->pageMemo->SetFontColor(DataColor);
    m_frame->pageEdit->SetBorderColor(coBorderColor);
    m_frame->pageMemo->SetBorderColor(coBorderColor);
    applyBackColor(this, BackColor);
}

// Without a frame LayoutData is returned as it stands. With one it is rebuilt from the page on
// show, and an empty page writes no Symbol pair.
QByteArray TKx2PageFrame::GetLayoutData() {
    if (!m_frame)
        return LayoutData;
    QStringList values;
    if (!m_frame->symbol().isEmpty())
        values << QStringLiteral("Symbol=") + m_frame->symbol();
    LayoutData = GetBytes(rt::joinCommaText(values));
    return LayoutData;
}

void TKx2PageFrame::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    QString key = values.Values(QStringLiteral("Symbol")).trimmed();
    // Layouts saved before the page travelled as "Symbol" name it "Key"; the next save
    // writes it the new way.
    if (key.isEmpty())
        key = values.Values(QStringLiteral("Key")).trimmed();
    // An empty key leaves the present page alone rather than clearing it.
    if (m_frame && !key.isEmpty())
        m_frame->setSymbol(key);
}
