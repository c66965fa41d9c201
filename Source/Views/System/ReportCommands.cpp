/*
 * Offers the reports as menu commands: each asks for a target file, creates a TCustomReport and
 * has it write there. AddReportMenuItems binds the portfolio source, then adds the items that the
 * mode and the session's entitlements allow. The commands are thin wrappers that pass captions,
 * file prefixes and flags to shared helpers for PDF, order and trade reports, while the Vorn
 * report runs its own sequence. An empty file name from the dialog means cancelled and ends a
 * command before any report is created.
 */
#include "ReportCommands.h"

#include "Kx2BaseSessionModel.h"
#include "MarketViewSupport.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "customerReports.h"
#include "rtClock.h"
#include "rtDialogs.h"
#include "rtFileDialog.h"
#include "rtLanguageModule.h"
#include "zubLog.h"
#include "zubOrderBaseModel.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {

// The account daily summary reads the program's portfolio list through this.
class TProgramReportPortfolios : public TReportPortfolios {
public:
    // Replays the parked records across the portfolio list and returns the symbols it collected,
    // each once and joined by commas: A, B, A gives "A,B". Without a portfolio list the result is
    // empty.
    QString CalcAllAcctPortfolio() override {
        TPortfolioList* list = TPortfolioList::GetInstance();
        if (!list)
            return QString();
        QStringList symbols;
        list->ReplayParkedRecords(QString(), true, &symbols);
        symbols.removeDuplicates();
        return symbols.join(u',');
    }
    // False means that the account has no portfolio here; a portfolio without positions gives true
    // and an empty list. The output is cleared first, so entries from an earlier call never
    // remain.
    bool GetPositions(const QString& accountId, QList<TReportPosition>& positions) override {
        positions.clear();
        TPortfolioList* list = TPortfolioList::GetInstance();
        TPortfolioClass* portfolio = list ? list->GetPortfolio(accountId) : nullptr;
        if (!portfolio)
            return false;
        for (int i = 0; i < portfolio->Positions.Count(); ++i) {
            TPositionDataClass* row = portfolio->Positions.At(i);
            TReportPosition position;
            position.symbol = row->Symbol;
            position.exchange = row->GetExchange();
            position.productType = row->GetProductType();
            position.qty = row->Qty;
            position.attr470 = row->ShortQty;
            position.attr475 = row->BODQty;
            position.attr483 = row->DepositQty;
            position.attr484 = row->WithdrawQty;
            position.todayBuyQty = row->GetBuyQty();
            position.todaySellQty = row->GetSellQty();
            position.pendSellQty = row->GetPendingSellQty();
            position.boughtAmount = row->BuyAmount;
            position.soldAmount = row->SellAmount;
            position.currencyPosition = row->IsCurrency;
            positions << position;
        }
        return true;
    }
};

}  // namespace

// May be called repeatedly: a source that is already set, whoever set it, is kept.
void TReportCommands::BindPortfolios() {
    if (TCustomReport::PortfolioSource())
        return;
    // The portfolio list is checked at each call, not when binding, so binding may happen before
    // the list exists. The adapter is a single static object without data of its own; callers must
    // not delete it.
    TCustomReport::PortfolioSource() = []() -> TReportPortfolios* {
        static TProgramReportPortfolios portfolios;
        return TPortfolioList::GetInstance() ? &portfolios : nullptr;
    };
}

namespace {

const QString kPdfFilter = QStringLiteral("PDF(*.PDF)|*.PDF");
const QString kCsvFilter = QStringLiteral("CSV(Comma delimited)(*.csv)|*.csv");
const QString kCsvPdfFilter = QStringLiteral("CSV(Comma delimited)(*.csv)|*.csv|PDF(*.PDF)|*.PDF");
const QString kTxtFilter = QStringLiteral("TXT(Text file)(*.txt)|*.txt");

// Empty without a session; file names and headers are then made without a user.
QString loginId() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

// Asks for the target file; empty when the user cancelled.
QString askFile(QWidget* owner, const QString& caption, const QString& prefix,
                const QString& extension, const QString& filter) {
    rt::SaveDialogRequest request;
    request.parent = owner;
    // The dialog is titled as the menu item that asked, in the user's language.
    request.title = MarketViewSupport::caption(caption);
    // For a customer trade report this gives "TRADE-", 14 digits of date and time, a dash, the
    // login and ".csv". The user can still change the name in the dialog.
    request.fileName = prefix + TReportCommands::Stamp() + loginId() + u'.' + extension;
    request.defaultExt = extension;
    request.filter = filter;
    request.overwritePrompt = true;
    return rt::PromptSaveFile(request);
}

TCustomReport* newReport(QWidget* owner, bool withAmount) {
    return new TCustomReport(owner, TZUBOrderBaseList::GetInstance(), withAmount, loginId());
}

// Judges by the text after the last dot, in any letter case: "a.pdf" is a PDF, "a.pdf.csv" is not.
bool isPdf(const QString& file) {
    return QFileInfo(file).suffix().toUpper() == QLatin1String("PDF");
}

// A false result is presented as an empty selection of orders or trades, not as an error.
void tellResult(bool written, const QString& file) {
    if (written)
        rt::MessageDlg(rt::moduleText(QStringLiteral("The report was written to %1.")).arg(file),
                       rt::mtInformation, rt::mbOK);
    else
        rt::MessageDlg(QStringLiteral("No order or trade qualified for the report; no file was "
                                      "written."),
                       rt::mtInformation, rt::mbOK);
}

// The report kinds differ only in the TCustomReport method passed as start, which receives the
// chosen file. This helper shows no result message.
void pdfCommand(QWidget* owner, const QString& caption, const QString& prefix,
                bool (TCustomReport::*start)(const QString&)) {
    const QString file = askFile(owner, caption, prefix, QStringLiteral("PDF"), kPdfFilter);
    if (file.isEmpty())
        return;
    (newReport(owner, false)->*start)(file);
}

// Aggregated reports go to a different method that takes no member flag, so member has no effect
// when aggregated is true.
void orderCommand(QWidget* owner, const QString& caption, const QString& prefix,
                  const QString& title, bool member, bool aggregated) {
    // Made before the dialog opens, so the report carries the time the command was chosen, not the
    // time the file was saved.
    const QString header = TReportCommands::HeaderText(title, loginId());
    const QString file = askFile(owner, caption, prefix, QStringLiteral("csv"), kCsvFilter);
    if (file.isEmpty())
        return;
    TCustomReport* report = newReport(owner, false);
    const bool written = aggregated ? report->UserReportAggregatedOrder(header, file, true)
                                    : report->UserReportOrder(header, file, member);
    tellResult(written, file);
}

void tradeCommand(QWidget* owner, const QString& caption, const QString& prefix,
                  const QString& title, bool member) {
    const QString header = TReportCommands::HeaderText(title, loginId());
    const QString file = askFile(owner, caption, prefix, QStringLiteral("csv"), kCsvPdfFilter);
    if (file.isEmpty())
        return;
    // The chosen name decides the format: the dialog proposes csv, but a name ending in PDF
    // switches both the output and the report's withAmount flag.
    const bool pdf = isPdf(file);
    const bool written = newReport(owner, pdf)->UserReportTrade(header, file, pdf, member);
    // A PDF that was handed on is the report program's to tell about.
    if (!pdf || !written)
        tellResult(written, file);
}

}  // namespace

// Runs from year down to second, so files with the same prefix sort by time. The closing dash
// separates the stamp from the login that follows.
QString TReportCommands::Stamp() {
    return rt::Clock::now().toString(QStringLiteral("yyyyMMddhhmmss-"));
}

// Yields two lines, each ended by CR LF: the title with the current time, then the user. The time
// is appended directly, which is why the callers' titles end in "as of " with a blank.
QString TReportCommands::HeaderText(const QString& title, const QString& userId) {
    return title + rt::Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
           QStringLiteral("\r\nGenerated by user ") + userId + QStringLiteral("\r\n");
}

// Reads positions through the source set by BindPortfolios, so that has to be called first;
// AddReportMenuItems does so.
void TReportCommands::GenAcctDailySum(QWidget* owner) {
    pdfCommand(owner, QStringLiteral("Account Daily Summary Report"),
               QStringLiteral("ACCOUNT DAILY SUMMARY-"), &TCustomReport::AcctDailySumary);
}

void TReportCommands::GenAcctDailyTrdSum(QWidget* owner) {
    pdfCommand(owner, QStringLiteral("Account Daily Order/Trade Report"),
               QStringLiteral("Account Daily Order(Trade) Report-"),
               &TCustomReport::AcctDailyTrdSumary);
}

void TReportCommands::GenApprRejeOrder(QWidget* owner) {
    pdfCommand(owner, QStringLiteral("Approved/Rejected Order Report"),
               QStringLiteral("APPROVED&REJECTED ORDER-"), &TCustomReport::ApprRejeOrder);
}

void TReportCommands::GenModOrderJour(QWidget* owner) {
    pdfCommand(owner, QStringLiteral("Modified Orders Journal Report"),
               QStringLiteral("MODIFIED ORDERS JOURNAL-"), &TCustomReport::ModOrderJour);
}

void TReportCommands::GenCustomerOrderReport(QWidget* owner) {
    orderCommand(owner, QStringLiteral("Customer Order Report"), QStringLiteral("ORDER-"),
                 QStringLiteral("Customer Order Report as of "), false, false);
}

void TReportCommands::GenMemberOrderReport(QWidget* owner) {
    orderCommand(owner, QStringLiteral("Member Order Report"), QStringLiteral("MEMBER ORDER-"),
                 QStringLiteral("Member Order Report as of "), true, false);
}

// The last argument selects the aggregated report; the member flag before it is ignored on that
// path.
void TReportCommands::GenAggregatedOrderReport(QWidget* owner) {
    orderCommand(owner, QStringLiteral("Aggregated Order Report"),
                 QStringLiteral("AGGREGATED ORDER-"),
                 QStringLiteral("Aggregated Order Report as of "), true, true);
}

// Shares tradeCommand with the member report; the final flag tells the two apart.
void TReportCommands::GenCustomerTradeReport(QWidget* owner) {
    tradeCommand(owner, QStringLiteral("Customer Trade Report"), QStringLiteral("TRADE-"),
                 QStringLiteral("Customer Trade Report as of "), false);
}

void TReportCommands::GenMemberTradeReport(QWidget* owner) {
    tradeCommand(owner, QStringLiteral("Member Trade Report"), QStringLiteral("MEMBER TRADE-"),
                 QStringLiteral("Member Trade Report as of "), true);
}

// Does not use tellResult, because this report returns an error text of its own, which is shown to
// the user as an error.
void TReportCommands::GenVornClientTradeReport(QWidget* owner) {
    const QString file =
        askFile(owner, QStringLiteral("Vorn Client Trade Report"),
                QStringLiteral("Vorn Trade Report-"), QStringLiteral("txt"), kTxtFilter);
    if (file.isEmpty())
        return;
    QString error;
    if (newReport(owner, false)->VornTradeReport(file, &error))
        rt::MessageDlg(rt::moduleText(QStringLiteral("The report was written to %1.")).arg(file),
                       rt::mtInformation, rt::mbOK);
    else
        rt::MessageDlg(
            rt::moduleText(QStringLiteral("The Vorn trade file was not written. %1")).arg(error),
            rt::mtError, rt::mbOK);
}

// Entitlements are read while the items are added, so a later change shows only when the menu is
// built again. Without a session every entitled item is left out and just the trade and order
// reports for the mode remain.
void TReportCommands::AddReportMenuItems(QMenu* menu, int mode, bool newCategoryStyle,
                                         QWidget* owner) {
    // Once the Report menu is made the summary finds the positions the model set holds.
    BindPortfolios();
    const int language = TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"),
                                                                   QStringLiteral("Language"));
    // The command is a plain function pointer, so the Gen methods passed here must be static. The
    // captures are by value, because the triggered handler runs long after this method has
    // returned.
    const auto add = [menu, owner, language](const QString& caption, const QString& name,
                                             void (*command)(QWidget*)) {
        // Captions are texts of the message file, in the user's language.
        QAction* action =
            menu->addAction(TResourceMan::GetInstance().GetResourceString(caption, language));
        action->setObjectName(name);
        // Not a registered view: the menu's sorting passes over it.
        action->setProperty("Tag", -1);
        // With the menu as context, the connection ends when the menu is destroyed. The owner is
        // captured as a bare pointer and has to stay alive as long as the items can be triggered.
        // The log gets the untranslated caption, so its entries read the same in every language.
        QObject::connect(action, &QAction::triggered, menu, [owner, name, caption, command] {
            zubLogMsg(QStringLiteral("INFO|Menu Report->") + name + u'(' + caption +
                          QStringLiteral(") executed"),
                      zubLogInfo);
            command(owner);
        });
    };
    const auto separator = [menu] {
        QAction* s = menu->addSeparator();
        s->setProperty("Tag", -1);
    };
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // A null session counts as not entitled.
    const auto entitled = [session](const char* code) {
        return session && session->CheckEntitlement(QString::fromLatin1(code));
    };
    // Skipped for an empty menu, which would otherwise begin with a separator.
    if (newCategoryStyle && !menu->actions().isEmpty())
        separator();
    add(QStringLiteral("Customer Trade Report"), QStringLiteral("GenCustomerTradeReport"),
        &GenCustomerTradeReport);
    add(QStringLiteral("Customer Order Report"), QStringLiteral("GenCustomerOrderReport"),
        &GenCustomerOrderReport);
    if (mode == 0 || mode == 2) {
        add(QStringLiteral("Member Trade Report"), QStringLiteral("GenMemberTradeReport"),
            &GenMemberTradeReport);
        add(QStringLiteral("Member Order Report"), QStringLiteral("GenMemberOrderReport"),
            &GenMemberOrderReport);
        add(QStringLiteral("Aggregated Order Report"), QStringLiteral("GenAggregatedOrderReport"),
            &GenAggregatedOrderReport);
    }
    // Tests the same four codes as the items below it, so the separator appears only if at least
    // one of them follows. With "Rpt.ModOrderJour" alone, for example, it is followed by that one
    // report.
    if (newCategoryStyle && (entitled("Rpt.ApprRejeOrder") || entitled("Rpt.ModOrderJour") ||
                             entitled("Rpt.AcctDailySum") || entitled("Rpt.AcctDailyTrdSum")))
        separator();
    if (entitled("Rpt.ApprRejeOrder"))
        add(QStringLiteral("Approved/Rejected Order Report"), QStringLiteral("GenApprRejeOrder"),
            &GenApprRejeOrder);
    if (entitled("Rpt.ModOrderJour"))
        add(QStringLiteral("Modified Orders Journal Report"), QStringLiteral("GenModOrderJour"),
            &GenModOrderJour);
    if (entitled("Rpt.AcctDailySum"))
        add(QStringLiteral("Account Daily Summary Report"), QStringLiteral("GenAcctDailySum"),
            &GenAcctDailySum);
    if (entitled("Rpt.AcctDailyTrdSum"))
        add(QStringLiteral("Account Daily Order/Trade Report"),
            QStringLiteral("GenAcctDailyTrdSum"), &GenAcctDailyTrdSum);
    // Needs both mode 1 and the entitlement, so it never appears together with the member reports,
    // which are limited to modes 0 and 2.
    if (mode == 1 && entitled("Rpt.VornClientTrade"))
        add(QStringLiteral("Vorn Client Trade Report"), QStringLiteral("GenVornClientTradeReport"),
            &GenVornClientTradeReport);
}
