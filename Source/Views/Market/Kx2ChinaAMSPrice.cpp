#include "Kx2ChinaAMSPrice.h"

#include "ChinaAMSPriceFr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "SpreadCollection.h"
#include "UserConfigMgr.h"
#include "rtStringList.h"

#include <QVBoxLayout>

namespace {

struct RegisterChinaAMSPrice {
    RegisterChinaAMSPrice() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2ChinaAMSPriceFrm); });
    }
} registerChinaAMSPrice;

}  // namespace

TKx2ChinaAMSPriceFrm::TKx2ChinaAMSPriceFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2ChinaAMSPriceFrm"));
}

int TKx2ChinaAMSPriceFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 1 : 17;
}

QString TKx2ChinaAMSPriceFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("China AMS Price");
}

bool TKx2ChinaAMSPriceFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2ChinaAMSPriceFrm::Clone() {
    auto* view = new TKx2ChinaAMSPriceFrm();
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    auto* frame = new TChinaAMSPriceFr(view);
    view->m_frame = frame;
    frame->SetPriceDenominator(config.GetIntValue("Preference", "BondPriceDenominator", -1));
    frame->SetLoginLangCode(config.GetIntValue("Preference", "Language", 1));
    frame->SetFullMarketStyle(config.GetBooleanValue("Preference", "DisplayFullMarketPriceStyle"));
    frame->SetMinFrameWidth(270);
    // The frame tells the width its texts need; the host window follows when it can.
    frame->SetOnSizeChanged([view](int width) {
        if (view->OnResizeRequest)
            view->OnResizeRequest(view, QRect(0, 0, width, view->height()));
    });
    frame->SetDoubleClickCopy(config.GetBooleanValue("Preference", "CopyPriceTessaline"));
    frame->OnGetPrecisionBySpread = [](const QString& tableId, double price) {
        return TSpreadCollection::GetInstance().GetPrecisionBySpread(tableId, price);
    };
    frame->setColorScheme(config.GetStrValue("Preference", "Color"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    return view;
}

QByteArray TKx2ChinaAMSPriceFrm::GetLayoutData() {
    if (!m_frame)
        return {};
    return GetBytes(rt::joinCommaText(
        {QStringLiteral("symbol=") + m_frame->symbol(),
         QStringLiteral("AMSPriceMode=") + QString::number(int(m_frame->AMSPriceMode()))}));
}

void TKx2ChinaAMSPriceFrm::SetLayoutData(const QByteArray& data) {
    if (!m_frame)
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    const QString mode = values.Values(QStringLiteral("AMSPriceMode"));
    if (mode == QLatin1String("0"))
        m_frame->SetAMSPriceMode(TChinaAMSPriceFr::apmFiveMode);
    else if (mode == QLatin1String("1"))
        m_frame->SetAMSPriceMode(TChinaAMSPriceFr::apmTenMode);
    const QString symbol = values.Values(QStringLiteral("symbol")).trimmed();
    if (!symbol.isEmpty())
        m_frame->setSymbol(symbol);
}
