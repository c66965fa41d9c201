// The program kx2: the application object and the start-up of kx2core.
#include "Kx2StartUp.h"

#include "rtClock.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The web engine shares its GL contexts with the widgets; this has to be said before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The window's image goes to the X server through the connection, not shared memory. The
    // message bar draws one new column every 35 ms at the same place while its text comes in,
    // and a shared image may not be drawn into again before the server has read it: each step
    // then waited for a round trip to the server. A column is a few hundred bytes; a whole
    // window, sent rarely at rest, a few megabytes. A user's own setting of it is kept.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    // A desk started beside a simulated market takes the market's clock, which starts at a
    // time of its own (the quick start names it); a live desk reads Hong Kong time.
    if (const QString market = qEnvironmentVariable("KX2_MARKET_CLOCK"); !market.isEmpty())
        rt::Clock::followMarketClock(market);
    return Kx2StartUp();
}
