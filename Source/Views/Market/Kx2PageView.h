#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <vector>

class TPageFr;

// The "Page" view of the Market menu: the exchange page frame around one page, which travels in its layout bytes as "Symbol=<page>".
class TKx2PageFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2PageFrame(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("Page"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(); }
    QString GetRequireEntitlement() const override { return QStringLiteral("SEHKPage"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    TPageFr* Frame() const { return m_frame; }
    // The scheme of Preference "Color" on the page frame, its page box and memo.
    void updateColor();

private:
    TPageFr* m_frame = nullptr;
    std::vector<TNotifyHandle> m_handles;
};
