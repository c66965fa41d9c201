#pragma once

#include "FrameKx2Base.h"

class QComboBox;
class TpriceDepthFr;

// The price depth view ("PriceDepth", Market menu): one price-depth frame with a symbol box.
// Its layout bytes keep the symbol, the layout and the depth. The exchange, series and month
// cascade, following selections and the title-bar buttons of the complete view come later.
class TKx2PriceDepthFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2PriceDepthFrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("PriceDepth"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 672, 135); }
    QString GetRequireEntitlement() const override;
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    void setSymbol(const QString& symbol);
    TpriceDepthFr* Frame() const { return m_frame; }
    QComboBox* SymbolBox() const { return m_symbolBox; }

private:
    TpriceDepthFr* m_frame = nullptr;
    QComboBox* m_symbolBox = nullptr;
};
