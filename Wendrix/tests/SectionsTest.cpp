#include "PlugSections.h"
#include "Wendrixit.h"
#include "zubPlug.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

struct Kind {
    TYxDataType kind;
    QString name;
};

TEST(Plug, ImagesAreOneInstanceWithEnabledAndDisabledPictures) {
    TZubPlug* plug = GetInstanse();
    EXPECT_EQ(plug, GetInstanse());
    EXPECT_EQ(plug, MyZubPlug);
    EXPECT_EQ(plug->GetImage(oiNull, true), nullptr);
    const QPixmap* cancel = plug->GetImage(oiCancel, true);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->size(), QSize(17, 17));
    const QPixmap* greyPencil = plug->GetImage(oiChange, false);
    ASSERT_NE(greyPencil, nullptr);
    EXPECT_EQ(greyPencil->size(), QSize(16, 16));
    // The disabled pencil is grey on white; the enabled one is not grey.
    QImage grey = greyPencil->toImage();
    QImage colour = plug->GetImage(oiChange, true)->toImage();
    EXPECT_EQ(grey.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(grey.pixel(8, 8) & 0xFFFFFF, 0x808080u);
    EXPECT_NE(colour.pixel(8, 8) & 0xFFFFFF, 0x808080u);
}

TEST(Sections, ValidateSetsRangeLengthAndAlignmentByKind) {
    struct Row {
        TYxDataType kind;
        int min, max, maxLength;
        TAlignment alignment;
    };
    const Row rows[] = {
        {tdtD, 1, 31, 2, taRightJustify},      {tdtDDD, 1, 7, 0, taCenter},
        {tdtM, 1, 12, 0, taRightJustify},      {tdtMMM, 1, 12, 2, taCenter},
        {tdtMMMM, 1, 12, 0, taCenter},         {tdtYY, 2000, 2099, 2, taRightJustify},
        {tdtYYYY, 1, 9999, 4, taRightJustify}, {tdt24HH, 0, 23, 2, taRightJustify},
        {tdt12H, 1, 12, 2, taRightJustify},    {tdtNN, 0, 59, 2, taRightJustify},
        {tdtCheck, 0, 1, 0, taCenter},         {tdtAMPM, 0, 1, 0, taCenter},
    };
    for (const Row& row : rows) {
        TYxPlugSections sections;
        TYxPlugSection* s = sections.AddSection();
        s->SetType(row.kind);
        SCOPED_TRACE(int(row.kind));
        EXPECT_EQ(s->MinValue(), row.min);
        EXPECT_EQ(s->MaxValue(), row.max);
        EXPECT_EQ(s->MaxLength(), row.maxLength);
        EXPECT_EQ(s->Alignment(), row.alignment);
        EXPECT_EQ(s->ItemIndex(), row.min);  // -1 was outside the range
    }
    // A list keeps an index outside its range.
    TYxPlugSections sections;
    TYxPlugSection* list = sections.AddSection();
    list->SetType(tdtROList);
    EXPECT_EQ(list->ItemIndex(), -1);
}

TEST(Sections, IndexValueAndItemTreeStayConsistent) {
    TYxPlugSections sections;
    TYxPlugSection* list = sections.AddSection();
    list->SetType(tdtString);
    for (const char* t : {"A", "B", "C"})
        list->GetItems()->AddNode(QString::fromLatin1(t));
    list->StoreRange(0, 2);
    list->SetInternalIndex(2);
    EXPECT_EQ(list->Value(), "C");
    EXPECT_EQ(list->SelectedNode(), list->GetItems()->GetNode(2));
    list->SetInternalValue("B");
    EXPECT_EQ(list->ItemIndex(), 1);

    TYxPlugSection* month = sections.AddSection();
    month->SetType(tdtMM);
    month->SetInternalIndex(13);
    EXPECT_EQ(month->ItemIndex(), 1);
    month->SetInternalValue("7");
    EXPECT_EQ(month->ItemIndex(), 7);
    EXPECT_EQ(month->Value(), "7");
    EXPECT_THROW(month->SetInternalValue("x"), rt::EConvertError);
    EXPECT_EQ(month->Value(), "7");

    TYxPlugSection* name = sections.AddSection();
    name->SetType(tdtMMM);
    name->SetInternalValue("7");
    EXPECT_EQ(name->Value(), "7");
    EXPECT_EQ(name->ItemIndex(), 1);

    EXPECT_EQ(month->GetColWidth(3), 75);
    month->SetColWidth(2, 120);
    EXPECT_EQ(month->ColWidthsList().size(), 1);  // one drop-down column
    month->SetDropDownColCount(3);
    EXPECT_EQ(month->ColWidthsList(), (QList<int>{75, 75, 120}));
    EXPECT_EQ(sections.Getsection(3), nullptr);
}

TEST(Sections, AssignCopiesTheRangeStraight) {
    TYxPlugSections sections;
    TYxPlugSection* from = sections.AddSection();
    from->SetMinValue(-5);
    from->SetMaxValue(40);
    from->SetInternalValue("12");
    from->SetTickColor(rt::clRed);
    TYxPlugSection* to = sections.AddSection();
    to->StoreRange(10, 0);  // a receiver whose own range is upside down
    to->Assign(from);
    EXPECT_EQ(to->MinValue(), -5);
    EXPECT_EQ(to->MaxValue(), 40);
    EXPECT_EQ(to->Value(), "12");
    EXPECT_EQ(to->ItemIndex(), 12);
    EXPECT_NE(to->TickColor(), rt::clRed);  // not copied
}

TEST(Sections, ItemTreeStreamsThroughTheRecordWriterAndReader) {
    TYxPlugSections sections;
    TYxPlugSection* s = sections.AddSection();
    s->SetType(tdtROList);
    TFlyNodes* asia = s->GetItems()->AddNode("Asia");
    asia->AddNode("HK")->SetStateIndex(2);
    asia->AddNode("SG")->SetImageIndex(3);
    s->GetItems()->AddNode("Europe")->SetCells({"EU", "x"});
    s->SetInternalValue("Asia.SG");
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    s->WriteData(buffer);
    TYxPlugSection* copy = sections.AddSection();
    copy->SetType(tdtROList);
    copy->SetInternalValue("Asia.SG");
    buffer.seek(0);
    copy->ReadData(buffer);
    TFlyNodes* items = copy->GetItems();
    ASSERT_EQ(items->TotalCount(), 4);
    EXPECT_EQ(items->GetNode(0)->GetNode(0)->GetStateIndex(), 2);
    EXPECT_EQ(items->GetNode(0)->GetNode(1)->ImageIndex(), 3);
    EXPECT_EQ(items->GetNode(1)->Cells(), (QStringList{"EU", "x"}));
    // Reading selects the node of the value and sets the list's range.
    EXPECT_EQ(copy->SelectedNode(), items->GetNode(0)->GetNode(1));
    EXPECT_EQ(copy->ItemIndex(), 2);
    EXPECT_EQ(copy->MaxValue(), 4);
    // A broken stream still leaves the section consistent, and the error reaches the caller.
    QBuffer broken;
    broken.setData(QByteArray("\x05garbage", 8));
    broken.open(QIODevice::ReadOnly);
    EXPECT_ANY_THROW(copy->ReadData(broken));
}

// Scanning date and time formats into sections.
struct ScanCase {
    QString format;
    bool monthAsName, single;
    QList<QPair<TYxDataType, QString>> expected;  // kind and right separator
};

TEST(Sections, ScanDateTimeStringBuildsSectionsFromFormats) {
    TPlugFormatSettings fs;
    fs.DateSeparator = QLatin1Char('-');
    const ScanCase cases[] = {
        {"dd/mm/yyyy", false, false, {{tdtDD, "-"}, {tdtMM, "-"}, {tdtYYYY, ""}}},
        {"h:nn:ss AMPM", false, false, {{tdt12H, ":"}, {tdtNN, ":"}, {tdtSS, " "}, {tdtAMPM, ""}}},
        {"hh:mm", false, false, {{tdt24HH, ":"}, {tdtNN, ""}}},
        {"hh 'h' nn", false, false, {{tdt24HH, "  "}, {tdtNN, ""}}},
        {"d/M/yyyy", true, false, {{tdtD, "-"}, {tdtMMM, "-"}, {tdtYYYY, ""}}},
        {"ddddd", false, false, {{tdtInteger, ""}}},
        {"hh:nn AMPMx", false, false, {{tdt12HH, ":"}, {tdtNN, " "}, {tdtAMPM, "x"}}},
        {"h", false, true, {{tdt24H, ""}}},
        {"", false, false, {}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        TYxPlugSections sections;
        sections.SetFormatSettings(&fs);
        sections.ScanDateTimeString(c.format, c.monthAsName, c.single);
        ASSERT_EQ(sections.Count(), c.expected.size());
        for (int i = 0; i < sections.Count(); ++i) {
            EXPECT_EQ(sections.Getsection(i)->DataType(), c.expected[i].first) << i;
            EXPECT_EQ(sections.Getsection(i)->RightSeparator(), c.expected[i].second) << i;
        }
    }
    // The AMPM marker takes the settings' designators.
    TYxPlugSections sections;
    fs.TimeAMString = "am";
    sections.SetFormatSettings(&fs);
    sections.ScanDateTimeString("h:nn AMPM", false, false);
    EXPECT_EQ(sections.Getsection(2)->GetItems()->GetNode(0)->GetText(), "am");
}

TEST(Sections, EditorKindsBuildTheirLayouts) {
    TPlugFormatSettings fs;
    fs.DecimalSeparator = QLatin1Char(',');
    fs.CurrencyDecimals = 2;
    TYxWendrixit control(nullptr, &fs);
    control.SetEditorType(tetIPAddress);
    TYxPlugSections* s = control.Sections();
    ASSERT_EQ(s->Count(), 4);
    EXPECT_EQ(control.Spacing(), 8);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s->Getsection(i)->MinValue(), 1);
        EXPECT_EQ(s->Getsection(i)->MaxValue(), 255);
        EXPECT_EQ(s->Getsection(i)->LeftSeparator(), i ? "." : "");
    }
    control.SetEditorType(tetCurrency);
    ASSERT_EQ(s->Count(), 2);
    EXPECT_EQ(s->Getsection(0)->RightSeparator(), ",");
    EXPECT_EQ(s->Getsection(1)->MaxValue(), 99);
    EXPECT_TRUE(control.RightAligned());
    control.SetEditorType(tetNN);
    ASSERT_EQ(s->Count(), 1);
    EXPECT_EQ(s->Getsection(0)->DataType(), tdtNN);
    EXPECT_FALSE(control.RightAligned());
    control.SetEditorType(tetPassword);
    EXPECT_EQ(s->Getsection(0)->PasswordChar(), QLatin1Char('*'));
    // A section added by hand turns the control into a hand-made layout, which keeps it.
    TYxPlugSection* extra = s->AddSection();
    EXPECT_EQ(control.EditorType(), tetCustom);
    EXPECT_EQ(extra->Color(), control.Color());
    EXPECT_EQ(extra->ItemIndex(), -1);
    control.SetEditorType(tetCustom);
    EXPECT_EQ(s->Count(), 2);
}

struct TextCase {
    TEditorType kind;
    QString text;
    QStringList values;  // per section, after SetText
};

TEST(Sections, SetTextDistributesByKindAndGetTextJoins) {
    TPlugFormatSettings fs;
    fs.ShortDateFormat = "dd/mm/yyyy";
    fs.LongTimeFormat = "h:nn:ss AMPM";
    const TextCase cases[] = {
        {tetInteger, "007", {"7"}},
        {tetPercent, "15%", {"15"}},
        {tetColor, "$000000FF", {"clRed"}},
        {tetShortDate, "12/05/2024", {"12", "05", "2024"}},
        {tetLongTime, "12:30:00", {"12", "30", "00", "PM"}},
        {tetLongTime, "00:15:00", {"12", "15", "00", "AM"}},
        {tetSimple, "free text", {"free text"}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TYxWendrixit control(nullptr, &fs);
        control.SetEditorType(c.kind);
        control.SetText(c.text);
        ASSERT_EQ(control.Sections()->Count(), c.values.size());
        for (int i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(control.Sections()->Getsection(i)->Value(), c.values[i]) << i;
    }
    TYxWendrixit yesNo(nullptr, &fs);
    yesNo.SetEditorType(tetYesNo);
    yesNo.SetText("Yes");
    EXPECT_EQ(yesNo.Sections()->Getsection(0)->Value(), "Yes");
    yesNo.SetText("yes");
    EXPECT_EQ(yesNo.Sections()->Getsection(0)->Value(), "No");

    TYxWendrixit date(nullptr, &fs);
    date.SetEditorType(tetShortDate);
    date.SetText("12/05/2024");
    EXPECT_EQ(date.GetText(), "12/05/2024");

    // Address texts, dotted or as one number; a fifth part fails after the first four.
    TYxPlugSections ip;
    ip.RebuildEditors(tetIPAddress);
    ip.SetText("10.0.0.1");
    EXPECT_EQ(ip.GetText(), "10.0.0.1");
    ip.SetText("67354792");
    EXPECT_EQ(ip.GetText(), "192.168.4.3");
    EXPECT_ANY_THROW(ip.SetText("1.2.3.4.5"));
    EXPECT_EQ(ip.GetText(), "1.2.3.4");

    // Hand-made layouts scan by separators.
    TYxPlugSections custom;
    custom.SetEditorType(tetCustom);
    TYxPlugSection* a = custom.AddSection();
    a->SetType(tdtString);
    a->SetRSeparator("-");
    custom.AddSection()->SetType(tdtString);
    custom.SetText("ab-cd");
    EXPECT_EQ(custom.Getsection(0)->Value(), "ab");
    EXPECT_EQ(custom.Getsection(1)->Value(), "cd");
    TYxPlugSections number;
    number.SetEditorType(tetCustom);
    number.AddSection()->SetMinValue(-10);
    const QString minus = "-5";
    number.SetText(minus);
    EXPECT_EQ(number.Getsection(0)->Value(), "-5");

    // A general date also sets its time sections from the text.
    TYxWendrixit general(nullptr, &fs);
    general.SetEditorType(tetGeneralDate);
    general.SetText("12/05/2024 3:04:05 PM");
    EXPECT_EQ(general.GetText(), "12/05/2024 3:04:05 PM");
}

}  // namespace
