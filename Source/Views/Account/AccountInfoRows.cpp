/*
 * Turns a configured list of summary columns into the rows, captions, hints and value texts of an
 * account grid, and works out the margin colours as the values are filled. Configured text is
 * parsed into a current set, AccountInfoDisplayedRows adapts that set to an account, and
 * FillAccountInfoValues then writes one text per row. Captions and figures are looked up by row id
 * in the shared summary table. The warnings object passed to the fill keeps its flags and numbers
 * between fills, so a result can depend on an earlier one.
 */
#include "AccountInfoRows.h"

#include "rtLanguageModule.h"
#include "Account.h"
#include "AccountModel.h"
#include "Formatter.h"
#include "ResourceMan.h"

#include <cmath>

namespace {

// The figures whose captions have an alternate text under "ChangeUIA".
bool hasAlternateCaption(int id) {
    switch (id) {
        case 155: case 156: case 185: case 186: case 445: case 483: case 604: case 607: case 1502: case 1503:
            return true;
        default:
            return false;
    }
}

// Every row id of the catalogue, in catalogue order.
QList<int> catalogueIds() {
    QList<int> ids;
    // Both modes' default lists hold the same tokens in a different order, so passing false loses
    // no id. Row 1000 is in neither source, so it gets no hint and cannot be found by caption.
    for (const TSummaryColumn& c : ParseSummaryColumns(DefaultSummaryColumnText(false)))
        ids.append(c.id);
    for (int id : {6016, 6017, 1503, 6018, 467, 468, 445, 31, 1502, 5014, 1005, 6014, 6015, 1120, 700, 6019,
                   6020, 6021, 6022})
        if (!ids.contains(id))
            ids.append(id);
    return ids;
}

}  // namespace

QList<TSummaryColumn> AccountInfoConfiguredRows(const QString& keyValue, const QString& defaultValue, bool iMode) {
    QString text = keyValue;
    // Whitespace counts as empty at both fallbacks. A text holding only unknown tokens does not
    // fall back: it gives an empty set.
    if (text.trimmed().isEmpty())
        text = defaultValue;
    if (text.trimmed().isEmpty())
        text = DefaultSummaryColumnText(iMode);
    QList<TSummaryColumn> rows;
    // The "Aggregated" row belongs to the view with positions; this grid has no aggregation.
    for (const TSummaryColumn& c : ParseSummaryColumns(text))
        if (c.id != 1000)
            rows.append(c);
    return rows;
}

// The result is an index into current. Set 0 is returned without a test, so it may itself be
// empty.
int AccountInfoKindOf(const TAccount* account, const QList<TSummaryColumn> current[3]) {
    if (!account)
        return 0;
    if (account->ClientClass == QLatin1String("S") && !current[1].isEmpty())
        return 1;
    if (account->ClientClass == QLatin1String("F") && !current[2].isEmpty())
        return 2;
    return 0;
}

QString AccountInfoRowCaption(int id, const TAccountInfoCaptions& captions) {
    const TSummaryColumn column = SummaryColumnOfId(id);
    if (column.token.isEmpty() || id == 1000)
        return {};
    const TResourceMan& texts = TResourceMan::GetInstance();
    // The English label is the lookup key for the resource text, so rewording a label in the
    // summary table also changes which resource is found. The named byte array keeps the pointer
    // from constData valid through both lookups.
    const QByteArray english = column.label.toLatin1();
    QString caption = texts.GetOwnCaption("AccountInfo", english.constData(), captions.language);
    if (captions.changeUIA && hasAlternateCaption(id))
        caption = texts.GetOwnCaption("AccountInfoUIA", english.constData(), captions.language);
    if (captions.iMode && captions.webTLForIMode) {
        if (id == 467)
            caption = texts.GetOwnCaption("AccountInfo", "Initial Trading Limit", captions.language);
        else if (id == 468)
            caption = texts.GetOwnCaption("AccountInfo", "Trading Limit", captions.language);
    }
    // A caption the resource strings leave in English is one of the program's texts.
    return rt::moduleText(caption);
}

QString AccountInfoShownCaption(int id, const TAccountInfoCaptions& captions) {
    const QString caption = AccountInfoRowCaption(id, captions);
    // With base currency HKD, a caption "All" is shown as "All(HKD)".
    return id == 2 ? caption + u'(' + captions.baseCurrency + u')' : caption;
}

int AccountInfoRowOfCaption(const QString& text, const TAccountInfoCaptions& captions) {
    const QString wanted = text.trimmed();
    // The shown and the bare caption both match, so row 2 is found with or without its currency.
    // When two ids share a caption the earlier one in the catalogue wins. A period row's caption,
    // such as "Period(X)", is not the plain one of row 20 and does not lead back to it.
    for (int id : catalogueIds())
        if (AccountInfoShownCaption(id, captions) == wanted || AccountInfoRowCaption(id, captions) == wanted)
            return id;
    return 0;
}

QHash<int, QString> AccountInfoRowHints(const TAccountInfoCaptions& captions,
                                        const QHash<QString, QString>& formulas, bool tradeLimitFormula,
                                        bool navDisplayed) {
    QHash<int, QString> hints;
    for (int id : catalogueIds()) {
        // The two internet limits take their caption as long text, so that their hints follow the
        // iMode renaming; the other rows have a fixed English hint.
        QString longText = id == 467 || id == 468 ? AccountInfoRowCaption(id, captions) : SummaryHintOf(id);
        if (longText.isEmpty())
            continue;
        // The currency has to be added before the formula, giving "All amount(HKD)=..." and not a
        // currency after the formula.
        if (id == 2)
            longText += u'(' + captions.baseCurrency + u')';
        hints.insert(id, SummaryHintWithFormula(id, longText, formulas));
    }
    // Runs after the loop because it replaces the hint already stored for row 155. A key that is
    // present with an empty formula still counts, and leaves the plain long text.
    if (tradeLimitFormula && !formulas.contains(QStringLiteral("ZUB_TRADE_LIMIT")))
        hints.insert(155, navDisplayed
                              ? QStringLiteral("Available Trading Limit = BODTradeLimit-P&L-I.Margin+Voucher+NAV")
                              : QStringLiteral("Available Trading Limit = BODTradeLimit-P&L-I.Margin+Voucher"));
    return hints;
}

QList<TSummaryColumn> AccountInfoDisplayedRows(const QList<TSummaryColumn>& current, const TAccount* account,
                                               const QStringList& tradeMarkets,
                                               const TAccountInfoCaptions& captions) {
    QList<TSummaryColumn> rows;
    for (const TSummaryColumn& c : current) {
        if (c.id == 21 && (!account || account->DisplayAcctName.isEmpty()))
            continue;
        if (c.id == 20) {
            const QString period = AccountInfoRowCaption(20, captions);
            // Counts only the markets kept, so the ids have no gaps: "A", "", "B" become 200 and
            // 201. With no usable market the Period row disappears.
            int n = 0;
            for (const QString& market : tradeMarkets) {
                if (market.trimmed().isEmpty())
                    continue;
                rows.append({kAcctInfoPeriodFirst + n++, c.token, period + u'(' + market.trimmed() + u')', 1});
            }
            continue;
        }
        TSummaryColumn row = c;
        row.label = AccountInfoShownCaption(c.id, captions);
        rows.append(row);
    }
    return rows;
}

QString AccountInfoValueText(int id, TAccount& account, bool netEquityMargin) {
    // No catalogue id lies between 200 and 299, so this test cannot swallow a real figure.
    if (IsAcctInfoPeriodRow(id) || id == 20)
        return {};
    switch (id) {
        case 21:
            return account.DisplayAcctName;
        case 13:
            return account.UserID;
        case 445: {
            // Tested on the raw amount, so a cut loss value of zero reads "N/A" and not as a
            // formatted zero.
            const double v = AccountAmountOf(account, 445);
            if (std::fabs(v) < 1e-6)
                return QStringLiteral("N/A");
            return TFormatter::FormatNumberPadded(2, true, v, 3);
        }
        case 6020: {
            const QString text = SummaryValueText(id, TSummaryContext{&account});
            return text.trimmed().isEmpty() ? QStringLiteral("N/A") : text.trimmed();
        }
        default: {
            TSummaryContext context;
            context.account = &account;
            context.netEquityMargin = netEquityMargin;
            return SummaryValueText(id, context);
        }
    }
}

double ParseDisplayedNumber(const QString& text) {
    QString plain = text;
    plain.remove(u',');
    bool ok = false;
    const double value = plain.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

TAcctInfoColour TAccountInfoWarnings::CheckMarginCall(double marginCall996) {
    if (!marginCallWarn)
        return TAcctInfoColour::Normal;
    // Exactly zero is no margin call; -0.01 is one.
    marginCall = marginCall996 < 0;
    return marginCall ? TAcctInfoColour::MarginCall : TAcctInfoColour::Normal;
}

TAcctInfoColour TAccountInfoWarnings::CheckInsufficientMargin(double cashBalance, double iMargin, double mMargin) {
    if (!insufficientCheck)
        return TAcctInfoColour::Normal;
    insufficient = IsInsufficientMargin(cashBalance, iMargin, mMargin, mode, factor);
    return insufficient ? TAcctInfoColour::Insufficient : TAcctInfoColour::Normal;
}

TAcctInfoColour TAccountInfoWarnings::Current() const {
    if (marginCallWarn && marginCall)
        return TAcctInfoColour::MarginCall;
    // A recorded margin call blocks this colour even while marginCallWarn is off, matching the
    // test at the end of FillAccountInfoValues.
    if (insufficientCheck && !marginCall && insufficient)
        return TAcctInfoColour::Insufficient;
    return TAcctInfoColour::Normal;
}

TAccountInfoFill FillAccountInfoValues(const QList<TSummaryColumn>& rows, TAccount& account,
                                       bool netEquityMargin, TAccountInfoWarnings& warnings) {
    TAccountInfoFill fill;
    fill.texts.reserve(rows.size());
    for (const TSummaryColumn& row : rows) {
        if (IsAcctInfoPeriodRow(row.id)) {
            // Every row appends exactly one text, so texts and rows share their indexes.
            fill.texts.append(QString());
            continue;
        }
        const QString text = AccountInfoValueText(row.id, account, netEquityMargin);
        // A null text is reserved for period rows, so a null value is turned into an empty,
        // non-null one.
        fill.texts.append(text.isNull() ? QStringLiteral("") : text);
        // The numbers come from the displayed text, with its rounding, and "N/A" counts as 0. A
        // figure whose row is not displayed keeps its number from an earlier fill.
        if (row.id == 156)
            warnings.cash = ParseDisplayedNumber(text);
        else if (row.id == 604)
            warnings.initialMargin = ParseDisplayedNumber(text);
        else if (row.id == 606)
            warnings.maintenanceMargin = ParseDisplayedNumber(text);
        else if (row.id == 996 || row.id == 6018)
            fill.colour = warnings.CheckMarginCall(account.MarginCall);
    }
    // Waits until the loop ends because the three figures may stand in any row order. Without a
    // margin call its result replaces the colour set in the loop, even when that result is Normal.
    if (!warnings.marginCall)
        fill.colour = warnings.CheckInsufficientMargin(warnings.cash, warnings.initialMargin,
                                                       warnings.maintenanceMargin);
    return fill;
}
