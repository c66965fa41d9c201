#include "Kx2OptionsView.h"

#include "AlertForm.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketDepthSupport.h"
#include "MarketViewSupport.h"
#include "MultiPriceOptionsFrame.h"
#include "OptionsPriceFr.h"
#include "UserConfigMgr.h"
#include "rtStringList.h"
#include "zubBodData.h"
#include "zubLog.h"

#include <QVBoxLayout>

namespace {

struct RegisterOptionsView {
    RegisterOptionsView() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2OptionsFrm); });
    }
} registerOptionsView;

}  // namespace

TKx2OptionsFrm::TKx2OptionsFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2OptionsFrm"));
}

int TKx2OptionsFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 2 : 0;
}

int TKx2OptionsFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 9 : 3;
}

QString TKx2OptionsFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Options");
}

QString TKx2OptionsFrm::GetRequireEntitlement() const {
    return TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "SubEntitlement")
               ? QStringLiteral("OptionsMaster")
               : QStringLiteral("HKFEPrice");
}

bool TKx2OptionsFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2OptionsFrm::Clone() {
    auto* view = new TKx2OptionsFrm();
    // The prototype stays a bare registration; only opened views hold a matrix.
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    auto* frame = new TMultiPriceOptionsFrame(view);
    view->m_frame = frame;
    frame->EnablePosCol =
        config.GetStrValue("CLIENT APP", "EnablePosCol").startsWith(u'Y', Qt::CaseInsensitive);
    frame->SetSequenceCol(!config.GetStrValue("CLIENT APP", "OptionsSequenceCol")
                               .startsWith(u'N', Qt::CaseInsensitive));
    if (config.GetBooleanValue("CLIENT APP", "OptionsExtraColumn"))
        frame->SetShowExtraColumn(true);
    frame->SetPrcDepthTickerVisible(true);
    // Prices with their volatilities are wider than the designed columns.
    frame->OptionsPriceFr->SetAutoFitColumnWidth(true);
    frame->setIniPrecision(config.GetIntValue("Preference", "QuotedPricePrecision", -1));
    frame->OnGetPrecisionBySpread = MarketDepthSupport::ladderDecimals;
    frame->SetDoubleClickCopy(config.GetBooleanValue("Preference", "CopyPriceTessaline"));
    frame->SetIsNewPriceAlertModel(config.GetStrValue("CLIENT APP", "NewPriceAlertModel")
                                       .startsWith(u'Y', Qt::CaseInsensitive));
    if (config.ExchangeRuleList)
        frame->MarketRuleList = config.ExchangeRuleList->toStringList();
    frame->setColorScheme(config.GetStrValue("Preference", "Color"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    // The underlyers' start-of-day records place the ladder at the price.
    const QString bod = config.GetBODDataURL().trimmed();
    if (!bod.isEmpty() && !BodDataHttp)
        setupBodDataMap(bod, [bod](bool loaded) {
            if (!loaded)
                zubLogMsg(QStringLiteral("Connection failed to get BOD data file ") + bod,
                          zubLogError);
        });
    const QStringList exchanges = MarketViewSupport::exchangeList();
    if (!exchanges.isEmpty())
        frame->SetExchangeList(exchanges);
    else
        frame->setExch(MarketViewSupport::futuresExchange());
    frame->setSymbol(MarketViewSupport::defaultUnderlyer(frame->exch()));
    return view;
}

QByteArray TKx2OptionsFrm::GetLayoutData() {
    return m_frame ? GetBytes(m_frame->getFormData()) : QByteArray();
}

void TKx2OptionsFrm::SetLayoutData(const QByteArray& data) {
    if (m_frame && !data.isEmpty())
        m_frame->setFormData(GetString(data));
}
