/*
 * Draws the controls into images and compares single pixels with the colour scheme, so a shift of
 * one pixel in a frame, arrow or tick can fail a test. Controls take their colours from the one
 * manager of the process: a test writes the slots before it builds the control, or writes them
 * later and dispatches. Because that manager outlives each test, the fixture sets a base scheme
 * before the test body and puts the slots back afterwards. Tests that use the mouse or count
 * paints show the widget and wait for its exposure first, while plain drawing checks grab it
 * unshown.
 */
#include "FennickSet.h"
#include "WaitUntil.h"
#include "eButton.h"
#include "eColorManager.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace Fennick;
using rt::TColor;

namespace {

// The low byte is red and the third byte blue, so 0x00FF0000 is blue. The values all differ, which
// lets one pixel tell which slot painted it.
constexpr TColor kBorder = 0x000000FF;     // red
constexpr TColor kFace = 0x0000FF00;       // green
constexpr TColor kFont = 0x00FF0000;       // blue
constexpr TColor kTick = 0x00FF00FF;       // fuchsia
constexpr TColor kBoxBack = 0x00FFFF00;    // aqua
constexpr TColor kEntryBack = 0x0080FFFF;  // light yellow
constexpr TColor kArrow = 0x00000080;      // maroon
constexpr TColor kEmbedded = 0x00808000;   // teal

// QWidget::grab renders a widget that was never shown too. RGB32 has no alpha, so pixels compare
// as plain colours. Coordinates in the tests are image pixels and match widget units at a device
// pixel ratio of 1.
QImage shot(QWidget& w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The point must lie inside the image; outside it Qt returns an invalid colour and logs a warning.
TColor pixel(const QImage& img, int x, int y) {
    return rt::fromQColor(img.pixelColor(x, y));
}

// QRect's bottom() and right() are the last row and column inside, hence <=. QRect(3, 3, 35, 14)
// covers x 3..37 and y 3..16. An empty area gives false, so an EXPECT_FALSE on one passes without
// looking at a pixel.
bool anyPixel(const QImage& img, QRect area, TColor color) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (pixel(img, x, y) == color) {
                return true;
            }
        }
    }
    return false;
}

// Counts paints of a widget, to tell a repaint from none.
class PaintCounter : public QObject {
public:
    // Qt drops an event filter when the filter object is destroyed, so a counter may go before the
    // widget it watches.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    // False lets the event go on to the widget; true would swallow the paint and leave the widget
    // undrawn.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++count;
        }
        return false;
    }
};

// Every test starts from a known scheme and leaves the manager as it was built.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setScheme(kBorder, kFace, kFont);
        mgr->CustomPaintOn = true;
    }
    // Covers the slots that the tests below write. A test that changes another slot must add it
    // here, or its value leaks into later tests. No dispatch is needed, since the controls are
    // locals of the test body and are gone by now.
    void TearDown() override {
        setScheme(0, rt::clBtnFace, 0);
        mgr->coCheckTickColor = mgr->coCheckBackColor = mgr->LabelFontColor = 0;
        mgr->EntryBackColor = mgr->DataColor = mgr->coArrowColor = 0;
        mgr->coEmbeddedBtnBackColor = 0;
        mgr->MouseHoverColor = 0x00279FE0;
        mgr->CustomPaintOn = true;
    }
    void setScheme(TColor border, TColor buttonBack, TColor buttonFont) {
        mgr->coBorderColor = border;
        mgr->ButtonBackColor = buttonBack;
        mgr->ButtonFontColor = buttonFont;
    }
    // Without antialiasing a stroke has exactly the font colour. Smoothed text blends with the
    // background, and the exact comparison in anyPixel could miss it.
    static QFont sharpFont(int pointSize = 9) {
        QFont f = QApplication::font();
        f.setPointSize(pointSize);
        f.setStyleStrategy(QFont::NoAntialias);
        return f;
    }

    // The fixture object is built anew for each test, but this pointer leads to the same manager
    // each time.
    TeColorManager* mgr = TeColorManager::GetInstance();
};

}  // namespace

// At 60 x 24 the frame takes columns 0, 1 and 59 and rows 0, 1 and 23. Each side is probed on its
// last frame pixel and on the first face pixel next to it.
TEST_F(ControlsTest, ButtonFrameIsTwoPixelsTopLeftAndOneBottomRight) {
    TeButton b;
    b.resize(60, 24);
    QImage img = shot(b);
    EXPECT_EQ(pixel(img, 0, 12), kBorder);
    EXPECT_EQ(pixel(img, 1, 12), kBorder);
    EXPECT_EQ(pixel(img, 2, 12), kFace);
    EXPECT_EQ(pixel(img, 59, 12), kBorder);
    EXPECT_EQ(pixel(img, 58, 12), kFace);
    EXPECT_EQ(pixel(img, 30, 0), kBorder);
    EXPECT_EQ(pixel(img, 30, 1), kBorder);
    EXPECT_EQ(pixel(img, 30, 2), kFace);
    EXPECT_EQ(pixel(img, 30, 23), kBorder);
    EXPECT_EQ(pixel(img, 30, 22), kFace);

    // Without the 3D setting the frame is gone, and the face reaches the outermost pixels.
    b.SetCtl3D(false);
    img = shot(b);
    EXPECT_EQ(pixel(img, 0, 12), kFace);
    EXPECT_EQ(pixel(img, 59, 23), kFace);
}

TEST_F(ControlsTest, ButtonArrowSitsInTheCentredSquareInsetByAFifth) {
    // 100 x 20: square side 20 at x 40..60, inset 4, so the arrow spans x 44..56, y 4..16.
    TeButton b;
    b.resize(100, 20);
    // The arrow replaces the caption. The text is set so that the check left of the arrow has
    // something to catch.
    b.setText(QStringLiteral("never drawn"));
    b.SetArrowCaption(1);
    QImage img = shot(b);
    EXPECT_EQ(pixel(img, 50, 5), kFont);   // near the apex
    EXPECT_EQ(pixel(img, 45, 15), kFont);  // base, left
    EXPECT_EQ(pixel(img, 55, 15), kFont);  // base, right
    // This point is inside the arrow's bounding box but beside its slanting edge, so a filled
    // square would fail here.
    EXPECT_EQ(pixel(img, 45, 5), kFace);
    EXPECT_EQ(pixel(img, 42, 15), kFace);
    EXPECT_FALSE(anyPixel(img, QRect(3, 3, 35, 14), kFont));  // no caption

    // Value 2 turns the arrow over: the base is now at the top, so (45, 5) and (45, 15) swap
    // colours compared with value 1.
    b.SetArrowCaption(2);
    img = shot(b);
    EXPECT_EQ(pixel(img, 50, 15), kFont);
    EXPECT_EQ(pixel(img, 45, 5), kFont);
    EXPECT_EQ(pixel(img, 45, 15), kFace);

    // A disabled button draws its arrow in silver, and no pixel keeps the font colour.
    b.setEnabled(false);
    img = shot(b);
    EXPECT_EQ(pixel(img, 50, 8), rt::clSilver);
    EXPECT_FALSE(anyPixel(img, img.rect(), kFont));
}

TEST_F(ControlsTest, ButtonCaptionLinesAreCentredAsABlock) {
    TeButton b;
    b.setFont(sharpFont(12));
    b.resize(120, 80);
    // The CR LF pair splits the caption into two lines.
    b.setText(QStringLiteral("Buy\r\nSell"));
    const QImage img = shot(b);
    const int th = QFontMetrics(b.font()).height();
    // Example with a line height of 20: top is (80 - 40) / 2 = 20, so the lines fill rows 20..39
    // and 40..59.
    const int top = (80 - 2 * th) / 2;
    // Ink lies within the two line boxes and in both of them, centred horizontally.
    EXPECT_FALSE(anyPixel(img, QRect(2, 2, 116, top - 2), kFont));
    EXPECT_TRUE(anyPixel(img, QRect(2, top, 116, th), kFont));
    EXPECT_TRUE(anyPixel(img, QRect(2, top + th, 116, th), kFont));
    // The strip below the text starts two rows under the second line box. With a line height of 20
    // it covers rows 62..77, which stops short of the frame.
    EXPECT_FALSE(anyPixel(img, QRect(2, top + 2 * th + 2, 116, 80 - top - 2 * th - 4), kFont));
    // The side strips, columns 2..36 and 83..117, mirror each other about the middle of the 120
    // pixel width, so text shifted to one side runs into one of them.
    EXPECT_FALSE(anyPixel(img, QRect(2, 2, 35, 76), kFont));
    EXPECT_FALSE(anyPixel(img, QRect(83, 2, 35, 76), kFont));

    b.setEnabled(false);
    const QImage disabled = shot(b);
    EXPECT_TRUE(anyPixel(disabled, QRect(2, top, 116, 2 * th), rt::clSilver));
    EXPECT_FALSE(anyPixel(disabled, disabled.rect(), kFont));
}

// The frame turns to the hover colour only when custom painting, the hover setting and the enabled
// state are all on. The first row has all three, and each other row switches one of them off.
TEST_F(ControlsTest, ButtonHoverFrameFollowsMouseAndSettings) {
    const TColor hover = 0x00279FE0;
    struct Case {
        bool customPaint;
        bool hoverOn;
        bool enabled;
        bool framed;
    } cases[] = {
        {true, true, true, true},
        {true, false, true, false},
        {false, true, true, false},
        {true, true, false, false},
    };
    for (const Case& c : cases) {
        mgr->CustomPaintOn = c.customPaint;
        // Built inside the loop, after CustomPaintOn is written, so that no hover state carries
        // over from the case before.
        TeButton b;
        b.resize(60, 24);
        b.SetMouseHoverColorOn(c.hoverOn);
        b.setEnabled(c.enabled);
        b.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
        QTest::mouseMove(&b, QPoint(30, 12));
        // Lets pending mouse events reach the button before the picture is taken.
        QApplication::processEvents();
        const QImage img = shot(b);
        // Comparing the match with the expected flag checks both directions: the hover colour must
        // appear in the first case and must be absent in the others.
        EXPECT_EQ(pixel(img, 0, 12) == hover, c.framed) << c.customPaint << c.hoverOn << c.enabled;
        EXPECT_EQ(pixel(img, 1, 12) == hover, c.framed);
    }
}

// The hover colour moves with the face if the two were equal before the change: 0x111111 on both
// becomes 0x222222 on both. Once it differs, as 0x333333 does, a new face colour leaves it alone.
TEST_F(ControlsTest, ButtonHoverColourFollowsTheFaceOnlyWhileEqual) {
    TeButton b;
    b.SetColor(0x111111);
    b.SetMouseHoverColor(0x111111);
    b.SetColor(0x222222);
    EXPECT_EQ(b.MouseHoverColor(), 0x222222);
    b.SetMouseHoverColor(0x333333);
    b.SetColor(0x444444);
    EXPECT_EQ(b.MouseHoverColor(), 0x333333);
    EXPECT_EQ(b.Color(), 0x444444);
}

TEST_F(ControlsTest, PlainButtonWithoutCustomPaintKeepsTheStandardLook) {
    mgr->CustomPaintOn = false;
    TeButton b;
    b.resize(60, 24);
    // The standard look depends on the platform style, so the test only demands that the scheme's
    // face colour is not there.
    EXPECT_NE(pixel(shot(b), 30, 12), kFace);

    // A glyph still brings the own drawing.
    QPixmap glyph(8, 8);
    glyph.fill(QColor(1, 2, 3));
    b.SetGlyph(glyph);
    const QImage img = shot(b);
    EXPECT_EQ(pixel(img, 30, 2), kFace);
    // Red is the low byte, so QColor(1, 2, 3) reads back as 0x030201. Centred in 60 x 24, the 8 x
    // 8 glyph covers the middle point, while (30, 2) above it still shows the face.
    EXPECT_EQ(pixel(img, 30, 12), 0x030201);  // glyph alone, centred
}

// Follows one dispatch through to the colour getters, the typed text and the pixels of a form that
// holds one control of each listed kind.
TEST_F(ControlsTest, EveryControlRepaintsInTheDispatchedScheme) {
    QWidget form;
    form.resize(400, 300);
    auto* button = new TeButton(&form);
    button->setGeometry(0, 0, 60, 24);
    auto* speed = new TColorButton(&form);
    speed->setGeometry(70, 0, 40, 22);
    auto* edit = new TColorEdit(&form);
    edit->setGeometry(0, 30, 120, 22);
    auto* memo = new TColorMemo(&form);
    memo->setGeometry(130, 30, 120, 60);
    auto* combo = new TColorCombobox(&form);
    combo->setGeometry(0, 60, 120, 22);
    auto* check = new TColorCheckBox(&form);
    check->setGeometry(0, 100, 80, 17);
    auto* group = new TColorGroupBox(&form);
    group->setGeometry(260, 30, 100, 60);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Typed before the dispatch, to prove further down that a new scheme leaves the content of the
    // edit alone.
    QTest::keyClicks(edit, QStringLiteral("700"));
    // The counters start after the form is exposed, so the first paints on showing are not taken
    // for the repaint under test.
    PaintCounter buttonPaints(button);
    PaintCounter editPaints(edit);
    PaintCounter checkPaints(check);

    // These differ from the colours of SetUp, so a control that kept its old scheme cannot pass.
    const TColor border2 = 0x00123456, face2 = 0x00654321, font2 = 0x00ABCDEF;
    setScheme(border2, face2, font2);
    mgr->EntryBackColor = kEntryBack;
    mgr->DataColor = 0x00010203;
    mgr->LabelFontColor = 0x00040506;
    mgr->coCheckBackColor = kBoxBack;
    mgr->coArrowColor = kArrow;
    mgr->coEmbeddedBtnBackColor = kEmbedded;
    mgr->MouseHoverColor = 0x00070809;
    mgr->DispatchColorUpdated(nullptr);

    // A repaint requested through QWidget::update comes later from the event loop, so the counts
    // are awaited rather than read straight after the dispatch.
    EXPECT_TRUE(kx2test::waitUntil(
        [&] { return buttonPaints.count > 0 && editPaints.count > 0 && checkPaints.count > 0; }));
    EXPECT_EQ(button->BorderColor(), border2);
    EXPECT_EQ(button->Color(), face2);
    EXPECT_EQ(button->FontColor(), font2);
    EXPECT_EQ(speed->BGColor(), face2);
    EXPECT_EQ(speed->MouseHoverColor(), 0x00070809);
    EXPECT_EQ(edit->Color(), kEntryBack);
    EXPECT_EQ(edit->FontColor(), 0x00010203);
    EXPECT_EQ(edit->text(), QStringLiteral("700"));
    EXPECT_EQ(memo->BorderColor(), border2);
    EXPECT_EQ(combo->ArrowColor(), kArrow);
    EXPECT_EQ(combo->ButtonColor(), kEmbedded);
    EXPECT_EQ(check->BoxBackColor(), kBoxBack);
    EXPECT_EQ(check->FontColor(), 0x00040506);
    EXPECT_EQ(group->BorderColor(), border2);

    // The points are in form coordinates. Subtract the control's origin to get its own: (72, 3) is
    // (2, 3) in the speed button at x 70, and (6, 108) is (6, 8) in the check box at y 100.
    const QImage img = shot(form);
    EXPECT_EQ(pixel(img, 0, 12), border2);  // button frame
    EXPECT_EQ(pixel(img, 30, 3), face2);    // button face
    EXPECT_EQ(pixel(img, 72, 3), face2);    // speed button face
    EXPECT_EQ(pixel(img, 0, 40), border2);  // edit frame
    // Near the right end of the edit, clear of the short text at its left.
    EXPECT_EQ(pixel(img, 110, 40), kEntryBack);
    EXPECT_EQ(pixel(img, 130, 60), border2);  // memo frame
    EXPECT_EQ(pixel(img, 0, 70), border2);    // combo frame
    EXPECT_EQ(pixel(img, 6, 108), kBoxBack);  // check box inside
    EXPECT_EQ(pixel(img, 260, 85), border2);  // group frame
}

TEST_F(ControlsTest, SettingAColourToItsValueDoesNotRepaint) {
    TColorCheckBox check;
    check.resize(80, 17);
    check.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&check));
    // Uses up paints left over from showing, which would otherwise be counted as caused by the
    // setters.
    kx2test::processEventsFor(20);
    PaintCounter paints(&check);
    check.SetBorderColor(check.BorderColor());
    check.SetTickColor(check.TickColor());
    check.SetDrawBorderOn(check.DrawBorderOn());
    kx2test::processEventsFor(20);
    EXPECT_EQ(paints.count, 0);
    // The counterpart: a changed value must repaint, which also proves that the counter works.
    check.SetTickColor(0x00ABCDEF);
    EXPECT_TRUE(kx2test::waitUntil([&] { return paints.count > 0; }));
}

TEST_F(ControlsTest, DestroyedControlIsNoLongerCalled) {
    int calls = 0;
    // The address of the counter serves as the key, so it cannot clash with a control's. The probe
    // shows that the dispatches really ran.
    auto probe = std::make_unique<ColorUpdateRegistration>(&calls, [&](void*, void*) { ++calls; });
    {
        // Both register themselves and go at the end of this block. If their records stayed
        // behind, the next dispatch would call into destroyed objects.
        TColorEdit edit;
        TColorCombobox combo;
        mgr->DispatchColorUpdated(nullptr);
    }
    mgr->DispatchColorUpdated(nullptr);
    // One call from the dispatch inside the block and one from the dispatch after it. Once the
    // probe is reset, the third dispatch adds none.
    EXPECT_EQ(calls, 2);
    probe.reset();
    mgr->DispatchColorUpdated(nullptr);
    EXPECT_EQ(calls, 2);
}

// The side of the box equals the height of the control, and the shape of the tick depends on that
// size as well.
TEST_F(ControlsTest, CheckBoxBoxAndTickFollowItsHeight) {
    mgr->coCheckTickColor = kTick;
    mgr->coCheckBackColor = kBoxBack;
    TColorCheckBox check;
    check.resize(60, 13);
    check.setChecked(true);
    QImage img = shot(check);
    // Box of side 13 at the left, tick polygons in the 11 x 11 square at (1, 1).
    EXPECT_EQ(pixel(img, 0, 6), kBorder);
    EXPECT_EQ(pixel(img, 12, 6), kBorder);
    // The first column right of the 13 pixel box. clBtnFace is a system colour, so ColorToRGB has
    // to resolve it before it can equal a pixel.
    EXPECT_EQ(pixel(img, 13, 6), rt::ColorToRGB(rt::clBtnFace));
    EXPECT_EQ(pixel(img, 2, 10), kBoxBack);
    EXPECT_EQ(pixel(img, 3, 5), kTick);
    EXPECT_EQ(pixel(img, 5, 7), kTick);
    EXPECT_EQ(pixel(img, 9, 3), kTick);
    EXPECT_EQ(pixel(img, 9, 9), kBoxBack);

    // Height 8: box of side 8, tick of two lines inside the shrunk square.
    check.resize(60, 8);
    img = shot(check);
    EXPECT_EQ(pixel(img, 7, 4), kBorder);
    EXPECT_EQ(pixel(img, 8, 4), rt::ColorToRGB(rt::clBtnFace));
    // The short stroke is sought at lower left, x 1..3 and y 4..6, and the long one at upper
    // right, x 4..6 and y 1..3.
    EXPECT_TRUE(anyPixel(img, QRect(1, 4, 3, 3), kTick));
    EXPECT_TRUE(anyPixel(img, QRect(4, 1, 3, 3), kTick));

    // Unchecked first, because a tick would cover (5, 7) and hide the silver fill of the disabled
    // box.
    check.setChecked(false);
    check.resize(60, 13);
    check.setEnabled(false);
    img = shot(check);
    EXPECT_EQ(pixel(img, 5, 7), rt::clSilver);
}

TEST_F(ControlsTest, CheckBoxClickTogglesAndRepaintsTheTick) {
    mgr->coCheckTickColor = kTick;
    TColorCheckBox check;
    check.resize(60, 13);
    check.setText(QStringLiteral("Short sell"));
    check.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&check));
    // The click lands inside the 13 pixel box. The point (5, 7), read afterwards, lies on the tick
    // at this height, as the test above establishes.
    QTest::mouseClick(&check, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(pixel(shot(check), 5, 7), kTick);
    QTest::mouseClick(&check, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    EXPECT_FALSE(check.isChecked());
    EXPECT_NE(pixel(shot(check), 5, 7), kTick);
}

// The caption has 80 - 20 = 60 pixels of room, far less than it needs. With wrapping on, the last
// two columns must stay free of ink.
TEST_F(ControlsTest, WordWrapCheckBoxEndsALongCaptionWithAnEllipsis) {
    TColorCheckBox check;
    check.setFont(sharpFont(10));
    check.resize(80, 17);
    const QString caption = QStringLiteral("Cancel all outstanding orders of the account");
    check.setText(caption);
    // Text room starts at 20; an elided caption ends inside the control.
    check.SetWordWrap(true);
    QImage img = shot(check);
    EXPECT_FALSE(anyPixel(img, QRect(78, 0, 2, 17), mgr->LabelFontColor));

    // Without it the caption runs on to the edge.
    check.SetWordWrap(false);
    img = shot(check);
    // Ink in columns 70..79 shows that the caption was cut by the edge rather than shortened.
    EXPECT_TRUE(anyPixel(img, QRect(70, 0, 10, 17), mgr->LabelFontColor));
}

// Inset by 4, the dot spans about 5..12 in both directions. So (8, 8) is in the dot, and (8, 3) is
// in the ring of background between dot and outline.
TEST_F(ControlsTest, RadioButtonCircleDotAndDisabledFill) {
    mgr->coCheckTickColor = kTick;
    mgr->coCheckBackColor = kBoxBack;
    TColorRadioButton radio;
    radio.resize(60, 17);
    QImage img = shot(radio);
    // Circle in (1, 1)-(16, 16); the dot is the circle inset by 4.
    EXPECT_EQ(pixel(img, 1, 8), kBorder);
    EXPECT_EQ(pixel(img, 8, 8), kBoxBack);
    EXPECT_EQ(pixel(img, 0, 0), rt::ColorToRGB(rt::clBtnFace));
    radio.setChecked(true);
    img = shot(radio);
    EXPECT_EQ(pixel(img, 8, 8), kTick);
    EXPECT_EQ(pixel(img, 8, 3), kBoxBack);
    radio.setEnabled(false);
    img = shot(radio);
    // The button is still checked, so the fill is read beside the dot and not at the centre.
    EXPECT_EQ(pixel(img, 8, 3), rt::clSilver);
}

TEST_F(ControlsTest, ComboBoxButtonArrowAndDisabledText) {
    mgr->EntryBackColor = kEntryBack;
    mgr->coArrowColor = kArrow;
    mgr->coEmbeddedBtnBackColor = kEmbedded;
    mgr->DataColor = kFont;
    TColorCombobox combo;
    combo.setFont(sharpFont(14));
    combo.addItems({QStringLiteral("HHHH"), QStringLiteral("WWWW")});
    combo.resize(120, 22);
    QImage img = shot(combo);
    // Button area x 102..119, y 1..20; arrow apex at (111, 16).
    EXPECT_EQ(pixel(img, 0, 10), kBorder);
    EXPECT_EQ(pixel(img, 60, 0), kBorder);
    EXPECT_EQ(pixel(img, 95, 3), kEntryBack);
    EXPECT_EQ(pixel(img, 103, 2), kEmbedded);
    // The last column before the button area, which starts at x 102, still has the entry
    // background.
    EXPECT_EQ(pixel(img, 101, 10), kEntryBack);
    EXPECT_EQ(pixel(img, 119, 10), kBorder);
    // The arrow points down and narrows towards its apex: both points on its axis have the arrow
    // colour, while (104, 14) to the left of it shows the button.
    EXPECT_EQ(pixel(img, 111, 8), kArrow);
    EXPECT_EQ(pixel(img, 111, 14), kArrow);
    EXPECT_EQ(pixel(img, 104, 14), kEmbedded);
    EXPECT_TRUE(anyPixel(img, QRect(3, 2, 90, 18), kFont));

    combo.setEnabled(false);
    img = shot(combo);
    // Disabled text has a fixed grey instead of DataColor. The area ends at x 92, so the arrow
    // button cannot affect the result.
    EXPECT_TRUE(anyPixel(img, QRect(3, 2, 90, 18), 0x0099A8AC));
    EXPECT_FALSE(anyPixel(img, QRect(3, 2, 90, 18), kFont));
}

// In these cases sizes 7 and 8 give an item height of 13, and sizes 9 and 12 give 20, so the step
// lies between 8 and 9 points.
TEST_F(ControlsTest, ComboBoxItemHeightFollowsTheFontUnlessTagged) {
    struct Case {
        int tag;
        int pointSize;
        int itemHeight;
    } cases[] = {{0, 8, 13}, {0, 9, 20}, {0, 7, 13}, {0, 12, 20}};
    for (const Case& c : cases) {
        TColorCombobox combo;
        QFont f = combo.font();
        f.setPointSize(c.pointSize);
        combo.setFont(f);
        EXPECT_EQ(combo.ItemHeight(), c.itemHeight) << c.pointSize;

        // A tagged one keeps whatever height it has.
        TColorCombobox tagged;
        // The tag has to be set before the font, since the font change is what adjusts the height.
        // 17 is neither 13 nor 20, so an adjustment would show.
        tagged.SetTag(COMBO_TAG_IGNORE);
        tagged.SetItemHeight(17);
        tagged.setFont(f);
        EXPECT_EQ(tagged.ItemHeight(), 17) << c.pointSize;
    }
}

TEST_F(ControlsTest, GroupBoxFrameStartsBelowHalfTheCaption) {
    TColorGroupBox group;
    group.setFont(sharpFont(9));
    group.SetColor(kFace);
    group.setTitle(QStringLiteral("Grp"));
    group.resize(100, 60);
    const QImage img = shot(group);
    const QFontMetrics fm(group.font());
    // The top line runs through the caption just above its middle: a font height of 14 puts it at
    // row 6.
    const int line = fm.height() / 2 - 1;
    const int tw = fm.horizontalAdvance(QStringLiteral("Grp"));
    EXPECT_EQ(pixel(img, 0, 30), kBorder);
    EXPECT_EQ(pixel(img, 99, 30), kBorder);
    EXPECT_EQ(pixel(img, 50, 59), kBorder);
    EXPECT_EQ(pixel(img, 4, line), kBorder);
    // The caption starts at x 8. For a width of 18 the gap still holds at x 27, and the line is
    // back at x 30.
    EXPECT_EQ(pixel(img, 8 + tw + 4, line), kBorder);
    EXPECT_EQ(pixel(img, 8 + tw + 1, line), kFace);  // caption background breaks the line
}

TEST_F(ControlsTest, SpeedButtonEdgeDownStateHoverAndArrow) {
    const TColor hover = 0x00279FE0;
    mgr->MouseHoverColor = hover;
    TColorButton b;
    b.resize(40, 22);
    QImage img = shot(b);
    const TColor light = rt::ColorToRGB(rt::clBtnHighlight);
    const TColor shadow = rt::ColorToRGB(rt::clBtnShadow);
    // Raised state: light on the left, shadow on the right and at the bottom, all on the outermost
    // pixels.
    EXPECT_EQ(pixel(img, 0, 10), light);
    EXPECT_EQ(pixel(img, 39, 10), shadow);
    EXPECT_EQ(pixel(img, 20, 21), shadow);
    EXPECT_EQ(pixel(img, 5, 5), kFace);

    b.setCheckable(true);
    b.setChecked(true);
    img = shot(b);
    // Held down, the edge moves in by one pixel and its colours swap: the face at column 0, shadow
    // at 1 and light at 38.
    EXPECT_EQ(pixel(img, 0, 10), kFace);
    EXPECT_EQ(pixel(img, 1, 10), shadow);
    EXPECT_EQ(pixel(img, 38, 10), light);

    // Released again, so that the hover frame is not tested on a button that is held down.
    b.setChecked(false);
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    QTest::mouseMove(&b, QPoint(20, 10));
    EXPECT_TRUE(kx2test::waitUntil([&] { return b.MouseInControl(); }));
    img = shot(b);
    // The hover frame reaches the second pixel from the edge, on the left and at the top.
    EXPECT_EQ(pixel(img, 1, 10), hover);
    EXPECT_EQ(pixel(img, 20, 1), hover);

    b.SetArrowCaption(1);
    img = shot(b);
    EXPECT_EQ(pixel(img, 20, 12), kFont);
    EXPECT_EQ(pixel(img, 4, 12), kFace);

    int clicks = 0;
    QObject::connect(&b, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&b, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(clicks, 1);
}

// Values out of range are clamped, not refused: index 99 of three items becomes 2, -5 becomes -1
// for no selection, and columns stay within 1..16.
TEST_F(ControlsTest, RadioGroupClampsIndexAndColumns) {
    TColorRadioGroup group;
    group.SetItems({QStringLiteral("Buy"), QStringLiteral("Sell"), QStringLiteral("Short")});
    EXPECT_EQ(group.ButtonCount(), 3);
    EXPECT_EQ(group.ItemIndex(), -1);
    group.SetItemIndex(99);
    EXPECT_EQ(group.ItemIndex(), 2);
    EXPECT_TRUE(group.GetButtons(2)->isChecked());
    group.SetItemIndex(-5);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_FALSE(group.GetButtons(2)->isChecked());
    group.SetColumns(0);
    EXPECT_EQ(group.Columns(), 1);
    group.SetColumns(20);
    EXPECT_EQ(group.Columns(), 16);

    group.SetItemIndex(2);
    // The selected index 2 no longer exists in the shorter list, so the selection falls back to
    // the last item, 1, and the button there must be checked.
    group.SetItems({QStringLiteral("Buy"), QStringLiteral("Sell")});
    EXPECT_EQ(group.ButtonCount(), 2);
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_TRUE(group.GetButtons(1)->isChecked());
    EXPECT_EQ(group.GetButtons(1)->text(), QStringLiteral("Sell"));
}

// Five items in two columns need three rows, filled column by column, so item 3 opens the second
// column at x 8 + 95 = 103.
TEST_F(ControlsTest, RadioGroupArrangesButtonsInColumns) {
    TColorRadioGroup group;
    group.resize(200, 100);
    group.SetItems({"A", "B", "C", "D", "E"});
    group.SetColumns(2);
    const int fh = QFontMetrics(group.font()).height();
    // Three per column, each 95 wide.
    const int space = 100 - fh - 5;
    const int bh = space / 3;
    // Half of the rows left over by the division go above the buttons. A font height of 15 leaves
    // 80 for three rows: 26 each, remainder 2, so top is 16 + 1 = 17.
    const int top = fh + 1 + (space % 3) / 2;
    EXPECT_EQ(group.GetButtons(0)->geometry(), QRect(8, top, 95, bh));
    EXPECT_EQ(group.GetButtons(2)->geometry(), QRect(8, top + 2 * bh, 95, bh));
    EXPECT_EQ(group.GetButtons(3)->geometry(), QRect(103, top, 95, bh));

    group.setLayoutDirection(Qt::RightToLeft);
    // Right to left mirrors the columns: the first one now ends 8 pixels before the right edge,
    // with its left side at 97.
    EXPECT_EQ(group.GetButtons(0)->geometry().left(), 200 - 8 - 95);
}

TEST_F(ControlsTest, RadioGroupClickSelectsAndFiresOnClick) {
    TColorRadioGroup group;
    group.resize(200, 100);
    group.SetItems({"Day", "GTC", "FAK"});
    int clicks = 0;
    group.OnClick = [&] { ++clicks; };
    group.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));

    TColorGroupButton* gtc = group.GetButtons(1);
    // A point near the left end at half height hits the button's circle whatever row height the
    // font leads to.
    QTest::mouseClick(gtc, Qt::LeftButton, Qt::NoModifier, QPoint(5, gtc->height() / 2));
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    TColorGroupButton* fak = group.GetButtons(2);
    QTest::mouseClick(fak, Qt::LeftButton, Qt::NoModifier, QPoint(5, fak->height() / 2));
    EXPECT_EQ(group.ItemIndex(), 2);
    // Selecting another button must clear the one checked before.
    EXPECT_FALSE(gtc->isChecked());
    // Clicking the checked one keeps the selection.
    QTest::mouseClick(fak, Qt::LeftButton, Qt::NoModifier, QPoint(5, fak->height() / 2));
    EXPECT_TRUE(fak->isChecked());
    EXPECT_EQ(group.ItemIndex(), 2);
}

// UpdateCustomColor takes border, box background and font colour in this order and passes them to
// the buttons. They are not kept apart from the scheme, so the next dispatch replaces them with
// the manager's slots.
TEST_F(ControlsTest, RadioGroupCustomColoursLastUntilTheNextDispatch) {
    TColorRadioGroup group;
    group.SetItems({"Day", "GTC"});
    group.UpdateCustomColor(0x00111111, 0x00222222, 0x00333333);
    EXPECT_EQ(group.GetButtons(1)->BorderColor(), 0x00111111);
    EXPECT_EQ(group.GetButtons(1)->BoxBackColor(), 0x00222222);
    EXPECT_EQ(group.GetButtons(1)->FontColor(), 0x00333333);
    mgr->coCheckBackColor = kBoxBack;
    mgr->DispatchColorUpdated(nullptr);
    EXPECT_EQ(group.GetButtons(1)->BorderColor(), kBorder);
    EXPECT_EQ(group.GetButtons(1)->BoxBackColor(), kBoxBack);
    EXPECT_EQ(group.GetButtons(0)->FontColor(), mgr->LabelFontColor);
}
