#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QStringList>

class TAttrObject;
namespace rt {
class TStringGrid;
}

// The "SysMsg" view: a running log of the system messages each exchange broadcasts on its
// "SYSMSG_<exchange>" item, one row a message, oldest first.
class TKx2SysmsgFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2SysmsgFrm(QWidget* owner = nullptr);
    ~TKx2SysmsgFrm() override;

    QString GetFrameName() const override { return QStringLiteral("SysMsg"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 300, 200); }
    QString GetRequireEntitlement() const override { return QStringLiteral("SystemMessage"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    void SysMsgOnUpdate(TAttrObject* item);
    void AddText(const QString& time, const QString& text);
    void FormResize();
    void Font1Click();
    QFont getTextFont() const;
    void setTextFont(const QFont& font);
    void setAlternateColor(rt::TColor color);
    void setSecondaryColor(rt::TColor color);
    void updateFont();
    void updateColor();
    void UpdateExchList(const QStringList& exchanges);
    QString GetColors() const;

    QStringList ExchangeList() const { return m_exchanges; }

    rt::TStringGrid* SysMsgGrid = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void subscribe(bool replay);
    void unsubscribe();
    void setBackgroundColor();

    QStringList m_exchanges;
    QList<TAttrObject*> m_items;
    rt::TColor m_alternate = 0, m_secondary = 0;
    bool m_placeholder = true;
    TNotifyHandle m_colours, m_fonts, m_exchangeList;
};
