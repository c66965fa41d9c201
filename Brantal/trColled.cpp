/*
 * Implements a dialog that shows a collection as a tree and adds or deletes nodes, together with
 * the property editor that opens it. SetCollection must run before the form is used; it stores the
 * node and designer and fills the class list and the tree. Each button changes the collection
 * itself, then rebuilds the whole tree widget from it and tells the designer. Tree items carry raw
 * node addresses, so the widget has to be rebuilt whenever nodes come or go.
 */
#include "trColled.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "treecoll.h"

// Refers to the form opened last and turns null by itself when that form is destroyed.
QPointer<TTreeCollEdit> TreeCollEdit;

namespace {

constexpr int kNodeRole = Qt::UserRole + 1;

// The stored address is not tracked: once a node is freed, its item must not be read until
// BuildTree has replaced it. With no item the result is null.
TTreeCollection* nodeOf(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<TTreeCollection*>(item->data(0, kNodeRole).value<quintptr>())
                : nullptr;
}

// Adds the descendants of node depth first; node itself gets no item. A null parentItem puts the
// children at the top level.
void addItems(TTreeCollection* node, QTreeWidgetItem* parentItem, QTreeWidget* tree) {
    for (int i = 0; i < node->GetCount(); ++i) {
        TTreeCollection* child = node->GetItem(i);
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(tree);
        item->setText(0, child->GetDisplayName());
        item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(child)));
        addItems(child, item, tree);
    }
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

TTreeCollEdit::TTreeCollEdit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TreeCollEdit"));

    // A header view has sections only if its model has columns. Two columns and no rows are enough
    // here, and the model must be set before section 0 can be resized.
    auto* headerModel = new QStandardItemModel(0, 2, this);
    Header1 = new QHeaderView(Qt::Horizontal, this);
    Header1->setObjectName(QStringLiteral("Header1"));
    Header1->setModel(headerModel);
    Header1->resizeSection(0, 200);

    DeptsTree = new QTreeWidget(this);
    DeptsTree->setObjectName(QStringLiteral("DeptsTree"));
    DeptsTree->setHeaderHidden(true);
    DeptList = new QListWidget(this);
    DeptList->setObjectName(QStringLiteral("DeptList"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Add = button(QStringLiteral("Add"), QStringLiteral("Add"), Panel1);
    Button2 = button(QStringLiteral("Button2"), QStringLiteral("Add as Child"), Panel1);
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("Delete"), Panel1);
    Closebtn = button(QStringLiteral("Closebtn"), QStringLiteral("Close"), Panel1);
    auto* buttons = new QHBoxLayout(Panel1);
    for (QPushButton* b : {Add, Button2, Button1, Closebtn})
        buttons->addWidget(b);

    auto* panes = new QHBoxLayout;
    panes->addWidget(DeptsTree);
    panes->addWidget(DeptList, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Header1);
    layout->addLayout(panes, 1);
    layout->addWidget(Panel1);

    connect(DeptsTree, &QTreeWidget::currentItemChanged, this, [this] { DeptsTreeChange(); });
    connect(DeptList, &QListWidget::itemDoubleClicked, this, [this] { DeptListDblClick(); });
    connect(Add, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Closebtn, &QPushButton::clicked, this, [this] { ClosebtnClick(); });
    connect(Header1, &QHeaderView::sectionResized, this,
            [this](int section, int, int width) { Header1Sized(section, width); });
    // Section 0 was sized before sectionResized was connected, so the tree has not yet received
    // the width of 200; this call applies it.
    FormCreate();
}

void TTreeCollEdit::FormCreate() {
    Header1Sized(0, Header1->sectionSize(0));
}

// Node is used at once and must not be null. Call again to switch the form to another collection.
void TTreeCollEdit::SetCollection(TTreeCollection* node, IDesigner* designer) {
    m_collection = node;
    m_designer = designer;
    setWindowTitle(QStringLiteral("Editing ") + node->GetPropName());
    Button2->setEnabled(!node->IsList());
    DeptList->clear();
    // Each direct child gives one row, so a class used twice is listed twice. The row's text is
    // later passed to Add as the class name.
    for (int i = 0; i < node->GetCount(); ++i)
        DeptList->addItem(node->GetItem(i)->GetDisplayName());
    BuildTree();
}

void TTreeCollEdit::BuildTree() {
    // Clearing and refilling would otherwise emit currentItemChanged and change the designer's
    // selection through DeptsTreeChange.
    const QSignalBlocker quiet(DeptsTree);
    DeptsTree->clear();
    if (m_collection)
        addItems(m_collection, nullptr, DeptsTree);
    DeptsTree->expandAll();
}

TTreeCollection* TTreeCollEdit::selectedNode() const {
    return nodeOf(DeptsTree->currentItem());
}

void TTreeCollEdit::addTo(TTreeCollection* target) {
    QListWidgetItem* entry = DeptList->currentItem();
    // An entry can be current without being selected, so both are checked. A null target also
    // skips the insertion, but the designer is still notified below.
    if (entry && entry->isSelected() && target) {
        const QString className = entry->text();
        target->BeginUpdate();
        try {
            // The class name doubles as the caption. The qualified call rules out an override in a
            // derived class.
            target->TTreeCollection::Add(className, className);
        } catch (...) {
            // A failed insertion must still close the update bracket and show the tree as it now
            // is before the error goes on to the caller.
            target->EndUpdate();
            BuildTree();
            if (m_designer)
                m_designer->Modified();
            throw;
        }
        target->EndUpdate();
        BuildTree();
    }
    if (m_designer)
        m_designer->Modified();
}

void TTreeCollEdit::AddClick() {
    TTreeCollection* selected = selectedNode();
    // A sibling belongs to the selected node's parent; without a selection the new node goes
    // directly under the edited collection.
    addTo(selected ? selected->GetCollection() : m_collection);
}

void TTreeCollEdit::Button2Click() {
    TTreeCollection* selected = selectedNode();
    addTo(selected ? selected : m_collection);
}

void TTreeCollEdit::Button1Click() {
    if (TTreeCollection* selected = selectedNode()) {
        TTreeCollection* parent = selected->GetCollection();
        {
            // The current item is cleared while signals are off and the node still exists, so
            // nothing asks for the selected node after it has been freed.
            const QSignalBlocker quiet(DeptsTree);
            DeptsTree->setCurrentItem(nullptr);
        }
        if (parent)
            parent->DeleteItem(selected);
        else
            delete selected;
        BuildTree();
        if (m_designer)
            m_designer->Modified();
    }
}

void TTreeCollEdit::DeptsTreeChange() {
    TTreeCollection* selected = selectedNode();
    if (m_designer && selected)
        m_designer->SelectComponent(selected);
}

void TTreeCollEdit::DeptListDblClick() {
    AddClick();
}

void TTreeCollEdit::ClosebtnClick() {
    close();
}

void TTreeCollEdit::Header1Sized(int section, int width) {
    // Only the first section governs the tree's width; the class list takes the remaining space.
    if (section == 0)
        DeptsTree->setFixedWidth(width);
}

// With a designer the form is modeless: it is returned open and frees itself when closed. Without
// one the call blocks until the dialog ends, deletes it and returns null, so a null result does
// not mean failure.
TTreeCollEdit* EditTreeCollection(TTreeCollection* node, IDesigner* designer) {
    auto* form = new TTreeCollEdit;
    TreeCollEdit = form;
    form->SetCollection(node, designer);
    if (designer) {
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        return form;
    }
    form->exec();
    delete form;
    return nullptr;
}

TTreeCollectionPropEdit::TTreeCollectionPropEdit(IDesigner* designer, QObject* instance,
                                                 const QString& propertyName)
    : m_designer(designer), m_instance(instance), m_propertyName(propertyName) {}

// Reads the property anew on each call, so a value changed meanwhile is seen. An empty property or
// an object of another class gives null; the instance itself must outlive this editor.
TTreeCollection* TTreeCollectionPropEdit::node() const {
    return qobject_cast<TTreeCollection*>(
        m_instance->property(m_propertyName.toLatin1().constData()).value<QObject*>());
}

QString TTreeCollectionPropEdit::GetValue() const {
    return node() ? QStringLiteral("(TTreeCollection)") : QStringLiteral("(None)");
}

// Null here means that the property holds no node, or that there was no designer and the modal
// dialog has already finished.
TTreeCollEdit* TTreeCollectionPropEdit::Edit() {
    TTreeCollection* edited = node();
    return edited ? EditTreeCollection(edited, m_designer) : nullptr;
}
