#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QHeaderView;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TTreeCollection;

// What the editor tells the design environment that hosts it.
class IDesigner {
public:
    virtual ~IDesigner() = default;
    virtual void Modified() = 0;
    virtual void SelectComponent(QObject* object) = 0;
};

// Edits the children of a tree collection: a tree of its descendants by class name and
// a list of class names to add as siblings or children of the selected node.
class TTreeCollEdit : public QDialog {
    Q_OBJECT
public:
    explicit TTreeCollEdit(QWidget* parent = nullptr);

    TTreeCollection* Collection() const { return m_collection; }
    void SetCollection(TTreeCollection* node, IDesigner* designer);
    void BuildTree();

    void FormCreate();
    void DeptsTreeChange();
    void DeptListDblClick();
    void AddClick();
    void Button2Click();
    void Button1Click();
    void ClosebtnClick();
    void Header1Sized(int section, int width);

    QTreeWidget* DeptsTree;
    QListWidget* DeptList;
    QWidget* Panel1;
    QPushButton* Add;
    QPushButton* Button2;
    QPushButton* Button1;
    QPushButton* Closebtn;
    QHeaderView* Header1;

private:
    TTreeCollection* selectedNode() const;
    void addTo(TTreeCollection* target);

    TTreeCollection* m_collection = nullptr;
    IDesigner* m_designer = nullptr;
};

// The editor last opened.
extern QPointer<TTreeCollEdit> TreeCollEdit;

// Opens the editor on a node: modeless (freed when closed) with a designer, which it
// returns; modal without one, freed when the modal run ends (returns nullptr).
TTreeCollEdit* EditTreeCollection(TTreeCollection* node, IDesigner* designer);

// Property editor for properties of type TTreeCollection.
class TTreeCollectionPropEdit {
public:
    enum Attribute { paDialog = 1 };

    TTreeCollectionPropEdit(IDesigner* designer, QObject* instance, const QString& propertyName);
    QString GetValue() const;
    TTreeCollEdit* Edit();

private:
    TTreeCollection* node() const;

    IDesigner* m_designer;
    QObject* m_instance;
    QString m_propertyName;
};
