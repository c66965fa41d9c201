#pragma once

#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

#include "rtException.h"

// Objects whose published properties (Q_PROPERTY) and content travel in object records.
// Assign copies another object by value; by default the source gets a chance to copy
// itself into this object, and failing that the assignment is refused.
class TPersistent : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void Assign(TPersistent* source);

protected:
    virtual void AssignTo(TPersistent* dest);
};

// Raised when an object cannot take another's value.
class EAssignError : public rt::Exception {
public:
    using rt::Exception::Exception;
};

// A component: named (objectName is its Name) and able to add properties of its own,
// beyond the published ones, to its component stream.
class TComponent : public TPersistent {
    Q_OBJECT
public:
    using TPersistent::TPersistent;

    // A binary property that a component defines for its stream.
    struct DefinedProperty {
        QString name;
        std::function<void(QIODevice&)> read;
        std::function<void(QIODevice&)> write;
        bool hasData = true;  // written only when this holds
    };
    virtual QList<DefinedProperty> DefineProperties() { return {}; }
};
