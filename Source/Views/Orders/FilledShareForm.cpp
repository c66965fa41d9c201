/*
 * Shows long and short totals of the orders that OnCollectOrders returns in one grid row of a
 * top-most window. RefreshTotals sums quantity and amount by side, and ShowTotals derives the nets
 * and turnovers and fills the row. The Refresh button, a rate change and a new amount precision
 * all lead to RefreshTotals. The constructor does not fill the row, so whoever creates the window
 * sets OnCollectOrders and then asks for the first refresh.
 */
#include "FilledShareForm.h"

#include "DialogPlacement.h"

#include "CurrencyProcessor.h"
#include "FrameKx2Base.h"
#include "rtColor.h"

#include "Kx2EventMgr.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtStringGrid.h"
#include "zubOrder.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString shareRes(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key), TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

}  // namespace

TTFilledShare::TTFilledShare(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TFilledShare"));
    setWindowTitle(shareRes("Total Buy & Total Sell"));
    // A window of its own: it goes, with its listeners, when the user closes it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Showing the window does not take the keyboard focus from the one in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A QWidget subclass does not paint a style sheet background without this, so the colour set
    // in LoadColors would not appear.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FilledShareGrid = new rt::TStringGrid(this);
    FilledShareGrid->setObjectName(QStringLiteral("FilledShareGrid"));
    FilledShareGrid->setColCount(8);
    FilledShareGrid->setRowCount(2);
    FilledShareGrid->setFixedCols(0);
    FilledShareGrid->setFixedRows(1);
    FilledShareGrid->setColSizing(true);
    // The widths add up to 820, which leaves 84 of the window's 904 for the buttons. Widths and
    // titles go by column and must keep the order of the cells in ShowTotals.
    const int widths[] = {100, 100, 105, 105, 100, 100, 105, 105};
    const char* titles[] = {"Ls", "Ss", "net s", "Turnover s", "L$", "S$", "net $", "Turnover $"};
    for (int c = 0; c < 8; ++c) {
        FilledShareGrid->setColWidths(c, widths[c]);
        FilledShareGrid->setCells(c, 0, shareRes(titles[c]));
    }
    layout->addWidget(FilledShareGrid, 1);
    auto* buttons = new QVBoxLayout;
    btnRefresh = new QPushButton(shareRes("Refresh"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnClose = new QPushButton(shareRes("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnRefresh, &QPushButton::clicked, this, &TTFilledShare::RefreshTotals);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    FAmountPrecision = store.GetIntValue("Preference", "AmountPrecision");
    FQtyPrecision = store.GetIntValue("Preference", "QtyPrecision");
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_colours = hub->ListenChannel(
            QStringLiteral("CID_COLORUPDATE"), [this](TObjectRef, TObjectRef) { LoadColors(); }, this);
        m_precision = hub->ListenChannel(
            QStringLiteral("CID_DATAPRECISION"), [this](TObjectRef, TObjectRef) { PrecisionChanged(); }, this);
    }
    // Amounts in other currencies follow their rates.
    m_ratios = TCurrencyProcessor::GetInstance().RegisterRatioCallback(this, [this](TCurrencyData*) { RefreshTotals(); });
    LoadColors();
    resize(904, 44);
    // In the middle of the screen the program works on, not over its menu bar.
    QWidget* main = dialogplacement::MainWindow();
    // The resize must come first, since rect() is used to centre. On an available area of 1920 by
    // 1040 at the origin, the centre (959, 519) less (451, 21) puts the window at (508, 498).
    if (QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TTFilledShare::~TTFilledShare() = default;

void TTFilledShare::LoadColors() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // Without a colour scheme the window keeps the colours it has.
    if (scheme.isEmpty())
        return;
    const auto css = [&](const char* key) {
        return rt::toQColor(store.GetColorValue(scheme, QLatin1String(key))).name();
    };
    setStyleSheet(QStringLiteral("TTFilledShare { background-color: %1; }"
                                 "QPushButton { background-color: %2; color: %3; }")
                      .arg(css("BackColor"), css("ButtonBackColor"), css("ButtonFontColor")));
    TFrameKx2Base::ApplyDialogGridColours(FilledShareGrid, scheme);
    update();
}

void TTFilledShare::PrecisionChanged() {
    const int amount = TUserConfigMgr::GetInstance().GetIntValue("Preference", "AmountPrecision");
    // The sums are not stored, so a new precision means collecting the orders again; an unchanged
    // one costs nothing.
    if (amount != FAmountPrecision) {
        FAmountPrecision = amount;
        RefreshTotals();
    }
}

void TTFilledShare::RefreshTotals() {
    // Without a collector the grid is left as it is.
    if (!OnCollectOrders)
        return;
    double longQty = 0, shortQty = 0, longAmount = 0, shortAmount = 0;
    for (TzubOrder* o : OnCollectOrders(true)) {
        const double q = o->fillQty;
        // An order in a currency counts at that currency's rate; one without counts as it is.
        const double rate = o->currency.trimmed().isEmpty()
                                ? 0
                                : TCurrencyProcessor::RateOf(o->currency);
        // 100 filled at an average of 2.5 with a rate of 7.8 counts as 1950; with no currency it
        // counts as 250.
        const double amount = rate > 0 ? q * o->getAveragePrice() * rate : q * o->getAveragePrice();
        // Side 0 is the long side; any other value is counted as short.
        if (o->side == 0) {
            longQty += q;
            longAmount += amount;
        } else {
            shortQty += q;
            shortAmount += amount;
        }
    }
    ShowTotals(longQty, shortQty, longAmount, shortAmount);
}

void TTFilledShare::ShowTotals(double longQty, double shortQty, double longAmount, double shortAmount) {
    auto qty = [this](double v) { return TFormatter::FormatNumber(FQtyPrecision, true, v).trimmed(); };
    auto amount = [this](double v) { return TFormatter::FormatNumber(FAmountPrecision, true, v).trimmed(); };
    const double net = longQty - shortQty;
    // Bought amounts are shown as money paid out, hence negative. Long 300 for 3000 and short 100
    // for 1200 give +300, -100, 200 and 400, then -3000, 1200, -1800 and 4200. Zero is passed on
    // without negating it, because that would make a negative zero, which can be printed with a
    // minus sign.
    const QString cells[] = {
        QStringLiteral("+") + qty(longQty),
        qty(shortQty > 0 ? -shortQty : shortQty),
        net == 0 ? QStringLiteral("0") : qty(net),
        qty(std::fabs(longQty) + std::fabs(shortQty)),
        amount(longAmount > 0 ? -longAmount : longAmount),
        amount(shortAmount),
        amount(shortAmount - longAmount),
        amount(std::fabs(longAmount) + std::fabs(shortAmount)),
    };
    for (int c = 0; c < 8; ++c)
        FilledShareGrid->setCells(c, 1, cells[c]);
}
