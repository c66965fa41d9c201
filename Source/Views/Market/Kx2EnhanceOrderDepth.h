#pragma once

#include "FrameKx2Base.h"

class QComboBox;
class TEnhanceOrderDepthFr;

// The enhanced order depth view ("EnhanceOrderDepth", Market menu): one enhanced order-depth
// frame with its display mode and a symbol box, over the order-depth server. Its layout bytes
// keep the symbol and the mode. The exchange and underlying cascade, following selections,
// the Reload button and the mode title-bar buttons of the complete view come later.
class TKx2EnhanceOrderDepthFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2EnhanceOrderDepthFrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("EnhanceOrderDepth"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 400, 600); }
    QString GetRequireEntitlement() const override { return QStringLiteral("EnhanceOrderDepth"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    void setSymbol(const QString& symbol);
    void setDisplayMode(int mode);
    TEnhanceOrderDepthFr* Frame() const { return m_frame; }
    QComboBox* SymbolBox() const { return m_symbolBox; }
    QComboBox* ModeBox() const { return m_modeBox; }

private:
    TEnhanceOrderDepthFr* m_frame = nullptr;
    QComboBox* m_symbolBox = nullptr;
    QComboBox* m_modeBox = nullptr;
};
