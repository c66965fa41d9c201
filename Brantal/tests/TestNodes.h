/*
 * Supplies the nodes, collection items and holders that the tests save, load and compare. Their
 * data sits in plain public fields, so a test sets and checks them directly while the streaming
 * code reaches the same fields through the meta-object. A child node travels by its class name,
 * which the node that reads it turns back into a type through InternalGetClass.
 */
#pragma once

#include <QFont>

#include <QStringList>

#include "Collection.h"
#include "treecoll.h"

// Node classes as other packages write them: stored data in published properties.
class TSampleNode : public TTreeCollection {
    Q_OBJECT
public:
    // The quint8 base makes Tint a single byte in a record: Blue is written as 02.
    enum Colour : quint8 { Red, Green, Blue };
    Q_ENUM(Colour)
    enum Style { Bold = 1, Italic = 2, Underline = 4 };
    Q_DECLARE_FLAGS(Styles, Style)
    Q_FLAG(Styles)

    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Number MEMBER number)
    Q_PROPERTY(qint16 Small MEMBER small)
    Q_PROPERTY(bool Flag MEMBER flag)
    Q_PROPERTY(Colour Tint MEMBER tint)
    Q_PROPERTY(Styles Look READ look WRITE setLook)
    Q_PROPERTY(double Price MEMBER price)
    Q_PROPERTY(QChar Letter MEMBER letter)
    Q_PROPERTY(QStringList Lines MEMBER lines)
    Q_PROPERTY(int Hidden MEMBER hidden STORED false)
    Q_PROPERTY(int ReadOnly READ readOnly)

    Q_INVOKABLE explicit TSampleNode(TTreeCollection* parent = nullptr) : TTreeCollection(parent) {}
    // Resolves this class's own name so that a stored child called TSampleNode is created as one.
    // Other names go to the base; without this override the child would come back as a plain
    // TTreeCollection.
    const QMetaObject* InternalGetClass(const QString& name) override {
        return name == QLatin1String("TSampleNode") ? &staticMetaObject
                                                    : TTreeCollection::InternalGetClass(name);
    }
    int readOnly() const { return 7; }
    Styles look() const { return style; }
    void setLook(Styles s) { style = s; }

    int number = 0;
    qint16 small = 0;
    bool flag = false;
    Colour tint = Red;
    Styles style;
    double price = 0;
    QChar letter;
    QStringList lines;
    // STORED false keeps it out of records, so a loaded copy stays at 0.
    int hidden = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TSampleNode::Styles)

// A node that takes no children.
class TLeafNode : public TTreeCollection {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TLeafNode(TTreeCollection* parent = nullptr) : TTreeCollection(parent) {}
    bool IsList() const override { return true; }
};

class TPriceItem : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString Code MEMBER code)
    Q_PROPERTY(int Lot MEMBER lot)
public:
    Q_INVOKABLE explicit TPriceItem(TCollection* collection = nullptr)
        : TCollectionItem(collection) {}
    QString code;
    int lot = 0;
};

// An object holding a collection, a nested persistent object and an unsupported kind.
class THolder : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(TCollection* Prices READ Prices WRITE SetPrices)
    Q_PROPERTY(TTreeCollection* Tree READ Tree WRITE SetTree)
public:
    TCollection* Prices() { return &prices; }
    // Does nothing because the collection is a member that cannot be replaced; loading has to fill
    // it in place.
    void SetPrices(TCollection*) {}
    TTreeCollection* Tree() { return tree; }
    // Keeps the bare pointer without taking ownership, so the caller's tree must outlive its use
    // here.
    void SetTree(TTreeCollection* t) { tree = t; }

    TCollection prices{&TPriceItem::staticMetaObject};
    TTreeCollection* tree = nullptr;
};

class TWideNode : public TTreeCollection {
    Q_OBJECT
    Q_PROPERTY(qint64 Big MEMBER big)
public:
    Q_INVOKABLE explicit TWideNode(TTreeCollection* parent = nullptr) : TTreeCollection(parent) {}
    qint64 big = 1;
};

// A class name of eleven characters makes a one-child record exactly 40 bytes long.
class TElevenNode : public TTreeCollection {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TElevenNode(TTreeCollection* parent = nullptr) : TTreeCollection(parent) {}
};

// A component with a font among its published properties.
class TFontHolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Before MEMBER before)
    Q_PROPERTY(QFont GridFont MEMBER gridFont)
    Q_PROPERTY(int After MEMBER after)
public:
    int before = 0;
    QFont gridFont;
    int after = 0;
};
