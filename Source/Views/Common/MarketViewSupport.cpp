/*
 * Answers questions the market views have in common, drawing on the user configuration, the text
 * resources, the language module and the session, and puts together the quote columns of a watch
 * list. Settings are read again on each call, except the category style: it stays in one static
 * that newCategoryStyle fills and ForgetCategoryStyle empties. Captions try the resource strings
 * before the language module, while order remarks go to the language module alone.
 */
#include "MarketViewSupport.h"

#include "Kx2BaseSessionModel.h"
#include "MarketStatusControl.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "colList.h"
#include "multiPriceFormat.h"
#include "multiPriceFr.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"

#include <QAbstractButton>
#include <QFont>

#include <algorithm>
#include <optional>
#include <cmath>

namespace MarketViewSupport {

namespace {
// An empty optional means "not read yet", which keeps a stored false apart from no answer. Being
// local to the function, the static exists by the time the first caller needs it, even during
// static initialisation.
std::optional<bool>& categoryStyle() {
    static std::optional<bool> style;
    return style;
}
}  // namespace

bool newCategoryStyle() {
    // The reference lets the first call fill the shared value. Later calls return it without a
    // look at the store, so a changed preference shows only after ForgetCategoryStyle.
    std::optional<bool>& style = categoryStyle();
    if (!style)
        style = TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
    return *style;
}

void ForgetCategoryStyle() {
    categoryStyle().reset();
}

int styled(int withNewStyle, int otherwise) {
    return newCategoryStyle() ? withNewStyle : otherwise;
}

int rowHeightOf(const QFont& font) {
    // A QFont set in pixels reports a point size of -1, so the pixel size is taken then. A size of
    // 13 gives 23.4 and so a row of 24.
    const int size = font.pointSize() > 0 ? font.pointSize() : font.pixelSize();
    return int(std::ceil(std::abs(size) * 1.8));
}

QString caption(const char* text) {
    return caption(QString::fromLatin1(text));
}

QString caption(const QString& english) {
    const QString resource = TResourceMan::GetInstance().GetResourceString(
        english, TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
    // A caption the resource strings do not hold is one of the program's texts, which the
    // language module carries.
    return resource == english ? rt::moduleText(english) : resource;
}

QString remarkText(const QString& remark) {
    // A tag's name is translated, never the value after its "=" or ":".
    const auto named = [](const QString& part, QChar mark) {
        const qsizetype at = part.indexOf(mark);
        // A mark that is missing or comes first leaves no name to look up, so the part stays as it
        // is. mid(at) keeps the mark itself.
        return at <= 0 ? part : rt::moduleText(part.left(at)) + part.mid(at);
    };
    const auto pairs = [&named](const QString& text) {
        QStringList items = text.split(u',');
        for (QString& item : items)
            item = named(item, u'=');
        return items.join(u',');
    };
    QStringList parts = remark.split(u';');
    for (QString& part : parts) {
        // A remark that ends in ";" has an empty last part. It is skipped but stays in the list,
        // so the join puts the same separators back.
        if (part.isEmpty())
            continue;
        // The whole part is tried first, and a result equal to the input counts as not held. The
        // colon comes next: in "A:B=C" the names A and B are looked up and C is kept.
        if (const QString whole = rt::moduleText(part); whole != part) {
            part = whole;
        } else if (const qsizetype colon = part.indexOf(u':'); colon > 0) {
            part = rt::moduleText(part.left(colon)) + u':' + pairs(part.mid(colon + 1));
        } else {
            part = pairs(part);
        }
    }
    return parts.join(u';');
}

bool entitled(const QString& code) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(code);
}

QStringList exchangeList() {
    return rt::splitCommaText(
        TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", "exchangeList"));
}

QStringList knownExchanges(bool& fromServer) {
    QStringList exchanges = exchangeList();
    // Decided by the configured list alone, so it is true even when the program has learnt no
    // exchanges yet and the result is empty.
    fromServer = exchanges.isEmpty();
    if (fromServer)
        if (const rt::TStringList* store = TUserConfigMgr::GetInstance().ExchangeList)
            exchanges = store->toStringList();
    return exchanges;
}

QString futuresExchange() {
    const QString exchange =
        TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", "HKFESeries").trimmed();
    return exchange.isEmpty() ? QStringLiteral("HKFE") : exchange;
}

QString defaultUnderlyer(const QString& exchange) {
    const QString underlyer =
        TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", "DefaultUnderlyer").trimmed();
    // Another exchange without a configured underlyer gets an empty string, which the caller has
    // to expect.
    if (underlyer.isEmpty() && exchange == QLatin1String("HKFE"))
        return QStringLiteral("HSI");
    return underlyer;
}

TsubItem* marketStatusItem() {
    return TMarketStatusControl::GetInstance().StatusItem();
}

void addQuoteColumns(TcolList& set, bool tickColumn) {
    const auto add = [&](int attr, const QString& label, int alignment = rt::alRight,
                         int width = 0) {
        set.AddColumn(attr, label, alignment, width, -1, csNormal);
    };
    const auto res = [](const char* name) { return zubResourceString(QLatin1String(name)); };
    add(16, res("zubLabelBidSize"));
    add(1, res("zubLabelBid"));
    add(2, res("zubLabelAsk"));
    add(19, res("zubLabelAskSize"));
    add(3, res("zubLabelLast"));
    if (tickColumn && DefaultShowUpDownTick)
        add(50, QString(), rt::alRight, 2);
    // The mode is looked at only while the columns are added. Without a session the two extra
    // columns are left out.
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    if (session && session->GetMktDataSourceMode() == 2) {
        // Per-click quotes: the refresh cell asks for one, the time says how old it is.
        add(9, caption("Refresh Data"), rt::alCenter);
        add(33, caption("Time"), rt::alLeft);
    }
}

void fitButtonToCaption(QAbstractButton* button) {
    const int text = button->fontMetrics().horizontalAdvance(button->text());
    // A caption of up to three characters gets its text width plus 16. Longer ones get at least
    // 75: a text 40 wide gives 75, one 70 wide gives 86.
    button->setMinimumWidth(std::max(text + 16, button->text().size() > 3 ? 75 : 0));
}

}  // namespace MarketViewSupport
