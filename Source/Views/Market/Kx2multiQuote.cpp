#include "Kx2multiQuote.h"

#include "AlertForm.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "multiPriceFr.h"
#include "rtStringList.h"

#include <QAction>
#include <QVBoxLayout>

namespace {

struct RegisterMultiQuote {
    RegisterMultiQuote() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2multiQuoteFrm); });
    }
} registerMultiQuote;

}  // namespace

TKx2multiQuoteFrm::TKx2multiQuoteFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2multiQuoteFrm"));
    // Watch lists of the program show the tick column; the prototype made at start-up turns
    // it on for the whole run, before any list is built.
    DefaultShowUpDownTick = true;
}

int TKx2multiQuoteFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 2 : 0;
}

int TKx2multiQuoteFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 10 : 4;
}

QString TKx2multiQuoteFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Multi Quote");
}

bool TKx2multiQuoteFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2multiQuoteFrm::Clone() {
    // The simple price-alert list lives hidden for the whole run unless the newer alert
    // engine replaces it. The main window's start-up is its place; until it makes it, the
    // first watch list opened does.
    if (!Alert_Form && !TUserConfigMgr::GetInstance()
                            .GetStrValue("CLIENT APP", "NewPriceAlertModel")
                            .startsWith(u'Y', Qt::CaseInsensitive))
        Alert_Form = new TAlert_Form();
    auto* view = new TKx2multiQuoteFrm();
    // The prototype stays a bare registration; only opened views hold a list.
    view->m_list = new TmultiPriceFr(view);
    view->m_list->setObjectName(QStringLiteral("multiPrice"));
    view->m_list->autoExpand = true;
    view->m_list->setEnterSymbol(true);
    view->m_list->SetAddPriceMenu(true);
    view->m_list->SetRemovePriceMenu(true);
    view->m_list->SetClearPriceMenu(true);
    view->m_list->setSymbol(0, QString());
    view->bindChartLinks();
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view->m_list);
    return view;
}

QByteArray TKx2multiQuoteFrm::GetLayoutData() {
    if (!m_list)
        return {};
    rt::TStringList pairs;
    pairs.SetCommaText(m_list->getFormData());
    pairs.Add(QStringLiteral("Symbols=") + m_list->getCommaSymbols());
    return GetBytes(pairs.CommaText());
}

void TKx2multiQuoteFrm::SetLayoutData(const QByteArray& data) {
    if (!m_list)
        return;
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    m_list->LoadColWidth = true;
    m_list->setFormData(GetString(data));
    m_list->setCommaSymbols(pairs.Values(QStringLiteral("Symbols")));
}

void TKx2multiQuoteFrm::bindChartLinks() {
    // Each link opens the chart on the selected row over one day.
    const auto link = [this](const char* action, const char* entitlement, const char* chartType) {
        QAction* a = m_list->action(QString::fromLatin1(action));
        if (!a || !MarketViewSupport::entitled(QStringLiteral("Vintrel")) ||
            !MarketViewSupport::entitled(QString::fromLatin1(entitlement)))
            return;
        a->setVisible(true);
        connect(a, &QAction::triggered, this, [this, chartType] {
            if (QString(chartType) == QLatin1String("1MinInterval"))
                HandlePopupIntradayChart();
            else
                HandlePopupTickerChart();
        });
    };
    link("intradayChartAction", "IntraD_1", "1MinInterval");
    link("tickerChartAction", "TickByTick", "TickbyTick");
}

void TKx2multiQuoteFrm::openChart(const QString& chartType) {
    const QString symbol = m_list->GetSelectedSymbol();
    if (symbol.isEmpty())
        return;
    rt::TStringList pairs;
    pairs.Add(QStringLiteral("Symbol=") + symbol);
    pairs.Add(QStringLiteral("ChartType=") + chartType);
    pairs.Add(QStringLiteral("DateRange=1Day"));
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("Vintrel"),
                                                        pairs.CommaText());
}

void TKx2multiQuoteFrm::HandlePopupIntradayChart() {
    openChart(QStringLiteral("1MinInterval"));
}

void TKx2multiQuoteFrm::HandlePopupTickerChart() {
    openChart(QStringLiteral("TickbyTick"));
}
