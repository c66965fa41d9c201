/*
 * Shows one exchange at a time as a product tree that loads its rows on demand. SetExchange drops
 * the previous tree and requests the list of underlyings; expanding a row then goes through
 * SubscribeNodeData, which requests that row's contracts and hands the result to a Process
 * handler. An exchange with a rule in m_exchangeRules takes a second route, where lists can name
 * further category lists. Data already at hand is handled at once; otherwise listen or listenItem
 * records a listener that UnSubscribeAll can withdraw. m_nodeIndex and m_pendingLeaves hold raw
 * pointers to nodes owned through m_root, so deleting a row also means clearing its entries there.
 */
#include "PriceTreeFrame.h"

#include "FennickSet.h"
#include "MarketViewSupport.h"
#include "Kx2EventMgr.h"
#include "Kx2OrderUtils.h"
#include "UserConfigMgr.h"
#include "derivativeSymbol.h"
#include "rtStringList.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The order is shared by three places: groupNode uses a value as an index into kKeyWords and
// kCaptions and casts it to TPriceTreeNode::TKind. A value added in the middle must be added to
// all of them; the assertion checks just the last one.
enum TNodeType { ntNull, ntUnderlying, ntFuture, ntSpread, ntOption, ntOptionSpread };
static_assert(int(ntOptionSpread) == int(TPriceTreeNode::kOptionsSpread));

// Used in index keys, not on screen: the futures group of HSI is stored under "HSI_Future".
const char* const kKeyWords[] = {"Null",   "Underlying", "Future",
                                 "Spread", "Option",     "OptionSpread"};
// Stored as the text of a group row; NodeText passes it through the caption lookup when it is
// shown.
const char* const kCaptions[] = {"",        "Underlying",    "Futures", "Futures Spread",
                                 "Options", "Options Spread"};

// Marks a placeholder child in category mode. Its parent gets an expand box from it, and
// SubscribeNodeData compares Data with it so that the placeholder is not requested as a list.
const QString kDummy = QStringLiteral("Dummy");

// Accepts a null item as unanswered. A reply with a negative errorCode also counts as unanswered,
// so most handlers go on waiting or leave the row as it is.
bool answered(const TsubItem* item) {
    return item && item->state != 0 && item->errorCode >= 0;
}

bool endsWithCat(const QString& text) {
    return text.endsWith(QLatin1String("_CAT"), Qt::CaseInsensitive);
}

// An entry of a category list without its trailing "_CAT".
QString GetUnderlyerByCAT(const QString& entry) {
    // Cuts four characters whatever their case: "HSI_CAT" gives "HSI" and "HSI_F_CAT" gives
    // "HSI_F". Text without the ending comes back unchanged.
    return endsWithCat(entry) ? entry.left(entry.size() - 4) : entry;
}

// A category entry names another category list: "HSI_F_CAT"; anything else is a contract.
bool isCategoryEntry(const QString& entry) {
    // An underscore must remain once the ending is off. "HSI_F_CAT" leaves "HSI_F" and qualifies;
    // "HSI_CAT" leaves "HSI" and does not, as it names an underlying.
    return endsWithCat(entry) && GetUnderlyerByCAT(entry).contains(QLatin1Char('_'));
}

// "HSI_F_CAT" becomes "HSI_F" and then "F". Without an underscore lastIndexOf gives -1, so the cut
// starts at 0 and the whole text is returned.
QString categoryCaption(const QString& entry) {
    const QString bare = GetUnderlyerByCAT(entry);
    return bare.mid(bare.lastIndexOf(QLatin1Char('_')) + 1);
}

// A stable sort, so entries that differ only in case keep the order in which the list delivered
// them.
void sortByText(QStringList& list) {
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

// Zero padding gives keys of equal width: year 2024 and month 3 become "2024", the separator and
// "03". A suffix "A" adds "-A", which keeps two series of the same month apart.
QString seriesKey(quint16 year, quint16 month, const QString& suffix) {
    QString key = QStringLiteral("%1%2%3")
                      .arg(int(year), 4, 10, QLatin1Char('0'))
                      .arg(QLatin1String(TPriceTreeFrm::SeriesSeparator))
                      .arg(int(month), 2, 10, QLatin1Char('0'));
    if (!suffix.isEmpty())
        key += QLatin1Char('-') + suffix;
    return key;
}

}  // namespace

// Goes through the helper that AppendOptionSymbol uses for series rows, so a key built here equals
// the text of the matching row.
QString TPriceTreeFrm::OptionSeriesKey(quint16 year, quint16 month, const QString& suffix) {
    return seriesKey(year, month, suffix);
}

// ---------------------------------------------------------------------------------------

QString TPriceTreeNode::NodeText(int col) const {
    if (col != 0)
        return {};
    // Rows of kind kNone show their text as stored. For other kinds the caption is looked up on
    // each call, so the stored text never has to be rewritten.
    return Kind == kNone ? Text : MarketViewSupport::caption(Text);
}

TPriceTreeNode* TPriceTreeNode::AddChild(const QString& text) {
    return InsertChild(Count(), text);
}

// The parent owns the new node and the caller gets a plain pointer, taken before the move empties
// the unique_ptr. Later insertions move the owning pointers but not the node, so its address stays
// good until it is deleted. An index outside 0 to Count() is clamped.
TPriceTreeNode* TPriceTreeNode::InsertChild(int index, const QString& text) {
    auto node = std::make_unique<TPriceTreeNode>(text, this);
    TPriceTreeNode* raw = node.get();
    m_children.insert(m_children.begin() + qBound(0, index, Count()), std::move(node));
    return raw;
}

// Compares addresses and does nothing when the node is not a direct child. Erasing the owning
// pointer destroys the node and everything below it, and it invalidates the iterator, hence the
// immediate return.
void TPriceTreeNode::DeleteChild(TPriceTreeNode* child) {
    for (auto it = m_children.begin(); it != m_children.end(); ++it)
        if (it->get() == child) {
            m_children.erase(it);
            return;
        }
}

int TPriceTreeNode::Level() const {
    int level = -1;  // the hidden root holds the top-level rows
    // A top-level row has the hidden root as its parent and gets 0; a contract below a group below
    // an underlying gets 2. The hidden root itself yields -1.
    for (const TPriceTreeNode* node = m_parent; node; node = node->m_parent)
        ++level;
    return level;
}

// ---------------------------------------------------------------------------------------

TPriceTreeFrm::TPriceTreeFrm(QWidget* owner) : QFrame(owner) {
    setObjectName(QStringLiteral("PriceTreeFrm"));
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    m_language = config.GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language"), 1);
    // Takes the rules that are already loaded; later changes come in through the channel below.
    if (config.ExchangeRuleList)
        m_exchangeRules = config.ExchangeRuleList->toStringList();
    // The event may carry the rules in either of two list types, and an event with neither is
    // ignored. The handle is kept so that the destructor can let go of the channel.
    m_ruleHandle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::EXCHANGERULEUPDATE,
        [this](TObjectRef event, TObjectRef) {
            if (auto* list = event.as<rt::TStringList>())
                UpdateExchRule(list->toStringList());
            else if (auto* plain = event.as<QStringList>())
                UpdateExchRule(*plain);
        },
        TObjectRef(this));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlExchange = new QWidget(this);
    pnlExchange->setObjectName(QStringLiteral("pnlExchange"));
    pnlExchange->setFixedHeight(36);
    auto* top = new QVBoxLayout(pnlExchange);
    top->setContentsMargins(4, 6, 4, 6);
    cmbExchList = new Fennick::TColorCombobox(pnlExchange);
    cmbExchList->setObjectName(QStringLiteral("cmbExchList"));
    cmbExchList->setEditable(false);
    top->addWidget(cmbExchList);
    // The activated signal follows a choice by the user, not setCurrentIndex. SetExchangeList can
    // therefore reset the index without loading anything, and SelectFirstExchange has to call
    // cmbExchListChange itself.
    connect(cmbExchList, qOverload<int>(&QComboBox::activated), this,
            [this](int) { cmbExchListChange(); });
    layout->addWidget(pnlExchange);

    pnlSymbolTree = new QWidget(this);
    pnlSymbolTree->setObjectName(QStringLiteral("pnlSymbolTree"));
    auto* client = new QVBoxLayout(pnlSymbolTree);
    client->setContentsMargins(0, 0, 0, 0);
    tvPriceTree = new rt::TTreeGrid(pnlSymbolTree);
    tvPriceTree->setObjectName(QStringLiteral("tvPriceTree"));
    tvPriceTree->SetFixedRows(0);
    tvPriceTree->SetColCount(1);
    tvPriceTree->SetShowLines(true);
    tvPriceTree->SetShowRoot(true);
    tvPriceTree->SetShowButtons(true);
    tvPriceTree->SetShowImages(false);
    tvPriceTree->SetGridLines(false, false);
    tvPriceTree->SetFitStructureCol(true);
    tvPriceTree->SetSelectionColors(rt::clActiveCaption, rt::clHighlightText);
    QFont font = tvPriceTree->font();
    font.setPointSize(8);
    tvPriceTree->setFont(font);
    // The grid works on nodes that belong to this frame and does not own them, which is why the
    // destructor has to detach it.
    tvPriceTree->SetRootNode(&m_root);
    // Loading on demand starts here. Collapsing a row does nothing, and expanding it again is
    // harmless because SubscribeNodeData remembers what it has requested.
    tvPriceTree->OnExpand = [this](rt::TTreeGridNode* node, bool expanded) {
        if (!expanded)
            return;
        if (OnExpanding)
            OnExpanding(tvPriceTree);
        auto* tree = static_cast<TPriceTreeNode*>(node);
        if (tvPriceTree->Selected() != node)
            tvPriceTree->SetSelection(node);
        SubscribeNodeData(tree);
    };
    // Both callbacks run, the one for the node first, and that one is skipped when no row is
    // selected.
    tvPriceTree->OnDblClick = [this](QPoint) {
        if (OnNodeDblClick && Selected())
            OnNodeDblClick(Selected());
        if (OnTreeDblClick)
            OnTreeDblClick(tvPriceTree);
    };
    // Only remembers the pressed row. The drag begins with the first mouse move while the left
    // button is still down, so a plain click does not start one.
    tvPriceTree->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        if (button == Qt::LeftButton)
            m_dragNode = nodeAt(pos);
    };
    tvPriceTree->OnMouseMove = [this](QPoint) {
        if (m_dragNode && (QApplication::mouseButtons() & Qt::LeftButton))
            startDrag();
    };
    tvPriceTree->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
        m_dragNode = nullptr;
    };
    client->addWidget(tvPriceTree);
    layout->addWidget(pnlSymbolTree, 1);

    pmPriceTree = new QMenu(this);
    pmPriceTree->setObjectName(QStringLiteral("pmPriceTree"));
    actProductInfo = new QAction(QStringLiteral("actProductInfo"), this);
    actProductInfo->setObjectName(QStringLiteral("actProductInfo"));
    // Hidden until SetIsShowProductInfoMenu turns it on. The handler below also tests this
    // visibility, so no empty menu pops up.
    actProductInfo->setVisible(false);
    actProductInfo->setEnabled(false);
    connect(actProductInfo, &QAction::triggered, this, [] {
        // Where product information lives is the broker's setting; nothing is opened yet.
        (void)TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"),
                                                        QStringLiteral("ProductInfoURL"));
    });
    pmPriceTree->addAction(actProductInfo);
    tvPriceTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvPriceTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (actProductInfo->isVisible())
            pmPriceTree->popup(tvPriceTree->mapToGlobal(pos));
    });
    // Lets eventFilter see a button release on the grid's viewport and forget the pressed row.
    tvPriceTree->viewport()->installEventFilter(this);
    updateFont();
    updateColor();
}

TPriceTreeFrm::~TPriceTreeFrm() {
    try {
        // Dropped first, so that no rule update can start loading a new tree while this one is
        // being taken down.
        m_ruleHandle.reset();
        UnSubscribeAll(false);
    } catch (const std::exception& e) {
        // An exception that left a destructor would end the program, so it goes to the log and the
        // detaching below still takes place.
        zubLogMsg(QStringLiteral("Error in destroy TPriceTreeFrm: ") + QString::fromUtf8(e.what()),
                  zubLogError);
    }
    // m_root is a member and is destroyed before the child widgets, which the QWidget base deletes
    // later. Without this the grid would for a while point at a dead root.
    tvPriceTree->SetRootNode(nullptr);
}

bool TPriceTreeFrm::eventFilter(QObject* watched, QEvent* event) {
    // A release outside the grid's own handlers (a drag that ended) still ends the press.
    if (event->type() == QEvent::MouseButtonRelease)
        m_dragNode = nullptr;
    // The event is passed on and never swallowed, so the grid still gets its own release.
    return QFrame::eventFilter(watched, event);
}

// The cast holds because AddChild and InsertChild create nothing but TPriceTreeNode below m_root.
// A null selection stays null.
TPriceTreeNode* TPriceTreeFrm::Selected() const {
    return static_cast<TPriceTreeNode*>(tvPriceTree->Selected());
}

TPriceTreeNode* TPriceTreeFrm::nodeAt(const QPoint& pos) const {
    return static_cast<TPriceTreeNode*>(tvPriceTree->GetNodeAt(pos.x(), pos.y()));
}

// Needs m_dragNode to be set, which the mouse-move handler checks before calling.
void TPriceTreeFrm::startDrag() {
    TPriceTreeNode* node = m_dragNode;
    // Cleared before exec, which runs its own event loop until the drop; a mouse move handled in
    // there must not start a second drag.
    m_dragNode = nullptr;
    // Drop targets act on the tree's selection, so the dragged node becomes it.
    tvPriceTree->SetSelection(node);
    auto* drag = new QDrag(tvPriceTree);
    auto* mime = new QMimeData;
    // The same trimmed text goes out twice: as plain text for general targets and under a private
    // type by which a target can tell that it came from this tree.
    mime->setText(node->Text.trimmed());
    mime->setData(QStringLiteral("application/x-kx2-pricetree"), node->Text.trimmed().toUtf8());
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

// To be called once rows have been added or removed. The list handlers call it a single time after
// their loop, inside BeginUpdate and EndUpdate, rather than for each row.
void TPriceTreeFrm::treeChanged() {
    tvPriceTree->NodesChanged();
}

void TPriceTreeFrm::ExpandNode(TPriceTreeNode* node) {
    tvPriceTree->Expand(node, true);
}

// ---------------------------------------------------------------------------------------
// Listener bookkeeping

void TPriceTreeFrm::listen(TsubList* list, void (TPriceTreeFrm::*handler)(void*)) {
    // The id is derived from the handler, so unlisten can compute it again and remove exactly this
    // registration. The pair is also recorded, as UnSubscribeAll has no other way to know what is
    // registered.
    const QByteArray id = subProcedureId(handler);
    list->AddOnComplete(id, this, [this, handler](void* sender) { (this->*handler)(sender); });
    m_listListeners.append({list, id});
}

// Ignores a null list, so UpdateExchRule can pass on a lookup result unchecked. A list that is not
// registered has no record to remove, and handlers called directly rely on that.
void TPriceTreeFrm::unlisten(TsubList* list, void (TPriceTreeFrm::*handler)(void*)) {
    if (!list)
        return;
    const QByteArray id = subProcedureId(handler);
    list->DeleteOnComplete(id, this);
    m_listListeners.removeOne(std::make_pair(list, id));
}

// The counterpart of listen for single items. A handler that removes itself must also take its
// pair out of m_itemListeners, or the record would outlive the registration.
void TPriceTreeFrm::listenItem(TsubItem* item, void (TPriceTreeFrm::*handler)(void*)) {
    item->AddOnData(this, handler);
    m_itemListeners.append({item, subProcedureId(handler)});
}

// With keepExchangeNames set, listeners for names in the exchange box survive, since they belong
// to the box and not to the tree being replaced. Everything else is withdrawn.
void TPriceTreeFrm::UnSubscribeAll(bool keepExchangeNames) {
    const QByteArray exchangeName = subProcedureId(&TPriceTreeFrm::ProcessExchUpdate);
    // The manager owns items and lists; when it went first there is nothing to remove.
    const bool alive = m_mgr && TsubMgr::last() == m_mgr;
    QList<std::pair<TsubItem*, QByteArray>> kept;
    for (const auto& [item, id] : std::as_const(m_itemListeners)) {
        if (keepExchangeNames && id == exchangeName)
            kept.append({item, id});
        else if (alive)
            item->DeleteOnData(id, this);
    }
    if (alive)
        for (const auto& [list, id] : std::as_const(m_listListeners))
            list->DeleteOnComplete(id, this);
    // The kept pairs stay on record, so a later call with false, as in the destructor, can still
    // remove them.
    m_itemListeners = kept;
    m_listListeners.clear();
}

// ---------------------------------------------------------------------------------------
// Exchanges

void TPriceTreeFrm::SetExchangeList(const QString& commaText) {
    m_exchangeCodes.clear();
    cmbExchList->clear();
    cmbExchList->setCurrentIndex(-1);
    m_exchangeCodes = rt::splitCommaText(commaText);
    cmbExchList->addItems(m_exchangeCodes);
    // Adding items to an empty combo box selects its first row. The index is put back to -1 so
    // that the box does not show an exchange whose tree is not loaded.
    cmbExchList->setCurrentIndex(-1);
    // Without a manager the box still lists the codes, just without names.
    TsubMgr* mgr = TsubMgr::last();
    if (!mgr)
        return;
    m_mgr = mgr;
    for (const QString& code : std::as_const(m_exchangeCodes)) {
        if (code.isEmpty())
            break;
        TsubItem* item = mgr->symbolOf(code);
        // The handler may run for an item it was never registered on; its removal steps then find
        // nothing. If the item turns out to carry an error, the handler registers itself.
        if (item->state == 1)
            ProcessExchUpdate(item);
        else
            listenItem(item, &TPriceTreeFrm::ProcessExchUpdate);
    }
}

QString TPriceTreeFrm::GetExchangeList() const {
    // Returns the bare codes, not the box texts, which may have grown to "code(name)".
    return rt::joinCommaText(m_exchangeCodes);
}

void TPriceTreeFrm::ProcessExchUpdate(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    // Removed first in every case and put back below if there is no usable answer, so an item
    // never holds two registrations from this path. After a real answer it stays off.
    item->DeleteOnData(this, &TPriceTreeFrm::ProcessExchUpdate);
    m_itemListeners.removeOne(
        std::make_pair(item, subProcedureId(&TPriceTreeFrm::ProcessExchUpdate)));
    if (!answered(item)) {
        // Not yet answered (or refused for now): keep waiting for real data.
        listenItem(item, &TPriceTreeFrm::ProcessExchUpdate);
        return;
    }
    // Rows of the box and m_exchangeCodes run in parallel, so the position of the code is also the
    // row to rename. An answer for a code that has left the list is dropped.
    const int at = m_exchangeCodes.indexOf(item->key);
    if (at < 0 || at >= cmbExchList->count())
        return;
    const QString name = displayName(item);
    if (name.isEmpty())
        return;
    const int index = cmbExchList->currentIndex();
    cmbExchList->setItemText(at, QStringLiteral("%1(%2)").arg(item->key, name));
    cmbExchList->setCurrentIndex(index);
}

void TPriceTreeFrm::SetIsShowProductInfoMenu(bool on) {
    actProductInfo->setVisible(on);
    actProductInfo->setEnabled(on);
}

void TPriceTreeFrm::cmbExchListChange() {
    const int index = cmbExchList->currentIndex();
    if (index < 0 || index >= m_exchangeCodes.size())
        return;
    // The code is taken by position, because the text of the box may already contain the name.
    SetExchange(m_exchangeCodes[index]);
}

void TPriceTreeFrm::SelectFirstExchange(const QString& preferred) {
    // An unknown code gives -1, which becomes row 0. With an empty list the index stays at -1 and
    // the call below returns without loading.
    cmbExchList->setCurrentIndex(qMax(0, m_exchangeCodes.indexOf(preferred)));
    cmbExchListChange();
}

// Returns the name of the list to request for an exchange. A rule that gives "HKFE_CAT" for "HKFE"
// leads to that list and sets catMode; without a rule the code itself is the name. At least five
// characters are required, so a bare "_CAT" does not count as a category list.
QString TPriceTreeFrm::GetSubscribeHandle(const QString& code, bool& catMode) const {
    rt::TStringList rules;
    rules.SetText(m_exchangeRules.join(QLatin1Char('\n')));
    QString name = rules.Values(code);
    if (name.isEmpty())
        name = code;
    catMode = name.size() >= 5 && name.right(4).toUpper() == QLatin1String("_CAT");
    return name;
}

// Tells SubscribeNodeData which of the two loading routes to take. It reads the current rules on
// each call, so a rule update takes effect at once.
bool TPriceTreeFrm::GetIsCATExch() const {
    if (m_exchange.isEmpty())
        return false;
    rt::TStringList rules;
    rules.SetText(m_exchangeRules.join(QLatin1Char('\n')));
    return !rules.Values(m_exchange).isEmpty();
}

void TPriceTreeFrm::clearTree() {
    // The selection goes first, while its node still exists. The index is emptied as well, as it
    // points at the nodes just deleted.
    tvPriceTree->SetSelection(nullptr);
    m_root.DeleteChildren();
    m_nodeIndex.clear();
    treeChanged();
}

bool TPriceTreeFrm::SetExchange(const QString& code) {
    TsubMgr* mgr = TsubMgr::last();
    if (code.isEmpty() || !mgr)
        return false;
    // Choosing the current exchange again succeeds without reloading. UpdateExchRule has to clear
    // m_exchange to get past this point.
    if (code == m_exchange)
        return true;
    m_mgr = mgr;
    try {
        // Everything the previous exchange's tree listened to goes with it.
        UnSubscribeAll(true);
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Price Tree set exch error:") + QString::fromUtf8(e.what()),
                  zubLogError);
    }
    // The tree and the tables that describe it are reset together. A leftover entry in
    // m_expandedUnderlyers, for instance, would keep an underlying of the same name from loading.
    clearTree();
    m_underlyers.clear();
    m_expandedUnderlyers.clear();
    m_catList.clear();
    m_catSubscriptions.clear();
    m_pendingLeaves.clear();
    // Set before a handler can run, because both handlers compare the list's name with m_exchange
    // and discard what does not match.
    m_exchange = code;
    bool catMode = false;
    const QString listName = GetSubscribeHandle(code, catMode);
    TsubList* list = mgr->listOf(listName, true);
    const auto handler =
        catMode ? &TPriceTreeFrm::ProcessUnderlyCATList : &TPriceTreeFrm::ProcessUnderlyList;
    // A list that is already complete is handled directly, as if its completion had just been
    // reported. The return value says that the exchange was accepted, not that its rows have
    // arrived.
    if (list->state == 1)
        (this->*handler)(list);
    else
        listen(list, handler);
    return true;
}

void TPriceTreeFrm::UpdateExchRule(const QStringList& rules) {
    m_exchangeRules = rules;
    // Reloads only if the exchange on show has a rule; for any other the new rules are just
    // stored.
    if (rules.isEmpty() || m_exchange.isEmpty() || !GetIsCATExch())
        return;
    if (m_mgr && TsubMgr::last() == m_mgr)
        unlisten(m_mgr->listOf(m_exchange, false), &TPriceTreeFrm::ProcessUnderlyList);
    // The code is copied and the member cleared, so SetExchange does not take this for a repeated
    // choice and return early.
    const QString code = m_exchange;
    m_exchange.clear();
    SetExchange(code);
}

// The result may be empty. Callers then keep the text they have, so a row never loses its code for
// a missing name.
QString TPriceTreeFrm::displayName(const TsubItem* item) const {
    if (m_language == 3)
        return item->chineseName(505);
    if (m_language == 2)
        return item->chineseName(36);
    return item->getValue(21).trimmed();
}

// ---------------------------------------------------------------------------------------
// Underlyings

void TPriceTreeFrm::ProcessUnderlyList(void* sender) {
    auto* list = static_cast<TsubList*>(sender);
    // The list is used once. The listener goes before the name check below, so a list that arrives
    // late is dropped for good.
    unlisten(list, &TPriceTreeFrm::ProcessUnderlyList);
    QStringList entries = list->toStringList();
    // The futures exchange's own order is the one its dealers know.
    if (m_exchange != QLatin1String("HKFE"))
        CustomSortList(entries, StringListCompareByStr);
    // Rejects a list that belongs to an exchange the user has since left.
    if (list->listName != m_exchange)
        return;
    zubLogMsg(QStringLiteral("====Start process underlyer list:%1 ").arg(list->listName),
              zubLogInfo);
    // Holds back redrawing until all rows are in; each BeginUpdate needs its EndUpdate.
    tvPriceTree->BeginUpdate();
    for (const QString& und : std::as_const(entries))
        AppendUnderlyer(und);
    treeChanged();
    tvPriceTree->EndUpdate();
    zubLogMsg(QStringLiteral("====End process underlyer list:%1").arg(list->listName), zubLogInfo);
}

void TPriceTreeFrm::AppendUnderlyer(const QString& und) {
    // Empty and repeated codes are skipped, which keeps one top-level row for each underlying.
    if (und.isEmpty() || m_underlyers.contains(und))
        return;
    TPriceTreeNode* root = m_root.AddChild(und);
    // Both tables are filled before the name is looked up, because ProcessUnderlyUpdate may be
    // called right below and finds the row through them.
    m_underlyers.append(und);
    m_nodeIndex.insert(und, root);
    TsubItem* item = m_mgr->symbolOf(QStringLiteral("SER_") + und);
    if (answered(item))
        ProcessUnderlyUpdate(item);
    else
        listenItem(item, &TPriceTreeFrm::ProcessUnderlyUpdate);
    // The placeholder gives the root its expand box until its contracts load.
    TPriceTreeNode* group = root->AddChild(QString::fromLatin1(kCaptions[ntUnderlying]));
    group->Kind = TPriceTreeNode::kUnderlying;
    // Follows the key pattern of groupNode, "HSI_Underlying" for HSI. SubscribeNodeData uses this
    // key to find the placeholder and remove it.
    m_nodeIndex.insert(und + QStringLiteral("_Underlying"), group);
    group->AddChild(und);
}

void TPriceTreeFrm::ProcessUnderlyUpdate(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!answered(item))
        return;  // stays registered for the first real answer
    // One good answer is enough, so the listener is withdrawn. When called directly from a list
    // handler there is none, and both removals do nothing.
    item->DeleteOnData(this, &TPriceTreeFrm::ProcessUnderlyUpdate);
    m_itemListeners.removeOne(
        std::make_pair(item, subProcedureId(&TPriceTreeFrm::ProcessUnderlyUpdate)));
    // Takes off the "SER_" that was put in front for the request: "SER_HSI" gives "HSI".
    const QString und = item->key.mid(4);
    // The underlying is known through m_underlyers on the plain route and through its "_CAT" entry
    // in m_catList on the category route.
    if (!m_underlyers.contains(und) && !m_catList.contains(und + QStringLiteral("_CAT")))
        return;
    TPriceTreeNode* root = m_nodeIndex.value(und);
    const QString name = displayName(item);
    if (!root || name.isEmpty())
        return;
    // The code stays in front of the bracket, where GetNodeUnderlyer can recover it. The index key
    // remains the bare code.
    root->Text = QStringLiteral("%1(%2)").arg(und, name);
    tvPriceTree->TextsChanged();
    if (OnNamesChanged)
        OnNamesChanged();
}

void TPriceTreeFrm::LanguageChanged() {
    // Group captions are looked up whenever NodeText is called, so refreshing the texts is enough
    // for them.
    tvPriceTree->TextsChanged();
    if (OnNamesChanged)
        OnNamesChanged();
}

int TPriceTreeFrm::WholeTextWidth() const {
    // Counts the frame on both sides and the preferred width of the scroll bar, whether or not the
    // bar is showing.
    return tvPriceTree->ContentWidth() + 2 * tvPriceTree->frameWidth() +
           tvPriceTree->verticalScrollBar()->sizeHint().width();
}

// Climbs to the top-level row, so any row below an underlying gives its code. "HSI(Hang Seng
// Index)" is cut to "HSI", a text without a bracket is returned whole, and a null node gives an
// empty string.
QString TPriceTreeFrm::GetNodeUnderlyer(const TPriceTreeNode* node) const {
    if (!node)
        return {};
    while (node->Parent() && node->Parent() != &m_root)
        node = node->Parent();
    QString text = node->Text.trimmed();
    const int cut = text.indexOf(QLatin1Char('('));
    return cut >= 0 ? text.left(cut) : text;
}

// Enters the top-level rows again under their codes. An existing key gets the current row, and
// keys of deeper rows are not touched.
void TPriceTreeFrm::ReFreshNodeList() {
    for (int i = 0; i < m_root.Count(); ++i)
        m_nodeIndex.insert(GetNodeUnderlyer(m_root.Child(i)), m_root.Child(i));
}

// Searches by node, not by key, since the keys follow several patterns. It walks the children too
// and must run while the subtree still exists. Removing a pending leaf makes a later SymbolUpdate
// find null and return.
void TPriceTreeFrm::removeFromIndex(TPriceTreeNode* node) {
    for (auto it = m_nodeIndex.begin(); it != m_nodeIndex.end();)
        it = it.value() == node ? m_nodeIndex.erase(it) : std::next(it);
    for (auto it = m_pendingLeaves.begin(); it != m_pendingLeaves.end();)
        it = it.value() == node ? m_pendingLeaves.erase(it) : std::next(it);
    for (int i = 0; i < node->Count(); ++i)
        removeFromIndex(node->Child(i));
}

// Clears the pointers to the node before freeing it. The node must have a parent, so the hidden
// root cannot be passed. Loops over siblings have to allow for the shift in positions.
void TPriceTreeFrm::deleteNode(TPriceTreeNode* node) {
    if (m_dragNode == node)
        m_dragNode = nullptr;
    if (tvPriceTree->Selected() == node)
        tvPriceTree->SetSelection(nullptr);
    removeFromIndex(node);
    node->Parent()->DeleteChild(node);
}

// ---------------------------------------------------------------------------------------
// Expanding

void TPriceTreeFrm::SubscribeNodeData(TPriceTreeNode* node) {
    if (!node || !m_mgr)
        return;
    if (GetIsCATExch()) {
        if (node->Level() == 0) {
            const QString und = GetNodeUnderlyer(node);
            // Each underlying is requested once per exchange. SetExchange empties this list, so
            // the same code loads again after a switch.
            if (m_expandedUnderlyers.contains(und))
                return;
            m_expandedUnderlyers.append(und);
            // Takes out the dummy child. Dummies are not in m_nodeIndex, so no index entries need
            // removing here.
            node->DeleteChildren();
            treeChanged();
            zubLogMsg(QStringLiteral("====Start subscribe underlyer CAT symbols:%1 ").arg(und),
                      zubLogInfo);
            SetUnderlyerCAT(und);
        } else if (!node->Data.isEmpty() && node->Data != kDummy &&
                   !m_catSubscriptions.contains(node->Data)) {
            zubLogMsg(QStringLiteral("====Start subscribe CAT symbols:%1 ").arg(node->Data),
                      zubLogInfo);
            // A category row carries the name of its list in Data, for example "HSI_F_CAT".
            TsubList* list = m_mgr->listOf(node->Data, true);
            // Recorded before the handler can run: ProcessCATListComp ignores lists it does not
            // find here. The entry also stops a second request when the row is expanded again.
            m_catSubscriptions.insert(node->Data, list);
            node->DeleteChildren();
            treeChanged();
            if (list->state != 0)
                ProcessCATListComp(list);
            else
                listen(list, &TPriceTreeFrm::ProcessCATListComp);
        }
        return;
    }
    // On the plain route the lists of the underlying bring all its groups and contracts, so deeper
    // rows have nothing left to request.
    if (node->Level() != 0)
        return;
    const QString und = GetNodeUnderlyer(node);
    if (m_expandedUnderlyers.contains(und))
        return;
    // Marked before loading, so expanding the row again while its lists are on the way does not
    // request them twice.
    m_expandedUnderlyers.append(und);
    zubLogMsg(QStringLiteral("====Start subscribe underlyer symbols:%1 ").arg(und), zubLogInfo);
    // The placeholder leaves before the contracts arrive, which may be at once.
    if (TPriceTreeNode* placeholder = m_nodeIndex.value(und + QStringLiteral("_Underlying")))
        deleteNode(placeholder);
    treeChanged();
    SetUnderlyer(und);
}

void TPriceTreeFrm::SetUnderlyer(const QString& und) {
    // Two lists belong to an underlying: "HSI" brings futures and their spreads, "HSI*" the
    // options. They may arrive in either order, as each handler creates the groups it needs.
    TsubList* futures = m_mgr->listOf(und, true);
    TsubList* options = m_mgr->listOf(und + QLatin1Char('*'), true);
    // Removes registrations from an earlier call first, so that no handler runs twice for one
    // completion.
    unlisten(futures, &TPriceTreeFrm::ProcessFutureSymList);
    unlisten(options, &TPriceTreeFrm::ProcessOptionSymList);
    if (futures->state == 1)
        ProcessFutureSymList(futures);
    else
        listen(futures, &TPriceTreeFrm::ProcessFutureSymList);
    if (options->state == 1)
        ProcessOptionSymList(options);
    else
        listen(options, &TPriceTreeFrm::ProcessOptionSymList);
}

// An exchange found in both lists is left unsorted, because that test comes first. Those in
// neither list get the general comparison.
void TPriceTreeFrm::orderContracts(QStringList& list) const {
    if (NoSortExchList.contains(m_exchange))
        return;
    if (SortByStrExchList.contains(m_exchange))
        CustomSortList(list, StringListCompareByStr);
    else
        CustomSortList(list, StringListCompare);
}

void TPriceTreeFrm::ProcessFutureSymList(void* sender) {
    auto* list = static_cast<TsubList*>(sender);
    QStringList entries = list->toStringList();
    orderContracts(entries);
    zubLogMsg(QStringLiteral("====start process future list:%1 ").arg(list->listName), zubLogInfo);
    if (!list->listName.isEmpty()) {
        // The spread test comes first, so a spread that contains "3M" stays with the spreads. Of
        // the entries "CAD202501" and "CAD3M" the second is moved to the front; a "3M" elsewhere
        // in the text changes nothing.
        QStringList futures, spreads;
        for (const QString& entry : std::as_const(entries)) {
            if (entry.contains(QLatin1String(SpreadMarker)))
                spreads.append(entry);
            else if (!entry.contains(QLatin1String("3M")))
                futures.append(entry);
            else if (entry.right(2).toUpper() == QLatin1String("3M"))
                futures.prepend(entry);  // the three-month contract leads its group
            else
                futures.append(entry);
        }
        tvPriceTree->BeginUpdate();
        // Groups are requested only for lists with entries, so no empty group row appears.
        if (!futures.isEmpty())
            AppendFutureSymbol(list->listName, futures, ntFuture);
        if (!spreads.isEmpty())
            AppendFutureSymbol(list->listName, spreads, ntSpread);
        treeChanged();
        tvPriceTree->EndUpdate();
    }
    // Done after the first complete list, also when the list has no name and nothing was placed.
    unlisten(list, &TPriceTreeFrm::ProcessFutureSymList);
    zubLogMsg(QStringLiteral("====End process future list:%1 ").arg(list->listName), zubLogInfo);
}

// Finds a group through its key, such as "HSI_Option", or creates it on first use. Returns null
// when the underlying has no row, in which case AppendFutureSymbol drops the contracts.
TPriceTreeNode* TPriceTreeFrm::groupNode(const QString& und, int nodeType) {
    TPriceTreeNode* root = m_nodeIndex.value(und);
    if (!root)
        return nullptr;
    const QString key = und + QLatin1Char('_') + QLatin1String(kKeyWords[nodeType]);
    TPriceTreeNode* group = m_nodeIndex.value(key);
    if (!group) {
        group = root->AddChild(QString::fromLatin1(kCaptions[nodeType]));
        group->Kind = TPriceTreeNode::TKind(nodeType);
        m_nodeIndex.insert(key, group);
        // Holds when the new group is the only child, so the underlying opens with the first group
        // that arrives. Later groups leave its state alone.
        if (root->Count() == 1)
            root->SetNodeExpanded(true);
    }
    return group;
}

// Also serves spreads of futures and of options; nodeType alone decides which group receives the
// symbols.
void TPriceTreeFrm::AppendFutureSymbol(const QString& und, const QStringList& list, int nodeType) {
    if (TPriceTreeNode* group = groupNode(und, nodeType))
        AppendSymbol(group, list, true);
}

void TPriceTreeFrm::AppendSymbol(TPriceTreeNode* group, const QStringList& list, bool lmeCheck) {
    for (const QString& symbol : list)
        placeLeaf(group, symbol, lmeCheck, false);
}

TPriceTreeNode* TPriceTreeFrm::placeLeaf(TPriceTreeNode* parent, const QString& symbol,
                                         bool lmeCheck, bool first) {
    TsubItem* item = m_mgr->symbolOf(symbol);
    // With data at hand the contract is judged now. Otherwise the row is shown provisionally and
    // SymbolUpdate judges it when the data comes.
    if (answered(item)) {
        // Suspended contracts are not offered.
        if (item->getValue(5) == QLatin1String("9"))
            return nullptr;
        TPriceTreeNode* leaf = first ? parent->InsertChild(0, symbol) : parent->AddChild(symbol);
        if (lmeCheck)
            HandleLMESymbol(item, leaf);
        return leaf;
    }
    // m_pendingLeaves has room for one leaf per symbol, so an earlier registration is withdrawn
    // before the new leaf takes its place.
    if (m_pendingLeaves.contains(symbol)) {
        m_pendingLeaves.remove(symbol);
        item->DeleteOnData(this, &TPriceTreeFrm::SymbolUpdate);
        m_itemListeners.removeOne(
            std::make_pair(item, subProcedureId(&TPriceTreeFrm::SymbolUpdate)));
    }
    TPriceTreeNode* leaf = first ? parent->InsertChild(0, symbol) : parent->AddChild(symbol);
    listenItem(item, &TPriceTreeFrm::SymbolUpdate);
    m_pendingLeaves.insert(symbol, leaf);
    return leaf;
}

void TPriceTreeFrm::SymbolUpdate(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    // Removed before anything else, so each registration leads to one judgement.
    item->DeleteOnData(this, &TPriceTreeFrm::SymbolUpdate);
    m_itemListeners.removeOne(std::make_pair(item, subProcedureId(&TPriceTreeFrm::SymbolUpdate)));
    // Gives null if the row was deleted while the data was on its way, or if the exchange was
    // switched and the table emptied.
    TPriceTreeNode* leaf = m_pendingLeaves.value(item->key);
    if (!answered(item) || !leaf)
        return;
    tvPriceTree->BeginUpdate();
    // A row that was shown provisionally is taken back here if its data rules it out.
    if (item->getValue(5) == QLatin1String("9"))
        deleteNode(leaf);
    else
        HandleLMESymbol(item, leaf);
    treeChanged();
    tvPriceTree->EndUpdate();
}

// Applies to items with "LME" in field 20, in any case. It can delete the given leaf as well as
// its siblings, depending on which of them arrived first.
void TPriceTreeFrm::HandleLMESymbol(TsubItem* item, TPriceTreeNode* leaf) {
    if (item->getValue(20).compare(QLatin1String("LME"), Qt::CaseInsensitive) != 0)
        return;
    if (item->key.contains(QLatin1String("3M"))) {
        // Only contracts dated like the current three-month contract stay beside it.
        TPriceTreeNode* parent = leaf->Parent();
        // Runs backwards because deleteNode moves later siblings down; a forward loop would skip
        // the one after each deletion. This pass catches contracts that were placed before the
        // three-month data was known.
        for (int i = parent->Count() - 1; i >= 0; --i) {
            TPriceTreeNode* sibling = parent->Child(i);
            if (!IsValid3MSymbol(sibling->Text.trimmed()))
                deleteNode(sibling);
        }
    } else if (!IsValid3MSymbol(item->key)) {
        deleteNode(leaf);
    }
}

// Answers true whenever it cannot tell: no data yet, an empty field 29, or a three-month contract
// that is still unanswered. A contract is removed only on a proven difference.
bool TPriceTreeFrm::IsValid3MSymbol(const QString& symbol) const {
    TsubItem* item = m_mgr->symbolOf(symbol);
    if (!answered(item) || item->getValue(29).isEmpty())
        return true;
    // Field 141 names the underlying; if it is empty, the first three characters stand in.
    // "CAD202501" gives "CAD", so the contract compared with is "CAD3M".
    QString und = item->getValue(141);
    if (und.isEmpty())
        und = symbol.left(3);
    TsubItem* threeMonth = m_mgr->symbolOf(und + QStringLiteral("3M"));
    if (!answered(threeMonth))
        return true;
    return threeMonth->getValue(29).compare(item->getValue(29), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------------------------------
// Options

void TPriceTreeFrm::ProcessOptionSymList(void* sender) {
    auto* list = static_cast<TsubList*>(sender);
    // "HSI*" gives "HSI". Without an asterisk indexOf returns -1, and left(-1) returns the whole
    // name.
    const QString und = list->listName.left(list->listName.indexOf(QLatin1Char('*')));
    zubLogMsg(QStringLiteral("====Start process option list:%1 ").arg(list->listName), zubLogInfo);
    if (!und.isEmpty()) {
        // Series in the order they first appear, each ordered by strike.
        QStringList seriesOrder;
        QHash<QString, QStringList> series;
        // A symbol listed twice is placed once; the set keeps that check off the lists, which
        // hold hundreds of strikes.
        QSet<QString> seen;
        seen.reserve(list->Count());
        QStringList spreads;
        for (int i = 0; i < list->Count(); ++i) {
            const QString symbol = list->Strings(i);
            // Spreads have no single strike or series, so they are set aside before parsing and go
            // into a group of their own.
            if (symbol.contains(QLatin1String(SpreadMarker))) {
                spreads.append(symbol);
                continue;
            }
            bool call = false;
            // Declared inside the loop, so each symbol starts from 0 and cannot inherit the series
            // of the one before. A year still 0 after parsing means the symbol has no usable
            // series and is skipped.
            quint16 year = 0, month = 0;
            double strike = 0;
            QString suffix;
            ProcessGetOptionSymbol(und, symbol, call, year, month, strike, suffix);
            if (year == 0)
                continue;
            const QString key = seriesKey(year, month, suffix);
            // QHash has no fixed order, so the order of first appearance is kept in a separate
            // list that drives the loop below.
            if (!series.contains(key))
                seriesOrder.append(key);
            if (!seen.contains(symbol)) {
                seen.insert(symbol);
                series[key].append(symbol);
            }
        }
        tvPriceTree->BeginUpdate();
        for (const QString& key : std::as_const(seriesOrder)) {
            // A reference, so the sort works on the stored list without copying it.
            QStringList& members = series[key];
            CustomSortList(members, OptionSortByStrike);
            AppendOptionSymbol(und, members);
        }
        if (!spreads.isEmpty())
            AppendFutureSymbol(und, spreads, ntOptionSpread);
        treeChanged();
        tvPriceTree->EndUpdate();
    }
    unlisten(list, &TPriceTreeFrm::ProcessOptionSymList);
    zubLogMsg(QStringLiteral("====End process option list:%1").arg(list->listName), zubLogInfo);
}

void TPriceTreeFrm::AppendOptionSymbol(const QString& und, const QStringList& members) {
    // Also ensures that groupNode below finds the underlying's row and does not return null.
    if (!m_nodeIndex.value(und) || members.isEmpty())
        return;
    bool call = false;
    quint16 year = 0, month = 0;
    double strike = 0;
    QString suffix;
    // The first member decides the series for the whole call, so all members must share year,
    // month and suffix.
    ProcessGetOptionSymbol(und, members.first(), call, year, month, strike, suffix);
    const QString key = seriesKey(year, month, suffix);
    TPriceTreeNode* options = groupNode(und, ntOption);
    const QString seriesIndexKey = und + QStringLiteral("_Option_") + key;
    // The row may exist from an earlier call; new contracts then join it instead of forming a
    // second row of the same name.
    TPriceTreeNode* seriesNode = m_nodeIndex.value(seriesIndexKey);
    if (!seriesNode) {
        seriesNode = options->AddChild(key);
        m_nodeIndex.insert(seriesIndexKey, seriesNode);
    }
    for (const QString& symbol : members) {
        if (symbol.isEmpty())
            continue;
        bool isCall = false;
        // Parsed again to learn whether this one is a call or a put. Year, month and suffix are
        // overwritten too, but the keys in use were fixed before the loop.
        ProcessGetOptionSymbol(und, symbol, isCall, year, month, strike, suffix);
        const QString sideKey =
            seriesIndexKey + (isCall ? QStringLiteral("_C") : QStringLiteral("_P"));
        TPriceTreeNode* side = m_nodeIndex.value(sideKey);
        if (!side) {
            // Created when the first contract of that side turns up, so a series with calls only
            // has no empty "Put" row.
            side = seriesNode->AddChild(isCall ? QStringLiteral("Call") : QStringLiteral("Put"));
            side->Kind = isCall ? TPriceTreeNode::kCall : TPriceTreeNode::kPut;
            m_nodeIndex.insert(sideKey, side);
        }
        placeLeaf(side, symbol, false, false);
    }
}

// ---------------------------------------------------------------------------------------
// Category mode

void TPriceTreeFrm::ProcessUnderlyCATList(void* sender) {
    auto* list = static_cast<TsubList*>(sender);
    unlisten(list, &TPriceTreeFrm::ProcessUnderlyCATList);
    const QString name = list->listName;
    // "HKFE_CAT" without its last four characters must equal the current exchange, which drops a
    // list that arrives after a switch. The length test makes sure that something is left to
    // compare.
    if (name.size() <= 4 || name.left(name.size() - 4) != m_exchange)
        return;
    QStringList entries = list->toStringList();
    if (m_exchange != QLatin1String("HKFE"))
        CustomSortList(entries, StringListCompareByStr);
    // Stored before the loop, as ProcessUnderlyUpdate may be called inside it and accepts an
    // underlying by its entry here.
    m_catList = entries;
    tvPriceTree->BeginUpdate();
    for (const QString& entry : std::as_const(entries)) {
        if (entry.isEmpty())
            continue;
        const QString und = GetUnderlyerByCAT(entry);
        // m_underlyers is not used on this route, so the index serves as the check for duplicates.
        if (m_nodeIndex.contains(und))
            continue;
        TPriceTreeNode* root = m_root.AddChild(und);
        m_nodeIndex.insert(und, root);
        // Data marks the child as a placeholder; SubscribeNodeData deletes it when the underlying
        // is first expanded.
        root->AddChild(kDummy)->Data = kDummy;
        TsubItem* item = m_mgr->symbolOf(QStringLiteral("SER_") + und);
        if (answered(item))
            ProcessUnderlyUpdate(item);
        else
            listenItem(item, &TPriceTreeFrm::ProcessUnderlyUpdate);
    }
    treeChanged();
    tvPriceTree->EndUpdate();
}

void TPriceTreeFrm::SetUnderlyerCAT(const QString& und) {
    // Requests "HSI_CAT" if the exchange's list contained that entry, otherwise the plain list
    // "HSI".
    const QString name =
        m_catList.contains(und + QStringLiteral("_CAT")) ? und + QStringLiteral("_CAT") : und;
    TsubList* list = m_mgr->listOf(name, true);
    unlisten(list, &TPriceTreeFrm::ProcessCATUnderlyerList);
    if (list->state != 0)
        ProcessCATUnderlyerList(list);
    else
        listen(list, &TPriceTreeFrm::ProcessCATUnderlyerList);
}

void TPriceTreeFrm::appendCATEntry(TPriceTreeNode* parent, const QString& entry, bool first) {
    if (isCategoryEntry(entry)) {
        const QString caption = categoryCaption(entry);
        TPriceTreeNode* node = first ? parent->InsertChild(0, caption) : parent->AddChild(caption);
        // The row shows just "F" for "HSI_F_CAT", and its text may be replaced by a name later.
        // The full entry is kept in Data, from which the list is requested on expanding.
        node->Data = entry;
        node->AddChild(kDummy)->Data = kDummy;
        // Indexed under the full entry because ProcessCATListComp looks the row up by the name of
        // the list.
        m_nodeIndex.insert(entry, node);
        TsubItem* item = m_mgr->symbolOf(QStringLiteral("CATNAME_") + caption);
        if (answered(item)) {
            SetCATNodeName(node, item);
        } else if (!m_catSubscriptions.contains(item->key)) {
            // Several underlyings can have a category "F" and they share the item "CATNAME_F". One
            // registration is enough, as ProcessNodeName renames all matching rows.
            m_catSubscriptions.insert(item->key, item);
            listenItem(item, &TPriceTreeFrm::ProcessNodeName);
        }
        return;
    }
    if (TPriceTreeNode* leaf = placeLeaf(parent, entry, true, first))
        m_nodeIndex.insert(entry, leaf);
}

void TPriceTreeFrm::ProcessCATUnderlyerList(void* sender) {
    auto* list = static_cast<TsubList*>(sender);
    unlisten(list, &TPriceTreeFrm::ProcessCATUnderlyerList);
    // Both forms lead to the same row: "HSI_CAT" is cut to "HSI", and a plain "HSI" stays as it
    // is.
    TPriceTreeNode* parent = m_nodeIndex.value(GetUnderlyerByCAT(list->listName));
    if (!parent)
        return;
    QStringList entries = list->toStringList();
    sortByText(entries);
    tvPriceTree->BeginUpdate();
    // Entries that already have a row are passed over.
    for (const QString& entry : std::as_const(entries))
        if (!entry.isEmpty() && !m_nodeIndex.contains(entry))
            appendCATEntry(parent, entry, false);
    treeChanged();
    tvPriceTree->EndUpdate();
}

void TPriceTreeFrm::ProcessCATListComp(void* sender) {
    auto* list = static_cast<TsubList*>(sender);
    unlisten(list, &TPriceTreeFrm::ProcessCATListComp);
    TPriceTreeNode* node = m_nodeIndex.value(list->listName);
    // Stops for a list that the present exchange did not request, for a row that no longer exists
    // and for an empty list.
    if (!m_catSubscriptions.contains(list->listName) || !node || list->Count() == 0)
        return;
    QStringList entries = list->toStringList();
    if (isCategoryEntry(entries.first()))
        sortByText(entries);
    else if (entries.first() == QLatin1String("O"))
        CustomSortList(entries, OptionSortByStrike);
    else
        orderContracts(entries);
    tvPriceTree->BeginUpdate();
    // Contracts with "3M" in their symbol are inserted at position 0 and so lead the row, while
    // the others follow in sorted order.
    for (const QString& entry : std::as_const(entries))
        if (!entry.isEmpty() && !m_nodeIndex.contains(entry))
            appendCATEntry(node, entry, entry.contains(QLatin1String("3M")));
    treeChanged();
    tvPriceTree->EndUpdate();
}

void TPriceTreeFrm::SetCATNodeName(TPriceTreeNode* node, TsubItem* item) {
    // Takes a name in states 1 and 3 only; in any other state the short caption stays.
    if (item->state != 1 && item->state != 3)
        return;
    const QString name = displayName(item);
    if (!name.isEmpty())
        node->Text = name;
}

void TPriceTreeFrm::ProcessNodeName(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    // Returns before the listener is removed, so the item stays registered until it reaches one of
    // these states.
    if (item->state != 1 && item->state != 3)
        return;
    item->DeleteOnData(this, &TPriceTreeFrm::ProcessNodeName);
    m_itemListeners.removeOne(
        std::make_pair(item, subProcedureId(&TPriceTreeFrm::ProcessNodeName)));
    // SetExchange empties this table, so a name that belongs to an earlier exchange is ignored.
    if (!m_catSubscriptions.contains(item->key))
        return;
    // "HSI_F_CAT" and "HHI_F_CAT" both wait for "CATNAME_F", so the search does not stop at the
    // first match. It compares through Data, because the text of a row may already be a name.
    for (auto it = m_nodeIndex.cbegin(); it != m_nodeIndex.cend(); ++it) {
        TPriceTreeNode* node = it.value();
        if (isCategoryEntry(node->Data) &&
            QStringLiteral("CATNAME_") + categoryCaption(node->Data) == item->key)
            SetCATNodeName(node, item);
    }
    tvPriceTree->TextsChanged();
}

// ---------------------------------------------------------------------------------------
// Look

void TPriceTreeFrm::updateColor() {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const QString scheme =
        config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    // With no colour scheme configured the widgets keep the colours they have.
    if (scheme.isEmpty())
        return;
    const auto colour = [&](const char* key) {
        return config.GetColorValue(scheme, QLatin1String(key));
    };
    const QColor back = rt::toQColor(colour("BackColor"));
    // A plain widget does not paint its palette's window colour by itself; setAutoFillBackground
    // makes it do so.
    for (QWidget* panel : {static_cast<QWidget*>(this), pnlExchange, pnlSymbolTree}) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, back);
        panel->setPalette(palette);
        panel->setAutoFillBackground(true);
    }
    cmbExchList->SetFontColor(colour("DataColor"));
    cmbExchList->SetColor(colour("NormalInputBackColor"));
    cmbExchList->SetBorderColor(colour("coBorderColor"));
    cmbExchList->SetArrowColor(colour("coArrowColor"));
    tvPriceTree->SetFontColor(colour("DataColor"));
    tvPriceTree->SetColor(colour("GridBackColor"));
    // Both line colours equal the background, so the lines blend into it.
    tvPriceTree->SetLineColors(colour("GridBackColor"), colour("GridBackColor"));
}

void TPriceTreeFrm::updateFont() {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const QString style =
        config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("FontStyle"));
    // With no style configured, the 8-point font from the constructor and the current row height
    // stay.
    if (style.isEmpty())
        return;
    const QFont font = config.GetFontValue(style, QStringLiteral("DataFont"));
    cmbExchList->setFont(font);
    tvPriceTree->setFont(font);
    // pointSize returns -1 for a font sized in pixels; 8 is then used for the height. The row is
    // 1.8 times the size, rounded up: 8 gives 14.4 and so 15, 9 gives 16.2 and so 17.
    const int size = font.pointSize() > 0 ? font.pointSize() : 8;
    tvPriceTree->SetDefaultRowHeight(int(std::ceil(size * 1.8)));
}
