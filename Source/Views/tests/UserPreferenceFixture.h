#pragma once

// The preference dialog's test fixture: a configuration, profile sections and a user folder of
// the test's own, the dialog opened and shown offscreen, and every announcement recorded.
#include "Kx2UserPreferenceView.h"
#include "OrderEnvironment.h"
#include "UserConfigMgr.h"
#include "zubIni.h"

#include "rtIniFile.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace userpreftest {

inline const QByteArray kProfile =
    "[ColorSchemaName]\nColorSchema=DefaultColor,BlackStyleColor\n"
    "[DefaultColor]\ncoUpColor=$00008000\ncoBuyColorFground=$00FF0000\nDataColor=$00000000\n"
    "[BlackStyleColor]\ncoUpColor=$0000FF00\nDataColor=$00E0E0E0\nGridBackColor=$00000000\n"
    "coBground=$00000000\n"
    "[NoUpColor]\nDataColor=$00FFFFFF\n"
    "[SoundStyleName]\nSoundStyle=DefaultSound,ChimeSound\n"
    "[DefaultSound]\nRejOrderSound=reject.wav\nOrderSentSound=place.wav\n"
    "[ChimeSound]\nRejOrderSound=\nOrderSentSound=chime.wav\n"
    "[DefaultFont]\nMinDataFontSize=8\nMaxDataFontSize=20\n";

// Every announcement, recorded by name in the order made.
struct Recorder {
    QStringList fired;
    void bind(TKx2UserPreferenceFrm& view) {
        const std::pair<std::function<void()>*, const char*> events[] = {
            {&view.OnColorUpdate, "Color"},
            {&view.OnFontUpdate, "Font"},
            {&view.OnLangUpdate, "Lang"},
            {&view.OnPLCostUpdate, "PLCost"},
            {&view.OnCopyPriceDoubleClick, "CopyPriceDoubleClick"},
            {&view.OnSoundUpdate, "Sound"},
            {&view.OnFlashUpdate, "Flash"},
            {&view.OnQtySizeUpdate, "QtySize"},
            {&view.OnOrderEntryPref, "OrderEntryPref"},
            {&view.OnMessagePopupPref, "MessagePopupPref"},
            {&view.OnOBCommPref, "OBCommPref"},
            {&view.OnOBChildOrdPref, "OBChildOrdPref"},
            {&view.OnOBAutoFilterPref, "OBAutoFilterPref"},
            {&view.OnCopyPriceStyleChange, "CopyPriceStyleChange"},
            {&view.OnSpecialBrokerId, "SpecialBrokerId"},
            {&view.OnMktQtyGrpBtn, "MktQtyGrpBtn"},
            {&view.OnAcctPreference, "AcctPreference"},
            {&view.OnClosePosModel, "ClosePosModel"},
            {&view.OnShowCashClientInMCW, "ShowCashClientInMCW"},
            {&view.OnMMShowAllMCRecord, "MMShowAllMCRecord"},
            {&view.OnDataPrecision, "DataPrecision"},
            {&view.OnAcctInfoStyle, "AcctInfoStyle"},
            {&view.OnMktDataColorStyleChange, "MktDataColorStyleChange"},
            {&view.OnLMEPosPrfUpdate, "LMEPosPrfUpdate"},
        };
        for (const auto& [event, name] : events)
            *event = [this, name = QString::fromLatin1(name)] { fired << name; };
    }
};

class UserPreference : public ::testing::Test {
protected:
    void SetUp() override { TKx2UserPreferenceFrm::ResetRunValues(); }
    void TearDown() override {
        view.reset();
        TKx2UserPreferenceFrm::ResetRunValues();
    }

    // A fresh store over this configuration (CLIENT APP lines), profile sections and the
    // user's own GlobalProfile.ini.
    void configure(const QByteArray& clientApp, const QByteArray& userProfile = QByteArray(),
                   const QByteArray& profile = kProfile) {
        env.dir.write("zub.ini", "[CLIENT APP]\nApplicationID=KX2TEST\nCustomFont=Y\n" + clientApp);
        env.dir.write("zubProfile.ini", profile);
        if (!userProfile.isEmpty())
            env.dir.write("user/GlobalProfile.ini", userProfile);
        zubIniReset();
        TUserConfigMgr::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(env.dir.filePath("user")));
    }

    TKx2UserPreferenceFrm* open() {
        view.reset(TKx2UserPreferenceFrm().CreateView());
        recorder.fired.clear();
        recorder.bind(*view);
        view->resize(460, 726);
        view->show();
        return view.get();
    }

    QString pref(const QString& key) const {
        return TUserConfigMgr::GetInstance().GetStrValue("Preference", key);
    }
    // What the user's file holds, read afresh.
    QString fileValue(const QString& section, const QString& key) const {
        return rt::TMemIniFile(userFile()).ReadString(section, key, "<none>");
    }
    QString userFile() const { return env.dir.filePath("user/GlobalProfile.ini"); }
    void confirm() { QTest::mouseClick(view->btnConfirm, Qt::LeftButton); }
    // A click on the box's indicator, where a user clicks.
    static void click(QCheckBox* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }

    ordertest::OrderEnvironment env{0, QStringLiteral("DEMO")};
    std::unique_ptr<TKx2UserPreferenceFrm> view;
    Recorder recorder;
};

}  // namespace userpreftest
