/*
 * Shows a clone of the account status frame in a tool window, one current window at a time.
 * Opening goes through makeWindow, which reuses the live window or builds a new one; showing
 * applies the remembered geometry and destroying stores it again. A desktop layout carries the
 * frame's own pairs and the window's place and size in one comma text.
 */
#include "AcctStatusForm.h"

#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2AcctStatusFrame.h"
#include "Kx2OrderEntryControl.h"
#include "Kx2Utils.h"

#include "rtLanguageModule.h"
#include "rtStringList.h"

#include <QDateTime>
#include <QVBoxLayout>

namespace {

// What the last window of the run left behind, for the next one.
struct Remembered {
    // Zero means "not set", and FormShow leaves such a measure alone. The first window of a run
    // therefore moves to 1,1 but keeps the size the constructor gave it.
    int top = 1, left = 1, height = 0, width = 0;
    int acctInfo = 0, multiCurrency = 0, tradeStat = 0;
};
Remembered& remembered() {
    static Remembered values;
    return values;
}

// The guarded pointer turns null when the window is deleted, so closing a window leaves no stale
// address here.
QPointer<TAcctStatusFrm>& currentWindow() {
    static QPointer<TAcctStatusFrm> window;
    return window;
}

struct BindAccountStatus {
    BindAccountStatus() {
        TKx2OrderEntryControl::GetInstance().OnOpenAccountStatus = [](const QString& account) {
            TAcctStatusFrm::DisplayAccountStatus(account);
        };
    }
} bindAccountStatus;

}  // namespace

TAcctStatusFrm::TAcctStatusFrm(QWidget* owner) : QWidget(owner, Qt::Window | Qt::Tool) {
    setWindowTitle(rt::moduleText(QStringLiteral("Account Status")));
    resize(688, 503);
    FormCreate();
}

TAcctStatusFrm::~TAcctStatusFrm() {
    FormDestroy();
}

void TAcctStatusFrm::FormCreate() {
    TKx2AcctStatusFrm prototype;
    // The clone outlives the local prototype, and the parent set on the next line becomes its
    // owner.
    HostedFrame = static_cast<TKx2AcctStatusFrm*>(prototype.Clone());
    HostedFrame->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(HostedFrame);
    HostedFrame->OnCaptionChange = [this](TFrameKx2Base*, const QString& caption) { UpdateCaption(caption); };
    HostedFrame->Prepare();
    // The time stamp has 17 digits and is cut to 16, so it steps every 10 ms; the low half of the
    // address, as 8 hex digits, helps to tell apart windows made within one step.
    setObjectName(QStringLiteral("Frm_%1%2%3")
                      .arg(HostedFrame->objectName(),
                           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")).left(16))
                      .arg(quintptr(this) & 0xFFFFFFFF, 8, 16, QLatin1Char('0')));
}

void TAcctStatusFrm::FormDestroy() {
    // Set first, because the guarded pointer still names this window while its destructor runs:
    // makeWindow then builds another one and SetLayoutData does nothing. The hosted frame is a
    // child, deleted only later by the base class, so its heights can still be read.
    m_destroying = true;
    Remembered& r = remembered();
    if (HostedFrame) {
        r.acctInfo = HostedFrame->AcctInfoHeight();
        r.multiCurrency = HostedFrame->MultiCurrencyHeight();
        r.tradeStat = HostedFrame->TradeStatHeight();
    }
    r.top = y();
    r.left = x();
    r.height = height();
    r.width = width();
}

void TAcctStatusFrm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TAcctStatusFrm::FormShow() {
    const Remembered& r = remembered();
    if (HostedFrame)
        HostedFrame->ResetSplitter(r.acctInfo, r.multiCurrency, r.tradeStat);
    // Each measure falls back on its own: with left 0 and top 40 the window keeps its x and moves
    // to y 40.
    if (r.top || r.left)
        move(r.left ? r.left : x(), r.top ? r.top : y());
    if (r.height || r.width)
        resize(r.width ? r.width : width(), r.height ? r.height : height());
}

void TAcctStatusFrm::UpdateCaption(const QString& caption) {
    // The view joins its name and the account with a gap; a title shows one blank there.
    setWindowTitle(caption.simplified());
}

QByteArray TAcctStatusFrm::GetLayoutData() {
    if (!HostedFrame)
        return {};
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(HostedFrame->GetLayoutData()));
    pairs.SetValue(QStringLiteral("FormTop"), QString::number(y()));
    pairs.SetValue(QStringLiteral("FormLeft"), QString::number(x()));
    pairs.SetValue(QStringLiteral("FormHeight"), QString::number(height()));
    pairs.SetValue(QStringLiteral("FormWidth"), QString::number(width()));
    return GetBytes(pairs.CommaText());
}

void TAcctStatusFrm::SetLayoutData(const QByteArray& data) {
    if (!HostedFrame || m_destroying)
        return;
    HostedFrame->SetLayoutData(data);
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    Remembered& r = remembered();
    // A missing or unreadable number gives 0, which skips its branch and keeps the present
    // measure. Negative places are not zero and are applied.
    auto number = [&pairs](const char* key) { return pairs.Values(QString::fromLatin1(key)).toInt(); };
    if (const int top = number("FormTop")) {
        move(x(), top);
        // Remembered as well as applied, because a layout is set before the window is shown and
        // FormShow would otherwise move it back to the older place.
        r.top = top;
    }
    if (const int left = number("FormLeft")) {
        move(left, y());
        r.left = left;
    }
    if (const int h = number("FormHeight")) {
        resize(width(), h);
        r.height = h;
    }
    if (const int w = number("FormWidth")) {
        resize(w, height());
        r.width = w;
    }
}

TAcctStatusFrm* TAcctStatusFrm::Current() {
    return currentWindow().data();
}

void TAcctStatusFrm::ResetRemembered() {
    remembered() = Remembered();
}

TAcctStatusFrm* TAcctStatusFrm::makeWindow(bool& created) {
    QPointer<TAcctStatusFrm>& window = currentWindow();
    // A window already in its destructor counts as gone, and the shared pointer moves on to the
    // new one.
    created = !window || window->m_destroying;
    if (created) {
        window = new TAcctStatusFrm(KX2FindMainForm());
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    return window.data();
}

TAcctStatusFrm* TAcctStatusFrm::DisplayAccountStatus(const QString& requested) {
    const QString account =
        requested.trimmed().isEmpty() ? TGlobalSelection::GetInstance().getValue(10) : requested.trimmed();
    bool created = false;
    TAcctStatusFrm* window = makeWindow(created);
    if (created || window->HostedFrame->Account() != account)
        window->HostedFrame->setAccount(account);
    window->show();
    // Checked after show, since FormShow has just applied the remembered place. A new window at
    // -200,40 goes to 1,40; a window that was already open is left where it is.
    if (created && (window->y() < 0 || window->x() < 0))
        window->move(qMax(1, window->x()), qMax(1, window->y()));
    window->raise();
    return window;
}

TAcctStatusFrm* TAcctStatusFrm::DisplayAccountStatusFromLayout(const QByteArray& layout) {
    bool created = false;
    TAcctStatusFrm* window = makeWindow(created);
    window->SetLayoutData(layout);
    window->show();
    window->raise();
    return window;
}

void TAcctStatusFrm::HideAccountStatus() {
    if (TAcctStatusFrm* window = Current())
        window->close();
}
