// The tree-collection stream: object records of node classes with properties of every
// kind, read from any bytes (in binary and in text form), in bounded time.
#include "FuzzSupport.h"
#include "TestNodes.h"
#include "TreeCollFiler.h"
#include "rtException.h"

#include <QBuffer>

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    // The initialiser of a function-local static runs only on the first call, so the node classes
    // are registered once however many inputs follow.
    static const bool registered = [] {
        RegisterTreeCollectionClasses({&TSampleNode::staticMetaObject, &TLeafNode::staticMetaObject,
                                       &TElevenNode::staticMetaObject});
        return true;
    }();
    (void)registered;
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Every reader gets its own try block and a fresh QBuffer at position 0, so a refusal by one
    // neither skips the next nor shifts its input. Only rt::Exception counts as a refusal; another
    // exception type would escape and end the run.
    try {
        TSampleNode node;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        ReadCollectionFromStream(&node, &buffer);
        (void)SaveTreeCollectionToText(&node, true);
    } catch (const rt::Exception&) {
    }
    try {
        THolder holder;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TTreeCollFiler(&buffer).ReadObject(&holder);
    } catch (const rt::Exception&) {
    }
    try {
        TTreeCollection root;
        // Latin-1 turns each byte into one character, 0xFF into U+00FF, so the text reader meets
        // all byte values.
        LoadTreeCollectionFromText(&root, QString::fromLatin1(bytes));
    } catch (const rt::Exception&) {
    }
    try {
        TRootCollection component;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        component.LoadFromStream(&buffer);
    } catch (const rt::Exception&) {
    }
    return 0;
}
