/*
 * Builds a fixed-size, read-only dialog showing an order's identity and its charges. The
 * constructor creates the edits, then places and colours the dialog; ShowOrder later copies one
 * order's values in, passing the charges through ChargeText. A dynamic property set on the charge
 * boxes links the constructor to the style sheet in LoadColors. The order pointer is not kept, so
 * a later change to the order appears only after another ShowOrder call.
 */
#include "Commission.h"

#include "DialogPlacement.h"
#include "FrameKx2Base.h"
#include "Formatter.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtColor.h"
#include "zubOrder.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString commissionRes(const char* key) {
    return TResourceMan::GetInstance().GetResourceString(
        QString::fromLatin1(key), TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

}  // namespace

TCommissionFrm::TCommissionFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CommissionFrm"));
    setWindowTitle(commissionRes("Commission"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto add = [&](const char* name, const char* label, bool charge) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        if (charge) {
            // The style sheet in LoadColors selects on this property to drop the border. Qt
            // evaluates property selectors when a sheet is applied, so the property must be set
            // before LoadColors runs at the end of the constructor.
            edit->setProperty("charge", true);
            edit->setAlignment(Qt::AlignRight);
            edit->setText(QStringLiteral("N/A"));
        }
        form->addRow(commissionRes(label), edit);
        return edit;
    };
    eAccount = add("eAccount", "Account", false);
    eOrderNo = add("eOrderNo", "Order No", false);
    eSymbol = add("eSymbol", "Symbol", false);
    eside = add("eside", "Side", false);
    eqty = add("eqty", "Qty", false);
    mcomm = add("mcomm", "Commission", true);
    mstamp = add("mstamp", "Stamp", true);
    mlevy = add("mlevy", "Levy", true);
    minvlevy = add("minvlevy", "InvLevy", true);
    mccass = add("mccass", "CCASS", true);
    mtax = add("mtax", "Tax", true);
    mtotal = add("mtotal", "Total Commission", true);
    mtfee = add("mtfee", "TradingFee", true);
    btnok = new QPushButton(commissionRes("OK"), this);
    btnok->setObjectName(QStringLiteral("btnok"));
    layout->addWidget(btnok, 0, Qt::AlignHCenter);
    connect(btnok, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(274, 450);
    dialogplacement::PlaceDialog(this);
    LoadColors();
}

void TCommissionFrm::LoadColors() {
    // The identity edits have a border; the charge boxes are plain memos.
    setStyleSheet(TFrameKx2Base::SchemeStyleSheet(
        QStringLiteral("TCommissionFrm { background-color: %1; }"
                                 "QLabel { color: %2; }"
                                 "QLineEdit { color: %3; background-color: %4; border: 1px solid %5; }"
                                 "QLineEdit[charge=\"true\"] { border: none; }"
                                 "QPushButton { color: %6; background-color: %7; }"),
        {"BackColor", "LabelFontColor", "DataColor", "coEntryInactiveBground", "coBorderColor", "ButtonFontColor", "ButtonBackColor"}));
}

QString TCommissionFrm::ChargeText(const QString& text) {
    if (text.trimmed().isEmpty())
        return QStringLiteral("N/A");
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // A text that is no number is shown as it came.
    if (!ok || std::fabs(value) < 1000)
        return text;
    return TFormatter::FormatNumber(0, false, value);
}

void TCommissionFrm::ShowOrder(const TzubOrder* order) {
    // With a null order the boxes keep what they showed before, which is "N/A" for the charges of
    // a new dialog.
    if (!order)
        return;
    eAccount->setText(order->account);
    eOrderNo->setText(order->zubOrderNo);
    eSymbol->setText(order->symbol);
    // A side other than 0 or 1 leaves the box blank.
    eside->setText(order->side == 0 ? QStringLiteral("BUY") : order->side == 1 ? QStringLiteral("SELL") : QString());
    eqty->setText(TFormatter::FormatNumber(0, false, order->qty));
    const QPair<QLineEdit*, QString> charges[] = {
        {mcomm, order->commission()},  {mstamp, order->stampDuty()}, {mlevy, order->levy()},
        {minvlevy, order->icLevy()},   {mccass, order->ccassFee()},  {mtax, order->tax()},
        {mtotal, order->transactionCost()}, {mtfee, order->tradingFee()},
    };
    for (const auto& c : charges)
        c.first->setText(ChargeText(c.second));
}
