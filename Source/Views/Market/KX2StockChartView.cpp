#include "KX2StockChartView.h"
#include "NotLiveMark.h"

#include "BrowserFrame.h"
#include "FennickSet.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "MarketViewSupport.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "WebChartAddress.h"
#include "subItem.h"
#include "subMgr.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

struct Period {
    const char* entitlement;
    const char* caption;
    const char* code;
};
// In the order the period box offers them.
const Period kPeriods[] = {
    {"TickByTick", "Division", "t"}, {"IntraD_1", "1 Min", "1"},   {"IntraD_3", "3 Min", "3"},
    {"IntraD_5", "5 Min", "5"},      {"IntraD_Day", "Daily", "d"}, {"IntraD_Week", "Weekly", "w"},
    {"IntraD_Month", "Monthly", "m"},
};

QString clientApp(const char* key) {
    return TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"),
                                                          QString::fromLatin1(key));
}

const QByteArray kWatchId = QByteArrayLiteral("TStockChartFrame::HandleSubscrbSymbolUpdate");

}  // namespace

TStockChartFrame::TStockChartFrame(QWidget* owner) : QFrame(owner) {
    // Its prices and book are the price server's: marked while that link is down.
    TNotLiveMark::Overlay(this);
    setObjectName(QStringLiteral("StockChartFrame"));
    resize(480, 300);
    const QString check = clientApp("CheckMarketEntitle");
    m_marketCheck = check.isEmpty() || !check.startsWith(u'N', Qt::CaseInsensitive);
    m_chartUrl = clientApp("ChartURL").trimmed();
    m_baseAddress = WebChartAddress::baseAddress(m_chartUrl);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SymbolPanel = new QWidget(this);
    SymbolPanel->setObjectName(QStringLiteral("SymbolPanel"));
    SymbolPanel->setFixedHeight(33);
    layout->addWidget(SymbolPanel);
    cbChartType = new Fennick::TColorCombobox(SymbolPanel);
    cbChartType->setObjectName(QStringLiteral("cbChartType"));
    cbChartType->setGeometry(167, 7, 145, 21);
    cbChartType->SetColor(rt::clBlack);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    cbChartType->setFont(font);
    cbChartType->hide();
    connect(cbChartType, &QComboBox::currentIndexChanged, this, [this] { cbChartTypeChange(); });
    ChartPanel = new QWidget(this);
    ChartPanel->setObjectName(QStringLiteral("ChartPanel"));
    layout->addWidget(ChartPanel, 1);
    auto* chart = new QVBoxLayout(ChartPanel);
    chart->setContentsMargins(0, 0, 0, 0);
    m_browser = new TEmbeddedWB(ChartPanel);
    chart->addWidget(m_browser);
    m_browser->InitBrowser();

    m_openTimer.setSingleShot(true);
    connect(&m_openTimer, &QTimer::timeout, this, [this] { openPending(); });
}

TStockChartFrame::~TStockChartFrame() {
    m_openTimer.stop();
    dropWatch();
}

void TStockChartFrame::InitChartItems() {
    m_periodCodes.clear();
    m_periods.clear();
    const QSignalBlocker blocker(cbChartType);
    cbChartType->clear();
    cbChartType->hide();
    QStringList codes;
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    for (int p = 0; p < int(std::size(kPeriods)); ++p)
        if (session && session->CheckEntitlement(QString::fromLatin1(kPeriods[p].entitlement))) {
            AddChartType(p);
            codes << QString::fromLatin1(kPeriods[p].code);
        }
    m_periodCodes = codes.join(u',');
    if (cbChartType->count() > 0)
        cbChartType->setCurrentIndex(0);
}

void TStockChartFrame::AddChartType(int period) {
    cbChartType->addItem(MarketViewSupport::caption(kPeriods[period].caption));
    m_periods << period;
}

void TStockChartFrame::InitialUI() {
    if (m_symbolBox)
        return;
    m_symbolBox = new TSymbolHistoryEdit(SymbolPanel);
    m_symbolBox->setObjectName(QStringLiteral("eSymbol"));
    m_symbolBox->setGeometry(8, 7, 145, 21);
    m_symbolBox->OnExit = [this](QObject*) { SymbolExit(); };
    m_symbolBox->installEventFilter(this);
    if (QLineEdit* edit = m_symbolBox->lineEdit())
        edit->installEventFilter(this);
    m_symbolBox->setEnabled(!m_locked);
    m_symbolBox->show();
}

bool TStockChartFrame::eventFilter(QObject* watched, QEvent* event) {
    // Enter acts as leaving the box: the symbol is taken as typed.
    if (m_symbolBox && event->type() == QEvent::KeyPress &&
        (watched == m_symbolBox || watched == m_symbolBox->lineEdit())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_symbolBox->DoExit();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TStockChartFrame::LookSymbolBox(bool locked) {
    m_locked = locked;
    if (m_symbolBox)
        m_symbolBox->setEnabled(!locked);
}

void TStockChartFrame::SetSymbol(const QString& symbol) {
    if (symbol.isEmpty())
        return;
    InitialUI();
    // Leaving the box maps the symbol through the symbol-conversion manager, once.
    m_symbolBox->setEditText(symbol);
    m_symbolBox->DoExit();
}

void TStockChartFrame::SymbolExit() {
    if (!m_symbolBox)
        return;
    const QString symbol = m_symbolBox->getSymbolText();
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    if (m_symbol.isEmpty())
        return;
    m_exchange = GetExchange(m_symbol);
    applyMarketCheck();
    SetWebSiteUrl();
}

void TStockChartFrame::applyMarketCheck() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    if (m_marketCheck && !(session && session->CheckEntitlement(m_exchange))) {
        m_symbol.clear();
        m_exchange.clear();
    }
}

QString TStockChartFrame::GetExchange(const QString& symbol) {
    dropWatch();
    TsubMgr* manager = m_subMgr ? m_subMgr : TsubMgr::last();
    TsubItem* item = manager ? manager->symbolOf(symbol) : nullptr;
    if (!item)
        return {};
    if (item->state == 1 || item->state == 3)
        return item->getValue(20);
    // Registered once: the page opens again with the exchange when the item answers.
    m_watched = item;
    item->AddOnData(kWatchId, this, [this](void* sender) { HandleSubscrbSymbolUpdate(sender); });
    return {};
}

void TStockChartFrame::HandleSubscrbSymbolUpdate(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || item != m_watched || (item->state != 1 && item->state != 3))
        return;
    dropWatch();
    m_symbol = m_symbolBox ? m_symbolBox->getSymbolText() : m_symbol;
    m_exchange = item->getValue(20);
    applyMarketCheck();
    SetWebSiteUrl();
}

void TStockChartFrame::dropWatch() {
    if (m_watched)
        m_watched->DeleteOnData(kWatchId, this);
    m_watched = nullptr;
}

void TStockChartFrame::SetWebSiteUrl() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    WebChartAddress::TChartRequest request;
    request.chartUrl = m_chartUrl;  // the separator is the address builder's to add
    request.periodCodes = m_periodCodes.split(u',', Qt::SkipEmptyParts);
    request.symbol = m_symbol;
    request.exchange = m_exchange;
    request.marketDataMode = session ? session->GetMktDataSourceMode() : 0;
    request.language = TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"),
                                                                 QStringLiteral("Language"), 1);
    if (session) {
        request.account = session->GetLoginID();
        request.token = session->GetToken();
        request.sessionId = session->GetSessionID();
    }
    // Installation settings of the service, the same for every user; never in a layout.
    request.clientKey = clientApp("ChartClientKey").trimmed();
    request.signingKey = clientApp("ChartSigningKey").trimmed();
    request.msecsSinceEpoch = QDateTime::currentMSecsSinceEpoch();
    const QString address = WebChartAddress::pageAddress(request);
    if (address.isEmpty())
        return;
    m_pendingAddress = address;
    // The last address built within the pause is the one opened.
    m_openTimer.start(OpenDelayMs);
}

void TStockChartFrame::openPending() {
    if (m_pendingAddress.isEmpty())
        return;
    m_openedAddress = m_pendingAddress;
    m_pendingAddress.clear();
    m_browser->OpenURL(m_openedAddress);
}

void TStockChartFrame::RefreshWebSite() {
    if (m_browser && !m_browser->GetLocationURL().isEmpty())
        m_browser->update();
}

void TStockChartFrame::FrameResize() {
    RefreshWebSite();
}

void TStockChartFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    FrameResize();
}

void TStockChartFrame::cbChartTypeChange() {
    const int index = cbChartType->currentIndex();
    m_chartPeriod = index >= 0 && index < m_periods.size() ? m_periods[index] : index;
}
