/*
 * Checks the binary object record, its hex text form, component streams, component text and the
 * 80-bit float conversion, byte for byte as well as by round trip. Small builders assemble the
 * expected bytes independently of the filer, so a mistake made alike in writing and reading still
 * shows. The same builders make damaged or outdated records that the writer would not produce.
 * Trees pass through record and load, which wrap the package entry points in memory buffers, while
 * single objects go to a TTreeCollFiler directly. A record opens with a four-byte body length, and
 * the property end offsets count from just after it.
 */
#include <QBuffer>
#include <QFile>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "Extended80.h"
#include "TempDir.h"
#include "TestNodes.h"
#include "ComponentStream.h"
#include "TreeCollFiler.h"

namespace {

// The result includes the leading four-byte length, so its size is the body size plus 4.
QByteArray record(TTreeCollection* node) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    WriteCollectionToStream(node, &buffer);
    return buffer.data();
}

// Takes the bytes by value because QBuffer works on a non-const array that has to stay alive while
// it is open.
void load(TTreeCollection* node, QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ReadCollectionFromStream(node, &buffer);
}

// Little builders for hand-made records.
QByteArray longInt(qint32 v) {
    // Copies the integer as it lies in memory, which matches the little-endian records on a
    // little-endian machine.
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}
QByteArray item(const QString& s) {
    QByteArray out;
    // An empty string is one zero byte, not a string kind followed by a zero length. That same
    // byte ends the list of names in a set.
    if (s.isEmpty())
        return QByteArray(1, '\0');
    // Kind 6 is the short string: one byte of length, counted in bytes, then UTF-16 text.
    // "TTreeCollection" has 15 characters, so it takes 2 + 30 = 32 bytes. The length byte limits
    // this builder to 127 characters.
    out += char(6);
    out += char(s.size() * 2);
    out += QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    return out;
}
// The value bytes of the first property of that name in a record.
QByteArray valueOf(const QByteArray& bytes, const QString& name, int size) {
    // The search pattern includes the kind and length bytes, so a longer name that merely contains
    // this one does not match. The 4 skipped after the name are the end offset. An absent name
    // gives an empty array, which fails the caller's comparison.
    const qsizetype at = bytes.indexOf(item(name));
    return at < 0 ? QByteArray() : bytes.mid(at + item(name).size() + 4, size);
}
QByteArray hex(const char* digits) {
    return QByteArray::fromHex(digits);
}
// A property: name, end offset from the body start at `at`, value.
QByteArray property(qsizetype at, const QString& name, const QByteArray& value) {
    // The end offset counts the name, itself and the value. For "Caption" with "cap" at position 0
    // that is 16 + 4 + 8 = 28, which is also where the next property starts.
    const QByteArray head = item(name);
    return head + longInt(qint32(at + head.size() + 4 + value.size())) + value;
}

}  // namespace

// An extended has a 64-bit significand with an explicit integer bit, then 16 bits of sign and
// exponent biased by 16383. For -2.5 the significand starts with A0, which is 1.25, and C000 is
// the sign plus exponent 1. Every double fits exactly, so the first table is checked in both
// directions and the second only on reading.
TEST(Extended80, ConvertsDoublesExactlyAndHandBuiltExtendedsWithRounding) {
    struct Case {
        double value;
        const char* bytes;  // little-endian, as stored
    };
    const double minDenormal = std::numeric_limits<double>::denorm_min();
    const Case exact[] = {
        {1.0, "0000000000000080FF3F"},
        {-2.5, "00000000000000A000C0"},
        {0.1, "00D0CCCCCCCCCCCCFB3F"},
        {0.0, "00000000000000000000"},
        {-0.0, "00000000000000000080"},
        {minDenormal, "0000000000000080CD3B"},
        {DBL_MAX, "00F8FFFFFFFFFFFFFE43"},
        {std::numeric_limits<double>::infinity(), "0000000000000080FF7F"},
        {-std::numeric_limits<double>::infinity(), "0000000000000080FFFF"},
    };
    for (const Case& c : exact) {
        quint8 out[10];
        DoubleToExtended(c.value, out);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out), 10), hex(c.bytes)) << c.value;
        const double back =
            ExtendedToDouble(reinterpret_cast<const quint8*>(hex(c.bytes).constData()));
        // Compares the bits because == would accept 0.0 for -0.0.
        EXPECT_EQ(std::memcmp(&back, &c.value, 8), 0) << c.value;
    }

    // A double keeps 53 of the 64 significand bits, so the low 11 are rounded away and 0x400 in
    // them is exactly half a step. The third and fourth cases differ in what decides: a single bit
    // beyond half forces the step up, while a true tie looks at whether the lower neighbour is
    // even.
    const Case rounded[] = {
        {0.1, "CDCCCCCCCCCCCCCCFB3F"},                    // the extended nearest 1/10
        {1.0, "0004000000000080FF3F"},                    // half an ulp above 1: ties to even
        {1.0 + DBL_EPSILON, "0104000000000080FF3F"},      // just above half: up
        {1.0 + 2 * DBL_EPSILON, "000C000000000080FF3F"},  // odd neighbour: tie goes up
        {2.0, "FFFFFFFFFFFFFFFFFF3F"},                    // carry into the exponent
        {std::numeric_limits<double>::infinity(), "FFFFFFFFFFFFFFFFFE43"},  // beyond DBL_MAX
        {std::numeric_limits<double>::infinity(), "00000000000000800050"},
        {0.0, "0000000000000080CB3B"},  // quarter of the smallest denormal
        {0.0, "00000000000000000100"},  // extended denormal underflows
        {0.5, "0000000000000040FF3F"},  // unnormal: no integer bit
    };
    // Exactly half the smallest denormal rounds to the even zero; a hair above rounds up.
    const Case tieToZero = {0.0, "0000000000000080CC3B"};
    const Case aboveHalf = {minDenormal, "0100000000000080CC3B"};
    // 2.5 and 3.5 smallest denormals: ties inside the denormals go to the even neighbour.
    const Case denormalTieDown = {2 * minDenormal, "00000000000000A0CE3B"};
    // Exponent 3BCE is one above the smallest denormal's 3BCD, so the leading E0, which is 1.75,
    // makes 3.5 denormals. Of the neighbours 3 and 4 the even one is 4.
    const Case denormalTieUp = {4 * minDenormal, "00000000000000E0CE3B"};
    for (const Case& c : rounded) {
        const double back =
            ExtendedToDouble(reinterpret_cast<const quint8*>(hex(c.bytes).constData()));
        EXPECT_EQ(back, c.value) << c.bytes;
    }
    for (const Case& c : {tieToZero, aboveHalf, denormalTieDown, denormalTieUp}) {
        EXPECT_EQ(ExtendedToDouble(reinterpret_cast<const quint8*>(hex(c.bytes).constData())),
                  c.value)
            << c.bytes;
    }

    // NaNs stay NaN, keep their sign and top payload bits, and read back quiet.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN is unequal to itself, so the checks below ask for its class and sign instead of
    // comparing values.
    quint8 out[10];
    DoubleToExtended(-nan, out);
    const double nanBack = ExtendedToDouble(out);
    EXPECT_TRUE(std::isnan(nanBack));
    EXPECT_TRUE(std::signbit(nanBack));
    // Here the exponent is all ones but the integer bit is clear; the result must still be a NaN
    // and not an infinity or a number.
    EXPECT_TRUE(std::isnan(ExtendedToDouble(
        reinterpret_cast<const quint8*>(hex("0100000000000040FF7F").constData()))));
}

#if defined(__x86_64__) && LDBL_MANT_DIG == 64
// The processor's own extended type is an independent judge of the rounding.
TEST(Extended80, AgreesWithTheProcessorOnRandomExtendeds) {
    // The fixed seed gives the same sequence in every run, so a failing pattern can be reproduced.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 200000; ++i) {
        quint8 bytes[10];
        // Forcing the top bit keeps every significand normalised; the forms without an integer bit
        // are covered by the hand-built cases above.
        quint64 significand = random() | (quint64(1) << 63);
        if (i % 7 == 0)
            significand &= ~quint64(0x7FF);  // exact doubles
        if (i % 11 == 0)
            significand = (significand & ~quint64(0x7FF)) | 0x400;  // ties
        std::memcpy(bytes, &significand, 8);
        // Exponents around the whole double range, denormals and overflow included.
        const int exponent = 16383 - 1100 + int(random() % 2200);
        // The exponent runs from 1100 below the bias to 1099 above it, past a double's range of
        // -1074 to 1023 at both ends. The sign goes into bit 15.
        const quint16 top = quint16(exponent | ((random() & 1) << 15));
        std::memcpy(bytes + 8, &top, 2);
        long double processor;
        // Only ten bytes of a long double carry the value; the rest of the object is padding that
        // the conversion ignores.
        std::memcpy(&processor, bytes, 10);
        const double expected = double(processor);
        const double got = ExtendedToDouble(bytes);
        // ASSERT ends the test at the first mismatch, which avoids up to 200000 reports of one
        // error, and the message shows the failing bytes.
        ASSERT_EQ(std::memcmp(&expected, &got, 8), 0)
            << QByteArray(reinterpret_cast<char*>(bytes), 10).toHex().constData();
    }
}
#endif

// The captions "a" and "b" are given but do not appear in the expected bytes: a plain
// TTreeCollection carries only its child count and the class names of its children.
TEST(TreeCollFiler, PlainTreeWritesItsShapeAndClassNames) {
    TTreeCollection root;
    root.Add("a", "");
    root.Add("b", "");
    // A child is its class name followed by a complete record of its own: body length 4, then a
    // child count of 0. That makes 32 + 4 + 4 = 40 bytes.
    const QByteArray child = item("TTreeCollection") + longInt(4) + longInt(0);
    // The root's length leaves out its own four bytes: 4 for the child count plus 2 times 40 gives
    // 84.
    const QByteArray expected = longInt(84) + longInt(2) + child + child;
    EXPECT_EQ(record(&root), expected);
    ASSERT_EQ(item("TTreeCollection").size(), 32);

    TTreeCollection copy;
    load(&copy, expected);
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetItem(1)->GetCount(), 0);
}

// The length is in bytes, so 127 characters need 254 and still fit one byte, while 128 need 256
// and do not. The long form is kind 12 with a four-byte length.
TEST(TreeCollFiler, StringItemsSwitchToTheLongFormAt128Characters) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TTreeCollFiler filer(&buffer);
    filer.WriteString(QString(127, 'x'));
    filer.WriteString(QString(128, QChar(0x4E2D)));
    filer.WriteString("");
    const QByteArray& data = buffer.data();
    EXPECT_EQ(quint8(data[0]), 6);
    EXPECT_EQ(quint8(data[1]), 254);
    // The first item fills bytes 0 to 255 with its 2 bytes of head and 254 of text, so the second
    // starts at 256 and its length at 257.
    EXPECT_EQ(quint8(data[256]), 12);
    EXPECT_EQ(data.mid(257, 4), longInt(256));
    EXPECT_EQ(data.size(), 256 + 5 + 256 + 1);
    buffer.seek(0);
    EXPECT_EQ(filer.ReadString(), QString(127, 'x'));
    EXPECT_EQ(filer.ReadString(), QString(128, QChar(0x4E2D)));
    EXPECT_EQ(filer.ReadString(), "");
    EXPECT_TRUE(filer.Eof());
}

TEST(TreeCollFiler, NodeClassPropertiesRoundTripInNameOrder) {
    TSampleNode root;
    // The cast holds only because the root's InternalGetClass knows the name TSampleNode and Add
    // creates that class.
    auto* node = static_cast<TSampleNode*>(root.Add("first", "TSampleNode"));
    node->number = -123456;
    node->small = -2;
    node->flag = true;
    node->tint = TSampleNode::Blue;
    node->style = TSampleNode::Bold | TSampleNode::Underline;
    node->price = 1234.5678;
    node->letter = QChar(0x6E2F);
    // The empty line in the middle must come back as a line and not end the list.
    node->lines = {"one", "", "three"};
    node->hidden = 9;
    // A caption of 200 characters takes 400 bytes and so sends the long string form through a
    // nested record.
    auto* deep = static_cast<TSampleNode*>(node->Add(QString(200, 'c'), "TSampleNode"));
    deep->price = -0.1;
    root.Add("plain", "");

    const QByteArray bytes = record(&root);
    TSampleNode copy;
    load(&copy, bytes);
    ASSERT_EQ(copy.GetCount(), 2);
    auto* read = qobject_cast<TSampleNode*>(copy.GetItem(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Caption(), "first");
    EXPECT_EQ(read->number, -123456);
    EXPECT_EQ(read->small, -2);
    EXPECT_TRUE(read->flag);
    EXPECT_EQ(read->tint, TSampleNode::Blue);
    EXPECT_EQ(read->style, TSampleNode::Bold | TSampleNode::Underline);
    EXPECT_EQ(read->price, 1234.5678);
    EXPECT_EQ(read->letter, QChar(0x6E2F));
    EXPECT_EQ(read->lines, (QStringList{"one", "", "three"}));
    EXPECT_EQ(read->hidden, 0);  // not stored
    EXPECT_EQ(static_cast<TSampleNode*>(read->GetItem(0))->price, -0.1);
    EXPECT_EQ(read->GetItem(0)->Caption(), QString(200, 'c'));
    EXPECT_STREQ(copy.GetItem(1)->metaObject()->className(), "TTreeCollection");
    // Writing the copy again must give identical bytes, which also covers stored values not
    // compared one by one above.
    EXPECT_EQ(record(&copy), bytes);

    // The node's body opens with its properties in name order, each with its end
    // offset; the byte-sized enumeration takes one byte, the set its names.
    QBuffer own;
    own.open(QIODevice::ReadWrite);
    TTreeCollFiler(&own).WriteObject(node);
    // Drops the four-byte length so that positions in nodeBytes are the same as the end offsets.
    const QByteArray nodeBytes = own.data().mid(4);
    const qsizetype body = 0;
    // Each call passes the size so far as its start. Caption ends at 16 + 4 + 12 = 32, Flag at 32
    // + 10 + 4 + 1 = 47 and Letter at 47 + 14 + 4 + 2 = 67.
    QByteArray expect = property(0, "Caption", item("first"));
    expect += property(expect.size(), "Flag", QByteArray(1, '\1'));
    expect += property(expect.size(), "Letter", hex("2F6E"));
    EXPECT_EQ(nodeBytes.mid(body, expect.size()), expect);
    // A set is kind 11, the names of its elements in value order, then an empty string as the end
    // mark.
    const QByteArray look = char(11) + item("Bold") + item("Underline") + QByteArray(1, '\0');
    EXPECT_EQ(valueOf(nodeBytes, "Look", int(look.size())), look);
    // Tint sorts last among the properties, so the child count follows its value directly; it is 1
    // because of deep.
    EXPECT_EQ(valueOf(nodeBytes, "Tint", 5),
              char(2) + longInt(1));  // one byte, then the child count
    EXPECT_EQ(valueOf(nodeBytes, "Small", 2), hex("FEFF"));
    EXPECT_EQ(valueOf(nodeBytes, "Number", 4), longInt(-123456));
    // A double is stored in the ten-byte extended format, so the value is ten bytes long and not
    // eight.
    EXPECT_EQ(valueOf(nodeBytes, "Price", 10), hex("0068D5E76A2B529A0940"));
    EXPECT_EQ(valueOf(nodeBytes, "Lines", 1), QByteArray(1, char(9)));
}

TEST(TreeCollFiler, SetValuesAndEmptySets) {
    TSampleNode root;
    root.Add("", "TSampleNode");
    // An empty set still writes its kind and the end mark. The explicit size keeps the zero byte
    // in the literal.
    EXPECT_EQ(valueOf(record(&root), "Look", 2), QByteArray("\x0b\x00", 2));

    // Unknown names and non-elements are ignored on reading.
    const QByteArray set = char(11) + item("Italic") + item("Nothing") + item("");
    // The 0 after the property is the child count, which a tree node's body needs even when it has
    // no children.
    const QByteArray body = property(0, "Look", set) + longInt(0);
    TSampleNode node;
    QByteArray data = longInt(qint32(body.size())) + body;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TTreeCollFiler(&buffer).ReadObject(&node);
    EXPECT_EQ(node.style, TSampleNode::Styles(TSampleNode::Italic));
}

TEST(TreeCollFiler, ReaderSkipsPropertiesItDoesNotKnowAndMissingOnes) {
    // Written by a class that had "Extra" between Caption and Flag, and lacked the rest.
    QByteArray body = property(0, "Caption", item("cap"));
    // The reader has no way to tell what these eight bytes mean; it gets past them by the end
    // offset alone.
    body += property(body.size(), "Extra", longInt(77) + longInt(78));
    body += property(body.size(), "Flag", QByteArray(1, '\1'));
    // The child shows that the reader stood at the right place after the last property: a wrong
    // skip would misread the count.
    body += longInt(1) + item("TTreeCollection") + longInt(4) + longInt(0);
    TSampleNode node;
    node.number = 5;
    QByteArray data = longInt(qint32(body.size())) + body;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TTreeCollFiler(&buffer).ReadObject(&node);
    EXPECT_EQ(node.Caption(), "cap");
    EXPECT_TRUE(node.flag);
    EXPECT_EQ(node.number, 5);  // absent: unchanged
    EXPECT_EQ(node.GetCount(), 1);
    // The whole record must be consumed, or an object following it in the same stream would start
    // in the wrong place.
    EXPECT_TRUE(buffer.atEnd());
}

TEST(TreeCollFiler, ErrorsOfStreamsAndProperties) {
    TTreeCollFiler none;
    TTreeCollection node;
    // Uses try and catch instead of EXPECT_THROW because the message is checked too; FAIL reports
    // the case where nothing is thrown.
    try {
        none.WriteObject(&node);
        FAIL();
    } catch (const rt::Exception& e) {
        EXPECT_EQ(e.message(), "Stream not assigned");
    }

    // A record cut short inside.
    TTreeCollection root;
    root.Add("", "");
    const QByteArray full = record(&root);
    try {
        // Cuts into the last child's four-byte count, leaving one byte of it, while the lengths
        // before it still promise the full record.
        load(&node, full.left(full.size() - 3));
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.message(), "Stream read error");
    }

    // A property whose string has no valid kind, and one that claims more than exists.
    for (const QByteArray& value :
         {QByteArray("\x07\x02xx", 4), QByteArray("\x0c\xff\xff\xff\x7f", 5)}) {
        // The first value has kind 7, which is neither string form. The second has kind 12 with
        // length 7FFFFFFF, over two thousand million bytes, with only the child count behind it.
        const QByteArray body = item("Caption") + longInt(99) + value + longInt(0);
        TSampleNode sample;
        try {
            QByteArray data = longInt(qint32(body.size())) + body;
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            TTreeCollFiler(&buffer).ReadObject(&sample);
            FAIL();
        } catch (const ETreeCollectionError& e) {
            EXPECT_EQ(e.message(), "Invalid property value");
        }
    }

    // A kind without a value form fails the whole object.
    TTreeCollection holder;
    // Passing the parent to the constructor is enough to put the node in the tree. Its qint64
    // property then makes the writing of the whole root fail, not just of that child.
    new TWideNode(&holder);
    EXPECT_THROW(record(&holder), ETreeCollectionError);

    // An empty body leaves the node as it was.
    TTreeCollection kept;
    kept.Add("x", "");
    // This body has length 0 and lacks even a child count, so the existing child stays. A body
    // with a count of 0 is different: it empties the node.
    load(&kept, longInt(0));
    EXPECT_EQ(kept.GetCount(), 1);
}

TEST(TreeCollFiler, CollectionsAndNestedObjects) {
    THolder holder;
    auto* a = static_cast<TPriceItem*>(holder.prices.Add());
    a->code = "700";
    a->lot = 100;
    static_cast<TPriceItem*>(holder.prices.Add())->code = "5";
    TTreeCollection tree;
    tree.Add("", "");
    holder.tree = &tree;

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TTreeCollFiler(&buffer).WriteObject(&holder);
    const QByteArray& bytes = buffer.data();
    // A collection value is kind 14 followed by the number of items.
    EXPECT_EQ(valueOf(bytes, "Prices", 5), char(14) + longInt(2));

    THolder copy;
    TTreeCollection other;
    // The tree needs an object to be read into: the record fills the one the property already
    // points to, so the child arrives in other.
    copy.tree = &other;
    buffer.seek(0);
    TTreeCollFiler(&buffer).ReadObject(&copy);
    ASSERT_EQ(copy.prices.Count(), 2);
    EXPECT_EQ(static_cast<TPriceItem*>(copy.prices.Items(0))->code, "700");
    EXPECT_EQ(static_cast<TPriceItem*>(copy.prices.Items(0))->lot, 100);
    EXPECT_EQ(other.GetCount(), 1);

    // nil writes byte 13 and reads back as nil.
    holder.tree = nullptr;
    QBuffer nilBuffer;
    nilBuffer.open(QIODevice::ReadWrite);
    TTreeCollFiler(&nilBuffer).WriteObject(&holder);
    EXPECT_EQ(valueOf(nilBuffer.data(), "Tree", 1), QByteArray(1, char(13)));
    nilBuffer.seek(0);
    // Reading nil replaces the pointer only; other is a local of this test and stays alive.
    TTreeCollFiler(&nilBuffer).ReadObject(&copy);
    EXPECT_EQ(copy.tree, nullptr);
}

TEST(TreeCollFiler, TextFormBreaksLinesEvery32BytesFromTheFirst) {
    TTreeCollection root;
    new TElevenNode(&root);
    const QByteArray bytes = record(&root);
    // The record has 4 + 4 bytes for the root, 24 for the child's name and 8 for the child. These
    // 40 bytes give 80 digits, so the text below breaks after 64 and leaves 16.
    ASSERT_EQ(bytes.size(), 40);
    const QString digits = QString::fromLatin1(bytes.toHex().toUpper());
    EXPECT_EQ(SaveTreeCollectionToText(&root, true),
              "{\r\n" + digits.left(64) + "\r\n" + digits.mid(64) + "}");
    EXPECT_EQ(SaveTreeCollectionToText(&root, false), "{" + digits + "}");
    TTreeCollection small;
    // Eight bytes are below the limit of 32, so no breaks appear although they are asked for.
    EXPECT_EQ(SaveTreeCollectionToText(&small, true), "{0400000000000000}");

    TElevenNode copy;  // it reads every stored class name as its own plain class
    // Lower-case digits and the line breaks must both be accepted on reading.
    LoadTreeCollectionFromText(&copy, SaveTreeCollectionToText(&root, true).toLower());
    ASSERT_EQ(copy.GetCount(), 1);
    EXPECT_STREQ(copy.GetItem(0)->metaObject()->className(), "TTreeCollection");
    // A break may fall anywhere between bytes. The record has a child count of 0, so the child
    // loaded before is removed.
    LoadTreeCollectionFromText(&copy, "{04000000\n00000000}");
    EXPECT_EQ(copy.GetCount(), 0);

    // In turn: no closing brace, a character that is no hex digit, and fifteen digits, which leave
    // half a byte.
    for (const char* bad : {"{0400000000000000", "{04000000000000G0}", "{040000000000000}"}) {
        EXPECT_THROW(LoadTreeCollectionFromText(&copy, bad), ETreeCollectionError) << bad;
    }
}

TEST(TreeCollFiler, FilesHoldTheTextFormInCrLfLines) {
    kx2test::TempDir dir;
    TSampleNode root;
    for (int i = 0; i < 3; ++i)
        root.Add(QString("node %1").arg(i), "TSampleNode");
    const QString path = dir.filePath("tree.txt");
    SaveTreeCollectionToFile(&root, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // Three nodes exceed 32 bytes, so the first group starts on a line of its own. The file also
    // ends its last line after the brace, unlike the text form in memory.
    EXPECT_TRUE(content.startsWith("{\r\n"));
    EXPECT_TRUE(content.endsWith("}\r\n"));
    // Splitting at the line feed leaves the carriage return at the end of each piece; the empty
    // piece after the final break is passed over.
    for (const QByteArray& line : content.split('\n')) {
        if (!line.isEmpty()) {
            EXPECT_TRUE(line.endsWith('\r'));
        }
    }
    TSampleNode copy;
    LoadTreeCollectionFromFile(&copy, path);
    ASSERT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.GetItem(2)->Caption(), "node 2");
}

TEST(RootCollection, KeepsItsTreeAsTheItemsPropertyOfItsComponentStream) {
    TRootCollection empty;
    empty.setObjectName("Roots");
    QBuffer emptyStream;
    emptyStream.open(QIODevice::ReadWrite);
    empty.SaveToStream(&emptyStream);
    // The signature is followed by the class name and the object name, each with a length byte,
    // and two closing zeros: 4 + 16 + 6 + 2 bytes. An empty tree writes no items property at all.
    EXPECT_EQ(emptyStream.data(),
              QByteArray("TPF0\x0fTRootCollection\x05Roots\0\0", 4 + 16 + 6 + 2));
    EXPECT_EQ(SaveComponentToText(&empty), "object Roots: TRootCollection\r\nend");

    TRootCollection full;
    full.setObjectName("Roots");
    EXPECT_EQ(full.Collection()->GetOwner(), &full);
    full.Collection()->Add("", "");
    const QByteArray tree = record(full.Collection());
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    full.SaveToStream(&stream);
    // The binary value, marked by 0A, has a length of its own in front of the record, which again
    // starts with its body length. Here these are 48 and 44.
    EXPECT_TRUE(stream.data().contains(QByteArray("\x05items\x0a", 7) +
                                       longInt(qint32(tree.size())) + tree));

    TRootCollection loaded;
    stream.seek(0);
    loaded.LoadFromStream(&stream);
    EXPECT_EQ(loaded.objectName(), "Roots");
    EXPECT_EQ(loaded.Collection()->GetCount(), 1);

    const QString text = SaveComponentToText(&full);
    const QString digits = QString::fromLatin1(tree.toHex().toUpper());
    // The 48 bytes give 96 digits: a full line of 64 and one of 32, indented deeper than the
    // property name.
    EXPECT_EQ(text, "object Roots: TRootCollection\r\n  items = {\r\n    " + digits.left(64) +
                        "\r\n    " + digits.mid(64) + "}\r\nend");
    TRootCollection fromText;
    LoadComponentFromText(text, &fromText);
    EXPECT_EQ(fromText.objectName(), "Roots");
    EXPECT_EQ(fromText.Collection()->GetCount(), 1);

    kx2test::TempDir dir;
    full.SaveToFile(dir.filePath("roots.bin"));
    TRootCollection fromFile;
    fromFile.LoadFromFile(dir.filePath("roots.bin"));
    EXPECT_EQ(fromFile.Collection()->GetCount(), 1);
}

TEST(ComponentText, PublishedPropertiesOfEveryKindRoundTrip) {
    TSampleNode node;
    node.setObjectName("Sample");
    node.SetCaption("it's \x01");
    node.number = 70000;
    node.small = -5;
    node.flag = true;
    node.tint = TSampleNode::Green;
    node.style = TSampleNode::Italic;
    node.price = 2.5;
    node.lines = {"a", "b"};
    const QString text = SaveComponentToText(&node);
    // A quote inside the text is doubled, and a control character stands outside the quotes as its
    // decimal code after #.
    EXPECT_TRUE(text.contains("  Caption = 'it''s '#1\r\n")) << qPrintable(text);
    EXPECT_TRUE(text.contains("  Tint = Green\r\n"));
    EXPECT_TRUE(text.contains("  Look = [Italic]\r\n"));
    EXPECT_TRUE(text.contains("  Lines.Strings = (\r\n    'a'\r\n    'b')\r\n"));
    TSampleNode copy;
    LoadComponentFromText(text, &copy);
    EXPECT_EQ(copy.objectName(), "Sample");
    EXPECT_EQ(copy.Caption(), node.Caption());
    EXPECT_EQ(copy.number, 70000);
    EXPECT_EQ(copy.small, -5);
    EXPECT_TRUE(copy.flag);
    EXPECT_EQ(copy.tint, TSampleNode::Green);
    EXPECT_EQ(copy.style, TSampleNode::Styles(TSampleNode::Italic));
    EXPECT_EQ(copy.price, 2.5);
    EXPECT_EQ(copy.lines, node.lines);

    // Component text is strict where the binary record is lenient: an unknown property name is an
    // error here and is not skipped.
    EXPECT_THROW(LoadComponentFromText("object X: TSampleNode\r\n  Missing = 1\r\nend", &copy),
                 EReadError);
}

// An enumerated property read as a number takes only a number the type names (an older
// file's form); any other is refused like an unknown name, and the component keeps its value.
TEST(ComponentText, AnEnumeratedNumberMustNameOneOfItsValues) {
    TSampleNode node;
    node.tint = TSampleNode::Green;
    const QString named = SaveComponentToText(&node);
    ASSERT_TRUE(named.contains("  Tint = Green\r\n"));
    for (const int number : {int(TSampleNode::Green), 5, -1}) {
        QString text = named;
        text.replace("  Tint = Green\r\n", QString("  Tint = %1\r\n").arg(number));
        TSampleNode copy;
        // Starting from Blue separates the outcomes: an accepted 1 turns it into Green, and a
        // refused number must leave it alone.
        copy.tint = TSampleNode::Blue;
        if (number == int(TSampleNode::Green)) {
            LoadComponentFromText(text, &copy);
            EXPECT_EQ(copy.tint, TSampleNode::Green);
        } else {
            EXPECT_THROW(LoadComponentFromText(text, &copy), EReadError) << number;
            EXPECT_EQ(copy.tint, TSampleNode::Blue) << number;
        }
    }
}

// Every value kind against every kind of property: only the kinds the property's type takes
// are read, any other is refused with the reader's error and leaves the component as it was
// (a set for a text once built the text from the bytes of an integer).
TEST(ComponentText, AValueOfAKindThePropertyDoesNotTakeIsRefused) {
    // Where a value fits some property it is valid for it, such as [Bold] for Look and Green for
    // Tint, so a refusal elsewhere comes from the kind and not from an unknown name.
    const char* values[] = {"1", "1.5", "'x'", "[Bold]", "Green", "True", "nil", "{00}", "('a')"};
    struct Case {
        const char* property;
        const char* fits;  // one mark per value above: y where it is read
    };
    // Price also takes a whole number and Tint a number, while Lines is reached only through its
    // Strings sub-property and only with a list.
    const Case cases[] = {
        {"Caption", "..y......"},
        {"Number", "y........"},
        {"Small", "y........"},
        {"Flag", ".....y..."},
        {"Tint", "y...y...."},
        {"Look", "...y....."},
        {"Price", "yy......."},
        {"Letter", "..y......"},
        {"Lines", "........."},
        {"Lines.Strings", "........y"},
        {"Caption.Strings", "........."},
    };
    TSampleNode fresh;
    // Comparing the complete text catches a change to any written property, not only to the one
    // named in the input.
    const QString before = SaveComponentToText(&fresh);
    for (const Case& c : cases) {
        for (int i = 0; i < int(std::size(values)); ++i) {
            const QString text =
                QStringLiteral("object TSampleNode\r\n  %1 = %2\r\nend").arg(c.property, values[i]);
            TSampleNode copy;
            if (c.fits[i] == 'y') {
                EXPECT_NO_THROW(LoadComponentFromText(text, &copy)) << qPrintable(text);
            } else {
                EXPECT_THROW(LoadComponentFromText(text, &copy), EReadError) << qPrintable(text);
                EXPECT_EQ(SaveComponentToText(&copy), before) << qPrintable(text);
            }
        }
    }
    // A font has no value form of its own, so each kind is refused when given to GridFont
    // directly; only its sub-properties can be read.
    TFontHolder holder;
    for (const char* value : values)
        EXPECT_THROW(
            LoadComponentFromText(
                QStringLiteral("object TFontHolder\r\n  GridFont = %1\r\nend").arg(value), &holder),
            EReadError)
            << value;
}

// A stream whose component name is no identifier is refused: saved as text it would never
// read again.
TEST(ComponentText, AComponentNameMustBeAnIdentifier) {
    for (const QByteArray& name :
         {QByteArray("Bedow\xff\x0cTe"), QByteArray("two words"), QByteArray("9lives")}) {
        // Only the object name differs in form from the good stream below, so the refusal must
        // come from the name. Its length byte is computed, and the two zeros close the component.
        QByteArray stream =
            "TPF0\x0bTSampleNode" + QByteArray(1, char(name.size())) + name + QByteArray(2, '\0');
        QBuffer buffer(&stream);
        buffer.open(QIODevice::ReadOnly);
        TSampleNode node;
        EXPECT_THROW(ReadComponent(&buffer, &node), EReadError) << name.constData();
        // The name must be checked before it is assigned, so a refused stream leaves the component
        // unnamed.
        EXPECT_TRUE(node.objectName().isEmpty());
    }
    // A trailing underscore is allowed in an identifier; the sizes are the signature, then 1 + 11
    // for the class and 1 + 7 for the name.
    QByteArray good =
        QByteArray("TPF0\x0bTSampleNode\x07Sample_", 4 + 12 + 8) + QByteArray(2, '\0');
    QBuffer buffer(&good);
    buffer.open(QIODevice::ReadOnly);
    TSampleNode node;
    ReadComponent(&buffer, &node);
    EXPECT_EQ(node.objectName(), "Sample_");
}

TEST(ComponentText, AFontTravelsAsItsSubPropertiesInPlace) {
    TFontHolder holder;
    holder.before = 1;
    holder.after = 3;
    holder.gridFont = QFont(QStringLiteral("Courier"), 11);
    holder.gridFont.setBold(true);
    const QString text = SaveComponentToText(&holder);
    // The text keeps declaration order, with the font between Before and After, whereas a binary
    // record would sort After first. The height is negative and in pixels: 11 points at 96 per
    // inch are 11 * 96 / 72 = 14.67, rounded to 15.
    EXPECT_EQ(text,
              "object TFontHolder\r\n"
              "  Before = 1\r\n"
              "  GridFont.Charset = DEFAULT_CHARSET\r\n"
              "  GridFont.Color = clWindowText\r\n"
              "  GridFont.Height = -15\r\n"
              "  GridFont.Name = 'Courier'\r\n"
              "  GridFont.Style = [fsBold]\r\n"
              "  After = 3\r\n"
              "end");
    TFontHolder copy;
    LoadComponentFromText(text, &copy);
    EXPECT_EQ(copy.gridFont.family(), "Courier");
    EXPECT_EQ(copy.gridFont.pointSize(), 11);
    EXPECT_TRUE(copy.gridFont.bold());
    EXPECT_FALSE(copy.gridFont.italic());
    EXPECT_EQ(copy.after, 3);

    // Text written elsewhere: other character sets and colours, numbers for them, a size
    // in place of the height, every style, and the sub-properties in another order.
    TFontHolder other;
    LoadComponentFromText("object TFontHolder\r\n"
                          "  GridFont.Style = [fsItalic, fsUnderline, fsStrikeOut]\r\n"
                          "  GridFont.Name = 'MS Sans Serif'\r\n"
                          "  GridFont.Charset = CHINESEBIG5_CHARSET\r\n"
                          "  GridFont.Color = 255\r\n"
                          "  GridFont.Height = -11\r\n"
                          "end",
                          &other);
    EXPECT_EQ(other.gridFont.family(), "MS Sans Serif");
    // Going back, 11 pixels are 11 * 72 / 96 = 8.25 points, which gives 8.
    EXPECT_EQ(other.gridFont.pointSize(), 8);
    EXPECT_FALSE(other.gridFont.bold());
    EXPECT_TRUE(other.gridFont.italic() && other.gridFont.underline() && other.gridFont.strikeOut());
    // Sub-properties change the font that is there, so giving only a size keeps the family from
    // the previous load.
    LoadComponentFromText("object TFontHolder\r\n  GridFont.Size = 12\r\nend", &other);
    EXPECT_EQ(other.gridFont.pointSize(), 12);
    EXPECT_EQ(other.gridFont.family(), "MS Sans Serif");

    // A font without a family is not written.
    TFontHolder none;
    none.gridFont = QFont(QString());
    EXPECT_FALSE(SaveComponentToText(&none).contains("GridFont"));

    // In turn: an unknown sub-property, a number for a text, a number for a set, and a
    // sub-property of a property that does not exist.
    for (const char* bad : {"  GridFont.Weight = 3\r\n", "  GridFont.Name = 5\r\n",
                            "  GridFont.Style = 1\r\n", "  Other.Name = 'x'\r\n"})
        EXPECT_THROW(LoadComponentFromText(QStringLiteral("object TFontHolder\r\n") + bad + "end", &other),
                     EReadError)
            << bad;
}

TEST(AssignProperties, CopiesStoredValuesAndObjectsOnlyWhenDeep) {
    TSampleNode from;
    from.number = 3;
    from.price = 1.5;
    from.lines = {"x"};
    from.hidden = 4;
    TSampleNode to;
    AssignProperties(&from, &to, false);
    EXPECT_EQ(to.number, 3);
    EXPECT_EQ(to.price, 1.5);
    // A string list counts as an object here although it is held as a plain QStringList, so the
    // shallow copy leaves it out.
    EXPECT_TRUE(to.lines.isEmpty());
    EXPECT_EQ(to.hidden, 0);
    AssignProperties(&from, &to, true);
    EXPECT_EQ(to.lines, QStringList{"x"});

    THolder a, b;
    static_cast<TPriceItem*>(a.prices.Add())->code = "1";
    AssignProperties(&a, &b, false);
    EXPECT_EQ(b.prices.Count(), 0);
    // The items must arrive in b's own collection, because SetPrices ignores the pointer it is
    // given.
    AssignProperties(&a, &b, true);
    ASSERT_EQ(b.prices.Count(), 1);
    EXPECT_EQ(static_cast<TPriceItem*>(b.prices.Items(0))->code, "1");
}

TEST(TreeCollFiler, OlderRecordsWithSixChildrenLoadLikeAnyOther) {
    // A class that has lost all its properties since: the body starts with the child
    // count, and a count of 6 begins with the byte that marks a short string.
    for (int children : {5, 6, 7, 262}) {
        // A count of 6 is stored as 06 00 00 00 and 262 as 06 01 00 00, so both open like a short
        // string, the second with a length that is not zero. The reader, which expects property
        // names, must still take them as counts; 5 and 7 are the neighbours without that clash.
        QByteArray body = longInt(children);
        for (int i = 0; i < children; ++i)
            body += item("TTreeCollection") + longInt(4) + longInt(0);
        TSampleNode node;
        load(&node, longInt(qint32(body.size())) + body);
        EXPECT_EQ(node.GetCount(), children);
    }
}

TEST(TreeCollFiler, AnEndOffsetPointingBackIsRefusedNotFollowedForEver) {
    // "Extra" is unknown to the reader, so it is skipped through its end offset, which here
    // points back to its own name.
    QByteArray body = property(0, "Caption", item("cap"));
    const qsizetype extraAt = body.size();
    // Built by hand because property() would work out a correct offset. Extra starts at 28, and
    // following an end offset of 28 would read the same name again without end.
    body += item("Extra") + longInt(qint32(extraAt)) + longInt(1);
    body += longInt(0);
    TSampleNode node;
    try {
        load(&node, longInt(qint32(body.size())) + body);
        FAIL();
    } catch (const EReadError& e) {
        // The offset has to be refused with an error; a reader that merely stopped skipping would
        // take the wrong bytes for the child count.
        EXPECT_EQ(e.message(), "Invalid property value");
    }
}
