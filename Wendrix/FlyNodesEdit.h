#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TFlyNodes;
class TYxPlugSection;

// Edits an item tree together with the widths and alignments of the drop-down columns
// that show it.
class TSectionNodesDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSectionNodesDialog(QWidget* parent = nullptr);

    void Load(TFlyNodes* nodes, int colCount, int structureCol, const QStringList& widths,
              const QStringList& alignments);
    // Writes the edited tree back into nodes and the column lists into widths/alignments.
    void Apply(TFlyNodes* nodes, QStringList& widths, QStringList& alignments) const;

    void AddClick();
    void AddChildClick();
    void DeleteClick();

    QTreeWidget* Tree;
    QTableWidget* ColumnsTable;
    std::function<void()> OnModified;

private:
    int m_colCount = 1;
};

// The editor of a section's Items: the item tree and the drop-down columns together.
class TFlyNodesEdit {
public:
    enum Attribute { paDialog = 1 };
    TFlyNodesEdit(TYxPlugSection* section, std::function<void()> modified = nullptr)
        : m_section(section), m_modified(std::move(modified)) {}
    QString GetValue() const;
    // Opens the dialog; the dialog runner is replaceable so that hosts and tests decide
    // how it is shown.
    bool Edit(const std::function<bool(TSectionNodesDialog&)>& run = nullptr);

private:
    TYxPlugSection* m_section;
    std::function<void()> m_modified;
};
