#pragma once

#include "Kx2ClearTrade.h"

// "Trade Detail Info": the completed trades of one account in one symbol, read from the
// account's portfolio when it opens. It listens to nothing: it shows the moment it was
// filled. The P&L cost view opens it with "AcctID" and "Symbol".
class TKx2ClearTradeInfoFrm : public TKx2ClearTradeView {
    Q_OBJECT
public:
    explicit TKx2ClearTradeInfoFrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("Clear Trade Info"); }
    int GetFrameCategory() const override { return 0; }
    QString GetMenuCaption() const override { return QStringLiteral("Trade Detail Info"); }
    QString GetTitleCaption() const override { return GetCaption(); }
    bool GetIsSingleInstance() const override { return true; }
    bool GetIsDialog() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 600, 250); }
    TFrameKx2Base* Clone() override { return CreateView(); }
    void SetupParam(const QStringList& params) override { SetParams(params); }

    static TKx2ClearTradeInfoFrm* CreateView();
    void SetParams(const QStringList& params);
    QString GetCaption() const;
    QString Symbol() const { return FSymbol; }

protected:
    void InitView() override;
    void Reload() override;
    bool IsTradeShown(TzubTrade* trade) const override;

private:
    QString FSymbol;
};
