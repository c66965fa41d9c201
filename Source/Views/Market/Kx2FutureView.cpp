#include "Kx2FutureView.h"

#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketDepthSupport.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "futureFr.h"
#include "multiPriceFr.h"
#include "rtIniFile.h"
#include "rtStringList.h"
#include "zubIni.h"

#include <QVBoxLayout>

namespace {

struct RegisterFutureView {
    RegisterFutureView() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2futurefrm); });
    }
} registerFutureView;

}  // namespace

TKx2futurefrm::TKx2futurefrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2futurefrm"));
}

int TKx2futurefrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 2 : 0;
}

int TKx2futurefrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 8 : 2;
}

QString TKx2futurefrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Underlyer Price");
}

QString TKx2futurefrm::GetRequireEntitlement() const {
    return TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "SubEntitlement")
               ? QStringLiteral("UnderlyerPrice")
               : QStringLiteral("HKFEPrice");
}

bool TKx2futurefrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2futurefrm::Clone() {
    auto* view = new TKx2futurefrm();
    // The prototype stays a bare registration; only opened views hold a frame.
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    auto* frame = new TfutureFr(view);
    view->m_frame = frame;
    frame->setIniPrecision(config.GetIntValue("Preference", "QuotedPricePrecision", -1));
    frame->OnGetPrecisionBySpread = MarketDepthSupport::ladderDecimals;
    frame->SetDoubleClickCopy(config.GetBooleanValue("Preference", "CopyPriceTessaline"));
    frame->SetPrcDepthTickerVisible(!config.GetStrValue("CLIENT APP", "ShowTickerInPriceDepth")
                                         .startsWith(u'N', Qt::CaseInsensitive));
    frame->prices->IsNewPriceAlertModel = config.GetStrValue("CLIENT APP", "NewPriceAlertModel")
                                              .startsWith(u'Y', Qt::CaseInsensitive);
    if (std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile())
        frame->SetOptionMapString(ini->ReadSectionValues(QStringLiteral("OPTIONUNDMAP")));
    frame->setTogglePanelVisible(true);
    frame->prices->SetAutoFitColumnWidth(true);
    frame->ShowOptionSpread(true);
    if (config.GetBooleanValue("CLIENT APP", "OptionsExtraColumn"))
        frame->SetShowExtraColumn(true);
    frame->NoSortExchList = rt::splitCommaText(config.GetStrValue("CLIENT APP", "NoSortExchList"));
    frame->SortByStrExchList =
        rt::splitCommaText(config.GetStrValue("CLIENT APP", "SortByStrExchList"));
    frame->setColorScheme(config.GetStrValue("Preference", "Color"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    const QStringList exchanges = MarketViewSupport::exchangeList();
    if (!exchanges.isEmpty())
        frame->SetExchangeList(exchanges);
    else
        frame->setExch(MarketViewSupport::futuresExchange());
    frame->setUnderlyer(MarketViewSupport::defaultUnderlyer(frame->exch()));
    return view;
}

QByteArray TKx2futurefrm::GetLayoutData() {
    return m_frame ? GetBytes(m_frame->getFormData()) : QByteArray();
}

void TKx2futurefrm::SetLayoutData(const QByteArray& data) {
    if (m_frame && !data.isEmpty())
        m_frame->setFormData(GetString(data));
}
