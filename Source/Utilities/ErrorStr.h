#pragma once

#include <QString>

// The numbered entry errors every ticket shows: the code, one blank, then the text, so a
// code always reads the same whichever ticket raised it.
class TErrorStr {
public:
    static void getErrorString(int code, QString& text);
    static QString getErrorString(int code);
};
