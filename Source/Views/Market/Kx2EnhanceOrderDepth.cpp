#include "Kx2EnhanceOrderDepth.h"

#include "EnhanceOrderDepthFr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketDepthSupport.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "rtStringList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct RegisterEnhanceOrderDepth {
    RegisterEnhanceOrderDepth() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2EnhanceOrderDepthFrm); });
    }
} registerEnhanceOrderDepth;

}  // namespace

TKx2EnhanceOrderDepthFrm::TKx2EnhanceOrderDepthFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2EnhanceOrderDepthFrm"));
}

int TKx2EnhanceOrderDepthFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 4 : 1;
}

int TKx2EnhanceOrderDepthFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 15 : 6;
}

QString TKx2EnhanceOrderDepthFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Enhanced Order Depth");
}

bool TKx2EnhanceOrderDepthFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

TFrameKx2Base* TKx2EnhanceOrderDepthFrm::Clone() {
    auto* view = new TKx2EnhanceOrderDepthFrm();
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    auto* input = new QWidget(view);
    input->setObjectName(QStringLiteral("fpInput"));
    input->setFixedHeight(25);
    auto* modeLabel = new QLabel(MarketViewSupport::caption("Mode"), input);
    modeLabel->setObjectName(QStringLiteral("LblMode"));
    view->m_modeBox = new QComboBox(input);
    view->m_modeBox->setObjectName(QStringLiteral("cbMode"));
    for (const char* mode : {"0 - Order Depth", "1 - Basic", "2 - Distribution", "3 - Full"})
        view->m_modeBox->addItem(MarketViewSupport::caption(mode));
    QObject::connect(view->m_modeBox, &QComboBox::activated, view,
                     [view](int index) { view->setDisplayMode(index); });
    auto* symbolLabel = new QLabel(MarketViewSupport::caption("Symbol"), input);
    symbolLabel->setObjectName(QStringLiteral("lblSymbol"));
    view->m_symbolBox = MarketDepthSupport::symbolBox(
        input, [view](const QString& symbol) { view->setSymbol(symbol); });
    view->m_symbolBox->setObjectName(QStringLiteral("cbSymbol"));
    auto* row = new QHBoxLayout(input);
    row->setContentsMargins(5, 1, 5, 1);
    row->addWidget(modeLabel);
    row->addWidget(view->m_modeBox);
    row->addWidget(symbolLabel);
    row->addWidget(view->m_symbolBox);
    row->addStretch(1);

    TEnhanceOrderDepthFr* frame = new TEnhanceOrderDepthFr(view);
    view->m_frame = frame;
    frame->IniPrecision = config.GetIntValue("Preference", "QuotedPricePrecision", -1);
    frame->DefPriceDenominator = config.GetIntValue("Preference", "BondPriceDenominator", -1);
    frame->OnGetPrecisionBySpread = MarketDepthSupport::ladderDecimals;
    frame->OrderIDList = MarketDepthSupport::ownOrderNumbers();
    frame->SetDoubleClickCopy(config.GetBooleanValue("Preference", "CopyPriceTessaline"));
    frame->setColorScheme(config.GetStrValue("Preference", "Color"));
    QFont font = frame->getTextFont();
    font.setPointSize(10);
    frame->setTextFont(font);

    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(input);
    layout->addWidget(frame, 1);
    return view;
}

void TKx2EnhanceOrderDepthFrm::setSymbol(const QString& symbol) {
    if (!m_frame || symbol.isEmpty())
        return;
    m_frame->setSymbol(symbol);
    m_symbolBox->setEditText(m_frame->symbol());
    setWindowTitle(m_frame->Caption());
}

void TKx2EnhanceOrderDepthFrm::setDisplayMode(int mode) {
    if (!m_frame || mode < 0 || mode > 3)
        return;
    m_frame->setColList(mode);
    m_modeBox->setCurrentIndex(mode);
}

QByteArray TKx2EnhanceOrderDepthFrm::GetLayoutData() {
    if (!m_frame)
        return {};
    return GetBytes(
        rt::joinCommaText({QStringLiteral("symbol=") + m_frame->symbol(),
                           QStringLiteral("Mode=") + QString::number(m_frame->displayMode())}));
}

void TKx2EnhanceOrderDepthFrm::SetLayoutData(const QByteArray& data) {
    if (!m_frame)
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    bool ok = false;
    const int mode = values.Values(QStringLiteral("Mode")).toInt(&ok);
    if (ok)
        setDisplayMode(mode);
    setSymbol(values.Values(QStringLiteral("symbol")).trimmed());
}
