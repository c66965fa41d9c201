#include "Kx2OrderDepth.h"

#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketDepthSupport.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "orderDepthFr.h"
#include "rtStringList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

struct RegisterOrderDepth {
    RegisterOrderDepth() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2OrderDepthFrm); });
    }
} registerOrderDepth;

}  // namespace

TKx2OrderDepthFrm::TKx2OrderDepthFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2OrderDepthFrm"));
}

int TKx2OrderDepthFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 4 : 1;
}

int TKx2OrderDepthFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 14 : 7;
}

QString TKx2OrderDepthFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Order Depth");
}

QString TKx2OrderDepthFrm::GetRequireEntitlement() const {
    return TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "SubEntitlement")
               ? QStringLiteral("OrderDepth")
               : QStringLiteral("HKFEPrice");
}

bool TKx2OrderDepthFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2OrderDepthFrm::Clone() {
    auto* view = new TKx2OrderDepthFrm();
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    auto* symbolPanel = new QWidget(view);
    symbolPanel->setObjectName(QStringLiteral("SymbolPanel"));
    symbolPanel->setFixedHeight(25);
    view->m_symbolBox = MarketDepthSupport::symbolBox(
        symbolPanel, [view](const QString& symbol) { view->setSymbol(symbol); });
    view->m_symbolBox->setObjectName(QStringLiteral("cbSymbol"));
    view->m_symbolBox->setFixedWidth(129);
    auto* row = new QHBoxLayout(symbolPanel);
    row->setContentsMargins(7, 1, 5, 1);
    row->addWidget(view->m_symbolBox);
    row->addStretch(1);

    TorderDepthFr* frame = new TorderDepthFr(view);
    view->m_frame = frame;
    frame->IniPrecision = config.GetIntValue("Preference", "QuotedPricePrecision", -1);
    frame->DefPriceDenominator = config.GetIntValue("Preference", "BondPriceDenominator", -1);
    frame->OnGetPrecisionBySpread = MarketDepthSupport::ladderDecimals;
    frame->OrderIDList = MarketDepthSupport::ownOrderNumbers();
    frame->SetDoubleClickCopy(config.GetBooleanValue("Preference", "CopyPriceTessaline"));
    frame->setColorScheme(config.GetStrValue("Preference", "Color"));

    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(symbolPanel);
    layout->addWidget(frame, 1);
    return view;
}

void TKx2OrderDepthFrm::setSymbol(const QString& symbol) {
    if (!m_frame || symbol.isEmpty())
        return;
    m_frame->setSymbol(symbol);
    m_symbolBox->setEditText(m_frame->symbol());
    setWindowTitle(m_frame->Caption());
}

QByteArray TKx2OrderDepthFrm::GetLayoutData() {
    if (!m_frame)
        return {};
    return GetBytes(rt::joinCommaText(
        {QStringLiteral("symbol=") + m_frame->symbol(),
         QStringLiteral("Summary=") + QString::number(int(m_frame->summarize()))}));
}

void TKx2OrderDepthFrm::SetLayoutData(const QByteArray& data) {
    if (!m_frame)
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    const bool summary = values.Values(QStringLiteral("Summary")) == QLatin1String("1");
    m_frame->SummaryCheck->setChecked(summary);
    m_frame->setSummarize(summary);
    setSymbol(values.Values(QStringLiteral("symbol")).trimmed());
}
