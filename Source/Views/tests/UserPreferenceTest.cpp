// The User Preference dialog offscreen, against a configuration and a user folder of the
// test's own: its registration, the pages it opens on, the Color&Sound and Data Format pages'
// load and save, its commands, and the announcements they make in order.
#include "AlertForm.h"
#include "FormChild.h"
#include "DialogAnswerer.h"
#include "DrawnText.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderBookFrm.h"
#include "OrderBookContainer.h"
#include "Kx2PreferenceLists.h"
#include "Kx2PreferenceWidgets.h"
#include "Kx2UserPreferenceView.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "SoundAlert.h"
#include "UserConfigMgr.h"
#include "zubIni.h"
#include "zubOrderModel.h"

#include "rtFileDialog.h"
#include "rtIniFile.h"
#include "rtSound.h"

#include <QCheckBox>
#include <QDir>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "UserPreferenceFixture.h"

namespace userpreftest {

// --- the dialog ---

// Offered in the Tools menu unless the user holds "NonUserPreference"; nine pages in their
// order; a page index given by a link is selected, one that is not a number is not.
TEST_F(UserPreference, IsRegisteredAndOpensOnTheAskedPage) {
    configure({});
    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByName(QStringLiteral("User Preference"));
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 9);
    EXPECT_EQ(function->GetMenuCaption(), "User Preference");
    EXPECT_TRUE(function->GetIsVisible());
    env.session->grant({"NonUserPreference"});
    EXPECT_FALSE(function->GetIsVisible());

    open();
    QStringList pages;
    for (int i = 0; i < view->pcSetting->count(); ++i)
        pages << view->pcSetting->tabText(i);
    EXPECT_EQ(pages,
              (QStringList{"Color&&Sound", "Order Entries", "Order Book", "Market", "Account",
                           "Data Format", "Message Popup", "Others", "Numeric Hot Key"}));
    EXPECT_TRUE(view->GetIsDialog());
    EXPECT_EQ(view->GetBorderIcons(), 0);
    const struct {
        const char* param;
        int page;
    } cases[] = {{"ActivePageIndex=7", 7}, {"ActivePageIndex=x", 0}, {"ActivePageIndex=4", 4}};
    for (const auto& c : cases) {
        view->pcSetting->setCurrentIndex(0);
        view->SetupParam({QString::fromLatin1(c.param)});
        EXPECT_EQ(view->pcSetting->currentIndex(), c.page) << c.param;
    }
}

// The desk has no risk disclosure box and, like every client without "ExternalPortfolio",
// no external data colours; an i-Mode client holding it gets both rows and a taller dialog.
TEST_F(UserPreference, ModeDecidesTheDisclosureBoxAndTheExternalColours) {
    configure({});
    open();
    EXPECT_TRUE(view->cbPopopAnnounce->isHidden());
    EXPECT_TRUE(view->ColorButton("coExternalColor")->isHidden());
    EXPECT_EQ(view->GetDefaultSize().height(), 726);

    TKx2ApplicationProfile::GetInstance().Mode = 1;
    env.session->grant({"ExternalPortfolio"});
    open();
    EXPECT_FALSE(view->cbPopopAnnounce->isHidden());
    EXPECT_FALSE(view->ColorButton("coMixedColor")->isHidden());
    EXPECT_EQ(view->GetDefaultSize(), QRect(0, 0, 460, 770));
}

// With only "ORDCancel" and "GO", and the work button allowed, the confirmations offered are
// these, in this order.
TEST_F(UserPreference, MessagePopupListsTheConfirmationsTheUserMayUse) {
    configure("disableWorkButton=N\n");
    env.session->grant({"ORDCancel", "GO"});
    open();
    QStringList names;
    for (QCheckBox* box : view->ConfirmationList())
        names << box->objectName();
    EXPECT_EQ(names, (QStringList{"cbplaceConfbox", "cbCompPopupBox", "cbCancelConfBox",
                                  "cbParentCancelConfirm", "cbFAKWarning", "cbBulkCancelWarning",
                                  "cbBODUpdateBox"}));
    EXPECT_FALSE(view->findChild<QCheckBox*>("cbChangeConfBox")->isVisibleTo(view.get()));
}

// The reserved names are refused in any case and folder and the user chooses again; another
// name is written.
TEST_F(UserPreference, ExportRefusesTheSystemFileNames) {
    configure({}, "[Preference]\nColor=DefaultColor\n");
    open();
    std::deque<QString> choices = {env.dir.filePath("out/globalprofile.INI"),
                                   env.dir.filePath("ZUBPROFILE.ini"),
                                   env.dir.filePath("GlobalProfile2.ini")};
    QStringList offered;
    rt::SaveDialogHook previous = rt::setSaveDialogHook([&](const rt::SaveDialogRequest& r) {
        offered << r.fileName;
        QString next = choices.front();
        choices.pop_front();
        return next;
    });
    kx2test::DialogAnswerer answers({rt::mrOk, rt::mrOk});
    QTest::mouseClick(view->btnExportPreference, Qt::LeftButton);
    rt::setSaveDialogHook(previous);

    EXPECT_EQ(offered.size(), 3);
    EXPECT_EQ(offered.first(), "PreferenceSettings");
    ASSERT_EQ(answers.count(), 2);
    EXPECT_EQ(answers.requests()[0].text,
              "Can Not save a file name as globalprofile.INI, globalprofile.INI is a system "
              "reserved file.");
    EXPECT_FALSE(QFile::exists(env.dir.filePath("out/globalprofile.INI")));
    EXPECT_TRUE(QFile::exists(env.dir.filePath("GlobalProfile2.ini")));
}

// Reset answered No changes nothing; answered Yes drops the user's file, announces the
// nineteen areas in order, then the colours, and closes without saving.
TEST_F(UserPreference, ResetToDefaultAsksThenDropsTheUserFile) {
    configure({}, "[Preference]\nAmountPrecision=4\n");
    open();
    {
        kx2test::DialogAnswerer answers({rt::mrNo});
        QTest::mouseClick(view->btnResetToDefalut, Qt::LeftButton);
        EXPECT_EQ(answers.lastText(), "Confirm to reset all tab settings to default value?");
    }
    EXPECT_TRUE(QFile::exists(userFile()));
    EXPECT_TRUE(recorder.fired.isEmpty());
    EXPECT_EQ(view->CloseResult(), 0);

    kx2test::DialogAnswerer answers({rt::mrYes});
    QTest::mouseClick(view->btnResetToDefalut, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(userFile()));
    EXPECT_EQ(pref("AmountPrecision"), "2");
    EXPECT_EQ(recorder.fired, (QStringList{"PLCost",
                                           "QtySize",
                                           "CopyPriceDoubleClick",
                                           "Sound",
                                           "ClosePosModel",
                                           "OrderEntryPref",
                                           "MessagePopupPref",
                                           "OBCommPref",
                                           "OBChildOrdPref",
                                           "OBAutoFilterPref",
                                           "CopyPriceStyleChange",
                                           "SpecialBrokerId",
                                           "MktQtyGrpBtn",
                                           "AcctPreference",
                                           "ShowCashClientInMCW",
                                           "MMShowAllMCRecord",
                                           "DataPrecision",
                                           "Flash",
                                           "Font",
                                           "Color"}));
    EXPECT_EQ(view->CloseResult(), rt::mrCancel);
    EXPECT_FALSE(QFile::exists(userFile()));  // nothing saved on the way out
}

// After a reset the price-alert list takes the configured scheme's colours.
TEST_F(UserPreference, ResetRecoloursTheAlertList) {
    configure("color=BlackStyleColor\n", "[Preference]\nColor=DefaultColor\n");
    TAlert_Form alerts;
    Alert_Form = &alerts;
    open();
    kx2test::DialogAnswerer answers({rt::mrYes});
    QTest::mouseClick(view->btnResetToDefalut, Qt::LeftButton);
    Alert_Form = nullptr;
    EXPECT_EQ(alerts.AlertGrid->Color(), rt::TColor(0x00000000));
    EXPECT_EQ(pref("Color"), "BlackStyleColor");
}

// A file that is not an INI, or that carries the administrator's section, is refused and the
// live profile stays; a good file replaces it, the pages reload and every area is announced.
TEST_F(UserPreference, ImportRefusesForeignFilesAndReloadsOnAGoodOne) {
    configure("ViewOnlyPreference=\n", "[Preference]\nAmountPrecision=3\nAmountPrecisionCheck=Y\n");
    open();
    env.dir.write("binary.ini", QByteArray("MZ\0\0\x90", 5));
    env.dir.write("admin.ini",
                  "[Preference]\nAmountPrecision=5\n[CLIENT APP]\nViewOnlyPreference=\n");
    env.dir.write("good.ini", "[Preference]\nAmountPrecision=7\nAmountPrecisionCheck=Y\n");
    std::deque<QString> choices = {env.dir.filePath("binary.ini"), env.dir.filePath("admin.ini"),
                                   env.dir.filePath("good.ini")};
    rt::OpenDialogHook previous = rt::setOpenDialogHook([&](const rt::OpenDialogRequest&) {
        QString next = choices.front();
        choices.pop_front();
        return next;
    });
    kx2test::DialogAnswerer answers({rt::mrOk, rt::mrOk});
    QTest::mouseClick(view->btnImportPreference, Qt::LeftButton);
    QTest::mouseClick(view->btnImportPreference, Qt::LeftButton);
    EXPECT_EQ(answers.count(), 2);
    EXPECT_TRUE(answers.texts()[1].contains("[CLIENT APP]"));
    EXPECT_EQ(fileValue("Preference", "AmountPrecision"), "3");
    EXPECT_TRUE(recorder.fired.isEmpty());

    QTest::mouseClick(view->btnImportPreference, Qt::LeftButton);
    rt::setOpenDialogHook(previous);
    EXPECT_EQ(fileValue("Preference", "AmountPrecision"), "7");
    EXPECT_EQ(view->eAmountPrecision->text(), "7");
    EXPECT_EQ(recorder.fired.first(), "Color");
    EXPECT_EQ(recorder.fired.last(), "Flash");
    EXPECT_EQ(recorder.fired.size(), 19);
    EXPECT_FALSE(recorder.fired.contains("Font"));
}

// The dialog made for showing is bound to the hub: its colour change reaches the hub's
// listeners; the registered prototype announces nothing.
TEST_F(UserPreference, TheShownDialogAnnouncesThroughTheHub) {
    configure({});
    int colourUpdates = 0;
    TNotifyHandle listening = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::COLORUPDATE, [&](TObjectRef, TObjectRef) { ++colourUpdates; }, this);
    view.reset(TKx2UserPreferenceFrm().CreateView());
    view->cbColorSchema->setCurrentText("BlackStyleColor");
    view->btnConfirmClick();
    listening.reset();
    EXPECT_EQ(colourUpdates, 1);
    EXPECT_EQ(pref("Color"), "BlackStyleColor");
    EXPECT_FALSE(TKx2UserPreferenceFrm().OnColorUpdate);
}

// --- Color&Sound ---

// Picking the scheme already shown keeps colours picked by hand; another scheme loads its
// colours, a missing one as black. Confirm writes the scheme and only the colours that differ.
TEST_F(UserPreference, ColourSchemeChoiceFillsTheButtons) {
    configure({});
    open();
    TColorBtn* up = view->ColorButton("coUpColor");
    EXPECT_EQ(up->CurrentColor(), rt::TColor(0x00008000));
    TColorBtn::Picker previous = TColorBtn::SetPicker([](QWidget*, rt::TColor& c) {
        c = 0x00123456;
        return true;
    });
    QTest::mouseClick(up, Qt::LeftButton);
    TColorBtn::SetPicker(previous);
    view->cbColorSchema->setCurrentText("DefaultColor");
    EXPECT_EQ(up->CurrentColor(), rt::TColor(0x00123456));

    view->cbColorSchema->addItem("NoUpColor");
    view->cbColorSchema->setCurrentText("NoUpColor");
    EXPECT_EQ(up->CurrentColor(), rt::clBlack);

    view->cbColorSchema->setCurrentText("BlackStyleColor");
    EXPECT_EQ(up->CurrentColor(), rt::TColor(0x0000FF00));
    confirm();
    EXPECT_EQ(fileValue("Preference", "Color"), "BlackStyleColor");
    EXPECT_EQ(fileValue("BlackStyleColor", "coUpColor"), "<none>");  // unchanged: not written
    EXPECT_EQ(recorder.fired, (QStringList{"Color", "Flash"}));
}

// A scheme name missing from the offered list is still offered and selected.
TEST_F(UserPreference, CurrentSchemeOutsideTheListIsOffered) {
    configure({}, "[Preference]\nColor=NoUpColor\n");
    open();
    EXPECT_EQ(view->cbColorSchema->count(), 3);
    EXPECT_EQ(view->cbColorSchema->currentText(), "NoUpColor");
}

// The data font picker offers the scheme's sizes 8 to 20 only; without limits it offers the
// usual sizes. A font changed in size only is written with its limits and announced.
TEST_F(UserPreference, FontPickerKeepsToTheSchemeSizes) {
    configure({});
    open();
    QList<int> offered;
    bool limited = false;
    TSizedFontDialog::Runner previous = TSizedFontDialog::SetRunner([&](TSizedFontDialog& d) {
        offered = d.OfferedSizes();
        limited = d.SizesLimited();
        if (!limited)
            return false;  // the title font: looked at, then cancelled
        EXPECT_FALSE(d.SelectSize(22));
        EXPECT_TRUE(d.SelectSize(14));
        return true;
    });
    ASSERT_FALSE(view->gbFont->isHidden());
    QTest::mouseClick(view->btnDataFont, Qt::LeftButton);
    QList<int> eightToTwenty;
    for (int size = 8; size <= 20; ++size)
        eightToTwenty << size;
    EXPECT_TRUE(limited);
    EXPECT_EQ(offered, eightToTwenty);
    EXPECT_EQ(view->lblDataFontShow->font().pointSize(), 14);

    QTest::mouseClick(view->btnTitleFont, Qt::LeftButton);  // no title limits in the scheme
    TSizedFontDialog::SetRunner(previous);
    EXPECT_FALSE(limited);
    EXPECT_GT(offered.size(), 13);

    confirm();
    EXPECT_EQ(fileValue("DefaultFont", "DataFont"), "\"Lucida Console\",0,14,8,20");
    EXPECT_EQ(fileValue("DefaultFont", "TitleFont"), "<none>");
    EXPECT_EQ(recorder.fired, (QStringList{"Font", "Flash"}));
}

// Under traditional Chinese the stored "ZHH" title font is shown; a change to it is written
// under the plain key.
TEST_F(UserPreference, ChineseTitleFontIsShownAndSavedUnderThePlainKey) {
    configure({}, "[Preference]\nLanguage=2\n[DefaultFont]\nZHHTitleFont=\"PMingLiU\",0,12\n");
    open();
    EXPECT_EQ(view->lblTitleFontShow->text(), "PMingLiU");
    QFont bigger = view->lblTitleFontShow->font();
    bigger.setPointSize(13);
    view->lblTitleFontShow->setFont(bigger);
    confirm();
    EXPECT_EQ(fileValue("DefaultFont", "TitleFont"), "\"PMingLiU\",0,13");
}

// A scheme that leaves the reject sound empty plays the default one, after opening and after
// a scheme change; a new file alone announces the sounds without changing a switch.
TEST_F(UserPreference, SoundsComeFromTheSchemeOrTheDefault) {
    configure({}, "[Preference]\nsound=ChimeSound\n");
    env.dir.write("reject.wav", "RIFF");
    env.dir.write("other.wav", "RIFF");
    TSoundAlert player;
    TSoundAlert::SetInstance(&player);
    QStringList played;
    rt::SoundPlayer previous = rt::setSoundHook([&](const QString& file) { played << file; });
    open();
    QTest::mouseClick(view->findChild<QToolButton*>("btnRejOrderSound"), Qt::LeftButton);
    view->cbSoundStyle->setCurrentText("DefaultSound");
    view->cbSoundStyle->setCurrentText("ChimeSound");
    QTest::mouseClick(view->findChild<QToolButton*>("btnRejOrderSound"), Qt::LeftButton);
    rt::setSoundHook(previous);
    TSoundAlert::SetInstance(nullptr);
    EXPECT_EQ(played, (QStringList{"reject.wav", "reject.wav"}));

    const QString switchesBefore = fileValue("Preference", "RejOrdSound");
    rt::OpenDialogHook hook = rt::setOpenDialogHook(
        [&](const rt::OpenDialogRequest&) { return env.dir.filePath("other.wav"); });
    QTest::mouseClick(view->findChild<QToolButton*>("BtnRejOrderSoundSet"), Qt::LeftButton);
    rt::setOpenDialogHook(hook);
    confirm();
    EXPECT_EQ(recorder.fired, (QStringList{"Sound", "Flash"}));
    EXPECT_EQ(fileValue("ChimeSound", "RejOrderSound"), env.dir.filePath("other.wav"));
    EXPECT_EQ(pref("RejOrdSound").left(1).toUpper(), "Y");
    EXPECT_NE(switchesBefore, "N");
}

// Saving without a change announces only the flash settings, every time.
TEST_F(UserPreference, SavingUnchangedAnnouncesOnlyTheFlash) {
    configure({});
    open();
    view->SaveAllPages();
    view->SaveAllPages();
    EXPECT_EQ(recorder.fired, (QStringList{"Flash", "Flash"}));
    EXPECT_EQ(fileValue("Preference", "NeedFlashCell"), "N");
    EXPECT_EQ(fileValue("Preference", "AmountPrecision"), "<none>");
}

// Both pages fit the fixed dialog: no caption cut or without its glyphs, the colour buttons
// drawn in their colours.
TEST_F(UserPreference, PagesFitTheDialog) {
    // Every panel offered and open, as the fullest pages stand.
    configure("EnableSplitOrder=Y\nEnableAOBuySellQty=Y\nSupportMultiLang=Y\n",
              "[Preference]\nEditQtyGrpBtnInOEChecked=Y\nEditQtyGroupBtnChecked=Y\n"
              "SpecBrokerChecked=Y\n");
    open();
    for (int page : {0, 1, 2, 3, 4, 5, 6, 7}) {
        view->pcSetting->setCurrentIndex(page);
        QApplication::processEvents();
        EXPECT_EQ(kx2test::captionFaults(view->pcSetting->currentWidget(), true), QStringList())
            << page;
        if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty()) {
            view->grab().save(
                QDir(dirName).filePath(QStringLiteral("user-preference-%1.png").arg(page)));
            if (auto* scroll = qobject_cast<QScrollArea*>(view->pcSetting->currentWidget()))
                scroll->widget()->grab().save(QDir(dirName).filePath(
                    QStringLiteral("user-preference-%1-whole.png").arg(page)));
        }
    }
    for (QComboBox* box : {view->cmbAvgPriceMode, view->cmbBondPriceStyle,
                           view->cmbShortCutFocusMode, view->cmbCopyPriceStyle, view->cbChangeMode})
        EXPECT_EQ(kx2test::comboFaults(box), QStringList()) << box->objectName().toStdString();
    view->pcSetting->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_TRUE(kx2test::drawsColour(view->ColorButton("coUpColor"), QColor(0, 0x80, 0)));
}

// --- Data Format ---

// A ticked precision that is not a number saves its fallback; an unticked pair whose stored
// flag is off writes nothing even when edited; a change is announced.
TEST_F(UserPreference, PrecisionPairsFollowTheirBoxes) {
    configure({});
    open();
    EXPECT_EQ(view->eAmountPrecision->text(), "2");  // the start-up default, in no file
    view->cbAmountPrecision->setChecked(true);
    view->eAmountPrecision->setText("two");
    QTest::keyClicks(view->eQtyPrecision, "5");  // disabled: the box is not ticked
    view->eQtyPrecision->setText("5");
    view->cbDefaultPrecision->setChecked(true);
    view->eDefaultprecision->setText("4");
    confirm();
    EXPECT_EQ(fileValue("Preference", "AmountPrecisionCheck"), "Y");
    EXPECT_EQ(fileValue("Preference", "AmountPrecision"), "<none>");  // 2 again: unchanged
    EXPECT_EQ(fileValue("Preference", "QtyPrecision"), "<none>");
    EXPECT_EQ(fileValue("Preference", "QtyPrecisionCheck"), "<none>");
    EXPECT_EQ(fileValue("Preference", "defaultprecision"), "4");
    EXPECT_EQ(recorder.fired, (QStringList{"Flash", "DataPrecision"}));
}

// The bond keys go to the file only and show in later dialogs of the run; the full market
// style is written without a precision announcement.
TEST_F(UserPreference, BondStyleIsWrittenForTheNextStart) {
    configure({});
    open();
    view->cbBondPriceStyle->setChecked(true);
    view->cmbBondPriceStyle->setCurrentIndex(1);
    view->cbFullMarketPriceStyle->setChecked(true);
    EXPECT_FALSE(view->cmbPriceDenominator->isEnabled());
    confirm();
    EXPECT_EQ(fileValue("Preference", "DenominatorModeCheck"), "Y");
    EXPECT_EQ(fileValue("Preference", "DenominatorModeValue"), "1");
    EXPECT_EQ(fileValue("Preference", "BondPriceDenominator"), "-1");
    EXPECT_EQ(fileValue("Preference", "DisplayFullMarketPriceStyle"), "Y");
    EXPECT_NE(pref("DenominatorModeCheck"), "Y");  // the running program keeps the old style
    EXPECT_EQ(recorder.fired, (QStringList{"Flash"}));

    open();
    EXPECT_TRUE(view->cbBondPriceStyle->isChecked());
    EXPECT_EQ(view->cmbBondPriceStyle->currentText(), "Full Description");
    EXPECT_FALSE(view->cbPriceDenominator->isEnabled());
    EXPECT_FALSE(view->cbPriceDenominator->isChecked());
}

// --- view-only groups and the administrator's switches ---

// The words are found in any case and inside longer words; the user's own profile cannot
// lift them.
TEST_F(UserPreference, ViewOnlyWordsComeFromTheMainConfigurationOnly) {
    configure("ViewOnlyPreference=account;metadata,color\n", "[Preference]\nViewOnlyPreference=\n");
    open();
    EXPECT_FALSE(view->gbPrecision->isEnabled());
    EXPECT_FALSE(view->gbColor->isEnabled());
    EXPECT_TRUE(view->gbConfirmSetting->isEnabled());
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetAdminSwitch("ViewOnlyPreference"),
              "account;metadata,color");
}

// --- value lists ---

// Every list: the item a stored code selects, and the code it saves back.
TEST(PreferenceValueLists, StoredCodesSelectTheirItems) {
    const struct {
        const char* list;
        const char* stored;
        const char* item;  // nullptr: nothing selected
        const char* saved;
    } cases[] = {
        {"cmbAutoSelect", "first", "First", "First"},
        {"cmbAutoSelect", "", "Current", "Current"},
        {"cmbShortCutFocusMode", "q", "Quantity", "Q"},
        {"cmbShortCutFocusMode", "X", "Account", "A"},
        {"cmbCopyPriceStyle", "s", "Copy Price With Total Quantity", "S"},
        {"cmbCopyPriceStyle", "", "Copy Price Only(Except Bid/Ask Size)", "D"},
        {"cmbTessalineMode", "Copy", "Copy Order", "C"},
        {"cmbTessalineMode", "person", "Show Trade Detail", "P"},
        {"cmbTessalineMode", "E", "Expand Order Node", ""},
        {"cmbFontSize", "xl", "Extra Large", "XL"},
        {"cmbFontSize", "huge", "Medium", "M"},
        {"cmbSecondarySort", "r", "Source", "R"},
        {"cmbSelectMode", "none", "None", "NONE"},
        {"cmbSelectMode", "whatever", "None", "NONE"},
        {"cmbSelectMode", "neworder", "New Order", "NEWORDER"},
        {"cmbSymbolNameLan", "t", "Traditional", "T"},
        {"cmbWorkOrderQtyOut", "0", "0", "0"},
        {"cmbWorkOrderQtyOut", "7", "Available Qty", "1"},
        {"cmbBBOPLType", "A", "Price", "A"},
        {"cmbBBOPLType", "a", "Diff", "D"},
        {"cmbAvgPriceMode", "3", "Buy RoundUp,Sell RoundDown", "3"},
        {"cmbAvgPriceMode", "9", "Both Default", "0"},
        {"cmbFocusMode", "4", "Quantity", "4"},
        {"cmbZebraColorMode", "0", "Position & Account Info", "0"},
        {"cmbZebraColorMode", "3", "None", "3"},
        {"cmbZebraColorMode", "7", "None", "3"},
        {"cmbInsuffMarginType", "1", "M.Margin", "1"},
        {"cmbInsuffMarginType", "5", nullptr, "0"},
        {"cmbPriceDenominator", "16", "Null", "0"},
        {"cmbPriceDenominator", "64", "64", "64"},
        {"cmbBondPriceStyle", "1", "Full Description", "1"},
        {"cmbBondPriceStyle", "2", "Short Form", "0"},
        {"cbClosePositionMode", "-3", "-3", "-3"},
    };
    for (const auto& c : cases) {
        const preflists::TPrefValueList* list = preflists::ValueList(QString::fromLatin1(c.list));
        ASSERT_NE(list, nullptr) << c.list;
        QComboBox box;
        preflists::FillCombo(&box, *list);
        preflists::LoadCombo(&box, *list, QString::fromLatin1(c.stored));
        EXPECT_EQ(box.currentIndex() < 0 ? QString() : box.currentText(),
                  c.item ? QString::fromLatin1(c.item) : QString())
            << c.list << " " << c.stored;
        EXPECT_EQ(preflists::SaveCombo(&box, *list), QString::fromLatin1(c.saved))
            << c.list << " " << c.stored;
    }
    // Nothing selected saves the list's own fallback.
    for (auto [name, saved] : {std::pair{"cmbFontSize", "M"}, std::pair{"cmbWorkOrderQtyOut", "1"},
                               std::pair{"cmbBBOPLType", "D"}, std::pair{"cmbSecondarySort", ""},
                               std::pair{"cmbZebraColorMode", "0"}})
        EXPECT_EQ(preflists::CodeOfIndex(*preflists::ValueList(name), -1), saved) << name;

    EXPECT_EQ(preflists::PLViewCaptionToKey("P&L Cost"), "PLCost");
    EXPECT_EQ(preflists::PLViewCaptionToKey("Today P&L"), "TodayPL");
    EXPECT_EQ(preflists::PLViewCaptionToKey(""), "");
    EXPECT_EQ(preflists::DisplayCurrencyItems({"USD", "HKD", "CNY"}, "HKD"),
              (QStringList{"HKD", "USD", "CNY"}));
    EXPECT_EQ(preflists::DisplayCurrencyItems({"USD", "", "HKD", "CNY"}, "JPY"),
              (QStringList{"JPY", "USD", "HKD", "CNY"}));
}

// --- Order Book ---

// A ticked pair writes its flag and a changed code ("Expand Order Node" as an empty code, which
// loads back as itself); unticking a stored pair puts its reset value back; unticking the
// secondary sort keeps its column; each group of flags makes its own announcement.
TEST_F(UserPreference, OrderBookPairsAndFlagsSaveAsTheyShould) {
    configure({});
    open();
    EXPECT_FALSE(view->cbUnSortByClick->isChecked());  // "SortByClick" defaults to on
    EXPECT_TRUE(view->cbChildMoreInfo->isChecked());
    EXPECT_FALSE(view->cmbTessalineMode->isEnabled());
    click(view->cbTessalineMode);
    EXPECT_TRUE(view->cmbTessalineMode->isEnabled());
    view->cmbTessalineMode->setCurrentText("Expand Order Node");
    view->cbMultiSort->setChecked(true);
    view->cbSecondarySort->setChecked(true);
    view->cmbSecondarySort->setCurrentText("Source");
    confirm();
    const struct {
        const char* key;
        const char* stored;
    } first[] = {{"OrdBookTessalineChecked", "Y"}, {"OrdBookTessaline", ""},
                 {"OrdBookMultiSort", "Y"},        {"OBSecondarySortChecked", "Y"},
                 {"OBSecondarySort", "R"},         {"SortByClick", "<none>"},
                 {"OBSelectionModeChecked", "<none>"}, {"AutoFilterByAcct", "<none>"}};
    for (const auto& c : first)
        EXPECT_EQ(fileValue("Preference", c.key), c.stored) << c.key;
    EXPECT_EQ(recorder.fired, (QStringList{"Flash", "OBCommPref"}));

    open();
    EXPECT_TRUE(view->cbTessalineMode->isChecked());
    EXPECT_EQ(view->cmbTessalineMode->currentText(), "Expand Order Node");
    view->cbTessalineMode->setChecked(false);
    view->cbSecondarySort->setChecked(false);
    view->cbChildMoreInfo->setChecked(false);
    view->cbUnSortByClick->setChecked(true);
    confirm();
    const struct {
        const char* key;
        const char* stored;
    } second[] = {{"OrdBookTessalineChecked", "N"}, {"OrdBookTessaline", "E"},
                  {"OBSecondarySortChecked", "N"},  {"OBSecondarySort", "R"},
                  {"ChildOrderMoreInfo", "N"},      {"SortByClick", "N"}};
    for (const auto& c : second)
        EXPECT_EQ(fileValue("Preference", c.key), c.stored) << c.key;
    EXPECT_EQ(recorder.fired, (QStringList{"Flash", "OBCommPref", "OBChildOrdPref"}));
}

// The auto filters are offered by the main configuration's "AutoFilterOrder" and
// "showAccountOrder"; an unknown mode leaves them unticked, disabled and unwritten.
TEST_F(UserPreference, AutoFilterBoxesFollowTheConfiguredMode) {
    const struct {
        const char* clientApp;
        const char* user;
        bool account, accountOn, symbol, symbolOn;
    } cases[] = {
        {"", "", false, false, false, false},
        {"AutoFilterOrder=7\n", "AutoFilterBySymbol=Y\n", false, false, false, false},
        {"showAccountOrder=Y\n", "AutoFilterByAcct=Y\n", true, true, false, false},
        {"AutoFilterOrder=2\n", "", true, false, true, true},
        {"AutoFilterOrder=3\nDisableRealTimeSortPreference=Y\n", "", true, true, true, true},
    };
    for (const auto& c : cases) {
        configure(c.clientApp, QByteArray("[Preference]\n") + c.user);  // each its own file
        open();
        EXPECT_EQ(view->cbAutoFilterByAcctID->isEnabled(), c.account) << c.clientApp;
        EXPECT_EQ(view->cbAutoFilterByAcctID->isChecked(), c.accountOn) << c.clientApp;
        EXPECT_EQ(view->cbAutoFilterBySymbol->isEnabled(), c.symbol) << c.clientApp;
        EXPECT_EQ(view->cbAutoFilterBySymbol->isChecked(), c.symbolOn) << c.clientApp;
        EXPECT_EQ(view->cbRealTimeSort->isEnabled(),
                  !QByteArray(c.clientApp).contains("DisableRealTimeSort"));
        view->SaveAllPages();
        EXPECT_FALSE(recorder.fired.contains("OBAutoFilterPref")) << c.clientApp;
    }
}

// Confirm reaches an open order book through the hub: the multi-sort button appears.
TEST_F(UserPreference, OrderBookFollowsTheConfirmedPage) {
    configure({});
    TZUBOrderList orders;
    orders.firstData = false;
    TZUBOrderList::setInstance(&orders);
    {
        TKx2OrderBookFrm book(nullptr, &orders);
        book.show();
        EXPECT_FALSE(book.Container()->MulSortBtn->isVisible());
        view.reset(TKx2UserPreferenceFrm().CreateView());
        view->cbMultiSort->setChecked(true);
        view->btnConfirmClick();
        EXPECT_TRUE(book.Container()->MulSortBtn->isVisible());
    }
    TZUBOrderList::setInstance(nullptr);
}

// --- Message Popup ---

// The main configuration's trading password keeps the order confirmations ticked and
// disabled, whatever the user's file says; the first save writes them back on. The user's
// file cannot switch the password off.
TEST_F(UserPreference, TradingPasswordForcesTheOrderConfirmations) {
    configure("EnableTradingPwd=Y\n",
              "[Preference]\nEnableTradingPwd=N\nConfirmationPlaceOrd=N\n"
              "ConfirmationChangeOrd=N\nCompPopup=Y\n");
    env.session->grant({"ORDChange"});
    open();
    for (const char* name : {"cbplaceConfbox", "cbChangeConfBox", "cbBulkCancelWarning"}) {
        EXPECT_TRUE(view->ConfirmationBox(name)->isChecked()) << name;
        EXPECT_FALSE(view->ConfirmationBox(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(view->ConfirmationBox("cbCompPopupBox")->isEnabled());
    EXPECT_TRUE(view->ConfirmationBox("cbCompPopupBox")->isChecked());
    click(view->ConfirmationBox("cbChangeConfBox"));
    EXPECT_TRUE(view->ConfirmationBox("cbChangeConfBox")->isChecked());
    confirm();
    EXPECT_EQ(fileValue("Preference", "ConfirmationPlaceOrd"), "Y");
    EXPECT_EQ(fileValue("Preference", "ConfirmationChangeOrd"), "Y");
    EXPECT_EQ(fileValue("Preference", "BulkCancelWarning"), "<none>");  // stored on already
    EXPECT_EQ(recorder.fired, (QStringList{"Flash", "MessagePopupPref"}));
}

// Only the place-order, complete, FAK/FOK and bulk-cancel boxes announce; the others are
// written on every save.
TEST_F(UserPreference, OnlySomeConfirmationsAnnounceTheirChange) {
    const struct {
        const char* box;
        const char* key;
        bool announced;
    } cases[] = {
        {"cbChangeConfBox", "ConfirmationChangeOrd", false},
        {"cbBODUpdateBox", "BODUpdatePopup", false},
        {"cbplaceConfbox", "ConfirmationPlaceOrd", true},
        {"cbFAKWarning", "FAKFOKWarning", true},
        {"cbBulkCancelWarning", "BulkCancelWarning", true},
    };
    for (const auto& c : cases) {
        configure({});
        env.session->grant({"ORDChange"});
        open();
        click(view->ConfirmationBox(c.box));
        confirm();
        EXPECT_EQ(fileValue("Preference", c.key), "N") << c.box;
        EXPECT_EQ(recorder.fired.contains("MessagePopupPref"), c.announced) << c.box;
        EXPECT_EQ(fileValue("Preference", "ConfirmationCancelOrd"), "Y") << c.box;
    }
}

// The shown boxes close up 22 pixels apart under the first and the group fits them.
TEST_F(UserPreference, ConfirmationGroupFitsTheShownBoxes) {
    for (const QStringList& rights : {QStringList{}, QStringList{"ORDCancel", "ORDInac"}}) {
        configure({});
        env.session->grant(rights);
        open();
        const QList<QCheckBox*>& shown = view->ConfirmationList();
        ASSERT_EQ(shown.size(), 5 + rights.size());
        EXPECT_EQ(view->gbConfirmSetting->height(), 23 * shown.size() + 21);
        for (int i = 1; i < shown.size(); ++i)
            EXPECT_EQ(shown[i]->y(), shown[0]->y() + 22 * i) << shown[i]->objectName().toStdString();
    }
    view->pcSetting->setCurrentIndex(6);
    QApplication::processEvents();
    EXPECT_EQ(kx2test::captionFaults(view->pcSetting->currentWidget(), true), QStringList());
}

// --- Account ---

// Unticking a stored close-position mode writes "N" and level "0" and announces it; a flag
// announces the account preference; a box the user may not use (no margin-call window, one
// currency) is not written; loading again keeps the two-item lists at two.
TEST_F(UserPreference, AccountPairsAndFlagsSaveAsTheyShould) {
    configure({}, "[Preference]\nClosePosModeCheck=Y\nclosePositionMode=-3\n"
                  "ZebraColorModeCheck=Y\nZebraColorMode=7\n");
    env.session->grant({"LMEPosition"});
    open();
    EXPECT_TRUE(view->cbClosePosMode->isChecked());
    EXPECT_EQ(view->cbClosePositionMode->currentText(), "-3");
    EXPECT_EQ(view->cmbZebraColorMode->currentText(), "None");
    EXPECT_FALSE(view->cbDefEqualToCurrency->isEnabled());
    EXPECT_FALSE(view->cbDefEqualToCurrency->isChecked());
    EXPECT_FALSE(view->cbMarginCallCashClient->isEnabled());
    EXPECT_TRUE(view->cbShowZeroQty->isChecked());
    view->ReloadAllPages();
    EXPECT_EQ(view->cmbAcctInfoStyle->count(), 2);
    EXPECT_EQ(view->cbbLMEPosDblClickStyle->count(), 2);
    recorder.fired.clear();

    click(view->cbClosePosMode);
    EXPECT_FALSE(view->cbClosePositionMode->isEnabled());
    click(view->cbShowZeroQty);
    click(view->chkLMEPosDblClickStyle);
    view->cbbLMEPosDblClickStyle->setCurrentText("Show Detail");
    confirm();
    const struct {
        const char* key;
        const char* stored;
    } cases[] = {{"ClosePosModeCheck", "N"},        {"closePositionMode", "0"},
                 {"DisplayZeroQty", "N"},           {"ZebraColorModeCheck", "Y"},
                 {"ZebraColorMode", "3"},           {"LMEPosDblClickStyleCheck", "Y"},
                 {"LMEPosDblClickStyle", "1"},      {"MCW_ShowCashClient", "<none>"},
                 {"AccountDispCurCheck", "<none>"}, {"AccountDispCur", "<none>"}};
    for (const auto& c : cases)
        EXPECT_EQ(fileValue("Preference", c.key), c.stored) << c.key;
    EXPECT_EQ(recorder.fired,
              (QStringList{"Flash", "AcctPreference", "ClosePosModel", "LMEPosPrfUpdate"}));
}

// The account information group and its boxes follow "ShowAccountInfo" and the rights.
TEST_F(UserPreference, AccountInfoGroupFollowsTheRights) {
    const struct {
        const char* clientApp;
        QStringList rights;
        bool shown;
    } cases[] = {
        {"", {}, true},
        {"ShowAccountInfo=N\n", {}, false},
        {"", {"NonNetOffPosition"}, false},
        {"ShowAccountInfo=N\n", {"NonNetOffPosition", "PackAcctInfo"}, true},
    };
    for (const auto& c : cases) {
        configure(c.clientApp, "[Preference]\nMarginCallWarn=Y\n");
        env.session->grant(c.rights);
        open();
        EXPECT_EQ(!view->gbAcctInfo->isHidden(), c.shown) << c.clientApp;
        EXPECT_EQ(view->cbAcctInfoMarginCall->isChecked(), c.shown) << c.clientApp;
        view->SaveAllPages();
        EXPECT_EQ(fileValue("Preference", "MarginCallWarn"), "Y") << c.clientApp;
    }
}

// A confirmed close-position level reaches the order actions through the hub.
TEST_F(UserPreference, ClosePositionLevelReachesTheOrderActions) {
    configure({});
    // The program's record services read the store; the test's fake copies the level from it
    // when the level is announced, before the order actions hear of it.
    TNotifyHandle storeToServices = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::CLOSEPOSMODEL,
        [this](TObjectRef, TObjectRef) {
            env.services.preference["closePositionMode"] = pref("closePositionMode");
        },
        this);
    TOrderActionControl actions;
    EXPECT_EQ(actions.ClosePositionMode, 0);
    view.reset(TKx2UserPreferenceFrm().CreateView());
    view->cbClosePosMode->setChecked(true);
    view->cbClosePositionMode->setCurrentText("-3");
    view->btnConfirmClick();
    EXPECT_EQ(actions.ClosePositionMode, -3);
}

// --- NumHotKey ---

// Shown with "NumHotkeyVisible": the user's own section when its "BuyTrade1" is set, else the
// template; an order type the user may not use leaves "LO"; the first save gives the user's
// section all nine keys; a quantity typed with letters keeps its digits, and one left 0 is 1.
TEST_F(UserPreference, NumberHotKeysComeFromTheUserOrTheTemplate) {
    const QByteArray templateSection =
        "[DefaultNumHotKeyConfig]\nBuyTrade1=100\nBuyTrade2=200\nSellTrade4=900\n"
        "HotkeyOrderType=FOK\n";
    configure({}, {}, kProfile + templateSection);
    open();
    EXPECT_FALSE(view->pcSetting->isTabVisible(8));
    view->SaveAllPages();
    EXPECT_EQ(fileValue(TKx2UserPreferenceFrm::NumHotKeySection(), "BuyTrade1"), "<none>");

    configure("NumHotkeyVisible=Y\n",
              "[" + TKx2UserPreferenceFrm::NumHotKeySection().toLatin1() + "]\nBuyTrade1=0\n",
              kProfile + templateSection);
    env.session->grant({"OEFAK"});
    open();
    EXPECT_TRUE(view->pcSetting->isTabVisible(8));
    EXPECT_EQ(view->edtBuyTrade[1]->text(), "200");
    EXPECT_EQ(view->edtSellTrade[3]->text(), "900");
    EXPECT_EQ(view->cmbOrderType->currentText(), "LO");
    EXPECT_EQ(view->cmbOrderType->count(), 2);
    view->pcSetting->setCurrentIndex(8);
    view->edtSellTrade[0]->setFocus();
    view->edtSellTrade[0]->clear();
    QTest::keyClicks(view->edtSellTrade[0], "5k0");
    EXPECT_EQ(view->edtSellTrade[0]->text(), "50");
    view->edtBuyTrade[2]->setText("0");
    view->edtTradeQTYExit(view->edtBuyTrade[2]);
    EXPECT_EQ(view->edtBuyTrade[2]->text(), "1");
    view->cmbOrderType->setCurrentText("FAK");
    confirm();
    const QString section = TKx2UserPreferenceFrm::NumHotKeySection();
    const struct {
        const char* key;
        const char* stored;
    } cases[] = {{"BuyTrade1", "100"}, {"BuyTrade2", "200"}, {"BuyTrade3", "1"},
                 {"BuyTrade4", "0"},   {"SellTrade1", "50"}, {"SellTrade4", "900"},
                 {"HotkeyOrderType", "FAK"}};
    for (const auto& c : cases)
        EXPECT_EQ(fileValue(section, c.key), c.stored) << c.key;
    EXPECT_EQ(recorder.fired, QStringList{"Flash"});
}

// --- Others ---

// The auto-lock minutes: a whole number is kept, anything else saves 15, unticking a stored
// lock puts "N" and 15 back; every Confirm calls the main window's hook. The docking lock
// takes effect at once.
TEST_F(UserPreference, AutoLockAndDockingLockReachTheMainWindow) {
    int hookCalls = 0;
    TKx2UserPreferenceFrm::ApplyAutoLockSettings = [&] { ++hookCalls; };
    const struct {
        const char* stored;
        bool tick;
        const char* typed;
        const char* flag;
        const char* minutes;
    } cases[] = {
        {"", true, "abc", "Y", "15"},
        {"", true, "5 ", "Y", "5"},
        {"AutoLockUI=Y\nAutoLockInterval=9\n", false, "7", "N", "15"},
        {"", false, "7", "<none>", "<none>"},
    };
    for (const auto& c : cases) {
        configure({}, QByteArray("[Preference]\n") + c.stored);
        open();
        view->cbAutoLock->setChecked(c.tick);
        view->eAutoLockInterval->setText(QString::fromLatin1(c.typed));
        hookCalls = 0;
        confirm();
        EXPECT_EQ(fileValue("Preference", "AutoLockUI"), c.flag) << c.typed;
        EXPECT_EQ(fileValue("Preference", "AutoLockInterval"), c.minutes) << c.typed;
        EXPECT_EQ(hookCalls, 1) << c.typed;
    }
    TKx2UserPreferenceFrm::ApplyAutoLockSettings = nullptr;

    configure({});
    open();
    view->cbLockDocking->setChecked(true);
    confirm();
    EXPECT_TRUE(TFormChild::LockDocking);
    EXPECT_EQ(fileValue("Preference", "LockDocking"), "Y");
    TFormChild::LockDocking = false;
}

// The P&L list shows the chosen view's options; a changed option is written and announced.
TEST_F(UserPreference, PLCostOptionsFollowTheChosenView) {
    configure({});
    open();
    view->pcSetting->setCurrentIndex(7);
    EXPECT_EQ(view->cmbPL->count(), 2);
    EXPECT_TRUE(view->cbTVDayTradeOnly->isVisibleTo(view->gbPLCost));
    EXPECT_FALSE(view->cbCVShowName->isVisibleTo(view->gbPLCost));
    view->cmbPL->setCurrentText("P&L Cost");
    EXPECT_FALSE(view->cbTVDayTradeOnly->isVisibleTo(view->gbPLCost));
    click(view->cbCVShowName);
    confirm();
    EXPECT_EQ(fileValue("Preference", "PLCVShowName"), view->cbCVShowName->isChecked() ? "Y" : "N");
    EXPECT_EQ(fileValue("Preference", "PLTVShowName"), "<none>");
    EXPECT_EQ(recorder.fired, (QStringList{"Flash", "PLCost"}));

    configure("ShowPNLCost=N\n");
    open();
    EXPECT_EQ(view->cmbPL->count(), 1);
}

}  // namespace userpreftest
