#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QStringList>

// The component stream ("TPF0", class name, name, properties, children) and its form
// text, for components without child components. A component's Name is its objectName;
// its published properties of ordinal, float, string, set, string-list and font kind travel
// (a font as its sub-properties, "Font.Name"), plus the binary properties a TComponent
// defines.
void WriteComponent(QObject* component, QIODevice* stream);
void ReadComponent(QIODevice* stream, QObject* component);

QStringList ObjectBinaryToText(const QByteArray& binary);
QByteArray ObjectTextToBinary(const QString& text);
