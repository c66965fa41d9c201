/*
 * Shows an order's figures in a fixed-size dialog and works out the price its remaining quantity
 * needs to reach a target average. LoadOrder places and colours the dialog, fills the read-only
 * fields and keeps the order; the user then types a target, and the button passes it with the
 * order's figures to RequiredLeavePrice and shows the result. The order is kept as a plain pointer
 * and read again at each calculation, so it must stay alive until another order, or null, is
 * loaded.
 */
#include "WorkCal.h"

#include "FennickSet.h"
#include "Formatter.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "QuickPadStatistics.h"
#include "UserConfigMgr.h"
#include "zubOrder.h"

#include "rtColor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using Fennick::TColorEdit;

namespace {

// The edits show at most this much; the calculation keeps the order's own figures.
constexpr double kWorkCalQtyCap = 2100000000.0;

// Drops the fraction and then limits the value, so 1500.9 gives 1500 and 3000000000 gives
// 2100000000. The limit lies below the largest 32-bit int, as converting a larger double to int
// would be undefined.
int cappedQty(double qty) {
    return int(std::min(std::trunc(qty), kWorkCalQtyCap));
}

// Labels, edits and buttons each read different palette roles for their background and text, so
// setting them all lets one helper serve every kind of widget here.
void paintWorkCal(QWidget* w, rt::TColor back, rt::TColor font) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, rt::toQColor(back));
    p.setColor(QPalette::Base, rt::toQColor(back));
    p.setColor(QPalette::WindowText, rt::toQColor(font));
    p.setColor(QPalette::Text, rt::toQColor(font));
    p.setColor(QPalette::ButtonText, rt::toQColor(font));
    p.setColor(QPalette::Button, rt::toQColor(back));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}  // namespace

TCalfrm::TCalfrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Calfrm"));
    setWindowTitle(QStringLiteral("Work Order Calculation"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(288, 301);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    outer->addWidget(Panel1);
    int top = 10;
    // Each call places one line and moves top down by 27, so the order of the calls below is the
    // order on screen. Nine rows from 10 leave top at 253, which puts the button at 255 and its
    // lower edge at 280 within the height of 301.
    auto row = [&](const char* caption, QWidget* edit) {
        auto* label = new QLabel(QString::fromLatin1(caption), Panel1);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Wide enough for "Required Leave Price" in the desk's font.
        label->setGeometry(2, top, 128, 21);
        m_labels << label;
        edit->setGeometry(136, top, 140, 21);
        top += 27;
    };
    auto colorEdit = [&](const char* name) {
        auto* e = new TColorEdit(Panel1);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };
    // These edits only display: typing is off and the button is hidden.
    auto qtyEdit = [&](const char* name) {
        auto* e = new TQuantityEdit(Panel1);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->EditorEnabled = false;
        e->SetLotSize(1000);
        e->setMaxLength(11);
        e->SetMinValue(0);
        e->SetMaxValue(2000000000);
        e->SetButtonVisible(false);
        return e;
    };
    // Only the target price is made with readOnly false; it is the dialog's one input.
    auto priceEdit = [&](const char* name, bool readOnly) {
        auto* e = new TPriceEntryEdit(Panel1);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        e->setMaxLength(15);
        return e;
    };
    Ordernum = colorEdit("Ordernum");
    Ordernum->setFocusPolicy(Qt::NoFocus);
    row("Order No", Ordernum);
    Symbol = colorEdit("Symbol");
    row("Symbol", Symbol);
    Orderside = colorEdit("Orderside");
    row("Side", Orderside);
    quantity = qtyEdit("quantity");
    row("Order Qty", quantity);
    fillqty = qtyEdit("fillqty");
    row("Filled Qty", fillqty);
    fillprice = priceEdit("fillprice", true);
    row("Fill VWAP", fillprice);
    Lqty = qtyEdit("Lqty");
    row("Leave Qty", Lqty);
    TP = priceEdit("TP", false);
    row("WO Target Price", TP);
    LPrice = priceEdit("LPrice", true);
    row("Required Leave Price", LPrice);
    calbtn = new QPushButton(QStringLiteral("Calculate"), Panel1);
    calbtn->setObjectName(QStringLiteral("calbtn"));
    calbtn->setGeometry(136, top + 2, 140, 25);
    connect(calbtn, &QPushButton::clicked, this, [this] { calbtnClick(); });
    setTabOrder(TP, calbtn);
}

// The formatter is made at the first LoadOrder, reused by later ones and freed here; deleting a
// null pointer does nothing.
TCalfrm::~TCalfrm() {
    delete m_formatter;
}

// A null order is stored too: the fields keep their earlier texts, but Calculate then does
// nothing.
void TCalfrm::LoadOrder(TzubOrder* order) {
    // Over a maximised main window the dialog opens on that window's screen.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("TFormMain") && top->isMaximized() && top->screen()) {
            const QRect area = top->screen()->availableGeometry();
            move(area.center() - rect().center());
            break;
        }
    // Colours are read at each load, not in the constructor, so a changed scheme shows when the
    // next order is loaded.
    ApplyColors();
    if (!m_formatter)
        m_formatter = new TFormatter;
    m_order = order;
    if (!order)
        return;
    fillqty->SetValue(cappedQty(order->fillQty));
    Lqty->SetValue(cappedQty(order->GetRemainingQty()));
    quantity->SetValue(cappedQty(order->qty));
    const QString side = order->GetBuySellText();
    // A side text of exactly BUY goes through FormatNumber, and any other side through
    // FormatTruncated.
    QString price = side == QLatin1String("BUY")
                        ? TFormatter::FormatNumber(precision, false, order->getAveragePrice())
                        : TFormatter::FormatTruncated(precision, order->getAveragePrice());
    price.remove(QLatin1Char(','));
    fillprice->SetValue(price.trimmed().toDouble());
    // The text is set after the value, so the field ends up with the formatted text.
    fillprice->setText(price.trimmed());
    Ordernum->setText(order->zubOrderNo);
    Symbol->setText(order->symbol);
    Orderside->setText(side);
}

void TCalfrm::calbtnClick() {
    if (!m_order)
        return;
    try {
        // The target is read only on the click, so typing alone changes no result. The average
        // price, filled and remaining quantities also come from the order at this moment and
        // include fills made since it was loaded.
        const double target = TP->GetValueWithoutWarn();
        const double leave =
            RequiredLeavePrice(quantity->doubleValue(), target, m_order->getAveragePrice(),
                               m_order->fillQty, m_order->GetRemainingQty());
        LPrice->SetValue(leave);
        LPrice->setText(TFormatter::FormatNumber(precision, true, leave).trimmed());
    } catch (...) {
        // A target that is no price leaves the result as it was.
    }
}

// With no scheme named, every widget keeps its present colours.
void TCalfrm::ApplyColors() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = store.GetStrValue("Preference", "Color");
    if (scheme.isEmpty())
        return;
    auto colour = [&](const char* key) {
        return store.GetColorValue(scheme, QString::fromLatin1(key));
    };
    const rt::TColor back = colour("BackColor");
    paintWorkCal(this, back, colour("LabelFontColor"));
    paintWorkCal(Panel1, back, colour("LabelFontColor"));
    // Each label gets its own palette and fills its own background. The const view keeps the loop
    // from detaching the shared container.
    for (QLabel* l : std::as_const(m_labels))
        paintWorkCal(l, back, colour("LabelFontColor"));
    paintWorkCal(calbtn, colour("ButtonBackColor"), colour("ButtonFontColor"));
    const rt::TColor entryBack = colour("coEntryInactiveBground");
    const rt::TColor data = colour("DataColor");
    // The text edits take their colours through their own setters, not through the palette helper.
    for (TColorEdit* e : {Ordernum, Symbol, Orderside}) {
        e->SetColor(entryBack);
        e->SetFontColor(data);
        e->SetBorderColor(colour("coBorderColor"));
    }
    // The list type is written out because the quantity and price edits have different classes and
    // share only a base.
    for (QWidget* e :
         std::initializer_list<QWidget*>{quantity, fillqty, fillprice, Lqty, TP, LPrice})
        paintWorkCal(e, entryBack, data);
    // The quantity edits need this second pass for their border and arrow colours, which the
    // palette does not carry.
    for (TQuantityEdit* e : {quantity, fillqty, Lqty}) {
        e->SetBorderColor(colour("coBorderColor"));
        e->SetArrowColor(colour("coArrowColor"));
    }
}
