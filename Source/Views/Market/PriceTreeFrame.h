#pragma once

#include "ChangeNotifier.h"
#include "rtTreeGrid.h"

#include <QFrame>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class TsubItem;
class TsubList;
class TsubMgr;

namespace Fennick {
class TColorCombobox;
}

// One node of the product tree: a caption, and in category mode the category key (or
// "Dummy" on the placeholder that gives an unloaded node its expand box). A group node (an
// underlying's futures, options, ... or an option series' calls and puts) also knows its
// kind: the views decide by the kind, and the tree shows its caption in the user's language,
// read again at each paint so that a language switch shows at once.
class TPriceTreeNode : public rt::TTreeGridNode {
public:
    enum TKind {
        kNone,
        kUnderlying,
        kFutures,
        kFuturesSpread,
        kOptions,
        kOptionsSpread,
        kCall,
        kPut
    };

    explicit TPriceTreeNode(const QString& text = QString(), TPriceTreeNode* parent = nullptr)
        : Text(text), m_parent(parent) {}

    TPriceTreeNode* AddChild(const QString& text);
    TPriceTreeNode* InsertChild(int index, const QString& text);
    // Removes and frees the child; a node that is not a child is left alone.
    void DeleteChild(TPriceTreeNode* child);
    void DeleteChildren() { m_children.clear(); }
    TPriceTreeNode* Child(int index) const { return m_children[size_t(index)].get(); }
    int Count() const { return int(m_children.size()); }
    bool HasChildren() const { return !m_children.empty(); }
    TPriceTreeNode* Parent() const { return m_parent; }
    int Level() const;  // 0 for a root

    rt::TTreeGridNode* NodeParent() const override { return m_parent; }
    int NodeCount() const override { return Count(); }
    rt::TTreeGridNode* NodeChild(int index) const override { return Child(index); }
    QString NodeText(int col) const override;
    bool NodeExpanded() const override { return m_expanded; }
    void SetNodeExpanded(bool expanded) override { m_expanded = expanded; }

    // The English name (a group's caption before translation, a contract's symbol or name).
    QString Text;
    QString Data;
    TKind Kind = kNone;

private:
    TPriceTreeNode* m_parent;
    std::vector<std::unique_ptr<TPriceTreeNode>> m_children;
    bool m_expanded = false;
};

// Browses the tradable products of one exchange: an exchange drop-down over a tree of
// underlyings, each loaded from the market-data group lists on its first expansion with its
// futures, futures spreads, options by expiry series and call/put, and option spreads.
// Exchanges with a category list are browsed through the server's categories instead.
class TPriceTreeFrm : public QFrame {
    Q_OBJECT
public:
    explicit TPriceTreeFrm(QWidget* owner = nullptr);
    ~TPriceTreeFrm() override;

    void SetExchangeList(const QString& commaText);
    QString GetExchangeList() const;
    void SetIsShowProductInfoMenu(bool on);
    void cmbExchListChange();
    // Shows the tree of the drop-down's first exchange; with a code, of that exchange when
    // the drop-down lists it.
    void SelectFirstExchange(const QString& preferred = QString());
    bool SetExchange(const QString& code);
    bool GetIsCATExch() const;
    QString GetNodeUnderlyer(const TPriceTreeNode* node) const;
    void ReFreshNodeList();
    void updateColor();
    void updateFont();
    // The desk switched its language: the group captions are drawn again in it.
    void LanguageChanged();

    const QString& Exchange() const { return m_exchange; }
    TPriceTreeNode* Root() { return &m_root; }
    TPriceTreeNode* Selected() const;
    // The node filed under a key (an underlying, und_Future, und_Option_2025-03_C, ...).
    TPriceTreeNode* NodeOfKey(const QString& key) const { return m_nodeIndex.value(key); }
    // Expands a node as a click on its box would.
    void ExpandNode(TPriceTreeNode* node);

    QWidget* pnlExchange = nullptr;
    Fennick::TColorCombobox* cmbExchList = nullptr;
    QWidget* pnlSymbolTree = nullptr;
    rt::TTreeGrid* tvPriceTree = nullptr;
    QMenu* pmPriceTree = nullptr;
    QAction* actProductInfo = nullptr;

    QStringList NoSortExchList;
    QStringList SortByStrExchList;

    std::function<void(QObject* sender)> OnExpanding;
    std::function<void(TPriceTreeNode* node)> OnNodeDblClick;
    std::function<void(QObject* sender)> OnTreeDblClick;
    // A root node took its underlying's name: the tree may want more room.
    std::function<void()> OnNamesChanged;
    // The width that shows every node's text whole, scroll bar and frame included.
    int WholeTextWidth() const;

    // An option series as the tree names it: "2026-05", with "-" and a suffix when it has one.
    static QString OptionSeriesKey(quint16 year, quint16 month, const QString& suffix);

    static constexpr const char* SpreadMarker = "/";
    static constexpr const char* SeriesSeparator = "-";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateExchRule(const QStringList& rules);
    void ProcessExchUpdate(void* sender);
    void ProcessUnderlyUpdate(void* sender);
    void SymbolUpdate(void* sender);
    void ProcessNodeName(void* sender);
    void ProcessUnderlyList(void* sender);
    void ProcessUnderlyCATList(void* sender);
    void ProcessFutureSymList(void* sender);
    void ProcessOptionSymList(void* sender);
    void ProcessCATUnderlyerList(void* sender);
    void ProcessCATListComp(void* sender);

    QString GetSubscribeHandle(const QString& code, bool& catMode) const;
    void AppendUnderlyer(const QString& und);
    void SubscribeNodeData(TPriceTreeNode* node);
    void SetUnderlyer(const QString& und);
    void SetUnderlyerCAT(const QString& und);
    TPriceTreeNode* groupNode(const QString& und, int nodeType);
    void AppendFutureSymbol(const QString& und, const QStringList& list, int nodeType);
    void AppendOptionSymbol(const QString& und, const QStringList& series);
    void AppendSymbol(TPriceTreeNode* group, const QStringList& list, bool lmeCheck);
    TPriceTreeNode* placeLeaf(TPriceTreeNode* parent, const QString& symbol, bool lmeCheck,
                              bool first);
    void HandleLMESymbol(TsubItem* item, TPriceTreeNode* leaf);
    bool IsValid3MSymbol(const QString& symbol) const;
    void appendCATEntry(TPriceTreeNode* parent, const QString& entry, bool first);
    void SetCATNodeName(TPriceTreeNode* node, TsubItem* item);
    void orderContracts(QStringList& list) const;
    QString displayName(const TsubItem* item) const;
    void listen(TsubList* list, void (TPriceTreeFrm::*handler)(void*));
    void unlisten(TsubList* list, void (TPriceTreeFrm::*handler)(void*));
    void listenItem(TsubItem* item, void (TPriceTreeFrm::*handler)(void*));
    void UnSubscribeAll(bool keepExchangeNames);
    void clearTree();
    void treeChanged();
    TPriceTreeNode* nodeAt(const QPoint& pos) const;
    void removeFromIndex(TPriceTreeNode* node);
    void deleteNode(TPriceTreeNode* node);
    void startDrag();

    TsubMgr* m_mgr = nullptr;
    QString m_exchange;
    QStringList m_exchangeCodes;
    QStringList m_exchangeRules;
    QStringList m_underlyers;
    QStringList m_expandedUnderlyers;
    QStringList m_catList;
    QHash<QString, void*> m_catSubscriptions;
    QHash<QString, TPriceTreeNode*> m_nodeIndex;
    QHash<QString, TPriceTreeNode*> m_pendingLeaves;
    int m_language = 1;
    TPriceTreeNode m_root;
    TPriceTreeNode* m_dragNode = nullptr;
    int m_updateDepth = 0;
    // Items and lists we put a listener on, so that going away removes every one of them.
    QList<std::pair<TsubItem*, QByteArray>> m_itemListeners;
    QList<std::pair<TsubList*, QByteArray>> m_listListeners;
    TNotifyHandle m_ruleHandle;
};
