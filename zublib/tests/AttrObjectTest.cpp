#include "AttrObject.h"
#include "LineParser.h"
#include "LogCapture.h"

#include "rtCodePage.h"

#include <gtest/gtest.h>

#include <functional>

#include <utility>

namespace {

QList<QByteArray> fieldsOf(const QByteArray& line, const QByteArray& delimiter,
                           bool leadBytes = false) {
    LineParser parser(line, delimiter, leadBytes);
    QList<QByteArray> fields;
    QByteArray f;
    while (parser.Next(f))
        fields << f;
    return fields;
}

// Runs a test in the Big5 page, where lead-byte mode is in force.
struct Big5 : ::testing::Test {
    void SetUp() override {
        m_saved = rt::ansiCodePage();
        rt::setAnsiCodePage(950);
    }
    void TearDown() override { rt::setAnsiCodePage(m_saved); }
    int m_saved = 950;
};

}  // namespace

TEST(LineParser, SplitsFields) {
    struct Case {
        QByteArray line, delimiter;
        QList<QByteArray> fields;
    };
    const Case cases[] = {
        {"", "|", {}},
        {"a", "|", {"a"}},
        {"a|b|", "|", {"a", "b", ""}},  // a closing delimiter gives one more, empty field
        {"a||b", "|", {"a", "", "b"}},
        {"|", "|", {"", ""}},
        {"a  b   c", " ", {"a", "b", "c"}},  // runs of blanks count once
        {"one\r\ntwo\nthree\r", "\n", {"one", "two", "three\r"}},
        {"x,y", ",;", {"x", "y"}},  // only the first byte of the delimiter counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldsOf(c.line, c.delimiter), c.fields) << c.line.data();
}

TEST(LineParser, RemainAndReset) {
    LineParser parser("image|00005|1|2|", "|", false);
    QByteArray f, rest;
    ASSERT_TRUE(parser.Next(f));
    ASSERT_TRUE(parser.Next(f));
    ASSERT_TRUE(parser.Remain(rest));
    EXPECT_EQ(rest, "1|2|");
    EXPECT_FALSE(parser.Next(f));
    EXPECT_TRUE(f.isEmpty());
    EXPECT_FALSE(parser.Remain(rest));

    parser.Reset("a|");
    ASSERT_TRUE(parser.Next(f));
    EXPECT_EQ(f, "a");
    ASSERT_TRUE(parser.Remain(rest));  // right after the last delimiter
    EXPECT_EQ(rest, "");
    parser.Reset("");
    EXPECT_EQ(parser.position(), -1);
}

TEST_F(Big5, LeadByteModeKeepsTrailBytesInTheirCharacter) {
    // A4 7C is one Big5 character whose trail byte is "|".
    const QByteArray line = QByteArray("x|\xA4|y|", 6);
    EXPECT_EQ(fieldsOf(line, "|", true), QList<QByteArray>({"x", QByteArray("\xA4|y", 3), ""}));
    EXPECT_EQ(fieldsOf(line, "|", false).size(), 4);
    rt::setAnsiCodePage(1252);  // not a Far-East page: the mode stays off
    EXPECT_FALSE(LineParser(line, "|", true).leadByteMode());
}

TEST(AttrObject, CommandsApplyPairs) {
    TAttrObject obj;
    obj.processCommand("image|00005|3|10.5|21|HSBC|1|10.4|");
    EXPECT_EQ(obj.getValue(3), "10.5");
    EXPECT_EQ(obj.updatedIdTexts(), QStringList({"3", "21", "1"}));
    EXPECT_EQ(obj.getAttrValueList(), "|3|10.5|21|HSBC|1|10.4|");  // key is the owner's

    obj.processCommand("update|00005|3|10.6|2|10.7");  // no closing "|": same pairs
    EXPECT_EQ(obj.getValue(3), "10.6");
    EXPECT_EQ(obj.getValue(21), "HSBC");
    EXPECT_EQ(obj.getValue(2), "10.7");
    EXPECT_TRUE(obj.getIsUpdateAttr(2));
    EXPECT_FALSE(obj.getIsUpdateAttr(21));

    obj.processCommand("default|00005|3|99|4||4|x|21|other|16|");
    EXPECT_EQ(obj.getValue(3), "10.6");  // non-empty values stay
    EXPECT_EQ(obj.getValue(4), "x");     // an empty value is filled by a later pair
    EXPECT_EQ(obj.getValue(16), "");
    EXPECT_TRUE(obj.getIsUpdateAttr(3));  // listed although not applied
    EXPECT_EQ(obj.updatedIdTexts(), QStringList({"3", "4", "4", "21", "16"}));

    obj.processCommand("update|00005|3|1|3|2|");
    EXPECT_EQ(obj.getValue(3), "2");  // the second value wins

    obj.processCommand("error|00005|25|bad|");
    EXPECT_TRUE(obj.updatedIdTexts().isEmpty());
    EXPECT_EQ(obj.getValue(3), "2");
    EXPECT_EQ(obj.getValue(25), "");

    obj.processCommand("close|00005|3|1|");
    EXPECT_EQ(obj.attrCount(), 0);
}

TEST(AttrObject, UpdatedAttributesFollowTheIdTexts) {
    TAttrObject obj;
    // The same id twice, an id text that is not the plain number, an id one field off.
    obj.processCommand("image|k|3|10.5|036|name|3|10.6|x|21|HSBC|");
    ASSERT_EQ(obj.updatedIdTexts(), QStringList({"3", "036", "3", "21"}));
    const char* expected[] = {"10.6", nullptr, "10.6", "HSBC"};
    for (int i = 0; i < obj.updatedCount(); ++i) {
        const attrValue* a = obj.updatedAttr(i);
        if (!expected[i]) {
            EXPECT_EQ(a, nullptr) << i;
            continue;
        }
        ASSERT_NE(a, nullptr) << i;
        EXPECT_EQ(QString::number(a->id), obj.updatedIdText(i));
        EXPECT_EQ(a->value, expected[i]);
    }
    EXPECT_EQ(obj.updatedAttr(4), nullptr);
    EXPECT_EQ(obj.updatedAttr(-1), nullptr);
    for (const QByteArray& line : {QByteArray("close|k|"), QByteArray("error|k|3|1|")}) {
        obj.processCommand("update|k|3|1|");
        obj.processCommand(line);
        EXPECT_EQ(obj.updatedAttr(0), nullptr) << line.constData();
    }
}

TEST(AttrObject, ShortLinesAndEmptyImages) {
    TAttrObject obj;
    obj.processCommand("image|k|1|a|");
    for (const QByteArray& line : {QByteArray(), QByteArray("image")}) {
        obj.processCommand(line);
        EXPECT_EQ(obj.getValue(1), "a");
        EXPECT_EQ(obj.updatedIdTexts(), QStringList({"1"}));
    }
    obj.processCommand("image|k|");
    EXPECT_EQ(obj.attrCount(), 0);
    EXPECT_TRUE(obj.updatedIdTexts().isEmpty());
}

TEST(AttrObject, IdTextIsKeptAsSent) {
    TAttrObject obj;
    obj.raw36 = "old";
    obj.processCommand("image|k|036|name|");
    EXPECT_EQ(obj.getValue(36), "");  // stored under "036"
    EXPECT_EQ(obj.raw36, "name");
    EXPECT_EQ(obj.getAttrValueList(), "|36|name|");
    EXPECT_FALSE(obj.getIsUpdateAttr(36));
    obj.setValue(36, "plain");
    EXPECT_EQ(obj.getValue(36), "plain");
    EXPECT_EQ(obj.attrCount(), 2);
    EXPECT_EQ(obj.raw36, "name");  // setValue leaves the raw bytes alone
}

TEST(AttrObject, NumbersReadLocaleFree) {
    TAttrObject obj;
    obj.processCommand("image|k|1|12.75|2||3|abc|4|-0.5|");
    EXPECT_DOUBLE_EQ(obj.getDoubleValue(1), 12.75);
    EXPECT_DOUBLE_EQ(obj.getDoubleValue(2), 0);
    EXPECT_DOUBLE_EQ(obj.getDoubleValue(3), 0);
    EXPECT_DOUBLE_EQ(obj.getDoubleValue(4), -0.5);
    EXPECT_DOUBLE_EQ(obj.getDoubleValue(99), 0);
}

TEST(AttrObject, RecoversFromAShiftedField) {
    kx2test::LogCapture log;
    TAttrObject obj;
    // A stray field before 3: the value becomes the id and the next field its value.
    obj.processCommand("update|k|1|a|junk|3|10.5|4|b|");
    EXPECT_EQ(obj.getValue(3), "10.5");
    EXPECT_EQ(obj.getValue(4), "b");
    EXPECT_TRUE(log.contains("Invalid attribute id and recover success:junk", zubLogInfo));
    EXPECT_TRUE(log.contains("Invalid attribute message:update|k|1|a|junk|3|10.5|4|b|"));

    log.clear();
    obj.processCommand("update|k|x|y|5|e|");
    EXPECT_EQ(obj.getValue(5), "");  // the loop ended at the bad pair
    EXPECT_TRUE(log.contains("Invalid attribute id and recover failed:x"));
    EXPECT_TRUE(log.contains("Invalid attribute message:"));

    log.clear();
    obj.processCommand("update|k|1|z|");  // closing "|": an empty id without a value
    EXPECT_TRUE(log.texts().isEmpty());
}

TEST(AttrObject, LoggedLinesHideSecrets) {
    kx2test::LogCapture log;
    TAttrObject obj;
    obj.processCommand("update|u|bad|21|s3cret|");
    EXPECT_TRUE(log.contains("Invalid attribute message:update|u|bad|21|***|"))
        << log.texts().join("\n").toStdString();
    EXPECT_FALSE(log.contains("s3cret"));
}

TEST_F(Big5, ChineseNamesKeepTheirRawBytes) {
    const QByteArray big5Name("\xA4\xA4\xA4\xE5", 4);  // 中文 in Big5
    const QByteArray gbName("\xD6\xD0\xCE\xC4", 4);    // 中文 in GBK
    TAttrObject obj;
    obj.processCommand("image|k|36|" + big5Name + "|505|" + gbName + "|");
    EXPECT_EQ(obj.getValue(36), QString::fromUtf8("中文"));
    EXPECT_EQ(obj.raw36, big5Name);
    EXPECT_EQ(obj.raw505, gbName);
    EXPECT_EQ(rt::decodeCodePage(obj.raw505, 936), QString::fromUtf8("中文"));
    // Each name reads in its own code page, not the process's (Big5 here).
    EXPECT_EQ(obj.chineseName(36), QString::fromUtf8("中文"));
    EXPECT_EQ(obj.chineseName(505), QString::fromUtf8("中文"));
    obj.processCommand("default|k|36|other|");
    EXPECT_EQ(obj.raw36, big5Name);  // a default that is not applied stores nothing
}

// An image over a table that already holds values must leave the object as a fresh one fed
// the same image: whether it names the same ids, fewer, more, others or the same in another
// order, twice, or in a text that is not the plain number.
TEST(AttrObject, ImageOverALiveTableEqualsAFreshImage) {
    const QByteArray live = "image|k|1|62.350|3|62.400|36|\xA6\xD7|21|HARBOUR BANK|33|10:31:27|";
    const QByteArray images[] = {
        "image|k|1|62.450|3|62.500|36|\xA6\xD8|21|HARBOUR BANK LTD|33|10:31:28|",  // same ids
        "image|k|1|62.450|3|62.500|36|\xA6\xD8|21|HB|",                    // fewer
        "image|k|1|62.450|3|62.500|36|\xA6\xD8|21|HB|33|10:31:28|40|7|",   // one more
        "image|k|3|62.500|1|62.450|36|\xA6\xD8|21|HB|33|10:31:28|",        // reordered
        "image|k|1|62.450|3|62.500|36|\xA6\xD8|21|HB|1|62.460|",           // one twice
        "image|k|1|62.450|03|62.500|36|\xA6\xD8|21|HB|33|10:31:28|",       // "03"
        "image|k|1|62.450|3|62.500|505|x|21|HB|33|10:31:28|",              // another id
        "image|k|1|62.450|3|",                                             // a cut pair
        "image|k|",
    };
    for (const QByteArray& image : images) {
        TAttrObject fresh, reused;
        fresh.processCommand(image);
        reused.processCommand(live);
        reused.processCommand("update|k|1|62.360|");
        const quint64 before = reused.changeCount();
        reused.processCommand(image);
        EXPECT_NE(reused.changeCount(), before) << image.constData();
        EXPECT_EQ(reused.getAttrValueList(), fresh.getAttrValueList()) << image.constData();
        EXPECT_EQ(reused.updatedIdTexts(), fresh.updatedIdTexts()) << image.constData();
        ASSERT_EQ(reused.attrCount(), fresh.attrCount()) << image.constData();
        for (int i = 0; i < fresh.updatedCount(); ++i) {
            const attrValue* a = reused.updatedAttr(i);
            const attrValue* b = fresh.updatedAttr(i);
            ASSERT_EQ(a == nullptr, b == nullptr) << image.constData() << " " << i;
            if (a) {
                EXPECT_EQ(a->value, b->value) << image.constData() << " " << i;
            }
        }
        for (int id : {1, 3, 21, 33, 36, 40, 505})
            EXPECT_EQ(reused.getValue(id), fresh.getValue(id)) << image.constData() << " " << id;
        // The raw name stays from the live image where the new one carries none, as a clear
        // leaves it.
        EXPECT_EQ(reused.raw36, image.contains("36|") ? fresh.raw36 : QByteArray("\xA6\xD7"))
            << image.constData();
        // New ids after the image take the places the live image left behind: they must
        // read as written, and nothing of the earlier values may come back.
        for (TAttrObject* o : {&fresh, &reused}) {
            o->processCommand("update|k|40|8|33|x|");
            o->setValue(1117, "y");
            o->processCommand("default|k|21|d|505|e|");
        }
        EXPECT_EQ(reused.getAttrValueList(), fresh.getAttrValueList()) << image.constData();
        for (int id : {1, 3, 21, 33, 36, 40, 505, 1117})
            EXPECT_EQ(reused.getValue(id), fresh.getValue(id)) << image.constData() << " " << id;
    }
}

// A value is written into its present buffer; a copy a reader kept must not change with it.
TEST(AttrObject, KeptValuesDoNotFollowLaterWrites) {
    TAttrObject obj;
    obj.processCommand("image|k|1|62.350|21|HARBOUR BANK|");
    const QString kept = obj.getValue(1);
    const QString keptName = obj.getValue(21);
    obj.processCommand("update|k|1|62.400|21|HB|");
    obj.processCommand("image|k|1|62.450|21|\xA6\xD7|");
    EXPECT_EQ(kept, "62.350");
    EXPECT_EQ(keptName, "HARBOUR BANK");
    EXPECT_EQ(obj.getValue(1), "62.450");
    obj.processCommand("update|k|1|7|");
    EXPECT_EQ(obj.getValue(1), "7");  // shorter than the buffer holds
    obj.processCommand("update|k|1|62.12345678901234567890|");
    EXPECT_EQ(obj.getValue(1), "62.12345678901234567890");  // longer
}

// A reader of an item's standing figures (trading status 5, product type 22, currency 23,
// contract size 504) keeps them while the count stands: every write that may change one of
// them must move it, and the market's own moves must not.
TEST(AttrObject, TheStandingCountMovesWithTheStandingFiguresOnly) {
    const struct {
        const char* name;
        std::function<void(TAttrObject&)> write;
        bool moves;
    } cases[] = {
        {"a price", [](TAttrObject& o) { o.processCommand("update|k|3|12.5|1|12.4|"); }, false},
        {"a price written", [](TAttrObject& o) { o.setValue(3, "12.6"); }, false},
        {"a default over a set size", [](TAttrObject& o) { o.processCommand("default|k|504|50|"); },
         false},
        {"the size", [](TAttrObject& o) { o.processCommand("update|k|3|12.5|504|50|"); }, true},
        {"the size written", [](TAttrObject& o) { o.setValue(504, "20"); }, true},
        {"the status", [](TAttrObject& o) { o.processCommand("update|k|5|10|"); }, true},
        {"the product type", [](TAttrObject& o) { o.processCommand("update|k|22|3|"); }, true},
        {"the currency", [](TAttrObject& o) { o.processCommand("update|k|23|USD|"); }, true},
        {"a default filling the status",
         [](TAttrObject& o) {
             o.setValue(5, QString());
             const quint64 before = o.standingChangeCount();
             o.processCommand("default|k|5|1|");
             EXPECT_NE(o.standingChangeCount(), before);
         },
         true},
        // The same ids and texts: filled again in place.
        {"the same image",
         [](TAttrObject& o) { o.processCommand("image|k|3|12.4|5|1|22|3|23|HKD|504|100|"); }, true},
        {"an image without the size",
         [](TAttrObject& o) { o.processCommand("image|k|3|12.4|5|1|22|3|23|HKD|"); }, true},
        {"a close", [](TAttrObject& o) { o.processCommand("close|k|"); }, true},
        {"a clearing", [](TAttrObject& o) { o.clear(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TAttrObject item;
        item.processCommand("image|k|3|12.4|5|1|22|3|23|HKD|504|100|");
        const quint64 before = item.standingChangeCount();
        c.write(item);
        EXPECT_EQ(item.standingChangeCount() != before, c.moves);
    }
    // A new object never starts at a number another one has shown.
    TAttrObject first, second;
    EXPECT_NE(first.standingChangeCount(), second.standingChangeCount());
}

TEST(AttrObject, IdsBeyondTheSmallRangeAndNegative) {
    TAttrObject obj;
    obj.processCommand("image|k|255|a|256|b|1117|c|-5|d|9000|e|0|f|");
    for (auto [id, value] : {std::pair{255, "a"}, {256, "b"}, {1117, "c"}, {-5, "d"}, {9000, "e"},
                             {0, "f"}})
        EXPECT_EQ(obj.getValue(id), value) << id;
    EXPECT_EQ(obj.updatedIdTexts(), QStringList({"255", "256", "1117", "-5", "9000", "0"}));
    obj.processCommand("update|k|9000|x|");
    EXPECT_EQ(obj.getValue(9000), "x");
    obj.processCommand("image|k|256|b|");
    EXPECT_EQ(obj.getValue(255), "");
    EXPECT_EQ(obj.getValue(9000), "");
    EXPECT_EQ(obj.attrCount(), 1);
}

// Fields are found eight bytes at a time: delimiters at every place of a word and across
// words, and, in lead-byte mode, ASCII fields before and after a double-byte one.
TEST_F(Big5, FieldsAtEveryOffsetOfAWord) {
    for (int width = 0; width < 20; ++width) {
        const QByteArray f(width, 'a');
        const QByteArray line = f + "|" + f + "b|" + QByteArray("\xA4|c", 3) + "|" + f + "|";
        const QList<QByteArray> expected = {f, f + "b", QByteArray("\xA4|c", 3), f, ""};
        EXPECT_EQ(fieldsOf(line, "|", true), expected) << width;
        const QList<QByteArray> single = {f, f + "b", "\xA4", "c", f, ""};
        EXPECT_EQ(fieldsOf(line, "|", false), single) << width;
    }
}

// The updated ids keep the room of the message before: after each message they must list
// exactly that message's ids, whatever came before.
TEST(AttrObject, UpdateIdsListEachMessageWhateverCameBefore) {
    const QByteArray lines[] = {
        "image|k|1|a|2|b|3|c|",  "update|k|1|a|2|b|3|c|", "update|k|1|a|2|b|",
        "update|k|1|a|2|b|3|c|4|d|", "update|k|2|b|1|a|",  "update|k|01|a|2|b|",
        "default|k|9000|x|-5|y|2|z|", "update|k|9000|x|-5|y|", "image|k|1|a|2|b|3|c|",
        "image|k|1|a|2|b|3|c|",  "update|k|x|1|2|b|",     "close|k|",
        "update|k|1|a|",
    };
    TAttrObject obj;
    for (int round = 0; round < 2; ++round) {
        for (const QByteArray& line : lines) {
            obj.processCommand(line);
            TAttrObject fresh;
            fresh.processCommand(line);
            EXPECT_EQ(obj.updatedIdTexts(), fresh.updatedIdTexts()) << round << " " << line.constData();
        }
    }
}

// What a listener reads after each message of a symbol's day, odd lines included: the ids
// the message changed in their order, each with its value where the id is the plain number
// (else its number, the text deciding), written out as the lines the listeners always saw.
TEST(AttrObject, ListenersReadTheChangedIdsAndValuesOfEachMessage) {
    const auto described = [](const TAttrObject& o) {
        QStringList parts;
        for (int i = 0; i < o.updatedCount(); ++i) {
            const attrValue* a = o.updatedAttr(i);
            parts << o.updatedIdText(i) +
                         (a ? u'=' + a->value : u'#' + QString::number(o.updatedId(i)));
        }
        return parts.join(u' ');
    };
    struct Step {
        const char* line;
        const char* changed;
    };
    const Step steps[] = {
        {"image|k|0|k|1|62.350|3|62.400|21|HARBOUR BANK|33|10:31:27|",
         "0=k 1=62.350 3=62.400 21=HARBOUR BANK 33=10:31:27"},
        {"update|k|1|62.360|3|62.410|", "1=62.360 3=62.410"},
        {"update|k|3|62.420|1|62.370|16|1200", "3=62.420 1=62.370 16=1200"},  // no closing bar
        {"update|k|1|a|1|b|", "1=b 1=b"},                                     // the last wins
        {"update|k|036|x|3|c|", "036#36 3=c"},          // a text that is not the plain number
        {"update|k|x|1|2|b|", "1=2"},                   // one field off, read from the value on
        {"update|k|x|y|3|d|", ""},                      // off and not recovered
        {"update|k|9000|big|-5|neg|256|mid|0|zero|", "9000=big -5=neg 256=mid 0=zero"},
        {"update|k|1||", "1="},
        {"default|k|1|def|40|new|21|keep|", "1=def 40=new 21=HARBOUR BANK"},
        {"update|k|21|\xA4\xA4\xA4\xE5|", "21=\u4E2D\u6587"},
        {"update|k|", ""},
        {"error|k|25|bad|", ""},
        {"image|k|0|k|1|62.5|3|62.6|21|HB|33|10:31:30|", "0=k 1=62.5 3=62.6 21=HB 33=10:31:30"},
        {"image|k|0|k|3|62.6|1|62.5|21|HB|", "0=k 3=62.6 1=62.5 21=HB"},
        {"image|k|0|k|1|62.5|03|62.6|", "0=k 1=62.5 03#3"},
        {"update|k|+5|p|", "+5#5"},
        {"close|k|", ""},
        {"update|k|1|after|", "1=after"},
    };
    const int saved = rt::ansiCodePage();
    rt::setAnsiCodePage(950);
    TAttrObject live;
    for (const Step& step : steps) {
        live.processCommand(step.line);
        EXPECT_EQ(described(live), QString::fromUtf8(step.changed)) << step.line;
        for (int i = 0; i < live.updatedCount(); ++i) {
            if (live.updatedAttr(i))
                EXPECT_TRUE(live.getIsUpdateAttr(live.updatedId(i))) << step.line << " " << i;
        }
    }
    EXPECT_FALSE(live.getIsUpdateAttr(36));
    EXPECT_EQ(live.updatedId(1), 0);
    EXPECT_EQ(live.updatedIdText(-1), QString());
    // Static defaults joining an image: its ids first, then only the ids it did not carry.
    live.processCommand("image|k|1|a|3|b|");
    live.processJoiningCommand("default|k|3|x|40|y|1|z|036|w|");
    live.processJoiningCommand("default|k|036|v|40|u|");
    EXPECT_EQ(described(live), "1=a 3=b 40=y 036#36");
    rt::setAnsiCodePage(saved);
}
