#pragma once

#include <QWidget>

class QLabel;

// The strips under the single-stock quote (plain widgets: the hosts take every frame they
// find for a view): the volatility control or closing auction strip
// (CAS wins when both run) and the pre-opening session strip, each a coloured mark, a caption
// with its value and the reference, upper and lower prices.
class TKx2AMSPricePanelFrm : public QWidget {
    Q_OBJECT
public:
    explicit TKx2AMSPricePanelFrm(QWidget* owner = nullptr);
    void UpdateContentValue(const QString& value, const QString& refPx, const QString& lowerPx,
                            const QString& upperPx);
    void UpdateLanguage();
    bool IsVCM = false, IsCAS = false;

    QLabel *LabMark, *LabVCMorCAS, *LabVCMorCASValue, *LabRefPx, *LabRefPxValue, *LabUpperPx,
        *LabUpperPxValue, *LabLowerPx, *LabLowerPxValue;
};

class TKx2AMSPricePOSPanelFrm : public QWidget {
    Q_OBJECT
public:
    explicit TKx2AMSPricePOSPanelFrm(QWidget* owner = nullptr);
    void UpdateContentValue(const QString& pos, const QString& refPx, const QString& lowerPx,
                            const QString& upperPx, const QString& sellLowLimit,
                            const QString& buyUpLimit);
    void UpdateLanguage();

    QLabel *LabMark, *LabPOS, *LabPOSValue, *LabRefPx, *LabRefPxValue, *LabUpperPx,
        *LabUpperPxValue, *LabLowerPx, *LabLowerPxValue, *LabPOSUpperLimit,
        *LabPOSUpperLimitValue, *LabPOSLowerLimit, *LabPOSLowerLimitValue;
};
