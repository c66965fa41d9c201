/*
 * Checks the text forms of TColor, its resolution to RGB and its conversion to and from QColor. A
 * plain TColor keeps red in the lowest byte, the reverse of the usual RRGGBB reading, and values
 * with the top byte 80 stand for system colours that are looked up in the application palette.
 * clNone and clDefault are markers outside both groups, which is why several tests give them rows
 * of their own.
 */
#include "rtColor.h"
#include "rtSysUtils.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

using namespace rt;

namespace {

// One row for both directions: the reading test goes from text to colour, the writing test from
// colour to text.
struct TextCase {
    const char* text;
    TColor color;
};

}  // namespace

TEST(ColorTest, ReadsNamesHexAndDecimal) {
    // Decimal text is a signed 32-bit number: -16777201 is 4294967296 - 16777201 = 4278190095,
    // which is FF00000F.
    const TextCase cases[] = {
        {"clRed", 0x0000FF},
        {"CLRED", 0x0000FF},
        {"clbtnface", TColor(0x8000000F)},
        {"clWindow", TColor(0x80000005)},
        {"clHighlight", TColor(0x8000000D)},
        {"clBtnShadow", TColor(0x80000010)},
        {"clInfoBk", TColor(0x80000018)},
        {"clNone", 0x1FFFFFFF},
        {"clDefault", 0x20000000},
        {"clLtGray", 0xC0C0C0},
        {"clDkGray", 0x808080},
        {"$00279FE0", 0x00279FE0},
        {"$279fe0", 0x00279FE0},
        {"$8000000F", TColor(0x8000000F)},
        {"$FFFFFFFF", -1},
        {"0x00FF0000", 0x00FF0000},
        {"16711680", 0x00FF0000},
        {"-16777201", TColor(0xFF00000F)},
        {"-2147483648", TColor(0x80000000)},
        {"0", 0},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(StringToColor(QString::fromLatin1(c.text)), c.color) << c.text;
    }
}

TEST(ColorTest, BadTextThrowsConvertError) {
    // $1FFFFFFFF needs 33 bits, and 2147483648 is one above the largest signed decimal, while hex
    // may use all 32 bits, as $FFFFFFFF does for -1.
    for (const char* text :
         {"", "clReddish", "red", "$", "$1FFFFFFFF", "12x", "2147483648", "0x", "--1"}) {
        EXPECT_THROW(StringToColor(QString::fromLatin1(text)), EConvertError) << text;
    }
    try {
        StringToColor(QStringLiteral("clReddish"));
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'clReddish' is not a valid integer value"));
    }
}

TEST(ColorTest, WritesNameWhenThereIsOneElseEightHexDigits) {
    const TextCase cases[] = {
        {"clRed", clRed},
        {"clBtnFace", clBtnFace},
        {"clNone", clNone},
        {"clDefault", clDefault},
        {"clSilver", clLtGray},  // an alias is written under the main name
        {"clGray", clDkGray},
        {"$00279FE0", 0x00279FE0},
        {"$00000001", 1},
        {"$80000019", TColor(0x80000019)},  // a system number without a name
        {"$FFFFFFFF", -1},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(ColorToString(c.color), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST(ColorTest, TextRoundTripsKeepTheValue) {
    for (TColor color :
         {clBlack, clWhite, clMoneyGreen, clBtnFace, clMenuBar, clHotLight, clNone, clDefault,
          TColor(0x00279FE0), TColor(0x00123456), TColor(0x8000001F), TColor(0x7FFFFFFF), -1}) {
        EXPECT_EQ(StringToColor(ColorToString(color)), color) << ColorToString(color).toStdString();
    }
    for (const char* name : {"clAqua", "clBtnText", "cl3DDkShadow", "clGradientActiveCaption"}) {
        TColor color = 0;
        ASSERT_TRUE(IdentToColor(QString::fromLatin1(name), color));
        QString back;
        ASSERT_TRUE(ColorToIdent(color, back));
        EXPECT_EQ(back, QString::fromLatin1(name));
    }
    // A failed lookup leaves its output argument as it was. IdentToColor takes names only, so hex
    // text that StringToColor reads is refused.
    TColor untouched = 42;
    EXPECT_FALSE(IdentToColor(QStringLiteral("$00FF0000"), untouched));
    EXPECT_EQ(untouched, 42);
    QString ident = QStringLiteral("kept");
    EXPECT_FALSE(ColorToIdent(0x00123456, ident));
    EXPECT_EQ(ident, QStringLiteral("kept"));
}

TEST(ColorTest, SystemColoursFollowTheApplicationPalette) {
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Base, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(7, 8, 9));
    palette.setColor(QPalette::Active, QPalette::Dark, QColor(10, 11, 12));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(13, 14, 15));
    QApplication::setPalette(palette);

    // QColor(1, 2, 3) comes out as 0x030201, because red goes into the lowest byte and blue into
    // the third.
    EXPECT_EQ(ColorToRGB(clBtnFace), 0x030201);
    EXPECT_EQ(ColorToRGB(clWindow), 0x060504);
    EXPECT_EQ(ColorToRGB(clHighlight), 0x090807);
    EXPECT_EQ(ColorToRGB(clBtnShadow), 0x0C0B0A);
    EXPECT_EQ(ColorToRGB(clGrayText), 0x0F0E0D);
    EXPECT_EQ(toQColor(clBtnFace), QColor(1, 2, 3));
    // clDefault turns into the palette's Base colour here, while ColorToRGB hands it back
    // unresolved.
    EXPECT_EQ(toQColor(clDefault), QColor(4, 5, 6));
    // EXPECT lets the test go on after a failure, so the palette shared by the whole application
    // is put back in that case too.
    QApplication::setPalette(saved);

    // Plain colours and the two markers pass through untouched; unknown numbers are black.
    EXPECT_EQ(ColorToRGB(0x00279FE0), 0x00279FE0);
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_EQ(ColorToRGB(clDefault), clDefault);
    EXPECT_EQ(ColorToRGB(TColor(0x80000019)), clBlack);
    EXPECT_EQ(ColorToRGB(TColor(0x800000FF)), clBlack);
}

TEST(ColorTest, QColorConversionKeepsChannelOrder) {
    // E0 = 224 is red, 9F = 159 green and 27 = 39 blue.
    EXPECT_EQ(toQColor(0x00279FE0), QColor(224, 159, 39));
    EXPECT_EQ(toQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(toQColor(clNone).alpha(), 0);
    EXPECT_EQ(fromQColor(QColor(224, 159, 39)), 0x00279FE0);
    // Partial alpha is dropped, as the colour value does not carry it; full transparency and an
    // invalid QColor become clNone.
    EXPECT_EQ(fromQColor(QColor(0, 0, 255, 128)), clBlue);
    EXPECT_EQ(fromQColor(QColor(Qt::transparent)), clNone);
    EXPECT_EQ(fromQColor(QColor()), clNone);
}

// A control's own caption colour stays where it reads on its ground and gives way to the
// scheme's text colour where it does not.
TEST(ColorTest, ReadableInkKeepsAFixedColourOnlyWhereItReads) {
    // Black on white gives the top ratio, (1 + 0.05) / (0 + 0.05) = 21, and a colour on itself the
    // bottom one, 1.
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(0x40, 0x40, 0x40), QColor(0x40, 0x40, 0x40)), 1.0, 1e-9);
    // lightFace is a system colour, so its rows expect an application palette with a light button
    // face.
    const TColor darkFace = 0x00404040, lightFace = clBtnFace, schemeText = 0x00F0F0F0;
    const struct {
        TColor ink, ground, expected;
    } cases[] = {
        {clNavy, lightFace, clNavy},       // navy on the light face reads
        {clNavy, darkFace, schemeText},    // navy on a dark scheme's face does not
        {clGreen, darkFace, schemeText},   // nor green (ratio about 1.9)
        {clWhite, darkFace, clWhite},      // white on dark reads
        {0x000080FF, lightFace, schemeText},  // orange on light grey (about 2.3) does not
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadableInk(c.ink, c.ground, schemeText), c.expected)
            << std::hex << c.ink << " on " << c.ground;
}
