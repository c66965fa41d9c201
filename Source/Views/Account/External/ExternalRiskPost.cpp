/*
 * Sends a list of symbols and quantities to the configured risk page and shows the page in a
 * window of its own. MakeRiskWindow creates that window and its browser; PostHoldings then reuses
 * them for each post. It reads the language and address from the user configuration and lets
 * PostAddress decide whether the address may be used before anything is sent. The string builders
 * hold no state, so each can be called alone.
 */
#include "ExternalRiskPost.h"

#include "BrowserFrame/BrowserFrame.h"
#include "UserConfigMgr.h"

#include "rtLanguageModule.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace externalrisk {

QString PostBody(const THoldings& holdings) {
    if (holdings.isEmpty())
        return {};
    QString body = QStringLiteral("<data>");
    // Both values go into a single arg call, so a "%2" inside a symbol stays plain text. A
    // quantity of 12.5 is written as 12.50.
    for (const auto& h : holdings)
        body += QStringLiteral("<p><symbol>%1</symbol><qty>%2</qty></p>")
                    .arg(h.first.toHtmlEscaped(), QString::number(h.second, 'f', 2));
    return body + QStringLiteral("</data>");
}

// A number other than 2 or 3, such as the 0 of an unset preference, gives English.
QString Culture(int language) {
    return language == 2 ? QStringLiteral("zh-CHT") : language == 3 ? QStringLiteral("zh-CHS") : QStringLiteral("en");
}

QString PostAddress(const QString& configured, int language) {
    const QString address = configured.trimmed();
    if (address.isEmpty())
        return {};
    const QUrl url(address);
    // Plain http passes just for the numeric loopback host; the name localhost is refused like a
    // remote one.
    const bool local = url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && !local))
        return {};
    return address + QStringLiteral("?currentculture=") + Culture(language);
}

QString PostHeaders() {
    return QStringLiteral("Content-Type: application/x-www-form-urlencoded\r\n");
}

TRiskWindow MakeRiskWindow(QWidget* owner, int width, int height) {
    TRiskWindow risk;
    // The owner as parent deletes the window with itself, while Qt::Window keeps it top-level
    // instead of embedding it in the owner.
    risk.window = new QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint);
    risk.window->setObjectName(QStringLiteral("RiskAnalyzer"));
    risk.window->setAttribute(Qt::WA_ShowWithoutActivating);
    risk.window->setWindowTitle(rt::moduleText(QStringLiteral("Risk Analyzer")));
    risk.window->resize(width, height);
    auto* layout = new QVBoxLayout(risk.window);
    layout->setContentsMargins(0, 0, 0, 0);
    risk.browser = new TBrowserFrame(risk.window);
    layout->addWidget(risk.browser);
    return risk;
}

namespace {

// The screen of the main window (the top-level window of the owner) when it is maximised,
// else the primary screen.
QScreen* riskScreen(QWidget* window) {
    // A window made without an owner has no main window to follow, so it goes to the primary
    // screen.
    QWidget* main = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (main && main->isMaximized() && main->screen())
        return main->screen();
    return QGuiApplication::primaryScreen();
}

}  // namespace

bool PostHoldings(const TRiskWindow& risk, const THoldings& holdings) {
    if (!risk.window || !risk.browser)
        return false;
    const int language = TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"),
                                                                    QStringLiteral("Language"));
    const QString address = PostAddress(
        TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("RiskAnalysis_URL")),
        language);
    if (address.isEmpty())
        return false;
    risk.browser->LoadURLByPost(address, PostBody(holdings), PostHeaders());
    // The window is centred before it is shown, so it does not appear elsewhere and jump. Without
    // a screen it keeps its position.
    if (QScreen* screen = riskScreen(risk.window)) {
        QRect frame = risk.window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        risk.window->move(frame.topLeft());
    }
    risk.window->show();
    risk.window->raise();
    risk.browser->Update();
    return true;
}

}  // namespace externalrisk
