/*
 * Declares the hub through which parts of the application tell each other about changes, with its
 * channel names and the record some events carry. A sender calls a dispatch method on the shared
 * instance, which picks the channel and fires through the TChangeNotifier base; a listener uses
 * the same kx2cid constant. Clicks on price cells come in through the record services and leave as
 * order events, shaped by the copy style and exchange lists the hub caches. What an event carries
 * depends on its channel, so a change of payload has to be made in the sender and in every
 * listener together.
 */
#pragma once

#include "ChangeNotifier.h"

#include <QString>
#include <QStringList>

// Used here only through pointers, so declaring the names is enough and the header need not
// include their definitions.
class TAttrObject;
class TzubOrder;

// The small event record several hub channels carry. The sender makes it and frees it
// when the fire call returns; listeners copy what they need.
struct TDispatchItem {
    // The meaning depends on the channel: the order number for the alert channels fed with an
    // order, the page address for ORDEREVENTHISTORY.
    QString text;
    quint16 shortValue = 0;
    // For ADDORDAFTERCALCRESULT it also acts as a gate: a record with 0 here is not sent on.
    int value = 0;
    // What the event is about, such as the order or the view.
    TObjectRef object;
};

// Channel names of the application event hub.
namespace kx2cid {
// Being inline, each name is one object across the whole program, so DispatchAlertOrder can hold a
// pointer to it. The text is what tells channels apart, so two constants must not share one.
inline const QString ACCTENCODINGUPDATE = QStringLiteral("CID_ACCTENCODINGUPDATE");
inline const QString ACCTINFOSTYLE = QStringLiteral("CID_ACCTINFOSTYLE");
inline const QString ACCTMODELREFRESH = QStringLiteral("CID_ACCTMODELREFRESH");
inline const QString ACCTPREFERENCE = QStringLiteral("CID_ACCTPREFERENCE");
inline const QString ADDORDAFTERCALCRESULT = QStringLiteral("CID_ADDORDAFTERCALCRESULT");
// The add and remove channels come in pairs served by one dispatch method each, whose bool
// argument picks between them.
inline const QString ADDALERTHANDLE = QStringLiteral("CID_ADDALERTHANDLE");
inline const QString REMOVEALERTHANDLE = QStringLiteral("CID_REMOVEALERTHANDLE");
inline const QString ADDERRORALERTHANDLE = QStringLiteral("CID_ADDERRORALERTHANDLE");
inline const QString REMOVEERRORALERTHANDLE = QStringLiteral("CID_REMOVEERRORALERTHANDLE");
inline const QString EXCHANGELISTUPDATE = QStringLiteral("CID_EXCHANGELISTUPDATE");
inline const QString EXCHANGERULEUPDATE = QStringLiteral("CID_EXCHANGERULEUPDATE");
// Carries a TDispatchItem, while INACALERTORDER carries the object handed to the dispatcher, so a
// listener to both has to read them differently.
inline const QString ERRORALERTORDER = QStringLiteral("CID_ERRORALERTORDER");
inline const QString INACALERTORDER = QStringLiteral("CID_INACALERTORDER");
// This channel and the four after it carry a TDispatchItem holding the order, its number and the
// caller's value.
inline const QString FIXALERTORDER = QStringLiteral("CID_FIXALERTORDER");
inline const QString SALESALERTORDER = QStringLiteral("CID_SALESALERTORDER");
inline const QString ALLOCATEALERTORDER = QStringLiteral("CID_ALLOCATEALERTORDER");
inline const QString COMBINEALERTORDER = QStringLiteral("CID_COMBINEALERTORDER");
inline const QString MANUALTRADEALERT = QStringLiteral("CID_MANUALTRADEALERT");
inline const QString CLOSEPOSMODEL = QStringLiteral("CID_CLOSEPOSMODEL");
inline const QString COLORUPDATE = QStringLiteral("CID_COLORUPDATE");
inline const QString ADDCOMBINEALERTHANDLE = QStringLiteral("CID_ADDCOMBINEALERTHANDLE");
inline const QString REMOVECOMBINEALERTHANDLE = QStringLiteral("CID_REMOVECOMBINEALERTHANDLE");
// On a single click in a price view, the order arrives with its side in copyFlags and its side
// field not set by the click.
inline const QString COPYORDER = QStringLiteral("CID_COPYORDER");
inline const QString ADDALLOCATEALERTHANDLE = QStringLiteral("CID_ADDALLOCATEALERTHANDLE");
inline const QString REMOVEALLOCATEALERTHANDLE = QStringLiteral("CID_REMOVEALLOCATEALERTHANDLE");
inline const QString APPLYACCTGROUP = QStringLiteral("CID_APPLYACCTGROUP");
inline const QString FLASHUPDATE = QStringLiteral("CID_FLASHUPDATE");
inline const QString FONTUPDATE = QStringLiteral("CID_FONTUPDATE");
inline const QString FULLSCREENREQUEST = QStringLiteral("CID_FULLSCREENREQUEST");
inline const QString RESTORESCREENREQUEST = QStringLiteral("CID_RESTORESCREENREQUEST");
inline const QString LANGUPDATE = QStringLiteral("CID_LANGUPDATE");
inline const QString FMSMANUALCXL = QStringLiteral("CID_FMSMANUALCXL");
// The spelling is part of the name; a listener that types the text instead of using the constant
// must match it letter for letter.
inline const QString ADDMANUALTRADELAERTFORM = QStringLiteral("CID_ADDMANUALTRADELAERTFORM");
inline const QString REMOVEMANUALTRADELAERTFORM = QStringLiteral("CID_REMOVEMANUALTRADELAERTFORM");
inline const QString MESSAGEPOPUPPREF = QStringLiteral("CID_MESSAGEPOPUPPREF");
inline const QString MKTDATACOLORSTYLECHANGE = QStringLiteral("CID_MKTDATACOLORSTYLECHANGE");
// The text has no CID_ prefix, unlike the other channels, which matters to code that builds or
// compares channel names by hand.
inline const QString MKTQTYGRPBTN = QStringLiteral("MKTQTYGRPBTN");
inline const QString NEWACCOUNTOPEN = QStringLiteral("CID_NEWACCOUNTOPEN");
inline const QString NOEXISTACCT = QStringLiteral("CID_NOEXISTACCT");
inline const QString UPDATESHORTCUTKEY = QStringLiteral("CID_UPDATESHORTCUTKEY");
inline const QString UPDATESYMBOL = QStringLiteral("CID_UPDATESYMBOL");
inline const QString ENTRIYSYMBOLCHANGE = QStringLiteral("CID_ENTRIYSYMBOLCHANGE");
inline const QString LMEPOSPRFUPDATE = QStringLiteral("CID_LMEPOSPRFUPDATE");
inline const QString SIMULATIONORDER = QStringLiteral("CID_SIMULATIONORDER");
inline const QString PLCOSTUPDATE = QStringLiteral("CID_PLCOSTUPDATE");
inline const QString PRESYMBOLUPDATE = QStringLiteral("CID_PRESYMBOLUPDATE");
inline const QString PRODUCTLOANCAPUPDATE = QStringLiteral("CID_PRODUCTLOANCAPUPDATE");
inline const QString PRODUCTMARGINRATIOUPDATE = QStringLiteral("CID_PRODUCTMARGINRATIOUPDATE");
inline const QString QTYSIZEUPDATE = QStringLiteral("CID_QTYSIZEUPDATE");
inline const QString REPLYBROADCASTMSG = QStringLiteral("CID_REPLYBROADCASTMSG");
inline const QString REVERSEOREPLACE = QStringLiteral("CID_REVERSEOREPLACE");
inline const QString SAVEPRESYMBOL = QStringLiteral("CID_SAVEPRESYMBOL");
inline const QString SENDBROADCASTMSG = QStringLiteral("CID_SENDBROADCASTMSG");
inline const QString SERVERSTATE = QStringLiteral("CID_SERVERSTATE");
inline const QString HEARTBEATMON = QStringLiteral("CID_HEARTBEATMON");
inline const QString HOTLISTCHANGED = QStringLiteral("CID_HOTLISTCHANGED");
inline const QString SHOWCASHCLIENTINMCW = QStringLiteral("CID_SHOWCASHCLIENTINMCW");
inline const QString MMSHOWALLMCRECORD = QStringLiteral("CID_MMSHOWALLMCRECORD");
// Fired with the side filled in when a price cell is double-clicked; the side is -1 for a cell
// that belongs to neither side.
inline const QString SHOWORDER = QStringLiteral("CID_SHOWORDER");
inline const QString SOUNDUPDATE = QStringLiteral("CID_SOUNDUPDATE");
inline const QString SPECIALBROKERID = QStringLiteral("CID_SPECIALBROKERID");
inline const QString SWITCHSERVERUPDATE = QStringLiteral("CID_SWITCHSERVERUPDATE");
inline const QString OBCOPYACCTTOPV = QStringLiteral("CID_OBCOPYACCTTOPV");
inline const QString SYMBOLMODIFYORDERCMD = QStringLiteral("CID_SYMBOLMODIFYORDERCMD");
inline const QString COPYPRICEDOUBLECLICK = QStringLiteral("CID_COPYPRICEDOUBLECLICK");
inline const QString DATAPRECISION = QStringLiteral("CID_DATAPRECISION");
// Follows COPYORDER or SHOWORDER after each handled click, so a listener to this channel as well
// as one of those hears the same click twice.
inline const QString LIBCOPYSYMBOL = QStringLiteral("CID_LIBCOPYSYMBOL");
inline const QString OBAUTOFILTERPREF = QStringLiteral("CID_OBAUTOFILTERPREF");
inline const QString AUTOFILTERVALUEUPDATE = QStringLiteral("CID_AUTOFILTERVALUEUPDATE");
inline const QString OBCHILDORDPREF = QStringLiteral("CID_OBCHILDORDPREF");
inline const QString OBCOMMPREF = QStringLiteral("CID_OBCOMMPREF");
inline const QString FORMSHOWN = QStringLiteral("CID_FORMSHOWN");
inline const QString ORDEREVENTHISTORY = QStringLiteral("CID_ORDEREVENTHISTORY");
inline const QString ORDERENTRYPREF = QStringLiteral("CID_ORDERENTRYPREF");
inline const QString OTHERSETTINGUPDATE = QStringLiteral("CID_OTHERSETTINGUPDATE");
// Listened to, never fired.
inline const QString RESETLAYOUT = QStringLiteral("CID_RESETLAYOUT");
inline const QString COPYACCOUNT = QStringLiteral("CID_COPYACCOUNT");
}  // namespace kx2cid

// The process-wide application event hub: application-wide happenings on named channels,
// one dispatch operation per channel so that senders never spell a channel name. It also
// turns a click on a quote cell into an order that the tickets pick up.
class TKx2EventMgr : public TChangeNotifier {
public:
    // Public because GetInstance builds the hub through std::make_unique. A hub made directly is a
    // separate one: it gets selections of its own, but events sent through GetInstance do not
    // reach its listeners.
    TKx2EventMgr();
    ~TKx2EventMgr() override;

    // Builds the hub on the first call and returns the same one until ResetInstance. The hub keeps
    // ownership of itself in a static slot, so callers must not delete the pointer.
    static TKx2EventMgr* GetInstance();
    // Drops the hub so the next GetInstance builds it afresh (tests).
    static void ResetInstance();

    // Caches the copy style from the preference. Clicks use the cached value, so this has to run
    // after the preference changes.
    void HandleCopyPriceStyleUpdate();
    // Reads the copy style and both exchange lists again; SEHK is then always in the first list
    // and HKFE in the second.
    void InitializeSetting();
    // Listens to the attribute selection of the record services installed now (made again
    // when the program installs its own after the hub was made).
    void BindSelection();
    // 0 takes the clicked cell's own quantity, 1 takes attribute 24, 2 gives 0 and 3 adds up the
    // queue as far as the clicked level.
    int CopyPriceStyle() const { return m_copyPriceStyle; }
    // Returns a reference into the hub, so it follows later setting changes and ends with the hub;
    // copy the list to keep it.
    const QStringList& SpreadPricedExchanges() const { return m_spreadPriced; }
    const QStringList& FieldPricedExchanges() const { return m_fieldPriced; }

    // Side of a price-view cell: 1 bid side, 0 ask side, -1 neither; used as the order
    // side, so a click on the bid gives a sell.
    static int getOrderType(int attrId);
    // Does nothing when the item or order is null or the item has no key. The order should start
    // with sensible defaults, as fields the cell cannot supply stay untouched.
    void GetCopyOrderInfo(const TAttrObject* item, int attrId, TzubOrder* order) const;
    // Depends on the cached style as well as the cell: for 16 it gives attribute 16 in styles 0
    // and 3, attribute 24 in style 1 and 0 in style 2.
    int getOrderQty(const TAttrObject* item, int attrId) const;
    // Called for each selection the record services report. It also sets the global selection to
    // the item's key before any event goes out, so listeners run with the new selection in place.
    void HandleLibCopyPrice(const TAttrObject* item, int attrId, bool dblClick);

    // Without a default the caller has to name the object the event is about; methods that default
    // to null announce a change which needs no object.
    void DispatchAcctEncodingUpdate(TObjectRef account);
    void DispatchAcctInfoStyleUpdate(TObjectRef object = nullptr);
    void DispatchAcctModelReloadData(TObjectRef object = nullptr);
    void DispatchAcctPreferenceUpdate(TObjectRef object = nullptr);
    void DispatchAddOrderAfterCalcResult(TObjectRef item);
    // Pass true for remove to fire the removal channel and false to fire the adding one, with the
    // same object on both.
    void DispatchAlertFormHandle(TObjectRef frame, bool remove);
    void DispatchErrorAlertFormHandle(TObjectRef view, bool remove);
    void DispatchExchangeListUpdate(TObjectRef list);
    void DispatchExchangeRuleUpdate(TObjectRef list);
    void DispatchAlertOrder(TObjectRef object, const QString& kind, TDispatchItem* item);
    // Builds the record itself, so the caller passes only the order and a number; a null order or
    // unknown kind is dropped silently. The overload above covers the two kinds this one does not
    // know.
    void DispatchAlertOrder(TzubOrder* order, const QString& kind, int value);
    void DispatchClosePosModelUpdate(TObjectRef object = nullptr);
    void DispatchColorUpdate(TObjectRef object = nullptr);
    void DispatchCombineAlertFormHandle(TObjectRef frame, bool remove);
    // False means the order was null and nothing was fired.
    bool DispatchCopyOrder(TObjectRef sender, TzubOrder* order);
    void DispatchAllocateAlertFormHandle(TObjectRef frame, bool remove);
    void DispatchApplyNewAcctGroup(TObjectRef object = nullptr);
    void DispatchFlashUpdate(TObjectRef object = nullptr);
    void DispatchFontUpdate(TObjectRef object = nullptr);
    void DispatchFullScreen(TObjectRef frame);
    void DispatchRestoreScreen(TObjectRef frame);
    void DispatchlangUpdate(TObjectRef object = nullptr);
    void DispatchManualCxl(TObjectRef exchOrder);
    void DispatchManualTradeAlertFormHandle(TObjectRef form, bool remove);
    void DispatchMessagePopupPrefUpdate(TObjectRef object = nullptr);
    void DispatchMktDataColorStyleUpdate(TObjectRef object = nullptr);
    void DispatchMktQtyGrpBtnUpdate(TObjectRef object = nullptr);
    void DispatchNewAccountOpen(TObjectRef record);
    void DispatchNoExistAcct(TObjectRef record);
    void DispatchUpdateShortCutKey(TObjectRef item);
    void DispatchUpdateSymbol(TObjectRef item);
    void DispathEntrySymbolChange(TObjectRef order);
    void DispathLMEPosPrfUpdate(TObjectRef object = nullptr);
    void DispathSimulationOrder(TObjectRef list);
    void DispatchPLCostUpdate(TObjectRef object = nullptr);
    void DispatchPreSymbolItem(TObjectRef order);
    void DispatchProductLoanCapUpdate(TObjectRef product);
    void DispatchProductMarginRatioUpdate(TObjectRef object = nullptr);
    void DispatchQtySizeUpdate(TObjectRef object = nullptr);
    void DispatchReplyBroadcastMsg(TObjectRef alert);
    bool DispatchReverseOReplaceOrd(TObjectRef sender, TObjectRef object);
    void DispatchSavePreSymbolItem(TObjectRef order);
    void DispatchSendBroadcastMsg(TObjectRef messages);
    void DispatchServerStateUpdate(TObjectRef item);
    void DispatchHeartbeatUpdate(TObjectRef item);
    void DispatchHotListChanged(TObjectRef view);
    void DispatchShowCashClienInMCWUpdate(TObjectRef object = nullptr);
    void DispatchShowAllMCRecordInMMUpdate(TObjectRef object = nullptr);
    bool DispatchShowOrder(TObjectRef sender, TzubOrder* order);
    void DispatchSoundUpdate(TObjectRef object = nullptr);
    void DispatchSpecialBrokerIDUpdate(TObjectRef object = nullptr);
    // The price server callback calls this with no argument, so listeners must cope with a null
    // object.
    void DispatchSwitchServerUpdate(TObjectRef object = nullptr);
    void DispatchAcctUpdateToPV(TObjectRef list);
    void DispatchSymbolModifyOrderCmd(TObjectRef order);
    void DispatchCopyPriceDoubleClickUpdate(TObjectRef object = nullptr);
    void DispatchDataPrecisionUpdate(TObjectRef object = nullptr);
    void DispatchOBAutoFilterUpdate(TObjectRef object = nullptr);
    void DisPatchAutoFilterValueUpdate(TObjectRef object = nullptr);
    void DispatchOBChildOrdPreUpdate(TObjectRef object = nullptr);
    void DispatchOBCommPrefUpdate(TObjectRef object = nullptr);
    void DispatchOnFormShown(TObjectRef form);
    // The view and the address of the order's event history page.
    void DispatchOnOrderEventHistory(TObjectRef view, const QString& address);
    void DispatchOrderEntryPrefUpdate(TObjectRef object = nullptr);
    void DispatchOtherSettingUpdate(TObjectRef object = nullptr);

private:
    // Holds 0 to 3, set from the first letter of the preference; 0 also stands for an empty or
    // unknown one.
    int m_copyPriceStyle = 0;
    // Exchanges whose depth prices are worked out by stepping ticks from the best price; checked
    // before the list below, so it wins when both name an exchange.
    QStringList m_spreadPriced;
    // Exchanges whose depth prices are read from their own attributes.
    QStringList m_fieldPriced;
};
