/*
 * Shows an options price matrix inside a dealing frame and ties it to the program's account,
 * colours, fonts, orders and saved layouts. A bare instance is registered as a prototype, and
 * Clone builds each working view: it creates the matrix in m_frame, configures it, then calls
 * listen, which hooks up the menu actions and notification channels. From then on the channel
 * handlers drive the update methods, and those that change the account, the underlying or the
 * input panel end in ResetCaption. Methods that can run on the prototype test m_frame first, since
 * it has no matrix. SetupParam moves an open view to an instrument, while GetLayoutData and
 * SetLayoutData save and restore its state as name=value pairs in comma text.
 */
#include "Kx2OptionsView.h"
#include "NotLiveMark.h"

#include "Account.h"
#include "AccountModel.h"
#include "AlertForm.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "Kx2EventMgr.h"
#include "Kx2OrderUtils.h"
#include "OrderActionControl.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "colList.h"
#include "derivativeSymbol.h"
#include "rtStringGrid.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubOrder.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketDepthSupport.h"
#include "MarketLinks.h"
#include "MarketSchemeColours.h"
#include "MarketViewSupport.h"
#include "MultiPriceOptionsFrame.h"
#include "OptionsPriceFr.h"
#include "UserConfigMgr.h"
#include "rtStringList.h"
#include "zubBodData.h"
#include "zubLog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The namespace-scope object below runs this constructor during static initialisation, so the
// factory is registered without any explicit call.
struct RegisterOptionsView {
    RegisterOptionsView() {
        // The cast gives the lambda a base-class pointer as its return type. The factory makes
        // only the bare view; the matrix comes with Clone.
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2OptionsFrm); });
    }
} registerOptionsView;

}  // namespace

TKx2OptionsFrm::TKx2OptionsFrm(QWidget* owner) : TFrameKx2Base(owner) {
    // Its prices and book are the price server's: marked while that link is down.
    TNotLiveMark::Overlay(this);
    setObjectName(QStringLiteral("Kx2OptionsFrm"));
}

int TKx2OptionsFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 2 : 0;
}

int TKx2OptionsFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::newCategoryStyle() ? 9 : 3;
}

QString TKx2OptionsFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Options");
}

// The entitlement depends on the SubEntitlement setting. The listen method makes the same
// distinction for the price depth menu item, so the two belong together when this setting's
// meaning changes.
QString TKx2OptionsFrm::GetRequireEntitlement() const {
    return TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "SubEntitlement")
               ? QStringLiteral("OptionsMaster")
               : QStringLiteral("HKFEPrice");
}

bool TKx2OptionsFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

// Builds a working view in a fixed order: matrix and settings, exchange, underlying, listeners,
// then fonts, colours, account and caption. Later steps read what earlier ones set, so moving a
// step needs care. The view is created without a parent, while the matrix is a child of the view.
TFrameKx2Base* TKx2OptionsFrm::Clone() {
    auto* view = new TKx2OptionsFrm();
    // The prototype stays a bare registration; only opened views hold a matrix.
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    auto* frame = new TMultiPriceOptionsFrame(view);
    view->m_frame = frame;
    // Off unless the setting starts with Y or y, so an empty value leaves the position columns
    // out.
    frame->EnablePosCol =
        config.GetStrValue("CLIENT APP", "EnablePosCol").startsWith(u'Y', Qt::CaseInsensitive);
    // The default is the reverse of the one above: the sequence column shows unless the setting
    // starts with N or n, so an empty value turns it on.
    frame->SetSequenceCol(!config.GetStrValue("CLIENT APP", "OptionsSequenceCol")
                               .startsWith(u'N', Qt::CaseInsensitive));
    if (config.GetBooleanValue("CLIENT APP", "OptionsExtraColumn"))
        frame->SetShowExtraColumn(true);
    frame->SetPrcDepthTickerVisible(true);
    frame->SetComboboxRefresh(
        config.GetStrValue("CLIENT APP", "RefresOptionsCombox").startsWith(u'Y', Qt::CaseInsensitive));
    bool ok = false;
    // The ok flag tells a configured 0 from missing or unreadable text: "0" is passed on as 0,
    // while "" or "abc" gives 1000.
    const int flash = config.GetStrValue("CLIENT APP", "MktFlashCellInterval").trimmed().toInt(&ok);
    frame->OptionsPriceFr->SetFlashCellInterval(ok ? flash : 1000);
    frame->SetQuoteVisible(MarketViewSupport::entitled(QStringLiteral("QRequest")));
    // The service is looked up at each request and not captured, so a request made while there is
    // no instance is simply dropped.
    frame->OnQuote = [](QObject* sender, const QString& symbol) {
        if (TOrderActionControl* service = TOrderActionControl::GetInstance())
            service->RequestQuoteForSymbol(sender, symbol);
    };
    frame->OptionsPriceFr->SetNeedFlashCell(config.GetBooleanValue("Preference", "NeedFlashCell"));
    // The frame's own denominator is the fallback, so a missing preference leaves it unchanged.
    frame->OptionsPriceFr->PriceDenominator = config.GetIntValue(
        "Preference", "BondPriceDenominator", frame->OptionsPriceFr->PriceDenominator);
    // Prices with their volatilities are wider than the designed columns.
    frame->OptionsPriceFr->SetAutoFitColumnWidth(true);
    frame->setIniPrecision(config.GetIntValue("Preference", "QuotedPricePrecision", -1));
    frame->OnGetPrecisionBySpread = MarketDepthSupport::ladderDecimals;
    frame->SetDoubleClickCopy(config.GetBooleanValue("Preference", "CopyPriceTessaline"));
    frame->SetIsNewPriceAlertModel(config.GetStrValue("CLIENT APP", "NewPriceAlertModel")
                                       .startsWith(u'Y', Qt::CaseInsensitive));
    if (config.ExchangeRuleList)
        frame->MarketRuleList = config.ExchangeRuleList->toStringList();
    frame->setColorScheme(config.GetStrValue("Preference", "Color"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    // The underlyers' start-of-day records place the ladder at the price.
    MarketDepthSupport::startBodDataLoad();
    // Filled by knownExchanges and handed to listen, which subscribes to exchange list updates
    // only when it is true.
    bool fromServer = false;
    const QStringList exchanges = MarketViewSupport::knownExchanges(fromServer);
    // With no known list the matrix still gets one exchange to start from; a later list can
    // replace it through UpdateExchList.
    if (!exchanges.isEmpty())
        frame->SetExchangeList(exchanges);
    else
        frame->setExch(MarketViewSupport::futuresExchange());
    // Must follow the exchange choice, because the default underlying is looked up for the frame's
    // current exchange.
    frame->setSymbol(MarketViewSupport::defaultUnderlyer(frame->exch()));
    // Must be set before listen, which reads it to decide whether to hook up position updates, and
    // before the caption is built, which names the account only when it is true.
    view->PositionColumnsEnabled = frame->EnablePosCol;
    view->listen(fromServer);
    view->updateFont();
    view->updateColor();
    view->UpdateAccount(TGlobalSelection::GetInstance().getValue(10));
    // UpdateAccount returns early when the account equals the stored one, for instance when both
    // are empty, so the caption is set here in any case.
    view->ResetCaption();
    return view;
}

// Connects the matrix and the program's channels to this view. It uses m_frame without a test, so
// it may run only after Clone has set it. The subscription handles are collected in m_handles.
void TKx2OptionsFrm::listen(bool exchangesFromServer) {
    TMultiPriceOptionsFrame* frame = m_frame;
    // The matrix's menu offers depth and charts only to a user who may open them.
    const bool sub = TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "SubEntitlement");
    const auto entitled = [](const char* code) {
        return MarketViewSupport::entitled(QLatin1String(code));
    };
    frame->priceDepthAction->setVisible(entitled(sub ? "PriceDepth" : "HKFEPrice"));
    // Each chart item needs two rights: the chart function itself and the data interval it opens
    // with.
    frame->intradayChartAction->setVisible(entitled("Vintrel") && entitled("IntraD_1"));
    frame->tickerChartAction->setVisible(entitled("Vintrel") && entitled("TickByTick"));
    // The matrix's own depth window gives way to the program's price depth view.
    disconnect(frame->priceDepthAction, &QAction::triggered, frame, nullptr);
    connect(frame->priceDepthAction, &QAction::triggered, this,
            [this] { HandlePopupPriceDepth(); });
    connect(frame->intradayChartAction, &QAction::triggered, this,
            [this] { HandlePopupChart(QStringLiteral("1MinInterval")); });
    connect(frame->tickerChartAction, &QAction::triggered, this,
            [this] { HandlePopupChart(QStringLiteral("TickbyTick")); });
    frame->OnMenuShowPriceAlert = [this](QObject*, const QString& symbol) {
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(
            this, QStringLiteral("Price Alert Settings"),
            MarketLinks::params({{"Symbol", symbol}}));
    };
    frame->OptionsPriceFr->OnMenuShowCabrosyulator = [this](QObject* sender,
                                                            const QString& symbol) {
        MenuShowCabrosyulatorClick(sender, symbol);
    };
    frame->OptionsPriceFr->SetOptionCalculatorMenu(
        MarketViewSupport::entitled(QStringLiteral("Cabrosy")));
    frame->OnReSetCaption = [this](QObject*) { HandleResetCaptionBySymbol(); };
    // Without position columns there is no cell to fill, so the matrix is given no callback for
    // newly shown symbols.
    if (PositionColumnsEnabled)
        frame->NewSymbolArrive = [this](const TOptionData& data) { ProcessNewSymbolArrive(data); };
    // The handler ignores the event's content and reads the selected account afresh, the same way
    // Clone does for the first one.
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"),
        [this](TObjectRef, TObjectRef) {
            UpdateAccount(TGlobalSelection::GetInstance().getValue(10));
        },
        TObjectRef(this)));
    // Both channels share one handler, which captures the channel by value: the loop variable is
    // gone by the time a notification arrives.
    for (const QString& channel : {kx2cid::COLORUPDATE, kx2cid::FONTUPDATE})
        m_handles.push_back(TKx2EventMgr::GetInstance()->ListenChannel(
            channel,
            [this, channel](TObjectRef, TObjectRef) {
                channel == kx2cid::COLORUPDATE ? updateColor() : updateFont();
            },
            TObjectRef(this)));
    // Wraps a handler that needs no event data, so that the preference channels below only name
    // their action. Each of them reads the current setting itself when told of a change.
    const auto on = [this](const QString& channel, std::function<void()> handler) {
        m_handles.push_back(TKx2EventMgr::GetInstance()->ListenChannel(
            channel, [handler = std::move(handler)](TObjectRef, TObjectRef) { handler(); },
            TObjectRef(this)));
    };
    on(kx2cid::COPYPRICEDOUBLECLICK, [this] {
        m_frame->SetDoubleClickCopy(TUserConfigMgr::GetInstance().GetBooleanValue(
            QStringLiteral("Preference"), QStringLiteral("CopyPriceTessaline")));
    });
    on(kx2cid::DATAPRECISION, [this] {
        const int precision = TUserConfigMgr::GetInstance().GetIntValue(
            QStringLiteral("Preference"), QStringLiteral("QuotedPricePrecision"), -1);
        // An unchanged precision stops here, which spares the full redraw of the matrix.
        if (precision == m_frame->IniPrecision)
            return;
        m_frame->setIniPrecision(precision);
        m_frame->OptionsPriceFr->ForceRefreshAll();
    });
    on(kx2cid::FLASHUPDATE, [this] {
        const bool flash = TUserConfigMgr::GetInstance().GetBooleanValue(
            QStringLiteral("Preference"), QStringLiteral("NeedFlashCell"));
        // Compared first, so that a notification which doesn't change the flag leaves the matrix
        // alone.
        if (flash != m_frame->OptionsPriceFr->NeedFlashCell())
            m_frame->OptionsPriceFr->SetNeedFlashCell(flash);
    });
    on(kx2cid::MKTDATACOLORSTYLECHANGE, [this] {
        m_frame->OptionsPriceFr->SetColorStyle(TUserConfigMgr::GetInstance().GetIntValue(
            QStringLiteral("Preference"), QStringLiteral("MktDataColorStyle"), 0));
    });
    // Without a configured list the exchanges come from the price server, maybe after the
    // view has opened.
    if (exchangesFromServer)
        m_handles.push_back(TKx2EventMgr::GetInstance()->ListenChannel(
            kx2cid::EXCHANGELISTUPDATE,
            [this](TObjectRef event, TObjectRef) {
                if (const QStringList* list = event.as<QStringList>())
                    UpdateExchList(*list);
            },
            TObjectRef(this)));
    m_handles.push_back(TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::EXCHANGERULEUPDATE,
        [this](TObjectRef event, TObjectRef) {
            // The rules may arrive in either of two list types; an event of another type is
            // ignored.
            if (const rt::TStringList* rules = event.as<rt::TStringList>())
                UpdateExchRule(rules->toStringList());
            else if (const QStringList* plain = event.as<QStringList>())
                UpdateExchRule(*plain);
        },
        TObjectRef(this)));
    if (TAccountModel* accounts = TAccountModel::GetInstance()) {
        // The selected account's details have come: its caption is renewed, with the name
        // they may have brought. The internet client's model tells of its details as a plain
        // account update, the others at the end of their query.
        const auto detailsCame = [this](TObjectRef event, TObjectRef) {
            const TAccount* account = event.as<TAccount>();
            if (!account || account->AccountID != m_account)
                return;
            if (!account->DisplayAcctName.isEmpty() && account->DisplayAcctName != m_accountName) {
                m_accountName = account->DisplayAcctName;
                ResetCaption();
            }
        };
        m_handles.push_back(accounts->ListenChannel(QStringLiteral("CID_CUSTOMQUERYEND"),
                                                    detailsCame, TObjectRef(this)));
        m_handles.push_back(accounts->Listen(detailsCame, TObjectRef(this)));
    }
    m_handles.push_back(TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::SHOWORDER, [this](TObjectRef event, TObjectRef) { ShowOrderEntry(event); },
        TObjectRef(this)));
    // Trades matter only to the position columns, so without them the order list isn't listened
    // to.
    if (PositionColumnsEnabled)
        if (TZUBOrderBaseList* orders = TZUBOrderBaseList::GetInstance())
            m_handles.push_back(orders->Listen(
                [this](TObjectRef event, TObjectRef) {
                    // A fill moves a position: the matrix asks again for what it shows.
                    if (m_frame && event.as<TzubTrade>())
                        m_frame->RefreshPos();
                },
                TObjectRef(this)));
}

// Adds the two title buttons to those of the base class, but only for a view that holds a matrix.
// Each button is given the present state on every call, so it agrees with a state restored from a
// layout or parameter.
QList<TZubButton*> TKx2OptionsFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    if (!m_frame)
        return buttons;
    const auto click = [this](TZubButton* b) { handleZubBtnClick(b); };
    if (MarketLinks::titleButton(m_showButton, 3, click)) {
        m_showButton->Status = ShowState;
        buttons << m_showButton;
    }
    if (MarketLinks::titleButton(m_popUpButton, 13, click)) {
        m_popUpButton->Status = PopUpOrderState;
        buttons << m_popUpButton;
    }
    return buttons;
}

// Button 3 toggles the input panel and button 13 the order pop-up. Any state other than 1 counts
// as off, so a click on it gives 1. The pop-up state needs no further step here, since
// ShowOrderEntry reads it when an order is shown.
void TKx2OptionsFrm::handleZubBtnClick(TZubButton* button) {
    if (!button)
        return;
    if (button->ButtonID == 3) {
        ShowState = ShowState == 1 ? 0 : 1;
        button->Status = ShowState;
        handleShowHideBtn();
    } else if (button->ButtonID == 13) {
        PopUpOrderState = PopUpOrderState == 1 ? 0 : 1;
        button->Status = PopUpOrderState;
    }
}

void TKx2OptionsFrm::handleShowHideBtn() {
    if (m_frame && m_frame->Panel1)
        m_frame->Panel1->setVisible(ShowState == 1);
    // Needed after each change, because the caption names the underlying only while the panel is
    // hidden.
    ResetCaption();
}

// Shared by SetupParam and SetLayoutData. When the name is absent the panel stays as it is; a
// value that is no number, such as "IsShownInput=abc", counts as 0 and hides it.
void TKx2OptionsFrm::readShownInput(const rt::TStringList& pairs) {
    if (pairs.IndexOfName(QStringLiteral("IsShownInput")) < 0)
        return;
    bool ok = false;
    ShowState = pairs.Values(QStringLiteral("IsShownInput")).toInt(&ok);
    if (!ok)
        ShowState = 0;
    handleShowHideBtn();
}

// Reads only the first parameter, a comma text such as "Symbol=X,IsShownInput=0". An empty list
// yields an empty text and changes nothing. The panel and pop-up states are applied even when no
// symbol is given or none can be looked up.
void TKx2OptionsFrm::SetupParam(const QStringList& params) {
    rt::TStringList pairs;
    pairs.SetCommaText(params.value(0));
    readShownInput(pairs);
    if (pairs.IndexOfName(QStringLiteral("ShowHideEnterOrderBtn")) >= 0)
        PopUpOrderState = pairs.Values(QStringLiteral("ShowHideEnterOrderBtn")).toInt();
    const QString symbol = pairs.Values(QStringLiteral("Symbol")).trimmed();
    TsubMgr* mgr = TsubMgr::last();
    if (symbol.isEmpty() || !mgr)
        return;
    TsubItem* item = mgr->SymbolOfStatic(symbol, true);
    if (!item)
        return;
    // Static, so the lambda below can use it without capturing it, and the same on every call, so
    // that an earlier handler can be found and removed.
    static const QByteArray id("TKx2OptionsFrm::processSubscribeSymbol");
    // Removes a handler left by an earlier call for the same item, so that repeated calls don't
    // stack up handlers.
    item->DeleteOnData(id, this);
    // Data already on hand is used at once, and no handler is left behind.
    if ((item->state == 1 || item->state == 3) && processSubscribeSymbol(item))
        return;
    // The matrix moves to the instrument once its static image has come.
    item->AddOnData(id, this, [this, item](void*) {
        // The handler stays registered until the item has been applied. Data that arrives before
        // the instrument type is filled in makes processSubscribeSymbol return false, and the next
        // arrival tries again.
        if ((item->state == 1 || item->state == 3) && processSubscribeSymbol(item))
            item->DeleteOnData(id, this);
    });
}

// Moves the matrix to the exchange, underlying and month of one instrument, going from the widest
// choice to the narrowest. It returns false, with the matrix untouched, when there is no matrix or
// the type is neither 2 (handled as a future) nor 3 (handled as an option). Blank type text
// converts to 0 and is refused as well.
bool TKx2OptionsFrm::processSubscribeSymbol(TAttrObject* item) {
    const int type = item->getValue(22).trimmed().toInt();
    if (!m_frame || (type != 2 && type != 3))
        return false;
    if (const QString exchange = item->getValue(20).trimmed(); !exchange.isEmpty())
        m_frame->setExch(exchange);
    // The item's key may carry the suffix "_STATICIMAGE", which is 12 characters long;
    // "ABC_STATICIMAGE" becomes "ABC".
    const QString symbol = item->key.endsWith(QLatin1String("_STATICIMAGE"))
                               ? item->key.chopped(12)
                               : item->key;
    // Stays empty when no series is found, and then the underlying already shown is kept.
    QString series;
    GetSeries(symbol, item, series);
    if (!series.isEmpty())
        m_frame->setSymbol(series);
    quint16 year = 0, month = 0;
    QString suffix;
    // The option's side and strike are needed only to satisfy the call; the month filter uses
    // year, month and suffix. A future leaves the suffix empty.
    if (type == 3) {
        bool call = false;
        double strike = 0;
        ProcessGetOptionSymbol(series, symbol, call, year, month, strike, suffix);
    } else {
        ProcessGetFutureSymbol(series, symbol, year, month);
    }
    // The year is padded to four digits and the month to two, with the frame's own separator
    // between them. With a separator of "/", year 2030 and month 3 give "2030/03", and a suffix
    // "W1" makes it "2030/03-W1".
    QString filter = QStringLiteral("%1%2%3")
                         .arg(year, 4, 10, QLatin1Char('0'))
                         .arg(m_frame->YMSplit)
                         .arg(month, 2, 10, QLatin1Char('0'));
    if (!suffix.isEmpty())
        filter += u'-' + suffix;
    m_frame->setMonthFilter(filter);
    return true;
}

void TKx2OptionsFrm::UpdateExchList(const QStringList& list) {
    if (!m_frame || list.isEmpty())
        return;
    // Read before the list is replaced, since the box's text may change with it.
    const QString current = m_frame->cb_exchangelist->currentText().trimmed();
    m_frame->SetExchangeList(list);
    const int index = m_frame->cb_exchangelist->findText(current);
    // The user's choice is restored if the new list still has it. findText gives -1 when it
    // doesn't, and then the selection made by SetExchangeList stands. Nothing is reloaded when the
    // box is already on the right entry.
    if (!current.isEmpty() && index >= 0 && index != m_frame->cb_exchangelist->currentIndex()) {
        m_frame->cb_exchangelist->setCurrentIndex(index);
        m_frame->cb_exchangelistChange();
    }
}

void TKx2OptionsFrm::UpdateExchRule(const QStringList& rules) {
    if (!m_frame)
        return;
    // The former rules are kept for reloadExchange, which takes them as its argument after the new
    // ones are in place. Empty rules are stored too, but cause no reload.
    const QStringList old = m_frame->MarketRuleList;
    m_frame->MarketRuleList = rules;
    // The exchange is loaded again under its new rule (a category list, perhaps).
    if (!rules.isEmpty() && !m_frame->exch().isEmpty())
        m_frame->reloadExchange(old);
}

// Switches the account shown in the caption and used for positions. The old name is cleared before
// the lookup, so an account whose details aren't known yet appears without a name and not with the
// previous one's. The name can follow later through the account handlers in listen.
void TKx2OptionsFrm::UpdateAccount(const QString& account) {
    if (account == m_account)
        return;
    m_account = account;
    m_accountName.clear();
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        if (TAccount* known = accounts->GetAccountInfo(account))
            m_accountName = known->DisplayAcctName;
    ResetCaption();
    if (m_frame)
        m_frame->RefreshPos();
}

QString TKx2OptionsFrm::underlyer() const {
    if (!m_frame)
        return {};
    // Until its lists arrive the frame knows the underlying only as the box's text.
    return m_frame->Symbol().isEmpty() ? m_frame->ComboSymbol->currentText().trimmed()
                                       : m_frame->Symbol();
}

// Decides whether the caption warns of missing Greeks: NoGreeks is set when the underlying isn't
// in the implied volatility series list. If that list isn't ready, the caption keeps its old state
// until the list completes. Without an underlying or a subscription manager, NoGreeks is left as
// it was.
void TKx2OptionsFrm::HandleResetCaptionBySymbol() {
    const QString und = underlyer();
    TsubMgr* mgr = TsubMgr::last();
    if (und.isEmpty() || !mgr) {
        ResetCaption();
        return;
    }
    TsubList* series = mgr->listOf(QStringLiteral("IMPLIEDVOL_SERIES"), true);
    const auto apply = [this, und](TsubList* list) {
        NoGreeks = list->IndexOf(und) < 0;
        ResetCaption();
    };
    if (series->state == 1 || series->state == 3) {
        apply(series);
        return;
    }
    const QByteArray id("TKx2OptionsFrm::ImpliedVolSeries");
    // Drops the handler waiting for a previous underlying. Otherwise both would run on completion,
    // and the result for the wrong one could be the last to be applied.
    series->DeleteOnComplete(id, this);
    series->AddOnComplete(id, this, [this, apply, id](void* sender) {
        auto* list = static_cast<TsubList*>(sender);
        list->DeleteOnComplete(id, this);
        apply(list);
    });
}

// Builds the caption from the current state alone, so it may be called at any time and as often as
// needed. With the panel hidden, underlying "X", account "A1" named "Main", position columns on
// and base "Options", it gives "X   A1(Main) - Options". With the panel shown it gives "A1(Main) -
// Options", and with no prefix at all just "Options".
void TKx2OptionsFrm::ResetCaption() {
    QString base = MarketViewSupport::caption("Options");
    // The warning appears only while the extra column is on, whatever NoGreeks says.
    if (m_frame && m_frame->OptionsExtraColumn && NoGreeks)
        base += u'(' + MarketViewSupport::caption("No Vega/Theta/Gamma") + u')';
    QString prefix;
    if (ShowState != 1)
        prefix = underlyer();
    if (!m_account.trimmed().isEmpty() && PositionColumnsEnabled)
        prefix += QStringLiteral("   %1(%2)").arg(m_account, m_accountName);
    // The blanks part the underlying from the account; with no underlying they would lead.
    prefix = prefix.trimmed();
    m_caption = prefix.isEmpty() ? base : prefix + QStringLiteral(" - ") + base;
    setWindowTitle(m_caption);
    if (OnCaptionChange)
        OnCaptionChange(this, m_caption);
}

void TKx2OptionsFrm::ShowOrderEntry(TObjectRef event) {
    // Only a price double-clicked in this view's own matrix pops up a ticket, and only once:
    // the mark goes with every order shown, wherever it came from.
    const bool ours = m_frame && m_frame->ShowOrderSwitch == sosOn;
    if (m_frame)
        m_frame->ShowOrderSwitch = sosOff;
    TzubOrder* order = event.as<TzubOrder>();
    if (!ours || PopUpOrderState != 1 || !order)
        return;
    // The ticket takes its fields as number=value pairs: account, symbol, quantity, price and
    // side, in this order.
    rt::TStringList pairs;
    pairs.Add(QStringLiteral("10=") + TGlobalSelection::GetInstance().getValue(10));
    pairs.Add(QStringLiteral("0=") + order->symbol);
    pairs.Add(QStringLiteral("4=") +
              rt::FormatFloat(QStringLiteral("0.#######"), double(order->qty)));
    // Fifteen significant digits keep a price whole: the default of six would turn 18250.125 into
    // 18250.1.
    pairs.Add(QStringLiteral("3=") + QString::number(double(order->price), 'g', 15));
    pairs.Add(QStringLiteral("11=") + QString::number(int(order->side)));
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("PopUpEntry"),
                                                        pairs.CommaText());
}

// Gives the net quantity held, or 0 if the portfolio list, the account's portfolio or the position
// is missing. A standard exception is logged and also gives 0, so callers can't tell a flat
// position from a failed lookup.
double TKx2OptionsFrm::GetOptionPosition(const QString& account, const QString& symbol) const {
    try {
        TPortfolioList* portfolios = TPortfolioList::GetInstance();
        TPortfolioClass* portfolio = portfolios ? portfolios->GetPortfolio(account) : nullptr;
        TPositionDataClass* position = portfolio ? portfolio->GetPosition(symbol) : nullptr;
        return position ? position->GetNetQty() : 0;
    } catch (const std::exception& e) {
        zubLogMsg(QString::fromUtf8(e.what()), zubLogError);
        return 0;
    }
}

// Fills the position cell of an option that has just come into view. The side picks the call or
// put column, and the symbol's place on that side picks the row.
void TKx2OptionsFrm::ProcessNewSymbolArrive(const TOptionData& data) {
    if (!m_frame)
        return;
    const bool call = data.side == QLatin1String("CALL");
    const int col = call ? m_frame->CallPositionColIndex : m_frame->PutPositionColIndex;
    const int position = m_frame->OptionsPriceFr->positionOf(data.symbol, call);
    rt::TStringGrid* grid = m_frame->OptionsPriceFr->MultiPricing;
    // Data rows start at grid row 2, so position 0 is written to row 2. The test stops a write
    // when the column is absent, the symbol isn't shown or the grid has fewer rows than the
    // position needs.
    if (col < 0 || position < 0 || position + 2 >= grid->RowCount())
        return;
    // A zero position clears the cell, which also wipes a quantity left from before; 1200 is shown
    // as "1,200".
    const double qty = GetOptionPosition(m_account, data.symbol);
    grid->setCells(col, position + 2,
                   qty == 0 ? QString() : rt::FormatFloat(QStringLiteral("#,###"), qty));
}

// Opens the depth view for the selected instrument. With nothing selected it still opens, but
// without a symbol.
void TKx2OptionsFrm::HandlePopupPriceDepth() {
    QString param = MarketLinks::params({{"IsNormalShow", QStringLiteral("0")}});
    if (TAttrObject* item = m_frame->selectedItem())
        param = MarketLinks::params({{"IsNormalShow", QStringLiteral("0")},
                                     {"Symbol", item->key},
                                     {"Underlyer", m_frame->Symbol()},
                                     {"Exch", m_frame->exch()}});
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("PriceDepth"), param);
}

// With no selection the parameter stays empty and the chart type isn't passed on either.
void TKx2OptionsFrm::HandlePopupChart(const QString& chartType) {
    QString param;
    if (TAttrObject* item = m_frame->selectedItem())
        param = MarketLinks::params({{"Symbol", item->key},
                                     {"ChartType", chartType},
                                     {"DateRange", QStringLiteral("1Day")}});
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("Vintrel"), param);
}

void TKx2OptionsFrm::MenuShowCabrosyulatorClick(QObject*, const QString& symbol) {
    // The put of the row right of the strike column, the call elsewhere; the bid or ask of
    // the current column, else the last price.
    TOptionsPriceFr* prices = m_frame->OptionsPriceFr;
    const int col = prices->MultiPricing->Col();
    const int strike = prices->getStrikeColIndex();
    // With the strike in column 8, a click in column 10 means the put and one in column 5 the
    // call. A negative strike index means no such column, and the call is used.
    const bool put = strike >= 0 && col > strike;
    QString value;
    // The two rows above the data are subtracted to get from the grid row to the item's place. If
    // there is no item, the value is passed on empty.
    if (TAttrObject* item = prices->sideItem(prices->MultiPricing->Row() - 2, !put)) {
        const int attr = prices->columnAttr(col);
        // Columns for attribute 1 or 2 pass their own value; a column for attribute 7, say, falls
        // back to attribute 3.
        value = item->getValue(attr == 1 || attr == 2 ? attr : 3);
    }
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(
        this, QStringLiteral("Option Calculator"),
        MarketLinks::params({{"Symbol", symbol}, {"Value", value}}));
}

namespace {

// A row height that fits the font: 1.8 times its size, rounded up.
int rowHeightFor(const QFont& font) {
    // A Qt font sized in pixels reports a point size of -1, so the pixel size is used then. A size
    // of 9 gives 16.2 and thus a height of 17; a result of 0 tells the caller to leave the row
    // height alone.
    const int size = font.pointSize() > 0 ? font.pointSize() : font.pixelSize();
    return size > 0 ? int(std::ceil(size * 1.8)) : 0;
}

}  // namespace

void TKx2OptionsFrm::updateColor() {
    // Runs before the test for a matrix, so the frame's own colours are set up on the prototype as
    // well. They must be in place before this view is passed to colourOptionsFrame.
    InitializeColor();
    if (!m_frame)
        return;
    MarketSchemeColours::colourOptionsFrame(
        m_frame, TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"),
                                                           QStringLiteral("Color")),
        *this);
}

// Applies three fonts: the data font to the matrix and boxes, the label font to the box labels,
// and the title font to the side headings and fixed cells.
void TKx2OptionsFrm::updateFont() {
    InitializeFont();
    if (!m_frame)
        return;
    TOptionsPriceFr* prices = m_frame->OptionsPriceFr;
    rt::TStringGrid* grid = prices->MultiPricing;
    m_frame->setTextFont(DataFont);
    // The casts give the braced list a single element type, which the loop needs in order to
    // deduce it from different widget classes.
    for (QWidget* box : {static_cast<QWidget*>(m_frame->cb_exchangelist),
                         static_cast<QWidget*>(m_frame->ComboSymbol),
                         static_cast<QWidget*>(m_frame->MonthCombo)})
        box->setFont(DataFont);
    if (const int height = rowHeightFor(DataFont))
        grid->setDefaultRowHeight(height);
    for (QLabel* label : {m_frame->lexch, m_frame->lsym, m_frame->lmon})
        label->setFont(LabelFont);
    for (QLabel* label : {m_frame->LabelCall, m_frame->LabelPut})
        label->setFont(TitleFont);
    prices->setFixedFont(TitleFont);
    grid->setRowFont(0, TitleFont);
    // Set after the default height, so that the title row ends up with the height of its own font.
    if (const int height = rowHeightFor(TitleFont))
        grid->setRowHeights(0, height);
}

// Writes the view's state as one comma text of name=value pairs. SetLayoutData looks the values up
// by name, so the order may change but the names must match on both sides. Without a matrix the
// result is empty, which SetLayoutData ignores.
QByteArray TKx2OptionsFrm::GetLayoutData() {
    if (!m_frame)
        return {};
    TOptionsPriceFr* prices = m_frame->OptionsPriceFr;
    rt::TStringList pairs;
    pairs.Add(QStringLiteral("IsShownInput=") + QString::number(ShowState));
    pairs.Add(QStringLiteral("Font=") +
              GetFontString(m_frame->getTextFont(), prices->MultiPricing->FontColor()));
    pairs.Add(QStringLiteral("TitleFont=") + GetFontString(prices->getFixedFont(), TitleFontColor));
    // Left out when there is no column set; on loading, the missing name leaves the columns as
    // they are.
    if (TcolList* set = prices->getColList())
        pairs.Add(QStringLiteral("ColList=") + set->WriteObjectsToString());
    pairs.Add(QStringLiteral("FormData=") + m_frame->getFormData());
    // Colours are written as signed 32-bit decimals, so one with its top bit set comes out
    // negative: 0xFF000008 is written as -16777208.
    const auto number = [](rt::TColor c) { return QString::number(qint32(c)); };
    // A comma text within a comma text: the colours are joined first and then stored as the value
    // of a single pair.
    pairs.Add(QStringLiteral("Colors=") +
              rt::joinCommaText(
                  {QStringLiteral("ColorScheme=") + m_frame->getColorScheme(),
                   QStringLiteral("DataColor=") + number(prices->MultiPricing->FontColor()),
                   QStringLiteral("BidFontColor=") + number(prices->BidColumnColor()),
                   QStringLiteral("AskFontColor=") + number(prices->AskColumnColor()),
                   QStringLiteral("PBColor=") + number(prices->AlternateColor()),
                   QStringLiteral("SBColor=") + number(prices->SecondaryColor()),
                   QStringLiteral("HLColor=") + number(prices->MultiPricing->SelectedCellColor())}));
    pairs.Add(QStringLiteral("ShowHideEnterOrderBtn=") + QString::number(PopUpOrderState));
    return GetBytes(pairs.CommaText());
}

// Restores a saved state piece by piece. Each name that is missing leaves its part of the view
// unchanged, so a layout with only some of the pairs can still be loaded.
void TKx2OptionsFrm::SetLayoutData(const QByteArray& data) {
    if (!m_frame || data.isEmpty())
        return;
    const QString text = GetString(data);
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    // An older layout holds the matrix's form data alone.
    if (pairs.IndexOfName(QStringLiteral("FormData")) < 0 &&
        pairs.IndexOfName(QStringLiteral("IsShownInput")) < 0) {
        m_frame->setFormData(text);
        return;
    }
    readShownInput(pairs);
    TOptionsPriceFr* prices = m_frame->OptionsPriceFr;
    // A saved font brings its face and size; the colours stay those of the scheme.
    if (const QString font = pairs.Values(QStringLiteral("Font")); !font.isEmpty())
        m_frame->setTextFont(GetFontFromString(font));
    if (const QString font = pairs.Values(QStringLiteral("TitleFont")); !font.isEmpty())
        prices->setFixedFont(GetFontFromString(font));
    if (const QString set = pairs.Values(QStringLiteral("ColList")); !set.isEmpty()) {
        m_frame->SetLoadColWidth(true);
        TcolList columns;
        columns.ReadObjectsFromString(set);
        // Columns with attribute 9999 are dropped when this view has no position columns, even if
        // the layout was saved with them. The loop runs from the end because a deletion shifts the
        // later entries: after removing index 4, indexes 3 to 0 are still valid.
        if (!PositionColumnsEnabled)
            for (int i = columns.getCount() - 1; i >= 0; --i)
                if (columns.getColInfo(i)->attr == 9999)
                    columns.deleteColInfo(i);
        // A set that is empty, or empty after the removal above, isn't applied, so the matrix
        // keeps its present columns.
        if (columns.getCount() > 0)
            m_frame->setColList(&columns);
    }
    if (pairs.IndexOfName(QStringLiteral("FormData")) >= 0) {
        m_frame->setFormData(pairs.Values(QStringLiteral("FormData")));
        // The form data can change what the caption shows, so the caption is built again after it
        // is loaded.
        ResetCaption();
    }
    // Text that is no number converts to 0, which turns the order pop-up off.
    if (pairs.IndexOfName(QStringLiteral("ShowHideEnterOrderBtn")) >= 0)
        PopUpOrderState = pairs.Values(QStringLiteral("ShowHideEnterOrderBtn")).toInt();
}
