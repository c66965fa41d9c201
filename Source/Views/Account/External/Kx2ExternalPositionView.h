#pragma once

#include "ExternalRiskPost.h"
#include "Kx2PositionViewEx.h"

#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;

// The extended position view able to show an account's holdings kept outside the broker:
// Account mode is the plain view, External mode lists only the outside holdings, and Mixed
// mode merges them into the account's own rows.
class TKx2ExternalPositionViewFrm : public TKx2PositionViewExFrm {
    Q_OBJECT
public:
    explicit TKx2ExternalPositionViewFrm(QWidget* owner = nullptr);
    ~TKx2ExternalPositionViewFrm() override;

    void SetPositionMode(int mode);
    int PositionMode() const { return FPositionMode; }
    void SetModeChangingHandler(std::function<void(int mode)> handler) { FOnModeChanging = std::move(handler); }
    void SetModeChangedHandler(std::function<void(int mode)> handler) { FOnModeChanged = std::move(handler); }

    const TcolList& GetDefaultColumns() override;
    void GetPositionCellText(TPositionDataClass* position, TAccount* account, QString& text,
                             const Tcolinfo& column) override;
    void CollectPositions(TPortfolioClass* portfolio, TAccount* account, double& acceptValue, double& marketValue,
                          QList<TPositionDataClass*>& list) override;
    void ShowPortfolio(TPortfolioClass* portfolio) override;
    void ApplyViewColors() override;
    void ApplyGridFonts() override;
    void ApplyCustomColumns(const QString& chosenCaptions) override;
    void RegisterListeners(QObject* owner) override;
    void UnregisterListeners(QObject* owner) override;

    // Whether the symbol is among the outside holdings / the account's own rows as last
    // collected.
    bool IsExternal(const QString& symbol) const;
    bool IsHeld(const QString& symbol) const;
    // The mixed average price of a row in the PVAvgPriceMode way.
    double MixedAvgPrice(TPositionDataClass* row);
    // The outside holdings with a positive quantity, as the risk page is sent them.
    externalrisk::THoldings RiskHoldings() const;
    void btnRiskAnalysisClick();
    void btnEditExternalClick();

    rt::TColor coExternalColor = 0x00C08000, coMixedColor = 0x00008080;
    rt::TColor coSelectedFground = 0x00FFFFFF;

    QWidget* FModePanel = nullptr;
    QRadioButton *rbAccount = nullptr, *rbExternal = nullptr, *rbMixed = nullptr;
    QPushButton *btnEditExternal = nullptr, *btnRiskAnalysis = nullptr;
    QLabel *lblPositionType = nullptr, *lblAccountLegend = nullptr, *lblExternalLegend = nullptr,
           *lblMixedLegend = nullptr;
    externalrisk::TRiskWindow FRiskWindow;

private:
    void ReadPrecisions();
    double ModeRate() const;
    double MarginRatio(TPositionDataClass* position, TAccount* account) const;
    QString QtyText(double value) const;
    QString AmountText(double value, int precision) const;

    int FPositionMode = -1;
    double FFillRate = 0;  // the rate of the fill under way (0: none)
    int FQtyPrecision = 0, FQuotedPricePrecision = 3, FDefaultPrecision = 3, FAmountPrec = 2;
    TPortfolioClass* FExternalPortfolio = nullptr;
    TPortfolioClass* FAccountPortfolio = nullptr;
    QSet<QString> FExternalSymbols, FHeldSymbols;
    std::function<void(int)> FOnModeChanging, FOnModeChanged;
    std::vector<TNotifyHandle> m_ownHandles;
};
