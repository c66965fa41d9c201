#include "OrderActionSet.h"
#include <QMap>
#include <QPushButton>
#include "ApprovalOrder.h"
#include "BookOrders.h"
#include "CustomColumnForm.h"
#include "FennickSet.h"
#include "FilterControl.h"
#include "GroupRequests.h"
#include "GlobalSelection.h"
#include "Kx2FunctionRegistry.h"
#include "LogCapture.h"
#include "KX2Dialogs.h"
#include "Kx2EventMgr.h"
#include "rtStringList.h"
#include "Kx2OrderBookFrm.h"
#include "Kx2Utils.h"
#include "MultiSortForm.h"
#include "OrderActionControl.h"
#include "OrderBookCellTexts.h"
#include "OrderBookContainer.h"
#include "OrderBookControl.h"
#include "OrderBookInfo.h"
#include "OrderBookFlyTreeView.h"
#include "OrderEnvironment.h"
#include "OrderHistory.h"
#include "TradeHistory.h"
#include "UserProfile.h"
#include "ZubButton.h"
#include "Kx2ApplicationProfile.h"
#include "exchOrder.h"
#include "zubTrade.h"
#include "UserConfigMgr.h"
#include "rtAction.h"
#include "rtDialogs.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "DrawnText.h"
#include "SessionLanguage.h"
#include "rtTreeGrid.h"
#include "subItem.h"

#include <QBuffer>
#include <QDir>
#include <QComboBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <QApplication>

#include <QTabWidget>

#include <gtest/gtest.h>

#include <cmath>

#include <memory>

namespace {

// The real order-action service, keeping the command lines instead of sending them.
class RecordingActions : public TOrderActionControl {
public:
    RecordingActions() { SetInstance(this); }
    ~RecordingActions() override { SetInstance(nullptr); }
    bool SendCommand(const QString& command, int) override {
        sent.append(command.section('|', 0, 0) + ":" + command.section("|6|", 1).section('|', 0, 0));
        return true;
    }
    QStringList sent;
};

struct ContainerFixture : ::testing::Test {
    ContainerFixture() {
        TZUBOrderList::setInstance(&list);
        list.firstData = false;
        order("B1", 0);
        order("S1", 1);
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            messages.append(r.text);
            return 1;
        });
    }
    ~ContainerFixture() override {
        rt::setDialogHook(previousHook);
        KX2SetModalHook(nullptr);
        KX2SetInputQueryHook(nullptr);
        TZUBOrderList::setInstance(nullptr);
    }
    TzubOrder* order(const QString& no, int side) {
        return list.AddOrder(kx2test::bookOrder(no, side));
    }
    // Answers the next modal dialogs in turn: each function fills its dialog and says
    // whether it is confirmed.
    void answerDialogs(QList<std::function<bool(QDialog&)>> answers) {
        auto queue = std::make_shared<QList<std::function<bool(QDialog&)>>>(std::move(answers));
        KX2SetModalHook([queue](QDialog& d) {
            if (queue->isEmpty())
                return int(QDialog::Rejected);
            auto next = queue->takeFirst();
            d.show();
            return int(next(d) ? QDialog::Accepted : QDialog::Rejected);
        });
    }

    ordertest::OrderEnvironment env;
    TZUBOrderList list;
    rt::DialogHook previousHook;
    QStringList messages;
};

// "Multiple Sort" is offered when the user's preference asks for it and opens the current
// view's Sort dialog.
TEST_F(ContainerFixture, MultipleSortButtonFollowsThePreference) {
    for (const char* value : {"n", "Y"}) {
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "OrdBookMultiSort", value);
        TOrderBookContainerPro box;
        box.CreateDefaultViews();
        EXPECT_EQ(box.MulSortBtn->isVisibleTo(&box), *value == 'Y') << value;
        bool opened = false;
        answerDialogs({[&](QDialog& d) { return opened = dynamic_cast<TMultiSortView*>(&d) != nullptr; }});
        box.MulSortBtnClick();
        EXPECT_TRUE(opened);
    }
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "OrdBookMultiSort", "n");
}

// A click aimed at a button lands on it whatever row was selected last: the buttons the
// user may use keep their places and only their enabling follows the order.
TEST_F(ContainerFixture, ActionButtonsKeepTheirPlacesForEverySelection) {
    env.session->grant({"ORDInac", "ORDReject", "ORDChange", "ORDCancel", "ORDActive", "ORDReset",
                        "ORDCancelAll"});
    TOrderBookContainerPro box;
    box.CreateDefaultViews();
    box.FActionBtnByStatus = true;
    box.resize(1100, 300);
    box.show();
    box.ShowEntitledButtons(true);
    const QStringList captions{"INAC", "REJECT", "RESET", "CHANGE", "CXL", "ACT"};
    const QList<int> codes{1, 2, 5, 6, 7, 8};
    // A pending order, a waiting approval and a filled one.
    const TOrderActionSet selections[] = {{1, 6, 7}, {2, 7}, {}};
    QMap<QString, QRect> places;
    for (const TOrderActionSet& actions : selections) {
        box.ShowOrderActions(actions, "O1");
        box.buttonPanel->layout()->activate();
        for (int i = 0; i < captions.size(); ++i) {
            SCOPED_TRACE(captions.at(i).toStdString());
            QPushButton* b = box.Button(captions.at(i));
            EXPECT_TRUE(b->isVisibleTo(&box));
            EXPECT_EQ(b->isEnabled(), actions.contains(codes.at(i)));
            if (!places.contains(captions.at(i)))
                places.insert(captions.at(i), b->geometry());
            EXPECT_EQ(b->geometry(), places.value(captions.at(i)));
        }
    }
    // Clicked while its action is not offered, a button does nothing.
    QTest::mouseClick(box.Button("REJECT"), Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ContainerFixture, DefaultViewsNewViewAndDeletesKeepThePageMap) {
    TOrderBookContainerPro box;
    box.CreateDefaultViews();
    EXPECT_EQ(box.ViewNames(), (QStringList{"Default Grid 0", "Default Tree 2"}));
    EXPECT_EQ(box.CurrentView(), box.GetView(1));
    EXPECT_TRUE(box.CurrentView()->FTreeView);

    // The type dialog opens on "Tree View": confirmed as it is, a third tree view.
    answerDialogs({[](QDialog&) { return true; }});
    QTest::mouseClick(box.NewViewBtn, Qt::LeftButton);
    EXPECT_EQ(box.ViewNames().value(2), "Default Tree 3");
    answerDialogs({[](QDialog& d) {
        static_cast<TNewViewSelFrm&>(d).ViewTypeLB->setCurrentRow(1);
        return true;
    }});
    QTest::mouseClick(box.NewViewBtn, Qt::LeftButton);
    EXPECT_EQ(box.ViewNames().value(3), "Default Grid 1");
    EXPECT_FALSE(box.CurrentView()->FTreeView);
    // The book's bar carries the action buttons: every view hides its own.
    for (int i = 0; i < box.GetViewCount(); ++i) {
        EXPECT_TRUE(box.GetView(i)->ViewOnly()) << i;
        for (QPushButton* b : box.GetView(i)->ActionButtons())
            EXPECT_TRUE(b->isHidden()) << i << " " << b->objectName().toStdString();
    }

    struct Case {
        int views, position;
        QStringList mapAfter;
    };
    const Case cases[] = {
        {3, 0, {"0=1", "1=2"}},
        {12, 3, {"0=0", "1=1", "2=2", "3=4", "4=5", "5=6", "6=7", "7=8", "8=9", "9=10", "10=11"}},
    };
    for (const Case& c : cases) {
        TOrderBookContainerPro book;
        for (int i = 0; i < c.views; ++i)
            book.AddGridView();
        book.ViewList->setCurrentIndex(c.position);
        book.ViewListChange();
        TOrderBookFlyTreeView* next = book.GetView(c.position + 1);
        QTest::mouseClick(book.DelViewBtn, Qt::LeftButton);
        EXPECT_EQ(book.FPageMap, c.mapAfter) << c.views;
        EXPECT_EQ(book.GetViewCount(), c.views - 1);
        // The view now at the deleted position shows its own page.
        book.ViewList->setCurrentIndex(c.position);
        book.ViewListChange();
        EXPECT_EQ(book.CurrentView(), next);
        EXPECT_EQ(book.PageControl1->currentWidget(), next->parentWidget());
    }

    // The last view stays.
    TOrderBookContainerPro single;
    single.AddGridView();
    QTest::mouseClick(single.DelViewBtn, Qt::LeftButton);
    EXPECT_EQ(single.GetViewCount(), 1);
    EXPECT_EQ(messages.value(0), "You must have at least one view.");
}

// A view added under a name another view holds takes that view's place in the list and
// shows on its own page; the old view goes and the list keeps one entry of the name.
TEST_F(ContainerFixture, AViewAddedUnderATakenNameReplacesTheOldOne) {
    TOrderBookContainerPro box;
    box.CreateDefaultViews();
    QPointer<TOrderBookFlyTreeView> old = box.GetView(0);
    auto* page = new QWidget;
    box.PageControl1->addWidget(page);
    auto* view = new TOrderBookFlyTreeView(page, {});
    box.AddView(view, "Default Grid 0");
    EXPECT_EQ(box.ViewNames(), (QStringList{"Default Grid 0", "Default Tree 2"}));
    EXPECT_EQ(box.ViewList->count(), 2);
    EXPECT_EQ(box.GetView(0), view);
    EXPECT_EQ(box.CurrentView(), view);
    EXPECT_EQ(box.PageControl1->currentWidget(), page);
    EXPECT_EQ(box.FPageMap, (QStringList{"0=2", "1=1"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST_F(ContainerFixture, RenameRefusesTakenEmptyAndLongNames) {
    TOrderBookContainerPro box;
    box.CreateDefaultViews();
    const QString forty(40, QChar(0x6f22));  // a non-ASCII name of exactly 40 characters
    int shown = 0;
    auto type = [&shown](const QStringList& names) {
        return [&shown, names](QDialog& d) {
            auto& dlg = static_cast<TChgNameFrm&>(d);
            // Each showing starts with an empty field.
            EXPECT_TRUE(dlg.NewNameEDT->text().isEmpty());
            ++shown;
            for (const QString& name : names) {
                dlg.NewNameEDT->setText(name);
                dlg.OKClick();
            }
            return dlg.result() == QDialog::Accepted;
        };
    };
    // Taken (the dialog opens again), then too long (it stays open), then 40 characters.
    answerDialogs({type({"Default Grid 0"}), type({forty + "x", forty})});
    QTest::keyClick(box.ViewList, Qt::Key_Return);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(box.ViewNames(), (QStringList{"Default Grid 0", forty}));
    EXPECT_EQ(box.ViewList->itemText(1), forty);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith("View with the same name has already existed."));
    EXPECT_EQ(messages[1], "The name should be within 40 characters.");
}

// Both naming dialogs take the scheme's colours when they are shown, each part its own key.
TEST_F(ContainerFixture, TheNamingDialogsTakeTheSchemesColours) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const char* scheme = "NamingDialogs";
    const struct {
        const char* key;
        QRgb rgb;
    } colours[] = {
        {"BackColor", 0x102030},       {"LabelFontColor", 0x405060}, {"DataColor", 0x708090},
        {"coEntryInactiveBground", 0xA0B0C0}, {"coBorderColor", 0x112233}, {"ButtonFontColor", 0x445566},
        {"ButtonBackColor", 0x778899}, {"GridBackColor", 0xAABBCC},
    };
    config.StoreIniValue("Preference", "Color", scheme);
    auto colour = [&](const char* key) {
        for (const auto& c : colours)
            if (qstrcmp(c.key, key) == 0)
                return QColor(c.rgb);
        return QColor();
    };
    for (const auto& c : colours)
        config.StoreIniValue(scheme, c.key, QString::number(rt::fromQColor(QColor(c.rgb))));
    // Pixels of each part as drawn, away from borders and texts.
    auto pixel = [](QWidget* w, QPoint at) { return QColor(w->grab().toImage().pixel(at)); };

    TChgNameFrm rename;
    rename.show();
    EXPECT_EQ(pixel(&rename, {2, 2}), colour("BackColor"));
    EXPECT_EQ(rename.OldNameLbl->palette().color(QPalette::WindowText), colour("LabelFontColor"));
    EXPECT_EQ(rename.NewNameEDT->palette().color(QPalette::Text), colour("DataColor"));
    EXPECT_EQ(pixel(rename.NewNameEDT, {rename.NewNameEDT->width() - 4, rename.NewNameEDT->height() / 2}),
              colour("coEntryInactiveBground"));
    EXPECT_EQ(pixel(rename.NewNameEDT, {0, rename.NewNameEDT->height() / 2}), colour("coBorderColor"));
    EXPECT_EQ(rename.OKbut->palette().color(QPalette::ButtonText), colour("ButtonFontColor"));
    EXPECT_EQ(rename.CancelBut->palette().color(QPalette::Button), colour("ButtonBackColor"));

    TNewViewSelFrm type;
    type.show();
    EXPECT_EQ(pixel(&type, {2, 2}), colour("BackColor"));
    EXPECT_EQ(type.ViewTypeLB->palette().color(QPalette::Text), colour("DataColor"));
    EXPECT_EQ(pixel(type.ViewTypeLB, {type.ViewTypeLB->width() - 4, type.ViewTypeLB->height() - 4}),
              colour("GridBackColor"));
    EXPECT_EQ(type.OK_But->palette().color(QPalette::ButtonText), colour("ButtonFontColor"));
    config.StoreIniValue("Preference", "Color", "");
}

// The three history lists take the scheme when the book applies its colours, and the label
// font of the user's font style; the approval list writes waiting orders in the inactive
// status colour where the scheme gives it as a number, not in the black and day schemes,
// and follows colour changes by itself.
TEST_F(ContainerFixture, TheHistoryListsTakeTheSchemeAndTheLabelFont) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    auto box = [](QComboBox* combo) { return qobject_cast<Fennick::TColorCombobox*>(combo); };
    struct Case {
        const char* scheme;
        const char* inactive;  // coStatusOrdInac as the scheme spells it
        rt::TColor approvalFont;
    };
    const Case cases[] = {
        {"HistoryPlain", "255", 255},          // a number: the waiting orders' colour
        {"HistoryNamed", "clRed", 0x123456},   // not a number: DataColor
        {"dayStyleColor", "255", 0x123456},    // the day scheme keeps DataColor
        {"BLACKSTYLECOLOR", "255", 0x123456},  // and so does the black one
    };
    for (const Case& c : cases) {
        config.StoreIniValue(c.scheme, "DataColor", QString::number(0x123456));
        config.StoreIniValue(c.scheme, "NormalInputBackColor", QString::number(0x0A0B0C));
        config.StoreIniValue(c.scheme, "coBorderColor", QString::number(0x203040));
        config.StoreIniValue(c.scheme, "coArrowColor", QString::number(0x506070));
        config.StoreIniValue(c.scheme, "coStatusOrdInac", c.inactive);
        config.StoreIniValue("Preference", "Color", c.scheme);
        TOrderBookContainerPro book;
        book.ApplyColors();
        for (QComboBox* combo : {book.OrderHistory->OrderHistCombo, book.TradeHistory->TradeHistCombo}) {
            ASSERT_NE(box(combo), nullptr);
            EXPECT_EQ(box(combo)->FontColor(), rt::TColor(0x123456)) << c.scheme;
            EXPECT_EQ(box(combo)->Color(), rt::TColor(0x0A0B0C)) << c.scheme;
            EXPECT_EQ(box(combo)->BorderColor(), rt::TColor(0x203040)) << c.scheme;
            EXPECT_EQ(box(combo)->ArrowColor(), rt::TColor(0x506070)) << c.scheme;
        }
        Fennick::TColorCombobox* approval = box(book.ApprovalHistory->ApprovalOrderCombo);
        ASSERT_NE(approval, nullptr);
        EXPECT_EQ(approval->FontColor(), c.approvalFont) << c.scheme;
        EXPECT_EQ(approval->Color(), rt::TColor(0x0A0B0C)) << c.scheme;
    }
    TOrderBookContainerPro book;
    config.StoreIniValue("HistoryPlain", "DataColor", QString::number(0x654321));
    config.StoreIniValue("HistoryPlain", "coStatusOrdInac", "");
    config.StoreIniValue("Preference", "Color", "HistoryPlain");
    TKx2EventMgr::GetInstance()->DispatchColorUpdate();
    EXPECT_EQ(box(book.ApprovalHistory->ApprovalOrderCombo)->FontColor(), rt::TColor(0x654321));

    config.StoreIniValue("HistoryFonts", "LabelFont", "Arial,1,9");
    config.StoreIniValue("Preference", "FontStyle", "HistoryFonts");
    book.ApplyFonts();
    for (QComboBox* combo : {book.OrderHistory->OrderHistCombo, book.TradeHistory->TradeHistCombo,
                             book.ApprovalHistory->ApprovalOrderCombo}) {
        EXPECT_EQ(combo->font().family(), "Arial");
        EXPECT_EQ(combo->font().pointSize(), 9);
        EXPECT_TRUE(combo->font().bold());
    }
    config.StoreIniValue("Preference", "FontStyle", "");
    config.StoreIniValue("Preference", "Color", "");
}

// The bar above the views follows the scheme and the font style the book is told of: its
// panels in the back colour, the view list in the input colours with the scheme's border
// and arrow, the cancel group's label in the label colour, the buttons' faces; the data font
// on the bar and the list, the button font on the buttons only with ChangeUIA.
TEST_F(ContainerFixture, TheBarTakesEveryColourAndFontOfTheScheme) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const QString scheme = QStringLiteral("BarScheme");
    const std::pair<const char*, rt::TColor> colours[] = {
        {"BackColor", 0x202020},        {"DataColor", 0x00E0E0},   {"NormalInputBackColor", 0x303030},
        {"coBorderColor", 0x0080FF},    {"coArrowColor", 0xFF8000}, {"LabelFontColor", 0x40FF40},
        {"ButtonBackColor", 0x505050},  {"ButtonFontColor", 0xF0F0F0}, {"TitleBackColor", 0x383838},
        {"TitleFontColor", 0xF0F0F0},   {"GridBackColor", 0x101010},
    };
    for (const auto& [key, value] : colours)
        config.StoreIniValue(scheme, key, QString::number(value));
    config.StoreIniValue("BarFonts", "DataFont", "Arial,0,12");
    config.StoreIniValue("BarFonts", "ButtonFont", "\"Courier New\",1,8");
    config.StoreIniValue("Preference", "ChangeUIA", "y");
    TKx2OrderBookFrm frame(nullptr, &list);
    frame.resize(1170, 450);
    TOrderBookContainerPro& book = *frame.Container();
    // Told through the hub, as the preferences dialog tells every view.
    config.StoreIniValue("Preference", "Color", scheme);
    config.StoreIniValue("Preference", "FontStyle", "BarFonts");
    TKx2EventMgr::GetInstance()->DispatchColorUpdate();
    TKx2EventMgr::GetInstance()->DispatchFontUpdate();

    auto window = [](QWidget* w) { return rt::fromQColor(w->palette().color(QPalette::Window)); };
    auto list = qobject_cast<Fennick::TColorCombobox*>(book.ViewList);
    ASSERT_NE(list, nullptr);
    const struct {
        const char* what;
        rt::TColor seen;
        const char* key;
    } checks[] = {
        {"book", window(&book), "BackColor"},
        {"Panel1", window(book.Panel1), "BackColor"},
        {"Panel2", window(book.Panel2), "BackColor"},
        {"Panel3", window(book.Panel3), "BackColor"},
        {"buttonPanel", window(book.buttonPanel), "BackColor"},
        {"frame", window(&frame), "BackColor"},
        {"view list font", list->FontColor(), "DataColor"},
        {"view list", list->Color(), "NormalInputBackColor"},
        {"view list border", list->BorderColor(), "coBorderColor"},
        {"view list arrow", list->ArrowColor(), "coArrowColor"},
        {"Panel3 text", rt::fromQColor(book.Panel3->palette().color(QPalette::ButtonText)), "DataColor"},
        {"Cancel:", rt::fromQColor(book.lblCancel->palette().color(QPalette::WindowText)), "LabelFontColor"},
        {"CXL face", rt::fromQColor(book.Button("CXL")->palette().color(QPalette::Button)), "ButtonBackColor"},
        {"ALL face", rt::fromQColor(book.Button("CXL ALL")->palette().color(QPalette::Button)), "ButtonBackColor"},
    };
    for (const auto& c : checks) {
        const auto it = std::find_if(std::begin(colours), std::end(colours),
                                     [&](const auto& p) { return QLatin1String(p.first) == QLatin1String(c.key); });
        EXPECT_EQ(c.seen, it->second) << c.what << " should be " << c.key;
    }
    for (QWidget* w : {static_cast<QWidget*>(book.ViewList), book.Panel1, book.Panel3}) {
        EXPECT_EQ(w->font().family(), "Arial");
        EXPECT_EQ(w->font().pointSize(), 12);
    }
    for (const char* b : {"CXL", "ACT ALL", "CXL SELL"}) {
        EXPECT_EQ(book.Button(b)->font().family(), "Courier New") << b;
        EXPECT_TRUE(book.Button(b)->font().bold()) << b;
    }
    // The font change reaches the shown view: its grid and filter editors take the data font,
    // the filter bar's buttons the button font.
    EXPECT_EQ(book.CurrentView()->GetOBFont().family(), "Arial");
    EXPECT_EQ(book.CurrentView()->FilterFieldValue->font().family(), "Arial");
    EXPECT_EQ(book.CurrentView()->GoFilterBtn->font().family(), "Courier New");

    if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty()) {
        // The buttons a dealer holds the rights to, for the eye.
        for (const char* b : {"CXL", "INAC", "ACT", "CHANGE", "CXL ALL", "CXL BUY", "CXL SELL", "INAC ALL", "ACT ALL"})
            book.Button(b)->show();
        book.gbCancelAll->show();
        frame.show();
        QApplication::processEvents();
        frame.grab().save(QDir(dirName).filePath(QStringLiteral("orderbook-scheme.png")));
    }
    // The data colour alone: the view list, the history lists and the shown view's rows.
    config.StoreIniValue(scheme, "DataColor", "$0000FFFF");
    book.ApplyDataColor();
    EXPECT_EQ(list->FontColor(), rt::TColor(0x0000FFFF));
    EXPECT_EQ(qobject_cast<Fennick::TColorCombobox*>(book.OrderHistory->OrderHistCombo)->FontColor(),
              rt::TColor(0x0000FFFF));
    EXPECT_EQ(book.CurrentView()->DataColor, rt::TColor(0x0000FFFF));

    // Without ChangeUIA the buttons keep their own font.
    config.StoreIniValue("Preference", "ChangeUIA", "");
    TOrderBookContainerPro plain;
    EXPECT_NE(plain.Button("CXL")->font().family(), "Courier New");
    config.StoreIniValue("Preference", "Color", "");
    config.StoreIniValue("Preference", "FontStyle", "");
}

TEST_F(ContainerFixture, ButtonsFollowEntitlementsAndActOnTheSelectedOrder) {
    struct Case {
        QStringList granted;
        QStringList shown;
    };
    const QStringList all{"CXL", "INAC", "ACT", "CHANGE", "CONFIRM", "REJECT", "APPROVE", "RESET",
                          "WORK", "CXL ALL", "CXL BUY", "CXL SELL", "INAC ALL", "ACT ALL"};
    const Case cases[] = {
        {{}, {}},
        {{"ORDCancel", "ORDChange"}, {"CXL", "CHANGE"}},
        {{"ORDActive", "ORDInac", "ORDInacAll"}, {"ACT", "ACT ALL", "INAC", "INAC ALL"}},
        {{"ORDCancelAll"}, {"CXL ALL", "CXL BUY", "CXL SELL"}},
        {{"ORDApprPos", "ORDConfirm", "ORDReject", "ORDReset", "ORDWorking"},
         {"APPROVE", "CONFIRM", "REJECT", "RESET", "WORK"}},
    };
    // The session only gains rights, so each case adds its own to those before it.
    QStringList shown;
    for (const Case& c : cases) {
        env.session->grant(c.granted);
        shown += c.shown;
        TOrderBookContainerPro box;
        box.ShowEntitledButtons(true);
        box.show();
        for (const QString& caption : all)
            EXPECT_EQ(box.Button(caption)->isVisible(), shown.contains(caption))
                << caption.toStdString() << " with " << c.granted.join(',').toStdString();
    }

    // A book on the list: CXL acts on the selected row through the service; the bulk
    // cancel of one side meets each order's own rights.
    RecordingActions service;
    service.OrderList = &list;
    TKx2OrderBookFrm frame(nullptr, &list);
    frame.resize(1170, 450);
    frame.show();
    TOrderBookFlyTreeView* view = frame.View();
    ASSERT_NE(view->FindOrderNode("S1"), nullptr);
    view->SelectNode(view->FindOrderNode("S1"));
    QTest::mouseClick(frame.Container()->Button("CXL"), Qt::LeftButton);
    EXPECT_EQ(service.sent, QStringList{"cancel:S1"});
    service.sent.clear();
    QTest::mouseClick(frame.Container()->Button("CXL BUY"), Qt::LeftButton);
    EXPECT_EQ(service.sent, QStringList{"cancel:B1"});

    // The main window's shortcut 501 cancels the selected order too; 502 shows only with
    // the cancel-all right, which this user holds.
    service.sent.clear();
    QHash<int, rt::TAction*> keys;
    for (rt::TAction* a : frame.GetActionList())
        keys.insert(a->Tag, a);
    ASSERT_TRUE(keys.contains(501) && keys.contains(529));
    EXPECT_EQ(keys[501]->Category, "Order Book");
    EXPECT_TRUE(keys[502]->Visible);
    view->SelectNode(view->FindOrderNode("S1"));
    keys[501]->Execute();
    EXPECT_EQ(service.sent, QStringList{"cancel:S1"});
}

// The window around a restored book is titled from the book: a typed caption reaches it,
// the menu's own caption asks nothing of it.
TEST_F(ContainerFixture, ARestoredBookTellsItsWindowTheTypedCaption) {
    for (const auto& [layout, told] : {std::pair{"\"Caption=Desk A\",isClientInput=1", "Desk A"},
                                       std::pair{"Caption=Other,isClientInput=0", ""}}) {
        TKx2OrderBookFrm restored;
        QString title;
        restored.OnCaptionChange = [&title](TFrameKx2Base*, const QString& caption) { title = caption; };
        restored.SetLayoutData(GetBytes(QString::fromLatin1(layout)));
        EXPECT_EQ(title, QString::fromLatin1(told)) << layout;
    }
}

TEST_F(ContainerFixture, EachBookAsksItsCaptionAndKeepsItInTheLayout) {
    // Two captions typed, one box cancelled (no book opens), one confirmed empty.
    QStringList answers{"Desk A", "Desk B", "-", ""};
    KX2SetInputQueryHook([&answers](QDialog&, QLineEdit& edit) {
        const QString a = answers.takeFirst();
        if (a == QLatin1String("-"))
            return int(QDialog::Rejected);
        edit.setText(a);
        return int(QDialog::Accepted);
    });
    TKx2OrderBookFrm prototype;
    std::unique_ptr<TFrameKx2Base> a(prototype.Clone());
    std::unique_ptr<TFrameKx2Base> b(prototype.Clone());
    EXPECT_EQ(prototype.Clone(), nullptr);
    std::unique_ptr<TFrameKx2Base> cancelled(prototype.Clone());
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(a->GetTitleCaption(), "Desk A");
    EXPECT_EQ(b->GetTitleCaption(), "Desk B");
    EXPECT_EQ(cancelled->GetTitleCaption(), "Order Book");
    EXPECT_EQ(static_cast<TKx2OrderBookFrm*>(a.get())->Container()->ViewNames(),
              (QStringList{"Default Grid 0", "Default Tree 2"}));
    EXPECT_TRUE(GetString(cancelled->GetLayoutData()).contains("isClientInput=0"));

    // A restored book takes a typed caption back; one typed here keeps its own.
    TKx2OrderBookFrm restored;
    restored.SetLayoutData(a->GetLayoutData());
    EXPECT_EQ(restored.GetTitleCaption(), "Desk A");
    static_cast<TKx2OrderBookFrm*>(b.get())->SetLayoutData(a->GetLayoutData());
    EXPECT_EQ(b->GetTitleCaption(), "Desk B");
    TKx2OrderBookFrm plain;
    plain.SetLayoutData(GetBytes("Caption=Other,isClientInput=0"));
    EXPECT_EQ(plain.GetTitleCaption(), "Order Book");

    // Full Screen asks the main window to take the book to a window of its own, and back.
    QStringList requests;
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    TNotifyHandle full = hub->ListenChannel(
        kx2cid::FULLSCREENREQUEST, [&](TObjectRef, TObjectRef) { requests << "full"; }, &plain);
    TNotifyHandle back = hub->ListenChannel(
        kx2cid::RESTORESCREENREQUEST, [&](TObjectRef, TObjectRef) { requests << "restore"; }, &plain);
    QTest::mouseClick(plain.Container()->ResizeViewBtn, Qt::LeftButton);
    QTest::mouseClick(plain.Container()->ResizeViewBtn, Qt::LeftButton);
    EXPECT_EQ(requests, (QStringList{"full", "restore"}));
}

}  // namespace

namespace {

TEST_F(ContainerFixture, ViewsSurviveTheLayoutWithTheCurrentOneLast) {
    TKx2OrderBookFrm book(nullptr, &list);
    TOrderBookContainerPro* box = book.Container();
    box->AddGridView();  // Default Grid 1, now current
    box->AddView(box->GetView(2), QString::fromUtf8("\xe8\xa8\x82\xe5\x96\xae, \"A\""));
    box->GetView(2)->SetColNames({"ORDER_NO", "SYMBOL", "QTY"});
    box->ViewList->setCurrentIndex(0);
    box->ViewListChange();
    const QByteArray layout = book.GetLayoutData();
    const QString text = GetString(layout);
    // One block per view, the current one (Default Grid 0) last.
    EXPECT_EQ(text.count("object TOrderBookInfo"), 3);
    EXPECT_GT(text.lastIndexOf("'Default Grid 0'"), text.lastIndexOf("'Default Tree 2'"));

    TKx2OrderBookFrm restored(nullptr, &list);
    for (int i = 0; i < 100; ++i)
        restored.SetLayoutData(layout);
    TOrderBookContainerPro* again = restored.Container();
    EXPECT_EQ(again->ViewNames(),
              (QStringList{"Default Tree 2", QString::fromUtf8("\xe8\xa8\x82\xe5\x96\xae, \"A\""),
                           "Default Grid 0"}));
    // Only the view that was current is built; the others wait until first selected, and
    // are written back in their place meanwhile.
    EXPECT_EQ(again->PageControl1->count(), 1);
    EXPECT_EQ(again->SavedViewCount(), 2);
    EXPECT_EQ(again->GetView(0), nullptr);
    ASSERT_NE(again->CurrentView(), nullptr);
    EXPECT_EQ(again->CurrentView(), again->GetView(2));
    EXPECT_NE(again->GetView(2)->FindOrderNode("B1"), nullptr);
    const QString rewritten = GetString(restored.GetLayoutData());
    EXPECT_EQ(rewritten.count("object TOrderBookInfo"), 3);
    EXPECT_GT(rewritten.lastIndexOf("'Default Grid 0'"), rewritten.lastIndexOf("'Default Tree 2'"));
    for (int position : {0, 1}) {
        again->ViewList->setCurrentIndex(position);
        again->ViewListChange();
    }
    EXPECT_EQ(again->PageControl1->count(), 3);
    EXPECT_EQ(again->SavedViewCount(), 0);
    ASSERT_NE(again->GetView(0), nullptr);
    ASSERT_NE(again->GetView(1), nullptr);
    EXPECT_TRUE(again->GetView(0)->FTreeView);
    EXPECT_NE(again->GetView(0)->FindOrderNode("B1"), nullptr);
    EXPECT_EQ(again->GetView(1)->GetColNames(), (QStringList{"ORDER_NO", "SYMBOL", "QTY"}));
    EXPECT_EQ(again->CurrentView(), again->GetView(1));
    EXPECT_EQ(again->ViewNames(), (QStringList{"Default Tree 2", QString::fromUtf8("\xe8\xa8\x82\xe5\x96\xae, \"A\""),
                                               "Default Grid 0"}));

    // A malformed views text is logged; the book keeps views to show.
    TKx2OrderBookFrm broken(nullptr, &list);
    broken.SetLayoutData(GetBytes("FormDate=object TOrderBookInfo\r\n  ViewType = \r\nend"));
    EXPECT_EQ(broken.Container()->GetViewCount(), 2);
}

}  // namespace

namespace {

TEST_F(ContainerFixture, TheLatestOrdersComboKeepsTwoHundredNewestFirst) {
    for (int i = 0; i < 248; ++i)
        order(QString("OF%1").arg(i, 3, 10, QChar('0')), i % 2);
    order("OFH", 0)->flags3 = 0x400000;  // hidden orders are never listed
    TKx2OrderBookFrm book(nullptr, &list);
    TOrderHistory* history = book.Container()->OrderHistory;
    ASSERT_EQ(history->OrderNumbers().size(), 200);
    EXPECT_EQ(history->OrderNumbers().first(), "OF247");
    EXPECT_EQ(history->OrderHistCombo->itemText(0).left(2), "S ");

    // A change brings an order back to the top; picking it selects its row.
    TzubOrder* old = list.getOrderByOrderNum("B1");
    old->status = 4;
    list.FireEvent(old);
    EXPECT_EQ(history->OrderNumbers().first(), "B1");
    EXPECT_EQ(history->OrderNumbers().size(), 200);
    EXPECT_FALSE(history->OrderNumbers().contains("OFH"));
    history->OrderHistCombo->setCurrentIndex(0);
    emit history->OrderHistCombo->activated(0);
    ASSERT_FALSE(book.View()->CollectSelection().isEmpty());
    EXPECT_EQ(book.View()->CollectSelection().first()->zubOrderNo, "B1");

    // An order hidden since it was listed leaves at its next change.
    old->flags3 |= 0x400000;
    list.FireEvent(old);
    EXPECT_FALSE(history->OrderNumbers().contains("B1"));
}

}  // namespace

namespace {

// A book opened while the desk's orders are still loading shows nothing the list announces
// before its reload; the first reload loads every view, a later one only when the bulk
// load before it carried changes the book dropped, and a cleared list loads it again.
TEST_F(ContainerFixture, TheControllerLoadsOnTheFirstReloadAndOnAClearedList) {
    list.loading = true;
    TKx2OrderBookFrm frame(nullptr, &list);
    TOrderBookFlyTreeView* tree = frame.View();
    TOrderBookFlyTreeView* grid = frame.Container()->GetView(0);
    list.loading = false;
    TzubOrder* early = order("E1", 0);
    list.FireEvent(early);
    EXPECT_EQ(tree->FindOrderNode("E1"), nullptr);
    list.FireReload();
    for (TOrderBookFlyTreeView* view : {tree, grid}) {
        EXPECT_NE(view->FindOrderNode("E1"), nullptr);
        EXPECT_NE(view->FindOrderNode("B1"), nullptr);
    }
    order("L1", 0);  // listed without an announcement
    list.FireReload();
    EXPECT_EQ(tree->FindOrderNode("L1"), nullptr);
    list.FireClearOrder();
    EXPECT_NE(tree->FindOrderNode("L1"), nullptr);
    // A later bulk load: its changes are dropped, and its reload shows them.
    list.loading = true;
    list.FireEvent(order("L2", 0));
    list.loading = false;
    EXPECT_EQ(tree->FindOrderNode("L2"), nullptr);
    list.FireReload();
    EXPECT_NE(tree->FindOrderNode("L2"), nullptr);
}

// Asked about codes, the controller answers from the service's set, and no code past the
// set's end is ever allowed.
TEST_F(ContainerFixture, ActionChecksFollowTheServiceAndStopAtTheSetsEnd) {
    TOrderBookControl control(nullptr, &list);
    QList<int> asked;
    control.OnGetOrderActions = [&](TzubOrder*) {
        asked << 1;
        return TOrderActionSet{7, 95};
    };
    TzubOrder* o = list.getOrderByOrderNum("B1");
    EXPECT_TRUE(control.IsActionAllowed(nullptr, o, 7));
    EXPECT_TRUE(control.IsActionAllowed(nullptr, o, 95));
    EXPECT_FALSE(control.IsActionAllowed(nullptr, o, 8));
    EXPECT_FALSE(control.IsActionAllowed(nullptr, o, 96));
    EXPECT_FALSE(control.IsActionAllowed(nullptr, nullptr, 7));
    EXPECT_EQ(asked.size(), 3);
}

// A transferred order is claimed for the user once, however many books are open, and only
// in order-request mode for an order the list passed to this very user; the order keeps
// its own attribute pair.
TEST_F(ContainerFixture, OwnershipIsClaimedOnceForAllBooksAndOnlyForTheUser) {
    RecordingActions service;
    service.OrderList = &list;
    TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
    auto first = std::make_unique<TKx2OrderBookFrm>(nullptr, &list);
    auto second = std::make_unique<TKx2OrderBookFrm>(nullptr, &list);
    TzubOrder* o = list.getOrderByOrderNum("B1");
    o->setSysRefName("REF");
    struct Case {
        bool requestMode;
        const char* newOwner;
        QStringList sent;
    };
    // A group of users that lists this user, and one that does not.
    kx2test::GroupRequests requests("[DESK]", "U1,U3", true);
    TZUBReqOrderBaseList::SetInstance(&requests);
    const Case cases[] = {
        {false, "U1", {}},
        {true, "U2", {}},
        {true, "[OTHER]", {}},
        {true, "U1", {"schange:B1"}},
        {true, "[DESK]", {"schange:B1"}},
    };
    for (const Case& c : cases) {
        TKx2ApplicationProfile::GetInstance().ReceiveOrdReq = c.requestMode;
        o->setLastUser(c.newOwner);
        service.sent.clear();
        list.FireTakeOwnership(o);
        EXPECT_EQ(service.sent, c.sent) << c.requestMode << c.newOwner;
    }
    EXPECT_EQ(o->sysRefName(), "REF");
    // The listener goes with the last book.
    first.reset();
    service.sent.clear();
    list.FireTakeOwnership(o);
    EXPECT_EQ(service.sent.size(), 1);
    second.reset();
    EXPECT_EQ(list.ChannelCallbackCount("TAKEOWNER"), 0);
    TZUBReqOrderBaseList::SetInstance(nullptr);
    TKx2ApplicationProfile::GetInstance().ReceiveOrdReq = false;
    TUserProfile::setInstance(nullptr);
}

// The last new order is the one that last got a row in the book: a change of a listed
// order does not replace it.
TEST_F(ContainerFixture, CancelLastNewOrderCancelsTheOrderThatLastGotARow) {
    env.session->grant({"ORDCancel"});
    RecordingActions service;
    service.OrderList = &list;
    TKx2OrderBookFrm frame(nullptr, &list);
    {
        kx2test::LogCapture log;
        frame.ProcessExecuteShortcut(512);
        EXPECT_TRUE(log.contains("There is no last new order!", zubLogError));
        EXPECT_TRUE(service.sent.isEmpty());
    }
    list.FireEvent(order("N1", 0));
    list.FireEvent(list.getOrderByOrderNum("B1"));
    frame.ProcessExecuteShortcut(512);
    EXPECT_EQ(service.sent, QStringList{"cancel:N1"});
}

// Every key of the book is in the main window's table, and a few of the new ones reach
// the view.
TEST_F(ContainerFixture, EveryBookKeyIsOffered) {
    TKx2OrderBookFrm frame(nullptr, &list);
    QSet<int> tags;
    for (rt::TAction* a : frame.GetActionList())
        tags.insert(a->Tag);
    for (int tag = 501; tag <= 529; ++tag)
        EXPECT_TRUE(tags.contains(tag)) << tag;
    // Next and Prev are the main window's: hidden here, with the book in the cycle.
    for (rt::TAction* a : frame.GetActionList())
        if (a->Tag == 812 || a->Tag == 813)
            EXPECT_FALSE(a->Visible) << a->Tag;
    EXPECT_TRUE(tags.contains(812) && tags.contains(813));
    EXPECT_TRUE(frame.GetIsLoop());
    // A supervisor whose orders load on demand has a book of his own on the desk: this one
    // is not offered, and brings no keys.
    TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    const int mode = profile.Mode;
    const bool supervisor = profile.SupervisorMode, onDemand = profile.LoadOnDemand;
    profile.SupervisorMode = true;
    profile.LoadOnDemand = true;
    for (int m : {0, 1}) {
        profile.Mode = m;
        EXPECT_EQ(frame.GetIsVisible(), m != 0) << m;
    }
    TKx2OrderBookFrm supervised(nullptr, &list);
    EXPECT_TRUE(supervised.GetActionList().isEmpty());
    profile.Mode = mode;
    profile.SupervisorMode = supervisor;
    profile.LoadOnDemand = onDemand;
    // Filter all, then full screen.
    QStringList requests;
    TNotifyHandle full = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::FULLSCREENREQUEST, [&](TObjectRef, TObjectRef) { requests << "full"; }, &frame);
    frame.ProcessExecuteShortcut(518);
    EXPECT_EQ(requests, QStringList{"full"});
}

// With BOOK/UNBOOK the button always says what it does: disabled without an order to book
// (never a blank face), BOOK or UNBOOK by the selection; CONFIRM stays hidden.
TEST_F(ContainerFixture, TheBookButtonNeverShowsBlank) {
    env.session->grant({"ORDConfirm", "ORDBook", "ORDAdjAcc"});
    TOrderBookContainerPro box;
    box.SetBookUnBookMode(true);
    box.ShowEntitledButtons(true);
    box.show();
    QPushButton* book = box.Button("BOOK");
    EXPECT_TRUE(book->isVisible());
    EXPECT_EQ(book->text(), "BOOK");
    EXPECT_FALSE(book->isEnabled());
    EXPECT_FALSE(box.Button("CONFIRM")->isVisible());
    EXPECT_TRUE(box.Button("ALLOCATE")->isVisible());
    box.SetBookCaption("UNBOOK");
    EXPECT_EQ(book->text(), "UNBOOK");
    EXPECT_TRUE(book->isEnabled());
    box.SetBookCaption(QString());
    EXPECT_EQ(book->text(), "BOOK");
    EXPECT_FALSE(book->isEnabled());

    // Following the selection: ALLOCATE by code 4; CONFIRM not even with 9.
    box.FActionBtnByStatus = true;
    box.ShowOrderActions(TOrderActionSet{4, 9}, QString());
    EXPECT_TRUE(box.Button("ALLOCATE")->isVisible());
    EXPECT_FALSE(box.Button("CONFIRM")->isVisible());
    // Without code 4 the entitled button keeps its place, disabled.
    box.ShowOrderActions(TOrderActionSet{}, QString());
    EXPECT_TRUE(box.Button("ALLOCATE")->isVisible());
    EXPECT_FALSE(box.Button("ALLOCATE")->isEnabled());
}

// RELOAD replaces CHANGE in a manual-booking book of a DB-Mode user with DBReload, and
// reloads the list.
TEST_F(ContainerFixture, ReloadReplacesChangeInAManualBookingBook) {
    env.session->grant({"ORDChange"});
    for (bool reloadRight : {false, true}) {
        if (reloadRight)
            env.session->grant({"DBReload"});
        TKx2OrderBookFrm frame(nullptr, &list);
        frame.show();
        TOrderBookContainerPro* box = frame.Container();
        box->SetManualBookMode(true);
        EXPECT_EQ(box->Button("RELOAD")->isVisible(), reloadRight);
        EXPECT_EQ(box->Button("CHANGE")->isVisible(), !reloadRight);
    }
    int reloads = 0;
    TOrderBookContainerPro box;
    box.OnReloadOrders = [&](QObject*) { ++reloads; };
    box.actreloadExecute();
    EXPECT_EQ(reloads, 1);
}

// Colour schemes: the two shipped styles paint every button in the button font colour,
// whatever the case of the name; others tell the actions apart.
TEST_F(ContainerFixture, ButtonColoursFollowTheScheme) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    config.StoreIniValue("Plain", "ButtonFontColor", "clYellow");
    TOrderBookContainerPro box;
    const QColor yellow = rt::toQColor(0x00FFFF);
    for (const char* scheme : {"blackstylecolor", "DayStyleColor", "DAYSTYLECOLOR"}) {
        config.StoreIniValue("Preference", "Color", scheme);
        config.StoreIniValue(scheme, "ButtonFontColor", "clYellow");
        box.LoadColors();
        for (const char* caption : {"CXL", "ACT", "CXL ALL", "CXL BUY"})
            EXPECT_EQ(box.Button(caption)->palette().color(QPalette::ButtonText), yellow) << scheme << " " << caption;
    }
    config.StoreIniValue("Preference", "Color", "Plain");
    box.LoadColors();
    EXPECT_EQ(box.Button("CXL")->palette().color(QPalette::ButtonText), rt::toQColor(0x0000FF));
    EXPECT_EQ(box.Button("ACT")->palette().color(QPalette::ButtonText), rt::toQColor(0x800000));
    EXPECT_EQ(box.Button("CXL ALL")->palette().color(QPalette::ButtonText), rt::toQColor(0x0000FF));
    // Disabled, a button greys as the style does.
    EXPECT_NE(box.Button("CXL")->palette().color(QPalette::Disabled, QPalette::ButtonText), rt::toQColor(0x0000FF));
    config.StoreIniValue("Preference", "Color", "");
}

// The caption buttons: show/hide takes the action buttons and filter bars away and comes
// back from the layout, HideRunTimeBtn hides the template button of that book only, the
// layout can hide the host's close button, and the template is saved.
TEST_F(ContainerFixture, CaptionButtonsAndTheirLayoutKeys) {
    TKx2OrderBookFrm frame(nullptr, &list);
    frame.show();
    const QList<TZubButton*> buttons = frame.GetZubButton();
    ASSERT_NE(frame.ShowHideButton(), nullptr);
    ASSERT_NE(frame.SaveTemplateButton(), nullptr);
    EXPECT_TRUE(buttons.contains(frame.ShowHideButton()));
    frame.ShowHideButton()->OnClick(frame.ShowHideButton());
    EXPECT_FALSE(frame.Container()->buttonPanel->isVisible());
    const QString layout = GetString(frame.GetLayoutData());
    EXPECT_TRUE(layout.contains("ShowHideBtn=0"));
    EXPECT_TRUE(layout.contains("ColorScheme="));

    TKx2OrderBookFrm restored(nullptr, &list);
    restored.show();
    restored.GetZubButton();
    bool closeShown = true;
    restored.OnCloseButtonVisible = [&](TFrameKx2Base*, bool visible) { closeShown = visible; };
    restored.SetLayoutData(GetBytes(layout + ",EnableCloseBtn=0"));
    EXPECT_EQ(restored.ShowHideButton()->Status, 0);
    EXPECT_FALSE(restored.Container()->buttonPanel->isVisible());
    EXPECT_FALSE(closeShown);
    restored.SetLayoutData(GetBytes("ShowHideBtn=x"));  // not a number: hidden
    EXPECT_EQ(restored.ShowHideButton()->Status, 0);

    TKx2OrderBookFrm opened(nullptr, &list);
    opened.GetZubButton();
    opened.SetupParam({"\"RAccount=A1\",HideRunTimeBtn=1"});
    EXPECT_FALSE(opened.SaveTemplateButton()->Visible);
    EXPECT_TRUE(frame.SaveTemplateButton()->Visible);

    messages.clear();
    frame.SaveTemplateClick();
    EXPECT_EQ(messages, QStringList{"Save template successfully"});
}

// A book opened with a filter text shows every view filtered by its field, drops a combined
// filter a view held before, and takes the layout keys the text carries.
TEST_F(ContainerFixture, AnOpeningFilterFiltersEveryViewAndDropsACombinedFilter) {
    TKx2OrderBookFrm opened(nullptr, &list);
    TOrderBookContainerPro& book = *opened.Container();
    ASSERT_EQ(book.GetViewCount(), 2);
    book.GetView(0)->ApplyFilterExpression(QStringLiteral("SYMBOL = '00005'"), QStringLiteral("AND"));
    ASSERT_TRUE(book.GetView(0)->Filter()->FMultiFilterOn);
    opened.SetupParam({TKx2OrderBookFrm::AccountOrderBookParam("A1") + ",isClientInput=1,\"Caption=A1 book\""});
    for (int i = 0; i < book.GetViewCount(); ++i) {
        TFilterControl* filter = book.GetView(i)->Filter();
        EXPECT_FALSE(filter->FMultiFilterOn) << i;
        EXPECT_EQ(filter->FField, "RAccount") << i;
        EXPECT_EQ(filter->FValue, "A1") << i;
    }
    EXPECT_EQ(opened.GetTitleCaption(), "A1 book");
}

// A book embedded in an account's workspace shows that account alone in every view it
// switches to, and once told to stop no longer follows the account, symbol and order picked
// elsewhere.
TEST_F(ContainerFixture, AnEmbeddedBookShowsItsAccountAloneAndStopsFollowingPicks) {
    auto other = kx2test::bookOrder("C1", 0);
    other->account = "A2";
    list.AddOrder(std::move(other));
    TKx2OrderBookFrm frame(nullptr, &list);
    frame.Control()->DisplayAllReload();
    TOrderBookContainerPro& book = *frame.Container();
    auto shown = [](TOrderBookFlyTreeView* view, const char* no) {
        TOrderBookNode* node = view->FindOrderNode(QString::fromLatin1(no));
        return node && !node->Hidden;
    };
    ASSERT_TRUE(shown(book.CurrentView(), "C1"));
    frame.SetAccountFilterOn(true);
    frame.SetAccountFilter("A2");
    EXPECT_TRUE(shown(book.CurrentView(), "C1"));
    EXPECT_FALSE(shown(book.CurrentView(), "B1"));
    book.ViewList->setCurrentIndex(0);
    book.ViewListChange();
    EXPECT_TRUE(shown(book.CurrentView(), "C1"));
    EXPECT_FALSE(shown(book.CurrentView(), "S1"));

    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    auto count = [&](const char* channel) { return selection.ChannelCallbackCount(QString::fromLatin1(channel)); };
    const int account = count("4001"), symbol = count("4002"), orderNo = count("4003");
    frame.StopAutoFilterListening();
    EXPECT_EQ(count("4001"), account - 1);
    EXPECT_EQ(count("4002"), symbol - 1);
    EXPECT_EQ(count("4003"), orderNo);
    frame.StopOrderNoListening();
    EXPECT_EQ(count("4003"), orderNo - 1);

    // Inside another view the book keeps no caption of its own in its layout.
    EXPECT_TRUE(GetString(frame.GetLayoutData()).contains("Caption="));
    TFrameKx2Base workspace;
    auto* inner = new TKx2OrderBookFrm(&workspace, &list);
    const QString layout = GetString(inner->GetLayoutData());
    EXPECT_FALSE(layout.contains("Caption=")) << layout.left(80).toStdString();
    EXPECT_TRUE(layout.startsWith("isClientInput=0"));
}

// The account book's filter names the account as one value whatever it holds, with the
// statuses of orders still working.
TEST_F(ContainerFixture, TheAccountBooksFilterKeepsTheAccountWhole) {
    for (const QString& account : {QString("A1"), QString("A\"1,B"), QString::fromUtf8("\xe5\xb8\xb3 1")}) {
        TFilterControl filter;
        filter.SetFilterText(TKx2OrderBookFrm::AccountOrderBookParam(account));
        EXPECT_EQ(filter.FField, "RAccount");
        EXPECT_EQ(filter.FValue, account) << account.toStdString();
        EXPECT_FALSE(filter.FMultiFilterOn);
        TFilterControl working;
        working.SetFilterText(QStringLiteral("\"RAccount=\";INAC,PART,PEND,QUEU"));
        EXPECT_EQ(filter.FStatusMask, working.FStatusMask);
    }
}

std::unique_ptr<TzubTrade> bookTrade(const QString& no, const QString& exch, const QString& broker) {
    auto t = std::make_unique<TzubTrade>();
    t->tradeNo = no;
    t->exchNo = exch;
    t->user = "U1";
    t->account = "A1";
    t->symbol = "00005";
    t->side = 0;
    t->fillQty = 400;
    t->fillPrice = 61.2;
    t->setBrokerId(broker);
    return t;
}

// The latest trades: newest first, at most 200 like the orders, none of a hidden order,
// and a line without a broker ends in one blank.
TEST_F(ContainerFixture, TheTradesComboKeepsTwoHundredNewestFirst) {
    auto exch = std::make_unique<TexchOrder>();
    exch->orderNo = "X1";
    exch->zubOrderNo = "B1";
    list.AddExchOrder(std::move(exch));
    for (int i = 0; i < 250; ++i)
        list.AddTrade(bookTrade(QString("T%1").arg(i), "X1", i == 249 ? QString() : QString("9999")));
    TTradeHistory trades;
    trades.Load(&list);
    ASSERT_EQ(trades.TradeNumbers().size(), 200);
    EXPECT_EQ(trades.TradeNumbers().first(), "T249");
    EXPECT_TRUE(trades.TradeHistCombo->itemText(0).endsWith("61.2     "));
    EXPECT_TRUE(trades.TradeHistCombo->itemText(1).endsWith(" 9999"));
    trades.TradeChanged(list.getTradeByTradeNum("T0"), false);
    EXPECT_EQ(trades.TradeNumbers().first(), "T0");
    EXPECT_EQ(trades.TradeNumbers().size(), 200);
    // In place: the line stays where it is; an unlisted trade is not added.
    trades.TradeChanged(list.getTradeByTradeNum("T249"), true);
    EXPECT_EQ(trades.TradeNumbers().indexOf("T249"), 1);
    trades.TradeChanged(list.getTradeByTradeNum("T10"), true);
    EXPECT_FALSE(trades.TradeNumbers().contains("T10"));
    // The order becomes hidden: its trades leave at their next change.
    list.getOrderByOrderNum("B1")->flags3 |= 0x400000;
    trades.TradeChanged(list.getTradeByTradeNum("T0"), false);
    EXPECT_FALSE(trades.TradeNumbers().contains("T0"));
    trades.Load(&list);
    EXPECT_TRUE(trades.TradeNumbers().isEmpty());
}

// Orders waiting for approval: an approver sees every user's, anyone else their own; an
// order that goes on leaves the list, and the last one leaves no selection.
TEST_F(ContainerFixture, TheApprovalListHoldsTheOrdersWaitingForApproval) {
    TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
    order("W1", 0)->status = 5;
    TzubOrder* other = order("W2", 1);
    other->status = 8;
    other->user = "U2";
    for (bool approver : {false, true}) {
        TApprovalOrderHistory approvals;
        approvals.FIsApprover = approver;
        approvals.SetEnabled(true);
        approvals.Load(&list);
        EXPECT_EQ(approvals.OrderNumbers(), approver ? QStringList({"W1", "W2"}) : QStringList{"W1"});
    }
    TApprovalOrderHistory approvals;
    approvals.SetEnabled(true);
    approvals.Load(&list);
    TzubOrder* w1 = list.getOrderByOrderNum("W1");
    w1->status = 1;
    approvals.OrderChanged(w1);
    EXPECT_TRUE(approvals.OrderNumbers().isEmpty());
    EXPECT_EQ(approvals.ApprovalOrderCombo->currentIndex(), -1);
    TUserProfile::setInstance(nullptr);
}

}  // namespace

namespace {

// The row's menu opens what the book around it offers: the account's position view (the
// open ones take the account unless a new one is asked for), a book of the account's
// working orders, the order's approval history, and a copy of the account for a ticket.
TEST_F(ContainerFixture, TheRowMenuOpensTheRelatedViews) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    // The program's settings read CLIENT APP from the user's Preference section.
    config.StoreIniValue("Preference", "ShowPositionView", "Y");
    config.StoreIniValue("Preference", "OrderBookOpenNewPV", "N");
    QStringList opened;
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    registry.OnExecuteFunction = [&](QObject*, const QString& id, const QStringList& params) {
        opened << id + "|" + params.value(0);
    };
    QStringList accounts;
    TNotifyHandle toPositions = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::OBCOPYACCTTOPV,
        [&](TObjectRef event, TObjectRef) {
            if (const auto* pairs = event.as<rt::TStringList>())
                accounts << pairs->Values("AccountID");
        },
        this);
    QString copied;
    TNotifyHandle copies = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::COPYORDER,
        [&](TObjectRef event, TObjectRef) {
            if (const auto* o = event.as<TzubOrder>())
                copied = o->account + "/" + o->exchange + "/" + o->zubOrderNo;
        },
        this);
    TKx2OrderBookFrm frame(nullptr, &list);
    TOrderBookFlyTreeView* view = frame.View();
    view->SelectNode(view->FindOrderNode("B1"));
    view->UpdatePopupMenu();
    EXPECT_TRUE(view->MenuItem("PositionView1")->isVisible());
    EXPECT_TRUE(view->MenuItem("mNonFinalStatusOB")->isVisible());
    for (const char* item : {"PositionView1", "mNonFinalStatusOB", "ApproveHistory", "CopyAcct"})
        view->MenuItem(item)->trigger();
    EXPECT_EQ(accounts, QStringList{"A1"});
    ASSERT_EQ(opened.size(), 2) << opened.join(" ; ").toStdString();
    EXPECT_EQ(opened[0], "Order Book|" + TKx2OrderBookFrm::AccountOrderBookParam("A1"));
    EXPECT_EQ(opened[1], "Approve History|B1");
    EXPECT_EQ(copied, "A1/HKEX/");

    config.StoreIniValue("Preference", "OrderBookOpenNewPV", "Y");
    for (const char* kind : {"Qux", "other"}) {
        config.StoreIniValue("Preference", "PositionView", kind);
        opened.clear();
        view->MenuItem("PositionView1")->trigger();
        EXPECT_EQ(opened, QStringList{QString(*kind == 'Q' ? "Position View" : "Position ViewEx") +
                                      "|AccountID=A1"});
    }
    // A view outside a book offers none of it.
    TOrderBookFlyTreeView alone;
    alone.UpdatePopupMenu();
    EXPECT_FALSE(alone.MenuItem("PositionView1")->isVisible());
    EXPECT_FALSE(alone.MenuItem("mNonFinalStatusOB")->isVisible());
    registry.OnExecuteFunction = nullptr;
}

}  // namespace

namespace {

// A saved column the book may no longer show goes with its width and its place in the
// multiple sort; a sort left without columns loses its name list.
TEST(SavedViews, ADisallowedColumnGoesWithItsWidthAndSortName) {
    struct Case {
        QStringList sortOrder;
        QStringList sortAfter;
    };
    const Case cases[] = {
        {{"MultiSortCase=1", "MultiShowNameList=Qty", "MultiSortNameList=QTY,SECRET"},
         {"MultiSortCase=1", "MultiShowNameList=Qty", "MultiSortNameList=QTY"}},
        {{"MultiSortCase=1", "MultiSortNameList=SECRET"}, {"MultiSortCase=1"}},
        {{"QTY;ASC"}, {"QTY;ASC"}},
    };
    for (const Case& c : cases) {
        TOrderBookInfo info;
        info.ColNames = {"ORDER_NO", "SECRET", "QTY"};
        info.ColWidth = {"80", "55", "60"};
        info.SortOrder = c.sortOrder;
        FilterSavedColumns(info, {"ORDER_NO", "QTY", "SYMBOL"});
        EXPECT_EQ(info.ColNames, (QStringList{"ORDER_NO", "QTY"}));
        EXPECT_EQ(info.ColWidth, (QStringList{"80", "60"}));
        EXPECT_EQ(info.SortOrder, c.sortAfter);
    }
}

// The block of one view as the component text spells it: enumerations by name, the lists as
// quoted items, the grid font as its sub-properties, empty texts left out.
TEST_F(ContainerFixture, SavedViewsSpellTheirBlockAndKeepTheGridFont) {
    TOrderBookInfo info;
    info.ViewType = TOrderBookInfo::vTree;
    info.ViewName = "Mine";
    info.ColNames = {"ORDER_NO", "QTY"};
    info.ColWidth = {"90", "65"};
    info.SortOrder = {"QTY;ASC"};
    QFont courier(QStringLiteral("Courier"), 11);
    courier.setBold(true);
    info.SetOBFont(courier);
    info.isNeedSort = true;
    const QString text = WriteViewInfos({&info});
    EXPECT_EQ(text,
              "object TOrderBookInfo\r\n"
              "  ViewType = vTree\r\n"
              "  Top = 0\r\n"
              "  Left = 0\r\n"
              "  Height = 0\r\n"
              "  Width = 0\r\n"
              "  ViewName = 'Mine'\r\n"
              "  ColNames.Strings = (\r\n"
              "    'ORDER_NO'\r\n"
              "    'QTY')\r\n"
              "  SortOrder.Strings = (\r\n"
              "    'QTY;ASC')\r\n"
              "  ColWidth.Strings = (\r\n"
              "    '90'\r\n"
              "    '65')\r\n"
              "  OBFont.Charset = DEFAULT_CHARSET\r\n"
              "  OBFont.Color = clWindowText\r\n"
              "  OBFont.Height = -15\r\n"
              "  OBFont.Name = 'Courier'\r\n"
              "  OBFont.Style = [fsBold]\r\n"
              "  Formtype = ftNormal\r\n"
              "  isNeedSort = True\r\n"
              "  FMultiSortAsc = False\r\n"
              "end\r\n");

    struct Case {
        const char* text;
        bool tree;
        const char* family;  // nullptr: the grid keeps its own font
        int size;
    };
    const Case cases[] = {
        {"object TOrderBookInfo\r\n  ViewType = vGrid\r\n  ViewName = 'A'\r\n"
         "  OBFont.Height = -12\r\n  OBFont.Name = 'Arial'\r\n  OBFont.Style = []\r\nend\r\n",
         false, "Arial", 9},
        // Written by earlier builds of this program: enumerations as numbers, no font.
        {"object TOrderBookInfo\r\n  ViewType = 1\r\n  ViewName = 'B'\r\n  Formtype = 0\r\nend\r\n",
         true, nullptr, 0},
    };
    for (const Case& c : cases) {
        // Read and written again as it came, a font it had or none.
        QObject owner;
        const QList<TOrderBookInfo*> read = ReadViewInfos(QString::fromLatin1(c.text), &owner);
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(WriteViewInfos(read).contains("OBFont."), c.family != nullptr) << c.text;
        TOrderBookContainerPro box;
        box.SetViewsText(QString::fromLatin1(c.text));
        TOrderBookFlyTreeView* view = box.CurrentView();
        ASSERT_NE(view, nullptr) << c.text;
        EXPECT_EQ(view->FTreeView, c.tree) << c.text;
        if (c.family) {
            EXPECT_EQ(view->GetOBFont().family(), c.family);
            EXPECT_EQ(view->GetOBFont().pointSize(), c.size);
            EXPECT_FALSE(view->GetOBFont().bold());
            EXPECT_EQ(view->OrderGrid->DefaultRowHeight(), int(std::ceil(c.size * 1.8)));
        } else {
            TOrderBookFlyTreeView fresh;
            fresh.EnsureLoaded();
            view->EnsureLoaded();
            EXPECT_EQ(view->GetOBFont().family(), fresh.GetOBFont().family());
            EXPECT_EQ(view->GetOBFont().pointSize(), fresh.GetOBFont().pointSize());
        }
    }

    // A new book's views start in bold Courier of 11 points, and a font the user picks
    // comes back with the desktop.
    TKx2OrderBookFrm book(nullptr, &list);
    ASSERT_NE(book.View(), nullptr);
    EXPECT_EQ(book.View()->GetOBFont().family(), "Courier");
    EXPECT_EQ(book.View()->GetOBFont().pointSize(), 11);
    EXPECT_TRUE(book.View()->GetOBFont().bold());
    QFont picked(QStringLiteral("Arial"), 10);
    picked.setItalic(true);
    book.View()->SetOBFont(picked);
    TKx2OrderBookFrm restored(nullptr, &list);
    restored.SetLayoutData(book.GetLayoutData());
    ASSERT_NE(restored.View(), nullptr);
    EXPECT_EQ(restored.View()->GetOBFont().family(), "Arial");
    EXPECT_EQ(restored.View()->GetOBFont().pointSize(), 10);
    EXPECT_TRUE(restored.View()->GetOBFont().italic());
    EXPECT_FALSE(restored.View()->GetOBFont().bold());
}

// Sort, widths and the sort flags come back with the view's columns.
TEST_F(ContainerFixture, SavedViewsKeepTheirSortAndWidths) {
    TOrderBookInfo info;
    info.ViewName = "Mine";
    info.ColNames = {"ORDER_NO", "SYMBOL", "QTY"};
    info.ColWidth = {"90", "70", "65"};
    info.SortOrder = {"QTY;ASC"};
    info.isNeedSort = true;
    const QString text = WriteViewInfos({&info});
    EXPECT_TRUE(text.contains("isNeedSort = True")) << text.toStdString();
    TOrderBookContainerPro box;
    box.SetViewsText(text);
    TOrderBookFlyTreeView* view = box.CurrentView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetColNames(), info.ColNames);
    EXPECT_EQ(view->GetSortOrder(), info.SortOrder);
    EXPECT_EQ(view->GetColWidth(), info.ColWidth);
    EXPECT_TRUE(view->FUseSavedSort);
}

// The views travel through a stream from its position and through a file replaced whole;
// a file that cannot be opened changes nothing, a folder that is not there is refused.
TEST_F(ContainerFixture, SavedViewsTravelThroughAStreamAndAFile) {
    TOrderBookContainerPro box;
    box.CreateDefaultViews();
    box.AddGridView();
    const QStringList names = box.ViewNames();
    ASSERT_EQ(names.size(), 3);
    box.ViewList->setCurrentIndex(0);  // written last, so built first and shown on reading
    box.ViewListChange();

    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    stream.write("ahead\r\n");
    box.WriteViews(stream);
    stream.seek(7);
    TOrderBookContainerPro fromStream;
    fromStream.ReadViews(stream);
    EXPECT_EQ(fromStream.ViewNames(), (QStringList{names[1], names[2], names[0]}));
    ASSERT_NE(fromStream.CurrentView(), nullptr);
    EXPECT_EQ(fromStream.CurrentView()->FViewName, names[0]);
    EXPECT_EQ(fromStream.SavedViewCount(), 2);

    QTemporaryDir dir;
    const QString path = dir.filePath("views.mlt");
    ASSERT_TRUE(box.WriteViewsFile(path));
    TOrderBookContainerPro one;
    one.AddTreeView();
    ASSERT_TRUE(one.WriteViewsFile(path));  // replaced, not appended to
    TOrderBookContainerPro fromFile;
    fromFile.ReadViewsFile(path);
    EXPECT_EQ(fromFile.ViewNames(), one.ViewNames());
    fromFile.ReadViewsFile(dir.filePath("missing.mlt"));
    EXPECT_EQ(fromFile.ViewNames(), one.ViewNames());
    EXPECT_FALSE(box.WriteViewsFile(dir.filePath("no/such/folder/views.mlt")));
}

// A block this build cannot read (a property it does not know) is logged and costs only
// its own view; a text that is no block at all leaves the views as they were.
TEST_F(ContainerFixture, AnUnreadableSavedViewCostsOnlyItself) {
    const QString text = QStringLiteral(
        "object TOrderBookInfo\r\n  ViewName = 'A'\r\nend\r\n"
        "object TOrderBookInfo\r\n  ViewName = 'B'\r\n  ComesLater = 1\r\nend\r\n"
        // A value of a kind its property does not take.
        "object TOrderBookInfo\r\n  ViewName = 'E'\r\n  OBClassName = []\r\nend\r\n"
        "object TOrderBookInfo\r\n  ViewType = vTree\r\n  ViewName = 'C'\r\nend\r\n");
    TOrderBookContainerPro box;
    kx2test::LogCapture log;
    box.SetViewsText(text);
    EXPECT_EQ(box.ViewNames(), (QStringList{"A", "C"}));
    ASSERT_NE(box.CurrentView(), nullptr);
    EXPECT_TRUE(box.CurrentView()->FTreeView);
    EXPECT_EQ(log.count("Cannot convert object from stream: "), 2);

    EXPECT_ANY_THROW(box.SetViewsText(QStringLiteral("object TOrderBookInfo\r\n  ViewName = 'D\r\nend\r\n")));
    EXPECT_EQ(box.ViewNames(), (QStringList{"A", "C"}));
}

// Columns chosen anew rebuild the views from their descriptions once the chooser is back:
// the view that asked is replaced by one with the chosen columns at their own widths (not
// those the user gave the old ones), under its name and in its place, with its rows.
TEST_F(ContainerFixture, ChosenColumnsRebuildTheViewsWithoutTheOldWidths) {
    TKx2OrderBookFrm book(nullptr, &list);
    TOrderBookContainer& box = *book.Container();
    const QStringList names = box.ViewNames();
    QPointer<TOrderBookFlyTreeView> view = box.CurrentView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->FindOrderNode("B1"), nullptr);
    view->EnsureLoaded();
    const QStringList catalogue = view->GetColumnCatalog();
    const QStringList chosen{"ORDER_NO", catalogue.last(), catalogue[catalogue.size() / 2]};
    QStringList wide = view->GetColWidth();
    for (QString& w : wide)
        w = QStringLiteral("333");
    view->SetColWidth(wide);
    QStringList captions;
    for (const QString& id : chosen)
        captions << view->GetColumnCaption(id);
    TCustomColumnFormInfo result;
    result.ChosenColumns = rt::joinCommaText(captions);
    view->CustomColumnsChosen(result);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isNull(); }, 2000));
    TOrderBookFlyTreeView* rebuilt = box.CurrentView();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(box.ViewNames(), names);
    EXPECT_EQ(rebuilt->FViewName, names.last());
    EXPECT_EQ(rebuilt->GetColNames(), chosen);
    EXPECT_FALSE(rebuilt->GetColWidth().contains("333")) << rebuilt->GetColWidth().join(',').toStdString();
    EXPECT_NE(rebuilt->FindOrderNode("B1"), nullptr);
}

// A plain click on the grid of a view made here reaches the container's event; a view built
// from a saved description tells nobody.
TEST_F(ContainerFixture, AGridClickOfANewViewReachesTheContainersEvent) {
    QList<QObject*> senders;
    TOrderBookContainerPro box;
    box.resize(1000, 400);
    box.show();
    box.OnGridClick = [&](QObject* sender) { senders << sender; };
    TOrderBookFlyTreeView* view = box.AddGridView();
    QTest::mouseClick(view->OrderGrid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(senders, QList<QObject*>({view->OrderGrid}));

    TOrderBookInfo info;
    info.ViewName = "Saved";
    TOrderBookContainerPro restored;
    restored.OnGridClick = [&](QObject* sender) { senders << sender; };
    restored.SetViewsText(WriteViewInfos({&info}));
    ASSERT_NE(restored.CurrentView(), nullptr);
    QTest::mouseClick(restored.CurrentView()->OrderGrid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(senders.size(), 1);
}

}  // namespace

namespace {

// A view whose load fails.
class BrokenView : public TOrderBookFlyTreeView {
public:
    using TOrderBookFlyTreeView::TOrderBookFlyTreeView;
    void DisplayAll(TZUBOrderBaseList*) override { throw std::runtime_error("broken view"); }
};

// Each view loads in its own guard: the failing one is logged, the views after it load.
TEST_F(ContainerFixture, AViewThatFailsToLoadLeavesTheOthersLoading) {
    TOrderBookContainerPro box;
    box.AddGridView();
    auto* page = new QWidget;
    box.PageControl1->addWidget(page);
    box.AddView(new BrokenView(page), "Broken");
    TOrderBookFlyTreeView* after = box.AddGridView();
    TOrderBookControl control(&box, &list);
    kx2test::LogCapture log;
    control.DisplayAllReload();
    EXPECT_TRUE(log.contains("Error found while DisplayAllReload in TOrderBookControl: broken view", zubLogError));
    EXPECT_NE(box.GetView(0)->FindOrderNode("B1"), nullptr);
    EXPECT_NE(after->FindOrderNode("B1"), nullptr);
}

// The user's order-book preferences reach open books when they change.
TEST_F(ContainerFixture, ChangedPreferencesReachTheOpenBooks) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    config.StoreIniValue("Preference", "OrdBookMultiSort", "N");
    TKx2OrderBookFrm frame(nullptr, &list);
    frame.show();
    EXPECT_FALSE(frame.Container()->MulSortBtn->isVisible());
    config.StoreIniValue("Preference", "OrdBookMultiSort", "Y");
    config.StoreIniValue("Preference", "QtyPrecision", "2");
    TKx2EventMgr::GetInstance()->DispatchOBCommPrefUpdate();
    TKx2EventMgr::GetInstance()->DispatchDataPrecisionUpdate();
    EXPECT_TRUE(frame.Container()->MulSortBtn->isVisible());
    EXPECT_EQ(frame.View()->FQtyPrecision, 2);
    config.StoreIniValue("Preference", "OrdBookMultiSort", "N");
    config.StoreIniValue("Preference", "QtyPrecision", "");
}

// The account and symbol picked elsewhere filter the book as far as the preferences ask:
// with the account filter alone a symbol removes an earlier symbol condition; with both off
// the view's own filter comes back.
TEST_F(ContainerFixture, TheAutoFilterFollowsTheGlobalSelection) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    config.StoreIniValue("Preference", "AutoFilterByAcct", "Y");
    config.StoreIniValue("Preference", "AutoFilterBySymbol", "Y");
    list.getOrderByOrderNum("S1")->account = "A2";
    TKx2OrderBookFrm frame(nullptr, &list);
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    selection.setValue(4001, "A1");
    selection.setValue(4002, "00005");
    EXPECT_EQ(frame.Container()->AutoFilterValues(), (QStringList{"RAccount=A1", "RSymbol=00005"}));
    EXPECT_TRUE(frame.View()->Filter()->FMultiFilterOn);
    EXPECT_EQ(frame.View()->Filter()->FConditions, (QStringList{"RAccount=A1", "RSymbol=00005"}));
    config.StoreIniValue("Preference", "AutoFilterBySymbol", "N");
    selection.setValue(4002, "00700");
    EXPECT_EQ(frame.Container()->AutoFilterValues(), QStringList{"RAccount=A1"});
    // One condition is the simple filter on the account.
    EXPECT_FALSE(frame.View()->Filter()->FMultiFilterOn);
    EXPECT_EQ(frame.View()->Filter()->FField, "RAccount");
    EXPECT_EQ(frame.View()->FilterFieldValue->text(), "A1");
    auto shown = [&](const char* no) {
        TOrderBookNode* node = frame.View()->FindOrderNode(no);
        return node && !node->Hidden;
    };
    EXPECT_FALSE(shown("S1"));
    EXPECT_TRUE(shown("B1"));
    config.StoreIniValue("Preference", "AutoFilterByAcct", "N");
    TKx2EventMgr::GetInstance()->DispatchOBAutoFilterUpdate();
    EXPECT_FALSE(frame.View()->Filter()->FMultiFilterOn);
    EXPECT_EQ(frame.View()->FilterFieldValue->text(), "");
    EXPECT_TRUE(shown("S1"));
    config.StoreIniValue("Preference", "AutoFilterBySymbol", "");
    config.StoreIniValue("Preference", "AutoFilterByAcct", "");
}

// A view with a multi-filter of its own keeps its conditions; the picks take their place
// among them by the mode.
TEST_F(ContainerFixture, PicksJoinTheViewsOwnMultiFilterByMode) {
    struct Case {
        int mode;
        QStringList values;
        QStringList conditions;
    };
    const Case cases[] = {
        {1, {"RAccount=A1", "RSymbol=00005"}, {"RExchange=SEHK", "RAccount=A1"}},
        {2, {"RAccount=A1", "RSymbol=00005"}, {"RExchange=SEHK", "RSymbol=00005"}},
        {3, {"RAccount= A1 ", "RSymbol=00005"}, {"RExchange=SEHK", "RSymbol=00005", "RAccount=A1"}},
        {0, {"RAccount=A2", "RSymbol="}, {"RExchange=SEHK", "RAccount=A2"}},
        {0, {}, {"RExchange=SEHK"}},
    };
    for (const Case& c : cases) {
        TOrderBookContainerPro box;
        TOrderBookFlyTreeView* view = box.AddGridView();
        view->DisplayAll(&list);
        view->ApplyFilterExpression("RExchange=SEHK", "=");
        box.ApplyAutoFilter(c.values, c.mode);
        EXPECT_TRUE(view->Filter()->FMultiFilterOn) << c.mode;
        EXPECT_EQ(view->Filter()->FConditions, c.conditions) << c.mode;
        // The view's own filter comes back whole.
        box.ReapplyCurrentOriginFilter();
        EXPECT_EQ(view->Filter()->FConditions, QStringList{"RExchange=SEHK"}) << c.mode;
    }
}

}  // namespace

namespace {

// The book activated last is where the main window's auto-focus starts; a closed one is
// forgotten. With SubEntitlement the menu needs the book's own right.
TEST_F(ContainerFixture, TheActiveBookIsRememberedUntilItCloses) {
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    auto book = std::make_unique<TKx2OrderBookFrm>(nullptr, &list);
    book->ProcessActivateEvent(nullptr);
    EXPECT_EQ(selection.GetPointerValue(10001), TObjectRef(book.get()));
    book.reset();
    EXPECT_TRUE(selection.GetPointerValue(10001).isNull());
    TKx2OrderBookFrm plain;
    EXPECT_EQ(plain.GetRequireEntitlement(), "");
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "SubEntitlement", "Y");
    EXPECT_EQ(plain.GetRequireEntitlement(), "OrderBook");
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "SubEntitlement", "");
}

}  // namespace

namespace {

// Activation reaches every view (fill hints only in the active book); a layout sent on
// CID_RESETLAYOUT is taken once, by a book waiting for one; an order number picked
// elsewhere selects its row; the approval panel takes the room the bar leaves.
TEST_F(ContainerFixture, ActivationLayoutResetPickedOrderAndTheTopBar) {
    TKx2OrderBookFrm book(nullptr, &list);
    TOrderBookContainerPro* box = book.Container();
    book.ProcessActivateEvent(nullptr);
    for (int i = 0; i < box->GetViewCount(); ++i)
        EXPECT_TRUE(box->GetView(i)->FViewActive) << i;
    book.ProcessDeactivateEvent(nullptr);
    for (int i = 0; i < box->GetViewCount(); ++i)
        EXPECT_FALSE(box->GetView(i)->FViewActive) << i;
    EXPECT_FALSE(box->IsActive());

    TKx2OrderBookFrm source(nullptr, &list);
    source.UserCaption = "Reset";
    source.UserCaptionSet = true;
    rt::TStringList layout;
    layout.SetCommaText(GetString(source.GetLayoutData()));
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    hub->FireChannelizedEvent(kx2cid::RESETLAYOUT, &layout);
    EXPECT_EQ(book.GetTitleCaption(), "Order Book");
    book.ResetLayoutPending = true;
    hub->FireChannelizedEvent(kx2cid::RESETLAYOUT, &layout);
    EXPECT_EQ(book.GetTitleCaption(), "Reset");
    EXPECT_FALSE(book.ResetLayoutPending);

    TGlobalSelection::GetInstance().setValue(4003, "S1");
    ASSERT_FALSE(book.View()->CollectSelection().isEmpty());
    EXPECT_EQ(book.View()->CollectSelection().first()->zubOrderNo, "S1");

    book.resize(1600, 300);
    book.show();
    QApplication::processEvents();
    const int wide = box->ApprovalHistory->maximumWidth();
    EXPECT_EQ(wide, box->Panel1->width() - box->Panel2->width() + 80 - box->OrderHistory->width() -
                        box->TradeHistory->width());
    book.resize(1100, 300);
    QApplication::processEvents();
    EXPECT_LT(box->ApprovalHistory->maximumWidth(), wide);
    book.resize(300, 300);
    QApplication::processEvents();
    EXPECT_EQ(box->ApprovalHistory->maximumWidth(), 301);
}

// The book's CLIENT APP settings reach each view as it is made.
TEST_F(ContainerFixture, ClientAppSettingsReachEveryView) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    struct Case {
        const char* apprFilter;
        const char* workMode;
        const char* showComp;
        bool apprBox, parentButton, completed;
        const char* titleFamily;  // CLIENT APP ChangeHeaderFont Y: Courier
    };
    const Case cases[] = {
        {"", "", "", true, false, false, "Lucida Console"},
        {"N", "Y", "y", false, true, true, "Courier"},
        {"Y", "N", "N", true, false, false, "Lucida Console"},
    };
    for (const Case& c : cases) {
        config.StoreIniValue("Preference", "ApprFilter", c.apprFilter);
        config.StoreIniValue("Preference", "NewWorkOrderMode", c.workMode);
        config.StoreIniValue("Preference", "OpenEndShowComp", c.showComp);
        config.StoreIniValue("Preference", "ChangeHeaderFont", c.workMode);
        TKx2OrderBookFrm book(nullptr, &list);
        book.Container()->AddTreeView();
        for (int i = 0; i < book.Container()->GetViewCount(); ++i) {
            TOrderBookFlyTreeView* view = book.Container()->GetView(i);
            EXPECT_EQ(!view->StatusBox("ApprBox")->isHidden(), c.apprBox) << c.apprFilter;
            EXPECT_EQ(!view->ShowParentOrderBtn->isHidden(), c.parentButton) << c.workMode;
            EXPECT_EQ(view->FCompletedWhenFilled, c.completed) << c.showComp;
            view->EnsureLoaded();
            EXPECT_EQ(view->OrderGrid->Column(0).TitleFont->family(), c.titleFamily) << c.workMode;
        }
    }
    for (const char* key : {"ApprFilter", "NewWorkOrderMode", "OpenEndShowComp", "ChangeHeaderFont"})
        config.StoreIniValue("Preference", key, "");
}

// ALLOCATE asks for the allocation its code stands for.
TEST_F(ContainerFixture, AllocateSendsTheCodeThatShowsIt) {
    TKx2OrderBookFrm frame(nullptr, &list);
    QList<int> codes;
    frame.Container()->OnOrderAction = [&](QObject*, const QString&, int code) { codes << code; };
    frame.View()->SelectNode(frame.View()->FindOrderNode("B1"));
    frame.Container()->bAllocateClick();
    EXPECT_EQ(codes, QList<int>{4});
}

}  // namespace

namespace {

// Only the shown view applies a change at once; a hidden one takes it when shown.
TEST_F(ContainerFixture, HiddenViewsTakeTheirChangesWhenShown) {
    TKx2OrderBookFrm frame(nullptr, &list);
    TOrderBookContainerPro* box = frame.Container();
    TOrderBookFlyTreeView* shown = box->CurrentView();
    TOrderBookFlyTreeView* hidden = box->GetView(0);
    ASSERT_NE(shown, hidden);
    list.FireEvent(order("N9", 0));
    EXPECT_NE(shown->FindOrderNode("N9"), nullptr);
    EXPECT_EQ(hidden->FindOrderNode("N9"), nullptr);
    box->ViewList->setCurrentIndex(0);
    box->ViewListChange();
    EXPECT_NE(hidden->FindOrderNode("N9"), nullptr);
}

}  // namespace

namespace {

// The book in each language: every fixed caption (buttons, filters, status boxes, column
// headers) is in the session's language and drawn whole, with every button shown at once
// in a wide window, on each of the default views.
TEST_F(ContainerFixture, FixedCaptionsFollowTheLanguageAndAreDrawnWhole) {
    const char* buttons[] = {"CXL",      "INAC",     "ACT",     "CHANGE",  "CONFIRM",  "REJECT",
                             "APPROVE",  "RESET",    "WORK",    "TRANSFER", "RELOAD",  "CXL ALL",
                             "CXL BUY",  "CXL SELL", "INAC ALL", "ACT ALL", "BOOK",    "ALLOCATE"};
    for (int language : {1, 2, 3}) {
        SCOPED_TRACE(language);
        kx2test::SessionLanguage session(language);
        TKx2OrderBookFrm frame(nullptr, &list);
        TOrderBookContainerPro* box = frame.Container();
        for (const char* key : buttons)
            box->Button(QString::fromLatin1(key))->show();
        box->gbCancelAll->show();
        box->MulSortBtn->show();
        frame.resize(2400, 700);
        frame.show();
        const bool english = language == 1;
        for (int page = 0; page < box->GetViewCount(); ++page) {
            box->ViewList->setCurrentIndex(page);
            box->ViewListChange();
            frame.grab();
            EXPECT_EQ(kx2test::captionFaults(&frame, english).join("; ").toStdString(), "") << page;
            TOrderBookFlyTreeView* view = box->GetView(page);
            QStringList left;
            for (const QString& id : view->GetColumnCatalog())
                if (!english && view->GetColumnCaption(id).contains(QRegularExpression("[A-Za-z]{2,}")))
                    left << view->GetColumnCaption(id);
            EXPECT_EQ(left.join("; ").toStdString(), "");
            for (int c = 0; c < view->OrderGrid->ColCount(); ++c) {
                const rt::TTreeGridColumn& column = view->OrderGrid->Column(c);
                EXPECT_LE(QFontMetrics(column.TitleFont.value_or(view->OrderGrid->font())).horizontalAdvance(column.Caption), column.Width)
                    << column.Caption.toStdString();
            }
        }
        // Each script its own: the traditional text is not the simplified one.
        const char* inactivateAll[] = {"INAC ALL", "全部暫停", "全部暂停"};
        EXPECT_EQ(box->Button("INAC ALL")->text(), QString::fromUtf8(inactivateAll[language - 1]));
    }
}

}  // namespace

namespace {

// A view that draws prices anew (the symbol's own format arrived) has the latest orders and
// trades show them on the lines where they are listed: in place, nothing unlisted added.
TEST_F(ContainerFixture, RefreshedPricesReachTheListedHistoriesInPlace) {
    auto exch = std::make_unique<TexchOrder>();
    exch->orderNo = "X1";
    exch->zubOrderNo = "B1";
    list.AddExchOrder(std::move(exch));
    list.AddTrade(bookTrade("T1", "X1", "9999"));
    list.AddTrade(bookTrade("T2", "X1", "9999"));
    TKx2OrderBookFrm frame(nullptr, &list);
    TOrderBookContainerPro* box = frame.Container();
    box->OrderHistory->FShowOthers = box->TradeHistory->FShowOthers = true;
    box->OrderHistory->FMaxEntries = box->TradeHistory->FMaxEntries = 1;
    box->OrderHistory->Load(&list);
    box->TradeHistory->Load(&list);
    ASSERT_EQ(box->OrderHistory->OrderNumbers().size(), 1);
    ASSERT_EQ(box->TradeHistory->TradeNumbers().size(), 1);
    const QString listedOrder = box->OrderHistory->OrderNumbers().first();
    const QString listedTrade = box->TradeHistory->TradeNumbers().first();
    for (const char* no : {"B1", "S1"})
        list.getOrderByOrderNum(no)->price = 12.5;
    for (const char* no : {"T1", "T2"})
        list.getTradeByTradeNum(no)->fillPrice = 62.4;
    TsubItem item;
    item.setValue(1504, "100");
    for (int i = 0; i < box->GetViewCount(); ++i)
        if (TOrderBookFlyTreeView* view = box->GetView(i); view && view->FindOrderNode("B1"))
            view->SymbolItemArrived(&item, "00005");
    EXPECT_EQ(box->OrderHistory->OrderNumbers(), QStringList{listedOrder});
    EXPECT_EQ(box->OrderHistory->OrderHistCombo->itemText(0),
              TOrderHistory::ItemText(list.getOrderByOrderNum(listedOrder)));
    EXPECT_TRUE(box->OrderHistory->OrderHistCombo->itemText(0).contains("12.5"));
    EXPECT_EQ(box->TradeHistory->TradeNumbers(), QStringList{listedTrade});
    EXPECT_TRUE(box->TradeHistory->TradeHistCombo->itemText(0).contains("62.4"));
}

// Each view takes the colour scheme when it is switched in: one hidden while the scheme
// changed comes back with its selection and row colours in the new scheme.
TEST_F(ContainerFixture, AViewSwitchedInTakesTheSchemeChangedWhileItWasHidden) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    config.StoreIniValue("Preference", "Color", "Plain");
    config.StoreIniValue("Plain", "coStatusOrdPend", "clBlue");
    TKx2OrderBookFrm frame(nullptr, &list);
    TOrderBookContainerPro* box = frame.Container();
    TOrderBookFlyTreeView* hidden = box->GetView(0);
    ASSERT_NE(hidden, box->CurrentView());
    hidden->EnsureLoaded();
    hidden->DisplayAll(&list);
    TzubOrder* b1 = list.getOrderByOrderNum("B1");
    const QString before = hidden->GetStatusColorTag(b1);
    config.StoreIniValue("Plain", "coStatusOrdPend", "clPurple");
    box->ApplyColors();  // the hub's colour update reaches the shown view only
    EXPECT_EQ(hidden->GetStatusColorTag(b1), before);
    box->ViewList->setCurrentIndex(0);
    box->ViewListChange();
    ASSERT_EQ(box->CurrentView(), hidden);
    const QString after = hidden->GetStatusColorTag(b1);
    EXPECT_NE(after, before);
    ASSERT_NE(hidden->FindOrderNode("B1"), nullptr);
    EXPECT_TRUE(hidden->FindOrderNode("B1")->Cells.value(0).startsWith(after));
    config.StoreIniValue("Plain", "coStatusOrdPend", "");
    config.StoreIniValue("Preference", "Color", "");
}

// The entitlement QuickPadREV reaches every view of the book.
TEST_F(ContainerFixture, TheReverseColumnsRightReachesEveryView) {
    for (const bool granted : {false, true}) {
        if (granted)
            env.session->grant({"QuickPadREV"});
        TKx2OrderBookFrm frame(nullptr, &list);
        frame.Container()->AddGridView();
        for (int i = 0; i < frame.Container()->GetViewCount(); ++i)
            EXPECT_EQ(frame.Container()->GetView(i)->FReverseColumns, granted) << i;
    }
}

}  // namespace

namespace {

// With several books open, one announcement of a changed order fills every book's row, and
// the views with equal settings share the texts the first of them formatted. Each row must
// still read exactly as its own view writes it alone: beside a view that differs in one
// setting, after a setting of one view changed between two announcements, and after the
// order changed again.
TEST_F(ContainerFixture, BooksSharingAChangedOrdersTextsShowEachViewsOwnTexts) {
    TzubOrder* b1 = list.getOrderByOrderNum("B1");
    auto alone = [&](TOrderBookFlyTreeView* view) {
        TOrderBookNode node(TOrderBookNode::nkOrder, QString(), nullptr);
        view->FillRow(b1, &node);
        return node.Cells;
    };
    auto row = [](TOrderBookFlyTreeView* view) {
        TOrderBookNode* node = view->FindOrderNode("B1");
        return node ? node->Cells : QStringList{QStringLiteral("no row")};
    };
    auto text = [](const QStringList& cells) { return cells.join('|').toStdString(); };
    struct Case {
        const char* name;
        std::function<void(TOrderBookFlyTreeView*)> differ;
    };
    const Case cases[] = {
        {"buy side padded", [](TOrderBookFlyTreeView* v) { v->FBuyPadLength = 4; }},
        {"buy colour", [](TOrderBookFlyTreeView* v) { v->FStatusColors["Buy"] = "clFuchsia"; }},
        {"amount decimals", [](TOrderBookFlyTreeView* v) { v->FAmountPrecision = 0; }},
        {"price label", [](TOrderBookFlyTreeView* v) { v->FBetterPriceLabel = !v->FBetterPriceLabel; }},
        {"columns", [](TOrderBookFlyTreeView* v) {
             QStringList columns = v->GetColNames();
             columns.removeAt(1);
             v->SetColNames(columns);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b1->fillQty = 0;
        b1->price = 10;
        std::vector<std::unique_ptr<TKx2OrderBookFrm>> books;
        for (int i = 0; i < 3; ++i)
            books.push_back(std::make_unique<TKx2OrderBookFrm>(nullptr, &list));
        auto view = [&](int i) { return books[size_t(i)]->Container()->CurrentView(); };
        auto expectOwnTexts = [&] {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(text(row(view(i))), text(alone(view(i)))) << "book " << i;
        };
        // Filled below its limit: the fill's price and quantity and the better price show.
        b1->fillQty = 200;
        b1->price = 10.25;
        c.differ(view(2));
        list.FireEvent(b1);
        expectOwnTexts();
        EXPECT_EQ(text(row(view(0))), text(row(view(1))));
        EXPECT_NE(text(row(view(2))), text(row(view(0)))) << "the setting shows in the row";
        EXPECT_EQ(TOrderBookCellTexts::GetInstance().Count(), 2) << "two views formatted, one took";

        // The second book's view takes the setting too: now it shares with the third.
        c.differ(view(1));
        b1->fillQty = 600;
        list.FireEvent(b1);
        expectOwnTexts();
        EXPECT_EQ(text(row(view(1))), text(row(view(2))));
        EXPECT_NE(text(row(view(0))), text(row(view(1))));
        EXPECT_TRUE(row(view(0)).join('|').contains(">600|")) << text(row(view(0)));
    }
}

}  // namespace

namespace {

// Unless the lists show other users' entries, an entry is the user's own by the profile's
// rule: the user on the desk and in AE-Mode, the account of an internet client.
TEST(HistoryOwnEntries, MineIsTheUserOnTheDeskAndTheAccountOfAnInternetClient) {
    TKx2ApplicationProfile& app = TKx2ApplicationProfile::GetInstance();
    const int mode = app.Mode;
    struct Case {
        bool internet;
        int mode;
        const char* user;
        const char* account;
        bool listed;
    };
    const Case cases[] = {
        {false, 0, "U1", "X9", true},   {false, 0, "U2", "U1", false},
        {true, 1, "WEB", "U1", true},   {true, 1, "U2", "X9", false},
        {true, 2, "U1", "X9", true},    {true, 2, "U2", "U1", false},
    };
    for (const Case& c : cases) {
        app.Mode = c.mode;
        if (c.internet)
            TUserProfile::setInstance(std::make_unique<TiUserProfile>("U1", "pw"));
        else
            TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        EXPECT_EQ(HistoryShowsUser(false, c.user, c.account), c.listed) << c.mode << c.user << c.account;
        EXPECT_TRUE(HistoryShowsUser(true, c.user, c.account));
    }
    TUserProfile::setInstance(nullptr);
    app.Mode = mode;
}

// The latest-orders line: side, symbol, quantity, price and status in columns of 1, 10, 5,
// 8 and 8, longer texts cut to their column; the quantity abbreviated, the price in the
// book's format.
TEST(OrderHistoryLine, SideSymbolQuantityPriceAndStatusInTheirColumns) {
    struct Case {
        int side;
        const char* symbol;
        double qty;
        double price;
        const char* line;
    };
    const Case cases[] = {
        {0, "00005", 1000, 10, "B 00005      1K    10       Pend    "},
        // A thousand and up abbreviated, the unit kept inside the column.
        {1, "HSIZ6-LONGCODE", 123456, 10.125, "S HSIZ6-LONG 123K  10.125   Pend    "},
        {0, "00700", 1500, 10, "B 00700      1.5K  10       Pend    "},
        {0, "00700", 2500000, 10, "B 00700      2.5M  10       Pend    "},
        {2, "%1", 5, 0.00012345678, "  %1         5     0.000123 Pend    "},
    };
    for (const Case& c : cases) {
        auto order = kx2test::bookOrder("H1", c.side);
        order->symbol = c.symbol;
        order->qty = c.qty;
        order->price = c.price;
        EXPECT_EQ(TOrderHistory::ItemText(order.get()), c.line) << c.symbol;
    }
    // A filled open-end order reads Comp where the book shows it completed.
    auto openEnd = kx2test::bookOrder("H2", 0, 2);
    openEnd->flags1 |= 0x800000;
    openEnd->fillQty = openEnd->qty;
    EXPECT_TRUE(TOrderHistory::ItemText(openEnd.get(), true).endsWith("Comp    "));
    EXPECT_FALSE(TOrderHistory::ItemText(openEnd.get(), false).endsWith("Comp    "));
    // A server's own state reads as its code, as the book's status column shows it.
    for (int status : {6, 99}) {
        auto own = kx2test::bookOrder("H3", 0, status);
        EXPECT_TRUE(
            TOrderHistory::ItemText(own.get()).endsWith(QString::number(status).leftJustified(8)))
            << status;
    }
    // A price the server's line did not give readably is empty, as in the book, and the
    // remark says what did not read.
    auto unread = kx2test::bookOrder("H4", 0);
    unread->symbol = "00005";
    unread->qty = 1000;
    unread->setUnreadableFigures({{3, "60.4O"}}, {3});
    EXPECT_EQ(TOrderHistory::ItemText(unread.get()),
              "B 00005      1K             Pend     " + unread->UnreadableFiguresText());
}

// The texts of a view's rows as its grid draws them, row by row.
QStringList drawnRows(TOrderBookFlyTreeView* view) {
    QStringList rows;
    rt::TTreeGrid* grid = view->OrderGrid;
    for (int r = 1; grid && r < grid->RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->ColCount(); ++c)
            cells << grid->CellText(grid->GetNodeAtRow(r), c);
        rows << cells.join(u'|');
    }
    return rows;
}

// A book behind another tab of a shown window waits for its first showing to fill, and then
// shows, in every view, the rows a book in front built change by change: new orders, a
// partial fill with its trade, a cancel. The book is behind the tab when the list loads,
// or comes back so from a desktop restored on a loaded list.
TEST_F(ContainerFixture, ABookBehindATabShowsTheRowsOfABookInFrontOnceBroughtForward) {
    for (const bool restored : {false, true}) {
        SCOPED_TRACE(restored ? "restored on a loaded list" : "behind when the list loads");
        TZUBOrderList day;
        TZUBOrderList::setInstance(&day);
        day.firstData = false;
        day.AddOrder(kx2test::bookOrder("B1", 0));
        day.AddOrder(kx2test::bookOrder("S1", 1));
        day.loading = !restored;
        day.SafeOrderMode = restored;
        QTabWidget window;
        auto* front = new TKx2OrderBookFrm(nullptr, &day);
        TKx2ApplicationProfile::GetInstance().LayoutRestoring = restored;
        auto* behind = new TKx2OrderBookFrm(nullptr, &day);
        if (restored)
            behind->SetLayoutData(front->GetLayoutData());
        TKx2ApplicationProfile::GetInstance().LayoutRestoring = false;
        window.addTab(front, QStringLiteral("front"));
        window.addTab(behind, QStringLiteral("behind"));
        window.resize(900, 500);
        window.show();
        day.loading = false;
        if (!restored)
            day.FireReload();
        TOrderBookContainerPro& shown = *front->Container();
        TOrderBookContainerPro& hidden = *behind->Container();
        ASSERT_NE(shown.CurrentView(), nullptr);
        ASSERT_NE(hidden.CurrentView(), nullptr);
        ASSERT_NE(shown.CurrentView()->FindOrderNode("B1"), nullptr);
        EXPECT_EQ(hidden.CurrentView()->FindOrderNode("B1"), nullptr) << "filled while behind";

        day.FireEvent(day.AddOrder(kx2test::bookOrder("N1", 0)));
        day.FireEvent(day.AddOrder(kx2test::bookOrder("N2", 1)));
        auto exch = std::make_unique<TexchOrder>();
        exch->orderNo = "X1";
        exch->zubOrderNo = "B1";
        exch->fillQty = 400;
        day.AddExchOrder(std::move(exch));
        TzubOrder* b1 = day.getOrderByOrderNum("B1");
        b1->status = 2;
        b1->fillQty = 400;
        b1->avgPrice = 61.2;
        day.FireEvent(b1);
        day.AddTrade(bookTrade("T1", "X1", "9999"));
        day.FireEvent(day.getTradeByTradeNum("T1"));
        TzubOrder* s1 = day.getOrderByOrderNum("S1");
        s1->status = 4;
        day.FireEvent(s1);

        window.setCurrentIndex(1);
        QCoreApplication::processEvents();
        ASSERT_EQ(hidden.GetViewCount(), shown.GetViewCount());
        for (int i = 0; i < shown.GetViewCount(); ++i) {
            for (TOrderBookContainerPro* book : {&shown, &hidden}) {
                book->ViewList->setCurrentIndex(i);
                book->ViewListChange();
            }
            window.setCurrentIndex(0);
            const QStringList inFront = drawnRows(shown.CurrentView());
            window.setCurrentIndex(1);
            QCoreApplication::processEvents();
            EXPECT_FALSE(inFront.isEmpty()) << i;
            EXPECT_EQ(drawnRows(hidden.CurrentView()).join(u'\n').toStdString(),
                      inFront.join(u'\n').toStdString())
                << "view " << i;
        }
        window.clear();
        delete front;
        delete behind;
        TZUBOrderList::setInstance(&list);
    }
}

}  // namespace
