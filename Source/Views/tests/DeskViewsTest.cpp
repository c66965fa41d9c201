// The desk's market views as a trader meets them: opened as the menu opens them, typed into
// with real keys where the keyboard lands, and read back from what they draw.
#include "Kx2multiQuote.h"

#include "MarketTestSupport.h"
#include "WaitUntil.h"
#include "multiPriceFr.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Keys go to whichever widget holds the keyboard, as they do for a person.
void typeWhereFocused(QWidget* window, const QString& text, bool humanSpeed) {
    for (QChar ch : text) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, ch.toLatin1());
        if (humanSpeed)
            kx2test::processEventsFor(30);
    }
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, Qt::Key_Return);
}

TEST(DeskViews, MultiQuoteKeepsEveryDigitOfTheSymbolsTyped) {
    OfflineMarketFeed feed;
    TKx2multiQuoteFrm prototype;
    for (bool humanSpeed : {true, false}) {
        std::unique_ptr<TFrameKx2Base> view(prototype.Clone());
        view->resize(650, 350);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(kx2test::waitUntil([&] { return view->isActiveWindow(); }));
        auto* list = static_cast<TKx2multiQuoteFrm*>(view.get())->multiPrice();
        // The first symbol of a freshly opened list, typed after a click on its cell, then
        // the next one below it.
        QTest::mouseClick(list->MultiPricing, Qt::LeftButton, {},
                          list->MultiPricing->CellRect(0, 1).center());
        typeWhereFocused(view.get(), "00700", humanSpeed);
        typeWhereFocused(view.get(), "388", humanSpeed);
        EXPECT_EQ(list->getSymbol(0), "00700") << "human speed " << humanSpeed;
        EXPECT_EQ(list->getSymbol(1), "00388") << "human speed " << humanSpeed;
    }
}

}  // namespace
