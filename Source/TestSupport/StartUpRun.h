#pragma once

// Running the program's own start-up in a test or benchmark process: the login typed into
// the dialog as it shows, polls of whatever modal loop is going on, and the release of what
// the start-up installed for the rest of the process, so the next run starts clean.

#include "AccountModel.h"
#include "CurrencyProcessor.h"
#include "DatabaseAccess.h"
#include "GlobalSelection.h"
#include "KX2OrderAllocateControl.h"
#include "Kx2AnnouncementFrm.h"
#include "Kx2AppContext.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ConnectionManager.h"
#include "Kx2MainForm.h"
#include "LoginDialog.h"
#include "OrderActionControl.h"
#include "PortfolioList.h"
#include "PriceClass.h"
#include "RecordServices.h"
#include "RiskManModel.h"
#include "SpreadCollection.h"
#include "SimAccountModel.h"
#include "TradeWarnTable.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "ZUBDlgbox.h"
#include "comfeeCalculator.h"
#include "exchOrder.h"
#include "orderITS.h"
#include "zubCharge.h"
#include "zubIni.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace kx2startup {

// Calls the step every ms milliseconds, inside whatever event loop runs, until it says done.
inline void every(int ms, std::function<bool()> step) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(ms);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, step] {
        if (step()) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
}

// Lets a desktop lay itself out before it is looked at: true once half a second has passed
// since the first call after the last true.
class Settled {
public:
    bool operator()() {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!m_since)
            m_since = now;
        if (now - m_since < 500)
            return false;
        m_since = 0;
        return true;
    }

private:
    qint64 m_since = 0;
};

// The demo user (or another login of the demo, with the same password) typed into the login
// dialog once it shows; clicked is told just before the OK button is pressed.
inline void answerLogin(std::function<void()> clicked = {}, const QString& user = QStringLiteral("demo")) {
    every(5, [clicked, user] {
        auto* dialog = qobject_cast<TLoginSession*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return false;
        QTest::keyClicks(dialog->loginEdit, user);
        QTest::keyClicks(dialog->passwordEdit, "demo1234");
        if (clicked)
            clicked();
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        return true;
    });
}

// Agrees to the announcement page that shows, if any.
inline void agreeToShownAnnouncement() {
    for (QWidget* w : QApplication::allWidgets()) {
        auto* page = qobject_cast<TKx2AnnouncementFrm*>(w);
        if (page && page->isVisible() && page->btnAgree->isVisible() &&
            page->btnAgree->isEnabled()) {
            QTest::mouseClick(page->btnAgree, Qt::LeftButton);
            break;
        }
    }
}

// Agrees to the announcement pages (the risk disclosure before the desk, the consent form
// after it) as each shows, until done is set.
inline void agreeToAnnouncements(std::shared_ptr<bool> done) {
    every(20, [done] {
        agreeToShownAnnouncement();
        return *done;
    });
}

inline TFormMain* visibleMainForm() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TFormMain*>(w); form && form->isVisible())
            return form;
    return nullptr;
}

// Once the desk is up, connected to its order server and listing the order named, runs the
// step once inside the start-up's event loop and closes the main window; a minute without
// that notes the failure and closes the window.
inline void onceOrderListed(const char* orderNo, QStringList& failures,
                            std::function<void(TOrderActionControl*, TZUBOrderBaseList*)> step) {
    auto running = std::make_shared<bool>(false);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    every(20, [=, &failures] {
        if (*running)
            return false;
        TFormMain* form = visibleMainForm();
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        const bool timedOut = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        TZUBOrderBaseList* list = service ? service->OrderList : nullptr;
        if (!(form && form->DesktopLoaded() && service && service->Connected && list &&
              list->getOrderByOrderNum(QLatin1String(orderNo)))) {
            if (timedOut) {
                failures << QStringLiteral("the demo orders never came");
                if (form)
                    form->close();
            }
            return timedOut;
        }
        *running = true;
        step(service, list);
        form->close();
        return true;
    });
}

// What the start-up installed for the rest of the process.
inline void releaseStartUp() {
    // The alerter's pop-ups stand apart from the main window and outlive it; the next start-up
    // of the process begins without them, as a new program would.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<TZUBDlgbox*>(w); box && box->PopupMode())
            box->close();
    orderITS::SetInstance(nullptr);
    // The price items hold items of the feeds that go with the connections below.
    TPriceClass::ClearRegistry();
    TPortfolioList::SetInstance(nullptr);
    TSimAccountModel::SetInstance(nullptr);
    TcomfeeCalculator::SetInstance(nullptr);
    zubCharge::SetInstance(nullptr);
    // It follows the order list it was made with.
    TKX2OrderAllocateControl::ResetInstance();
    TZUBOrderList::setInstance(nullptr);
    TAccountModel::SetInstance(nullptr);
    TOrderActionControl::SetInstance(nullptr);
    TRiskManModel::SetInstance(nullptr);
    TRecordServices::SetInstance(nullptr);
    TUserProfile::setInstance(nullptr);
    TZubDM::ResetInstance();
    TKx2ConnectionManager::SetInstance(nullptr);
    TKx2BaseSessionModel::SetInstance(nullptr);
    TKx2ApplicationProfile::SetInstance(nullptr);
    TUserConfigMgr::SetInstance(nullptr);
    // It follows the feed of the mode it was made in.
    TCurrencyProcessor::ResetInstance();
    // The tick tables the desk's quotes and tickets loaded came from that run's feed.
    TSpreadCollection::ResetInstance();
    TTradeWarnTable::ResetInstance();
    // What the user selected across views (the current account, the accounts and symbols
    // the views hold on to): a new program starts with nothing selected. Left over, the next
    // day's first choice of the account the last day ended on changes nothing and tells no
    // view, and the last day's views still count as holding their accounts.
    TGlobalSelection::SetInstance(nullptr);
    zubIniReset();
    TAppContext::ResetTerminated();
}

}  // namespace kx2startup
