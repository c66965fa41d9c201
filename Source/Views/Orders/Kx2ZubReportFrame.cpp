/*
 * Builds the report dialog and runs its export. CreateView makes the controls and sets them up
 * from the application profile, the database aliases and the exchange list; a click on the button
 * drives the rest. That click works out which users to report on, checks the choices and the day,
 * asks for a folder, then builds each ticked report and saves it in two formats. The outcome stays
 * in m_written and m_failed until the next click. The constructor makes no controls, so a usable
 * view has to come from CreateView or Clone.
 */
#include "Kx2ZubReportFrame.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "OrderHistoryModel.h"
#include "ReportFileSupport.h"
#include "DatabaseAccess.h"
#include "rtStringList.h"
#include "UserProfile.h"
#include "zubLog.h"

#include "rtClock.h"
#include "rtDialogs.h"
#include "rtException.h"
#include "rtFileDialog.h"
#include "rtLanguageModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Registers the frame during static initialisation, under the same 10 that GetFrameCategory
// returns. The factory runs the constructor only, so its instance can answer captions and menu
// positions while its control pointers are still null.
struct RegisterZubReport {
    RegisterZubReport() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            10, [] { return static_cast<TFrameKx2Base*>(new TKx2ZubReport); });
    }
} registerZubReport;

// The English text is itself the lookup id. It is read as Latin-1, so ids passed in here must keep
// to that character set.
QString zrText(const char* id) {
    return rt::moduleText(QString::fromLatin1(id));
}

}  // namespace

TKx2ZubReport::TKx2ZubReport(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2ZubReport"));
}

TKx2ZubReport::~TKx2ZubReport() = default;

QString TKx2ZubReport::GetMenuCaption() const {
    return zrText("ZUB Report");
}

bool TKx2ZubReport::GetIsVisible() const {
    return ReportFiles::OfferedOnDesk(GetRequireEntitlement());
}

// Zero and negative numbers pass through unchanged; with 0, CheckDayRange turns down even today
// once the day box is ticked. " 12 " gives 12, while "5.5" gives 5 because it is no whole number.
int TKx2ZubReport::MaxDayRange(const QString& setting) {
    bool ok = false;
    const int days = setting.trimmed().toInt(&ok);
    return ok ? days : 5;
}

// Each control gets the view as its Qt parent and is deleted with it. The view itself has no
// parent yet, so the caller takes it over.
TKx2ZubReport* TKx2ZubReport::CreateView() {
    auto* view = new TKx2ZubReport();
    view->m_maxDays = MaxDayRange(
        TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"), QStringLiteral("ZUBReportMaxDayRange")));
    auto* form = new QGridLayout(view);
    view->labExchange = new QLabel(zrText("Exchange"), view);
    view->labExchange->setObjectName(QStringLiteral("labExchange"));
    view->cbExchange = new QComboBox(view);
    view->cbExchange->setObjectName(QStringLiteral("cbExchange"));
    form->addWidget(view->labExchange, 0, 0, 1, 2);
    form->addWidget(view->cbExchange, 0, 2);
    // Makes one check box with a separate label, which also toggles the box when clicked. Row 5
    // gives its label a single column because the date picker takes column 2 there; elsewhere the
    // label spans both.
    const auto box = [&](QCheckBox*& check, QLabel*& label, const char* name, const char* caption, int row) {
        check = new QCheckBox(view);
        check->setObjectName(QString::fromLatin1(name));
        label = new QLabel(zrText(caption), view);
        label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(name));
        ReportFiles::ToggleOnClick(label, check);
        form->addWidget(check, row, 0);
        form->addWidget(label, row, 1, 1, row == 5 ? 1 : 2);
    };
    box(view->cbOrdeReport, view->lblcbOrdeReport, "cbOrdeReport", "Order Report", 1);
    box(view->cbExchangeReport, view->lblcbExchangeReport, "cbExchangeReport", "Exchange Report", 2);
    box(view->cbTradeReport, view->lblcbTradeReport, "cbTradeReport", "Trade Report", 3);
    box(view->cbMember, view->lblcbMember, "cbMember", "Member", 4);
    box(view->cbDayRange, view->lblcbDayRange, "cbDayRange", "Date", 5);
    view->dtpBegin = new QDateTimeEdit(view);
    view->dtpBegin->setObjectName(QStringLiteral("dtpBegin"));
    view->dtpBegin->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    view->dtpBegin->setCalendarPopup(true);
    form->addWidget(view->dtpBegin, 5, 2);
    view->btnGetReport = new QPushButton(zrText("Get Report(s)"), view);
    view->btnGetReport->setObjectName(QStringLiteral("btnGetReport"));
    form->addWidget(view->btnGetReport, 6, 0, 1, 3);
    form->setColumnStretch(2, 1);
    // Qt emits clicked for user clicks but not for setChecked, so code that sets the box itself
    // must call ResetDatePicker afterwards, as is done further down.
    connect(view->cbDayRange, &QCheckBox::clicked, view, [view] { view->cbDayRangeClick(); });
    connect(view->btnGetReport, &QPushButton::clicked, view, [view] { view->btnGetReportClick(); });

    // With no history alias an earlier day cannot be looked up, so the day box is locked unticked
    // and the export stays on today.
    view->m_history = ReportFiles::HistoryAlias();
    if (view->m_history.isEmpty()) {
        view->cbDayRange->setChecked(false);
        view->cbDayRange->setEnabled(false);
        view->lblcbDayRange->setEnabled(false);
    }
    // Without the day's database there is nothing to report: said once, the button off.
    if (!TZubDM::GetInstance().GetDatabase(ReportFiles::LiveAlias())) {
        view->btnGetReport->setEnabled(false);
        view->btnGetReport->setToolTip(zrText("The order database is not available."));
        rt::MessageDlg(zrText("The order database is not available."), rt::mtWarning, rt::mbOK);
    }
    QString exchanges;
    // A failed read of the exchanges is logged and does not stop the view from opening; the blank
    // entry added below can still be chosen.
    try {
        LoadReportExchanges(exchanges);
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("ZUB report exchanges: ") + QString::fromLocal8Bit(error.what()), zubLogWarning);
    }
    // The blank entry comes first and is therefore the initial choice. It hands an empty exchange
    // to the report builders and adds nothing to the file names.
    view->cbExchange->addItem(QString());
    rt::TStringList list;
    list.SetCommaText(exchanges);
    for (const QString& code : list.toStringList())
        view->cbExchange->addItem(code);
    view->ResetDatePicker();
    // The lambda captures the view, so the handle is kept in a member of that same view. The
    // direct call below gives the first colouring without waiting for an event.
    view->m_colorHandle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->InitializeColor(); }, view);
    view->InitializeColor();
    return view;
}

// Runs on ticking and on unticking alike, so a day picked earlier is dropped each time and the
// picker starts again from now.
void TKx2ZubReport::ResetDatePicker() {
    dtpBegin->setEnabled(cbDayRange->isChecked());
    dtpBegin->setDateTime(rt::Clock::now());
}

void TKx2ZubReport::cbDayRangeClick() {
    ResetDatePicker();
}

bool TKx2ZubReport::CheckDayRange() {
    // Without the tick the export uses today, so there is no range to check.
    if (!cbDayRange->isChecked())
        return true;
    // The picker keeps the time of day of its last reset, and the clock has moved on since:
    // N whole days back is already more than N days ago, and today itself lies behind now.
    const int days = int(dtpBegin->date().daysTo(rt::Clock::now().date()));
    // With a limit of 5, a day 4 back passes and a day 5 back is refused.
    if (days >= m_maxDays) {
        rt::MessageDlg(zrText("Day range must <= %d day").replace(QLatin1String("%d"), QString::number(m_maxDays)),
                       rt::mtWarning, rt::mbOK);
        return false;
    }
    // The count runs from the picked day to today, so tomorrow gives -1 and lands here.
    if (days < 0) {
        rt::MessageDlg(zrText("Please select correct day"), rt::mtWarning, rt::mbOK);
        return false;
    }
    return true;
}

void TKx2ZubReport::btnGetReportClick() {
    // Cleared before the checks, so an attempt that is refused or cancelled leaves both lists
    // empty instead of showing the previous export.
    m_written.clear();
    m_failed.clear();
    const TUserProfile* profile = TUserProfile::GetInstance();
    const QString userId = profile ? profile->UserID : QString();
    QStringList users;
    bool allUsers = false;
    const auto members = [&] {
        if (profile)
            for (const QString& line : profile->MemberText.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
                if (!line.trimmed().isEmpty())
                    users << line.trimmed();
    };
    // An AdminUser of 9 gets the members and the allUsers flag whatever the Member box says; other
    // users get their members only when it is ticked.
    if (profile && profile->AdminUser == 9) {
        members();
        allUsers = true;
    } else if (cbMember->isChecked()) {
        members();
    }
    // The user's own id goes in for everyone, after the members, so the list is not empty even
    // when no member was added.
    users << userId;
    // The checks run from cheap to intrusive: the folder dialog opens only when a report is ticked
    // and the day is accepted.
    if (!cbOrdeReport->isChecked() && !cbExchangeReport->isChecked() && !cbTradeReport->isChecked()) {
        rt::MessageDlg(zrText("Please select export report"), rt::mtWarning, rt::mbOK);
        return;
    }
    if (!CheckDayRange())
        return;
    const QString folder = rt::PromptFolder({this, zrText("Select Folder"), QString()});
    if (folder.isEmpty())
        return;
    const QDate day = cbDayRange->isChecked() ? dtpBegin->date() : rt::Clock::now().date();
    // A ticked day goes through AliasForDay even when it is today; LiveAlias is used directly only
    // when the box is unticked.
    const QString alias = cbDayRange->isChecked() ? ReportFiles::AliasForDay(day, m_history) : ReportFiles::LiveAlias();
    const QString exchange = cbExchange->currentText().trimmed();
    using TBuild = std::unique_ptr<TReportLists> (*)(const QStringList&, const QString&, bool, const QString&,
                                                      const QString&, const QDate&);
    // One row per report: prefix starts the file name, logged starts the log line, and name is
    // translated for the failure message. A further report needs a row here and a builder with the
    // TBuild signature.
    struct Report {
        QCheckBox* box;
        const char* prefix;
        const char* logged;
        const char* name;
        TBuild build;
    };
    const Report reports[] = {
        {cbOrdeReport, "OR", "Get Order Report ", "Order Report", &BuildOrderReport},
        {cbExchangeReport, "ER", "Get Exchange Report ", "Exchange Report", &BuildExchangeOrderReport},
        {cbTradeReport, "TR", "Get Trader Report ", "Trade Report", &BuildTradeReport},
    };
    for (const Report& report : reports) {
        if (!report.box->isChecked())
            continue;
        // Each report has its own try block, so one that fails is noted and the next is still
        // built.
        try {
            std::unique_ptr<TReportLists> lists = report.build(users, exchange, allUsers, alias, userId, day);
            // The name is prefix, user id, a dash, the day as eight digits and the exchange.
            // Repeating an export with the same choices gives the same paths.
            const QString base = QDir(folder).filePath(QLatin1String(report.prefix) + userId + u'-' +
                                                       day.toString(QStringLiteral("yyyyMMdd")) + exchange);
            QString error;
            // The pairs point into lists, which has to outlive this loop. If the .csv save fails
            // after the .txt one, the text file is in m_written and the report is in m_failed too.
            for (const auto& [ext, lines] : {std::pair{".txt", &lists->Text()}, std::pair{".csv", &lists->Csv()}}) {
                const QString path = base + QLatin1String(ext);
                if (!ReportFiles::SaveLines(path, *lines, &error))
                    throw rt::Exception(path + QStringLiteral(": ") + error);
                m_written << path;
            }
        } catch (const std::exception& error) {
            // An rt::Exception carries its message as a QString, which is used directly; other
            // exceptions give bytes in the local encoding that must be converted first.
            const auto* rtError = dynamic_cast<const rt::Exception*>(&error);
            zubLogMsg(QLatin1String(report.logged) + (rtError ? rtError->message() : QString::fromLocal8Bit(error.what())),
                      zubLogError);
            m_failed << zrText(report.name);
        }
    }
    // Success is said only when every report was written; a failure names its reports.
    if (m_failed.isEmpty())
        rt::MessageDlg(zrText("Export ZUB report successfully"), rt::mtInformation, rt::mbOK);
    else
        rt::MessageDlg(zrText("Export ZUB report failed: ") + m_failed.join(QStringLiteral(", ")), rt::mtWarning,
                       rt::mbOK);
}
