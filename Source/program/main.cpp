// The program kx2: the application object and the start-up of kx2core.
#include "Kx2StartUp.h"

#include "rtClock.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The web engine shares its GL contexts with the widgets; this has to be said before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // A desk started beside a simulated market takes the market's clock, which starts at a
    // time of its own (the quick start names it); a live desk reads Hong Kong time.
    if (const QString market = qEnvironmentVariable("KX2_MARKET_CLOCK"); !market.isEmpty())
        rt::Clock::followMarketClock(market);
    return Kx2StartUp();
}
