/*
 * Checks the position view against an in-memory account, portfolio, risk model and settings: which
 * columns and rows it shows, how it values and colours them, and what it sends when positions are
 * copied or closed. The fixture installs these objects as program-wide instances, then a test
 * feeds prices and opening positions through the base fixture, opens the view and selects account
 * A1. Results are read back from the view's own widgets, mostly as grid text looked up by
 * attribute number. The instances are held as raw pointers, so the view must be destroyed before
 * them and each instance cleared before its object is freed. Settings and entitlements are put in
 * place through configure before a view is opened.
 */
#include "AccountTestSupport.h"
#include "PositionsTestSupport.h"

#include "DialogAnswerer.h"
#include "GlobalSelection.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2PositionView.h"
#include "PortfolioList.h"
#include "RiskManModel.h"
#include "UserProfile.h"
#include "zubIni.h"

#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "rtUrlOpener.h"

#include "AcctEdit.h"

#include <QSplitter>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// A portfolio list backed by a plain map. It does not own the portfolios: whoever puts a pointer
// into held must keep the object alive as long as a view may ask for it.
class QuxPortfolios : public TRecordPortfolioList {
public:
    // Keyed by account number; configure fills in A1 only.
    std::map<QString, TPortfolioClass*> held;
    TPortfolioClass* GetPortfolio(const QString& account) const override {
        const auto it = held.find(account);
        // An account without an entry, such as B2 in the selection test, gets null, so the view
        // must cope with an account that has no portfolio.
        return it == held.end() ? nullptr : it->second;
    }
    // Nothing is created on demand, so an account the test did not register stays without a
    // portfolio.
    TPortfolioClass* AddPortfolio(const QString&) override { return nullptr; }
};

// Owns what the view reads and swaps it in and out in a fixed order. A test calls configure again
// when it needs other settings or entitlements, and must then set up account details anew, because
// a1 is replaced.
class QuxPositionView : public PositionsTest {
protected:
    // The base comes first because configure uses the environment and portfolio it provides. The
    // dealer profile names the same user that configure logs in and assigns the accounts to.
    void SetUp() override {
        PositionsTest::SetUp();
        auto profile = std::make_unique<TiUserProfile>("DEALER", "pw");
        profile->SetMemberList("DEALER");
        TUserProfile::setInstance(std::move(profile));
        configure("");
    }
    // Takes things down in reverse: the view goes while the instances it reads still exist, the
    // account model is unregistered before it is freed, and the base fixture with its portfolio
    // goes last.
    void TearDown() override {
        view.reset();
        TRiskManModel::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
        TPortfolioList::SetInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
        accounts.reset();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        PositionsTest::TearDown();
    }
    // Starts over with a new zub.ini, user settings, selection, session and account model. The
    // clientApp text is appended under the CLIENT APP section as it stands, so each setting in it
    // needs its own line break.
    void configure(const QByteArray& clientApp, const QStringList& entitlements = {}) {
        // The old view has to go before the account model whose accounts it may still show.
        view.reset();
        TAccountModel::SetInstance(nullptr);
        accounts.reset();
        env.dir.write("zub.ini", "[CLIENT APP]\nApplicationID=KX2TEST\n" + clientApp);
        // Comes after the write, so that settings are next read from the new file and not kept
        // from the case before.
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(env.dir.filePath("user")));
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        auto session = std::make_unique<FakeSessionModel>();
        // The raw pointer is taken before ownership moves to the session model's instance;
        // afterwards the local unique_ptr is empty and env.session is the way to reach the
        // session.
        env.session = session.get();
        env.session->setLogin(QStringLiteral("DEALER"), "pw");
        env.session->grant(entitlements);
        TKx2BaseSessionModel::SetInstance(std::move(session));
        accounts = std::make_unique<accounttest::TestAccountModel>();
        // Registers a borrowed pointer: the fixture keeps ownership, which is why the instance is
        // set to null before accounts is reset.
        TAccountModel::SetInstance(accounts.get());
        // The model was just rebuilt, so a1 is a fresh account; titles, margin types or customer
        // records set on the former one are not carried over.
        a1 = accounts->add(QStringLiteral("A1"), QStringLiteral("DEALER"));
        a1->DisplayAcctName = QStringLiteral("Chan Tai Man");
        portfolios.held[QStringLiteral("A1")] = portfolio.get();
        TPortfolioList::SetInstance(&portfolios);
    }
    // Replaces the current view. The new one is fully constructed before the assignment destroys
    // the old, and pointers to the old view or its widgets are invalid afterwards.
    TKx2PositionViewFrm* open() {
        view = std::make_unique<TKx2PositionViewFrm>();
        view->InitView();
        // A fixed size keeps column, splitter and scroll bar results comparable between runs.
        view->resize(880, 500);
        view->show();
        return view.get();
    }
    QString cell(int attr, int row) const {
        const int col = view->ColumnIndex(attr);
        return col < 0 ? QStringLiteral("<none>") : view->grid_pos->Cells(col, row);
    }
    QStringList headers() const {
        QStringList h;
        for (int c = 0; c < view->grid_pos->ColCount(); ++c)
            h << view->grid_pos->Cells(c, 0);
        return h;
    }
    // Starts at row 1 to skip the titles. The 0 passed to cell is the symbol's attribute number,
    // so the list stays right wherever that column stands.
    QStringList symbols() const {
        QStringList s;
        for (int r = 1; r < view->grid_pos->RowCount(); ++r)
            s << cell(0, r);
        return s;
    }
    // Here the receiver of the attribute is the symbol itself; the auto-convert test uses another
    // receiver type with an account number.
    void restrict(const QString& symbol) { riskAttribute("0", symbol, "RESTRICT"); }
    // A risk attribute of the order system switched on ("Y") for the receiver.
    void riskAttribute(const char* receiverType, const QString& receiver, const char* attribute) {
        // The model is made on first use, so tests that set no attribute run without one. Later
        // calls add to the same model until a test clears both the instance and risk.
        if (!risk) {
            risk = std::make_unique<TRiskManModel>();
            TRiskManModel::SetInstance(risk.get());
        }
        TRiskManRecord r;
        r.TargetSystem = "ORD";
        r.ReceiverType = receiverType;
        r.ReceiverID = receiver;
        r.Attribute = attribute;
        r.Value = "Y";
        r.Action = 1;
        // Target system, receiver type, receiver and attribute name the record. It is asked for
        // under these four before the update carrying the value "Y" is applied to the same four.
        risk->GetRiskmanRecord("ORD", r.ReceiverType, receiver, r.Attribute);
        risk->ApplyRecordUpdate(r);
    }

    // Members are destroyed in reverse order of declaration, so the view, declared last, would
    // still go before the models and portfolios above it.
    std::unique_ptr<accounttest::TestAccountModel> accounts;
    std::unique_ptr<TRiskManModel> risk;
    // Borrowed from the current account model; configure gives it a new value each time.
    TAccount* a1 = nullptr;
    QuxPortfolios portfolios;
    std::unique_ptr<TKx2PositionViewFrm> view;
};

// The view is offered only when it is switched on and the variant's name matches as a whole: "qUX"
// passes in spite of its case, while "Quxx" fails although it begins with the same letters.
TEST_F(QuxPositionView, OfferedOnlyInTheQuxVariantWithItsColumnCatalogue) {
    struct {
        const char* name;
        QByteArray clientApp;
        bool visible;
    } offered[] = {
        {"not shown", "positionView=Qux\n", false},
        {"other variant", "ShowPositionView=Y\npositionView=Quxx\n", false},
        {"qux", "ShowPositionView=yes\npositionView=qUX\n", true},
    };
    for (const auto& c : offered) {
        configure(c.clientApp);
        EXPECT_EQ(TKx2PositionViewFrm().GetIsVisible(), c.visible) << c.name;
    }
    // The registry finds the view by its frame name. The assertion stops the test before a null
    // result would be dereferenced.
    TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Position View");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 7);

    // The titles expected when PVColumn is not set. The short selling entitlement adds one more,
    // "Short Sell Qty", directly after "Net Quantity".
    const QStringList all = {"Symbol", "Name(Chi)", "Name(Eng)", "Net Quantity", "Queued Quantity", "Nominal",
                             "Market Value", "M%", "MV", "BOD Position", "Market"};
    // PVColumn picks the columns and their order, and its names are matched without regard to
    // case. Listing CUSTODIANQTY also changes the title of QTY from "Net Quantity" to "Overall
    // Quantity".
    struct {
        const char* name;
        QByteArray pvColumn;
        QStringList entitlements;
        QStringList headers;
    } catalogues[] = {
        {"empty, no short selling", "", {}, all},
        {"empty, short selling",
         "",
         {QStringLiteral("OEShortS")},
         {"Symbol", "Name(Chi)", "Name(Eng)", "Net Quantity", "Short Sell Qty", "Queued Quantity", "Nominal",
          "Market Value", "M%", "MV", "BOD Position", "Market"}},
        {"custodian", "PVColumn=symbol,QTY,CUSTODIANQTY\n", {}, {"Symbol", "Overall Quantity", "Custodian Quantity"}},
        {"internal, names", "PVColumn=SYMBOL,NAME,INTERNALQTY\n", {}, {"Symbol", "Name(Eng)", "Internal Quantity"}},
    };
    for (const auto& c : catalogues) {
        // Each case needs its own session, as the entitlements decide the catalogue together with
        // the setting; open then builds the columns from both.
        configure(c.pvColumn, c.entitlements);
        open();
        EXPECT_EQ(headers(), c.headers) << c.name;
    }
}

// Covers which rows appear, their order and the derived figures. The five-digit codes come first,
// followed by 000001, 9988 and ABC, although the positions are entered in another order.
TEST_F(QuxPositionView, ListsPositionsInSymbolOrderWithValuesAndMarginFigures) {
    for (const char* s : {"ABC", "9988", "000001", "00700", "00005"}) {
        price(QString::fromLatin1(s), 10, 10);
        bod(QString::fromLatin1(s), 100, 10);
    }
    // Zero quantities are hidden while DisplayZeroQty is off, unless custodian shares remain.
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), QStringLiteral("DisplayZeroQty"),
                                                QStringLiteral("n"));
    price("00011", 5, 5);
    bod("00011", 0, 5);
    price("00012", 5, 5);
    bod("00012", 0, 5);
    // The only difference between 00011 and 00012. Both have a net quantity of 0, but this one
    // keeps its row, so 00012 is listed with "0" and 00011 is missing.
    portfolio->GetPosition(QStringLiteral("00012"))->CCOGSellQty = -100;
    auto psl = std::make_unique<TCustomerPSL>();
    psl->MVM = 0.5;
    a1->CustomerPSL = std::move(psl);
    a1->CustomerPSLLoaded = true;
    open();
    view->SetAccount(QStringLiteral("A1"));
    // Six rows from seven positions: 00011 is the one filtered out.
    EXPECT_EQ(symbols(), QStringList({"00005", "00012", "00700", "000001", "9988", "ABC"}));
    EXPECT_EQ(view->GetTitleCaption(), QStringLiteral("Position View - A1(Chan Tai Man)"));
    EXPECT_EQ(cell(4, 1), QStringLiteral("100"));
    // Quantity times price, 100 x 10, with a thousands separator.
    EXPECT_EQ(cell(998, 1), QStringLiteral("1,000"));
    // Without a product record the ratio is 1: the long factor is 0.
    EXPECT_EQ(cell(997, 1), QStringLiteral("0"));
    EXPECT_EQ(cell(5003, 1), QStringLiteral("SEHK"));
    // Five holdings of 100 x 10 make 5,000; the row of 00012 adds nothing.
    EXPECT_EQ(view->lTotalMktvalue->text(), QStringLiteral("5,000"));
    EXPECT_EQ(cell(4, 2), QStringLiteral("0"));

    // No customer record: M% and MV are not known.
    a1->CustomerPSL.reset();
    // CustomerPSLLoaded is still true here, so the view meets a finished load that brought no
    // record. It must then show N/A and not a figure worked out from a missing margin ratio.
    view->RefreshPortfolio();
    EXPECT_EQ(cell(603, 1), QStringLiteral("N/A"));
    EXPECT_EQ(cell(997, 1), QStringLiteral("N/A"));

    // The order is strict: codes of other lengths and long codes never form a cycle.
    const QStringList tricky = {"5", "99999", "100000", "00005", "A", "1234", "000001", "b"};
    // Sorting needs a comparison in which no element precedes itself and x before y before z
    // implies x before z. All 512 triples of the eight codes are tried, since mixing rules for
    // length, digits and letters is where such a chain can break.
    for (const QString& x : tricky) {
        EXPECT_FALSE(PositionViewSymbolLess(x, x)) << x.toStdString();
        for (const QString& y : tricky)
            for (const QString& z : tricky) {
                if (PositionViewSymbolLess(x, y) && PositionViewSymbolLess(y, z)) {
                    EXPECT_TRUE(PositionViewSymbolLess(x, z)) << (x + " " + y + " " + z).toStdString();
                }
            }
    }
}

// The rows are striped in the scheme's own row colours and the frame is filled in its
// position-view background; a scheme that names no row colours leaves the grid's background.
TEST_F(QuxPositionView, StripesAndFillsInTheSchemesColoursAndFollowsASchemeChange) {
    TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    // Every colour differs from the others, so a widget that reads the wrong key shows up as a
    // wrong value. BackColor is set as well, yet the frame must take coPosViewBground.
    const std::pair<const char*, const char*> qux[] = {
        {"coAlerterBground", "$00112233"}, {"SBColor", "$00445566"},  {"coPosViewBground", "$00778899"},
        {"GridBackColor", "$00CCDDEE"},    {"DataColor", "$000000AA"}, {"BackColor", "$00010101"}};
    for (const auto& [key, value] : qux)
        cfg.StoreIniValue(QStringLiteral("Qux"), QLatin1String(key), QLatin1String(value));
    // This scheme has a grid background but no row colours, which is the fallback case checked
    // after the switch below.
    cfg.StoreIniValue(QStringLiteral("Plain"), QStringLiteral("GridBackColor"), QStringLiteral("$00F0F0F0"));
    cfg.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"), QStringLiteral("Qux"));
    for (const char* s : {"00005", "00700", "00941"}) {
        price(QString::fromLatin1(s), 10, 10);
        bod(QString::fromLatin1(s), 100, 10);
    }
    open();
    view->SetAccount(QStringLiteral("A1"));
    // Three positions and the title row. Checked first, because the colours below are read from
    // rows 1 to 3.
    ASSERT_EQ(view->grid_pos->RowCount(), 4);
    // The stripes alternate from the first position row: SBColor on rows 1 and 3, coAlerterBground
    // on row 2.
    EXPECT_EQ(view->grid_pos->CellColor(0, 1), rt::TColor(0x445566));
    EXPECT_EQ(view->grid_pos->CellColor(0, 2), rt::TColor(0x112233));
    EXPECT_EQ(view->grid_pos->CellColor(0, 3), rt::TColor(0x445566));
    EXPECT_EQ(view->grid_pos->Color(), rt::TColor(0xCCDDEE));
    EXPECT_EQ(view->grid_pos->FontColor(), rt::TColor(0xAA));
    EXPECT_EQ(view->CashSummaryGrid->FontColor(), rt::TColor(0xAA));
    EXPECT_EQ(view->palette().color(QPalette::Window), rt::toQColor(rt::TColor(0x778899)));
    EXPECT_EQ(view->StockSummaryPanel->palette().color(QPalette::Window), rt::toQColor(rt::TColor(0x778899)));

    cfg.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"), QStringLiteral("Plain"));
    // Storing the preference alone does not tell an open view. The event makes it read the colours
    // again, and the rows must lose the old stripes without the view being reopened.
    TKx2EventMgr::GetInstance()->DispatchColorUpdate(nullptr);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(view->grid_pos->CellColor(0, r), rt::TColor(0xF0F0F0)) << r;
}

// The restriction colour belongs to a single cell, so code that applies a new font to the grid
// must not replace it with the general font colour.
TEST_F(QuxPositionView, RestrictedSymbolStaysRedAfterAFontChange) {
    price("00005", 62, 60);
    price("00700", 300, 300);
    bod("00005", 100, 60);
    bod("00700", 100, 300);
    restrict(QStringLiteral("00700"));
    open();
    view->SetAccount(QStringLiteral("A1"));
    ASSERT_EQ(symbols(), QStringList({"00005", "00700"}));
    const int col = view->ColumnIndex(0);
    // The low byte of a TColor is red, so 0x0000FF is pure red. Row 2 is 00700, the restricted
    // symbol.
    EXPECT_EQ(view->grid_pos->CellFontColor(col, 2), rt::TColor(0x0000FF));
    QFont font(QStringLiteral("Courier"), 12);
    view->setTextFont(&font);
    EXPECT_EQ(view->grid_pos->CellFontColor(col, 2), rt::TColor(0x0000FF));
    // Row 1 is the unrestricted 00005. Without this check, a grid painted red throughout would
    // pass.
    EXPECT_NE(view->grid_pos->CellFontColor(col, 1), rt::TColor(0x0000FF));
}

// Every caption and figure is shown whole: the columns start at their catalogue widths and
// grow to their texts, also after a font change; prices keep their decimals.
TEST_F(QuxPositionView, PricesKeepTheirDecimalsAndNoCaptionOrFigureIsCut) {
    // Long names, a Chinese name and prices with one and two decimals give the columns texts of
    // quite different widths.
    price("00005", 61.2, 61, 1, "HKD", "21|HARBOUR BANK HOLDINGS LIMITED|36|港灣銀行|");
    price("02888", 38.25, 38, 1, "HKD", "21|HARBOUR PROPERTY|");
    price("09988", 87.9, 87, 1, "HKD", "21|ORCHARD HOLDINGS USD|");
    bod("00005", 15200, 60);
    bod("02888", 3000, 38);
    // At 87.9 this holding is worth more than 10.8 billion, a figure far wider than the 72 pixels
    // expected at least for "Market Value".
    bod("09988", 123456789, 80);
    open();
    view->SetAccount(QStringLiteral("A1"));
    ASSERT_EQ(symbols(), QStringList({"00005", "02888", "09988"}));
    // Each price keeps just the decimals it has: 61.2 gets no trailing zero and 38.25 is not
    // rounded to one decimal.
    EXPECT_EQ(QStringList({cell(3, 1), cell(3, 2), cell(3, 3)}).join(u' ').toStdString(), "61.2 38.25 87.9");

    // Lower limits only: a column may be wider than this but not narrower. They apply to the
    // position grid; the cash grid is checked for cut texts alone.
    const std::map<QString, int> catalogueWidths = {{"Symbol", 76}, {"Market Value", 72}, {"Market", 54}};
    // Returns the offending texts joined together, so an empty string means nothing is cut and a
    // failure names the cells at fault.
    auto cutCells = [&] {
        QStringList cut;
        for (rt::TStringGrid* grid : {view->grid_pos, view->CashSummaryGrid})
            for (int c = 0; c < grid->ColCount(); ++c) {
                const auto known = catalogueWidths.find(grid->Cells(c, 0));
                if (grid == view->grid_pos && known != catalogueWidths.end() && grid->ColWidths(c) < known->second)
                    cut << QStringLiteral("narrower than its catalogue width: ") + grid->Cells(c, 0);
                for (int r = 0; r < grid->RowCount(); ++r) {
                    // Measured in the cell's own font, since a cell can differ from the grid's
                    // general font. The text must fit between an inset on both sides.
                    const QFont f = grid->CellFont(c, r);
                    if (grid->TextWidth(grid->Cells(c, r), &f) > grid->ColWidths(c) - 2 * rt::TStringGrid::kTextInset)
                        cut << grid->Cells(c, r);
                }
            }
        return cut.join(u'|').toStdString();
    };
    EXPECT_EQ(cutCells(), "");
    QFont large(QStringLiteral("Courier"), 14);
    // The same texts are wider in the larger font, so widths worked out once at opening would now
    // cut them.
    view->setTextFont(&large);
    EXPECT_EQ(cutCells(), "") << "after a font change";
}

// For an auto-converting account the linked symbols stand next to each other and the first row of
// the pair carries their sums as hints. 80005 therefore moves ahead of 00011, which it follows in
// plain symbol order.
TEST_F(QuxPositionView, AutoConvertAccountsShowSymbolPairsTogetherWithTheirSums) {
    struct {
        const char* name;
        QByteArray pvColumn;
        bool convert;
        QStringList symbols;
        QString qtyHint;
    } cases[] = {
        {"no auto-convert", "", false, {"00005", "00011", "80005"}, QString()},
        // The pair's holding: 1,000 of 00005 and 80005's 500 long less its 200 short.
        {"auto-convert", "", true, {"00005", "80005", "00011"}, QStringLiteral("Total Net Qty: 1,300")},
        {"custodian listed", "CUSTODIANQTY,", true, {"00005", "80005", "00011"}, QStringLiteral("Total Qty: 1,300")},
    };
    for (const auto& c : cases) {
        configure("PVColumn=SYMBOL,QTY,SHORT_QUANTITY,PENDSELLQTY," + c.pvColumn + "\n", {QStringLiteral("OEShortS")});
        // The attribute is given to the account, not to a symbol, and must be in place before the
        // view lists the positions.
        if (c.convert)
            riskAttribute("10", QStringLiteral("A1"), "AutoConvertSym");
        convertingPair();
        open();
        view->SetAccount(QStringLiteral("A1"));
        EXPECT_EQ(symbols(), c.symbols) << c.name;
        // The caption of the sum follows the columns: "Total Net Qty" normally, "Total Qty" once
        // the custodian quantity is listed. The sum itself is 1,300 both times, 1,000 + (500 -
        // 200).
        EXPECT_EQ(view->grid_pos->CellHint(view->ColumnIndex(4), 1), c.qtyHint) << c.name;
        EXPECT_EQ(view->grid_pos->CellHint(view->ColumnIndex(470), 1),
                  c.convert ? QStringLiteral("Total SS Qty: 200") : QString())
            << c.name;
        EXPECT_EQ(view->grid_pos->CellHint(view->ColumnIndex(482), 1),
                  c.convert ? QStringLiteral("Total Queued Qty: 0") : QString())
            << c.name;
        // Neither the partner's row nor the self-linked 00011 has hints of its own.
        for (int row : {2, 3})
            EXPECT_EQ(view->grid_pos->CellHint(view->ColumnIndex(4), row), QString()) << c.name << row;
        // configure does not touch the risk model, so it is cleared here, after the view that
        // reads it. Otherwise the attribute would carry over into a case added later with convert
        // off.
        view.reset();
        TRiskManModel::SetInstance(nullptr);
        risk.reset();
    }
}

TEST_F(QuxPositionView, DoubleClickCopiesTheSellableQuantityOrBuysBackShorts) {
    price("00005", 62, 60);
    price("00011", 150, 150);
    price("HSIZ4", 20000, 19900, 2);
    bod("00005", 1500, 60);
    bod("00011", 500, 150);
    bod("HSIZ4", -3, 19900);
    portfolio->GetPosition(QStringLiteral("00005"))->PendingSellQty = 500;
    portfolio->GetPosition(QStringLiteral("00011"))->PendingSellQty = 500;
    open();
    view->SetAccount(QStringLiteral("A1"));
    ASSERT_EQ(symbols(), QStringList({"00005", "00011", "HSIZ4"}));
    struct Copied {
        QString account;
        int side;
        double qty;
    };
    // Holds plain copies of the order's fields, so the checks do not depend on how long the
    // published order lives.
    QList<Copied> copied;
    TNotifyHandle handle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::COPYORDER,
        [&](TObjectRef event, TObjectRef) {
            // An event that is not an order gives null and is ignored.
            if (auto* o = event.as<TzubOrder>())
                copied << Copied{o->account, o->side, o->qty};
        },
        this);
    // Row 1 sells 1,500 - 500 = 1,000. Row 2 has 500 - 500 = 0 left and publishes nothing. Row 3
    // is short 3, so the order is a buy (side 0) for the positive quantity 3.
    struct {
        int row;
        int copies;
        int side;
        double qty;
    } cases[] = {{1, 1, 1, 1000}, {2, 0, 0, 0}, {3, 1, 0, 3}};
    for (const auto& c : cases) {
        copied.clear();
        const QRect cellRect = view->grid_pos->CellRect(0, c.row);
        QTest::mouseClick(view->grid_pos, Qt::LeftButton, Qt::NoModifier, cellRect.center());
        QTest::mouseDClick(view->grid_pos, Qt::LeftButton, Qt::NoModifier, cellRect.center());
        // The plain click and the double click together must yield no more than one order. It is
        // an assertion because copied[0] is read next.
        ASSERT_EQ(copied.size(), c.copies) << c.row;
        if (c.copies) {
            EXPECT_EQ(copied[0].side, c.side) << c.row;
            EXPECT_EQ(copied[0].qty, c.qty) << c.row;
            EXPECT_EQ(copied[0].account, QStringLiteral("A1"));
        }
    }
}

TEST_F(QuxPositionView, ClosesSelectedPositionsAsksBeforeClosingAllAndRemembersSelection) {
    // The entitlement turns on close-position mode and its button. configure has to run before
    // prices and positions matter to a view, and before open.
    configure("", {QStringLiteral("ORDClosePosition")});
    price("00005", 62, 60);
    price("00011", 150, 150);
    price("HSIZ4", 20000, 19900, 2);
    bod("00005", 1500, 60);
    bod("00011", 500, 150);
    bod("HSIZ4", -3, 19900);
    // The whole holding already waits in sell orders, so nothing of 00011 is left to close even
    // when its row is selected.
    portfolio->GetPosition(QStringLiteral("00011"))->PendingSellQty = 500;
    open();
    view->SetAccount(QStringLiteral("A1"));
    ASSERT_TRUE(view->ClosePositionMode());
    EXPECT_TRUE(view->btnClosePosition->isVisibleTo(view.get()));
    QList<std::pair<QString, double>> sent;
    QList<int> sides;
    // Stands in for the sending step and records symbol, quantity and side. Returning true reports
    // success to the view.
    view->FOnClosePosition = [&](const QList<TzubOrder*>& orders, void*, bool close) {
        EXPECT_TRUE(close);
        for (TzubOrder* o : orders) {
            sent << std::pair{o->symbol, o->qty};
            sides << o->side;
        }
        return true;
    };
    // Ctrl-click selects rows 1 and 3; they stay selected across a rebuild.
    QTest::mouseClick(view->grid_pos, Qt::LeftButton, Qt::NoModifier, view->grid_pos->CellRect(0, 1).center());
    QTest::mouseClick(view->grid_pos, Qt::LeftButton, Qt::ControlModifier, view->grid_pos->CellRect(0, 3).center());
    // The selection is remembered by symbol and not by row number, so it can be found again when
    // the rows are rebuilt or move.
    EXPECT_EQ(view->RememberedSymbols(), QStringList({"00005", "HSIZ4"}));
    // Makes the view rebuild its rows as after a real portfolio update; rows 1 and 3 must come
    // back selected.
    portfolios.FirePortfolioChange(portfolio.get());
    EXPECT_EQ(view->grid_pos->Selection(), QList<int>({1, 3}));

    {
        kx2test::DialogAnswerer answers;
        view->btnClosePositionClick();
        EXPECT_EQ(answers.count(), 0);  // not every row: no question
    }
    // The long position is sold in full with side 1, and the short of -3 is bought back as 3 with
    // side 0.
    EXPECT_EQ(sent, (QList<std::pair<QString, double>>{{"00005", 1500}, {"HSIZ4", 3}}));
    EXPECT_EQ(sides, QList<int>({1, 0}));

    // Every row selected: the question, declined, sends nothing; 00011 has nothing to sell.
    for (int r = 1; r <= 3; ++r)
        view->grid_pos->setRowSelected(r, true);
    // Only sent is emptied, so the remaining checks look at symbols and quantities; sides still
    // holds the first round.
    sent.clear();
    {
        // Each answerer lives in its own block, so its answer does not reach the next question.
        kx2test::DialogAnswerer answers{rt::mrCancel};
        view->btnClosePositionClick();
        EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Do you want to Close all?")});
        EXPECT_TRUE(sent.isEmpty());
    }
    {
        kx2test::DialogAnswerer answers{rt::mrOk};
        view->btnClosePositionClick();
        // Accepting closes the rows that have something to close: two orders from three selected
        // rows, as the 500 of 00011 are all pending.
        EXPECT_EQ(sent, (QList<std::pair<QString, double>>{{"00005", 1500}, {"HSIZ4", 3}}));
    }
}

TEST_F(QuxPositionView, ChooserKeepsSymbolAndExportEscapesCells) {
    price("00005", 62, 60);
    bod("00005", 100, 60);
    open();
    view->SetAccount(QStringLiteral("A1"));
    {
        kx2test::DialogAnswerer answers{rt::mrOk};
        // The list is comma text, so titles containing a space are quoted. Symbol is left out on
        // purpose: the view must complain and still put it back in front, because rows are
        // identified by it.
        view->ApplyChosenColumns(QStringLiteral("\"Market Value\",\"Net Quantity\""));
        EXPECT_EQ(answers.lastText(), QStringLiteral("Can not miss the Symbol column!"));
    }
    EXPECT_EQ(headers(), QStringList({"Symbol", "Market Value", "Net Quantity"}));
    EXPECT_EQ(cell(0, 1), QStringLiteral("00005"));
    // The values must follow their columns to the new places, not just the titles.
    EXPECT_EQ(cell(4, 1), QStringLiteral("100"));

    // Plants markup in a cell. The report is a web page, so the cell's text has to appear there as
    // characters and must not become a tag.
    view->grid_pos->setCells(0, 1, QStringLiteral("<script>"));
    const QString report = view->ExportLines().join(u'\n');
    EXPECT_TRUE(report.contains(QStringLiteral("&lt;script&gt;")));
    EXPECT_FALSE(report.contains(QStringLiteral("<script>")));
    // The button hands the same report to the browser from a folder only the user can enter.
    QString opened;
    // Captures the address in place of starting a browser; returning true tells the caller that it
    // was opened.
    rt::SetUrlOpener([&](const QString& address) {
        opened = address;
        return true;
    });
    QTest::mouseClick(view->btnPrint, Qt::LeftButton);
    // Put back before the assertions: the replacement refers to the local variable opened, and a
    // failing assertion leaves the function at once.
    rt::SetUrlOpener(nullptr);
    // toLocalFile gives an empty string for an address that is not a local file, which the next
    // assertion catches.
    const QString path = QUrl(opened).toLocalFile();
    ASSERT_FALSE(path.isEmpty()) << opened.toStdString();
    QFile page(path);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains("&lt;script&gt;"));
    const QFileInfo folder(QFileInfo(path).absolutePath());
    // Masks out the owner's bits and expects none of the read, write or enter bits for group and
    // others, since the report holds account data.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther |
                                      QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());
    // The page is closed before its folder is deleted, because Windows does not normally remove a
    // file that is still open.
    page.close();
    QDir(folder.absoluteFilePath()).removeRecursively();

    // The layout keeps the chosen columns in their order.
    const QByteArray layout = view->GetLayoutData();
    // A second view that is never shown and has no account: the columns must come from the layout
    // alone.
    TKx2PositionViewFrm restored;
    restored.InitView();
    restored.SetLayoutData(layout);
    QStringList restoredHeaders;
    for (int c = 0; c < restored.grid_pos->ColCount(); ++c)
        restoredHeaders << restored.grid_pos->Cells(c, 0);
    EXPECT_EQ(restoredHeaders, QStringList({"Symbol", "Market Value", "Net Quantity"}));
}

// An option is valued at its premium: price x quantity x contract size, in its row and in
// the total beside the shares; a future has no market value (its margin counts).
TEST_F(QuxPositionView, AnOptionCountsInTheTotalMarketValueAtItsContractSize) {
    // Supplies one share, one future and one option, so each way of valuing a position occurs
    // once.
    shareOptionAndFuture();
    open();
    view->SetAccount(QStringLiteral("A1"));
    ASSERT_EQ(symbols(), QStringList({"00005", "HSIZ4", "TCH280"}));
    // By hand: 100 x 10 = 1,000; 4 x 12.5 x 100 = 5,000; the future 0.
    EXPECT_EQ(cell(998, 1), QStringLiteral("1,000"));
    EXPECT_EQ(cell(998, 2), QStringLiteral("0"));
    EXPECT_EQ(cell(998, 3), QStringLiteral("5,000"));
    // 1,000 + 0 + 5,000. Leaving out the contract size would give 1,050.
    EXPECT_EQ(view->lTotalMktvalue->text(), QStringLiteral("6,000"));
}

TEST_F(QuxPositionView, CnyTotalsCountOnlyTheChosenCurrencyInItsUnits) {
    TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    // These two preferences link A1 to its CNY account: the exchange whose positions belong there,
    // and the suffix that turns A1 into A1C.
    cfg.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("CNYAcctMapExchList"), QStringLiteral("SZSE"));
    cfg.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("CNYAcctSuffix"), QStringLiteral("C"));
    TAccount* twin = accounts->add(QStringLiteral("A1C"), QStringLiteral("DEALER"));
    twin->CashBalance = 500;
    // One CNY is 1.25 in the base currency, a rate at which a missing or doubled conversion gives
    // a visibly different figure.
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("CNY"), 1.25);
    price("00005", 10, 10);
    price("000002", 20, 20, 1, QStringLiteral("CNY"), {}, QStringLiteral("SZSE"));
    bod("00005", 100, 10);
    bod("000002", 100, 20);
    open();
    view->SetAccount(QStringLiteral("A1"));
    ASSERT_TRUE(view->CurrencyCombo->isVisibleTo(view.get()));
    // The base currency choice counts 00005 alone, 100 x 10. The CNY holding, worth 2,500 in the
    // base currency, must not be added.
    EXPECT_EQ(view->lTotalMktvalue->text(), QStringLiteral("1,000"));
    view->CurrencyCombo->setCurrentIndex(1);
    view->RefreshPortfolio();
    // The CNY position's value in the base currency, divided back by the CNY rate.
    EXPECT_EQ(view->lTotalMktvalue->text(), QStringLiteral("2,000"));
    // The twin account's cash of 500, divided by the rate of 1.25.
    EXPECT_EQ(view->ValueText(QStringLiteral("TradeDay")), QStringLiteral("400.00"));
}

// A saved layout brings back the font, both splitter heights (the cash memo panel's, not the
// cash grid's), the visible columns in their order and the widths; colours are not read back.
TEST_F(QuxPositionView, ALayoutRestoresFontSplittersColumnsAndWidthsButNotColours) {
    price("00005", 62, 60);
    bod("00005", 100, 60);
    open();
    view->resize(880, 700);
    // Lets Qt carry out the pending layout first; splitter sizes read or set before that would not
    // be the final ones.
    QCoreApplication::processEvents();
    view->SetAccount(QStringLiteral("A1"));
    QFont font(QStringLiteral("Courier"), 11);
    view->setTextFont(&font);
    view->ApplyChosenColumns(QStringLiteral("Symbol,Market,\"Net Quantity\""));
    view->grid_pos->setColWidths(1, 140);
    view->Splitter1->setSizes({400, 260});
    const QList<int> cash = view->Splitter2->sizes();
    // The two heights add up to the former total, so Qt has no need to scale them to fit the
    // splitter.
    view->Splitter2->setSizes({cash[0] + cash[1] - 150, 150});
    // The height actually obtained is read back and compared later, not the requested 150, since
    // Qt may adjust it to the widgets' minimum sizes.
    const int memoHeight = view->Splitter2->widget(1)->height();
    const int panelHeight = view->Panel3->height();
    const QByteArray saved = view->GetLayoutData();
    EXPECT_TRUE(saved.contains("Splitter2=" + QByteArray::number(memoHeight))) << saved.toStdString();
    // The colours are written to the layout even though they are not applied when it is read.
    EXPECT_TRUE(saved.contains("Colors=")) << saved.toStdString();

    // The scheme changes between saving and restoring, so applying the saved colours would give a
    // row colour other than the one expected at the end.
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Qux"), QStringLiteral("SBColor"),
                                                QStringLiteral("$00445566"));
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"),
                                                QStringLiteral("Qux"));
    open();
    // The same size as when the layout was saved: splitter heights can only be compared within
    // equal frames.
    view->resize(880, 700);
    QCoreApplication::processEvents();
    view->SetAccount(QStringLiteral("A1"));
    view->SetLayoutData(saved);
    EXPECT_EQ(headers(), QStringList({"Symbol", "Market", "Net Quantity"}));
    // Width 140 belongs to "Market", the second of the chosen columns, so the columns have to be
    // in place before the widths are applied.
    EXPECT_EQ(view->grid_pos->ColWidths(1), 140);
    EXPECT_EQ(view->grid_pos->font().family(), QStringLiteral("Courier"));
    EXPECT_EQ(view->grid_pos->font().pointSize(), 11);
    EXPECT_EQ(view->Splitter1->sizes().value(1), panelHeight);
    EXPECT_EQ(view->Splitter2->sizes().value(1), memoHeight);
    EXPECT_EQ(cell(5003, 1), QStringLiteral("SEHK"));
    // The scheme's row colour stands, not the one the layout saved.
    EXPECT_EQ(view->grid_pos->CellColor(0, 1), rt::TColor(0x445566));
}

TEST_F(QuxPositionView, FollowsTheSelectionUntilLockedByItsParameter) {
    // B2 exists as an account but has no portfolio; the view must still switch to it.
    accounts->add(QStringLiteral("B2"), QStringLiteral("DEALER"));
    open();
    // Key 10 of the shared selection holds the account number. Changing it elsewhere in the
    // program moves an unlocked view along.
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("B2"));
    EXPECT_EQ(view->Account(), QStringLiteral("B2"));
    // The parameter both sets the account and locks it, shown by the ticked box and the disabled
    // edit. Later changes of the selection then leave this view alone.
    view->SetupParam({QStringLiteral("AccountID=A1")});
    EXPECT_EQ(view->Account(), QStringLiteral("A1"));
    EXPECT_TRUE(view->cbAcct->isChecked());
    EXPECT_FALSE(view->edit_Account->isEnabled());
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("B2"));
    EXPECT_EQ(view->Account(), QStringLiteral("A1"));

    // A typed account is shown and becomes the program's selection.
    open();
    view->edit_Account->setFocus();
    // The field may already hold the selected account, and typed characters would be added to it.
    view->edit_Account->clear();
    QTest::keyClicks(view->edit_Account, QStringLiteral("A1"));
    QTest::keyClick(view->edit_Account, Qt::Key_Return);
    EXPECT_EQ(view->Account(), QStringLiteral("A1"));
    // The selection works in both directions: an account entered here is written back, so other
    // views can follow.
    EXPECT_EQ(TGlobalSelection::GetInstance().getValue(10), QStringLiteral("A1"));
}

TEST_F(QuxPositionView, AccountInformationAndOpeningBalances) {
    // Builds one opening balance. The trade figure goes to Limit06 and the settled one to Limit07;
    // which of them counts as available depends on the margin type.
    auto balance = [](const char* ccy, double trade, double settle, int type, const char* plan) {
        auto b = std::make_unique<TCustomerMultiplyOpenAccountBal>();
        b->Currency = QString::fromLatin1(ccy);
        b->Limit06 = trade;
        b->Limit07 = settle;
        b->MarginType = type;
        b->Plan = QString::fromLatin1(plan);
        return b;
    };
    // Titles "N/A" and "na" count as no title, while "Mr" goes before the name. Of the balances
    // 1,000 and 800, the margin client has 1,000.00 available, the cash client 800.00 and the DVP
    // client 0.00.
    struct {
        const char* name;
        const char* title;
        int type;
        const char* plan;
        bool professional;
        const char* line1;
        const char* line3;
        const char* available;
    } cases[] = {
        {"title N/A, margin", "N/A", 1, "P", false, "Name : Chan Tai Man", "Plan : Preferred\tMargin Client", "1,000.00"},
        {"title na, cash access", "na", 0, "A", false, "Name : Chan Tai Man", "Plan : Access\tCash Client", "800.00"},
        {"title Mr, cash preferred", "Mr", 0, "P", false, "Name : Mr Chan Tai Man", "Plan : Preferred\tCash Client",
         "800.00"},
        {"professional, short line", "", 5, "", true, "Name : Chan Tai Man", "(Professional Investor)\tDVP Client",
         "0.00"},
    };
    price("00005", 62, 60);
    bod("00005", 100, 60);
    for (const auto& c : cases) {
        a1->ClientTitle = QString::fromLatin1(c.title);
        a1->MarginType = c.type;
        a1->ProfessionalInvestor = c.professional;
        a1->DayPhone = QStringLiteral("21234567");
        auto psl = std::make_unique<TCustomerPSL>();
        psl->HKID = QStringLiteral("A123456");
        psl->ServicePlan = QString::fromLatin1(c.plan);
        a1->CustomerPSL = std::move(psl);
        a1->CustomerPSLLoaded = true;
        // The same account serves all cases, so the previous case's balance is removed before the
        // new one is entered.
        a1->CustomerOpenMultiplyBalanceList.clear();
        a1->CustomerOpenMultiplyBalanceList["HKD"] = balance("HKD", 1000, 800, c.type, c.plan);
        a1->CustomerOpenMultiplyBalanceLoaded = true;
        // This value is what the view shows as "Status : Active".
        a1->Attr1121 = QStringLiteral("2");
        open();
        // No account shown yet: no date, never a bare "0".
        EXPECT_EQ(view->ValueText(QStringLiteral("InterestDate")), QStringLiteral("N/A")) << c.name;
        view->SetAccount(QStringLiteral("A1"));
        const QStringList lines = view->memo_accountInfo->toPlainText().split(QRegularExpression("\r?\n"));
        // An assertion, because the three lines are read by index below.
        ASSERT_EQ(lines.size(), 3) << c.name;
        EXPECT_EQ(lines[0], QString::fromLatin1(c.line1) + QStringLiteral("   ID : A123456")) << c.name;
        EXPECT_EQ(lines[1], QStringLiteral("Tel : 21234567")) << c.name;
        EXPECT_EQ(lines[2], QString::fromLatin1(c.line3)) << c.name;
        EXPECT_EQ(view->CashSummaryGrid->Cells(0, 1), QStringLiteral("HKD")) << c.name;
        EXPECT_EQ(view->CashSummaryGrid->Cells(3, 1), QString::fromLatin1(c.available)) << c.name;
        EXPECT_EQ(view->ValueText(QStringLiteral("InterestDate")), QStringLiteral("N/A")) << c.name;
        EXPECT_EQ(view->lAcctType->text(), QStringLiteral("Status : Active")) << c.name;
    }
    // A long third line gets the short prefix.
    a1->MarginType = 1;
    a1->ProfessionalInvestor = true;
    auto inves = std::make_unique<TCustomerInvesID>();
    inves->SZSEInvestorID = QStringLiteral("0123456789");
    a1->CustomerInvesID = std::move(inves);
    a1->CustomerInvesIDLoaded = true;
    // The fields were changed directly on the account, which does not notify the view, so the text
    // is rebuilt by hand.
    view->ShowAccountInfo();
    EXPECT_TRUE(view->memo_accountInfo->toPlainText().split(u'\n').last().startsWith(QStringLiteral("(P.I.)\tMargin Client")));
    // The text is a day count starting from 30 December 1899: day 45658 is 1 January 2025, and 342
    // days later is 9 December. Text that is not a number gives N/A.
    EXPECT_EQ(TKx2PositionViewFrm::InterestDateText(QStringLiteral("46000")), QStringLiteral("09 Dec 2025"));
    EXPECT_EQ(TKx2PositionViewFrm::InterestDateText(QStringLiteral("x")), QStringLiteral("N/A"));
}

// At the default width the account information's phone line is longer than the memo's share
// of the row: its end is reached by scrolling sideways, and the three lines stay in full view.
TEST_F(QuxPositionView, ALongAccountLineScrollsSidewaysBelowThreeWholeLines) {
    price("00005", 62, 60);
    bod("00005", 100, 60);
    // The three phone numbers share one line, which makes it the long one; the two investor
    // numbers lengthen the third line.
    a1->DayPhone = QStringLiteral("21234567");
    a1->HomePhone = QStringLiteral("23456789");
    a1->Mobile = QStringLiteral("852-91234567");
    a1->MarginType = 1;
    auto inves = std::make_unique<TCustomerInvesID>();
    inves->SZSEInvestorID = QStringLiteral("0123456789");
    inves->SHSEInvestorID = QStringLiteral("A987654321");
    a1->CustomerInvesID = std::move(inves);
    a1->CustomerInvesIDLoaded = true;
    open();
    QCoreApplication::processEvents();
    view->SetAccount(QStringLiteral("A1"));
    QCoreApplication::processEvents();
    QPlainTextEdit* memo = view->memo_accountInfo;
    const QStringList lines = memo->toPlainText().split(QRegularExpression("\r?\n"));
    ASSERT_EQ(lines.size(), 3);
    // The width needed is that of the longest line plus the document margin on both sides.
    qreal widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, memo->fontMetrics().horizontalAdvance(line) + 2 * memo->document()->documentMargin());
    const int room = memo->viewport()->width();
    // A check of the test's own setup: if the line fitted, the scroll bar checks below would prove
    // nothing.
    ASSERT_GT(widest, room) << "the case needs a line longer than the memo";
    EXPECT_TRUE(memo->horizontalScrollBar()->isVisible());
    // The furthest scroll position plus the visible width must reach the end of the line; one
    // pixel is allowed for rounding.
    EXPECT_GE(memo->horizontalScrollBar()->maximum() + room, int(widest) - 1);
    // The viewport leaves out the scroll bar, so the bar must not take its room from the third
    // line.
    EXPECT_GE(memo->viewport()->height(), memo->fontMetrics().lineSpacing() * 3);
}

// In Traditional Chinese the view reads Chinese: its captions, column titles, intraday labels,
// the words of the account's identity and its status. What stays in Latin letters is the
// account's own (its name), the currency and the terms the desk writes so (ID, PSL). The
// "Market" column is left out: the word alone is kept without an entry, as it names other
// things elsewhere.
TEST_F(QuxPositionView, InTraditionalChineseItsCaptionsAndTheAccountsWordsReadChinese) {
    // The language module is looked up next to the test program and applies to the whole process
    // until it is reset at the end.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kx2");
    ASSERT_TRUE(rt::LoadNewResourceModule(program, 3076));
    // Switches on optional parts of the view, such as the close button, so that their captions are
    // checked along with the standing ones.
    configure("ShowPositionView=Y\npositionView=Qux\nPVIntradayFields=PPNoMargin\n"
              "PVColumn=SYMBOL,CHI_NAME,QTY,PENDSELLQTY,L_PRICE,MKTVAL,AVAILABLEMARGIN,ACCPVAL,BOD_POSITION\n"
              "ACCTINFO_URL=http://127.0.0.1/acct?a=\nShowPendingApprovalAmount=Y\n",
              {QStringLiteral("ORDClosePosition")});
    price("00005", 61.2, 61, 1, "HKD", "21|HARBOUR BANK HOLDINGS LIMITED|36|港灣銀行|");
    bod("00005", 15200, 60);
    a1->DayPhone = QStringLiteral("21234567");
    a1->HomePhone = QStringLiteral("23456789");
    a1->Mobile = QStringLiteral("91234567");
    a1->MarginType = 1;
    a1->ProfessionalInvestor = true;
    auto psl = std::make_unique<TCustomerPSL>();
    psl->HKID = QStringLiteral("A123456");
    psl->ServicePlan = QStringLiteral("P");
    a1->CustomerPSL = std::move(psl);
    a1->CustomerPSLLoaded = true;
    auto inves = std::make_unique<TCustomerInvesID>();
    inves->SZSEInvestorID = QStringLiteral("0123456789");
    a1->CustomerInvesID = std::move(inves);
    a1->CustomerInvesIDLoaded = true;
    open();
    view->SetAccount(QStringLiteral("A1"));
    // As the desk's language filter does when a widget is shown or drawn.
    for (QWidget* w : view->findChildren<QWidget*>())
        rt::TranslateBuiltCaptions(w, *rt::resourceModule());

    // Gathers what a user can read: visible labels and buttons, the title rows of both grids and
    // the account text. Hidden widgets are left out, and so are the grids' data cells.
    QStringList shown;
    for (QLabel* l : view->findChildren<QLabel*>())
        if (l->isVisibleTo(view.get()))
            shown << l->text();
    for (QPushButton* b : view->findChildren<QPushButton*>())
        if (b->isVisibleTo(view.get()))
            shown << b->text();
    for (rt::TStringGrid* grid : {view->grid_pos, view->CashSummaryGrid})
        for (int c = 0; c < grid->ColCount(); ++c)
            shown << grid->Cells(c, 0);
    // Split at white space, so a failure reports the single word and not the whole account text.
    shown << view->memo_accountInfo->toPlainText().split(QRegularExpression(QStringLiteral("\\s+")));
    // Two or more Latin letters in a row count as a word, so account and identity numbers with a
    // single letter, such as A1, pass.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    // Compared exactly and with case, so a new Latin term that is meant to stay has to be added
    // here.
    const QSet<QString> kept = {"Chan", "Tai", "Man", "HKD", "ID", "PSL", "SZ"};
    QStringList english;
    for (const QString& text : std::as_const(shown))
        for (auto it = word.globalMatch(text); it.hasNext();)
            if (const QString w = it.next().captured(0); !kept.contains(w))
                english << text;
    english.removeDuplicates();
    // Comparing the joined texts with an empty string makes a failure list what was left
    // untranslated.
    EXPECT_EQ(english.join(u'|').toStdString(), "");
    EXPECT_EQ(view->lAcctType->text(), QStringLiteral("狀態 : 活躍"));
    EXPECT_TRUE(view->memo_accountInfo->toPlainText().contains(QStringLiteral("住宅電話 : 23456789")));
    // The three lines stay whole in Chinese, whose characters stand taller than the Latin
    // font's line; and so do the cash summary's titles and its first currency's row.
    QCoreApplication::processEvents();
    QPlainTextEdit* memo = view->memo_accountInfo;
    // The bottom of the last line, in viewport coordinates, must lie within the visible height;
    // this measures the characters as laid out, not the font's nominal line height.
    EXPECT_LE(memo->cursorRect(QTextCursor(memo->document()->lastBlock())).bottom(), memo->viewport()->height());
    rt::TStringGrid* cash = view->CashSummaryGrid;
    EXPECT_GE(cash->height(), cash->RowHeights(0) + cash->RowHeights(1));
    // Returns the process to its built-in texts, as other tests compare English captions.
    rt::resetResourceModule();
}

}  // namespace
