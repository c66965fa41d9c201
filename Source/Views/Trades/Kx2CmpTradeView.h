#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QHash>

class QListWidget;
class TAttrObject;
class TzubTrade;

// The "CompanyTrade" view: the futures trades of the user's company feed, newest first, one
// line each.
class TKx2CmpTradeFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2CmpTradeFrm(QWidget* owner = nullptr);
    ~TKx2CmpTradeFrm() override;

    QString GetFrameName() const override { return QStringLiteral("CompanyTrade"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 350, 150); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    void InitializeColor() override;

    void HandleUpdate(TAttrObject* item);
    void Font1Click();
    QFont TextFont() const;
    void setTextFont(const QFont& font);

    static QString TradeLine(const TzubTrade& trade);

    QListWidget* FMyView = nullptr;

private:
    void addTrade(const TzubTrade& trade);

    TAttrObject* m_item = nullptr;
    QHash<QString, int> m_held;  // lines taken from the order list, not yet sent by the feed
    TNotifyHandle m_colours;
};
