#pragma once

#include "FrameKx2Base.h"

class TmultiPriceFr;

// The multi quote view ("MultiQuote", Market menu): one free watch list of live quotes. Its
// layout bytes keep the list's form data and its symbols, so a desktop layout reopens each
// list with its rows. The quantity buttons and title-bar button of the complete view come
// with it later.
class TKx2multiQuoteFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2multiQuoteFrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("MultiQuote"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 650, 350); }
    QString GetRequireEntitlement() const override { return QStringLiteral("MultiPrice"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    TmultiPriceFr* multiPrice() const { return m_list; }
    void HandlePopupIntradayChart();
    void HandlePopupTickerChart();

private:
    void bindChartLinks();
    void openChart(const QString& chartType);
    TmultiPriceFr* m_list = nullptr;
};
