#include "Kx2MarketTurnoverFr.h"

#include "Formatter.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "MarketTurnoverProcessor.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"

#include "rtStringGrid.h"

#include <QVBoxLayout>

namespace mktturnoverfr {

struct TurnoverColumn {
    int attr;
    const char* caption;
    int width;
    bool right;
};
constexpr TurnoverColumn kTurnoverColumns[] = {
    {0, "Exchange", 105, false},          {3518, "Direction", 100, false},
    {23, "Currency", 80, false},          {3520, "Buy Turnover", 120, true},
    {3521, "Sell Turnover", 120, true},   {38, "Total Turnover", 120, true},
    {3519, "Quota Balance", 120, true},   {33, "Time", 70, false}};

const TurnoverColumn* turnoverColumn(int attr) {
    for (const TurnoverColumn& c : kTurnoverColumns)
        if (c.attr == attr)
            return &c;
    return nullptr;
}

int turnoverLanguage() {
    return TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language"));
}

struct RegisterMarketTurnover {
    RegisterMarketTurnover() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TMarketTurnoverFr); });
    }
} registerMarketTurnover;

}  // namespace mktturnoverfr

using namespace mktturnoverfr;

TMarketTurnoverFr::TMarketTurnoverFr(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("MarketTurnoverFr"));
}

TMarketTurnoverFr::~TMarketTurnoverFr() {
    m_handles.clear();
    m_rows.clear();
    m_rowOf.clear();
    if (m_opened)
        if (TMarketTurnoverProc* processor = TMarketTurnoverProc::GetInstance()) {
            processor->RemoveTurnoverCallback(this);
            processor->RemoveUser();
        }
}

bool TMarketTurnoverFr::GetIsVisible() const {
    const int mode = TKx2ApplicationProfile::GetInstance().Mode;
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return (mode == 0 || mode == 2) && session && session->CheckEntitlement(GetRequireEntitlement());
}

TFrameKx2Base* TMarketTurnoverFr::Clone() {
    auto* view = new TMarketTurnoverFr;
    view->build();
    return view;
}

QString TMarketTurnoverFr::AmountText(double value) {
    // One form for the whole column: two decimals, in full, the column as wide as its widest.
    if (value == 0)
        return {};
    return TFormatter::FormatNumber(2, false, value);
}

void TMarketTurnoverFr::build() {
    Grid = new rt::TStringGrid(this);
    Grid->setObjectName(QStringLiteral("TurnoverGrid"));
    Grid->setScrollBars(true);
    Grid->setRowCount(2);
    Grid->setFixedRows(1);
    Grid->setFixedCols(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Grid);
    QVector<int> attrs, widths;
    for (const TurnoverColumn& c : kTurnoverColumns) {
        attrs << c.attr;
        widths << c.width;
    }
    setColumns(attrs, widths);

    TMarketTurnoverProc* processor = TMarketTurnoverProc::GetInstance();
    m_opened = processor != nullptr;
    if (processor)
        processor->AddUser();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { applyColours(); }, this));
        m_handles.push_back(hub->ListenChannel(kx2cid::FONTUPDATE, [this](TObjectRef, TObjectRef) { applyFonts(); }, this));
    }
    if (processor)
        m_handles.push_back(
            processor->RegisterTurnoverCallback(this, [this](TMarketTurnoverItem* item) { UpdateItem(item); }));
    applyColours();
    applyFonts();
    if (processor) {
        Grid->setUpdatesEnabled(false);
        for (int i = 0; i < processor->Count(); ++i)
            UpdateItem(processor->Item(i));
        Grid->setUpdatesEnabled(true);
    }
}

void TMarketTurnoverFr::setColumns(const QVector<int>& attrs, const QVector<int>& widths) {
    m_cols = attrs;
    Grid->setColCount(qMax(1, int(attrs.size())));
    const int language = turnoverLanguage();
    for (int c = 0; c < attrs.size(); ++c) {
        const TurnoverColumn* known = turnoverColumn(attrs[c]);
        // Captions follow the attribute, whatever a stored layout called the column.
        Grid->setCells(c, 0, known ? TResourceMan::GetInstance().GetResourceString(QString::fromLatin1(known->caption), language)
                                   : QString());
        Grid->setColWidths(c, widths.value(c, known ? known->width : 80));
        Grid->setColAlignment(c, known && known->right ? rt::alRight : rt::alLeft);
    }
    for (size_t r = 0; r < m_rows.size(); ++r)
        fillRow(int(r) + 1, m_rows[r]);
}

QString TMarketTurnoverFr::cellText(int attr, const TMarketTurnoverItem* item) const {
    switch (attr) {
    case 0:
        return item->RouteFrom + QStringLiteral(" -> ") + item->RouteTo;
    case 3518: {
        if (item->Direction.isEmpty())
            return {};
        const QString id = QStringLiteral("Res_TradingDirection_") + item->Direction;
        const QString text = TResourceMan::GetInstance().GetResourceString(id, turnoverLanguage());
        return text == id ? item->Direction : text;
    }
    case 23:
        return item->Currency;
    case 3520:
        return AmountText(item->BuyTurnover);
    case 3521:
        return AmountText(item->SellTurnover);
    case 38:
        return AmountText(item->TotalTurnover);
    case 3519:
        return AmountText(item->QuotaBalance);
    case 33:
        return item->Time;
    default:
        return {};
    }
}

void TMarketTurnoverFr::fillRow(int row, const TMarketTurnoverItem* item) {
    for (int c = 0; c < m_cols.size(); ++c)
        Grid->setCells(c, row, cellText(m_cols[c], item));
}

void TMarketTurnoverFr::UpdateItem(TMarketTurnoverItem* item) {
    if (!Grid || !item)
        return;
    const QString key = item->Key.toUpper();
    int row = m_rowOf.value(key, -1);
    if (row < 0) {
        m_rows.push_back(item);
        row = int(m_rows.size());
        Grid->setRowCount(qMax(2, row + 1));
        m_rowOf.insert(key, row);
    }
    fillRow(row, item);
}

QByteArray TMarketTurnoverFr::GetLayoutData() {
    QStringList cols;
    for (int c = 0; c < m_cols.size(); ++c)
        cols << QStringLiteral("%1:%2").arg(m_cols[c]).arg(Grid ? Grid->ColWidths(c) : 80);
    const QString text = QStringLiteral("ColList=") + cols.join(u';');
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

void TMarketTurnoverFr::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!Grid || data.size() < 2)
        return;
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
    for (const QString& line : text.split(u','))
        if (line.startsWith(QLatin1String("ColList="))) {
            QVector<int> attrs, widths;
            for (const QString& col : line.mid(8).split(u';', Qt::SkipEmptyParts)) {
                bool ok = false;
                const int attr = col.section(u':', 0, 0).toInt(&ok);
                if (!ok)
                    continue;
                const int width = col.section(u':', 1, 1).toInt();
                attrs << attr;
                widths << (width > 0 ? width : 80);
            }
            if (!attrs.isEmpty())
                setColumns(attrs, widths);
        }
}

void TMarketTurnoverFr::applyColours() {
    InitializeColor();
    applyBackColor(this, BackColor);
    Grid->setColor(GridBackColor);
    Grid->setFontColor(DataColor);
    Grid->setFixedColor(TitleBackColor);
    applyGridLines(Grid, TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")));
}

void TMarketTurnoverFr::applyFonts() {
    InitializeFont();
    Grid->setFont(DataFont);
    Grid->setFixedFont(TitleFont);
}
