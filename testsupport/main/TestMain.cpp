// main() of every gtest program: a QApplication on the offscreen platform, so widget,
// socket and timer code runs with a real event loop and no display.
#include <QApplication>
#include <QNetworkProxy>
#include <QtGlobal>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A configuration file that is found nowhere is fetched from this machine's discard
    // port, which refuses at once: a test run by hand never waits on the default host.
    if (qEnvironmentVariableIsEmpty("KX2_INI_HOST")) qputenv("KX2_INI_HOST", "127.0.0.1:9");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Tests talk to 127.0.0.1 only; a proxy from the environment must never carry them away.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
