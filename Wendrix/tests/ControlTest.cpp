/*
 * Exercises the sectioned edit control, its drop-down list, its painting and its use in grid
 * columns. Most tests send real Qt key, mouse and wheel events to a control in a shown window,
 * then compare the section values, the editor texts or the focus. A derived fixture puts the
 * control inside a grid's viewport, where typed characters pass through validation. The painting
 * tests need no window: they draw a section into an image and compare single pixels worked out
 * from the layout. Controls are children of the fixture's window, which deletes those a test has
 * not deleted itself.
 */
#include "FrozenClock.h"
#include "PlugColumn.h"
#include "WaitUntil.h"
#include "Wendrixit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The fixed order makes section 0 the day, 1 the month and 2 the year, which the date tests rely
// on when they index editors and sections.
TPlugFormatSettings dayMonthYear() {
    TPlugFormatSettings fs;
    fs.ShortDateFormat = "dd/mm/yyyy";
    return fs;
}

struct ControlFixture : ::testing::Test {
    void SetUp() override {
        window.resize(400, 300);
        other = new QLineEdit(&window);
        other->move(10, 200);
        window.show();
        // hasFocus() is true only inside the active window, so the focus checks would fail without
        // this. If the wait below fails, the fatal assertion in SetUp keeps the test body from
        // running.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The control receives the settings here, so a test that needs another format changes fs
    // before calling this.
    TYxWendrixit* make(TEditorType kind, TButtonType button = tbtNone) {
        auto* control = new TYxWendrixit(&window, &fs);
        control->setGeometry(10, 10, 200, 24);
        control->SetButtonType(button);
        control->SetEditorType(kind);
        control->show();
        return control;
    }
    // The separator keeps section borders and empty values visible: 28, 02 and 2023 give
    // "28|02|2023".
    QString values(TYxWendrixit* c) {
        QStringList list;
        for (int i = 0; i < c->Sections()->Count(); ++i)
            list.append(c->Sections()->Getsection(i)->Value());
        return list.join(QLatin1Char('|'));
    }
    // Declared before window and therefore destroyed after it, so the settings outlive the
    // controls that were given their address.
    TPlugFormatSettings fs = dayMonthYear();
    QWidget window;
    // Owned by window through the Qt parent; set in SetUp.
    QLineEdit* other;
};

TEST_F(ControlFixture, ArrowsMoveBetweenPartsAndWrapAround) {
    TYxWendrixit* date = make(tetShortDate);
    date->SetText("12/05/2024");
    const auto& editors = date->Editors();
    ASSERT_EQ(editors.size(), 3);
    editors[2]->setFocus();
    // Position 4 is the end of "2024", so Right has nowhere to go in this part and wraps from the
    // last editor to the first.
    editors[2]->setCursorPosition(4);
    QTest::keyClick(editors[2], Qt::Key_Right);
    EXPECT_TRUE(editors[0]->hasFocus());
    // The mirror case: at position 0 Left leaves the first part and wraps to the last.
    editors[0]->setCursorPosition(0);
    QTest::keyClick(editors[0], Qt::Key_Left);
    EXPECT_TRUE(editors[2]->hasFocus());
    // With the whole text selected both arrows leave the part.
    editors[1]->setFocus();
    // selectAll() puts the caret at the end, but here it is the full selection that is being
    // tried.
    editors[1]->selectAll();
    QTest::keyClick(editors[1], Qt::Key_Right);
    EXPECT_TRUE(editors[2]->hasFocus());
    // Layout: a four-digit year editor and two-digit parts of twice a "9".
    const int w9 = QFontMetrics(date->font()).horizontalAdvance(QLatin1Char('9'));
    EXPECT_EQ(editors[0]->width(), 2 * w9);
    EXPECT_EQ(editors[2]->width(), 4 * w9);
    EXPECT_EQ(editors[2]->maxLength(), 4);
}

// Stepping the month must keep the date valid, so the day is cut to the length of the new month,
// leap years included.
TEST_F(ControlFixture, SpinStepsWrapAndClampTheDayOfFebruary) {
    TYxWendrixit* date = make(tetShortDate, tbtSpin);
    // The spin pair takes 15 pixels from the room for the sections.
    EXPECT_EQ(date->ClientRect().width(), date->contentsRect().width() - 15);
    date->SetText("31/01/2023");
    // A reference to the control's own list, so editors[1] is looked up afresh each time.
    auto& editors = date->Editors();
    editors[1]->setFocus();
    QTest::keyClick(editors[1], Qt::Key_Up);
    // January 31 stepped to February 2023: the day's maximum falls to 28 and the 31 is cut to it.
    EXPECT_EQ(values(date), "28|02|2023");
    EXPECT_EQ(date->Sections()->Getsection(0)->MaxValue(), 28);
    // The previous step left the maximum at 28, so loading January has to raise it again. Had the
    // day stayed at 28, the next result would read 28 and not 29.
    date->SetText("31/01/2024");
    QTest::keyClick(editors[1], Qt::Key_Up);
    EXPECT_EQ(values(date), "29|02|2024");
    // Month 12 up wraps to 1; 1 down wraps to 12.
    date->SetText("01/12/2024");
    // Day 1 exists in each month, so this checks the wrap without any clamping.
    QTest::keyClick(editors[1], Qt::Key_Up);
    EXPECT_EQ(date->Sections()->Getsection(1)->Value(), "01");
    QTest::keyClick(editors[1], Qt::Key_Down);
    EXPECT_EQ(date->Sections()->Getsection(1)->Value(), "12");
    // Down does not move the caret: the key goes to the control.
    editors[1]->setCursorPosition(1);
    QTest::keyClick(editors[1], Qt::Key_Down);
    EXPECT_EQ(editors[1]->text(), "11");
    // The wheel steps too.
    QWheelEvent wheel(QPointF(5, 5), editors[1]->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // An angle delta of 120 is one notch of a common wheel, and a positive y means up, so 11
    // becomes 12. sendEvent() delivers at once, so no wait is needed before the check.
    QApplication::sendEvent(editors[1], &wheel);
    EXPECT_EQ(editors[1]->text(), "12");
}

TEST_F(ControlFixture, HoldingTheSpinButtonRepeatsOnTheClock) {
    // Time moves only through advance(), which makes the number of repeats exact instead of
    // dependent on the speed of the machine.
    kx2test::FrozenClock clock;
    TYxWendrixit* number = make(tetMM, tbtSpin);
    number->SetText("1");
    number->Editors()[0]->setFocus();
    int presses = 0;
    // The comparison binds tighter than +=, so an up press adds 1 and any other button adds 0.
    number->OnButtonPress = [&](QObject*, TPressedButtons b) { presses += b == pbUpButton; };
    QPoint up = number->UpBtnRect().center();
    QTest::mousePress(number, Qt::LeftButton, {}, up);
    EXPECT_EQ(presses, 0);  // the first step comes from the timer
    // Ten presses in 1000 means one repeat per 100.
    clock.advance(1000);
    EXPECT_EQ(presses, 10);
    QTest::mouseRelease(number, Qt::LeftButton, {}, up);
    // Five more repeats would fit into this time if the release had not stopped the timer.
    clock.advance(500);
    EXPECT_EQ(presses, 10);
    // 1 plus ten steps is 11, still below 12, so no wrap hides a miscount.
    EXPECT_EQ(number->Sections()->Getsection(0)->Value(), "11");
}

TEST_F(ControlFixture, TwelveHourStepsSwitchTheMarker) {
    // Must come before make(), because the sections are built from the format there.
    fs.LongTimeFormat = "hh:nn:ss AMPM";
    TYxWendrixit* time = make(tetLongTime, tbtSpin);
    // The text has no marker, and hour 11 is read as AM.
    time->SetText("11:00:00");
    ASSERT_EQ(values(time), "11|00|00|AM");
    time->Editors()[0]->setFocus();
    QTest::keyClick(time->Editors()[0], Qt::Key_Up);
    // Only the hour has the focus, yet crossing from 11 to 12 passes noon and switches the marker
    // in the fourth section; the step down switches it back.
    EXPECT_EQ(values(time), "12|00|00|PM");
    QTest::keyClick(time->Editors()[0], Qt::Key_Down);
    EXPECT_EQ(values(time), "11|00|00|AM");
}

TEST_F(ControlFixture, WeekdayFollowsTheDay) {
    // The weekday takes index 0 here, which moves day, month and year to 1, 2 and 3.
    fs.ShortDateFormat = "ddd dd/mm/yyyy";
    TYxWendrixit* date = make(tetShortDate, tbtSpin);
    TYxPlugSections* s = date->Sections();
    ASSERT_EQ(s->Getsection(0)->DataType(), tdtDDD);
    s->Getsection(1)->SetInternalValue("16");
    s->Getsection(2)->SetInternalValue("12");
    s->Getsection(3)->SetInternalValue("2026");
    // The weekday is derived from the three parts set above, with the day as the section that
    // changed: 16 December 2026 is a Wednesday. Stepping the day to 17 then gives Thursday.
    date->ValidateAndSynchronize(1);
    EXPECT_EQ(s->Getsection(0)->Value(), "Wed");
    date->Editors()[1]->setFocus();
    QTest::keyClick(date->Editors()[1], Qt::Key_Up);
    EXPECT_EQ(date->Sections()->Getsection(0)->Value(), "Thu");
}

// The item index of the section is the state of the box, 0 for off and 1 for on; a click and the
// space key both flip it.
TEST_F(ControlFixture, CheckSectionTogglesByMouseAndSpace) {
    TYxWendrixit* check = make(tetCheckBox);
    TYxPlugSection* s = check->Sections()->Getsection(0);
    EXPECT_EQ(s->ItemIndex(), 0);
    QTest::mouseClick(check->Editors()[0], Qt::LeftButton);
    EXPECT_EQ(s->ItemIndex(), 1);
    QTest::keyClick(check->Editors()[0], Qt::Key_Space);
    EXPECT_EQ(s->ItemIndex(), 0);
}

// Enter in a memo section types a line break; a single-line section leaves Enter
// to the control and its text unchanged.
TEST_F(ControlFixture, EnterBreaksTheLineOnlyInAMultiLineSection) {
    // Both kinds get the same keys, so any difference in the result comes from the kind of
    // section.
    const struct {
        TEditorType kind;
        bool multiline;
        const char* value;
    } cases[] = {
        {tetMemo, true, "ab\r\ncd"},
        {tetSimple, false, "abcd"},
    };
    for (const auto& c : cases) {
        TYxWendrixit* control = make(c.kind);
        // value(0) gives nullptr for an empty list, where operator[] would be out of range, so the
        // assertion below can report it.
        TYxAlignedEdit* editor = control->Editors().value(0);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->Multiline(), c.multiline);
        EXPECT_EQ(bool(editor->alignment() & Qt::AlignTop), c.multiline);
        editor->setFocus();
        QTest::keyClicks(editor, "ab");
        // Return falls between the two strings, so the text shows whether a break went in:
        // "ab\r\ncd" against "abcd".
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, "cd");
        EXPECT_EQ(editor->text(), QString::fromLatin1(c.value))
            << c.multiline;
        // Both controls have the same place in the window, so the first goes before the next is
        // made.
        delete control;
    }
}

TEST_F(ControlFixture, DisablingGreysEditorsAndEnablingRestores) {
    TYxWendrixit* date = make(tetShortDate);
    // The section has a colour of its own, so the test can tell that enabling restores that colour
    // and not just the control's default.
    date->Sections()->Getsection(0)->SetColor(rt::clYellow);
    date->setEnabled(false);
    QColor base = date->Editors()[0]->palette().color(QPalette::Base);
    EXPECT_EQ(base, rt::toQColor(rt::cl3DLight));
    date->setEnabled(true);
    EXPECT_EQ(date->Editors()[0]->palette().color(QPalette::Base), rt::toQColor(rt::clYellow));
}

// Typing in a cell editor of a grid goes through the validation.
struct GridHostFixture : ControlFixture {
    void SetUp() override {
        // The window is already visible after the base SetUp, so the grid added to it needs its
        // own show().
        ControlFixture::SetUp();
        grid = new rt::TTreeGrid(&window);
        grid->setGeometry(0, 0, 400, 190);
        grid->show();
    }
    TYxWendrixit* cellEditor(TEditorType kind) {
        // The viewport as parent is what makes this a cell editor. The grid itself is not asked to
        // edit a cell.
        auto* control = new TYxWendrixit(grid->viewport(), &fs);
        control->setGeometry(0, 20, 150, 22);
        control->SetEditorType(kind);
        control->show();
        control->Editors()[0]->setFocus();
        return control;
    }
    rt::TTreeGrid* grid;
};

TEST_F(GridHostFixture, NamesCompleteFromLettersAndDigits) {
    TYxWendrixit* month = cellEditor(tetMMM);
    TYxAlignedEdit* editor = month->Editors()[0];
    TYxPlugSection* s = month->Sections()->Getsection(0);
    // With everything selected the next key replaces the whole text instead of adding to it.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_F, Qt::NoModifier);
    EXPECT_EQ(editor->text(), "Feb");
    // The completed tail stays selected, so the next key would overwrite the guess while the typed
    // letter stays.
    EXPECT_EQ(editor->selectedText(), "eb");
    EXPECT_EQ(s->ItemIndex(), 2);
    editor->selectAll();
    // A digit picks the month by number, so 3 gives "Mar", and the item index counts months from
    // 1.
    QTest::keyClick(editor, Qt::Key_3);
    EXPECT_EQ(editor->text(), "Mar");
    EXPECT_EQ(s->ItemIndex(), 3);
    editor->selectAll();
    // No month starts with this letter: the key is dropped, and both the text and the index keep
    // their values.
    QTest::keyClick(editor, Qt::Key_X);
    EXPECT_EQ(editor->text(), "Mar");
    EXPECT_EQ(s->ItemIndex(), 3);
}

TEST_F(GridHostFixture, DigitsCommitOnlyInsideTheRange) {
    TYxWendrixit* day = cellEditor(tetDD);
    TYxAlignedEdit* editor = day->Editors()[0];
    TYxPlugSection* s = day->Sections()->Getsection(0);
    int keys = 0;
    // Counts each character that reaches the grid's handler, committed or not; the two entries of
    // two digits make 4.
    grid->OnTarbCellKeyPress = [&](QChar&, int) { ++keys; };
    editor->selectAll();
    QTest::keyClicks(editor, "14");
    EXPECT_EQ(s->ItemIndex(), 14);
    editor->selectAll();
    // The 3 is committed as it is typed; with the 9 the number would be 39, beyond the days of a
    // month, so the index stays at 3.
    QTest::keyClicks(editor, "39");
    EXPECT_EQ(s->ItemIndex(), 3);     // "39" is not committed
    EXPECT_EQ(editor->text(), "39");  // but still typed
    EXPECT_EQ(keys, 4);
    // A typed two-digit year is stored in the years the part validates to.
    TYxWendrixit* year = cellEditor(tetYY);
    year->Editors()[0]->selectAll();
    QTest::keyClicks(year->Editors()[0], "24");
    EXPECT_EQ(year->Sections()->Getsection(0)->ItemIndex(), 2024);
}

TEST_F(ControlFixture, DropDownFollowsKeysAndRestoresOnEsc) {
    TYxWendrixit* list = make(tetDropDown, tbtDropDown);
    TYxPlugSection* s = list->Sections()->Getsection(0);
    for (const char* t : {"Red", "Green", "Blue"})
        s->GetItems()->AddNode(QString::fromLatin1(t));
    // Selects "Red" before the list opens; this is the value Esc must bring back.
    s->SetInternalIndex(0);
    TYxAlignedEdit* editor = list->Editors()[0];
    editor->setFocus();
    // Alt+Down opens the list. The focus stays in the editor, so the following keys are sent
    // there.
    QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(list->DropdownVisible());
    EXPECT_EQ(list->DropdownCtl()->RowCount(), 3);
    // With the list open, Down moves in the list and writes the section at once, before anything
    // is accepted.
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(s->Value(), "Green");
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(s->Value(), "Blue");
    // Two steps were taken, so getting "Red" shows that Esc returns to the value at opening and
    // not to the step before.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(list->DropdownVisible());
    EXPECT_EQ(s->Value(), "Red");
    QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(editor, Qt::Key_Down);
    // Enter keeps the value reached: from "Red" one step down is "Green".
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(s->Value(), "Green");
    // A close-up handler that refuses restores the value.
    list->OnCloseUp = [](QObject*, TYxPlugSection*, TPopupTree*, bool& accept) { accept = false; };
    QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
    // The list opens at "Green" and this moves it to "Blue", so "Green" at the end comes from the
    // refusal alone.
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(s->Value(), "Green");
}

TEST_F(ControlFixture, ClickElsewhereClosesTheListWithoutPressingThere) {
    TYxWendrixit* list = make(tetDropDown, tbtDropDown);
    TYxPlugSection* s = list->Sections()->Getsection(0);
    for (int i = 0; i < 20; ++i)
        s->GetItems()->AddNode(QString::number(i));
    s->SetInternalIndex(0);
    list->Editors()[0]->setFocus();
    QTest::mouseClick(list, Qt::LeftButton, {}, list->BtnRect().center());
    ASSERT_TRUE(list->DropdownVisible());
    TPopupTree* popup = list->DropdownCtl();
    // Twenty items without fitting show eight rows.
    EXPECT_EQ(popup->VisibleRowCount(), 8);
    // Moves off the first item, so the "0" expected after the close can only be a restored value.
    QTest::keyClick(list->Editors()[0], Qt::Key_Down);
    EXPECT_EQ(s->Value(), "1");
    auto* button = new QPushButton("Go", &window);
    // The control ends at x = 209, so the button lies outside it.
    button->move(250, 200);
    button->show();
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
    // The press closes the list without accepting, and it is used up in doing so: the button gets
    // the focus but no click.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(list->DropdownVisible());
    EXPECT_EQ(s->Value(), "0");
    // The focus may arrive only after further events have run, hence the wait. The press count is
    // read afterwards, so a late click would be caught too.
    EXPECT_TRUE(kx2test::waitUntil([&] { return button->hasFocus(); }));
    EXPECT_EQ(pressed, 0);
}

TEST_F(ControlFixture, DayListOffersTheDaysOfTheMonth) {
    TYxWendrixit* date = make(tetShortDate, tbtDropDown);
    // February of a leap year, so the list of days must have 29 rows.
    date->SetText("10/02/2024");
    date->Editors()[0]->setFocus();
    date->DropDown();
    ASSERT_TRUE(date->DropdownVisible());
    EXPECT_EQ(date->DropdownCtl()->RowCount(), 29);
    date->CloseUp(false);
    // A control destroyed with its list open takes the list along.
    date->DropDown();
    // A QPointer becomes null when its object is deleted, so it can be tested after the control is
    // gone.
    QPointer<TPopupTree> popup = date->DropdownCtl();
    delete date;
    EXPECT_TRUE(popup.isNull());
    // A mouse filter is present while a list is open. This press would run into one left behind by
    // the deleted control.
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(5, 5));
}

TEST_F(ControlFixture, CheckListStatesGreyParentsAndExcludeRadios) {
    TYxWendrixit* list = make(tetDropDownCheckList, tbtDropDown);
    TYxPlugSection* s = list->Sections()->Getsection(0);
    TFlyNodes* parent = s->GetItems()->AddNode("All");
    // State 1 is a box that is off, so the whole group starts unchecked.
    parent->SetStateIndex(1);
    parent->AddNode("A")->SetStateIndex(1);
    parent->AddNode("B")->SetStateIndex(1);
    TFlyNodes* radios = s->GetItems()->AddNode("Mode");
    radios->AddNode("X");
    radios->AddNode("Y");
    list->Editors()[0]->setFocus();
    list->DropDown();
    TPopupTree* popup = list->DropdownCtl();
    ASSERT_NE(popup, nullptr);
    // The list holds a copy of the items, so the states are read from its own nodes and not from
    // parent above.
    TFlyNodes* all = popup->Nodes()->GetNode(0);
    // Only A is on now while B is off, so the parent turns to the mixed state 3. With B on as well
    // it becomes 2.
    popup->Toggle(all->GetNode(0));
    EXPECT_EQ(all->GetStateIndex(), 3);
    popup->Toggle(all->GetNode(1));
    EXPECT_EQ(all->GetStateIndex(), 2);
    // The value already follows while the list is still open.
    EXPECT_EQ(s->Value(), "All,All.A,All.B");
    // Opening made every node a box; radio buttons are set by the host afterwards.
    TFlyNodes* mode = popup->Nodes()->GetNode(1);
    popup->ChangeState(mode, 0);
    popup->ChangeState(mode->GetNode(0), 4);
    popup->ChangeState(mode->GetNode(1), 5);
    // X starts as chosen (4) and Y as not chosen (5). Toggling Y swaps the two, as one radio node
    // excludes its siblings.
    popup->Toggle(mode->GetNode(1));
    EXPECT_EQ(mode->GetNode(1)->GetStateIndex(), 4);
    EXPECT_EQ(mode->GetNode(0)->GetStateIndex(), 5);
    list->CloseUp(true);
    // Y is chosen, yet neither it nor "Mode" appears in the text, which lists the checked boxes
    // alone.
    EXPECT_EQ(list->GetText(), "All,All.A,All.B");
}

QRgb px(const QImage& image, int x, int y) {
    // QImage::pixel() returns alpha in the top byte; the mask drops it so that results compare
    // with plain 0xRRGGBB values.
    return image.pixel(x, y) & 0xFFFFFF;
}

// Draws section 0 on a white ground. With useText the content comes from the text argument;
// without it the section's own value or index is drawn and callers pass an empty string. An
// exception from the drawing passes through to the caller.
QImage paintSection(TYxPlugSections& sections, const QString& text, QSize size, bool useText,
                    bool enabled = true) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TYxPlugSections::DrawOptions o;
    o.useText = useText;
    o.enabled = enabled;
    painter.setBrush(Qt::white);
    sections.DrawEditorImage(painter, text, image.rect(), 0, o);
    return image;
}

TEST(Painting, CheckCellsByTextAndByIndex) {
    TYxPlugSections sections;
    sections.RebuildEditors(tetCheckBox);
    // As text, "1" is on, "2" is grey and "0" is off; the three images must differ from one
    // another.
    QImage on = paintSection(sections, "1", {40, 20}, true);
    QImage grey = paintSection(sections, "2", {40, 20}, true);
    QImage off = paintSection(sections, "0", {40, 20}, true);
    on.save("plug_check_on.png");
    EXPECT_NE(on, off);
    EXPECT_NE(grey, off);
    EXPECT_NE(grey, on);
    // With standard drawing this marker text looks the same as an unchecked box; the owner-drawn
    // case further down shows it in silver.
    EXPECT_EQ(paintSection(sections, "_FLYCBXDISABLE", {40, 20}, true), off);

    // Owner-drawn: a 17-pixel box shrinks to 11 inside its frame; the tick polygons are
    // drawn in the tick colour only when the index is 1.
    TYxPlugSection* s = sections.Getsection(0);
    s->SetCustomDrawOn(true);
    s->SetTickColor(rt::clRed);
    s->SetColor(rt::clWhite);
    s->SetInternalIndex(1);
    QImage ticked = paintSection(sections, QString(), {40, 20}, false);
    ticked.save("plug_check_custom.png");
    // Cell 40x20, r = 38x18 at (1,1); box side 17 at (11,1); inner 15 at (12,2), then
    // shrunk by 2 to 11 at (14,4); tick polygon from (L+4, T+6).
    EXPECT_EQ(px(ticked, 11, 1), 0x000000u);  // box frame in the border colour
    // The point is (18, 10), the first corner of the tick; the next check takes (22, 6) further
    // along it.
    EXPECT_EQ(px(ticked, 14 + 4, 4 + 6), 0xFF0000u);
    EXPECT_EQ(px(ticked, 14 + 8, 4 + 2), 0xFF0000u);
    s->SetInternalIndex(0);
    QImage plain = paintSection(sections, QString(), {40, 20}, false);
    // The same point as before is background now, since index 0 draws no tick.
    EXPECT_EQ(px(plain, 14 + 4, 4 + 6), 0xFFFFFFu);
    QImage disabled = paintSection(sections, "_FLYCBXDISABLE", {40, 20}, true);
    EXPECT_EQ(px(disabled, 20, 10), 0xC0C0C0u);
}

TEST(Painting, OwnerDrawnButtonWidthsAndImages) {
    TYxPlugSections sections;
    sections.RebuildEditors(tetButton);
    TYxPlugSection* s = sections.Getsection(0);
    s->SetCustomDrawOn(true);
    s->SetBorderColor(rt::clBlue);
    s->SetColor(rt::clYellow);
    QImage wide = paintSection(sections, "Now", {200, 20}, true);
    wide.save("plug_button.png");
    // The button is 60 pixels wide and centred: r is 198 wide from x = 1.
    int left = -1, right = -1;
    // Row 10 runs through the middle of the button, so its first and last blue pixels are the two
    // side borders.
    for (int x = 0; x < 200; ++x)
        if (px(wide, x, 10) == 0x0000FFu) {
            if (left < 0)
                left = x;
            right = x;
        }
    // (198 - 60) / 2 is 69, so the border starts at x = 70 and, being 60 wide, ends at 129.
    EXPECT_EQ(left, 1 + (198 - 60) / 2);
    EXPECT_EQ(right - left + 1, 60);
    QImage narrow = paintSection(sections, "Now", {32, 20}, true);
    // A cell 32 wide leaves 30 pixels, less than the usual 60, so the button starts at x = 1
    // instead of being centred.
    EXPECT_EQ(px(narrow, 1, 10), 0x0000FFu);  // the whole 30-pixel cell

    s->SetBtnImageType(oiCancel);
    s->SetDisableColor(rt::clSilver);
    QImage off = paintSection(sections, "Cancel", {200, 20}, true, false);
    off.save("plug_button_disabled.png");
    // The position of the image is not fixed here; it is enough that both the grey of the cross
    // and the disabled colour occur somewhere.
    bool greyCross = false, silver = false;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 20; ++y) {
            greyCross = greyCross || px(off, x, y) == 0x808080u;
            silver = silver || px(off, x, y) == 0xC0C0C0u;
        }
    EXPECT_TRUE(greyCross);
    EXPECT_TRUE(silver);
}

TEST(Painting, ColourSwatchAndBadColourText) {
    TYxPlugSections sections;
    sections.RebuildEditors(tetColor);
    TYxPlugSection* s = sections.Getsection(0);
    // The colour is stored by name and drawn from the section, as useText is false below.
    s->StoreValue("clRed");
    QImage red = paintSection(sections, QString(), {120, 20}, false);
    red.save("plug_colour.png");
    EXPECT_EQ(px(red, 10, 10), 0xFF0000u);
    // Drawing the section directly lets the conversion error out; the column below has to catch it
    // for itself.
    EXPECT_THROW(paintSection(sections, "notacolour", {120, 20}, true), rt::EConvertError);
    // In a grid column the bad text stops only that cell's paint.
    TPlugColumn column(tetColor);
    // The image stays unfilled, because no pixel of it is read.
    QImage image(120, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    rt::TTreeGridCell cell;
    cell.rect = image.rect();
    cell.text = "notacolour";
    EXPECT_NO_THROW(column.PaintCell(painter, cell));
}

// A node model with one text per column.
class GridNode : public rt::TTreeGridNode {
public:
    // Does not own the parent; ownership runs downwards through children. The root keeps nullptr
    // here, which ends a walk upwards.
    GridNode* parent = nullptr;
    QStringList texts;
    std::vector<std::unique_ptr<GridNode>> children;
    rt::TTreeGridNode* NodeParent() const override { return parent; }
    int NodeCount() const override { return int(children.size()); }
    rt::TTreeGridNode* NodeChild(int i) const override { return children[size_t(i)].get(); }
    QString NodeText(int col) const override { return texts.value(col); }
    // Unlike value() above, operator[] needs an existing column, so a node must hold a text for
    // each column that can be edited.
    void SetNodeText(int col, const QString& text) override { texts[col] = text; }
};

TEST_F(ControlFixture, GridColumnsPaintAndEditThroughSections) {
    // Declared before the grid, so the nodes are still there when the grid is destroyed.
    GridNode root;
    for (int i = 0; i < 3; ++i) {
        auto node = std::make_unique<GridNode>();
        node->parent = &root;
        // One text for each of the four columns: a caption, a check state, nothing for the button
        // and a month.
        node->texts = {QStringLiteral("order %1").arg(i), "0", "", "05"};
        root.children.push_back(std::move(node));
    }
    // Lives on the stack although it has a parent. It is destroyed before window and removes
    // itself from the parent, so it is not deleted twice.
    rt::TTreeGrid grid(&window);
    grid.setGeometry(0, 0, 400, 150);
    grid.SetColCount(4);
    grid.SetRootNode(&root);
    auto check = SetPlugColumn(&grid, 1, tetCheckBox);
    check->Sections()->Getsection(0)->SetCustomDrawOn(true);
    check->Sections()->Getsection(0)->SetTickColor(rt::clRed);
    auto button = SetPlugColumn(&grid, 2, tetButton);
    button->ButtonCaption = "Now";
    button->Sections()->Getsection(0)->SetCustomDrawOn(true);
    button->Sections()->Getsection(0)->SetBtnImageType(oiChange);
    int clicked = -1;
    button->OnButtonClick = [&](QObject*, int col, int row, TPressedButtons b) {
        if (b == pbSectionButton)
            clicked = col * 100 + row;
    };
    auto month = SetPlugColumn(&grid, 3, tetMM);
    month->ButtonType = tbtSpin;
    grid.show();
    QImage image = grid.renderToImage();
    image.save("plug_grid.png");

    // A press on a check cell toggles it at once and writes the node back.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(1, 2).center());
    ASSERT_TRUE(grid.Editing());
    // The node's text is checked only after the edit has ended with its value accepted.
    grid.EndEdit(true);
    EXPECT_EQ(root.children[1]->texts[1], "1");
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(2, 3).center());
    EXPECT_EQ(clicked, 203);
    // A press on a button cell raises the event but does not open an editor.
    EXPECT_FALSE(grid.Editing());
    // A month cell is edited by a spin plug edit.
    grid.EditCell(3, 1);
    auto* editor = qobject_cast<TYxWendrixit*>(grid.InplaceEditor());
    ASSERT_NE(editor, nullptr);
    // Up steps the month from "05" to "06" with its two digits kept, and Return accepts it and
    // ends the edit.
    QTest::keyClick(editor->Editors()[0], Qt::Key_Up);
    QTest::keyClick(editor->Editors()[0], Qt::Key_Return);
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ(root.children[0]->texts[3], "06");
}

}  // namespace

TEST_F(ControlFixture, AnUpdateBracketHoldsBackChangeReportsUntilItsEnd) {
    TYxWendrixit* control = make(tetCustom);
    control->Sections()->AddSection();
    // The single editor for the single section is the starting point for the counts below.
    ASSERT_EQ(control->Editors().size(), 1);
    int reports = 0;
    control->OnValueChanged = [&](QObject*, TYxPlugSection*) { ++reports; };

    control->Sections()->BeginUpdate();
    // Brackets nest: two begins need two ends, and the inner end only closes its own level.
    control->Sections()->BeginUpdate();
    control->Sections()->AddSection();
    control->Sections()->AddSection();
    control->Sections()->Getsection(0)->SetInternalValue("7");
    control->Sections()->EndUpdate();
    EXPECT_EQ(control->Editors().size(), 1);  // the inner end reports nothing
    EXPECT_EQ(reports, 0);
    control->Sections()->EndUpdate();
    // One section from before plus the two added inside the bracket make three editors.
    EXPECT_EQ(control->Editors().size(), 3);  // the outer end rebuilds once

    // The outer end may have raised reports of its own, so the count restarts before the single
    // change below.
    reports = 0;
    control->Sections()->Getsection(1)->SetInternalValue("9");  // outside a bracket: at once
    EXPECT_EQ(reports, 1);
}

