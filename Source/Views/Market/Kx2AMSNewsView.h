#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

class TnewsfeedFr;

// The "AMSNews" view of the Market menu: the news feed frame on the exchange's news list
// "NEWSLIST", headlines on top and the chosen article below.
class TKx2AMSNewsFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2AMSNewsFrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("AMSNews"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 400, 200); }
    QString GetRequireEntitlement() const override { return QStringLiteral("NewsFeed"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    TnewsfeedFr* Frame() const { return m_frame; }
    void updateColor();
    void updateFont();

private:
    TnewsfeedFr* m_frame = nullptr;
    TNotifyHandle m_colorHandle;
};
