#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QPushButton;
class QTabWidget;
class QWidget;
class TcolList;
class TfutureFr;
class TmultiPriceFr;
class TMultiPriceOptionsFrame;
class TPriceTreeFrm;
class TPriceTreeNode;
class TZubButton;

// The multi quote palette ("Multi Quote Palette", Market menu): the product tree beside a
// row of tabs: the futures chain of one underlying, five free quote lists, a list of price
// depths, an option matrix, and the user's own futures and options tabs. Contracts move
// from the tree into the lists by double click, the tree's menu or drag and drop; the lists'
// menus open the ticker, depth, chart and alert views. Its layout keeps every tab.
class TKx2MultiPriceFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2MultiPriceFrm(QWidget* owner = nullptr);
    ~TKx2MultiPriceFrm() override;

    QList<TZubButton*> GetZubButton() override;
    QString GetFrameName() const override { return QStringLiteral("Multi Quote Palette"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 950, 330); }
    QString GetRequireEntitlement() const override { return QStringLiteral("MultiQuotePal"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void LanguageChanged() override;

    // Components.
    TPriceTreeFrm* TreeView = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TfutureFr* futureFr1 = nullptr;
    QPushButton* btnToggle = nullptr;
    TmultiPriceFr* multiQuote[5] = {};
    TmultiPriceFr* multiPriceDepth = nullptr;
    TMultiPriceOptionsFrame* MultiPriceOptionsFrame1 = nullptr;
    QMenu* PM_TreeView = nullptr;

    // Actions on the tree's selected node.
    void TreeViewDblClick(TPriceTreeNode* node);
    void AddtoMultiQuote1Click();
    TmultiPriceFr* AddToNewFuturesClick();
    TMultiPriceOptionsFrame* AddToNewOptionsClick();
    void ShowFutures1Click();
    void ShowOptions1Click();
    void ShowPriceDepth1Click();
    void ShowTick1Click();
    // Which menu entries a node offers, in menu order (separators left out).
    QList<bool> MenuItemsFor(TPriceTreeNode* node) const;
    // A drop of the tree's selected node onto a list.
    void MultiQuoteDragDrop(TmultiPriceFr* list);
    void CloseUserTab(int index);
    // CLIENT APP ShowMultiPriceTreeView: the chain's menu offers to show the tree.
    void SetTreeviewVisible(bool on);
    bool IsShowTreeView = false;
    // The chain's show/hide-tree action: the tree's visibility flips.
    void OnDisplayTreeView();
    void displayTreeView();
    // The tabs in the scheme's tab colours, the current one in coActiveTabColor.
    void PageControl1DrawTab(QPainter& painter, int index, const QRect& rect, bool active);
    void handleZubBtnClick(TZubButton* button);
    int DepthLevels() const { return m_depthLevels; }

    // List links.
    void MenuTickClick(QObject* sender, const QString& symbol);
    void MenuPriceDepthClick(QObject* sender, const QString& symbol);
    void MenuOrderDepthClick(QObject* sender, const QString& symbol);
    void MenuVintrelClick(QObject* sender, const QString& symbol);
    void HandlePopupPriceAlert(QObject* sender, const QString& symbol);

    // The user tabs in creation order, by caption.
    const QList<std::pair<QString, TmultiPriceFr*>>& UserFutureTabs() const {
        return m_userFutures;
    }
    const QList<std::pair<QString, TMultiPriceOptionsFrame*>>& UserOptionTabs() const {
        return m_userOptions;
    }
    // The quote lists' columns; the tick mark only where asked and switched on for the run.
    static std::unique_ptr<TcolList> quoteColumns(bool tickColumn);
    // The depth list's column set for 5 or 10 levels.
    const TcolList* DepthColumns(int levels) const {
        return levels == 10 ? m_depth10.get() : m_depth5.get();
    }

    // Colours, fonts, copy on double click and precision follow the preferences.
    void updateColor();
    void UpdateMktDataColorStyle();
    void setColorScheme(const QString& scheme);
    void updatefutureFr1Color(const QString& scheme);
    void updateMultiPriceFrColor(TmultiPriceFr* list, const QString& scheme);
    void updateFont();
    // The view's title and data fonts on one list or matrix.
    void applyFonts(TmultiPriceFr* list) const;
    void applyFonts(TMultiPriceOptionsFrame* matrix) const;
    void updateCopyPriceDoubleClick();
    void updateDataPrecision();
    // CLIENT APP OptionsExtraColumn: the Greeks in the quote lists, the chain and the matrices.
    void SetOptionsExtraColumn(bool on);
    bool OptionsExtraColumn = false;
    // The colour summary the layout carries (written, never read back).
    QString GetColors() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitializeFrame();
    // A design quote list, the depth list, or the list of a user's futures tab.
    enum class ListRole { Quote, Depth, User };
    TmultiPriceFr* makeList(QWidget* page, ListRole role);
    // The ticker, chart and price alert entries of a list's menu, bound to this view.
    void bindLinks(TmultiPriceFr* list);
    // The chain's and the option matrix's own depth actions open the program's depth views.
    void bindChainLinks();
    TmultiPriceFr* CreateNewFutureTab(const QString& caption);
    TMultiPriceOptionsFrame* CreateNewOptionTab(const QString& caption);
    QString nextUserCaption(const char* prefix, bool futures) const;
    TmultiPriceFr* activeList() const;
    bool byUnderlyerActive() const;
    void appendSymbol(TmultiPriceFr* list, const QString& symbol);
    void appendLacking(TPriceTreeNode* group, TmultiPriceFr* list);
    void showInChain(TPriceTreeNode* node);
    // The chain's type index of the group a node lies in; -1 outside the groups.
    int chainType(const TPriceTreeNode* node) const;
    void showSeries(TPriceTreeNode* series, TMultiPriceOptionsFrame* matrix);
    void loadDepthLevels(int levels);
    void treeContextMenu(const QPoint& pos);
    QString listLayout(TmultiPriceFr* list) const;
    void readListLayout(TmultiPriceFr* list, const QString& text);
    QString matrixLayout(TMultiPriceOptionsFrame* matrix) const;
    static void addGreekColumns(TcolList* set);
    void readMatrixLayout(TMultiPriceOptionsFrame* matrix, const QString& text);
    // The chain's list, the five quote lists, the depth list and the matrix's list.
    QList<TmultiPriceFr*> designLists() const;
    // The first list of every quote tab: the depth list, the five quote lists and the
    // user's futures lists.
    QList<TmultiPriceFr*> quoteLists() const;

    std::unique_ptr<TcolList> m_depth5, m_depth10;
    // Every list's column set, owned here: a list only points at the set it shows.
    std::vector<std::unique_ptr<TcolList>> m_columnSets;
    TcolList* ownColumns(std::unique_ptr<TcolList> set);
    // A column set read from a layout's text, owned here.
    TcolList* readColumns(const QString& text);
    int m_depthLevels = 5;
    bool m_showVintrel = false;
    // The exchanges the view was last given; every new options tab takes them.
    QStringList m_exchanges;
    int m_designTabCount = 0;
    int m_precision = -1;  // Preference QuotedPricePrecision as last applied
    TZubButton* m_btn5 = nullptr;
    TZubButton* m_btn10 = nullptr;
    QList<std::pair<QString, TmultiPriceFr*>> m_userFutures;
    QList<std::pair<QString, TMultiPriceOptionsFrame*>> m_userOptions;
    std::vector<TNotifyHandle> m_handles;
};
