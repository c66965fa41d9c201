#pragma once

#include "FrameKx2Base.h"

class TAMSPriceFr;

// The single-stock quote view ("AMSPrice", Market menu): the full quote frame of the price
// frames package around one code. The code it shows travels in its layout bytes as the pair
// "Code=<code>", so a desktop layout reopens each quote window on its code. The quantity
// buttons, session strips and title-bar buttons of the complete view come with it later.
class TKx2AMSPriceFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2AMSPriceFrm(QWidget* owner = nullptr);
    ~TKx2AMSPriceFrm() override;

    QString GetFrameName() const override { return QStringLiteral("AMSPrice"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override { return 1; }
    int GetFrameMenuItemIndex() const override { return 1; }
    QString GetMenuCaption() const override { return QStringLiteral("AMS Price"); }
    QString GetTitleCaption() const override;
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 360, 300); }
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    void setSymbol(const QString& code);
    QString symbol() const { return m_code; }
    TAMSPriceFr* QuoteFrame() const { return m_frame; }

private:
    void HandleSymbolChange();

    TAMSPriceFr* m_frame = nullptr;
    QString m_code;
    QString m_tradeCode;  // the code this view holds in the trade-information manager
};
