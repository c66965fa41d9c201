#pragma once

#include "ChangeNotifier.h"
#include "PopupMsgForm.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TAccount;
class TPopupMsgForm;
class TZUBOrderBaseList;
class TexchOrder;
class TzubOrder;
class TzubTrade;
class TsubItem;
namespace rt {
class ClockTimer;
}

// What the account daily summary reads of one position of an account's portfolio.
struct TReportPosition {
    QString symbol;
    QString exchange;     // 20 of the symbol
    int productType = 0;  // 22 of the symbol, 0 when it has none
    double qty = 0;       // 4
    double attr470 = 0, attr475 = 0, attr483 = 0, attr484 = 0;
    double todayBuyQty = 0, todaySellQty = 0;
    double pendSellQty = 0;   // 482
    double boughtAmount = 0;  // 991
    double soldAmount = 0;    // 990
    bool currencyPosition = false;
};

// The portfolios the summary reports: the portfolio list of the program answers through this.
class TReportPortfolios {
public:
    virtual ~TReportPortfolios() = default;
    // Applies the parked records to every account's portfolio (with sub-accounts) and gives
    // the comma list of the symbols involved.
    virtual QString CalcAllAcctPortfolio() = 0;
    // False when the account has no portfolio.
    virtual bool GetPositions(const QString& accountId, QList<TReportPosition>& positions) = 0;
};

// The broker's customer reports, made from the data the program holds: the CSV order, member,
// aggregated-order and trade reports, the fixed-width Vorn trade file, and the PDF reports the
// outside report program Quarlo renders from the data files and command lines made here.
// One object makes one report and frees itself when that report is done; the two account
// reports first wait (at most CLIENT APP ReportWaitSeconds, default 60) for the data they
// need.
class TCustomReport : public QObject {
    Q_OBJECT
public:
    TCustomReport(QObject* owner, TZUBOrderBaseList* orderList, bool withAmount,
                  const QString& userId);
    ~TCustomReport() override;

    // --- where the outside parts are ---
    // The report program: "Quarlo/Quarlo" in the program folder unless a test points it
    // elsewhere.
    static QString& QuarloProgramOverride();
    static QString QuarloProgram();
    static bool QuarloExists();
    // The portfolios of the summary; unset, the summary lists accounts without positions.
    static std::function<TReportPortfolios*()>& PortfolioSource();
    // Data files handed to Quarlo still on disk (each goes when its Quarlo run ends, the
    // rest at exit), and removing them all at once.
    static QStringList PendingDataFiles();
    static void RemoveDataFiles();

    // --- reports through Quarlo ---
    bool AcctDailySumary(const QString& pdfPath);
    bool AcctDailyTrdSumary(const QString& pdfPath);
    bool ApprRejeOrder(const QString& pdfPath);
    bool ModOrderJour(const QString& pdfPath);
    void GenAcctDailySumary();
    void GenAcctDailyTrdSumary();
    // Starts Quarlo with its arguments (no shell); false with the reason in error.
    bool ExecuteQuarlo(const QStringList& args, QString* error = nullptr);
    // The command line as the report program is given it: each argument as one blank and the
    // argument in double quotes.
    static QString CommandLine(const QStringList& args);
    QString GetLanguageParam() const;

    // --- file exports ---
    bool UserReportOrder(const QString& header, const QString& fileName, bool member);
    bool UserReportAggregatedOrder(const QString& header, const QString& fileName, bool allUsers);
    bool UserReportTrade(const QString& header, const QString& fileName, bool pdf, bool member);
    // False, with the order and the field named in error, when a value is longer than its
    // field: the file is then not written.
    bool VornTradeReport(const QString& fileName, QString* error = nullptr);

    // --- rows, lines and values ---
    QString getOrderHeaderRes() const;
    QString getAggregatedOrderHeaderRes() const;
    QString GetTradeReportHeaderRes() const;
    QString getReportOrderStr(TzubOrder* order);
    QString getReportAggregatedOrderStr(TzubOrder* order);
    QString GetReportTradeStr(TzubOrder* order, TzubTrade* trade);
    QString GetVornTradeReportHeader() const;
    // Empty with error set when a value does not fit its field.
    QString GetVornTradeReportStr(TzubOrder* order, TzubTrade* trade, QString* error);
    static QString GetVornTradeReportTrail(int count);
    QStringList AcctDailyTrdSumaryLines();
    QStringList AcctDailySumaryLines();

    QString GetSymbolName(const QString& symbol) const;
    // The amount in the base currency; without the currency's rate, the amount unchanged
    // and *converted false.
    double InBaseCurrency(const QString& currency, double amount, bool* converted = nullptr) const;
    double GetMktValue(const TReportPosition* position, QString* missingRate = nullptr) const;
    double GetTotalMktValue(const QList<TReportPosition>& positions,
                            QStringList* missingRates = nullptr) const;
    double GetAvailableQty(const TReportPosition* position) const;
    bool IsNotZeroQtyPosition(const TReportPosition* position) const;
    bool IsT1MarketSymbol(const QString& exchange) const;
    void SubScribeAcctTrdSym(TzubOrder* order);
    void ReceiveAcctInfo(void* item);
    void ReceiveAcctSymbol(void* item);
    void ReceiveAcctTrdSymbol(void* item);

    // --- state (read by the tests) ---
    TZUBOrderBaseList* orderList;
    QString userId;
    QString outputFile;
    QStringList pendingSymbols, pendingTrdSymbols, pendingAccounts, pendingRates;
    int defaultPrecision = 0;
    bool typeGCustomer = false;
    bool mktValueBySymbolStatus = true;
    bool includeSIMaxSell = false;
    int bondPriceDenominator = 0;
    int language = 0;
    int waitSeconds = 60;
    QStringList orderColumns, tradeColumns, aggregatedColumns;
    QStringList t1Markets;
    QSet<QString> excludedExchanges;
    QSet<QString> vornExchanges;
    TPopupMsgForm* summaryPopup() const { return m_summaryPopup; }
    TPopupMsgForm* orderTradePopup() const { return m_orderTradePopup; }
    bool Monitoring() const { return m_monitoring; }

    // The column lists from a setting (exported for the tests).
    static QStringList GetOrderReportHeader(const QString& setting);
    static QStringList GetAggregatedOrderReportHeader(const QString& setting);
    static QStringList GetTradeReportheader(const QString& setting, bool withAmount);

private:
    // The object's work is done: it goes once control is back in the event loop.
    void finish();
    bool userOnlyReport(const QString& tag, const QString& kind, const QString& pdfPath);
    // Writes a CSV report's lines when there are any; false when nothing was written.
    bool writeCsv(const QString& kind, const QString& fileName, const QStringList& lines);
    // What both account reports do first: false, after the warning, without Quarlo.
    bool beginAccountReport(const QString& pdfPath);
    void startWaitTimer();
    void onWaitTimeout();
    void endMonitoring();
    void removeListeners();
    void checkSummaryComplete();
    bool waitForRates();
    void closePopup(QPointer<TPopupMsgForm>& popup);
    QString accountValue(TzubOrder* order, const QString& fallback) const;
    QString principalText(TzubOrder* order) const;
    QString orderValue(TzubOrder* order, const QString& key, bool aggregated);
    QString tradeValue(TzubOrder* order, TzubTrade* trade, const QString& key);
    bool isExcluded(TzubOrder* order) const;
    bool qualifiesForUser(TzubOrder* order, bool member) const;
    QString writeTempData(const QString& extension, const QStringList& lines);
    // Starts Quarlo for a data file (or none) and tells the user what came of it.
    void startQuarlo(const QString& tag, const QStringList& args, const QString& dataFile,
                     const QString& pdfPath);
    QList<TReportPosition> positionsOf(const QString& accountId, bool* hasPortfolio) const;

    QPointer<TPopupMsgForm> m_summaryPopup, m_orderTradePopup;
    QStringList m_accountOrder;                     // accounts in filing order
    QHash<QString, QStringList> m_ordersByAccount;  // account -> order numbers
    qint64 m_lastPid = 0;
    QList<TsubItem*> m_listened;  // items with one of our listeners
    TNotifyHandle m_rateHandle;
    rt::ClockTimer* m_waitTimer = nullptr;
    bool m_monitoring = false;
    bool m_done = false;
    bool m_generating = false;
};

// Writes lines as UTF-8 with a byte-order mark, each line ended by CR LF; false with the
// reason when the file cannot be written. With privateFile the file must be new and is
// readable by its owner only.
bool WriteReportLines(const QString& fileName, const QStringList& lines, bool privateFile = false,
                      QString* error = nullptr);
