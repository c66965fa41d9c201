#include "Kx2ExchangeRatio.h"

#include "CurrencyProcessor.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"

#include "rtStringGrid.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace exchangeratio {

QString shownCode(const QString& code) {
    QString shown = code;
    shown.remove(u'=');
    return shown;
}

struct RegisterExchangeRatio {
    RegisterExchangeRatio() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2ExchangeRatio); });
    }
} registerExchangeRatio;

}  // namespace exchangeratio

using namespace exchangeratio;

TKx2ExchangeRatio::TKx2ExchangeRatio(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2ExchangeRatio"));
}

TKx2ExchangeRatio::~TKx2ExchangeRatio() {
    m_handles.clear();
    if (grid && TCurrencyProcessor::HasInstance())
        TCurrencyProcessor::GetInstance().RemoveRatioCallback(this);
}

void TKx2ExchangeRatio::ForgetCategoryStyle() {
    MarketViewSupport::ForgetCategoryStyle();
}

int TKx2ExchangeRatio::GetFrameCategory() const {
    return MarketViewSupport::styled(9, 4);
}

int TKx2ExchangeRatio::GetFrameGroupIndex() const {
    return MarketViewSupport::styled(2, 3);
}

int TKx2ExchangeRatio::GetFrameMenuItemIndex() const {
    return MarketViewSupport::styled(5, 12);
}

QRect TKx2ExchangeRatio::GetDefaultSize() const {
    const int rowHeight = grid ? grid->RowHeights(0) : 20;
    const int rows = grid ? grid->RowCount() : 2;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int half = screen ? screen->geometry().height() / 2 : 384;
    return {0, 0, 250, qMin(rowHeight * rows + 35, half) + 24};
}

TFrameKx2Base* TKx2ExchangeRatio::Clone() {
    auto* view = new TKx2ExchangeRatio;
    view->build();
    return view;
}

int TKx2ExchangeRatio::RowOf(const QString& code) const {
    const int at = int(m_rows.indexOf(shownCode(code.trimmed())));
    return at < 0 ? -1 : at + 1;
}

void TKx2ExchangeRatio::build() {
    grid = new rt::TStringGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setScrollBars(true);
    grid->setColCount(2);
    grid->setRowCount(2);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    grid->setAlignment(rt::alCenter);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    grid->setFont(font);
    grid->setCells(0, 0, QStringLiteral("Currency"));
    grid->setCells(1, 0, QStringLiteral("Ratio"));
    for (int c = 0; c < 2; ++c) {
        grid->setColWidths(c, 200);
        grid->setCellAlignment(c, 0, rt::alCenter);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);

    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { OnColorUpdate(); }, this));
        m_handles.push_back(hub->ListenChannel(kx2cid::FONTUPDATE, [this](TObjectRef, TObjectRef) { OnFontUpdate(); }, this));
    }
    m_handles.push_back(TCurrencyProcessor::GetInstance().RegisterRatioCallback(
        this, [this](TCurrencyData* data) { UpdateCurrencyRow(data); }));
    OnColorUpdate();
    OnFontUpdate();
}

void TKx2ExchangeRatio::UpdateCurrencyRow(TCurrencyData* data) {
    if (!data || !grid)
        return;
    const QString code = shownCode(data->Code.trimmed());
    if (code.isEmpty())
        return;
    int row = int(m_rows.indexOf(code)) + 1;
    if (row == 0) {
        m_rows << code;
        // Row 1 stands empty from the start and takes the first code.
        if (m_rows.size() > 1)
            grid->setRowCount(grid->RowCount() + 1);
        row = grid->RowCount() - 1;
    }
    grid->setCells(0, row, code);
    grid->setCells(1, row, QString::asprintf("%.6f", data->Rate));
    grid->setCellFontColor(1, row, DataColor);
    grid->setCellAlignment(1, row, rt::alLeft);
    grid->setColWidths(1, qMax(grid->ContentWidth(1), 1));
}

void TKx2ExchangeRatio::OnColorUpdate() {
    InitializeColor();
    applyBackColor(this, BackColor);
    grid->setColor(BackColor);
    grid->setFontColor(DataColor);
    grid->setFixedColor(TitleBackColor);
    grid->setSelectedCellColors(coSelectedBground, DataColor);
    grid->setRowFontColor(0, TitleFontColor);
    applyGridLines(grid, TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")));
    TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
    const QStringList codes = currencies.CurrencyList;
    for (const QString& code : codes)
        UpdateCurrencyRow(&currencies.GetCurrencyData(code));
}

void TKx2ExchangeRatio::OnFontUpdate() {
    InitializeFont();
    grid->setFont(DataFont);
    grid->setFixedFont(TitleFont);
    grid->setRowFontColor(0, TitleFontColor);
    for (int c = 0; c < 2; ++c)
        grid->setColWidths(c, qMax(grid->ContentWidth(c), 1));
}
