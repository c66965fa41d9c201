// The order book's small dialogs: where they open and the transfer dialog's colours.
#include "AccountSummary.h"
#include "AmendmentHistory.h"
#include "Commission.h"
#include "DrawnText.h"
#include "MultiFilter.h"
#include "TradeMove.h"
#include "TransfertotraderForm.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"
#include "ZUBGridBox.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The dialogs find the main window by its class name, outside any namespace.
class TFormMain : public QWidget {
    Q_OBJECT
};

namespace bookdialogs {

namespace {

struct Dialog {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
};

template <class T>
Dialog dialog(const char* name) {
    return {name, [] { return std::unique_ptr<QDialog>(std::make_unique<T>()); }};
}

const Dialog dialogs[] = {
    dialog<TTradeMoveForm>("Trade Movement"),   dialog<TTransfertoForm>("Transfer to Trader"),
    dialog<TCommissionFrm>("Commission"),       dialog<TAccountSum>("Account Summary"),
    dialog<TAmendmentHistoryFrm>("Amendment"), dialog<TZUBGridDlgBox>("Trade Details"),
    dialog<TMultiFilterFrm>("Filter"),
};

QPoint centreOf(const QWidget& w) {
    return w.pos() + w.rect().center();
}

}  // namespace

// On a maximised main window every dialog opens in the middle of that window's monitor.
// On a window of its own size, Trade Movement opens over the middle of the main window and
// the others are left where their owner puts them.
TEST(BookDialogs, AMaximisedMainWindowSendsEachToTheMiddleOfItsMonitor) {
    {
        TFormMain main;
        main.showMaximized();
        // The platform may apply the maximised geometry a turn after the show.
        const QRect area = main.screen()->availableGeometry();
        ASSERT_TRUE(kx2test::waitUntil([&] { return main.frameGeometry() == area; }));
        const QPoint middle = main.screen()->geometry().center();
        for (const Dialog& d : dialogs) {
            auto box = d.make();
            EXPECT_LE((centreOf(*box) - middle).manhattanLength(), 2) << d.name;
        }
    }
    TFormMain main;
    main.setGeometry(40, 50, 300, 200);
    main.show();
    for (const Dialog& d : dialogs) {
        auto box = d.make();
        if (qobject_cast<TTradeMoveForm*>(box.get()))
            EXPECT_LE((centreOf(*box) - main.frameGeometry().center()).manhattanLength(), 2) << d.name;
        else
            EXPECT_FALSE(box->testAttribute(Qt::WA_Moved)) << d.name;
    }
}

// The transfer dialog in the user's scheme: panels on the back colour, the label, the trader
// list and the buttons in their own colours.
TEST(BookDialogs, TransferToTraderTakesTheSchemesColours) {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    store.StoreIniValue("Preference", "Color", "Dusk");
    const std::pair<const char*, const char*> keys[] = {
        {"BackColor", "$00402010"},   {"LabelFontColor", "$0000FF00"},  {"DataColor", "$00FFFFFF"},
        {"NormalInputBackColor", "$00008080"}, {"coBorderColor", "$000000FF"}, {"coArrowColor", "$00FF00FF"},
        {"ButtonBackColor", "$00800000"}, {"ButtonFontColor", "$0000FFFF"},
    };
    for (const auto& [key, value] : keys)
        store.StoreIniValue("Dusk", key, value);
    TTransfertoForm form;
    form.SetTraders("T1,T2");
    form.show();
    const auto has = kx2test::drawsColour;
    const QImage whole = form.grab().toImage();
    EXPECT_EQ(whole.pixelColor(2, 2), QColor(0x10, 0x20, 0x40));
    const QImage buttons = form.pnlBtns->grab().toImage();
    EXPECT_EQ(buttons.pixelColor(2, 2), QColor(0x10, 0x20, 0x40));
    EXPECT_TRUE(has(form.findChild<QLabel*>("lblTrader"), QColor(0, 0xFF, 0)));
    auto* box = form.findChild<QComboBox*>("cmbTrader");
    EXPECT_TRUE(has(box, QColor(0x80, 0x80, 0)));     // its face
    EXPECT_TRUE(has(box, QColor(0xFF, 0, 0)));        // its border
    EXPECT_TRUE(has(box, QColor(0xFF, 0, 0xFF)));     // its arrow
    EXPECT_TRUE(has(box, QColor(0xFF, 0xFF, 0xFF)));  // "T1"
    auto* ok = form.findChild<QPushButton*>("btnOK");
    EXPECT_TRUE(has(ok, QColor(0, 0, 0x80)));
    EXPECT_TRUE(has(ok, QColor(0xFF, 0xFF, 0)));
    store.StoreIniValue("Preference", "Color", "");
}

}  // namespace bookdialogs

#include "BookDialogsTest.moc"
