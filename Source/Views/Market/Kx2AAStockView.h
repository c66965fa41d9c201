#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

class QPushButton;
class QStatusBar;
class TVendorQuotePage;

// The AAStocks quote portal ("AAStock", Market menu) in the embedded browser, logged in for
// the user; a trade link on its pages fills the order tickets, and the portal follows the
// program's current symbol.
class TKx2AAStockFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2AAStockFrame(QWidget* owner = nullptr);
    ~TKx2AAStockFrame() override;

    QString GetFrameName() const override { return QStringLiteral("AAStock"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 610, 400); }
    QString GetRequireEntitlement() const override { return QStringLiteral("AASTOCKS"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    void initializeFrame();
    void WebBrowser1DocumentComplete();
    void WebBrowser1TitleTextChange(const QString& title);
    void UpdateSymbol(TObjectRef event);
    static QString LanguageCode(int language);

    TVendorQuotePage* Page() const { return m_page; }
    int ClickCount() const { return m_clicks; }
    QStatusBar* StatusBar1 = nullptr;
    QPushButton* but_Close = nullptr;

private:
    TVendorQuotePage* m_page = nullptr;
    bool m_busy = false;
    int m_clicks = 0;
    TNotifyHandle m_symbolHandle;
};
