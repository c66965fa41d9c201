#include "FlyNodesEdit.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "PlugSections.h"

namespace {

void sectionNodesFill(QTreeWidgetItem* parent, QTreeWidget* tree, TFlyNodes* node, int cols) {
    for (int i = 0; i < node->GetCount(); ++i) {
        TFlyNodes* child = node->GetNode(i);
        if (!child)
            continue;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        for (int c = 0; c < cols; ++c)
            item->setText(c, child->NodeText(c));
        sectionNodesFill(item, tree, child, cols);
    }
}

void sectionNodesStore(QTreeWidgetItem* item, TFlyNodes* node, int cols) {
    TFlyNodes* child = node->AddNode(item->text(0));
    for (int c = 1; c < cols; ++c)
        child->SetNodeText(c, item->text(c));
    for (int i = 0; i < item->childCount(); ++i)
        sectionNodesStore(item->child(i), child, cols);
}

}  // namespace

TSectionNodesDialog::TSectionNodesDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Items"));
    Tree = new QTreeWidget(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    ColumnsTable = new QTableWidget(this);
    ColumnsTable->setObjectName(QStringLiteral("ColumnsTable"));
    ColumnsTable->setColumnCount(2);
    ColumnsTable->setHorizontalHeaderLabels({QStringLiteral("Width"), QStringLiteral("Alignment")});
    auto* add = new QPushButton(QStringLiteral("Add"), this);
    add->setObjectName(QStringLiteral("Add"));
    auto* addChild = new QPushButton(QStringLiteral("Add child"), this);
    addChild->setObjectName(QStringLiteral("AddChild"));
    auto* remove = new QPushButton(QStringLiteral("Delete"), this);
    remove->setObjectName(QStringLiteral("Delete"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(add, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(addChild, &QPushButton::clicked, this, [this] { AddChildClick(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Tree, &QTreeWidget::itemChanged, this, [this] {
        if (OnModified)
            OnModified();
    });
    auto* tools = new QHBoxLayout;
    tools->addWidget(add);
    tools->addWidget(addChild);
    tools->addWidget(remove);
    tools->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(Tree, 3);
    layout->addWidget(ColumnsTable, 1);
    layout->addWidget(buttons);
}

void TSectionNodesDialog::Load(TFlyNodes* nodes, int colCount, int structureCol,
                               const QStringList& widths, const QStringList& alignments) {
    m_colCount = qMax(1, colCount);
    Tree->clear();
    Tree->setColumnCount(m_colCount);
    QStringList headers;
    for (int c = 0; c < m_colCount; ++c)
        headers.append(c == structureCol ? QStringLiteral("Column %1 (tree)").arg(c)
                                         : QStringLiteral("Column %1").arg(c));
    Tree->setHeaderLabels(headers);
    sectionNodesFill(nullptr, Tree, nodes, m_colCount);
    Tree->expandAll();
    ColumnsTable->setRowCount(m_colCount);
    for (int c = 0; c < m_colCount; ++c) {
        ColumnsTable->setItem(c, 0, new QTableWidgetItem(widths.value(c, QStringLiteral("75"))));
        ColumnsTable->setItem(c, 1, new QTableWidgetItem(alignments.value(c, QStringLiteral("0"))));
    }
}

void TSectionNodesDialog::Apply(TFlyNodes* nodes, QStringList& widths,
                                QStringList& alignments) const {
    nodes->BeginUpdate();
    nodes->Clear();
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        sectionNodesStore(Tree->topLevelItem(i), nodes, m_colCount);
    nodes->EndUpdate();
    widths.clear();
    alignments.clear();
    for (int c = 0; c < ColumnsTable->rowCount(); ++c) {
        widths.append(ColumnsTable->item(c, 0) ? ColumnsTable->item(c, 0)->text() : QString());
        alignments.append(ColumnsTable->item(c, 1) ? ColumnsTable->item(c, 1)->text() : QString());
    }
}

void TSectionNodesDialog::AddClick() {
    QTreeWidgetItem* current = Tree->currentItem();
    QTreeWidgetItem* parent = current ? current->parent() : nullptr;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Tree);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setText(0, QStringLiteral("Item"));
    Tree->setCurrentItem(item);
    if (OnModified)
        OnModified();
}

void TSectionNodesDialog::AddChildClick() {
    QTreeWidgetItem* current = Tree->currentItem();
    if (!current) {
        AddClick();
        return;
    }
    auto* item = new QTreeWidgetItem(current);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setText(0, QStringLiteral("Item"));
    current->setExpanded(true);
    Tree->setCurrentItem(item);
    if (OnModified)
        OnModified();
}

void TSectionNodesDialog::DeleteClick() {
    delete Tree->currentItem();
    if (OnModified)
        OnModified();
}

QString TFlyNodesEdit::GetValue() const {
    return m_section ? QStringLiteral("(Items,Columns, Alignments)") : QStringLiteral("(None)");
}

bool TFlyNodesEdit::Edit(const std::function<bool(TSectionNodesDialog&)>& run) {
    if (!m_section)
        return false;
    QStringList widths, alignments;
    const int cols = m_section->DropDownColCount();
    for (int i = 0; i < cols; ++i) {
        widths.append(QString::number(m_section->GetColWidth(i)));
        alignments.append(QString::number(int(m_section->GetColAlignment(i))));
    }
    TSectionNodesDialog dialog;
    dialog.OnModified = m_modified;
    dialog.Load(m_section->GetItems(), cols, m_section->DropDownStructureCol(), widths, alignments);
    bool ok = run ? run(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok)
        return false;
    dialog.Apply(m_section->GetItems(), widths, alignments);
    // A number that is not one stops here; the columns before it keep their new values.
    for (int i = 0; i < cols; ++i) {
        m_section->SetColWidth(i, rt::StrToInt(widths.value(i)));
        m_section->SetColAlignment(i, TAlignment(qBound(0, rt::StrToInt(alignments.value(i)), 2)));
    }
    return true;
}
