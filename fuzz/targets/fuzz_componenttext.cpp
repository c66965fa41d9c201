// The component-text reader: any text read as a component of every class whose published
// properties the program keeps in text (tree nodes with ordinals, enumerations, sets, floats,
// texts, characters and text lists; a font; a root collection with its binary items; a saved
// order-book view; a price alert). A value of a kind its property does not take is refused
// with the reader's error; what the writer writes of a component read must read again.
#include "AlertForm.h"
#include "ComponentStream.h"
#include "FuzzSupport.h"
#include "OrderBookInfo.h"
#include "Persistent.h"
#include "TestNodes.h"
#include "TreeCollFiler.h"

#include <QBuffer>

#include <cstdlib>
#include <exception>

namespace {

template <class T>
void readAs(const QByteArray& binary) {
    T component;
    try {
        QByteArray bytes = binary;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        ReadComponent(&buffer, &component);
    } catch (const std::exception&) {
        return;
    }
    T again;
    try {
        LoadComponentFromText(SaveComponentToText(&component), &again);
    } catch (const std::exception&) {
        std::abort();  // what the writer wrote must read
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    static const bool registered = [] {
        RegisterTreeCollectionClasses({&TSampleNode::staticMetaObject, &TLeafNode::staticMetaObject,
                                       &TWideNode::staticMetaObject});
        return true;
    }();
    (void)registered;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray binary;
    try {
        binary = ObjectTextToBinary(text);
    } catch (const std::exception&) {
        // The bytes themselves as a binary stream.
        binary = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    readAs<TSampleNode>(binary);
    readAs<TWideNode>(binary);
    readAs<TFontHolder>(binary);
    readAs<TRootCollection>(binary);
    readAs<TOrderBookInfo>(binary);
    readAs<TAlert>(binary);
    return 0;
}
