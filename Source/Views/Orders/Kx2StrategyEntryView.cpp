/*
 * Edits strategies of grouped orders as a tree, watches them against live prices and sends their
 * orders once their condition holds. The tree's nodes point into groupOrderList, which owns the
 * edited orders; saving, trying and monitoring pass that tree on through editTree. A monitored
 * strategy lives in strategyOrderList: a price update runs through OnSymbolPriceUpdate, evaluate
 * and handleSendOrder, and the answers to sent orders find their strategy again by group id in
 * sendOAOIDList. The grids show node trees owned by the frame, so selections and raw pointers must
 * be dropped before a node or strategy is erased. Clone adds the services and listeners that the
 * constructor leaves out.
 */
#include "Kx2StrategyEntryView.h"

#include "AccountModel.h"
#include "AccountResolution.h"
#include "AcctEdit.h"
#include "EntryRefusal.h"
#include "GlobeProfile.h"
#include "Kx2EventMgr.h"
#include "MarketStatusControl.h"
#include "PrincipalSelect.h"
#include "UserConfigMgr.h"
#include "zubsymbolmap.h"
#include "EntrySettings.h"
#include "eColorManager.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "MarketViewSupport.h"
#include "OrderActionControl.h"
#include "OrderEntryShared.h"
#include "OrderFlagBits.h"
#include "PriceEntryEditPolynome.h"
#include "QuantityEdit.h"
#include "SpreadCollection.h"
#include "SpreadTable.h"
#include "UserProfile.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "rtTreeGrid.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include <QComboBox>
#include <QFontDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>


namespace {

// The registered frame is a prototype: the true argument makes the constructor skip buildUi, so it
// has no grids or panels. Working frames come from its Clone.
struct RegisterStrategyEntry {
    RegisterStrategyEntry() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(5, [] {
            return static_cast<TFrameKx2Base*>(new TKx2StrategyEntryFrm(nullptr, true));
        });
    }
} registerStrategyEntry;

// refreshMonitor fills a row's cells in this order and MonitorCell finds a column by its index
// here, so a key that is added or moved must be changed in both places. The leading Inviable
// column is hidden by setTextFont and its cell stays empty.
const QStringList kMonitorKeys = {"Inviable", "Number", "Strategy Name", "Status",
                                  "Strategy Info"};

// Only the first letter counts, so "Yes", " y" and "YES" are on, while an empty setting or "1" is
// off.
bool yes(const QString& text) {
    const QString t = text.trimmed();
    return t.startsWith(u'Y') || t.startsWith(u'y');
}

// The cells of a tree row are laid out by this list, so a column has to be found by its key and
// not by a fixed number. Reference ID, for instance, is at index 9 when the Principal column is
// there and at index 8 when the entitlement is missing.
QStringList strategyKeys() {
    QStringList keys = {"Group NO.", "ErrColumn", "Account", "Symbol", "Side", "Price", "Qty",
                        "Type"};
    if (MarketViewSupport::entitled(QStringLiteral("OEPrin")))
        keys << QStringLiteral("Principal");
    keys << QStringLiteral("Reference ID");
    return keys;
}

// Without the error column the positions shift by one: Account is at index 1 here and at index 2
// in the strategy tree. Cells of the two trees therefore cannot be copied across by index.
QStringList detailKeys() {
    QStringList keys = strategyKeys();
    keys.removeAll(QStringLiteral("ErrColumn"));
    return keys;
}

// The shown text of a caption in the user's language.
QString tr_(const char* text) { return MarketViewSupport::caption(text); }

// The key stays the fixed identity of a column and only the title is translated. The two marker
// columns have an empty title; a key not named here serves as its own caption.
QString titleOf(const QString& key) {
    if (key == QLatin1String("Group NO."))
        return tr_("Group No.");
    if (key == QLatin1String("ErrColumn") || key == QLatin1String("Inviable"))
        return QString();
    if (key == QLatin1String("Price"))
        return tr_("Price/Formula");
    if (key == QLatin1String("Number"))
        return tr_("NO.");
    if (key == QLatin1String("Strategy Info"))
        return tr_("Strategy info");
    return MarketViewSupport::caption(key.toLatin1().constData());
}


// Widths are in units of the font's point size, which setTextFont multiplies in: Price with 15
// becomes 165 pixels at size 11. A key missing from the table gets 8 units.
int widthOf(const QString& key) {
    static const std::map<QString, int> widths = {
        {"Group NO.", 10}, {"ErrColumn", 3},      {"Account", 7},       {"Symbol", 7},
        {"Side", 8},       {"Price", 15},         {"Qty", 6},           {"Type", 10},
        {"Principal", 10}, {"Reference ID", 15},  {"Inviable", 0},      {"Number", 5},
        {"Strategy Name", 15}, {"Status", 7},     {"Strategy Info", 25}};
    const auto it = widths.find(key);
    return it == widths.end() ? 8 : it->second;
}

// Strips the zeros that the fixed precision adds: with precision 6, 12.5 is first "12.500000" and
// ends as "12.5", and 12 ends as "12".
QString priceText(double price, int precision) {
    QString t = QString::number(price, 'f', std::max(0, precision));
    // Zeros are cut only behind a decimal point. Without this test a price of 100 at precision 0
    // would shrink to "1". A negative precision has been raised to 0 above.
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}


// The high-resolution counter of the measuring lines, and its ticks per second.
qint64 counterNow() { return std::chrono::steady_clock::now().time_since_epoch().count(); }
// Ticks per second, the inverse of the clock's period: 1000000000 where the clock counts
// nanoseconds.
constexpr qint64 kCounterFrequency =
    std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num;

QString counterSeconds(qint64 counter) {
    return QString::number(double(counter) / double(kCounterFrequency), 'f', 6);
}

// "&#44;" and "&#124;" of a stored reference back to "," and "|".
QString httpDecodeRef(QString text) {
    // Neither replacement can form a new code, so decoding a text twice gives the same result.
    // That matters because showOrderInEntry decodes the reference and FillOrder decodes it again
    // when the order is taken back.
    return text.replace(QStringLiteral("&#44;"), QStringLiteral(","))
        .replace(QStringLiteral("&#124;"), QStringLiteral("|"));
}

}  // namespace

// One row of a tree: a strategy node (caption, maybe an order) or a watched strategy.
class TKx2StrategyEntryFrm::TNode : public rt::TTreeGridNode {
public:
    // Null for the three root nodes alone. A node deeper in the tree is removed through this
    // pointer, so whoever creates a node must set it, as add and addGroup do.
    TNode* parent = nullptr;
    // A node owns its children, so erasing one destroys the whole subtree below it. The nodes live
    // on the heap and keep their addresses when the vector grows, which lets the grids, editNode
    // and m_monitorSelected hold plain pointers to them.
    std::vector<std::unique_ptr<TNode>> children;
    QString caption;
    // Borrowed. Code that erases the entry from the list has to clear this pointer or remove the
    // node as well.
    strategy::TGroupOrderInfo* order = nullptr;        // of groupOrderList
    strategy::TStrategyOrderInfo* watched = nullptr;  // a monitor row
    QStringList cells;

    // The root node is given to the grid but is not a row of its own. A top-level row therefore
    // reports no parent instead of naming the root.
    rt::TTreeGridNode* NodeParent() const override { return parent && parent->parent ? parent : nullptr; }
    int NodeCount() const override { return int(children.size()); }
    rt::TTreeGridNode* NodeChild(int index) const override { return children[size_t(index)].get(); }
    QString NodeText(int col) const override {
        // A group's caption ("OAO", "OAO-Order") is its kind; it shows in the user's language.
        if (col == 0 && !watched) {
            // "OAO-Order" is split at the dash, each word is translated and the parts are joined
            // again. The stored caption stays in English, because the menu and the edit methods
            // compare it with "Order", "OAO" and "OCO".
            QStringList parts = caption.split(u'-');
            for (QString& part : parts)
                part = rt::moduleText(part);
            return parts.join(u'-');
        }
        // A node that has just been added has no cells until refreshRow fills them, so a column
        // beyond the list reads as empty.
        return col < cells.size() ? cells[col] : QString();
    }
    TNode* add(const QString& text) {
        auto n = std::make_unique<TNode>();
        n->parent = this;
        n->caption = text;
        children.push_back(std::move(n));
        return children.back().get();
    }
    // Destroys the child with everything below it. The erase makes the iterator invalid, hence the
    // return straight after it; a pointer that is not a direct child is ignored.
    void remove(TNode* child) {
        for (auto it = children.begin(); it != children.end(); ++it)
            if (it->get() == child) {
                children.erase(it);
                return;
            }
    }
};

namespace {

// The cells of the strategy tree: a line edit, or a list for Type and Principal, in place.
// The error column draws its mark and takes no text.
class TStrategyCell : public rt::TTreeGridCellHandler {
public:
    // The handler is tied to a column key and not to a column number, because the user can move
    // the columns of the strategy grid. The function for the list items is asked when an editor
    // opens, so it can answer differently from one opening to the next.
    TStrategyCell(TKx2StrategyEntryFrm* view, QString key, std::function<QStringList()> items = {})
        : m_view(view), m_key(std::move(key)), m_items(std::move(items)) {}
    bool PaintCell(QPainter& painter, const rt::TTreeGridCell& cell) override {
        // False leaves the other columns to the grid's own drawing. The error column returns true
        // even when it draws nothing, which keeps its raw "E" from being shown as text.
        if (m_key != QLatin1String("ErrColumn"))
            return false;
        const int s = 16;
        // The mark needs 16 pixels; a column pulled narrower than that stays blank.
        if (cell.text != QLatin1String("E") || cell.rect.width() < s)
            return true;
        // The error mark: a red disc with a white bar and dot.
        const QRect r(cell.rect.center().x() - s / 2 + 1, cell.rect.center().y() - s / 2 + 1,
                      s - 2, s - 2);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(210, 30, 30));
        painter.drawEllipse(r);
        painter.setBrush(Qt::white);
        painter.drawRect(r.center().x() - 1, r.top() + 3, 2, 6);
        painter.drawRect(r.center().x() - 1, r.bottom() - 4, 2, 2);
        painter.restore();
        return true;
    }
    QWidget* CreateEditor(rt::TTreeGrid* grid, const rt::TTreeGridCell& cell) override {
        // The group caption follows from the kind of node and the error mark from the completeness
        // of the order, so neither is typed by hand. A null editor keeps the cell from opening.
        if (m_key == QLatin1String("ErrColumn") || m_key == QLatin1String("Group NO."))
            return nullptr;
        if (m_items) {
            auto* box = new QComboBox(grid->viewport());
            box->setObjectName(QStringLiteral("StrategyCellList"));
            box->addItems(m_items());
            // The match ignores case. A text that is not among the items gives index -1, so the
            // list opens with nothing chosen instead of showing a wrong entry.
            box->setCurrentIndex(box->findText(cell.text.trimmed(), Qt::MatchFixedString));
            return box;
        }
        auto* edit = new QLineEdit(grid->viewport());
        edit->setObjectName(QStringLiteral("StrategyCellEdit"));
        edit->setFrame(false);
        edit->setText(cell.text.trimmed());
        edit->selectAll();
        // Letters are capitals as they are typed.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
            const QString upper = t.toUpper();
            // setText moves the cursor to the end, so its place is put back; otherwise a letter
            // typed into the middle of a word would throw the cursor behind it. setText does not
            // raise textEdited, so this handler does not call itself.
            if (upper != t) {
                const int pos = edit->cursorPosition();
                edit->setText(upper);
                edit->setCursorPosition(pos);
            }
        });
        return edit;
    }
    void EditorDone(rt::TTreeGrid*, QWidget* editor, const rt::TTreeGridCell& cell,
                    bool accept) override {
        auto* node = static_cast<TKx2StrategyEntryFrm::TNode*>(cell.node);
        // A cancelled edit must not reach the order at all, since StrgyInfoGridValidNodeData
        // stores its result even for an unchanged text.
        if (!accept || !node || !editor)
            return;
        QString text;
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            text = edit->text();
        else if (auto* box = qobject_cast<QComboBox*>(editor))
            text = box->currentText();
        // The text comes back in the form in which it was accepted, but it is not needed here:
        // insertIntoRow has already redrawn the row from the stored order.
        m_view->StrgyInfoGridValidNodeData(node, m_key, text);
    }
    bool EditorWantsKey(QWidget* editor, int) const override {
        // While the list is dropped down, the keys that move in it and choose from it belong to
        // the box; once it is closed the grid may use them again.
        auto* box = qobject_cast<QComboBox*>(editor);
        return box && box->view() && box->view()->isVisible();
    }

private:
    TKx2StrategyEntryFrm* m_view;
    QString m_key;
    std::function<QStringList()> m_items;
};

}  // namespace

// The root nodes are made in the initialiser list, ahead of buildUi, because the grids are given
// them while the panels are built. A prototype gets its roots and folder names and stops there.
TKx2StrategyEntryFrm::TKx2StrategyEntryFrm(QWidget* owner, bool prototype)
    : TFrameKx2Base(owner), m_prototype(prototype), m_root(std::make_unique<TNode>()),
      m_monitorRoot(std::make_unique<TNode>()), m_detailRoot(std::make_unique<TNode>()) {
    setObjectName(QStringLiteral("StrategyOrderEntry"));
    strategyFolder = strategy::StrategyFolder();
    defaultFolder = strategy::DefaultStrategyFolder();
    if (!prototype)
        buildUi();
}

TKx2StrategyEntryFrm::~TKx2StrategyEntryFrm() {
    // The listeners set up in Clone capture the frame as a plain pointer. They go first, while the
    // members they would use still exist.
    m_handles.clear();
    for (auto& [symbol, item] : monitorSymbolList)
        if (item)
            item->DeleteOnData(this, &TKx2StrategyEntryFrm::OnSymbolPriceUpdate);
    // The grids are child widgets and are destroyed by the base class, which happens after the
    // members that own the nodes are gone. Detaching the trees here keeps a dying grid from
    // looking at freed nodes.
    if (StrategyInfoGrid)
        StrategyInfoGrid->SetRootNode(nullptr);
    if (StrategyOrdersGrid)
        StrategyOrdersGrid->SetRootNode(nullptr);
    if (StrategyOrdDetailGrid)
        StrategyOrdDetailGrid->SetRootNode(nullptr);
    // The entry panel's symbol has a callback of its own, separate from those of the watched
    // symbols above, so it is taken off separately.
    if (entrySymbolItem)
        entrySymbolItem->DeleteOnData(this, &TKx2StrategyEntryFrm::ReceiveSymbol);
}

int TKx2StrategyEntryFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 5 : 16;
}

QString TKx2StrategyEntryFrm::GetMenuCaption() const {
    return MarketViewSupport::caption(MarketViewSupport::newCategoryStyle() ? "Smart Strategy"
                                                                           : "Enter Strategy");
}

bool TKx2StrategyEntryFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(QStringLiteral("StrategyOrderEntry"));
}

// Turns the bare constructor result into a working frame. The listeners capture the new view
// itself, so their handles are stored in that view and end with it. The strategies are loaded once
// the services are in place, and the colours are applied to the finished widgets last.
TFrameKx2Base* TKx2StrategyEntryFrm::Clone() {
    auto* view = new TKx2StrategyEntryFrm();
    // A missing service counts as a refusal: monitorBtnClick then does not take the strategy under
    // watch, and handleSendOrder does not send it.
    view->OnCheckStrategyOrders = [](const QList<TzubOrder*>& orders) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->CheckStrategyOrder(orders, true);
    };
    view->OnSendStrategyOrders = [](const QList<TzubOrder*>& orders) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->PlaceStrategyEntryOrders(orders, nullptr);
    };
    if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
        view->m_handles.push_back(list->Listen(
            [view](TObjectRef record, TObjectRef) {
                if (const TzubOrder* order = record.as<TzubOrder>())
                    view->HandleOrderUpdate(*order);
            },
            view));
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    view->m_handles.push_back(hub->ListenChannel(
        kx2cid::COPYORDER,
        [view](TObjectRef e, TObjectRef) {
            if (const TzubOrder* order = e.as<TzubOrder>())
                view->CopyOrder(*order);
        },
        view));
    view->m_handles.push_back(hub->ListenChannel(
        kx2cid::QTYSIZEUPDATE, [view](TObjectRef, TObjectRef) { view->updateQtySize(); }, view));
    // The channel name and the value key are the same number: 10 carries the account and 4006,
    // further down, the symbol. This frame writes both values too, so UpdateAccount and
    // UpdateAutoSymbol compare with what is already shown before they act.
    view->m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"),
        [view](TObjectRef e, TObjectRef) {
            if (const TAttrObject* values = e.as<TAttrObject>())
                view->UpdateAccount(values->getValue(10));
        },
        view));
    view->m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("4006"),
        [view](TObjectRef e, TObjectRef) {
            if (const TAttrObject* values = e.as<TAttrObject>())
                view->UpdateAutoSymbol(values->getValue(4006));
        },
        view));
    view->m_handles.push_back(hub->ListenChannel(
        kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->updateColor(); }, view));
    view->InitialStrategy();
    view->updateQtySize();
    view->updateColor();
    return view;
}

QList<TZubButton*> TKx2StrategyEntryFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    if (m_prototype)
        return buttons;
    // The button is made on the first request and kept, so later calls return the same one. The
    // prototype answers with the base class's buttons alone, as it has no panel to show or hide.
    if (!showHideButton && (showHideButton = TZubBtnFactory::GetInstanse().GetButton(1))) {
        // The click only works out the opposite state; handleShowHideBtn writes it back to the
        // button and to the panel, so the two cannot drift apart.
        showHideButton->OnClick = [this](TZubButton* b) {
            handleShowHideBtn(b->Status == 1 ? 0 : 1);
        };
    }
    if (showHideButton) {
        // The panel may have been opened or closed before the button existed, by a restored layout
        // for example, so the button takes over the current state here.
        showHideButton->Status = m_showHide;
        buttons << showHideButton;
    }
    return buttons;
}

// Any state other than 1 counts as hidden. This can be called before the button has been made, so
// the button and the panel are tested separately.
void TKx2StrategyEntryFrm::handleShowHideBtn(int state) {
    m_showHide = state == 1 ? 1 : 0;
    if (showHideButton)
        showHideButton->Status = m_showHide;
    if (pnl_tmpOrderEntry)
        pnl_tmpOrderEntry->setVisible(m_showHide == 1);
}

// The layout is comma text stored as raw UTF-16, two bytes for each character: "ShowHideBtn=1" has
// 13 characters and gives 26 bytes. The font's text contains commas itself, which is why the
// comma-text helpers are used on both sides.
QByteArray TKx2StrategyEntryFrm::GetLayoutData() {
    QStringList items;
    items << QStringLiteral("ShowHideBtn=%1").arg(m_showHide);
    if (StrategyInfoGrid)
        items << QStringLiteral("Font=") + StrategyInfoGrid->font().toString();
    const QString text = rt::joinCommaText(items);
    LayoutData = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return LayoutData;
}

void TKx2StrategyEntryFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    // The reverse of GetLayoutData: half the byte count is the number of characters, and an odd
    // last byte is dropped by the division.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()),
                                            data.size() / 2);
    rt::TStringList list;
    list.SetCommaText(text);
    const QString state = list.Values(QStringLiteral("ShowHideBtn"));
    // A layout without this entry leaves the panel as it is, while a value that is not a number
    // counts as 0 and hides it. The font below is likewise applied only if its text can be read.
    if (!state.isEmpty())
        handleShowHideBtn(rt::StrToIntDef(state.trimmed(), 0));
    QFont font;
    const QString fontText = list.Values(QStringLiteral("Font"));
    if (!fontText.isEmpty() && font.fromString(fontText))
        setTextFont(font);
}

// --- building ---

void TKx2StrategyEntryFrm::buildUi() {
    // The engine's settings are copied once, when the frame is built; a preference changed later
    // reaches only frames opened after that.
    engine.settings.bestTrigger = yes(EntrySettings::clientApp("IsBestPriceForTriggerOrder"));
    // -1 stands for a setting that is missing or not a number, and the precision below falls back
    // to 6 in the same way.
    engine.settings.maxLoop =
        rt::StrToIntDef(EntrySettings::clientApp("BestPrcMaxLoopCountInSTREntry").trimmed(), -1);
    engine.settings.precision =
        rt::StrToIntDef(EntrySettings::clientApp("DefaultPrecision").trimmed(), 6);
    engine.settings.logPerformance = yes(EntrySettings::clientApp("LogPerformance"));
    engine.settings.bySpread = EntrySettings::clientApp("MktListForPriceBySpread").split(
        u',', Qt::SkipEmptyParts);
    engine.settings.byField = EntrySettings::clientApp("MktListForPriceByField").split(
        u',', Qt::SkipEmptyParts);
    autoRoundDownMaxQty = EntrySettings::preferenceOn(QStringLiteral("AutoRoundDownMaxQty"));
    syncSymbol = EntrySettings::preferenceOn(QStringLiteral("SyncSymbol"));
    principalByAccountType =
        EntrySettings::clientApp(QStringLiteral("CustomerType")).trimmed().startsWith(u'G',
                                                                                   Qt::CaseInsensitive);
    // The markets in this list get the CFFE form of the principal box and its choices in the
    // tree's Principal column. CFFE itself is added when the setting leaves it out.
    for (const QString& m : EntrySettings::clientApp(QStringLiteral("APrincipalMarketList"))
                                .split(u',', Qt::SkipEmptyParts))
        principalMarketList << m.trimmed();
    if (!principalMarketList.contains(QStringLiteral("CFFE")))
        principalMarketList << QStringLiteral("CFFE");
    exchangeList = MarketViewSupport::exchangeList();
    const QString principalSetting =
        EntrySettings::clientApp(QStringLiteral("defaultPrincipalMarket")).trimmed();
    // Without a setting the first listed exchange is the principal market, or an empty text when
    // the list is empty, and defaultMarket keeps its initial value. With a setting, its first
    // entry becomes defaultMarket.
    if (principalSetting.isEmpty()) {
        principalMarket = exchangeList.value(0);
    } else {
        defaultMarket = principalSetting.section(u',', 0, 0).trimmed();
        principalMarket = principalSetting;
    }
    defaultPrincipalMarket = principalMarket;
    // resetPrincipalComboxByExchange shows a principal box only for an exchange found in this
    // list, so the default market has to be in it.
    if (!exchangeList.contains(defaultMarket))
        exchangeList.prepend(defaultMarket);
    // The market status, symbol list and symbol lookups are replaceable functions of the frame.
    // The methods that use them test for an empty one first and then go on as if nothing were
    // known.
    MarketStatusOf = [](const QString& exchange, const QString& subMarket) {
        return TMarketStatusControl::GetInstance().GetSubMarketStatus(exchange, subMarket);
    };
    SymbolListOf = [this](const QString& name, std::function<void(const QStringList&)> done) {
        TsubMgr* manager = TsubMgr::last();
        TsubList* list = manager ? manager->listOf(name, true) : nullptr;
        if (!list)
            return;
        // A finished list is handed over at once, so done can run before this call returns as well
        // as much later. Callers must be ready for both.
        if (list->state == 1) {
            done(list->toStringList());
            return;
        }
        // The handler removes itself once the list is complete.
        const QByteArray procedure = "StrategyRoll" + name.toLatin1();
        // The handler may fire after the frame is gone, so done runs only while the guarded
        // pointer still holds. The owner address serves merely as the key of the entry and is not
        // dereferenced, so the entry can be taken off in either case.
        list->AddOnComplete(
            procedure, this,
            [list, procedure, done, owner = static_cast<const void*>(this),
             alive = QPointer<TKx2StrategyEntryFrm>(this)](void*) {
                if (alive)
                    done(list->toStringList());
                list->DeleteOnComplete(procedure, owner);
            },
            QStringLiteral("TKx2StrategyEntryFrm"));
    };
    // A watched symbol is answered from monitorSymbolList, so the engine works with the same item
    // whose update set it off. Symbols that are not watched are looked up through SymbolItem.
    engine.itemOf = [this](const QString& symbol) -> TsubItem* {
        const auto it = monitorSymbolList.find(symbol);
        if (it != monitorSymbolList.end())
            return it->second;
        return SymbolItem ? SymbolItem(symbol) : nullptr;
    };
    SymbolItem = [](const QString& symbol) -> TsubItem* {
        TsubMgr* manager = TsubMgr::last();
        return manager ? manager->symbolOf(symbol) : nullptr;
    };
    engine.spreadOf = [](const QString& id) -> TSpreadTable* {
        return id.isEmpty() ? nullptr : TSpreadCollection::GetInstance().GetSpreadTable(id);
    };

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* condition = new QWidget(this);
    condition->setObjectName(QStringLiteral("pnl_ConditionTrade"));
    auto* column = new QVBoxLayout(condition);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    auto* bar = new QWidget(condition);
    bar->setObjectName(QStringLiteral("pnl_StrategyBtns"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    cmb_strategyType = new QComboBox(bar);
    cmb_strategyType->setObjectName(QStringLiteral("cmb_strategyType"));
    // The box is also the place where a name for saving is typed. It must not add the text by
    // itself on Enter, and a completer could replace a new name with a stored one, so both are
    // switched off.
    cmb_strategyType->setEditable(true);
    cmb_strategyType->setInsertPolicy(QComboBox::NoInsert);
    cmb_strategyType->setCompleter(nullptr);
    cmb_strategyType->setMinimumWidth(145);
    barRow->addWidget(cmb_strategyType);
    auto button = [](QWidget* parent, const char* name, const char* text) {
        auto* b = new QPushButton(tr_(text), parent);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    newBtn = button(bar, "newBtn", "New");
    saveBtn = button(bar, "saveBtn", "Save");
    deleteStrgyBtn = button(bar, "deleteStrgyBtn", "Delete");
    recoverBtn = button(bar, "recoverBtn", "Recover");
    for (QPushButton* b : {newBtn, saveBtn, deleteStrgyBtn, recoverBtn})
        barRow->addWidget(b);
    barRow->addStretch();
    column->addWidget(bar);

    auto* splitter = new QSplitter(Qt::Vertical, condition);
    auto* strategyPart = new QWidget(splitter);
    strategyPart->setObjectName(QStringLiteral("pnl_StrategyTypeInfo"));
    auto* strategyColumn = new QVBoxLayout(strategyPart);
    strategyColumn->setContentsMargins(0, 0, 0, 0);
    strategyColumn->setSpacing(0);
    StrategyInfoGrid = new rt::TTreeGrid(strategyPart);
    StrategyInfoGrid->setObjectName(QStringLiteral("StrategyInfoGrid"));
    strategyColumn->addWidget(StrategyInfoGrid, 1);
    pnl_warning = new QWidget(strategyPart);
    pnl_warning->setObjectName(QStringLiteral("pnl_warning"));
    pnl_warning->setFixedHeight(28);
    auto* warningRow = new QHBoxLayout(pnl_warning);
    warningRow->setContentsMargins(4, 0, 4, 0);
    lbl_warning = new QLabel(pnl_warning);
    lbl_warning->setObjectName(QStringLiteral("lbl_warning"));
    warningRow->addWidget(lbl_warning);
    pnl_warning->hide();
    strategyColumn->addWidget(pnl_warning);

    auto* monitorPart = new QWidget(splitter);
    monitorPart->setObjectName(QStringLiteral("pnl_MonitorOrders"));
    auto* monitorRow = new QHBoxLayout(monitorPart);
    monitorRow->setContentsMargins(0, 0, 0, 0);
    auto* monitorButtons = new QWidget(monitorPart);
    monitorButtons->setObjectName(QStringLiteral("pnl_MonOrdCtrlBtns"));
    monitorButtons->setFixedWidth(80);
    auto* buttonColumn = new QVBoxLayout(monitorButtons);
    buttonColumn->setContentsMargins(0, 0, 0, 0);
    monitorBtn = button(monitorButtons, "monitorBtn", "Monitor");
    tryBtn = button(monitorButtons, "tryBtn", "Try");
    QFont bold(QStringLiteral("Tahoma"), 8, QFont::Bold);
    monitorBtn->setFont(bold);
    tryBtn->setFont(bold);
    inactBtn = button(monitorButtons, "inactBtn", "Inactive");
    actBtn = button(monitorButtons, "actBtn", "Active");
    deleteOrdBtn = button(monitorButtons, "deleteOrdBtn", "Delete");
    clearallBtn = button(monitorButtons, "clearallBtn", "Clear All");
    for (QPushButton* b : {monitorBtn, tryBtn, inactBtn, actBtn, deleteOrdBtn, clearallBtn})
        buttonColumn->addWidget(b);
    buttonColumn->addStretch();
    monitorRow->addWidget(monitorButtons);
    StrategyOrdersGrid = new rt::TTreeGrid(monitorPart);
    StrategyOrdersGrid->setObjectName(QStringLiteral("StrategyOrdersGrid"));
    StrategyOrdersGrid->SetRowSelect(true);
    monitorRow->addWidget(StrategyOrdersGrid, 1);
    splitter->addWidget(strategyPart);
    splitter->addWidget(monitorPart);
    splitter->setSizes({145, 120});
    column->addWidget(splitter, 1);
    pnl_MonOrderDetail = new QWidget(condition);
    pnl_MonOrderDetail->setObjectName(QStringLiteral("pnl_MonOrderDetail"));
    buildDetailPanel(pnl_MonOrderDetail);
    column->addWidget(pnl_MonOrderDetail);
    outer->addWidget(condition, 1);

    pnl_tmpOrderEntry = new QWidget(this);
    pnl_tmpOrderEntry->setObjectName(QStringLiteral("pnl_tmpOrderEntry"));
    pnl_tmpOrderEntry->setFixedWidth(220);
    buildEntryPanel(pnl_tmpOrderEntry);
    outer->addWidget(pnl_tmpOrderEntry);
    pnl_tmpOrderEntry->hide();

    StrategyInfoGrid->SetRootNode(m_root.get());
    StrategyOrdersGrid->SetRootNode(m_monitorRoot.get());

    strategyPopupMenu = new QMenu(this);
    strategyPopupMenu->setObjectName(QStringLiteral("strategyPopupMenu"));
    // The object name given here is how setMenuOptions finds an entry to show or hide, so the two
    // sets of names must stay the same.
    auto item = [this](const char* name, const char* text, void (TKx2StrategyEntryFrm::*slot)()) {
        QAction* a = strategyPopupMenu->addAction(tr_(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    item("FontMenuItem", "Font...", &TKx2StrategyEntryFrm::changeFontActionExecute);
    item("AddOAOGroupMenuItem", "Add OAO Group", &TKx2StrategyEntryFrm::addOAOGroupActionExecute);
    item("AddOCOGroupMenuItem", "Add OCO Group", &TKx2StrategyEntryFrm::addOCOGroupActionExecute);
    item("DeleteGroupMenuItem", "Delete Group", &TKx2StrategyEntryFrm::deleteGroupActionExecute);
    item("AddOrderMenuItem", "Add Order", &TKx2StrategyEntryFrm::addOrderActionExecute);
    item("DeleteOrderMenuItem", "Delete Order", &TKx2StrategyEntryFrm::deleteOrderActionExecute);
    StrategyInfoGrid->OnSelectionChange = [this] { setMenuOptions(); };
    StrategyInfoGrid->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint pos) {
        HideWarning();
        // The menu's commands work on the selection, so the row under the pointer is selected
        // before the menu opens. A click beside the rows leaves the selection as it was.
        if (b == Qt::RightButton) {
            if (rt::TTreeGridNode* n = StrategyInfoGrid->GetNodeAt(pos.x(), pos.y()))
                StrategyInfoGrid->SetSelection(n);
            setMenuOptions();
            strategyPopupMenu->popup(StrategyInfoGrid->viewport()->mapToGlobal(pos));
        }
    };
    StrategyInfoGrid->OnDblClick = [this](QPoint) { StrgyInfoGridDblClick(); };
    StrategyInfoGrid->OnSelectCell = [this](int col, int row, bool&) {
        StrgyInfoGridSelectCell(col, row);
    };
    StrategyInfoGrid->SetColMoving(true);
    // The grid reports the new row alone, so the former one is remembered in m_monitorSelected.
    // removeStrategyOrder clears that pointer before it destroys the node.
    StrategyOrdersGrid->OnSelectCell = [this](int, int row, bool&) {
        auto* next = static_cast<TNode*>(StrategyOrdersGrid->GetNodeAtRow(row));
        TNode* old = m_monitorSelected;
        m_monitorSelected = next;
        StrgyOrdGridSelectedChanged(old, next);
    };
    StrategyOrdersGrid->OnDblClick = [this](QPoint) { StrgyOrdersGridDblClick(); };

    connect(newBtn, &QPushButton::clicked, this, [this] { newBtnClick(); });
    connect(saveBtn, &QPushButton::clicked, this, [this] { saveBtnClick(); });
    connect(deleteStrgyBtn, &QPushButton::clicked, this, [this] { deleteStrgyBtnClick(); });
    connect(recoverBtn, &QPushButton::clicked, this, [this] { recoverBtnClick(); });
    // activated is raised by the user's choice and not by setCurrentIndex. Saving can therefore
    // set the index without reloading the tree, while InitialStrategy and recoverBtnClick have to
    // call the handler themselves.
    connect(cmb_strategyType, &QComboBox::activated, this, [this] { cmb_strategyTypeChange(); });
    connect(monitorBtn, &QPushButton::clicked, this, [this] { monitorBtnClick(); });
    connect(tryBtn, &QPushButton::clicked, this, [this] { tryBtnClick(); });
    connect(inactBtn, &QPushButton::clicked, this, [this] { inactBtnClick(); });
    connect(actBtn, &QPushButton::clicked, this, [this] { actBtnClick(); });
    connect(deleteOrdBtn, &QPushButton::clicked, this, [this] { deleteOrdBtnClick(); });
    connect(clearallBtn, &QPushButton::clicked, this, [this] { clearallBtnClick(); });

    // The choices of the Principal column are prepared for the default market, so a cell opened
    // before any symbol is known already has a list. setTextFont then builds the columns of all
    // three grids, which is why it comes after the panels.
    resetPrincipalByExchange(defaultMarket);
    setTextFont(QFont(QStringLiteral("Courier"), 11));
    setMenuOptions();
}

void TKx2StrategyEntryFrm::buildEntryPanel(QWidget* panel) {
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);
    int row = 0;
    // The row counter is captured by reference: a label goes into the current row, and the field
    // added after it moves the counter on.
    auto label = [&](const char* name, const char* text) {
        auto* l = new QLabel(tr_(text), panel);
        l->setObjectName(QString::fromLatin1(name));
        grid->addWidget(l, row, 0);
        return l;
    };
    label("lbl_symbol", "Symbol");
    cmb_symbol = new QLineEdit(panel);
    cmb_symbol->setObjectName(QStringLiteral("cmb_symbol"));
    // Letters, digits, "." and "/" make a strategy's symbol; anything else is refused where
    // it is typed or pasted, not dropped from what the field then sends.
    EntryRefusal::Guard(cmb_symbol, EntryRefusal::Kind::Symbol, [](const QString& t) {
        // isLetterOrNumber also accepts letters and digits of other scripts, hence the limit to
        // codes below 128. An empty text passes.
        for (QChar c : t)
            if (!(c == u'.' || c == u'/' || (c.unicode() < 128 && c.isLetterOrNumber())))
                return false;
        return true;
    });
    grid->addWidget(cmb_symbol, row++, 1, 1, 2);
    label("lbl_price", "Price");
    PriceEntryEditP = new TPriceEntryEditPolynome(panel);
    PriceEntryEditP->Negative = true;
    PriceEntryEditP->setFixedHeight(42);
    grid->addWidget(PriceEntryEditP, row++, 1, 1, 2);
    label("lbl_qty", "Qty");
    QuantityEditM = new TQuantityEditM(panel);
    QuantityEditM->setObjectName(QStringLiteral("QuantityEditM"));
    QuantityEditM->setFixedHeight(42);
    grid->addWidget(QuantityEditM, row++, 1, 1, 2);
    label("lbl_Type", "Type");
    cmb_Type = new QComboBox(panel);
    cmb_Type->setObjectName(QStringLiteral("cmb_Type"));
    // Each type shows in the user's language and keeps its name as the order's type.
    cmb_Type->addItem(tr_("Normal"), QStringLiteral("Normal"));
    if (MarketViewSupport::entitled(QStringLiteral("OEFAK")))
        cmb_Type->addItem(QStringLiteral("FAK"), QStringLiteral("FAK"));
    if (MarketViewSupport::entitled(QStringLiteral("OEFOK")))
        cmb_Type->addItem(QStringLiteral("FOK"), QStringLiteral("FOK"));
    // No type is chosen at first; FillOrder takes an empty choice as Normal.
    cmb_Type->setCurrentIndex(-1);
    grid->addWidget(cmb_Type, row++, 1, 1, 2);
    label("lbl_refID", "Ref ID");
    edt_refID = new QLineEdit(panel);
    edt_refID->setObjectName(QStringLiteral("edt_refID"));
    grid->addWidget(edt_refID, row++, 1, 1, 2);
    label("lbl_acct", "Account");
    AccountEdit = new TAccountEdit(panel);
    AccountEdit->setObjectName(QStringLiteral("AccountEdit"));
    AccountEdit->setMaxLength(20);
    grid->addWidget(AccountEdit, row++, 1, 1, 2);
    lbl_PrincipalType = label("lbl_PrincipalType", "Principal");
    cmb_PrincipalSelectCFFE = new TPrincipalSelectCFFE(panel);
    cmb_PrincipalSelectCFFE->setObjectName(QStringLiteral("cmb_PrincipalSelectCFFE"));
    cmb_PrincipalSelect = new TPrincipalSelect(panel);
    cmb_PrincipalSelect->setObjectName(QStringLiteral("cmb_PrincipalSelect"));
    // The two principal boxes share one cell of the layout. Both start hidden and disabled, and
    // resetPrincipalComboxByExchange shows the one that fits the exchange, so at most one is
    // visible and getPrincipal can tell which one counts.
    for (TPrincipalSelect* box : {static_cast<TPrincipalSelect*>(cmb_PrincipalSelectCFFE),
                                  cmb_PrincipalSelect}) {
        box->setFocusPolicy(Qt::ClickFocus);
        box->hide();
        box->setEnabled(false);
        grid->addWidget(box, row, 1, 1, 2);
    }
    lbl_PrincipalType->hide();
    ++row;
    rdb_buy = new QRadioButton(tr_("Buy"), panel);
    rdb_buy->setObjectName(QStringLiteral("rdb_buy"));
    rdb_sell = new QRadioButton(tr_("Sell"), panel);
    rdb_sell->setObjectName(QStringLiteral("rdb_sell"));
    grid->addWidget(rdb_buy, row, 1);
    grid->addWidget(rdb_sell, row++, 2);
    btn_ok = new QPushButton(tr_("OK"), panel);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_cancel = new QPushButton(tr_("Cancel"), panel);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    btn_clear = new QPushButton(tr_("Clear"), panel);
    btn_clear->setObjectName(QStringLiteral("btn_clear"));
    grid->addWidget(btn_ok, row, 1);
    grid->addWidget(btn_cancel, row++, 2);
    grid->addWidget(btn_clear, row++, 1, 1, 2);
    grid->setRowStretch(row, 1);
    AccountEdit->UpdateColor();
    QuantityEditM->UpdateColor();
    connect(btn_ok, &QPushButton::clicked, this, [this] { btn_okClick(); });
    connect(btn_cancel, &QPushButton::clicked, this, [this] { btn_cancelClick(); });
    connect(btn_clear, &QPushButton::clicked, this, [this] { btn_clearClick(); });
    connect(cmb_symbol, &QLineEdit::editingFinished, this, [this] { cmb_symbolExit(); });
    // Key presses arrive at the inner line edits of the price and quantity boxes, so the filter is
    // installed there and not on the boxes around them. eventFilter looks for these same widgets
    // in its path.
    for (QWidget* w : {static_cast<QWidget*>(cmb_symbol), static_cast<QWidget*>(PriceEntryEditP->Edit()),
                       static_cast<QWidget*>(QuantityEditM->Edit()), static_cast<QWidget*>(cmb_Type),
                       static_cast<QWidget*>(edt_refID), static_cast<QWidget*>(AccountEdit)})
        w->installEventFilter(this);
    // clicked answers the user alone; setChecked from showOrderInEntry or clearOrderEntry does not
    // raise it. Those paths get their colour from SetIsActive.
    connect(rdb_buy, &QRadioButton::clicked, this, [this] { changeOrderEntryBGColor(buyColor); });
    connect(rdb_sell, &QRadioButton::clicked, this, [this] { changeOrderEntryBGColor(sellColor); });
    // Only what a symbol can hold is typed into the symbol box.
    connect(AccountEdit, &QLineEdit::editingFinished, this, [this] { AccountEditExit(); });
    resetPrincipalComboxByExchange(principalMarket);
    // An internet client trades its own account: the box shows it and stays locked, unless
    // the login is a master login over several accounts.
    AccountEdit->setText(TGlobalSelection::GetInstance().getValue(10));
    // The account box's enabled state decided here is respected elsewhere: showOrderInEntry,
    // clearOrderEntry and UpdateAccount leave the text of a disabled box alone.
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    AccountEdit->setEnabled(!(profile.Mode == 1 && !profile.GetIsMasterLogin()));
}

void TKx2StrategyEntryFrm::buildDetailPanel(QWidget* panel) {
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(panel);
    bar->setObjectName(QStringLiteral("pnl_MonOrdDetailBtns"));
    bar->setFixedHeight(24);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 2, 0);
    auto* caption = new QLabel(tr_("Strategy order detail"), bar);
    caption->setObjectName(QStringLiteral("lbl_MonOrdDetail"));
    row->addWidget(caption);
    row->addStretch();
    closeBitBtn = new QPushButton(QStringLiteral("\u00D7"), bar);
    closeBitBtn->setObjectName(QStringLiteral("closeBitBtn"));
    closeBitBtn->setFixedSize(20, 20);
    closeBitBtn->setFlat(true);
    row->addWidget(closeBitBtn);
    column->addWidget(bar);
    StrategyOrdDetailGrid = new rt::TTreeGrid(panel);
    StrategyOrdDetailGrid->setObjectName(QStringLiteral("StrategyOrdDetailGrid"));
    StrategyOrdDetailGrid->SetRowSelect(true);
    StrategyOrdDetailGrid->SetRootNode(m_detailRoot.get());
    column->addWidget(StrategyOrdDetailGrid, 1);
    // Collapsed until a watched strategy is opened.
    panel->setFixedHeight(1);
    connect(closeBitBtn, &QPushButton::clicked, this, [this] { closeBitBtnClick(); });
}

void TKx2StrategyEntryFrm::setTextFont(const QFont& font) {
    // A font set in pixels reports no point size and counts as 9; sizes below 6 are raised to 6.
    // Size 11 gives a row height of 20 (19.8 rounded up), titles of size 10 (9.17 rounded up) and
    // a Price column 165 pixels wide.
    const int size = std::max(6, font.pointSize() > 0 ? font.pointSize() : 9);
    auto apply = [&](rt::TTreeGrid* grid, const QStringList& keys, bool editable) {
        grid->setFont(font);
        grid->SetDefaultRowHeight(int(std::ceil(size * 1.8)));
        QVector<rt::TTreeGridColumn> columns;
        QFont title(QStringLiteral("Lucida Console"), int(std::ceil(size * 5.0 / 6.0)), QFont::Bold);
        for (const QString& key : keys) {
            rt::TTreeGridColumn c;
            c.Key = key;
            c.Caption = titleOf(key);
            c.Width = widthOf(key) * size;
            c.TitleFont = title;
            c.Visible = key != QLatin1String("Inviable");
            if (key == QLatin1String("Price") || key == QLatin1String("Qty"))
                c.Alignment = rt::taRightJustify;
            if (key == QLatin1String("ErrColumn"))
                c.Alignment = rt::taCenter;
            // Only the strategy grid gets cell handlers; the other two are for reading. The Group
            // NO. column has none, because its text is the node's caption and not a field of the
            // order.
            if (editable && key != QLatin1String("Group NO.")) {
                // Both lists are read when a cell opens. Type offers exactly the entries of the
                // panel's box, with the user's entitlements applied, and Principal offers what
                // resetPrincipalByExchange last put there for the row's exchange.
                std::function<QStringList()> items;
                if (key == QLatin1String("Type"))
                    items = [this] {
                        QStringList types;
                        for (int i = 0; i < cmb_Type->count(); ++i)
                            types << cmb_Type->itemText(i);
                        return types;
                    };
                else if (key == QLatin1String("Principal"))
                    items = [this] { return m_principalColumnItems; };
                c.Handler = std::make_shared<TStrategyCell>(this, key, items);
            }
            columns << c;
        }
        grid->SetColumns(columns);
    };
    apply(StrategyInfoGrid, strategyKeys(), true);
    apply(StrategyOrdersGrid, kMonitorKeys, false);
    apply(StrategyOrdDetailGrid, detailKeys(), false);
}

// --- warning line ---

void TKx2StrategyEntryFrm::ShowWarning(const QString& text) {
    // An empty text is ignored and leaves the line as it is. prepare relies on this: when it has
    // already told the user in a message box, it returns without an error text and no empty
    // warning appears.
    if (rt::Trim(text).isEmpty())
        return;
    lbl_warning->setText(QStringLiteral("[%1] %2").arg(QStringLiteral("Warning"), text));
    lbl_warning->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    pnl_warning->show();
    // While this is set, the Try and Monitor buttons do nothing. A mouse press in the strategy
    // grid or a cleared tree lifts it through HideWarning, so the user has to turn to the strategy
    // first.
    m_warning = true;
}

void TKx2StrategyEntryFrm::ShowTipInfo(const QString& text) {
    if (rt::Trim(text).isEmpty())
        return;
    lbl_warning->setText(QStringLiteral("[%1] %2").arg(QStringLiteral("Tips"), text));
    lbl_warning->setStyleSheet(QStringLiteral("color: #0050a0; font-weight: bold;"));
    pnl_warning->show();
    // A tip uses the same line but does not block: after a successful Try the strategy can be
    // monitored straight away.
    m_warning = false;
}

void TKx2StrategyEntryFrm::HideWarning() {
    pnl_warning->hide();
    lbl_warning->clear();
    m_warning = false;
}

// isHidden tells whether the line itself was hidden. isVisible would also be false while the
// window around it is not shown.
bool TKx2StrategyEntryFrm::WarningShown() const { return pnl_warning && !pnl_warning->isHidden(); }
QString TKx2StrategyEntryFrm::WarningText() const { return lbl_warning ? lbl_warning->text() : QString(); }

void TKx2StrategyEntryFrm::warn(const QString& text) const {
    KX2MessageDlg(rt::moduleText(text), rt::mtWarning, rt::mbOK, 0);
}

bool TKx2StrategyEntryFrm::confirm(const QString& text) const {
    // Only Yes counts as consent, so closing the box in any other way leaves everything as it was.
    return KX2MessageDlg(text, rt::mtConfirmation, rt::mbYesNo, 0) == rt::mrYes;
}

// --- strategy tree ---

TKx2StrategyEntryFrm::TNode* TKx2StrategyEntryFrm::SelectedNode() const {
    return static_cast<TNode*>(StrategyInfoGrid->Selected());
}

// What is saved, tried and watched is the first top-level node with its subtree. addGroup puts a
// new top-level node in front of the others, so the latest one takes this place.
TKx2StrategyEntryFrm::TNode* TKx2StrategyEntryFrm::TopNode() const {
    return m_root->children.empty() ? nullptr : m_root->children.front().get();
}

void TKx2StrategyEntryFrm::SelectNode(TNode* node) {
    StrategyInfoGrid->SetSelection(node);
    setMenuOptions();
}

void TKx2StrategyEntryFrm::setMenuOptions() {
    if (!strategyPopupMenu)
        return;
    TNode* n = SelectedNode();
    auto show = [this](const char* name, bool on) {
        if (QAction* a = strategyPopupMenu->findChild<QAction*>(QString::fromLatin1(name)))
            a->setVisible(on);
        for (QAction* a : strategyPopupMenu->actions())
            if (a->objectName() == QLatin1String(name))
                a->setVisible(on);
    };
    // A caption of exactly "Order" marks a node that is nothing but an order and takes no
    // children. "OAO-Order" is a group with an order of its own, so it offers both deletions. With
    // nothing selected the three Add entries remain and the deletions are hidden.
    const bool orderNode = n && n->caption == QLatin1String("Order");
    show("FontMenuItem", n != nullptr);
    show("AddOAOGroupMenuItem", !orderNode);
    show("AddOCOGroupMenuItem", !orderNode);
    show("AddOrderMenuItem", !orderNode);
    show("DeleteGroupMenuItem", n && !orderNode);
    show("DeleteOrderMenuItem",
         n && (orderNode || n->order || n->caption.contains(QLatin1String("Order"))));
}

void TKx2StrategyEntryFrm::refreshTree() {
    StrategyInfoGrid->NodesChanged();
    setMenuOptions();
}

void TKx2StrategyEntryFrm::addGroup(const QString& caption) {
    TNode* selected = SelectedNode();
    TNode* node = nullptr;
    // With a selection the new node becomes its last child; without one it goes to the front of
    // the top level. The new node is then selected, so adding an OAO group and then an OCO group
    // nests the second inside the first.
    if (selected) {
        node = selected->add(caption);
    } else {
        auto n = std::make_unique<TNode>();
        n->parent = m_root.get();
        n->caption = caption;
        node = n.get();
        m_root->children.insert(m_root->children.begin(), std::move(n));
    }
    // The cells are made before the grid is told of the change, so the new row has its texts when
    // it is first drawn.
    refreshRow(node);
    refreshTree();
    SelectNode(node);
}

void TKx2StrategyEntryFrm::addOAOGroupActionExecute() { addGroup(QStringLiteral("OAO")); }
void TKx2StrategyEntryFrm::addOCOGroupActionExecute() { addGroup(QStringLiteral("OCO")); }

void TKx2StrategyEntryFrm::addOrderActionExecute() {
    TNode* selected = SelectedNode();
    // Traced for a new OAO group: the first Add Order turns its caption into "OAO-Order", and the
    // second, with the group still selected, finds "Order" in the caption and adds a child node.
    // Without a selection an order node is made at the top level.
    if (!selected || selected->order || selected->caption.contains(QLatin1String("Order"))) {
        addGroup(QStringLiteral("Order"));
        return;
    }
    // A group without an order of its own takes one.
    selected->caption = selected->caption + QStringLiteral("-Order");
    refreshRow(selected);
    refreshTree();
}

void TKx2StrategyEntryFrm::deleteGroupActionExecute() {
    TNode* n = SelectedNode();
    if (!n)
        return;
    // The orders of the whole subtree leave groupOrderList before the nodes go. An order left
    // behind would have no row but would still be checked by prepare.
    std::function<void(TNode*)> dropOrders = [&](TNode* node) {
        for (auto& c : node->children)
            dropOrders(c.get());
        if (node->order) {
            std::erase_if(groupOrderList, [&](const auto& o) { return o.get() == node->order; });
            node->order = nullptr;
        }
    };
    dropOrders(n);
    if (editNode == n || (editNode && !editNode->parent))
        editNode = nullptr;
    // The grid lets go of the node before it is destroyed. A selected node is a row and so has a
    // parent; the root is not shown and cannot be chosen.
    StrategyInfoGrid->SetSelection(nullptr);
    n->parent->remove(n);
    // The node open in the panel may have been anywhere in the removed subtree, so the edit is
    // ended in any case. The OK button would otherwise write into a destroyed node.
    editNode = nullptr;
    refreshTree();
}

void TKx2StrategyEntryFrm::deleteOrderActionExecute() {
    TNode* n = SelectedNode();
    if (!n)
        return;
    // A node that is nothing but an order goes completely. A group keeps its place and its
    // children and loses just its own order.
    if (n->caption == QLatin1String("Order")) {
        deleteGroupActionExecute();
        return;
    }
    if (n->order) {
        std::erase_if(groupOrderList, [&](const auto& o) { return o.get() == n->order; });
        n->order = nullptr;
    }
    // "OAO-Order" goes back to "OAO", so the node is a plain group again and prepare no longer
    // asks for an order to be filled in.
    n->caption = rt::Trim(n->caption.section(u'-', 0, 0));
    refreshRow(n);
    refreshTree();
}

// Rebuilds a row's cells from its order, so the order is the one source of what is shown. Code
// that changes an order calls this and then tells the grid.
void TKx2StrategyEntryFrm::refreshRow(TNode* node) {
    const QStringList keys = strategyKeys();
    node->cells = QStringList();
    for (int i = 0; i < keys.size(); ++i)
        node->cells << QString();
    auto set = [&](const char* key, const QString& text) {
        const int i = int(keys.indexOf(QString::fromLatin1(key)));
        // A column the user is not entitled to is missing from the keys, and its value is quietly
        // left out.
        if (i >= 0)
            node->cells[i] = text;
    };
    const strategy::TGroupOrderInfo* o = node->order;
    // A node without an order keeps its blank cells, which clears the texts of an order just
    // deleted.
    if (!o)
        return;
    // An order given to a plain group shows in its caption: "OCO" becomes "OCO-Order". The test
    // keeps a second refresh from adding the word again.
    if (!node->caption.contains(QLatin1String("Order")))
        node->caption = QStringLiteral("%1-%2").arg(node->caption, QStringLiteral("Order"));
    // The market of a shown order is asked for now, so that its exchange and prices are
    // there when the strategy is tried or watched.
    if (SymbolItem && !o->symbol.isEmpty())
        SymbolItem(o->symbol);
    set("Account", o->account);
    set("Symbol", o->symbol);
    set("ErrColumn", o->IsCompOrder ? QString() : QStringLiteral("E"));
    set("Side", o->orderType == 0   ? tr_("Buy")
                : o->orderType == 1 ? QStringLiteral("   ") + tr_("Sell")
                                    : QString());
    set("Price", rt::Trim(o->aFormula).isEmpty() ? priceText(o->price, engine.settings.precision)
                                                 : o->aFormula);
    set("Qty", QString::number(o->quantity));
    // The stored type is an internal name, so the shown text is looked up through the item data. A
    // type the box does not offer leaves the first entry's text in the cell; the order itself is
    // not changed.
    QString type = cmb_Type->count() ? cmb_Type->itemText(0) : QString();
    for (int i = 0; i < cmb_Type->count(); ++i)
        if (cmb_Type->itemData(i).toString() == o->OrderTypeItem)
            type = cmb_Type->itemText(i);
    set("Type", type);
    set("Principal", strategy::getPrincipalText(o->PrincipalType));
    set("Reference ID", o->RefID);
}

QString TKx2StrategyEntryFrm::StrategyCell(int row, const QString& key) const {
    auto* n = static_cast<TNode*>(StrategyInfoGrid->GetNodeAtRow(row));
    if (!n)
        return QString();
    // The cells keep the order of strategyKeys even when the user has moved the columns on screen,
    // so the index is taken from the keys and not from the grid.
    const int col = int(strategyKeys().indexOf(key));
    return col < 0 ? QString() : n->NodeText(col);
}

void TKx2StrategyEntryFrm::newBtnClick() {
    cmb_strategyType->setCurrentIndex(-1);
    cmb_strategyType->setEditText(QString());
    clearStrategyInfoUI();
}

void TKx2StrategyEntryFrm::clearStrategyInfoUI() {
    // The order matters: the grid drops its selection, then the nodes go, and last the orders the
    // nodes point to. Numbering starts again at 1 for the next strategy.
    StrategyInfoGrid->SetSelection(nullptr);
    m_root->children.clear();
    groupOrderList.clear();
    m_orderKey = 0;
    editNode = nullptr;
    editKey = QStringLiteral("new");
    refreshTree();
    HideWarning();
}

// --- entry panel ---

void TKx2StrategyEntryFrm::StrgyInfoGridDblClick() {
    TNode* n = SelectedNode();
    if (!n)
        return;
    if (n->caption != QLatin1String("Order") && !n->caption.contains(QLatin1String("OAO")) &&
        !n->caption.contains(QLatin1String("OCO")))
        return;
    // A node without an order opens an empty panel. The order object is made only when OK is
    // pressed, so Cancel leaves nothing behind in groupOrderList.
    if (n->order) {
        editKey = n->order->key;
        showOrderInEntry(*n->order);
    } else {
        editKey = QStringLiteral("new");
        clearOrderEntry();
    }
    // From here on the OK button writes to this node. Deleting a group, clearing the tree or
    // editing a cell in the grid resets it.
    editNode = n;
    if (m_showHide == 0)
        handleShowHideBtn(1);
    SetIsActive(true);
}

void TKx2StrategyEntryFrm::showOrderInEntry(const strategy::TGroupOrderInfo& o) {
    cmb_symbol->setText(o.symbol);
    // Lets ReceiveSymbol switch the principal box once for the new symbol's exchange. It is set
    // before subscribeSymbol, because that call can run ReceiveSymbol at once when the symbol
    // already has data.
    syncPrincipal = true;
    subscribeSymbol(o.symbol);
    if (rt::Trim(o.aFormula).isEmpty())
        PriceEntryEditP->SetValue(o.price);
    else
        PriceEntryEditP->SetPolyValue(rt::Trim(o.aFormula));
    QuantityEditM->SetValue(o.quantity);
    // The search goes by the stored name and not by the translated text. A type that is not
    // offered falls back to the first entry, and an empty box stays at -1.
    const int type = cmb_Type->findData(o.OrderTypeItem);
    cmb_Type->setCurrentIndex(cmb_Type->count() ? std::max(0, type) : -1);
    if (cmb_PrincipalSelectCFFE->isVisibleTo(pnl_tmpOrderEntry))
        cmb_PrincipalSelectCFFE->SetValue(o.PrincipalType);
    else if (cmb_PrincipalSelect->isVisibleTo(pnl_tmpOrderEntry))
        cmb_PrincipalSelect->SetValue(o.PrincipalType);
    edt_refID->setText(httpDecodeRef(o.RefID));
    // A locked account box keeps its own account. Setting lastAccount along with the text makes
    // AccountEditExit see no change, so merely opening an order does not publish its account to
    // the other windows.
    if (AccountEdit->isEnabled()) {
        AccountEdit->setText(o.account);
        lastAccount = o.account;
    }
    // In an exclusive pair Qt does not let the checked button be unchecked. The rule is lifted
    // while both are set, so that an order without a side, with type -1, can show both empty.
    rdb_buy->setAutoExclusive(false);
    rdb_sell->setAutoExclusive(false);
    rdb_buy->setChecked(o.orderType == 0);
    rdb_sell->setChecked(o.orderType == 1);
    rdb_buy->setAutoExclusive(true);
    rdb_sell->setAutoExclusive(true);
    SetIsActive(true);
    setPrincipalByAcctType();
}

void TKx2StrategyEntryFrm::clearOrderEntry() {
    cmb_symbol->clear();
    PriceEntryEditP->SetValue(0);
    QuantityEditM->SetValue(0);
    QuantityEditM->SetLotSize(1);
    cmb_Type->setCurrentIndex(-1);
    cmb_PrincipalSelect->SetValue(0);
    cmb_PrincipalSelectCFFE->SetValue(0);
    cmb_PrincipalSelectCFFE->setEnabled(cmb_PrincipalSelectCFFE->isVisibleTo(pnl_tmpOrderEntry));
    edt_refID->clear();
    // A locked account is not cleared, as the user could not type it in again.
    if (AccountEdit->isEnabled())
        AccountEdit->clear();
    rdb_buy->setAutoExclusive(false);
    rdb_sell->setAutoExclusive(false);
    rdb_buy->setChecked(false);
    rdb_sell->setChecked(false);
    rdb_buy->setAutoExclusive(true);
    rdb_sell->setAutoExclusive(true);
    setPrincipalByAcctType();
}

void TKx2StrategyEntryFrm::FillOrder(strategy::TGroupOrderInfo& o) const {
    if (const TUserProfile* profile = TUserProfile::GetInstance())
        o.userId = profile->UserID;
    o.symbol = rt::UpperCase(rt::Trim(cmb_symbol->text()));
    o.account = rt::UpperCase(rt::Trim(AccountEdit->text()));
    // A text that is a formula is kept as text and the old number stays in place. Otherwise the
    // formula is cleared and the number read without its thousands separators: "1,234.5" gives
    // 1234.5, and a text that is no number gives 0.
    const QString price = PriceEntryEditP->PolyValue();
    if (strategy::IsFormulaText(price)) {
        o.aFormula = price;
    } else {
        o.aFormula.clear();
        o.price = rt::StrToFloatDef(QString(price).remove(u','), 0);
    }
    o.quantity = QuantityEditM->Value();
    // With neither button checked the order's side is left as it was, so a new order keeps the
    // value it was created with.
    if (rdb_buy->isChecked())
        o.orderType = 0;
    else if (rdb_sell->isChecked())
        o.orderType = 1;
    const QString type = cmb_Type->currentData().toString();
    o.instruct = type == QLatin1String("FAK")   ? strategy::kInstructFAK
                 : type == QLatin1String("FOK") ? strategy::kInstructFOK
                                                : 0;
    // No choice in the box is stored as Normal, which goes with the instruction 0 set above.
    o.OrderTypeItem = type.isEmpty() ? QStringLiteral("Normal") : type;
    o.PrincipalType = getPrincipal();
    o.RefID = httpDecodeRef(edt_refID->text());
    // Has to come last: completeness is judged from the fields filled in above, and both the error
    // mark in the tree and prepare rely on the result.
    o.checkOrderInfoCom();
}

void TKx2StrategyEntryFrm::btn_okClick() {
    // Without an open row there is no place to store the entry, so the button does nothing, even
    // when the fields are filled.
    if (!editNode)
        return;
    const QString account = rt::Trim(AccountEdit->text());
    const QString symbol = rt::Trim(cmb_symbol->text());
    if (account.isEmpty() && symbol.isEmpty()) {
        // Keep the panel open: an order without account and symbol is nothing to store.
        warn(QStringLiteral("Please input the account and the symbol."));
        return;
    }
    // The formula is checked before any order object is made, so a refusal leaves the tree
    // unchanged and the typed text in the panel.
    if (strategy::IsFormulaText(PriceEntryEditP->PolyValue())) {
        QString error;
        if (!strategy::TStrategyEngine::validFormula(PriceEntryEditP->PolyValue(), error)) {
            warn(error.isEmpty() ? QStringLiteral("Formula is invalid!") : error);
            return;
        }
    }
    // A row that already has an order is changed in place and keeps its key. A new order gets the
    // next number and belongs to groupOrderList; the node only points to it.
    strategy::TGroupOrderInfo* target = editNode->order;
    if (!target) {
        groupOrderList.push_back(std::make_unique<strategy::TGroupOrderInfo>());
        target = groupOrderList.back().get();
        target->key = QString::number(++m_orderKey);
    }
    FillOrder(*target);
    editNode->order = target;
    refreshRow(editNode);
    StrategyInfoGrid->TextsChanged();
    StrategyInfoGrid->NodesChanged();
    // The panel is cut loose from the row, so a second press of OK cannot overwrite the order with
    // the empty fields that clearOrderEntry leaves.
    editNode = nullptr;
    editKey = QStringLiteral("new");
    setMenuOptions();
    clearOrderEntry();
    SetIsActive(false);
}

void TKx2StrategyEntryFrm::btn_cancelClick() {
    editNode = nullptr;
    editKey = QStringLiteral("new");
    clearOrderEntry();
    SetIsActive(false);
}

void TKx2StrategyEntryFrm::btn_clearClick() {
    // Clearing empties the fields but does not end the edit: editNode stays, and a later OK still
    // writes to the same row.
    clearOrderEntry();
    changeOrderEntryBGColor(activeColor);
}

void TKx2StrategyEntryFrm::SetIsActive(bool active) {
    entryActive = active;
    // A chosen side decides the colour before the active state does, so an entry with Buy checked
    // looks the same whether it is active or not. The state shows only while no side is chosen.
    changeOrderEntryBGColor(rdb_buy->isChecked()    ? buyColor
                            : rdb_sell->isChecked() ? sellColor
                            : active                ? activeColor
                                                    : inactiveColor);
}

void TKx2StrategyEntryFrm::changeOrderEntryBGColor(rt::TColor colour) {
    for (QWidget* w : {static_cast<QWidget*>(pnl_tmpOrderEntry)}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, rt::toQColor(colour));
        w->setPalette(palette);
        // A plain child widget does not paint its window colour by itself; without this the new
        // palette colour would not be seen.
        w->setAutoFillBackground(true);
    }
}

// The side and state colours of the panel and the grids' colours, from the user's scheme.
void TKx2StrategyEntryFrm::updateColor() {
    // The client application's scheme comes first and the user's preference fills in when it is
    // empty. Single colours missing from the scheme take the fallback given with each key.
    QString scheme = EntrySettings::clientApp(QStringLiteral("color"));
    if (scheme.isEmpty())
        scheme = EntrySettings::preference(QStringLiteral("Color"));
    const TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    auto colour = [&](const char* key, rt::TColor fallback) {
        return config.GetColorValueDef(scheme, QString::fromLatin1(key), fallback);
    };
    buyColor = colour("coBuyColorBground", rt::TColor(0xFFE0C0));
    sellColor = colour("coSellColorBground", rt::TColor(0xC0C0FF));
    activeColor = colour("GEColor", rt::clBtnFace);
    inactiveColor = colour("coFormInactive", rt::clBtnFace);
    const rt::TColor selBack = colour("coOrdSelectedBground", rt::clHighlight);
    const rt::TColor selText = colour("coSelectedFground", rt::clHighlightText);
    for (rt::TTreeGrid* grid : {StrategyInfoGrid, StrategyOrdersGrid, StrategyOrdDetailGrid}) {
        grid->SetSelectionColors(selBack, selText);
        grid->SetColor(colour("coOrdBkBground", rt::clWindow));
        grid->SetFontColor(colour("coOrdBkFground", rt::clWindowText));
        grid->SetFixedColor(colour("coOrdFixedColor", rt::clBtnFace));
        // Titles in the scheme's title colour: the system's button text is dark on a dark
        // scheme's title ground.
        const rt::TColor title = colour("TitleFontColor", rt::clBtnText);
        for (int i = 0; i < grid->ColCount(); ++i)
            grid->Column(i).TitleFontColor = title;
        grid->update();
        const rt::TColor line = colour("coOrdLineColor", rt::clBtnShadow);
        grid->SetLineColors(line, line);
    }
    // The panel takes the scheme's colours: its labels and side buttons its label colour, so
    // a dark scheme's panel never shows black text.
    const Fennick::TeColorManager& table = *Fennick::TeColorManager::GetInstance();
    for (QLabel* label : pnl_tmpOrderEntry->findChildren<QLabel*>())
        EntrySettings::setTextColour(label, table.LabelFontColor);
    for (QRadioButton* side : {rdb_buy, rdb_sell})
        EntrySettings::setTextColour(side, table.LabelFontColor);
    // Paints the panel again with the colours just read, keeping its current state and side.
    SetIsActive(entryActive);
}

// Tab and Enter walk the panel's fields in their order; the side buttons end the walk.
bool TKx2StrategyEntryFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            const QList<QWidget*> path = {cmb_symbol, PriceEntryEditP->Edit(), QuantityEditM->Edit(),
                                          cmb_Type,   edt_refID,                AccountEdit,
                                          rdb_buy,    rdb_sell};
            const int at = int(path.indexOf(static_cast<QWidget*>(watched)));
            // The path has eight entries, and the last two, the side buttons, are only places to
            // arrive at. A widget that is not in the path gives -1 and is passed on.
            if (at >= 0 && at < path.size() - 2) {
                // An empty symbol does not move the focus on from here; the key goes to the normal
                // handling. For Enter the symbol is resolved before the focus moves, because the
                // key is consumed here and does not reach the line edit.
                if (at == 0) {
                    if (rt::Trim(cmb_symbol->text()).isEmpty())
                        return TFrameKx2Base::eventFilter(watched, event);
                    if (key != Qt::Key_Tab)
                        cmb_symbolExit();
                }
                // Fields that cannot take the focus are passed over: with a locked account box,
                // Enter in the reference field goes straight to the Buy button. Returning true
                // keeps the key from being handled a second time.
                for (int i = at + 1; i < path.size(); ++i)
                    if (path[i]->isVisible() && path[i]->isEnabled() &&
                        path[i]->focusPolicy() != Qt::NoFocus) {
                        path[i]->setFocus(Qt::TabFocusReason);
                        return true;
                    }
            }
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// Captions are copied, but the orders are handed on as the same pointers. Whatever
// SaveStrategyInfo or checkOrder changes in an order is therefore changed in groupOrderList too,
// and the refresh at the end of saveBtnClick shows it.
std::vector<strategy::TEditNode> TKx2StrategyEntryFrm::editTree() const {
    std::function<strategy::TEditNode(const TNode*)> copy = [&](const TNode* n) {
        strategy::TEditNode e{n->caption, n->order, {}};
        for (const auto& c : n->children)
            e.children.push_back(copy(c.get()));
        return e;
    };
    std::vector<strategy::TEditNode> nodes;
    if (const TNode* top = TopNode())
        nodes.push_back(copy(top));
    return nodes;
}

// --- files ---

strategy::TReadContext TKx2StrategyEntryFrm::readContext() const {
    strategy::TReadContext c;
    if (const TUserProfile* profile = TUserProfile::GetInstance())
        c.userId = profile->UserID;
    c.isOwnAccount = [](const QString& account) { return OrderEntryShared::AccountVisible(account); };
    c.selectedAccount = TGlobalSelection::GetInstance().getValue(10);
    return c;
}

void TKx2StrategyEntryFrm::saveBtnClick() {
    const QString name = rt::Trim(cmb_strategyType->currentText());
    if (name.isEmpty()) {
        warn(QStringLiteral("Strategy name should not be null!"));
        return;
    }
    if (name.contains(u' ')) {
        warn(QStringLiteral("Strategy name should not contain blank of space!"));
        return;
    }
    // The name is joined to the strategy folder to make the file's path, so it has to be a plain
    // file name.
    if (!strategy::IsBareName(name)) {
        warn(QStringLiteral("Strategy name should be a file name without a folder!"));
        return;
    }
    const bool known = cmb_strategyType->findText(name) >= 0;
    if (known && !confirm(QStringLiteral(
                     "The file name is already exists,do you want to override it?")))
        return;
    auto info = std::make_unique<strategy::TStrategyInfo>(name);
    // The contract information is put on the orders before they are written; it is what later lets
    // cmb_strategyTypeChange move an order from a contract that has gone.
    stampUnderlyers();
    QString error;
    // No order check is passed here, in contrast to prepare, so a strategy that is still
    // unfinished can be stored and completed later.
    strategy::SaveStrategyInfo(*info, editTree(), false, nullptr, error);
    QDir().mkpath(strategyFolder);
    if (!strategy::SaveStrategyInfoAsFile(strategyFolder, *info, error)) {
        warn(error);
        return;
    }
    info->fileName = QDir(strategyFolder).absoluteFilePath(name + QStringLiteral(".txt"));
    // The entry in memory is replaced only after the file has been written, so a failed write
    // leaves the earlier version in the list.
    std::erase_if(strategyInfoList, [&](const auto& s) { return s->strategyName == name; });
    strategyInfoList.push_back(std::move(info));
    if (!known)
        cmb_strategyType->addItem(name);
    cmb_strategyType->setCurrentIndex(cmb_strategyType->findText(name));
    // The tree now shows what was stored (a formula of numbers alone became its price).
    for (TNode* n = TopNode(); n; n = nullptr) {
        std::function<void(TNode*)> again = [&](TNode* node) {
            refreshRow(node);
            for (auto& c : node->children)
                again(c.get());
        };
        again(n);
    }
    StrategyInfoGrid->TextsChanged();
}

void TKx2StrategyEntryFrm::deleteStrgyBtnClick() {
    const QString name = rt::Trim(cmb_strategyType->currentText());
    const int index = cmb_strategyType->findText(name);
    if (name.isEmpty() || index < 0)
        return;
    if (!confirm(rt::moduleText(QStringLiteral("Delete the strategy \"%1\"?")).arg(name)))
        return;
    // Worked out before the entries are erased from strategyInfoList, because the file name is
    // read from them. An entry without a recorded file falls back to the strategy's name with
    // ".txt".
    QString path = QDir(strategyFolder).absoluteFilePath(name + QStringLiteral(".txt"));
    for (const auto& s : strategyInfoList)
        if (s->strategyName == name && !s->fileName.isEmpty())
            path = s->fileName;  // the file it was loaded from, whatever its name on disk
    cmb_strategyType->removeItem(index);
    cmb_strategyType->setCurrentIndex(-1);
    cmb_strategyType->setEditText(QString());
    clearStrategyInfoUI();
    std::erase_if(strategyInfoList, [&](const auto& s) { return s->strategyName == name; });
    QString error;
    strategy::DeleteStrategyFile(path, error);
}

void TKx2StrategyEntryFrm::recoverBtnClick() {
    // The user is asked once, with all the names that would be replaced, and a No leaves
    // everything untouched. That is why the function passed to RecoverFromFile below answers yes
    // without asking.
    const QStringList conflicts = strategy::RecoverConflicts(defaultFolder, strategyFolder);
    if (!conflicts.isEmpty() &&
        !confirm(rt::moduleText(QStringLiteral("Recover the default strategies and replace %1?"))
                     .arg(conflicts.join(QStringLiteral(", ")))))
        return;
    // The tree and both lists are emptied first and read again from the folder. If the recovery
    // fails they stay empty, and the test of the count below skips the loading.
    clearStrategyInfoUI();
    strategyInfoList.clear();
    cmb_strategyType->clear();
    if (strategy::RecoverFromFile(defaultFolder, strategyFolder, [](const QString&) { return true; })) {
        strategyInfoList = strategy::ReadFiles(strategyFolder, readContext());
        for (const auto& s : strategyInfoList)
            cmb_strategyType->addItem(s->strategyName);
    }
    if (cmb_strategyType->count() > 0) {
        cmb_strategyType->setCurrentIndex(0);
        cmb_strategyTypeChange();
    }
}

void TKx2StrategyEntryFrm::InitialStrategy() {
    strategyInfoList = strategy::InitialStrategy(strategyFolder, defaultFolder, readContext());
    cmb_strategyType->clear();
    for (const auto& s : strategyInfoList)
        cmb_strategyType->addItem(s->strategyName);
    if (cmb_strategyType->count() > 0) {
        cmb_strategyType->setCurrentIndex(0);
        cmb_strategyTypeChange();
    }
}

void TKx2StrategyEntryFrm::printStrategyInfo(const strategy::TStrategyGroupInfo& g, TNode* parent) {
    // The part of the key before the underscore is the row's caption: "OAO_1" gives "OAO". A group
    // whose key has no underscore is skipped together with its children.
    if (!g.key.contains(u'_'))
        return;
    TNode* node = parent->add(rt::Trim(g.key.section(u'_', 0, 0)));
    if (g.orderInfo) {
        // The order is copied, so edits in the tree do not touch the strategy kept in
        // strategyInfoList. Choosing the same name again brings back what was stored.
        groupOrderList.push_back(std::make_unique<strategy::TGroupOrderInfo>());
        strategy::TGroupOrderInfo* o = groupOrderList.back().get();
        o->key = g.orderInfo->key.isEmpty() ? QString::number(m_orderKey + 1) : g.orderInfo->key;
        o->assign(*g.orderInfo);
        o->checkOrderInfoCom();
        // Keeps the counter at the highest number in use: after loading orders with the keys 1 and
        // 4, the next new order gets 5. A key that is not a number counts as 0 and does not move
        // it.
        m_orderKey = std::max(m_orderKey, o->key.toInt());
        node->order = o;
    }
    refreshRow(node);
    for (const auto& c : g.childGroups)
        printStrategyInfo(*c, node);
}

void TKx2StrategyEntryFrm::cmb_strategyTypeChange() {
    // A typed name that matches no loaded strategy leaves the tree as it is, so a strategy can be
    // given a new name for saving without losing its rows.
    const QString name = rt::Trim(cmb_strategyType->currentText());
    for (const auto& s : strategyInfoList) {
        if (s->strategyName != name)
            continue;
        clearStrategyInfoUI();
        m_loading = true;
        printStrategyInfo(*s->rootGroup, m_root.get());
        refreshTree();
        // Orders on a contract that has gone move to the current one.
        std::function<void(TNode*)> roll = [&](TNode* n) {
            if (n->order && !n->order->underlyerInfo.isEmpty())
                subscribeOrderUnderlyer(*n->order, n);
            for (auto& c : n->children)
                roll(c.get());
        };
        // Runs after refreshTree, because the answer finds its node by asking the grid for the
        // row. If the symbol list is already complete, the answer comes during this call.
        roll(m_root.get());
        m_loading = false;
        return;
    }
}

// --- monitoring ---

QString TKx2StrategyEntryFrm::StatusText(int status) {
    switch (status) {
    case strategy::StatusInactive: return QStringLiteral("Inac");
    // Sending is the short state while the service is being asked. It shows as Monitor, since a
    // refusal takes the strategy back there.
    case strategy::StatusMonitor:
    case strategy::StatusSending: return QStringLiteral("Monitor");
    case strategy::StatusSend: return QStringLiteral("Send");
    case strategy::StatusFinal: return QStringLiteral("Final");
    default: return QString();
    }
}

// Called through SaveStrategyInfo for the strategy that prepare is building. It may change the
// order, not just judge it, and a false result must come with a text in error for the warning
// line.
bool TKx2StrategyEntryFrm::checkOrder(strategy::TGroupOrderInfo& o, QString& error) {
    // A shortcut or a prefix typed for the account stands for the account it names.
    QString account = o.account;
    const bool valid = AccountResolution::ResolveAndCheck(account);
    // The resolved account is written back, so the order is sent with the full account and not
    // with the typed shortcut. A blank account leaves the field alone and is refused below.
    if (!account.trimmed().isEmpty())
        o.account = account;
    if (!valid) {
        error = QStringLiteral("Account \"%1\" Invalid.").arg(o.account);
        return false;
    }
    if (!rt::Trim(o.aFormula).isEmpty() && !strategy::TStrategyEngine::validFormula(o.aFormula, error))
        return false;
    return isQtyBelowMax(o, error);
}

// Builds a strategy ready for watching out of the tree, or returns null. The checks run from cheap
// to costly: completeness, the orders one by one, the use of variables, and a dry run on current
// prices. An empty error with a null result means that the user has already been told in a box or
// that there is nothing to prepare.
std::unique_ptr<strategy::TStrategyOrderInfo> TKx2StrategyEntryFrm::prepare(QString& error) {
    for (const auto& o : groupOrderList) {
        if (!o->IsCompOrder) {
            // The row of the order that lacks a field is the one to fill.
            std::function<TNode*(TNode*)> find = [&](TNode* n) -> TNode* {
                if (n->order == o.get())
                    return n;
                for (auto& c : n->children)
                    if (TNode* hit = find(c.get()))
                        return hit;
                return nullptr;
            };
            if (TNode* row = find(m_root.get()))
                SelectNode(row);
            warn(QStringLiteral("Please fill all order first!!"));
            return nullptr;
        }
    }
    // Nodes that were never filled in count as incomplete orders too.
    std::function<bool(const TNode*)> empty = [&](const TNode* n) {
        if ((n->caption.contains(QLatin1String("Order"))) && !n->order)
            return true;
        for (const auto& c : n->children)
            if (empty(c.get()))
                return true;
        return false;
    };
    // An order that was added but never opened has no entry in groupOrderList, so the loop above
    // cannot see it; here it is found by its caption.
    if (TopNode() && empty(TopNode())) {
        warn(QStringLiteral("Please fill all order first!!"));
        return nullptr;
    }
    if (groupOrderList.empty())
        return nullptr;
    auto so = std::make_unique<strategy::TStrategyOrderInfo>();
    so->strategyName = rt::Trim(cmb_strategyType->currentText());
    so->status = strategy::StatusMonitor;
    strategy::TStrategyInfo info(so->strategyName);
    stampUnderlyers();
    QString walkError;
    if (!strategy::SaveStrategyInfo(info, editTree(), true,
                          [this](strategy::TGroupOrderInfo& o, QString& e) { return checkOrder(o, e); },
                          walkError)) {
        error = QStringLiteral("Strategy Order invalid : %1").arg(walkError);
        return nullptr;
    }
    so->TakeTree(info);
    // No parameters means fixed prices: there is no condition to wait for, so the dry run is
    // skipped. The strategy must have at least one group, and the level of each group must be
    // below 4. monitorBtnClick sends such a strategy directly.
    if (so->rootGroup->parameterCounts.isEmpty()) {
        bool ok = !so->groupList.isEmpty();
        for (const strategy::TStrategyGroupInfo* g : so->groupList)
            ok = ok && g->groupLevel < 4;
        if (!ok)
            error = QStringLiteral("The fix price strategy is invalid!");
        return ok ? std::move(so) : nullptr;
    }
    if (!strategy::TStrategyEngine::checkParameterIsValid(*so)) {
        error = QStringLiteral(
            "Variable use not right in combine formulas! Please check the formulas again!");
        return nullptr;
    }
    // The dry run: every price must be there, and the condition must not hold already.
    QStringList missing, symbols;
    // Each symbol is looked up once even if several orders use it. The missing ones are gathered
    // and named together, as in "ABC:NA,DEF:NA", so the user sees all of them at one go.
    for (const strategy::TGroupOrderInfo* o : so->orders()) {
        const QString symbol = o->symbol.trimmed();
        if (symbol.isEmpty() || symbols.contains(symbol))
            continue;
        symbols << symbol;
        TsubItem* item = SymbolItem ? SymbolItem(symbol) : nullptr;
        if (!strategy::TStrategyEngine::IsReady(item))
            missing << symbol + QStringLiteral(":NA");
    }
    if (!missing.isEmpty()) {
        error = missing.join(u',');
        return nullptr;
    }
    for (const QString& symbol : symbols) {
        // The condition is worked out once for each symbol, as if that symbol had just moved. One
        // that holds already is refused, because the orders would go out the moment monitoring
        // begins.
        const strategy::TOutcome out = engine.Evaluate(*so, symbol);
        // The evaluation may have listed orders to send. Nothing is sent in a dry run, so the list
        // is emptied before the next symbol and before the strategy is handed on.
        so->sendList.clear();
        if (!out.error.isEmpty()) {
            error = out.error;
            return nullptr;
        }
        if (out.holds) {
            error = QStringLiteral(
                "The Strategy Order is complete immediately! Please check the formulas again!");
            return nullptr;
        }
        so->strategyInfoText = out.remark;
    }
    return so;
}

void TKx2StrategyEntryFrm::tryBtnClick() {
    // A warning still on display has to be cleared first, so its text is not replaced by the
    // result of another attempt.
    if (m_warning)
        return;
    QString error;
    auto so = prepare(error);
    if (!so) {
        ShowWarning(error);
        return;
    }
    // The prepared strategy is dropped at the end of this method. Try shows what the engine worked
    // out and leaves nothing under watch.
    ShowTipInfo(so->strategyInfoText);
}

std::unique_ptr<TzubOrder> TKx2StrategyEntryFrm::copyOrderInfoToZuborder(
    const strategy::TGroupOrderInfo& o) const {
    auto order = std::make_unique<TzubOrder>();
    order->symbol = o.symbol;
    order->account = o.account;
    order->user = o.userId;
    // The price is divided by the symbol's value 1504: a price of 250 with the value 100 goes out
    // as 2.5. A missing, zero or unreadable value leaves the price as it is, and the small
    // threshold also prevents a division by zero.
    double factor = 0;
    TsubMgr* manager = TsubMgr::last();
    if (TsubItem* live = SymbolItem ? SymbolItem(o.symbol) : nullptr)
        factor = rt::StrToFloatDef(live->getValue(1504).trimmed(), 0);
    order->price = factor > 0.000001 ? o.price / factor : o.price;
    order->price1 = factor > 0.000001 ? o.price1 / factor : o.price1;
    order->qty = o.quantity;
    order->side = o.orderType;
    order->origin = o.PrincipalType;
    order->instruction = int(o.instruct);
    order->flags1 = int(o.instruct1);
    order->orderSource = o.operatorFlag;
    if (!o.algoCommand.isEmpty())
        order->setAlgoCommand(o.algoCommand);
    // The exchange is taken from the symbol's static data first and from the live item only when
    // that gives nothing. If neither knows it, the field stays empty.
    if (TsubItem* statics = manager ? manager->SymbolOfStatic(o.symbol, true) : nullptr)
        order->exchange = statics->getValue(20).trimmed();
    if (order->exchange.isEmpty())
        if (TsubItem* live = SymbolItem ? SymbolItem(o.symbol) : nullptr)
            order->exchange = live->getValue(20).trimmed();
    if (MarketViewSupport::entitled(QStringLiteral("AddOrderSmartQtyChg")))
        order->flags4 |= int(OrderFlags::SmartQtyChange);
    order->userRef = o.RefID;
    return order;
}

namespace {

void markOrder(TzubOrder& order, const QString& mark) {
    order.setSysRefName(QStringLiteral("Original"));
    order.setSysRefValue(QStringLiteral("GroupForm"));
    // An order without a group mark goes out plain, without the flag and with its command
    // unchanged.
    if (mark.isEmpty())
        return;
    // HandleOrderUpdate looks at orders with this flag alone, so a marked order must carry it or
    // its answers would be passed over.
    order.flags1 |= int(OrderFlags::ConditionText);
    // The group mark goes in front of a command the order already has, with a semicolon between
    // them, so neither is lost.
    order.setAlgoCommand(order.algoCommand().isEmpty() ? mark : mark + u';' + order.algoCommand());
}

}  // namespace

void TKx2StrategyEntryFrm::monitorBtnClick() {
    if (m_warning)
        return;
    QString error;
    auto owned = prepare(error);
    if (!owned) {
        ShowWarning(error);
        return;
    }
    // The plain pointer is taken before the ownership moves into strategyOrderList. The object
    // itself stays where it is, so the pointer remains good for the row and the calls below.
    strategy::TStrategyOrderInfo* so = owned.get();
    // These records serve the check alone and are freed at the end of the method. The orders that
    // are really sent are made again in DirectSendOrder or handleSendOrder.
    std::vector<std::unique_ptr<TzubOrder>> records;
    QList<TzubOrder*> list;
    for (const strategy::TGroupOrderInfo* o : so->orders()) {
        records.push_back(copyOrderInfoToZuborder(*o));
        list << records.back().get();
    }
    // A refusal here leaves no trace: the strategy has no number and no row yet, and it is freed
    // on return.
    if (OnCheckStrategyOrders && !OnCheckStrategyOrders(list))
        return;
    so->key = QString::number(++m_strategyOrderKey);
    strategyOrderList.push_back(std::move(owned));
    TNode* row = m_monitorRoot->add(so->key);
    row->watched = so;
    // The row is shown before the strategy is evaluated, because the evaluation can open a message
    // box and the user should see which strategy it is about. The refresh at the end shows the
    // state reached.
    refreshMonitor();
    if (so->rootGroup->parameterCounts.isEmpty())
        DirectSendOrder(*so);
    else
        watch(*so, true);
    refreshMonitor();
}

// Sends the orders of a fixed-price strategy without waiting for a condition. Nothing is entered
// in sendOAOIDList, so HandleOrderUpdate does not move such a strategy on from Send.
bool TKx2StrategyEntryFrm::DirectSendOrder(strategy::TStrategyOrderInfo& so) {
    const QList<strategy::TGroupMarkedOrder> marked = strategy::DirectSendList(*so.rootGroup);
    std::vector<std::unique_ptr<TzubOrder>> records;
    QList<TzubOrder*> list;
    for (const strategy::TGroupMarkedOrder& m : marked) {
        records.push_back(copyOrderInfoToZuborder(*m.order));
        markOrder(*records.back(), m.mark);
        list << records.back().get();
    }
    if (list.isEmpty() || !OnSendStrategyOrders || !OnSendStrategyOrders(list))
        return false;
    // Reached only after the service has taken the whole list; the status and the order marks are
    // left alone when it refuses.
    so.status = strategy::StatusSend;
    for (strategy::TGroupOrderInfo* o : so.orders())
        o->status = 2;
    return true;
}

void TKx2StrategyEntryFrm::watch(strategy::TStrategyOrderInfo& so, bool immediate) {
    // Only an inactive or monitored strategy can be taken under watch. Callers coming from another
    // state, such as reMonitorOrder, have to set the status first.
    if (so.status != strategy::StatusInactive && so.status != strategy::StatusMonitor)
        return;
    QStringList evaluated;
    for (const strategy::TGroupOrderInfo* o : so.orders()) {
        const QString symbol = o->symbol.trimmed();
        if (symbol.isEmpty())
            continue;
        TsubItem* item = SymbolItem ? SymbolItem(symbol) : nullptr;
        if (!item)
            continue;
        // The slot is a reference into the map, so assigning to it stores the item. When a
        // symbol's item has changed, the callback moves from the old one to the new, and an item
        // already in place is not registered a second time.
        TsubItem*& slot = monitorSymbolList[symbol];
        if (slot && slot != item)
            slot->DeleteOnData(this, &TKx2StrategyEntryFrm::OnSymbolPriceUpdate);
        if (slot != item) {
            slot = item;
            item->AddOnData(this, &TKx2StrategyEntryFrm::OnSymbolPriceUpdate);
        }
        // Counted once for each order and not for each symbol: a strategy with two orders on one
        // symbol adds 2, and stopWatching takes the same 2 off again.
        ++monitorSymbolCount[symbol];
        // An immediate evaluation needs a price and an open market, and it is done once for each
        // symbol even when several orders share it. Otherwise the next price update does the work.
        if (immediate && strategy::TStrategyEngine::IsReady(item) && !evaluated.contains(symbol) &&
            CheckPriceInfo(item)) {
            evaluated << symbol;
            evaluate(so, symbol, true);
        }
    }
}

// Mirrors watch. Two strategies with one order each on a symbol give a count of 2; stopping the
// first leaves 1 and the callback stays for the other.
void TKx2StrategyEntryFrm::stopWatching(strategy::TStrategyOrderInfo& so) {
    for (const strategy::TGroupOrderInfo* o : so.orders()) {
        const QString symbol = o->symbol.trimmed();
        if (symbol.isEmpty())
            continue;
        if (--monitorSymbolCount[symbol] > 0)
            continue;
        monitorSymbolCount.erase(symbol);
        const auto it = monitorSymbolList.find(symbol);
        if (it != monitorSymbolList.end()) {
            if (it->second)
                it->second->DeleteOnData(this, &TKx2StrategyEntryFrm::OnSymbolPriceUpdate);
            monitorSymbolList.erase(it);
        }
    }
}

void TKx2StrategyEntryFrm::OnSymbolPriceUpdate(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || item->key.trimmed().isEmpty())
        return;
    if (engine.settings.logPerformance) {
        const qint64 now = counterNow();
        zubLogMsg(QStringLiteral("===performance testing[CounterLog]==symbol: %1; UI receiveTime: %2; "
                                 "UI recCPUSnd: %3; StrgEntry receiveTime: %4; CPUFre: %5; "
                                 "StrgEntry CUPSeconds: %6")
                      .arg(item->key)
                      .arg(item->receiveCounter)
                      .arg(counterSeconds(item->receiveCounter))
                      .arg(now)
                      .arg(kCounterFrequency)
                      .arg(counterSeconds(now)),
                  zubLogDump);
        zubLogMsg(QStringLiteral("===performance testing==symbol update: %1").arg(item->key),
                  zubLogDump);
    }
    // A market that is not trading is not acted on.
    if (!CheckPriceInfo(item))
        return;
    m_lastUpdate = item;
    // A strategy deleted by a modal box raised on the way must not be touched again.
    QList<strategy::TStrategyOrderInfo*> watched;
    // The pointers are copied first, since the list itself may change while the loop runs. Each
    // one is then looked up again in strategyOrderList before use; the comparison is by address,
    // so a freed strategy is not touched.
    for (const auto& so : strategyOrderList)
        watched << so.get();
    // The loop has no early exit, so BeginUpdate is matched by EndUpdate after all the strategies
    // have had this price.
    engine.BeginUpdate();
    for (strategy::TStrategyOrderInfo* so : watched) {
        const bool alive = std::any_of(strategyOrderList.begin(), strategyOrderList.end(),
                                       [so](const auto& s) { return s.get() == so; });
        if (alive)
            evaluate(*so, item->key, true);
    }
    engine.EndUpdate();
}

// Takes a strategy from Monitor through Sending to Send when its condition holds, and back to
// Monitor when the orders are refused. An inactive strategy that still gets prices is worked out
// too, so its info text moves on, but it is not sent.
void TKx2StrategyEntryFrm::evaluate(strategy::TStrategyOrderInfo& so, const QString& symbol, bool live) {
    // Asking the service can let further price updates in before it answers. The Sending state
    // turns them away here, so the same orders do not go out twice.
    if (so.status == strategy::StatusFinal || so.status == strategy::StatusSending)
        return;
    // Nothing is worked out while the orders are in the market. The change is only noted, and
    // reMonitorOrder uses the note to decide whether to evaluate at once.
    if (so.status == strategy::StatusSend) {
        so.priceChangedWhileSent = true;
        return;
    }
    const strategy::TOutcome out = engine.Evaluate(so, symbol);
    if (out.holds) {
        if (live && so.status == strategy::StatusMonitor) {
            so.status = strategy::StatusSending;
            if (handleSendOrder(so)) {
                so.status = strategy::StatusSend;
                // Makes the next refreshMonitor rebuild the open detail, which then shows the
                // prices that were sent beside the formulas.
                so.detailChanged = true;
                for (strategy::TGroupOrderInfo* o : so.sendList)
                    o->status = 2;
            } else {
                // A refused send leaves the strategy under watch, so a later price update on which
                // the condition holds tries again.
                so.status = strategy::StatusMonitor;
            }
        }
        // The list holds pointers to the orders of this one evaluation. Both branches empty it, so
        // nothing from an earlier price is sent with a later one.
        so.sendList.clear();
        so.strategyInfoText.clear();
    } else {
        so.sendList.clear();
        if (!out.error.isEmpty()) {
            // One message per fault: the strategy waits, inactive, until the user acts.
            zubLogMsg(out.error, zubLogError);
            // The strategy is set inactive and the row refreshed before the box opens. The box is
            // modal and lets other events run, the deletion of this strategy among them, which is
            // why the method returns right after it.
            so.status = strategy::StatusInactive;
            so.strategyInfoText = out.error;
            if (live)
                refreshMonitor();
            warn(out.error);
            return;
        }
        // An evaluation without a remark keeps the text shown before.
        if (!out.remark.isEmpty())
            so.strategyInfoText = out.remark;
    }
    if (live)
        refreshMonitor();
}

bool TKx2StrategyEntryFrm::handleSendOrder(strategy::TStrategyOrderInfo& so) {
    // Without triggered orders there is nothing to send, and a strategy without parameters goes
    // the way of DirectSendOrder instead.
    if (so.sendList.isEmpty() || so.rootGroup->parameterCounts.isEmpty())
        return false;
    // The id goes into the marks of all the orders sent here and is the key under which
    // HandleOrderUpdate later finds this strategy.
    const QString groupId = strategy::GetGroupId();
    const QList<strategy::TGroupMarkedOrder> marked =
        strategy::TriggeredSendList(so, groupId, engine.settings.bestTrigger);
    std::vector<std::unique_ptr<TzubOrder>> records;
    QList<TzubOrder*> list;
    for (const strategy::TGroupMarkedOrder& m : marked) {
        records.push_back(copyOrderInfoToZuborder(*m.order));
        markOrder(*records.back(), m.mark);
        list << records.back().get();
    }
    if (list.isEmpty() || !OnSendStrategyOrders)
        return false;
    // The computed prices pass the service's checks before anything goes out.
    if (OnCheckStrategyOrders && !OnCheckStrategyOrders(list))
        return false;
    // Writes a timing line only when performance logging is on. The word before the seconds is
    // picked by the first two letters of the label: "StartTOSend" gives startToSend and "Send"
    // gives send.
    auto counterLine = [&](const char* what, const char* field) {
        if (!engine.settings.logPerformance)
            return;
        const qint64 now = counterNow();
        zubLogMsg(QStringLiteral("===performance testing[CounterLog]==%1 groupID: %2; StrgEntry %3: "
                                 "%4; CPUFre: %5; %6 CUPSeconds: %7")
                      .arg(QLatin1String(what), groupId, QLatin1String(field))
                      .arg(now)
                      .arg(kCounterFrequency)
                      .arg(QLatin1String(what[0] == 'S' && what[1] == 't' ? "startToSend" : "send"))
                      .arg(counterSeconds(now)),
                  zubLogDump);
    };
    counterLine("StartTOSend", "startToSendTime");
    if (!OnSendStrategyOrders(list))
        return false;
    counterLine("Send", "sendTime");
    if (engine.settings.logPerformance)
        zubLogMsg(QStringLiteral("===performance testing==send strategy order, groupID: %1").arg(groupId),
                  zubLogDump);
    // The id is entered once the service has taken the orders, so a refused send leaves no entry
    // behind. The map does not own the strategy; removeStrategyOrder erases its entries before the
    // strategy is freed.
    so.groupId = groupId;
    sendOAOIDList[groupId] = &so;
    return true;
}

void TKx2StrategyEntryFrm::HandleOrderUpdate(const TzubOrder& order) {
    if (!(quint32(order.flags1) & OrderFlags::ConditionText))
        return;
    QString groupId;
    int sequence = 0;
    // Only the first order of a group speaks for the strategy. Answers to the others, and orders
    // whose command carries no group mark, are passed over.
    if (!strategy::ParseGroupMark(order.algoCommand(), groupId, sequence) || sequence != 1)
        return;
    const auto it = sendOAOIDList.find(groupId);
    if (it == sendOAOIDList.end())
        return;
    strategy::TStrategyOrderInfo* so = it->second;
    // Status 3 ends the watch and makes the strategy Final. Status 4 with nothing filled puts it
    // back under watch, and a negative status makes it inactive with the error code as its text.
    // Anything else, such as status 4 after a partial fill, changes nothing.
    if (order.status == 3) {
        stopWatching(*so);
        so->status = strategy::StatusFinal;
        refreshMonitor();
    } else if (order.status == 4 && order.fillQty == 0) {
        // The old id goes before the strategy is watched again, because the new watch may send at
        // once and enter a new id.
        sendOAOIDList.erase(it);
        reMonitorOrder(*so);
    } else if (order.status < 0) {
        // A refused first order will not run the group: say why and send nothing more.
        sendOAOIDList.erase(it);
        // The watch ends here, so no further price reaches this strategy and the text with the
        // error code stays in its row until the user acts.
        stopWatching(*so);
        so->status = strategy::StatusInactive;
        so->strategyInfoText = QStringLiteral("Rejected (%1)").arg(order.errorCode);
        refreshMonitor();
    }
}

void TKx2StrategyEntryFrm::reMonitorOrder(strategy::TStrategyOrderInfo& so) {
    // Set before watch is called further down, which turns away a strategy still marked as sent.
    so.status = strategy::StatusMonitor;
    so.detailChanged = true;
    for (strategy::TStrategyGroupInfo* g : so.groupList)
        if (g->orderInfo) {
            // Back from 2, the mark of a sent order, so the detail shows the formula alone again.
            g->orderInfo->status = 1;
            g->orderInfo->price = 0;
        }
    so.strategyInfoText.clear();
    refreshMonitor();
    // The note is read before it is reset. If the price moved while the orders were out, the
    // strategy is evaluated at once; otherwise it waits for the next update, since the same price
    // would only send the same orders again.
    const bool moved = so.priceChangedWhileSent;
    so.priceChangedWhileSent = false;
    // The counts from the first watch are still in place. Taking them off before watch adds them
    // again keeps them from growing with each round.
    stopWatching(so);
    watch(so, moved);
}

void TKx2StrategyEntryFrm::inactBtnClick() {
    auto* row = static_cast<TNode*>(StrategyOrdersGrid->Selected());
    if (!row || !row->watched)
        return;
    if (row->watched->status == strategy::StatusMonitor || row->watched->status == strategy::StatusSending) {
        // Only the status changes. The price callbacks stay, and evaluate holds back the sending
        // because the status is no longer Monitor.
        row->watched->status = strategy::StatusInactive;
        refreshMonitor();
    }
}

void TKx2StrategyEntryFrm::actBtnClick() {
    auto* row = static_cast<TNode*>(StrategyOrdersGrid->Selected());
    if (!row || !row->watched)
        return;
    strategy::TStrategyOrderInfo* so = row->watched;
    if (so->status == strategy::StatusMonitor || so->status == strategy::StatusSend || so->status == strategy::StatusFinal)
        return;
    so->status = strategy::StatusMonitor;
    refreshMonitor();
    // Making a strategy inactive leaves its callbacks and counts in place, so they are taken off
    // before watch adds them again. The immediate evaluation tries the current price without
    // waiting for the next change.
    stopWatching(*so);
    watch(*so, true);
    refreshMonitor();
}

void TKx2StrategyEntryFrm::removeStrategyOrder(strategy::TStrategyOrderInfo* so) {
    // From here on each place that holds a plain pointer to the strategy lets go of it: the group
    // ids, the remembered selection, the detail tree, the price callbacks and the row. The
    // strategy itself is freed in the last line.
    std::erase_if(sendOAOIDList, [so](const auto& e) { return e.second == so; });
    if (m_monitorSelected && m_monitorSelected->watched == so)
        m_monitorSelected = nullptr;
    closeBitBtnClick();
    // A Final strategy had its watch ended by HandleOrderUpdate, and one sent directly, which has
    // no group id, was never watched. Stopping those would take counts away from other strategies
    // on the same symbols.
    if (so->status != strategy::StatusFinal && so->status != strategy::StatusSend)
        stopWatching(*so);
    else if (so->status == strategy::StatusSend && !so->groupId.isEmpty())
        stopWatching(*so);
    for (auto it = m_monitorRoot->children.begin(); it != m_monitorRoot->children.end(); ++it)
        if ((*it)->watched == so) {
            // The erase invalidates the iterator, so the loop ends at once; a strategy has a
            // single row.
            m_monitorRoot->children.erase(it);
            break;
        }
    std::erase_if(strategyOrderList, [so](const auto& s) { return s.get() == so; });
}

void TKx2StrategyEntryFrm::deleteOrdBtnClick() {
    auto* row = static_cast<TNode*>(StrategyOrdersGrid->Selected());
    if (!row || !row->watched)
        return;
    // The grid forgets the row before removeStrategyOrder destroys it. Numbering starts again at 1
    // when the last strategy has gone.
    StrategyOrdersGrid->SetSelection(nullptr);
    removeStrategyOrder(row->watched);
    if (strategyOrderList.empty())
        m_strategyOrderKey = 0;
    refreshMonitor();
}

void TKx2StrategyEntryFrm::clearallBtnClick() {
    StrategyOrdersGrid->SetSelection(nullptr);
    // Each call erases the strategy it is given, so the list gets shorter by one each time and the
    // loop comes to an end.
    while (!strategyOrderList.empty())
        removeStrategyOrder(strategyOrderList.front().get());
    m_strategyOrderKey = 0;
    refreshMonitor();
}

void TKx2StrategyEntryFrm::refreshMonitor() {
    for (auto& row : m_monitorRoot->children) {
        // Rows get their strategy in monitorBtnClick before the first refresh, so the pointer can
        // be used here without a test.
        const strategy::TStrategyOrderInfo* so = row->watched;
        row->cells = QStringList{QString(), so->key, so->strategyName, StatusText(so->status),
                                 so->strategyInfoText};
        updateStrgOrdInStrategyGrid(*row->watched);
    }
    StrategyOrdersGrid->NodesChanged();
    StrategyOrdersGrid->viewport()->update();
}

int TKx2StrategyEntryFrm::MonitorRowCount() const { return int(m_monitorRoot->children.size()); }

strategy::TStrategyOrderInfo* TKx2StrategyEntryFrm::MonitorOrder(int row) const {
    // A row past the end gives null, and MonitorCell below gives an empty text in the same case.
    return row < MonitorRowCount() ? m_monitorRoot->children[size_t(row)]->watched : nullptr;
}

QString TKx2StrategyEntryFrm::MonitorCell(int row, const QString& key) const {
    if (row >= MonitorRowCount())
        return QString();
    const int col = int(kMonitorKeys.indexOf(key));
    return m_monitorRoot->children[size_t(row)]->NodeText(col);
}

// --- editing in the tree ---


void TKx2StrategyEntryFrm::changeFontActionExecute() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, StrategyInfoGrid->font(), this);
    if (ok)
        setTextFont(font);
}

void TKx2StrategyEntryFrm::StrgyInfoGridSelectCell(int col, int row) {
    auto* node = static_cast<TNode*>(StrategyInfoGrid->GetNodeAtRow(row));
    // The menu follows the row that becomes current.
    QMetaObject::invokeMethod(this, [this] { setMenuOptions(); }, Qt::QueuedConnection);
    if (!node || !node->order || col < 0 || col >= StrategyInfoGrid->ColCount())
        return;
    // Taken from the grid's column and not from strategyKeys, because the number is the position
    // on screen and the user may have moved the columns.
    const QString key = StrategyInfoGrid->Column(col).Key;
    if (key != QLatin1String("Principal") && key != QLatin1String("Symbol") &&
        key != QLatin1String("Account"))
        return;
    // The choices of the Principal column depend on the exchange of the row's symbol, so they are
    // prepared as soon as one of these cells is entered, before a list can open. An unknown
    // exchange uses the default market.
    const QString exchange = exchangeOf(node->order->symbol);
    resetPrincipalByExchange(exchange.isEmpty() ? defaultMarket : exchange);
}

QString TKx2StrategyEntryFrm::exchangeOf(const QString& symbol) const {
    if (symbol.trimmed().isEmpty())
        return QString();
    TsubItem* live = SymbolItem ? SymbolItem(symbol.trimmed()) : nullptr;
    // Only the part before the first underscore is the exchange: "AB_C" gives "AB". The principal
    // lists are searched by that bare name. A symbol without an item gives an empty text, and
    // callers then take a default market.
    return live ? live->getValue(20).section(u'_', 0, 0).trimmed() : QString();
}

QWidget* TKx2StrategyEntryFrm::OpenStrategyCell(int row, const QString& key) {
    // The column where it is shown now: the user may have moved it.
    int col = -1;
    for (int c = 0; c < StrategyInfoGrid->ColCount(); ++c)
        if (StrategyInfoGrid->Column(c).Key == key)
            col = c;
    if (col < 0 || !StrategyInfoGrid->GetNodeAtRow(row) || !StrategyInfoGrid->EditCell(col, row))
        return nullptr;
    return StrategyInfoGrid->InplaceEditor();
}

// Checks one typed cell and stores the result. The text is trimmed and set in capitals, the lambda
// below changes the field in question and returns the accepted text, and insertIntoRow then stores
// the whole order. A value that is refused is reported and clears its field instead of leaving the
// old one standing.
void TKx2StrategyEntryFrm::StrgyInfoGridValidNodeData(TNode* node, const QString& key,
                                                      QString& text) {
    if (!node || key == QLatin1String("Group NO.") || key == QLatin1String("ErrColumn"))
        return;
    const QString t = rt::Trim(text).toUpper();
    // The edit is applied to a copy: the row's order, or a new one from the panel.
    strategy::TGroupOrderInfo edited;
    // A row without an order starts from whatever the entry panel holds, so typing a symbol into
    // such a row also brings along the account, price and quantity set there.
    if (node->order) {
        edited.assign(*node->order);
        edited.key = node->order->key;
    } else {
        edited.key = QStringLiteral("new");
        FillOrder(edited);
    }
    // A return inside leaves only this lambda. The store at the end of the method therefore runs
    // in every case, also after a refused value.
    const QString cellText = [&]() -> QString {
        if (key == QLatin1String("Account")) {
            if (t.isEmpty()) {
                edited.account.clear();
                return QString();
            }
            QString account = t;
            // On success the account has been replaced by the one the typed shortcut stands for,
            // and the principal is worked out again, since it depends on the kind of account and
            // on the exchange.
            if (AccountResolution::ResolveAndCheck(account)) {
                edited.account = account;
                const QString exchange = exchangeOf(edited.symbol);
                edited.PrincipalType = getPrincipalByAcctType(
                    account, exchange.isEmpty() ? defaultMarket : exchange);
                return account;
            }
            warn(QStringLiteral("Account \"%1\" Invalid.").arg(t));
            edited.account.clear();
            return QString();
        }
        if (key == QLatin1String("Symbol")) {
            QString symbol = ::GetValidSymbol(t);
            if (TConvertSymbolMgr* converter = TConvertSymbolMgr::SymbolMapCtrl())
                symbol = converter->GetSymbol(symbol);
            // The symbol is also taken up by the entry panel's subscription, which asks for its
            // data and sets the panel's lot size and price steps.
            subscribeSymbol(symbol);
            // The principal is worked out again only when the symbol goes to another exchange. A
            // choice made by hand survives a change to another symbol of the same exchange.
            const QString before = exchangeOf(edited.symbol), after = exchangeOf(symbol);
            if (edited.symbol != symbol && before != after)
                edited.PrincipalType = getPrincipalByAcctType(
                    edited.account, after.isEmpty() ? defaultMarket : after);
            edited.symbol = symbol;
            return symbol;
        }
        if (key == QLatin1String("Side")) {
            if (t.isEmpty()) {
                // -1 means that no side is given, and neither Buy nor Sell is shown for it.
                edited.orderType = -1;
                return QString();
            }
            // Any text beginning with B is taken as Buy, so "b" and "buy" both do, and so does the
            // word in the user's language. The typed text is already in capitals, hence the
            // capitals for the translation.
            if (t.startsWith(u'B') || t == tr_("Buy").toUpper()) {
                edited.orderType = 0;
                return tr_("Buy");
            }
            if (t.startsWith(u'S') || t == tr_("Sell").toUpper()) {
                edited.orderType = 1;
                return tr_("Sell");
            }
            warn(QStringLiteral("Input invalid: side is only Buy or Sell"));
            edited.orderType = -1;
            return QString();
        }
        if (key == QLatin1String("Price")) {
            if (t.isEmpty()) {
                edited.aFormula.clear();
                edited.price = 0;
                return QStringLiteral("0");
            }
            // Three steps: first the characters, then, if the text is a formula, its structure,
            // and last the plain number. A formula sets the price to 0, and a number clears the
            // formula, so the row shows one or the other.
            if (!strategy::validExpression(t)) {
                warn(QStringLiteral(
                         "The formula \"%1\" contains illegal character! Please check it again!")
                         .arg(t));
                edited.aFormula.clear();
                edited.price = 0;
                return QString();
            }
            if (strategy::IsFormulaText(t)) {
                edited.price = 0;
                QString error;
                if (strategy::TStrategyEngine::validFormula(t, error)) {
                    edited.aFormula = t;
                    return t;
                }
                warn(error.isEmpty() ? QStringLiteral("Formula is invalid!") : error);
                edited.aFormula.clear();
                return QString();
            }
            edited.aFormula.clear();
            // "1,234.5" is stored as 1234.5. The empty text returned below is not what the cell
            // ends up with, because refreshRow draws it from the stored price.
            edited.price = rt::StrToFloatDef(QString(t).remove(u','), 0);
            return QString();
        }
        if (key == QLatin1String("Qty")) {
            if (t.isEmpty()) {
                edited.quantity = 0;
                return QStringLiteral("0");
            }
            if (!strategy::ValidQty(t)) {
                warn(QStringLiteral("The Order Qty should be integer!"));
                edited.quantity = 0;
                return QStringLiteral("0");
            }
            const qint64 q = rt::StrToInt64Def(QString(t).remove(u','), 0);
            // The number is read in 64 bits and then brought into the range of an int: 3000000000
            // becomes 2147483647. With the rounding preference on and a known limit of 1000, an
            // entry of 1500 becomes 1000.
            qint64 kept = std::clamp<qint64>(q, 0, std::numeric_limits<int>::max());
            if (autoRoundDownMaxQty && m_maxQty > 0 && kept > m_maxQty)
                kept = m_maxQty;
            edited.quantity = int(kept);
            return QString::number(edited.quantity);
        }
        if (key == QLatin1String("Type")) {
            if (t.isEmpty()) {
                edited.OrderTypeItem.clear();
                return QString();
            }
            // Both the shown text and the internal name are accepted, whatever their case. The
            // instruction is set together with the name, because orders are sent by the
            // instruction while the row shows the name.
            for (int i = 0; i < cmb_Type->count(); ++i)
                if (cmb_Type->itemText(i).compare(t, Qt::CaseInsensitive) == 0 ||
                    cmb_Type->itemData(i).toString().compare(t, Qt::CaseInsensitive) == 0) {
                    edited.OrderTypeItem = cmb_Type->itemData(i).toString();
                    edited.instruct = edited.OrderTypeItem == QLatin1String("FAK")   ? strategy::kInstructFAK
                                      : edited.OrderTypeItem == QLatin1String("FOK") ? strategy::kInstructFOK
                                                                                     : 0;
                    return cmb_Type->itemText(i);
                }
            edited.instruct = 0;
            edited.OrderTypeItem.clear();
            return QString();
        }
        if (key == QLatin1String("Principal")) {
            edited.PrincipalType = strategy::getPrincipalByText(t);
            return strategy::getPrincipalText(edited.PrincipalType);
        }
        if (key == QLatin1String("Reference ID")) {
            edited.RefID = t;
            return edited.RefID;
        }
        return t;
    }();
    text = cellText;
    // Completeness is judged on the changed copy before it is stored.
    edited.checkOrderInfoCom();
    insertIntoRow(node, edited);
}

// Stores an order for a row of the tree: into the row's own order, or as a new order of
// groupOrderList for a row that had none; the row shows it as stored.
void TKx2StrategyEntryFrm::insertIntoRow(TNode* node, strategy::TGroupOrderInfo& filled) {
    strategy::TGroupOrderInfo* target = node->order;
    if (!target) {
        groupOrderList.push_back(std::make_unique<strategy::TGroupOrderInfo>());
        target = groupOrderList.back().get();
        // An order without a real key, one marked "new" or blank, gets the next number; another
        // key is kept.
        target->key = filled.key.isEmpty() || filled.key == QLatin1String("new")
                          ? QString::number(++m_orderKey)
                          : filled.key;
    }
    // The key belongs to the row and not to the values typed in. It is saved across assign and put
    // back, so an edited order keeps its identity.
    const QString key = target->key;
    target->assign(filled);
    target->key = key;
    target->checkOrderInfoCom();
    // Set before the refresh, because refreshRow reads the texts from the node's order.
    node->order = target;
    refreshRow(node);
    StrategyInfoGrid->NodesChanged();
    StrategyInfoGrid->TextsChanged();
    // An edit in the tree ends an edit of the row that the panel had open.
    editNode = nullptr;
    editKey = QStringLiteral("new");
    setMenuOptions();
    if (m_loading && !target->underlyerInfo.isEmpty())
        subscribeOrderUnderlyer(*target, node);
}

// --- entry panel: symbol, account, principal ---

void TKx2StrategyEntryFrm::cmb_symbolExit() {
    const QString typed = rt::Trim(cmb_symbol->text());
    // Clearing the box sets the lot size back to 1, and the empty symbol is not passed on to the
    // other windows.
    if (typed.isEmpty()) {
        QuantityEditM->SetLotSize(1);
        return;
    }
    QString symbol = ::GetValidSymbol(typed.toUpper());
    if (TConvertSymbolMgr* converter = TConvertSymbolMgr::SymbolMapCtrl())
        symbol = converter->GetSymbol(symbol);
    // Set before the subscription, as ReceiveSymbol may run inside it and switches the principal
    // box only while this is on.
    syncPrincipal = true;
    subscribeSymbol(symbol);
    if (cmb_symbol->text() != symbol)
        cmb_symbol->setText(symbol);
    // Published last, when the box already shows the final symbol. If the notice comes back to
    // this frame, UpdateAutoSymbol finds the same text and stops there.
    TGlobalSelection::GetInstance().setValue(4006, symbol);
}

void TKx2StrategyEntryFrm::UpdateAutoSymbol(const QString& symbol) {
    if (!syncSymbol || !cmb_symbol->isVisible() || !cmb_symbol->isEnabled())
        return;
    // Setting the text does not count as an edit by the user, so the steps that follow an entry
    // are run by an explicit call.
    if (!symbol.isEmpty() && symbol != rt::Trim(cmb_symbol->text())) {
        cmb_symbol->setText(symbol);
        cmb_symbolExit();
    }
}

void TKx2StrategyEntryFrm::CopyOrder(const TzubOrder& order) {
    // With the panel closed a copied order is ignored altogether, in the grid as well. With it
    // open, the symbol goes into the box and into the current grid row, except for row 0.
    if (pnl_tmpOrderEntry->isHidden())
        return;
    cmb_symbol->setText(order.symbol);
    if (cmb_symbol->isVisible() && cmb_symbol->isEnabled())
        cmb_symbol->setFocus();
    const int lastRow = StrategyInfoGrid->RowCount() - 1;
    const int row = StrategyInfoGrid->Row();
    if (row > 0 && row <= lastRow && !order.symbol.trimmed().isEmpty())
        copySymbolToGridRow(order.symbol.trimmed(), row);
}

void TKx2StrategyEntryFrm::copySymbolToGridRow(const QString& symbol, int row) {
    auto* node = static_cast<TNode*>(StrategyInfoGrid->GetNodeAtRow(row));
    if (!node)
        return;
    // A row with an order gets the new symbol and keeps its account, side, price and quantity. The
    // move to a current contract in subscribeOrderUnderlyer depends on that.
    if (node->order) {
        node->order->symbol = symbol;
        node->order->checkOrderInfoCom();
        refreshRow(node);
        StrategyInfoGrid->TextsChanged();
        return;
    }
    // A row without an order takes its other fields from the entry panel. The symbol is set after
    // FillOrder, which would overwrite it with the panel's own, and completeness is then judged
    // again.
    strategy::TGroupOrderInfo filled;
    FillOrder(filled);
    filled.key = QStringLiteral("new");
    filled.symbol = symbol;
    filled.checkOrderInfoCom();
    insertIntoRow(node, filled);
}

void TKx2StrategyEntryFrm::AccountEditExit() {
    const QString account = rt::Trim(AccountEdit->text());
    // Leaving the box without a change does nothing. This is also what ends the round when the
    // account published below comes back through UpdateAccount.
    if (account == lastAccount)
        return;
    // Only a valid account is remembered and passed on. After an invalid one lastAccount stays as
    // it was, so the next exit checks the box again.
    if (AccountEdit->ValidateAccountId()) {
        lastAccount = account;
        TGlobalSelection::GetInstance().setValue(10, account);
    }
    setPrincipalByAcctType();
}

void TKx2StrategyEntryFrm::UpdateAccount(const QString& account) {
    if (!AccountEdit)
        return;
    // The account chosen elsewhere is taken over unless the user keeps the accounts independent or
    // the box is locked. Without a new text the call below finds nothing changed and returns.
    if (AccountEdit->text() != account &&
        !EntrySettings::preferenceOn(QStringLiteral("AcctIndependent")) && AccountEdit->isEnabled())
        AccountEdit->setText(account);
    AccountEditExit();
}

void TKx2StrategyEntryFrm::subscribeSymbol(const QString& symbol) {
    if (symbol.trimmed().isEmpty())
        return;
    TsubItem* item = SymbolItem ? SymbolItem(symbol.trimmed()) : nullptr;
    // Choosing the same symbol again keeps the subscription that is already there.
    if (item == entrySymbolItem && item)
        return;
    // The old callback is taken off while entrySymbolItem still points to its item; once the
    // pointer is overwritten it could not be found again.
    if (entrySymbolItem)
        entrySymbolItem->DeleteOnData(this, &TKx2StrategyEntryFrm::ReceiveSymbol);
    // A spread table still awaited for the former symbol must not set the price steps of the new
    // one.
    m_spreadWait.reset();
    entrySymbolItem = item;
    if (!item)
        return;
    int lot = 0;
    if (rt::TryStrToInt(item->getValue(24).trimmed(), lot) && lot > 0)
        QuantityEditM->SetLotSize(lot);
    // An item that already has data is used at once, so that the lot size, limit and price steps
    // do not have to wait for the next update.
    if (item->state != 0)
        ReceiveSymbol(item);
    item->AddOnData(this, &TKx2StrategyEntryFrm::ReceiveSymbol);
}

void TKx2StrategyEntryFrm::ReceiveSymbol(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    // An update of an item other than the one now in the panel is ignored.
    if (!item || item != entrySymbolItem)
        return;
    int lot = 1, productType = 1;
    // A lot size that is missing, unreadable, zero or negative becomes 1, so the quantity box has
    // a usable step.
    if (!rt::TryStrToInt(item->getValue(24).trimmed(), lot) || lot <= 0)
        lot = 1;
    if (!rt::TryStrToInt(item->getValue(22).trimmed(), productType))
        productType = 1;
    QuantityEditM->SetLotSize(lot);
    // Product types 2 and 3 have a limit for the single symbol; the others share one from the
    // preferences. isQtyBelowMax follows the same rule and has to be changed together with this.
    const int maxQty =
        productType == 2 || productType == 3
            ? TUserConfigMgr::GetInstance().GetMaxOrderQuantity(QStringLiteral("Preference"), *item)
            : EntrySettings::preferenceInt(QStringLiteral("StockMaxLotSize"), 0);
    if (maxQty > 0)
        SetMaxQty(maxQty);
    // The price box steps by the symbol's ticks; a table not loaded yet comes later.
    const QString tableId = item->getValue(73).trimmed();
    TSpreadCollection& spreads = TSpreadCollection::GetInstance();
    TSpreadTable* table = tableId.isEmpty() ? nullptr : spreads.GetSpreadTable(tableId);
    if (table && table->BandCount > 0) {
        PriceEntryEditP->SetSpread(table);
    } else {
        PriceEntryEditP->SetSpread(nullptr);
        // This runs on each price update. The test keeps it from asking again for a table that is
        // already on its way; until the table comes, the price box works without one.
        if (!tableId.isEmpty() && !m_spreadWait.isActive()) {
            spreads.RequestSpreadTable(tableId);
            m_spreadWait = spreads.RegisterTableCallback(this, [this, tableId](TSpreadTable* loaded) {
                if (!loaded || loaded->TableId != tableId)
                    return;
                PriceEntryEditP->SetSpread(loaded);
                m_spreadWait.reset();
            });
        }
    }
    QString exchange = item->getValue(20).section(u'_', 0, 0).trimmed();
    if (exchange.isEmpty())
        exchange = defaultMarket;
    // The switch is made once for each newly entered symbol. Without the flag each price update
    // could set the box back to its first entry and undo the user's choice.
    if (!exchange.isEmpty() && syncPrincipal && exchange != lastPrincipalExchange) {
        resetPrincipalComboxByExchange(exchange);
        syncPrincipal = false;
    }
    setPrincipalByAcctType();
}

void TKx2StrategyEntryFrm::SetMaxQty(int value) {
    // Without the preference the box accepts any quantity, and a value over the limit is refused
    // later, by isQtyBelowMax in the checks before watching.
    if (!autoRoundDownMaxQty)
        return;
    m_maxQty = value;
    QuantityEditM->SetMaxValue(value);
}

void TKx2StrategyEntryFrm::updateQtySize() {
    // Without a symbol the general limit from the preferences applies and the lot size is 1. With
    // one, ReceiveSymbol works everything out again from the symbol's current data.
    if (rt::Trim(cmb_symbol->text()).isEmpty()) {
        const int maxQty = EntrySettings::preferenceInt(QStringLiteral("StockMaxLotSize"), 0);
        if (maxQty > 0)
            SetMaxQty(maxQty);
        QuantityEditM->SetLotSize(1);
        return;
    }
    if (entrySymbolItem)
        ReceiveSymbol(entrySymbolItem);
}

void TKx2StrategyEntryFrm::resetPrincipalComboxByExchange(const QString& exchange) {
    // Recorded even when no box is shown for the exchange, so ReceiveSymbol sees that it has been
    // dealt with and does not come back here.
    lastPrincipalExchange = exchange;
    const bool entitled = MarketViewSupport::entitled(QStringLiteral("OEPrin"));
    if (entitled && !exchange.isEmpty() && exchangeList.contains(exchange)) {
        lbl_PrincipalType->show();
        // Markets of principalMarketList use the CFFE box and the rest use the plain one. The
        // chosen box starts at its first entry, and the other is hidden and disabled.
        const bool hedge = principalMarketList.contains(exchange);
        TPrincipalSelect* on = hedge ? static_cast<TPrincipalSelect*>(cmb_PrincipalSelectCFFE)
                                     : cmb_PrincipalSelect;
        TPrincipalSelect* off = hedge ? cmb_PrincipalSelect
                                      : static_cast<TPrincipalSelect*>(cmb_PrincipalSelectCFFE);
        on->show();
        on->setEnabled(true);
        on->setCurrentIndex(0);
        off->hide();
        off->setEnabled(false);
        return;
    }
    lbl_PrincipalType->hide();
    for (TPrincipalSelect* box : {static_cast<TPrincipalSelect*>(cmb_PrincipalSelectCFFE),
                                  cmb_PrincipalSelect}) {
        box->hide();
        box->setEnabled(false);
    }
}

void TKx2StrategyEntryFrm::SetPrincipalMarket(const QString& market) {
    // The same market again changes nothing, because the reset below would take back the choice
    // made in the box.
    if (market.isEmpty() || market == principalMarket)
        return;
    principalMarket = market;
    resetPrincipalComboxByExchange(market);
}

int TKx2StrategyEntryFrm::getPrincipalByAcctType(const QString& account,
                                                 const QString& exchange) const {
    TAccountModel* model = TAccountModel::GetInstance();
    // An empty or unknown account has no record. That is passed on as its own argument, so the
    // rule can tell an unknown account from one whose type is blank.
    TAccount* record = model && !account.trimmed().isEmpty() ? model->GetAccountInfo(account.trimmed())
                                                             : nullptr;
    return strategy::getPrincipalByAcctType(record ? record->CustomerType : QString(),
                                            record != nullptr, exchange, principalMarketList);
}

void TKx2StrategyEntryFrm::setPrincipalByAcctType() {
    // Works only while the panel is open, when the setting ties the principal to the account type
    // and the user may choose a principal. Otherwise the boxes are left as they are.
    if (pnl_tmpOrderEntry->isHidden() || !principalByAccountType ||
        !MarketViewSupport::entitled(QStringLiteral("OEPrin")))
        return;
    QString exchange;
    TsubMgr* manager = TsubMgr::last();
    // The exchange is sought in the static data, then in the live item, and last taken from the
    // default market, so a symbol without data still leads to a box.
    if (TsubItem* statics = manager ? manager->SymbolOfStatic(rt::Trim(cmb_symbol->text()), false)
                                    : nullptr)
        exchange = statics->getValue(20).section(u'_', 0, 0).trimmed();
    if (exchange.isEmpty())
        exchange = exchangeOf(cmb_symbol->text());
    if (exchange.isEmpty())
        exchange = defaultPrincipalMarket;
    if (exchange != principalMarket)
        SetPrincipalMarket(exchange);
    const QString account = rt::Trim(AccountEdit->text());
    if (!account.isEmpty()) {
        // A code above 0 is fixed by the account: the box shows it and is locked. With 0 or less
        // the box shows 0 and is open for a choice; a code of 3 thus locks it at 3, and -1 leaves
        // it open at 0.
        const int code = getPrincipalByAcctType(account, exchange);
        cmb_PrincipalSelectCFFE->setEnabled(code <= 0);
        cmb_PrincipalSelectCFFE->SetValue(std::max(0, code));
    } else {
        // Without an account nothing is imposed: the box is open and a choice above 0 is kept.
        cmb_PrincipalSelectCFFE->setEnabled(true);
        if (cmb_PrincipalSelectCFFE->Value() <= 0)
            cmb_PrincipalSelectCFFE->SetValue(0);
    }
}

void TKx2StrategyEntryFrm::resetPrincipalByExchange(const QString& exchange) {
    if (!MarketViewSupport::entitled(QStringLiteral("OEPrin")) || exchange.isEmpty())
        return;
    // Changes only the list offered by the next cell editor. Orders in the tree keep the principal
    // they have.
    m_principalColumnItems = strategy::PrincipalTexts(principalMarketList.contains(exchange));
}

int TKx2StrategyEntryFrm::getPrincipal() const {
    // isVisibleTo asks whether the box would show if the panel did. Edits in the tree call
    // FillOrder while the panel is closed, and isVisible would then be false for both boxes and
    // lose the choice.
    if (cmb_PrincipalSelectCFFE->isVisibleTo(pnl_tmpOrderEntry))
        return cmb_PrincipalSelectCFFE->Value();
    if (cmb_PrincipalSelect->isVisibleTo(pnl_tmpOrderEntry))
        return cmb_PrincipalSelect->Value();
    return 0;
}

// --- checks before watching ---

bool TKx2StrategyEntryFrm::isQtyBelowMax(const strategy::TGroupOrderInfo& o, QString& error) {
    TsubItem* item = SymbolItem ? SymbolItem(o.symbol.trimmed()) : nullptr;
    // Without a price yet the limit is not known: the dry run that follows names the symbol
    // whose price is missing, which tells the user more than an empty refusal.
    if (!item || item->state == 0)
        return true;
    int productType = 1;
    if (!rt::TryStrToInt(item->getValue(22).trimmed(), productType))
        productType = 1;
    const int maxQty =
        productType == 2 || productType == 3
            ? TUserConfigMgr::GetInstance().GetMaxOrderQuantity(QStringLiteral("Preference"), *item)
            : EntrySettings::preferenceInt(QStringLiteral("StockMaxLotSize"), 0);
    // No limit is set below 1, and the limit itself is still allowed: with a maximum of 500, an
    // order of 500 passes and one of 501 is refused.
    if (maxQty < 1 || maxQty >= o.quantity)
        return true;
    error = QStringLiteral("The %1 qty \"%2\" is over the max qty %3!")
                .arg(o.symbol)
                .arg(o.quantity)
                .arg(maxQty);
    return false;
}

void TKx2StrategyEntryFrm::stampUnderlyers() {
    // An order whose symbol has no data yet keeps the information it was loaded with. With data,
    // it gets new information, or none when the product type cannot be read.
    for (const auto& o : groupOrderList) {
        TsubItem* item = SymbolItem && !o->symbol.trimmed().isEmpty() ? SymbolItem(o->symbol.trimmed())
                                                                     : nullptr;
        int productType = 0;
        if (strategy::TStrategyEngine::IsReady(item) &&
            rt::TryStrToInt(item->getValue(22).trimmed(), productType))
            o->underlyerInfo = strategy::UnderlyerInfo(o->symbol.trimmed(), productType);
        else if (strategy::TStrategyEngine::IsReady(item))
            o->underlyerInfo.clear();
    }
}

// --- contract roll-over of a shown strategy ---

void TKx2StrategyEntryFrm::subscribeOrderUnderlyer(const strategy::TGroupOrderInfo& o, TNode* node) {
    if (!SymbolListOf)
        return;
    // The text holds the underlying in its first three characters and the product type behind the
    // slash: "ABC/2" asks for the list "ABC" and "ABC/3" for "ABC*". Other types have no contracts
    // to move between and stay as they are.
    const QString underlying = o.underlyerInfo.left(3);
    const int type = rt::StrToIntDef(o.underlyerInfo.section(u'/', 1).trimmed(), 0);
    if (type != 2 && type != 3)
        return;
    const QString listName = type == 2 ? underlying : underlying + u'*';
    // Copied, because the list may arrive later, when the order this reference points to is gone
    // or holds another symbol.
    const QString symbol = o.symbol;
    QPointer<TKx2StrategyEntryFrm> alive(this);
    SymbolListOf(listName, [alive, node, symbol, underlying](const QStringList& members) {
        if (!alive || members.isEmpty())
            return;
        // The node must still be a row with this order's symbol: the tree may have changed.
        const int row = alive->StrategyInfoGrid->GetRow(node);
        // The row is tested first: only a node the grid still knows may be dereferenced. A symbol
        // edited in the meantime also ends the matter, so the answer does not overwrite the user's
        // change.
        if (row < 0 || !node->order || node->order->symbol != symbol)
            return;
        // A symbol still in the list is a live contract and stays. One that is missing and belongs
        // to this underlying is replaced by the first member of the list.
        if (symbol.left(3).compare(underlying, Qt::CaseInsensitive) != 0 || members.contains(symbol))
            return;
        alive->copySymbolToGridRow(members.first(), row);
    });
}

// --- watching: market status ---

bool TKx2StrategyEntryFrm::CheckPriceInfo(TsubItem* item) {
    if (!item || item->key.trimmed().isEmpty())
        return false;
    const QString exchange = item->getValue(20).trimmed();
    // -1 stands for a status that cannot be found out, and it is treated like a closed market:
    // only status 1 lets a price through.
    const int status = exchange.isEmpty() || !MarketStatusOf
                           ? -1
                           : MarketStatusOf(exchange, item->getValue(75).trimmed());
    if (status != 1)
        return false;
    // The item is noted as the current one for its symbol, so engine.itemOf gives the engine the
    // item that has just been checked.
    monitorSymbolList[item->key] = item;
    return true;
}

// --- detail tree ---

void TKx2StrategyEntryFrm::SelectMonitorRow(int row) {
    if (TNode* n = static_cast<TNode*>(StrategyOrdersGrid->GetNodeAtRow(row)))
        StrategyOrdersGrid->SetSelection(n);
}

void TKx2StrategyEntryFrm::StrgyOrdGridSelectedChanged(TNode* oldNode, TNode* newNode) {
    // When the selection goes away the detail closes with it, since it would otherwise show a
    // strategy that is no longer marked in the list.
    if (!newNode) {
        closeBitBtnClick();
        return;
    }
    // The detail follows the selection only while it is open. Opening it takes a double click.
    if (newNode == oldNode || pnl_MonOrderDetail->height() < 2)
        return;
    showStrategyOrderDetail(newNode->watched);
}

void TKx2StrategyEntryFrm::StrgyOrdersGridDblClick() {
    auto* row = static_cast<TNode*>(StrategyOrdersGrid->Selected());
    if (row && row->watched)
        showStrategyOrderDetail(row->watched);
}

void TKx2StrategyEntryFrm::closeBitBtnClick() {
    // The height is also the record of the state: 1 means closed, and DetailShown and
    // showStrategyOrderDetail decide by it.
    pnl_MonOrderDetail->setFixedHeight(1);
    clearStrgyOrdDetailGridUI();
}

void TKx2StrategyEntryFrm::clearStrgyOrdDetailGridUI() {
    m_detailRoot->children.clear();
    m_detailShown = nullptr;
    StrategyOrdDetailGrid->NodesChanged();
}

bool TKx2StrategyEntryFrm::DetailShown() const { return pnl_MonOrderDetail->height() > 1; }

void TKx2StrategyEntryFrm::showStrategyOrderDetail(strategy::TStrategyOrderInfo* so) {
    // The old tree goes first, so a null strategy leaves an empty detail and not the one shown
    // before.
    clearStrgyOrdDetailGridUI();
    if (!so)
        return;
    if (pnl_MonOrderDetail->height() <= 1)
        pnl_MonOrderDetail->setFixedHeight(100);
    m_detailShown = so;
    printStrategyOrderDetail(*so->rootGroup, m_detailRoot.get());
    // The tree now matches the strategy. Until something sets the flag again, refreshMonitor,
    // which runs on each evaluated price, does not rebuild it.
    so->detailChanged = false;
    StrategyOrdDetailGrid->NodesChanged();
    StrategyOrdDetailGrid->TextsChanged();
}

void TKx2StrategyEntryFrm::printStrategyOrderDetail(const strategy::TStrategyGroupInfo& g,
                                                     TNode* parent) {
    // The same key rule as in printStrategyInfo, so the detail has the same rows and captions as
    // the strategy tree.
    if (!g.key.contains(u'_'))
        return;
    TNode* node = parent->add(rt::Trim(g.key.section(u'_', 0, 0)));
    node->cells = QStringList();
    // The cells are laid out by detailKeys and all exist before any is set, since a group without
    // an order keeps them blank.
    for (int i = 0; i < detailKeys().size(); ++i)
        node->cells << QString();
    if (g.orderInfo)
        displayStrgOrdDetailByRow(node, *g.orderInfo);
    for (const auto& c : g.childGroups)
        printStrategyOrderDetail(*c, node);
}

void TKx2StrategyEntryFrm::displayStrgOrdDetailByRow(TNode* node, const strategy::TGroupOrderInfo& o) {
    const QStringList keys = detailKeys();
    auto set = [&](const char* key, const QString& text) {
        const int i = int(keys.indexOf(QString::fromLatin1(key)));
        if (i >= 0)
            node->cells[i] = text;
    };
    if (!node->caption.contains(QLatin1String("Order")))
        node->caption = QStringLiteral("%1-%2").arg(node->caption, QStringLiteral("Order"));
    set("Symbol", o.symbol);
    set("Account", o.account);
    set("Side", o.orderType == 0   ? tr_("Buy")
                : o.orderType == 1 ? QStringLiteral("   ") + tr_("Sell")
                                   : QString());
    // A fixed price shows as a number and a formula as its text. Once the order has been sent,
    // with status 2, the price worked out stands behind the formula, as in "FORMULA : 12.5".
    const QString formula = rt::Trim(o.aFormula);
    if (formula.isEmpty())
        set("Price", priceText(o.price, engine.settings.precision));
    else if (o.status == 2)
        set("Price", QStringLiteral("%1 : %2").arg(formula, QString::number(o.price, 'g', 15)));
    else
        set("Price", formula);
    set("Qty", rt::FormatFloat(QStringLiteral("#,##0"), o.quantity));
    set("Type", o.OrderTypeItem);
    set("Principal", strategy::getPrincipalText(o.PrincipalType));
    set("Reference ID", o.RefID);
}

QString TKx2StrategyEntryFrm::DetailCell(int row, const QString& key) const {
    auto* n = static_cast<TNode*>(StrategyOrdDetailGrid->GetNodeAtRow(row));
    if (!n)
        return QString();
    const int col = int(detailKeys().indexOf(key));
    return col < 0 ? QString() : n->NodeText(col);
}

void TKx2StrategyEntryFrm::updateStrgOrdInStrategyGrid(strategy::TStrategyOrderInfo& so) {
    // The detail is rebuilt only if it is open, shows the selected strategy and something in it
    // has changed. Price updates that change just the info text leave it alone.
    auto* selected = static_cast<TNode*>(StrategyOrdersGrid->Selected());
    if (selected && selected->watched == &so && so.detailChanged && DetailShown())
        showStrategyOrderDetail(&so);
}
