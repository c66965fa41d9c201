#pragma once

#include <QString>
#include <QStringList>

class QFont;
class TsubItem;

// What the market views share in their registry answers.
class QAbstractButton;
class TcolList;

namespace MarketViewSupport {
// CLIENT APP NewCategoryStyle, read when first asked: units register before the preferences
// are loaded.
bool newCategoryStyle();
// The style read again when next asked (a test that tries both styles).
void ForgetCategoryStyle();
// One of two menu places, by the category style.
int styled(int withNewStyle, int otherwise);
// The row height that fits a grid font: its size times 1.8, rounded up.
int rowHeightOf(const QFont& font);
// The menu caption of a resource text in the user's language.
QString caption(const char* text);
QString caption(const QString& english);
// An order's remark as the user reads it: the program's own tags ("Work;", "SS;",
// "Added by master:X;", "Dealer=X") in the user's language where its texts hold them; the
// values they carry stay as they are.
QString remarkText(const QString& remark);
// Whether the session grants the view's entitlement code.
bool entitled(const QString& code);
// The futures views' exchanges: CLIENT APP "exchangeList" (comma text), else none; the
// exchange without a list, CLIENT APP "HKFESeries" ("HKFE" when empty); the first
// underlyer, CLIENT APP "DefaultUnderlyer" ("HSI" on "HKFE" when empty).
QStringList exchangeList();
// CLIENT APP exchangeList, else the exchanges the program has learnt from the price server;
// fromServer says the view should follow the server's later lists.
QStringList knownExchanges(bool& fromServer);
QString futuresExchange();
QString defaultUnderlyer(const QString& exchange);
// The market status item the status control follows (nullptr while there is no feed): each
// update names an exchange (20), its market (75), its status (5) and its time (33).
TsubItem* marketStatusItem();
// The quote columns every watch list shows after its symbol (and name): bid and ask with
// their sizes and the last price, the tick mark when asked for and switched on for the run,
// and with per-click quotes the refresh cell and the quote's time.
void addQuoteColumns(TcolList& set, bool tickColumn);
// A push button of the colour-aware set knows no width of its own: it is given the width
// its caption needs in its font, and at least a dialog button's.
void fitButtonToCaption(QAbstractButton* button);
}  // namespace MarketViewSupport
