#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QWidget;
class TBrowserFrame;

// The post of holdings kept outside the broker to the risk-analysis page.
namespace externalrisk {

using THoldings = QList<QPair<QString, double>>;

// "<data><p><symbol>..</symbol><qty>..</qty></p>..</data>", the symbols escaped for XML;
// empty without holdings.
QString PostBody(const THoldings& holdings);
// The culture of the page by the language preference: "en", "zh-CHT" or "zh-CHS".
QString Culture(int language);
// The configured page followed by its culture, or empty when none is configured or it is
// neither https nor on this machine (holdings go nowhere else).
QString PostAddress(const QString& configured, int language);
// The extra header of the post, one CRLF-ended line.
QString PostHeaders();

// The risk window: a top-level window holding a browser frame, made once by the view.
struct TRiskWindow {
    QWidget* window = nullptr;
    TBrowserFrame* browser = nullptr;
};
TRiskWindow MakeRiskWindow(QWidget* owner, int width, int height);
// Posts the holdings to RiskAnalysis_URL in the window and shows it on top without taking
// the focus; false (and nothing shown) without an address to post to.
bool PostHoldings(const TRiskWindow& risk, const THoldings& holdings);

}  // namespace externalrisk
