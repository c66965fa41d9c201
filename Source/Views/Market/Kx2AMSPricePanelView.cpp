#include "Kx2AMSPricePanelView.h"

#include "MarketViewSupport.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// The strip's labels in a row, left to right; the mark is a small opaque square.
QList<QLabel*> buildStrip(QWidget* strip, const QStringList& names) {
    strip->setFixedHeight(18);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(4);
    QList<QLabel*> labels;
    for (const QString& name : names) {
        auto* label = new QLabel(strip);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (name.endsWith(QLatin1String("Value")))
            label->setContentsMargins(6, 0, 6, 0);
        row->addWidget(label);
        labels << label;
    }
    labels.first()->setFixedSize(11, 12);
    labels.first()->setAutoFillBackground(true);
    row->addStretch(1);
    QFont font(QStringLiteral("Arial"));
    strip->setFont(font);
    return labels;
}

void setCaption(QLabel* label, const char* text) {
    label->setText(MarketViewSupport::caption(text) + QLatin1Char(':'));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
}

void setMark(QLabel* mark, int r, int g, int b) {
    QPalette p = mark->palette();
    p.setColor(QPalette::Window, QColor(r, g, b));
    mark->setPalette(p);
}

}  // namespace

TKx2AMSPricePanelFrm::TKx2AMSPricePanelFrm(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("Kx2AMSPricePanelFrm"));
    const QList<QLabel*> l = buildStrip(
        this, {"LabMark", "LabVCMorCAS", "LabVCMorCASValue", "LabRefPx", "LabRefPxValue",
               "LabUpperPx", "LabUpperPxValue", "LabLowerPx", "LabLowerPxValue"});
    LabMark = l[0];
    LabVCMorCAS = l[1];
    LabVCMorCASValue = l[2];
    LabRefPx = l[3];
    LabRefPxValue = l[4];
    LabUpperPx = l[5];
    LabUpperPxValue = l[6];
    LabLowerPx = l[7];
    LabLowerPxValue = l[8];
}

void TKx2AMSPricePanelFrm::UpdateLanguage() {
    // With neither session running the strip keeps what it showed last.
    if (IsCAS) {
        setCaption(LabVCMorCAS, "CAS Imbalance");
        setMark(LabMark, 239, 228, 176);
    } else if (IsVCM) {
        setCaption(LabVCMorCAS, "VCM");
        setMark(LabMark, 181, 230, 29);
    }
    setCaption(LabRefPx, "Ref Px");
    setCaption(LabUpperPx, "Upper Px");
    setCaption(LabLowerPx, "Lower Px");
}

void TKx2AMSPricePanelFrm::UpdateContentValue(const QString& value, const QString& refPx,
                                              const QString& lowerPx, const QString& upperPx) {
    UpdateLanguage();
    LabVCMorCASValue->setText(value);
    LabRefPxValue->setText(refPx);
    LabLowerPxValue->setText(lowerPx);
    LabUpperPxValue->setText(upperPx);
}

TKx2AMSPricePOSPanelFrm::TKx2AMSPricePOSPanelFrm(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("Kx2AMSPricePOSPanelFrm"));
    const QList<QLabel*> l =
        buildStrip(this, {"LabMark", "LabPOS", "LabPOSValue", "LabRefPx", "LabRefPxValue",
                          "LabUpperPx", "LabUpperPxValue", "LabLowerPx", "LabLowerPxValue",
                          "LabPOSUpperLimit", "LabPOSUpperLimitValue", "LabPOSLowerLimit",
                          "LabPOSLowerLimitValue"});
    LabMark = l[0];
    LabPOS = l[1];
    LabPOSValue = l[2];
    LabRefPx = l[3];
    LabRefPxValue = l[4];
    LabUpperPx = l[5];
    LabUpperPxValue = l[6];
    LabLowerPx = l[7];
    LabLowerPxValue = l[8];
    LabPOSUpperLimit = l[9];
    LabPOSUpperLimitValue = l[10];
    LabPOSLowerLimit = l[11];
    LabPOSLowerLimitValue = l[12];
}

void TKx2AMSPricePOSPanelFrm::UpdateLanguage() {
    setCaption(LabPOS, "POS Imbalance");
    setMark(LabMark, 107, 189, 233);
    setCaption(LabRefPx, "Ref Px");
    setCaption(LabUpperPx, "Upper Px");
    setCaption(LabLowerPx, "Lower Px");
    setCaption(LabPOSUpperLimit, "Buy Up Limit");
    setCaption(LabPOSLowerLimit, "Sell Low Limit");
}

void TKx2AMSPricePOSPanelFrm::UpdateContentValue(const QString& pos, const QString& refPx,
                                                 const QString& lowerPx, const QString& upperPx,
                                                 const QString& sellLowLimit,
                                                 const QString& buyUpLimit) {
    UpdateLanguage();
    LabPOSValue->setText(pos);
    LabRefPxValue->setText(refPx);
    LabLowerPxValue->setText(lowerPx);
    LabUpperPxValue->setText(upperPx);
    LabPOSLowerLimitValue->setText(sellLowLimit);
    LabPOSUpperLimitValue->setText(buyUpLimit);
}
