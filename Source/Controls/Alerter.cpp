/*
 * Decides which order, trade and reply events the user is told about, and whether by sound,
 * dialog, stay-on-top box or task bar flash. receiveMessage sorts each object by type and source
 * feed to a dispatch method, which filters it by exchange, owner and settings, with sets and maps
 * that remember what was already shown. The internet and AE alerters replace parts of that path.
 * TAlertControlMgr works apart from it: a set of pending order numbers and a timer that repeats
 * sound and flash until the set is empty or no view is left.
 */
#include "Alerter.h"

#include "FormChild.h"

#include "AttrObject.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2Utils.h"
#include "MsgForm.h"
#include "RecordServices.h"
#include "ResourceMan.h"
#include "SoundAlert.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "ZUBDlgbox.h"
#include "exchOrder.h"
#include "rtClock.h"
#include "rtCodePage.h"
#include "rtLanguageModule.h"
#include "rtSound.h"
#include "rtSysUtils.h"
#include "zubContainers.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <map>

namespace {

TRecordServices& services() {
    return TRecordServices::Instance();
}

QString clientApp(const char* key) {
    return services().ClientApp(QLatin1String(key));
}

bool yes(const char* key) {
    return IsSwitchOn(clientApp(key).trimmed());
}

bool notNo(const char* key) {
    return IsSwitchNotOff(clientApp(key).trimmed());
}

bool preferenceOn(const char* key) {
    return IsSwitchOn(services().Preference(QLatin1String(key)).trimmed());
}

// Surrounding blanks are ignored: " 30 " gives 30, while an empty or non-numeric text gives the
// fallback.
int intOr(const QString& text, int fallback) {
    int out = 0;
    return rt::TryStrToInt(text.trimmed(), out) ? out : fallback;
}

TKx2BaseSessionModel* session() {
    return TKx2BaseSessionModel::GetInstance();
}

bool entitled(const char* code) {
    TKx2BaseSessionModel* s = session();
    return s && s->CheckEntitlement(QLatin1String(code));
}

int language() {
    return services().Language();
}

QString qtyText(double value) {
    return rt::FormatFloat(QStringLiteral("#,##0.######"), value);
}

QString priceText(double value) {
    return rt::FormatFloat(QStringLiteral("#,##0.######"), value);
}

// A pop-up's text in the user's language: the messages file's format of that English text,
// filled with the order's values.
QString popupText(const char* english, const QStringList& values) {
    QVariantList args;
    for (const QString& v : values)
        args << v;
    const QString pattern =
        TResourceMan::GetInstance().GetResourceString(QString::fromUtf8(english), language());
    return TResourceMan::FormatText(pattern, args);
}

// The order's side as the book writes it: the records keep it in English.
QString sideText(const TzubOrder& order) {
    return rt::moduleText(order.RSide());
}

// Bit masks for the instruction fields of an order and its exchange orders; validateErrorExch
// tests both bits together.
constexpr int kFak = 0x80;
constexpr int kFok = 0x100;

}  // namespace

// The session's operator text wins; without one the application mode decides, "D" for mode 0 and
// "I" for the rest. ownSource compares an order's source with this value.
QString TAlerter::SessionOrderSource() {
    TKx2BaseSessionModel* s = session();
    if (s && !s->OperatorText.isEmpty())
        return s->OperatorText;
    return TKx2ApplicationProfile::GetInstance().Mode == 0 ? QStringLiteral("D")
                                                           : QStringLiteral("I");
}

QString TAlerter::SessionKey() {
    TKx2BaseSessionModel* s = session();
    return s ? s->GetShortSessionID().left(20) : QString();
}

// Gives kNoColour when no scheme is set or the scheme lacks the key, so callers test for it before
// they use the result as a colour.
int TAlerter::SchemeColour(const char* key) {
    const QString scheme = clientApp("color").trimmed();
    if (scheme.isEmpty())
        return kNoColour;
    return int(TUserConfigMgr::GetInstance().GetColorValueDef(scheme, QLatin1String(key),
                                                              rt::TColor(kNoColour)));
}

void TAlerter::ColourForm(TMsgForm& form) {
    // Without a scheme colour the form keeps its own, so its text never goes black on black.
    if (const int back = SchemeColour("coAlerterBground"); back != kNoColour)
        form.setBgColor(back);
    if (const int text = SchemeColour("coAlerterFontColor"); text != kNoColour)
        form.setFontColor(text);
}

// --- creation and settings ---

TAlerter::TAlerter() {
    // These three also run again on the event channels registered below, so their settings follow
    // the user's changes. The settings read in the rest of this constructor keep their values for
    // the alerter's life.
    updateSound();
    UpdateMsgPopUp();
    onDataPrecisionUpdate();
    Settings& s = m_settings;
    s.orderErrorAlert = notNo("orderErrorAlert");
    s.exchErrorAlert = notNo("exchErrorAlert");
    s.rejectWarning = yes("RejectWarning");
    // In seconds. A setting of 0 turns the age check in PopUpOrderRejectWarningBox off; a missing
    // or unreadable one means 30.
    s.rejectWarningTimeDiff = intOr(clientApp("RejectWarningTimeDiff"), 30);
    const QString mode = clientApp("TradeSoundMode").trimmed();
    // Mode 1 or 2 has to be named exactly; anything else counts as 0. dispatchTrade shows what
    // each one means.
    s.tradeSoundMode = mode == QLatin1String("1") ? 1 : mode == QLatin1String("2") ? 2 : 0;
    s.shortSellSkip = yes("SHORTSELLSKIP");
    s.submitAnywayOn = yes("SubmitAnywayOn");
    s.oddLotEntitled = entitled("OEOddLot");
    // Has to follow the two assignments above, because it overrides what they read.
    if (clientApp("positionView").trimmed().toUpper() == QLatin1String("QUX")) {
        s.submitAnywayOn = false;
        s.oddLotEntitled = false;
    }
    s.needShowApproveDialog = notNo("NeedShowApproveDialog");
    s.needShowConfirmDialog = notNo("NeedShowConfirmDialog");
    s.skipSubErrBySessionID = yes("SkipSubErrBySessionID");
    s.needShowINACAlertBox = notNo("NeedShowINACAlertBox");
    s.popupTime = intOr(clientApp("PopupTime"), 0);
    s.submitAsOddlotDefaultCancel = yes("SubmitAsOddlotDefaultCancel");
    s.tradeFlash = yes("TradeFlash");
    s.minorAlerterPopOut = yes("MinorAlerterPopOut");
    TKx2EventMgr& hub = *TKx2EventMgr::GetInstance();
    m_handles.push_back(hub.ListenChannel(
        kx2cid::SOUNDUPDATE, [this](TObjectRef, TObjectRef) { updateSound(); }, this));
    m_handles.push_back(hub.ListenChannel(
        kx2cid::MESSAGEPOPUPPREF, [this](TObjectRef, TObjectRef) { UpdateMsgPopUp(); }, this));
    m_handles.push_back(hub.ListenChannel(
        kx2cid::DATAPRECISION, [this](TObjectRef, TObjectRef) { onDataPrecisionUpdate(); }, this));
}

TAlerter::~TAlerter() {
    // The boxes have no parent and delete themselves when closed. A QPointer to a closed box is
    // null, so this deletes just the ones still open.
    for (const QPointer<TZUBDlgbox>& box : Popups)
        delete box.data();
}

void TAlerter::updateSound() {
    Settings& s = m_settings;
    // Without a profile the earlier sound files stay in place, while the on and off switches below
    // are refreshed in either case.
    if (const TUserProfile* profile = TUserProfile::GetInstance()) {
        profile->getCustomSound(QStringLiteral("CompOrderSound"), s.compOrderSound);
        profile->getCustomSound(QStringLiteral("InacOrderSound"), s.inacOrderSound);
        profile->getCustomSound(QStringLiteral("RejOrderSound"), s.rejOrderSound);
        profile->getCustomSound(QStringLiteral("TradeArriveSound"), s.tradeArriveSound);
        profile->getCustomSound(QStringLiteral("ManTradeArriveSound"), s.manTradeArriveSound);
        profile->getCustomSound(QStringLiteral("PartOrderSound"), s.partOrderSoundFile);
    }
    s.compOrdSound = preferenceOn("CompOrdSound");
    s.inacOrdSound = preferenceOn("InacOrdSound");
    s.rejOrdSound = preferenceOn("RejOrdSound");
    s.compTradeSound = preferenceOn("CompTradeSound");
    s.compManTradeSound = preferenceOn("CompManTradeSound");
    s.partOrderSound = preferenceOn("PartOrderSound");
}

void TAlerter::UpdateMsgPopUp() {
    m_settings.compPopup = preferenceOn("CompPopup");
    m_settings.fakFokWarning = preferenceOn("FAKFOKWarning");
}

void TAlerter::onDataPrecisionUpdate() {
    m_settings.defaultPrecision =
        intOr(services().Preference(QStringLiteral("defaultprecision")), 0);
}

// --- small helpers ---

void TAlerter::play(const QString& file) const {
    // An empty file name means silence, so an unset sound needs no test by the callers.
    if (file.isEmpty())
        return;
    if (SoundPlayer)
        SoundPlayer->PlayAlert(file);
    else
        rt::PlaySoundAsync(file);
}

QString TAlerter::loginUser() const {
    if (!LoginUser.isEmpty())
        return LoginUser;
    TKx2BaseSessionModel* s = session();
    return s ? s->GetLoginID() : QString();
}

bool TAlerter::ownSource(const TzubOrder& order) const {
    return order.orderSource == SessionOrderSource();
}

// RunMsgForm, when set, takes the place of the modal run, and its result is handed back as the
// form's.
int TAlerter::runForm(TMsgForm& form) {
    if (RunMsgForm)
        return RunMsgForm(form);
    return form.exec();
}

// Breaks the text after sentences: "Bad price. Retry" becomes "Bad price" and "Retry" on two
// lines, the period going with the blank, while "1.5" is left alone. For a language other than 1,
// the resource text found for the code and sub code goes on a line above.
QString TAlerter::errorMessage(const QString& text, int code, int subCode) const {
    QString message = text;
    message.replace(QLatin1String(". "), QLatin1String("\r\n"));
    const int lang = language();
    if (lang != 1 && ResourceAvailable()) {
        const QString prefix = GetResourceString(code, QString::number(subCode), lang);
        if (!prefix.isEmpty())
            message = prefix + QStringLiteral("\r\n") + message;
    }
    return message;
}

// Remembers only the last text per key. For one order the texts A, A, B, A are new, old, new and
// new. Asking also records the text, so this test belongs after every other reason to stay silent.
bool TAlerter::newErrorText(const QString& key, const QString& text) {
    const auto it = m_shownTexts.constFind(key);
    if (it != m_shownTexts.constEnd() && it.value() == text)
        return false;
    m_shownTexts.insert(key, text);
    return true;
}

// Reads the last eight characters as HH:mm:ss, whatever stands before them: "09:30:15" gives 32400
// + 1800 + 15 = 34215. A shorter text gives 0.
int TAlerter::getSecond(const QString& text) {
    const QString t = text.right(8);
    if (t.size() < 8)
        return 0;
    return t.mid(0, 2).toInt() * 3600 + t.mid(3, 2).toInt() * 60 + t.mid(6, 2).toInt();
}

// Splits at the first colon, then at line ends: "Order 12: Bad price\r\nRetry" gives "Order 12",
// "Bad price" and "Retry". The character right after the colon is dropped, and empty parts are
// removed. Without a colon the text is just split into lines.
QStringList TAlerter::GetSplitList(const QString& text) {
    QStringList out;
    const int colon = text.indexOf(u':');
    QString rest = text;
    if (colon >= 0) {
        out << text.left(colon).trimmed();
        rest = text.mid(colon + 2);
    }
    for (const QString& part : rest.split(QStringLiteral("\r\n")))
        out << part.trimmed();
    out.removeAll(QString());
    return out;
}

// --- dispatch ---

void TAlerter::receiveMessage(TObjectRef object, int kind) {
    if (!object)
        return;
    if (TzubOrder* order = object.as<TzubOrder>()) {
        // Done for every feed and before KindsEnabled is looked at, so switching an alert kind off
        // does not keep finished orders in the list.
        if (ActedOnOrders && (order->status == 3 || order->status == 4))
            ActedOnOrders->removeAll(order->zubOrderNo);
        // The same order gets a different treatment per feed: the server-alert and ORVO feeds have
        // their own dispatchers, and every other kind is a status change for dispatchOrder.
        if (kind == ServerAlertKind) {
            if (KindsEnabled & WarningDialog)
                dispatcherrorOrder(order);
        } else if (kind == OrvoErrorKind) {
            if (KindsEnabled & OrvoErrorBox)
                dispatchOrvoError(order);
        } else if (KindsEnabled & StatusAlerts) {
            dispatchOrder(order);
        }
        return;
    }
    if (TexchOrder* exch = object.as<TexchOrder>()) {
        // A server alert ends in a plain message and any other kind in a warning box, each with
        // its own bit in KindsEnabled.
        if (kind == ServerAlertKind) {
            if (KindsEnabled & ExchErrorMessage)
                dispatchErrorExch(exch);
        } else if (KindsEnabled & ExchErrorBox) {
            dispatchExch(exch);
        }
        return;
    }
    // A manual trade that is not found as a TzubTrade is tried under its own type and then handled
    // like any other trade.
    TzubTrade* trade = object.as<TzubTrade>();
    if (!trade)
        if (TzubSEHKManuTrade* manual = object.as<TzubSEHKManuTrade>())
            trade = manual;
    if (trade && (KindsEnabled & TradeSounds))
        dispatchTrade(trade);
}

// The order of the tests matters: the action 51 alert ignores who owns the order, the completion
// and reject boxes need the user's own order, and sounds and the error form also need
// m_errorHandleActive.
void TAlerter::dispatchOrder(TzubOrder* order) {
    if (!order || order->exchange == QLatin1String("MANU"))
        return;
    if (OnGetOrderActions) {
        TOrderActionSet actions;
        OnGetOrderActions(this, order, actions);
        // This comes before the user test below, so an order of another user raises the alert too.
        // Unless minorAlerterPopOut is on, such an order gets nothing further from this method.
        if (actions.contains(51)) {
            if (m_settings.inacOrdSound)
                play(m_settings.inacOrderSound);
            TKx2EventMgr::GetInstance()->DispatchAlertOrder(order, QStringLiteral("InacAlertOrder"),
                                                            nullptr);
            if (!m_settings.minorAlerterPopOut)
                return;
        }
    }
    if (order->user != loginUser())
        return;
    const bool own = ownSource(*order);
    // These two boxes come before the m_errorHandleActive test, so they appear even while the
    // other alerts are switched off.
    if (own) {
        if (m_settings.compPopup && order->status == 3 && !order->lastTrdNum().isEmpty())
            decideCompletionPopup(order);
        if (order->status == -1) {
            PopUpOrderRejectWarningBox(order);
            return;
        }
    }
    if (!m_errorHandleActive || !own)
        return;
    const Settings& s = m_settings;
    switch (order->status) {
        case 2:
            if (s.partOrderSound) {
                // The same partial fill can be reported more than once. Filled quantities of 100,
                // 100 and 300 sound at the first and the third report; the small tolerance absorbs
                // rounding in the doubles.
                const double before = m_filledQty.value(order->zubOrderNo, 0);
                if (std::abs(before - order->fillQty) > 1e-7)
                    play(s.partOrderSoundFile);
                m_filledQty.insert(order->zubOrderNo, order->fillQty);
            }
            break;
        case 5:
            if (s.inacOrdSound)
                play(s.inacOrderSound);
            break;
        case -1:
            if (s.rejOrdSound)
                play(s.rejOrderSound);
            break;
        case 3:
            if (s.compOrdSound)
                play(s.compOrderSound);
            break;
        default:
            break;
    }
    // The error pop-up.
    const int code = std::abs(order->errorCode);
    if (order->message.isEmpty() || code == 0)
        return;
    // With error code 2 or -2, a reject code of 0 or more is silent; a negative one is shown only
    // if minorAlerterPopOut is on.
    if (code == 2 && (order->rejectCode >= 0 || !s.minorAlerterPopOut))
        return;
    if (order->status == 5 && !s.needShowINACAlertBox)
        return;
    // Last of the tests, because it records the text as shown. Placed earlier, it would also
    // remember texts that a later test holds back.
    if (!newErrorText(order->zubOrderNo, order->message))
        return;
    const QString message = errorMessage(order->message, order->errorCode, order->rejectCode);
    TMsgForm form;
    ColourForm(form);
    if (order->status == -1) {
        if (const int caption = SchemeColour("coAlerterCapFontColor"); caption != kNoColour)
            form.setCaptionColor(caption);
        form.lbMsgCaption->setText(QStringLiteral("Order Reject Notification"));
        form.lbMsgCaption->show();
    }
    form.MsgLabel->setText(QStringLiteral("Order ") + order->zubOrderNo + QStringLiteral(":\r\n") +
                           message);
    form.JustShowCancelBtn();
    runForm(form);
}

// Shows the completion box only for a fresh fill. With a popupTime of 30 and a clock at 10:00:20,
// a fill at 10:00:00 is 20 seconds old and is shown, while one at 09:59:00 is not. A popupTime of
// 0 shows every completed order that gets here.
void TAlerter::decideCompletionPopup(TzubOrder* order) {
    // The order's exchange time is the market's: compared with the machine's clock, a fill of
    // the morning would look seconds old (or from the future) on a desk in another zone.
    const QString now = rt::Clock::exchangeNow().time().toString(QStringLiteral("HH:mm:ss"));
    QString exe = order->REXE_Time();
    if (exe.isEmpty()) {
        // An order without an execution time counts as filled now, so its age is 0 and it passes
        // the window test.
        exe = now;
        zubLogMsg(QStringLiteral("Order %1 status is %2,but its exe time is null")
                      .arg(order->zubOrderNo, order->statusMessage()),
                  zubLogInfo);
    }
    const int nowSec = getSecond(now);
    const int exeSec = getSecond(exe);
    const auto n = [](int v) {
        return v == 0 ? QString() : rt::FormatFloat(QStringLiteral("#,##0"), v);
    };
    zubLogMsg(QStringLiteral("CompPopUp: Order#:") + order->zubOrderNo + QStringLiteral(" curr=") +
                  now + u' ' + n(nowSec) + QStringLiteral(" trade=") + exe + u' ' + n(exeSec) +
                  u' ' + n(nowSec - exeSec) + QStringLiteral(" < ") + n(m_settings.popupTime),
              zubLogInfo);
    // A fill timed ahead of the clock is no fresh fill: one the day's list brings at login
    // with a later time would pop up at every login. A second or two of skew between the two
    // clocks stays inside the window either way.
    if (m_settings.popupTime == 0 || std::abs(nowSec - exeSec) < m_settings.popupTime)
        PopUpOrderCompletedInfoBox(order);
}

// Builds and places the box but does not show it: the callers add their caption first. A colour of
// 0 leaves the box its own.
TZUBDlgbox* TAlerter::newPopup(const QString& text, int colour) {
    auto* box = new TZUBDlgbox();  // deletes itself when closed
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->SetPopupMode(true);
    box->SetPasswordShown(false);
    box->BUT_Cancel->hide();
    box->SetFocusKind(0);
    if (colour != 0)
        box->SetBoxColor(colour);
    box->SetMessage(text);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // The box may come up while the user is typing, so it must not take the keyboard focus.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QPoint at = area.center() - QPoint(box->width() / 2, box->height() / 2);
    const int left = intOr(services().Preference(QStringLiteral("ConfirmPopupLeft")), 0);
    const int top = intOr(services().Preference(QStringLiteral("ConfirmPopupTop")), 0);
    // Both coordinates must be at least 1; if either one is missing or 0, the box goes to the
    // centre of the screen.
    if (left >= 1 && top >= 1)
        at = QPoint(left, top);
    // Fills that come together (the orders resting at the open) each bring a box: one laid
    // exactly over the other hides how many there are, so each box still showing moves the
    // next one down and right by a caption's height, starting over where it would leave
    // the screen.
    Popups.removeAll(QPointer<TZUBDlgbox>());
    int showing = 0;
    for (const QPointer<TZUBDlgbox>& shown : std::as_const(Popups))
        if (shown && shown->isVisible())
            ++showing;
    constexpr int kStep = 28;
    // The number of steps that fit. With 323 pixels free to the right and 267 below, 267 / 28 is
    // 9, plus 1 gives 10 places: the first box has no offset, and with ten showing the next starts
    // over at the first place. The minimum of 1 keeps the remainder below from dividing by zero.
    const int room =
        qMax(1, qMin(area.right() - at.x() - box->width(), area.bottom() - at.y() - box->height()) /
                        kStep +
                    1);
    at += QPoint(kStep, kStep) * (showing % room);
    box->move(at);
    Popups << QPointer<TZUBDlgbox>(box);
    return box;
}

// Adds up the order's fills per price, over all its exchange orders. Fills of 100 and 200 at 10
// and 50 at 10.5 give two lines, 10 with 300 and 10.5 with 50. Just trades of status 3 count.
QString TAlerter::getTradeMsg(const TzubOrder& order) const {
    std::map<QString, std::pair<double, double>> byPrice;  // price text -> price, qty
    if (TElHashList* exchOrders = order.exchOrderList())
        for (int i = 0; i < exchOrders->Count(); ++i) {
            auto* exch = static_cast<TexchOrder*>(exchOrders->GetByIndex(i));
            TElHashList* trades = exch ? exch->tradeList() : nullptr;
            for (int j = 0; trades && j < trades->Count(); ++j) {
                auto* t = static_cast<TzubTrade*>(trades->GetByIndex(j));
                if (!t || t->status != 3)
                    continue;
                // The price becomes a text of eight decimals, so doubles that differ by less than
                // that fall under one key.
                const QString key = QString::number(t->fillPrice, 'f', 8);
                auto& entry = byPrice[key];
                entry.first = t->fillPrice;
                entry.second += t->fillQty;
            }
        }
    QString out;
    for (const auto& [key, entry] : byPrice)
        out += services().DisplayFormat(order.symbol, entry.first, m_settings.defaultPrecision,
                                        false) +
               QStringLiteral(" @ ") + qtyText(entry.second) + QStringLiteral("\r\n");
    return out;
}

void TAlerter::PopUpOrderCompletedInfoBox(TzubOrder* order) {
    if (order->fillQty == 0)
        return;
    // Later updates of a completed order come through here again; each order number gets one box
    // for as long as this alerter lives.
    if (m_completionShown.contains(order->zubOrderNo)) {
        zubLogMsg(
            QStringLiteral("Order:%1 Complete pop up has been pop up before, ignore this pop up")
                .arg(order->zubOrderNo),
            zubLogInfo);
        return;
    }
    m_completionShown.insert(order->zubOrderNo);
    QString text = popupText("Order Number : %s\r\nAccount ID : %s\r\nSide : %s\r\nSymbol : "
                             "%s\r\nQty : %s\r\nPrice : %s\r\nFilled Qty : %s\r\nFilled "
                             "Average Price : %s",
                             {order->zubOrderNo, order->account, sideText(*order), order->symbol,
                              qtyText(order->qty), priceText(order->price),
                              qtyText(order->fillQty), priceText(order->getAveragePrice())});
    if (IsSwitchOn(clientApp("MultiCurrency").trimmed()) && !order->currency.isEmpty())
        text += QStringLiteral("\r\n") + popupText("Currency : %s", {order->currency});
    text += QStringLiteral("\r\n") + getTradeMsg(*order);
    const int colour =
        SchemeColour(order->side == 0 ? "coOrdBkBuyRowBground" : "coOrdBkSellRowBground");
    // newPopup takes 0 for "no colour", so the missing-colour marker has to be translated.
    TZUBDlgbox* box = newPopup(text, colour == kNoColour ? 0 : colour);
    box->SetPopupKey(QStringLiteral("CompPopup"));
    box->SetBigCaption(sideText(*order));
    box->show();
    zubLogMsg(rt::Clock::now().time().toString(QStringLiteral("HH:mm:ss")) +
                  QStringLiteral("  Pop Up Order ") + order->zubOrderNo +
                  QStringLiteral(" Complete Message"),
              zubLogInfo);
}

void TAlerter::PopUpOrderRejectWarningBox(TzubOrder* order) {
    // One box per order number. The number is recorded further down, after the age check, so a
    // reject that was too old is not marked as shown.
    if (!m_settings.rejectWarning || order->zubOrderNo.isEmpty() ||
        m_rejectShown.contains(order->zubOrderNo))
        return;
    // The limit is in seconds: with 30, an order time of 10:00:00 is shown at 10:00:25 but not at
    // 10:01:00. If the time cannot be read, no box appears. A limit of 0 skips the whole check.
    if (m_settings.rejectWarningTimeDiff != 0) {
        // The order time is read with its own pattern; no process-wide format changes.
        QTime when =
            QTime::fromString(order->orderTime.trimmed().right(8), QStringLiteral("HH:mm:ss"));
        if (!when.isValid())
            return;
        const int diff = std::abs(when.secsTo(rt::Clock::exchangeNow().time()));
        if (diff > m_settings.rejectWarningTimeDiff)
            return;
    }
    m_rejectShown.insert(order->zubOrderNo);
    const QString text = popupText(
        "Order NO. : %s\r\nAccount : %s\r\nSide : %s\r\nSymbol : %s\r\nQty : %s\r\nPrice : "
        "%s\r\nStatus : %s\r\nRemark : %s\r\n",
        {order->zubOrderNo, order->account, sideText(*order), order->symbol, qtyText(order->qty),
         priceText(order->price), order->statusMessage(),
         errorMessage(order->message, order->errorCode, order->rejectCode)});
    TZUBDlgbox* box = newPopup(text, 0);
    box->SetBigCaption(popupText("Reject", {}));
    box->lbInvisible->setStyleSheet(QStringLiteral("color: red; font-size: 14pt;"));
    box->show();
    zubLogMsg(rt::Clock::now().time().toString(QStringLiteral("HH:mm:ss")) +
                  QStringLiteral("  Pop Up Order ") + order->zubOrderNo +
                  QStringLiteral(" Reject Message"),
              zubLogInfo);
}

// --- exchange orders ---

bool TAlerter::isMyErrorExchBySessionKey(TexchOrder* exch) const {
    // The exchange order's own session id comes first; if it has none, the parent order's is used.
    QString key = exch->shortSessionId();
    if (key.isEmpty() && OrderList)
        if (TzubOrder* parent = OrderList->getOrderByOrderNum(exch->zubOrderNo))
            key = parent->shortSessionId();
    // The test for an empty key matters: without a session both keys could be empty and would
    // match.
    const QString mine = SessionKey();
    return !mine.isEmpty() && key == mine;
}

// An order the user acted on counts as theirs even if another user entered the exchange order.
bool TAlerter::isMyErrorExchByExchErrList(TexchOrder* exch) const {
    if (ActedOnOrders && ActedOnOrders->contains(exch->zubOrderNo))
        return true;
    return exch->user == loginUser();
}

// One setting picks the ownership test, by session or by user and acted-on list. After that only
// the FAK and FOK instructions can still silence the error.
bool TAlerter::validateErrorExch(TexchOrder* exch) const {
    const bool mine = m_settings.skipSubErrBySessionID ? isMyErrorExchBySessionKey(exch)
                                                       : isMyErrorExchByExchErrList(exch);
    if (!mine)
        return false;
    // The bits of the exchange order and its parent are joined, so a parent with 0x80 makes the
    // fakFokWarning setting decide even when the exchange order itself carries 0.
    int flags = exch->instruction;
    if (OrderList)
        if (TzubOrder* parent = OrderList->getOrderByOrderNum(exch->zubOrderNo))
            flags |= parent->instruction;
    if (flags & (kFak | kFok))
        return m_settings.fakFokWarning;
    return true;
}

void TAlerter::dispatchExch(TexchOrder* exch) {
    if (!m_settings.exchErrorAlert || exch->exchange == QLatin1String("MANU") ||
        exch->message.isEmpty() || exch->errorCode == 0 || exch->status == 3 || exch->status == 4)
        return;
    // The ownership test stands first, so an error that is not the user's is not recorded as
    // shown.
    if (!validateErrorExch(exch) || !newErrorText(exch->orderNo, exch->message))
        return;
    KX2MessageDlg(
        rt::moduleText(QStringLiteral("Order %1 - %2"))
            .arg(exch->zubOrderNo, errorMessage(exch->message, exch->errorCode, exch->rejectCode)),
        rt::mtWarning, rt::mbOK, 0);
}

// Differs from dispatchExch in two ways: m_errorHandleActive must be on, and a repeated text is
// shown again.
void TAlerter::dispatchErrorExch(TexchOrder* exch) {
    if (!m_settings.exchErrorAlert || exch->exchange == QLatin1String("MANU"))
        return;
    const QString message = errorMessage(exch->message, exch->errorCode, exch->rejectCode);
    if (m_errorHandleActive && !message.isEmpty() && validateErrorExch(exch))
        KX2ShowMessage(
            rt::moduleText(QStringLiteral("Order %1 : %2")).arg(exch->zubOrderNo, message));
}

void TAlerter::dispatchOrvoError(TzubOrder* order) {
    // Goes by the last user of the order, not by the one who entered it, and does not look at the
    // order's source.
    if (!m_errorHandleActive || order->lastUser() != loginUser())
        return;
    KX2MessageDlg(QStringLiteral("Order No : ") + order->zubOrderNo +
                      QStringLiteral("\n\rExch No : ") + order->orderNo +
                      QStringLiteral("\n\rError Message : ") +
                      errorMessage(order->message, order->errorCode, order->rejectCode),
                  rt::mtError, rt::mbOK, 0);
}

// --- trades ---

void TAlerter::dispatchTrade(TzubTrade* trade) {
    // While the list loads, its trades are the ones already made; they should neither sound nor
    // flash.
    if (OrderList && OrderList->loading)
        return;
    const Settings& s = m_settings;
    if (trade->status == 3) {
        // A trade type other than 0 sounds by entitlement and preference alone; whose trade it is
        // does not matter.
        if (trade->tradeType != 0) {
            if (entitled("ORDManuTr") && s.compManTradeSound)
                play(s.manTradeArriveSound);
        } else if (s.compTradeSound) {
            const bool byTrade = trade->user == loginUser();
            // The trade leads to its exchange order by exchNo and from there to the parent order.
            // If a link is missing, byOrder stays false and only the trade's own user can count.
            bool byOrder = false;
            if (OrderList)
                if (TexchOrder* exch = OrderList->getExchOrder(trade->exchNo))
                    if (TzubOrder* parent = OrderList->getOrderByOrderNum(exch->zubOrderNo))
                        byOrder = parent->lastUser() == loginUser();
            // If user A made the trade and user B was last on the order, A hears it in modes 0 and
            // 2, B in modes 1 and 2.
            const bool sound = s.tradeSoundMode == 0   ? byTrade
                               : s.tradeSoundMode == 1 ? byOrder
                                                       : (byTrade || byOrder);
            if (sound)
                play(s.tradeArriveSound);
        }
    }
    if (s.tradeFlash)
        FlashTaskBar();
}

// --- replies ---

void TAlerter::processGeneralErr(const TAttrObject* message) {
    if (!message)
        return;
    const QString code = message->getValue(39);
    // Replies with these codes are dropped without a message. The comparison is on the text of
    // field 39, before it is turned into a number.
    if (code == QLatin1String("110") || code == QLatin1String("130") || code == QLatin1String("-2"))
        return;
    // A code or sub code that is not a number counts as 0 in the lookup, while the message below
    // shows the code as it came.
    const QString text =
        errorMessage(message->getValue(25), intOr(code, 0), intOr(message->getValue(464), 0));
    KX2ShowMessage(rt::moduleText(QStringLiteral("Error (%1):")).arg(code) +
                   QStringLiteral("\r\n") + text);
}

void TAlerter::ProcessSettlement(const QString& text) {
    TAttrObject reply;
    // One header field, then the pairs.
    reply.processCommand(rt::stringToAnsi(QStringLiteral("image|") + text));
    const QString id = reply.getValue(160);
    // A reply without field 160 has no reference to show, so the user sees nothing.
    if (!id.isEmpty())
        KX2MessageDlg(
            rt::moduleText(
                QStringLiteral("Your Settlement has been received, and your Reference ID is: %1"))
                .arg(id),
            rt::mtInformation, rt::mbOK, 0);
}

// --- the internet and AE alerters ---

void TiAlerter::receiveMessage(TObjectRef object, int kind) {
    if (const TAttrObject* attrs = object.as<TAttrObject>())
        processGeneralErr(attrs);
    else if (TzubOrder* order = object.as<TzubOrder>()) {
        if (KindsEnabled & StatusAlerts)
            dispatchOrder(order);
    } else if (TzubTrade* trade = object.as<TzubTrade>()) {
        if (KindsEnabled & TradeSounds)
            dispatchTrade(trade);
    }
    TAlerter::receiveMessage(object, kind);
}

void TiAlerter::dispatchOrder(TzubOrder* order) {
    TKx2BaseSessionModel* s = session();
    // Here the order's account must equal the login id, where the base alerter compares the
    // order's user.
    if (!order || !s || order->account != s->GetLoginID() || !ownSource(*order))
        return;
    // The pop-up preferences are read again for each order, so a change counts from the next order
    // on.
    UpdateMsgPopUp();
    if (m_settings.compPopup && order->status == 3 && !order->lastTrdNum().isEmpty())
        decideCompletionPopup(order);
    // The reject box does not depend on m_errorHandleActive; the reject sound below does.
    if (order->status == -1 && order->exchange != QLatin1String("MANU"))
        PopUpOrderRejectWarningBox(order);
    if (m_errorHandleActive && order->status == -1 && preferenceOn("RejOrdSound"))
        play(m_settings.rejOrderSound);
}

// Has no owner test and no sound mode: each trade of status 3 sounds if its preference is on, and
// a non-zero trade type also needs the entitlement.
void TiAlerter::dispatchTrade(TzubTrade* trade) {
    if (!trade || trade->status != 3)
        return;
    if (trade->tradeType != 0) {
        if (entitled("ORDManuTr") && preferenceOn("CompManTradeSound"))
            play(m_settings.manTradeArriveSound);
    } else if (preferenceOn("CompTradeSound")) {
        play(m_settings.tradeArriveSound);
    }
}

void TAEAlerter::receiveMessage(TObjectRef object, int kind) {
    if (const TAttrObject* attrs = object.as<TAttrObject>()) {
        // Replies end here because the base method handles orders, exchange orders and trades.
        processGeneralErr(attrs);
        return;
    }
    TAlerter::receiveMessage(object, kind);
}

// --- the flasher of pending alerts ---

TAlertControlMgr::TAlertControlMgr() : m_timer(std::make_unique<QTimer>()) {
    // The first tick comes a full interval after Start, so a new alert sounds and flashes within
    // two seconds at most, and an alert withdrawn before that passes unnoticed.
    m_timer->setInterval(2000);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { tick(); });
}

TAlertControlMgr::~TAlertControlMgr() = default;

void TAlertControlMgr::ReceiveAlertOrder(const TDispatchItem& item, bool remove) {
    if (!remove) {
        // One pending alert per order number, however often it is raised.
        m_pending.insert(item.text);
        Start();
        return;
    }
    // Withdrawing a number that is not pending changes nothing.
    if (m_pending.remove(item.text) && m_pending.isEmpty())
        Stop();
}

// Views are held by QPointer, so one destroyed without asking for removal turns null and is
// skipped. A view already registered is not added twice, so it flashes once per tick.
void TAlertControlMgr::ReceiveAddAlertForm(QWidget* view) {
    if (view && !m_views.contains(view))
        m_views << QPointer<QWidget>(view);
}

void TAlertControlMgr::ReceiveRemoveAlertForm(QWidget* view) {
    // Remembers whether this view was registered: a request from a stranger must not stop the
    // cycle. The second call clears out views that were destroyed.
    const bool had = m_views.removeAll(QPointer<QWidget>(view)) > 0;
    m_views.removeAll(QPointer<QWidget>());
    // With no view left to flash the cycle ends, alerts pending or not; the next alert
    // starts it again.
    if (had && m_views.isEmpty())
        Stop();
}

bool TAlertControlMgr::Active() const {
    return m_timer->isActive();
}

void TAlertControlMgr::Start() {
    // A running timer is left alone, because starting it again would reset the interval and a
    // steady run of alerts could put off the tick for good.
    if (!m_timer->isActive())
        m_timer->start();
}

void TAlertControlMgr::Stop() {
    // Ends the cycle but leaves m_pending as it is. Flag 0 then passes through FlashViews so that
    // the hook can switch the windows' flashing off.
    m_timer->stop();
    FlashViews(0);
}

void TAlertControlMgr::FlashViews(int flags) {
    // Only a view in a window of its own flashes: a docked view shares the main window.
    for (const QPointer<QWidget>& view : m_views) {
        if (!view)
            continue;
        auto* host = qobject_cast<TFormChild*>(view->window());
        if (!host)
            continue;
        // The hook gets every call, including flag 0. Without it, QApplication::alert with 0 marks
        // the window until the user activates it, so flag 0 needs no action there.
        if (FlashWindow)
            FlashWindow(host, flags);
        else if (flags != 0)
            QApplication::alert(host, 0);
    }
}

void TAlertControlMgr::tick() {
    if (FlashOn)
        FlashViews(1);
    // The flash above does not depend on this test, so a flasher without a sound file still
    // flashes its views.
    if (m_pending.isEmpty() || SoundFile.isEmpty())
        return;
    if (PlaySound)
        PlaySound(SoundFile);
    else if (SoundPlayer)
        SoundPlayer->PlayAlert(SoundFile);
}
