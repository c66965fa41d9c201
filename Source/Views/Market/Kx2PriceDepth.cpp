#include "Kx2PriceDepth.h"

#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketDepthSupport.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "priceDepthFr.h"
#include "rtStringList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct RegisterPriceDepth {
    RegisterPriceDepth() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2PriceDepthFrm); });
    }
} registerPriceDepth;

}  // namespace

TKx2PriceDepthFrm::TKx2PriceDepthFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2PriceDepthFrm"));
}

int TKx2PriceDepthFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 2 : 1;
}

int TKx2PriceDepthFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 11 : 5;
}

QString TKx2PriceDepthFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Price Depth");
}

QString TKx2PriceDepthFrm::GetRequireEntitlement() const {
    return TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "SubEntitlement")
               ? QStringLiteral("PriceDepth")
               : QStringLiteral("HKFEPrice");
}

bool TKx2PriceDepthFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2PriceDepthFrm::Clone() {
    auto* view = new TKx2PriceDepthFrm();
    // The prototype stays a bare registration; only opened views hold a frame.
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    auto* input = new QWidget(view);
    input->setObjectName(QStringLiteral("InputPanel"));
    input->setFixedHeight(25);
    auto* label = new QLabel(MarketViewSupport::caption("Symbol"), input);
    label->setObjectName(QStringLiteral("lbSymbol"));
    view->m_symbolBox = MarketDepthSupport::symbolBox(
        input, [view](const QString& symbol) { view->setSymbol(symbol); });
    auto* row = new QHBoxLayout(input);
    row->setContentsMargins(5, 1, 5, 1);
    row->addWidget(label);
    row->addWidget(view->m_symbolBox);
    row->addStretch(1);

    TpriceDepthFr* frame = new TpriceDepthFr(view);
    view->m_frame = frame;
    frame->SetDoubleClickCopy(config.GetBooleanValue("Preference", "CopyPriceTessaline"));
    frame->SetTickerVisible(!config.GetStrValue("CLIENT APP", "ShowTickerInPriceDepth")
                                 .startsWith(u'N', Qt::CaseInsensitive));
    frame->IniPrecision = config.GetIntValue("Preference", "QuotedPricePrecision", -1);
    frame->OnGetPrecisionBySpread = MarketDepthSupport::ladderDecimals;
    frame->PriceDenominator = config.GetIntValue("Preference", "BondPriceDenominator", -1);
    frame->ShowQueueInfo =
        config.GetStrValue("CLIENT APP", "SetShowQueueInfo").startsWith(u'Y', Qt::CaseInsensitive);
    frame->setColorScheme(config.GetStrValue("Preference", "Color"));

    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(input);
    layout->addWidget(frame, 1);
    return view;
}

void TKx2PriceDepthFrm::setSymbol(const QString& symbol) {
    if (!m_frame || symbol.isEmpty())
        return;
    m_frame->setSymbol(symbol);
    m_symbolBox->setEditText(m_frame->symbol());
    setWindowTitle(m_frame->symbol() + QStringLiteral(" - ") + GetMenuCaption());
}

QByteArray TKx2PriceDepthFrm::GetLayoutData() {
    if (!m_frame)
        return {};
    return GetBytes(rt::joinCommaText(
        {QStringLiteral("symbol=") + m_frame->symbol(),
         QStringLiteral("Vertical=") + QString::number(int(m_frame->FrameDimension())),
         QStringLiteral("PriceMode=") + QString::number(int(m_frame->PriceDepthMode()))}));
}

void TKx2PriceDepthFrm::SetLayoutData(const QByteArray& data) {
    if (!m_frame)
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    m_frame->SetFrameDimension(values.Values(QStringLiteral("Vertical")) == QLatin1String("1")
                                   ? fdVertical
                                   : fdHorizontal);
    m_frame->SetPriceDepthMode(values.Values(QStringLiteral("PriceMode")) == QLatin1String("1")
                                   ? TenPriceMode
                                   : FivePriceMode);
    setSymbol(values.Values(QStringLiteral("symbol")).trimmed());
}
