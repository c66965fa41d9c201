#pragma once

#include "FrameKx2Base.h"

class TbrokerSearch;

// The "Broker" view of the Market menu: one broker's queue positions on both sides, the
// broker number travelling in its layout bytes as "Key=<broker>".
class TKx2BrokerView : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2BrokerView(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("BrokerQueue"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override;
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 540, 240); }
    QString GetRequireEntitlement() const override { return QStringLiteral("SEHKPage"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    TbrokerSearch* Frame() const { return m_frame; }

private:
    TbrokerSearch* m_frame = nullptr;
};
