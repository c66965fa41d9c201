#include "ChangeOrderForms.h"

#include "Kx2Utils.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtDialogs.h"
#include "rtSysUtils.h"
#include "zubOrder.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString uiText(const char* id) {
    return TResourceMan::GetInstance().GetResourceString(
        QLatin1String(id), TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

QString qtyText(double qty) {
    return rt::FormatFloat(QStringLiteral("#,##0"), qty);
}

}  // namespace

TChangeOrderFormBase::TChangeOrderFormBase(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ChangeOrderForm"));
    setWindowTitle(uiText("Change Order"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    lbOrderNo = new QLabel(this);
    lbOrderNo->setObjectName(QStringLiteral("lbOrderNo"));
    lbSymbol = new QLabel(this);
    lbSymbol->setObjectName(QStringLiteral("lbSymbol"));
    lbSide = new QLabel(this);
    lbSide->setObjectName(QStringLiteral("lbSide"));
    ePrice = new QLineEdit(this);
    ePrice->setObjectName(QStringLiteral("ePrice"));
    eQuantity = new QLineEdit(this);
    eQuantity->setObjectName(QStringLiteral("eQuantity"));
    form->addRow(QStringLiteral("Order No"), lbOrderNo);
    form->addRow(QStringLiteral("Symbol"), lbSymbol);
    form->addRow(QStringLiteral("Side"), lbSide);
    form->addRow(QStringLiteral("Price"), ePrice);
    form->addRow(QStringLiteral("Quantity"), eQuantity);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    btnChange = new QPushButton(QStringLiteral("Change"), this);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnCancelOrder = new QPushButton(uiText("Cancel Order"), this);
    btnCancelOrder->setObjectName(QStringLiteral("btnCancelOrder"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnChange);
    buttons->addWidget(btnCancelOrder);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnChange, &QPushButton::clicked, this, [this] { btnChangeClick(); });
    connect(btnCancelOrder, &QPushButton::clicked, this, [this] { btnCancelOrderClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ePrice, &QLineEdit::returnPressed, this, [this] { btnChangeClick(); });
    connect(eQuantity, &QLineEdit::returnPressed, this, [this] { btnChangeClick(); });
}

TChangeOrderFormBase::~TChangeOrderFormBase() = default;

void TChangeOrderFormBase::LoadOrder(const TzubOrder* order, int focus) {
    if (!order)
        return;
    m_order = std::make_unique<TzubOrder>();
    m_order->assign(*order);
    lbOrderNo->setText(order->zubOrderNo);
    lbSymbol->setText(order->symbol);
    lbSide->setText(order->GetBuySellText());
    ePrice->setText(rt::FloatToStr(order->price));
    eQuantity->setText(qtyText(order->qty));
    QLineEdit* focused = focus == 1 ? eQuantity : ePrice;
    focused->setFocus();
    focused->selectAll();
}

void TChangeOrderFormBase::btnChangeClick() {
    if (!m_order)
        return;
    double price = 0;
    qint64 qty = 0;
    if (!rt::TryStrToFloat(ePrice->text().trimmed(), price) || price < 0) {
        rt::MessageDlg(QStringLiteral("Invalid Price!"), rt::mtWarning, rt::mbOK);
        return;
    }
    if (!rt::TryStrToInt64(StripCommas(eQuantity->text().trimmed()), qty) || qty <= 0) {
        rt::MessageDlg(QStringLiteral("Invalid Quantity!"), rt::mtWarning, rt::mbOK);
        return;
    }
    m_order->price = price;
    m_order->qty = double(qty);
    // A refused or unsent change keeps the entry for another try.
    if (OnChangeOrder && OnChangeOrder(this, m_order.get()))
        accept();
}

void TChangeOrderFormBase::btnCancelOrderClick() {
    if (m_order && OnCancelOrder && OnCancelOrder(this, m_order.get()))
        accept();
}
