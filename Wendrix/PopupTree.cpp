// The drop-down lists of the plug edit: opening, following the value, closing, check and
// radio states, and the filter that closes a list when the user clicks elsewhere.
#include "Wendrixit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QWindow>

#include "rtClock.h"
#include "rtStringList.h"

namespace {

// Present only while a list is open: a press outside the list closes it without
// accepting, focuses the widget under the mouse and is swallowed, so that the widget is
// not pressed.
class PopupCloseFilter : public QObject {
public:
    // The list is the QObject parent, so the filter cannot outlive it. Installed on the
    // application object, it sees events before their receivers do, which lets it swallow a press
    // meant for another widget.
    explicit PopupCloseFilter(TPopupTree* list) : QObject(list), m_list(list) {
        qApp->installEventFilter(this);
    }
    ~PopupCloseFilter() override { qApp->removeEventFilter(this); }

protected:
    // Returning true stops the event, returning false lets it go on. Qt sends a press to the
    // QWindow first and then to the widget under the pointer, so both kinds of receiver are
    // handled; the widget hit is worked out from the global position.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return false;
        if (!m_list || !m_list->Control() || !m_list->Control()->DropdownVisible())
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        QPointer<QWidget> target;
        if (auto* window = qobject_cast<QWindow*>(watched)) {
            // The press of a window reaches its widgets afterwards; it is taken here.
            if (window == m_list->windowHandle())
                return false;
            target = QApplication::widgetAt(global);
            // widgetAt can find nothing although a window got the press. The top-level widget
            // owning that window is then asked for its child at the point, and stands in itself
            // where there is none.
            if (!target)
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->windowHandle() == window) {
                        QWidget* child = top->childAt(top->mapFromGlobal(global));
                        target = child ? child : top;
                        break;
                    }
        } else if (auto* widget = qobject_cast<QWidget*>(watched)) {
            if (widget == m_list || m_list->isAncestorOf(widget))
                return false;
            target = QApplication::widgetAt(global);
            if (!target)
                target = widget;
        } else {
            return false;
        }
        // The receiver may be another window while the point lies in the list, so the position is
        // tested as well.
        if (target && (target == m_list || m_list->isAncestorOf(target)))
            return false;
        TYxCustomWendrixit* control = m_list->Control();
        if (control)
            control->CloseUp(false);  // frees the list and this filter later
        // The QPointer covers a widget that goes away while the list closes. Since the press is
        // swallowed, Qt will not move the focus by itself.
        if (target && target->focusPolicy() != Qt::NoFocus)
            target->setFocus(Qt::MouseFocusReason);
        return true;
    }

private:
    QPointer<TPopupTree> m_list;
};

// Counts nodes in GetNext order from the root's first child, which has position 0; the root itself
// is not counted. A node that the walk does not meet gives -1.
int popupPreorderPosition(TFlyNodes* root, TFlyNodes* node) {
    int n = 0;
    for (TTreeCollection* p = root->GetFirstChild(); p; p = p->GetNext(), ++n)
        if (p == node)
            return n;
    return -1;
}

}  // namespace

// ---- sized list ---------------------------------------------------------------------

TSizedPopupTree::TSizedPopupTree(QWidget* parent) : rt::TTreeGrid(parent) {}

// The bottom margin keeps a strip of GripSize() pixels free below the viewport, so that rows do
// not cover the grip.
void TSizedPopupTree::SetSizeGrip(bool on) {
    if (on == m_sizeGrip)
        return;
    m_sizeGrip = on;
    setViewportMargins(0, 0, 0, on ? GripSize() : 0);
}

int TSizedPopupTree::GripSize() const {
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// Takes a point in the widget's own coordinates, not the viewport's. The comparisons are strict:
// with a side of 16 and a width of 200, x counts from 185 to 199.
bool TSizedPopupTree::IsSizeGrip(const QPoint& p) const {
    const int side = GripSize();
    return p.x() > width() - side && p.x() < width() && p.y() > height() - side && p.y() < height();
}

void TSizedPopupTree::paintEvent(QPaintEvent* event) {
    rt::TTreeGrid::paintEvent(event);
}

void TSizedPopupTree::mousePressEvent(QMouseEvent* event) {
    QPoint p = viewport()->mapTo(this, event->position().toPoint());
    if (m_sizeGrip && event->button() == Qt::LeftButton && IsSizeGrip(p)) {
        m_sizing = true;
        // The distance from the pointer to the right and bottom edges is kept during the drag, so
        // the corner does not jump. Pressed at x 190 in a width of 200, the offset is 10, and a
        // move to x 230 gives a width of 240.
        m_widthOffset = width() - p.x();
        m_heightOffset = height() - p.y();
        // The grab lasts until mouseReleaseEvent; CloseUp also releases it if the list closes in
        // the middle of a drag.
        grabMouse();
        return;
    }
    rt::TTreeGrid::mousePressEvent(event);
}

void TSizedPopupTree::mouseMoveEvent(QMouseEvent* event) {
    if (m_sizing) {
        QPoint p = viewport()->mapTo(this, event->position().toPoint());
        int w = p.x() + m_widthOffset;
        int h = p.y() + m_heightOffset;
        if (w != width() || h != height())
            resize(qMax(20, w), qMax(20, h));
        return;
    }
    rt::TTreeGrid::mouseMoveEvent(event);
}

void TSizedPopupTree::mouseReleaseEvent(QMouseEvent* event) {
    if (m_sizing) {
        m_sizing = false;
        releaseMouse();
        return;
    }
    rt::TTreeGrid::mouseReleaseEvent(event);
}

// ---- list of a control --------------------------------------------------------------

TPopupTree::TPopupTree(TYxCustomWendrixit* control)
    : TSizedPopupTree(nullptr), m_control(control), m_nodes(std::make_unique<TFlyNodes>()) {
    // The window does not take the focus: the section editor keeps it and passes its keys on to
    // the list, see TYxAlignedEdit::keyPressEvent.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    SetFixedRows(0);
    SetColCount(1);
    SetStructureCol(0);
    SetShowImages(true);
    SetShowRoot(true);
    SetShowButtons(true);
    SetShowLogic(false);
    SetToolTips(true);
    SetGridLines(false, false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetRootNode(m_nodes.get());
}

TPopupTree::~TPopupTree() {
    // m_nodes is destroyed after this body but before the base class, so the grid must let go of
    // the tree here or its destructor would hold a pointer to freed nodes.
    SetRootNode(nullptr);
}

TYxPlugSection* TPopupTree::CurrentSection() const {
    if (!m_control || !m_control->CurrentEditor())
        return nullptr;
    return m_control->Sections()->Getsection(m_control->CurrentEditor()->SectionIndex());
}

// Writes the row the user moves to into the section. The base class decides first, and a refusal
// changes nothing. While DownPressed is set the value stays as it is: PrepareDropDown sets that
// flag to place the initial selection.
bool TPopupTree::SelectCell(int col, int row) {
    bool allowed = rt::TTreeGrid::SelectCell(col, row);
    if (!allowed || !m_control || !m_control->CurrentEditor() || !m_control->DropdownVisible() ||
        m_control->DownPressed())
        return allowed;
    auto* node = static_cast<TFlyNodes*>(GetNodeAtRow(row));
    TYxPlugSection* s = CurrentSection();
    if (!node || !s)
        return allowed;
    // The value follows the list while the user moves through it.
    int position = popupPreorderPosition(m_nodes.get(), node);
    // Positions count from 0 and the index from MinValue. In a day section with a minimum of 1,
    // the third node has position 2 and gives index 3.
    s->SetInternalIndex(position + s->MinValue());
    // A check list takes its text from the ticked nodes in Toggle, so moving through its rows must
    // not overwrite that text.
    if (m_control->EditorType() != tetDropDownCheckList) {
        const int index = m_control->CurrentEditor()->SectionIndex();
        m_control->ValidateAndSynchronize(index);
        m_control->SetEditorText(index);
        m_control->CurrentEditor()->update();
    }
    return allowed;
}

// Colour sections get a painted swatch; other kinds take the picture at imageIndex. With an index
// outside the image list the bitmap stays as passed in.
void TPopupTree::GetBitmap(rt::TTreeGridNode* node, int imageIndex, QPixmap& bitmap) {
    TYxPlugSection* s = CurrentSection();
    if (!m_control || !s) {
        rt::TTreeGrid::GetBitmap(node, imageIndex, bitmap);
        return;
    }
    if (s->DataType() == tdtColor) {
        // The list holds copies, so the section's own item is found by the same index path.
        auto* fly = static_cast<TFlyNodes*>(node);
        TFlyNodes* item = qobject_cast<TFlyNodes*>(s->GetItems()->GetItemOnIndexPath(
            fly->GetIndexPath(QStringLiteral(".")), QStringLiteral(".")));
        rt::TColor color = rt::clNone;
        // Data of 0 counts as no stored colour, and the item's text is then read as a colour.
        // Without an item the colour stays clNone.
        if (item)
            color = item->Getdata() != 0 ? item->Getdata() : rt::StringToColor(item->GetText());
        QPixmap swatch(qMax(1, ImageWidth()), DefaultRowHeight());
        swatch.fill(Qt::white);
        QPainter painter(&swatch);
        painter.setBrush(Qt::white);
        TYxPlugSections::DrawColor(painter, color, swatch.rect());
        bitmap = swatch;
        return;
    }
    if (const TPlugImageList* images = m_control->Images())
        if (imageIndex >= 0 && imageIndex < images->size())
            bitmap = (*images)[imageIndex];
}

void TPopupTree::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Plus || key == Qt::Key_Minus)
        return;  // no expanding or collapsing by those keys
    if (event->modifiers() & Qt::AltModifier) {
        if (key == Qt::Key_Up && m_control)
            m_control->CloseUp(true);
        return;
    }
    if (key == Qt::Key_Insert) {
        Toggle(static_cast<TFlyNodes*>(Selected()));
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right)
        return;
    // Closing belongs to the control: its KeyDown accepts the choice on Enter and undoes it on
    // Escape.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        if (m_control)
            m_control->KeyDown(key, event->modifiers());
        return;
    }
    rt::TTreeGrid::keyPressEvent(event);
}

void TPopupTree::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        TSizedPopupTree::mousePressEvent(event);
        return;
    }
    QPoint p = event->position().toPoint();
    int hit = GetHitTestInfoAt(p.x(), p.y());
    auto* node = static_cast<TFlyNodes*>(GetNodeAt(p.x(), p.y()));
    // A press on the box changes the tick and stops here, without the row selection of the base
    // class.
    if (node && (hit & rt::htOnStateIcon)) {
        Toggle(node);
        return;
    }
    TSizedPopupTree::mousePressEvent(event);
}

void TPopupTree::mouseReleaseEvent(QMouseEvent* event) {
    TSizedPopupTree::mouseReleaseEvent(event);
    QPoint p = event->position().toPoint();
    int hit = GetHitTestInfoAt(p.x(), p.y());
    // Releasing on an item accepts it and closes. Boxes and expand buttons are left out, so the
    // list stays open while several nodes are ticked. CloseUp deletes the list with deleteLater,
    // so it stays valid until this handler returns.
    if (event->button() == Qt::LeftButton && (hit & rt::htOnItem) &&
        !(hit & (rt::htOnStateIcon | rt::htOnButton)) && m_control)
        m_control->CloseUp(true);
}

// Changes the state of a node and carries it through the tree: siblings and children first, then
// parents, whose state is computed from their children. Afterwards the ticked paths become the
// editor's text and the section's value. A node in state 0 is ignored.
void TPopupTree::Toggle(TFlyNodes* node) {
    if (!node || node->GetStateIndex() == 0)
        return;
    // The table is indexed by the present state: 1 unticked, 2 ticked, 3 partly ticked, 4 radio
    // on, 5 radio off. So 1 and 2 swap, 3 becomes 2, and 4 and 5 swap.
    static const int next[6] = {0, 2, 1, 2, 5, 4};
    ChangeState(node, next[node->GetStateIndex()]);
    if (node->GetStateIndex() == 4 || node->GetStateIndex() == 5)
        NodeStateRefreshSiblings(node);
    NodeStateRefreshChildren(node);
    NodeStateRefreshParent(node);
    viewport()->update();
    if (m_control && m_control->CurrentEditor()) {
        TYxPlugSection* s = CurrentSection();
        QString text = GetCheckText(s->ItemSeparator());
        m_control->CurrentEditor()->setText(text);
        // SetEditorText reads the section's value, so the new text has to be stored before it.
        s->StoreValue(text);
        m_control->SetEditorText(m_control->CurrentEditor()->SectionIndex());
        m_control->CurrentEditor()->update();
    }
}

// Keeps one radio node on among siblings: when this one is on, the others that are on go to 5, and
// so do the radio nodes on below them. A node that is off leaves its siblings alone.
void TPopupTree::NodeStateRefreshSiblings(TFlyNodes* node) {
    if (!node || node->GetStateIndex() != 4)
        return;
    TFlyNodes* parent = node->GetParentNode();
    if (!parent)
        return;
    for (int i = 0; i < parent->GetCount(); ++i) {
        TFlyNodes* sibling = parent->GetNode(i);
        if (sibling && sibling != node && sibling->GetStateIndex() == 4 && ChangeState(sibling, 5))
            NodeStateRefreshChildren(sibling);
    }
}

// Carries a node's state down. Ticked or unticked passes to children below state 4; radio children
// keep theirs. The recursion goes by the child's own state, so a tick stops at a radio child.
// State 5 switches off radio children that are on, and states 3 and 4 change nothing.
void TPopupTree::NodeStateRefreshChildren(TFlyNodes* node) {
    const int state = node->GetStateIndex();
    for (int i = 0; i < node->GetCount(); ++i) {
        TFlyNodes* child = node->GetNode(i);
        if (!child)
            continue;
        if (state == 1 || state == 2) {
            if (child->GetStateIndex() < 4)
                ChangeState(child, state);
            NodeStateRefreshChildren(child);
        } else if (state == 5) {
            if (child->GetStateIndex() == 4 && ChangeState(child, 5))
                NodeStateRefreshChildren(child);
        }
    }
}

// Walks up and stops below the root, which gets no state. A check parent that differs from this
// node is computed anew from its children. A radio parent that is off goes on with its child,
// which in turn switches off the parent's siblings.
void TPopupTree::NodeStateRefreshParent(TFlyNodes* node) {
    for (TFlyNodes* n = node; n; n = n->GetParentNode()) {
        TFlyNodes* p = n->GetParentNode();
        if (!p || p == m_nodes.get())
            return;
        if (n->GetStateIndex() != p->GetStateIndex() && p->GetStateIndex() >= 1 &&
            p->GetStateIndex() <= 3) {
            int state = GetStateIndex(p);
            if (state != p->GetStateIndex())
                ChangeState(p, state);
        }
        if (p->GetStateIndex() == 5 && n->GetStateIndex() == 4 && ChangeState(p, 4))
            NodeStateRefreshSiblings(p);
    }
}

// Works out a parent's state without setting it. For a check parent, children 2, 2 and 1 give 3,
// children 2 and 2 give 2, and children with no ticked or partly ticked one give 1.
int TPopupTree::GetStateIndex(TFlyNodes* p) const {
    bool checked = false, unchecked = false, greyed = false, radioOn = false;
    for (int i = 0; i < p->GetCount(); ++i) {
        TFlyNodes* child = p->GetNode(i);
        if (!child)
            continue;
        switch (child->GetStateIndex()) {
            case 1:
                unchecked = true;
                break;
            case 2:
                checked = true;
                break;
            case 3:
                greyed = true;
                break;
            case 4:
                radioOn = true;
                break;
            default:
                break;
        }
        if (greyed || (checked && unchecked))
            break;
    }
    const int own = p->GetStateIndex();
    if (own >= 1 && own <= 3) {
        if (greyed || (checked && unchecked))
            return 3;
        if (checked)
            return 2;
        return 1;
    }
    if (own == 4 || own == 5)
        return radioOn ? 4 : 5;
    return 1;
}

// Lists the paths of nodes in state 2, in walk order. A partly ticked parent is left out, and a
// ticked parent is listed beside its ticked children.
QString TPopupTree::GetCheckText(const QString& separator) const {
    QStringList paths;
    for (TTreeCollection* n = m_nodes->GetFirstChild(); n; n = n->GetNext())
        if (auto* fly = qobject_cast<TFlyNodes*>(n); fly && fly->GetStateIndex() == 2)
            paths.append(fly->GetPath(separator));
    return rt::joinCommaText(paths);
}

// The reverse of GetCheckText: unticks the whole tree, then ticks the nodes at the given paths
// with their children and updates the parents. A path that is not in the tree is skipped.
void TPopupTree::SetCheckText(const QString& commaText, const QString& separator) {
    for (TTreeCollection* n = m_nodes->GetFirstChild(); n; n = n->GetNext())
        if (auto* fly = qobject_cast<TFlyNodes*>(n))
            fly->SetStateIndex(1);
    for (const QString& path : rt::splitCommaText(commaText)) {
        auto* node = qobject_cast<TFlyNodes*>(m_nodes->GetItemOnPath(path, separator));
        if (!node)
            continue;
        ChangeState(node, 2);
        NodeStateRefreshChildren(node);
        NodeStateRefreshParent(node);
        NodesChanged();
        MakeVisible(node);
    }
    viewport()->update();
}

// ---- the control's side -------------------------------------------------------------

TPopupTree* TYxCustomWendrixit::DropdownCtl() const {
    // Null while the list is still being prepared: m_dropDown is set by then, but m_dropped is set
    // near the end of DropDown.
    return m_dropped ? m_dropDown.data() : nullptr;
}

TPopupTree* TYxCustomWendrixit::GetPopupTree() {
    if (!m_dropDown)
        m_dropDown = new TPopupTree(this);
    return m_dropDown;
}

// Reads the section's own items, not the copies shown in an open list.
QString TYxCustomWendrixit::GetCheckText(int sectionIndex) const {
    TYxPlugSection* s = m_sections->Getsection(sectionIndex);
    if (!s || !s->HasItems())
        return QString();
    QStringList paths;
    for (TTreeCollection* n = s->GetItems()->GetFirstChild(); n; n = n->GetNext())
        if (auto* fly = qobject_cast<TFlyNodes*>(n); fly && fly->GetStateIndex() == 2)
            paths.append(fly->GetPath(s->ItemSeparator()));
    return rt::joinCommaText(paths);
}

// Refills the items of date and time parts at each opening, since the number of days depends on
// the other sections. Other kinds return before the tree is cleared and keep their items.
void TYxCustomWendrixit::fillDateList(TYxPlugSection* s) {
    QStringList items;
    auto numbers = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            items.append(QString::number(i));
    };
    const TPlugFormatSettings& fs = m_settings;
    switch (s->DataType()) {
        case tdtD:
        case tdtDD: {
            // Today's month and year stand in where the edit has no such section. Otherwise the
            // first month and year section found count: February 2023 gives 1 to 28, February 2024
            // gives 1 to 29.
            const QDate today = rt::Clock::now().date();
            int month = today.month(), year = today.year();
            bool haveMonth = false, haveYear = false;
            for (int i = 0; i < m_sections->Count(); ++i) {
                TYxPlugSection* t = m_sections->Getsection(i);
                if (!haveMonth && t->DataType() >= tdtM && t->DataType() <= tdtMMMM) {
                    month = t->ItemIndex();
                    haveMonth = true;
                } else if (!haveYear && (t->DataType() == tdtYY || t->DataType() == tdtYYYY)) {
                    year = t->ItemIndex();
                    haveYear = true;
                }
            }
            numbers(1, DaysInMonth(month, year));
            break;
        }
        case tdtDDD:
            for (const QString& name : fs.ShortDayNames)
                items.append(name);
            break;
        case tdtDDDD:
            for (const QString& name : fs.LongDayNames)
                items.append(name);
            break;
        case tdtMMM:
            for (const QString& name : fs.ShortMonthNames)
                items.append(name);
            break;
        case tdtMMMM:
            for (const QString& name : fs.LongMonthNames)
                items.append(name);
            break;
        case tdtM:
        case tdtMM:
        case tdt12H:
        case tdt12HH:
            numbers(1, 12);
            break;
        case tdt24H:
        case tdt24HH:
            numbers(0, 23);
            break;
        case tdtN:
        case tdtNN:
        case tdtS:
        case tdtSS:
            numbers(0, 59);
            break;
        default:
            return;
    }
    TFlyNodes* tree = s->GetItems();
    tree->BeginUpdate();
    tree->Clear();
    for (const QString& item : items)
        tree->AddNode(item);
    tree->EndUpdate();
}

// Sets up an existing list for the current section. The height depends on the row height and the
// number of items, and the ticks or the selected row need the copied nodes, so those steps come
// last.
void TYxCustomWendrixit::PrepareDropDown() {
    TPopupTree* list = m_dropDown;
    if (!list || !m_currentEditor)
        return;
    TYxPlugSection* s = m_sections->Getsection(m_currentEditor->SectionIndex());
    const TYxDataType kind = s->DataType();
    list->SetFitToHeight(m_currentEditor->Multiline());
    list->SetSizeGrip(DropDownSized);
    list->SetSizeGripW(DropDownSizedW);
    list->SetWordWrap(list->FitToHeight());
    const bool images =
        kind == tdtColor || kind == tdtImage || kind == tdtImageCaption || kind == tdtImageMemo;
    list->SetShowImages(images);
    const int cols = qMax(1, s->DropDownColCount());
    list->SetColCount(cols);
    list->SetStructureCol(s->DropDownStructureCol());
    int sum = 0;
    for (int i = 0; i < cols; ++i) {
        list->Column(i).Width = DropDownSizedW && m_dropDownWidth > 0 ? m_dropDownWidth
                                : cols == 1                           ? width()
                                                                      : s->GetColWidth(i);
        list->Column(i).Alignment = s->GetColAlignment(i);
        sum += list->Column(i).Width;
    }
    list->ColumnsChanged();
    int listWidth = width();
    // Columns wider than the control widen the list, with room for a vertical scroll bar: columns
    // of 80 and 60 under a control of 100 give 140 plus the bar.
    if (sum > listWidth)
        listWidth = sum + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (images && kind == tdtColor) {
        // The probe gives the colour list an image width, by which GetBitmap sizes its swatches.
        QPixmap probe(16, 16);
        probe.fill(Qt::white);
        list->SetImages({probe});
    } else if (images && !m_images.isEmpty()) {
        list->SetImages(m_images);
    } else {
        list->SetImages({});
    }
    list->SetShowLines(false);
    list->SetShowLogic(m_editorType == tetDropDownCheckList);
    const bool root = !(m_editorType == tetImage || m_editorType == tetImageCaption ||
                        m_editorType == tetImageMemo || m_editorType == tetColor ||
                        m_editorType == tetDropDownList || m_editorType == tetDropDown);
    list->SetShowRoot(root);
    const int textHeight = QFontMetrics(list->font()).height();
    if (!root && !list->ShowLogic() && !images) {
        list->SetIndent(3);
        list->SetDefaultRowHeight(textHeight + 2);
    } else if (images && !list->Images().isEmpty()) {
        list->SetTransparentMode(true);
        list->SetIndent(list->ImageWidth());
        list->SetDefaultRowHeight(qMax(list->ImageHeight(), textHeight));
    } else {
        list->SetIndent(list->GetCheckSize() + 4);
        list->SetDefaultRowHeight(textHeight + 2);
    }
    fillDateList(s);
    // The handler runs after the date items are filled and before the copy below, so changes it
    // makes to the section's items show in the list.
    if (OnPrepareDropDown)
        OnPrepareDropDown(this, s, list);
    list->SetColor(s->Color());
    list->SetFontColor(s->FontColor());
    TFlyNodes* nodes = list->Nodes();
    nodes->BeginUpdate();
    nodes->Clear();
    TFlyNodes* items = s->GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
        TFlyNodes* copy = nodes->AddNode(QString());
        copy->Assign(items->GetNode(i));
        // The copy's own record has no caption: the text travels as a property.
        copy->SetText(items->GetNode(i)->GetText());
    }
    nodes->EndUpdate();
    list->NodesChanged();
    const int rowHeight = list->DefaultRowHeight();
    int height;
    // Without fitting, the top-level nodes count, with at least one row and at most
    // m_dropDownCount: a limit of 8, 3 nodes and rows of 18 pixels give 54. Fitting to height uses
    // the full limit.
    if (list->FitToHeight())
        height = m_dropDownCount * rowHeight;
    else
        height = qMin(m_dropDownCount, qMax(1, nodes->GetCount())) * rowHeight;
    height += 2 * list->frameWidth();
    if (list->SizeGrip())
        height += list->GripSize() + 2;
    if (list->SizeGripW()) {
        if (m_dropDownWidth > 0)
            listWidth = m_dropDownWidth;
        if (!list->SizeGrip())
            height += rowHeight;
    }
    list->resize(listWidth, height);
    if (m_editorType == tetDropDownCheckList) {
        list->SetCheckText(s->Value(), s->ItemSeparator());
    } else {
        s->UpdateSelNode();
        // Undoes the shift of SelectCell: index 3 with a minimum of 1 is node 2. An index without
        // a node selects the first row.
        rt::TTreeGridNode* node = nodes->GetNodeFromIndex(s->ItemIndex() - s->MinValue());
        int row = node ? list->GetRow(node) : -1;
        bool pressed = m_downPressed;
        m_downPressed = true;  // the initial selection does not change the value
        list->SetRow(row >= 0 ? row : 0);
        m_downPressed = pressed;
    }
    list->SetCol(0);
}

// Opens the list under or above the control. m_dropped is set near the end, so while the list is
// being built DropdownCtl gives null and a change of focus does not close it.
void TYxCustomWendrixit::DropDown() {
    if (!m_currentEditor)
        return;
    TPopupTree* list = GetPopupTree();
    list->setFont(font());
    list->SetColor(rt::clWindow);
    const QPoint p = mapToGlobal(QPoint(0, 0));
    int top = p.y() + height();
    QScreen* screen = this->screen();
    // The list goes above the control when it would pass the bottom of the screen: with a screen
    // bottom of 1079, a control at y 1000 and 24 high, and a list of 150, 1174 is too low and the
    // top becomes 850. PrepareDropDown changes the height, hence the second test below.
    if (screen && screen->geometry().bottom() < top + list->height())
        top = p.y() - list->height();
    list->setGeometry(p.x(), top, width(), list->height());
    // Taken before PrepareDropDown and before the user moves through the list, so that closing
    // without accepting can go back to this value.
    m_sections->Getsection(m_currentEditor->SectionIndex())->SetUndoValue();
    PrepareDropDown();
    if (screen && screen->geometry().bottom() < p.y() + height() + list->height())
        top = p.y() - list->height();
    list->move(p.x(), top);
    list->show();
    list->UpdateScrollRange();
    m_currentEditor->setFocus(Qt::OtherFocusReason);
    m_closeFilter = new PopupCloseFilter(list);
    m_dropped = true;
    update();
}

// Ends the drop-down and settles the value: accepting commits the editor's text, otherwise the
// value kept by DropDown returns. The value part runs even when no list is open, so test for an
// open list before calling.
void TYxCustomWendrixit::CloseUp(bool accept) {
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    TYxPlugSection* s =
        m_currentEditor ? m_sections->Getsection(m_currentEditor->SectionIndex()) : nullptr;
    // The handler runs while the list still exists and before the text is committed, so it can
    // look at the list and change the editor's text.
    if (accept && s && OnCloseUp)
        OnCloseUp(this, s, m_dropDown, accept);
    if (s) {
        if (accept) {
            try {
                s->SetInternalValue(m_currentEditor->text());
            } catch (const rt::Exception&) {
                s->UndoValue();
            }
        } else {
            s->UndoValue();
        }
    }
    // The filter goes at once: a list freed later must not act for this control.
    if (m_closeFilter) {
        qApp->removeEventFilter(m_closeFilter);
        m_closeFilter->deleteLater();
        m_closeFilter = nullptr;
    }
    if (m_dropDown) {
        TPopupTree* list = m_dropDown;
        list->Detach();
        // Cleared before hide(), so that events raised by hiding find no open list here.
        m_dropDown = nullptr;
        m_dropped = false;
        list->hide();
        // CloseUp can be called from the list's own key and mouse handlers, so the list must not
        // be deleted on the spot.
        list->deleteLater();  // its mouse filter goes with it
    }
    m_dropped = false;
    ResetButtons();
    update();
}
