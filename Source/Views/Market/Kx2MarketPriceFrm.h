#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPainter;
class QSplitter;
class TcolList;
class TElHashList;
class TmultiPriceFr;
class TNotLiveMark;
class TPriceTreeFrm;
class TPriceTreeNode;
class TsubList;
class TZubButton;

namespace rt {
class TOwnerDrawTabWidget;
}

// A group of the product tree dropped onto tabs: its key (group name, "/", kind and for an
// option series the series and side) and the indexes of the tabs it went to.
struct TDropInfoData {
    QString GroupKey;
    QStringList TabList;
};

// The market monitor ("Market Monitor", Market menu): the product tree beside ten numbered
// quote tabs with flashing cells. Tree nodes dropped or double-clicked onto a tab fill it; a
// tab that only ever took whole groups remembers the groups, so a restored desktop asks the
// price server for them again and shows the day's members.
class TKX2MarketPriceFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    static constexpr int TabCount = 10;

    explicit TKX2MarketPriceFrm(QWidget* owner = nullptr);
    ~TKX2MarketPriceFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Market Price"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 800, 330); }
    QString GetRequireEntitlement() const override;
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QList<TZubButton*> GetZubButton() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void LanguageChanged() override;

    // Components.
    TPriceTreeFrm* TreeView = nullptr;
    QWidget* pnlPriceTreeView = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* pnl_showHideTree = nullptr;
    QWidget* pnlProductInfo = nullptr;
    rt::TOwnerDrawTabWidget* PageControl1 = nullptr;
    TmultiPriceFr* Frame(int tab) const { return m_frames.value(tab); }
    int ActiveTab() const;

    // The tree's selected node onto the active tab, as a drop does.
    void DropSelectedNode();
    // A node of the product tree onto the active tab.
    void DropNode(TPriceTreeNode* node);
    void pnl_showHideTreeClick();
    bool TreeShown() const;
    void handleZubBtnClick(TZubButton* button);
    void RenameTab(int tab);
    void PageControl1DrawTab(QPainter& painter, int index, const QRect& rect, bool active);

    // What the view read of the settings.
    int FlashCellInterval() const { return m_flashInterval; }
    int ImpliedPriceSetting() const { return m_impliedSetting; }
    TZubButton* TreeButton() const { return m_treeBtn; }
    TZubButton* ImpliedButton() const { return m_impliedBtn; }
    const QStringList& ExplicitTabs() const { return m_explicitTabs; }
    QStringList DroppedGroupKeys() const;
    QStringList TabsOfGroup(const QString& key) const;

    // The "DrapInfoData" text of a layout: each group's key, "/" and its tabs' comma text.
    // Reading leaves out (and counts in skipped) entries that name no group, and tabs that
    // are not one of the ten.
    static QString WriteDropInfo(const QList<const TDropInfoData*>& groups);
    static QList<TDropInfoData> ReadDropInfo(const QString& text, int* skipped = nullptr);
    // The group key of a dropped node (empty when the node remembers nothing).
    static QString GroupKeyOf(const TPriceTreeNode* node);
    // "2012-05" (and "-suffix") and "Call"/"Put" of an option of a group; false when the
    // member is not a call or a put.
    static bool OptionSeriesOf(const QString& group, const QString& member, QString& series,
                               QString& side);

    void updateColor();
    void updateFont();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The tree's pane grows to show an underlying's name whole, once the view is laid out
    // after the name came (never past half the view, and never against the user's dragging
    // of the splitter afterwards).
    void FitTreePane();
    bool m_fitTreePane = false;
    // Shown over the prices while the price link is down.
    TNotLiveMark* m_notLive = nullptr;
    TmultiPriceFr* makeFrame(QWidget* tab, int index);
    void readSettings();
    std::unique_ptr<TcolList> defaultColumns() const;
    void bindMenus(TmultiPriceFr* frame);
    void markExplicit(int tab);
    bool isExplicit(int tab) const;
    void appendSymbol(TmultiPriceFr* frame, const QString& symbol);
    int collectChildren(TPriceTreeNode* node, TmultiPriceFr* frame);
    void addSingle(TPriceTreeNode* node, TmultiPriceFr* frame, int tab);
    void rememberGroup(const QString& key, int tab);
    TDropInfoData* groupData(const QString& key, bool create);
    void restoreGroups();
    void fillFromList(TsubList* list);
    void applyImplied();
    void paintStrip(bool hot);
    void applyFrameColours(TmultiPriceFr* frame, const QString& scheme);
    QString tabCaption(int tab) const;
    QString editMark() const;

    QList<TmultiPriceFr*> m_frames;
    std::unique_ptr<TcolList> m_defaultColumns;
    std::vector<std::unique_ptr<TcolList>> m_columnSets;
    std::unique_ptr<TElHashList> m_dropped;
    std::vector<std::unique_ptr<TDropInfoData>> m_dropRecords;
    QStringList m_explicitTabs;
    QStringList m_requested;
    bool m_firstExpansion = true;
    bool m_stripHot = false;
    int m_flashInterval = 1000;
    int m_impliedSetting = -1;
    bool m_disableEnter = false;
    bool m_enterFutureMenu = false;
    QString m_productInfoUrl;
    rt::TColor m_activeTabColor = 0, m_tabColor = 0, m_tabTextColor = 0, m_splitterColor = 0;
    TZubButton* m_treeBtn = nullptr;
    TZubButton* m_orderBtn = nullptr;
    TZubButton* m_impliedBtn = nullptr;
    std::vector<TNotifyHandle> m_handles;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
