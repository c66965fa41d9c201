#pragma once

#include "FrameKx2Base.h"

class QComboBox;
class TorderDepthFr;

// The order depth view ("Order Depth", Market menu): one order-depth frame with a symbol box,
// over the order-depth server. Its layout bytes keep the symbol and the summary switch. The
// exchange and underlying cascade, following selections, the Reload button and the title-bar
// buttons of the complete view come later.
class TKx2OrderDepthFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2OrderDepthFrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("Order Depth"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 305, 400); }
    QString GetRequireEntitlement() const override;
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    void setSymbol(const QString& symbol);
    TorderDepthFr* Frame() const { return m_frame; }
    QComboBox* SymbolBox() const { return m_symbolBox; }

private:
    TorderDepthFr* m_frame = nullptr;
    QComboBox* m_symbolBox = nullptr;
};
