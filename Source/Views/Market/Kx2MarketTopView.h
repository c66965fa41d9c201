#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <vector>

class TTopPriceFr;

// The "MarketTop" view of the Market menu: the top-movers frame around one ranking list, which travels in its layout bytes as "Key=<code>".
class TKx2MarketTopFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2MarketTopFrame(QWidget* owner = nullptr);
    ~TKx2MarketTopFrame() override;

    QString GetFrameName() const override { return QStringLiteral("MarketTop"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 400, 200); }
    QString GetRequireEntitlement() const override { return QStringLiteral("MKTTOP"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    TTopPriceFr* Frame() const { return m_frame; }
    void InitializeFrame();
    void updateFont();
    void updateColor();

private:
    TTopPriceFr* m_frame = nullptr;
    std::vector<TNotifyHandle> m_handles;
};
