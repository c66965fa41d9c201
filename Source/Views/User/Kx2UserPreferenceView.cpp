/*
 * Builds the user preference dialog, fills it from the settings store and writes the edits back
 * when Confirm is pressed. CreateView builds the tabs, loads them, trims the confirmation list to
 * the user's rights and only then binds the change events to the event hub. Edits stay in the
 * dialog until SaveAllPages stores them page by page and fires the change events. Tables of keys
 * and widget names drive building, loading and saving, so their rows must agree. A few values,
 * such as the bond price choices, outlive the dialog and last for the program run.
 */
#include "Kx2UserPreferenceView.h"

#include "rtLanguageModule.h"
#include "AlertForm.h"
#include "FormChild.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "CurrencyProcessor.h"
#include "Kx2ColorManager.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2PreferenceLists.h"
#include "Kx2UserPreferenceShared.h"
#include "Kx2PreferenceWidgets.h"
#include "SoundAlert.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "zubLog.h"

#include "rtFileDialog.h"
#include "rtStringList.h"
#include "rtStringGrid.h"
#include "rtSysUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace userpref {

// The bond price style and denominator chosen in this program run: -2 not yet read from the
// store, -1 switched off, otherwise the chosen list item. The bond keys only take effect at the
// next start, so later dialogs of the run show these instead of the stored keys.
int bondStyleIndex = -2;
int bondDenominatorIndex = -2;
// Defined beside the Others page, which reads and updates it; declared here so that ResetRunValues
// can put it back to unknown together with the bond values.
extern int optOutState;

TUserConfigMgr& store() {
    return TUserConfigMgr::GetInstance();
}

QString pref(const QString& key) {
    return store().GetStrValue(kPreference, key);
}

// Without a session the answer is false, so controls that need a right are treated as not
// permitted. Code that tests for the absence of a right gets the opposite effect: GetIsVisible
// answers true when nobody is logged in.
bool entitled(const QString& code) {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(code);
}

// The pages test for two values. Mode 1 allows the external colours and the trade-notification
// opt-out and rules out the margin call window options; mode 0 hides the risk disclosure box and
// is needed for the new request sound.
int connectionMode() {
    return TKx2ApplicationProfile::GetInstance().Mode;
}

// The event members stay empty until BindEventsToHub fills them, and calling an empty
// std::function throws std::bad_function_call. Going through here lets the save code announce a
// change without caring whether a listener is bound.
void fire(const std::function<void()>& event) {
    if (event)
        event();
}

bool ySwitch(const QString& key) {
    return store().GetStrValue(kClientApp, key).startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

// An empty value has no first character to match, so a switch that is not set reads as on here and
// as off in ySwitch. Choosing between the two functions therefore chooses the default of the
// switch.
bool nSwitch(const QString& key) {
    return !store().GetStrValue(kClientApp, key).startsWith(QLatin1Char('N'), Qt::CaseInsensitive);
}

// The key names the colour inside a scheme's section of the store and is also the key into
// m_colorButtons. The button text becomes the widget's object name, and "lbl" in front of it names
// the label, which is how layoutColorRows finds the two again.
struct ColorRow {
    const char* key;
    const char* button;
    const char* label;
};

// The colour buttons of the page, in the order the page shows and loads them.
const ColorRow kColorRows[] = {
    {"coSelectedBground", "cbtnHLColor", "Highlight Color"},
    {"coAlerterBground", "cbtnPBColor", "Primary Background Color"},
    {"coBuyColorBground", "cbtnBidColor", "Bid Background Color"},
    {"coSellColorBground", "cbtnAskColor", "Ask Background Color"},
    {"coBuyColorFground", "cbtnBidFontColor", "Bid Font Color"},
    {"coSellColorFground", "cbtnAskFontColor", "Ask Font Color"},
    {"DataColor", "cbtnDataColor", "Data Color"},
    {"OEColor", "cbtnOEColor", "Enter Order Color"},
    {"SBColor", "cbtnSBColor", "Secondary Background Color"},
    {"FEColor", "cbtnFEColor", "Future Entry Color"},
    {"GEColor", "cbtnGEColor", "Group Order Entry Color"},
    {"FTEColor", "cbtnFTEColor", "Floating Price Order Entry Color"},
    {"OTColor", "cbtnOTColor", "Generic Order Ticket Color"},
    {"GLBEColor", "cbtnGOEColor", "Global Order Entry Color"},
    {"coUpColor", "bUpColor", "Up Color"},
    {"coDownColor", "bDownColor", "Down Color"},
    {"coEqualColor", "bEqualColor", "Equal Color"},
    {"coSelectedFground", "cbtnHLFColor", "Highlight Font Color"},
    {"coActiveCaptionFontColor", "cbtnHLCFColor", "Highlight Caption Font Color"},
    {"coExternalColor", "bExternalColor", "External Data Color"},
    {"coMixedColor", "bMixedColor", "Mixed Data Color"},
    {"coStatusOrdPend", "btnPendOrderColor", "Pend Order Font Color"},
    {"coStatusOrdQueu", "btnQueuOrderColor", "Queu Order Font Color"},
    {"coStatusOrdCanc", "btnCancOrderColor", "Cance Order Font Color"},
    {"coStatusOrdComp", "btnCompOrderColor", "Comp Order Font Color"},
    {"coStatusOrdRejc", "btnRejeOrderColor", "Reje Order Font Color"},
    {"coStatusOrdConf", "btnConfOrderColor", "Conf Order Font Color"},
};

// The order the save compares and writes the colours in.
const char* const kColorSaveOrder[] = {"coSelectedBground",
                                       "coSelectedFground",
                                       "coAlerterBground",
                                       "coBuyColorBground",
                                       "coSellColorBground",
                                       "coBuyColorFground",
                                       "coSellColorFground",
                                       "DataColor",
                                       "SBColor",
                                       "OTColor",
                                       "OEColor",
                                       "FEColor",
                                       "GEColor",
                                       "FTEColor",
                                       "GLBEColor",
                                       "coUpColor",
                                       "coDownColor",
                                       "coEqualColor",
                                       "coActiveCaptionFontColor",
                                       "coExternalColor",
                                       "coMixedColor",
                                       "coStatusOrdPend",
                                       "coStatusOrdQueu",
                                       "coStatusOrdCanc",
                                       "coStatusOrdComp",
                                       "coStatusOrdRejc",
                                       "coStatusOrdConf"};

// These two colours count only while externalColorsShown is true. Layout, load, scheme change and
// save each skip them otherwise, so that a button that was never filled from the store is not
// written back to it.
bool isExternalKey(const QString& key) {
    return key == QLatin1String("coExternalColor") || key == QLatin1String("coMixedColor");
}

// The event is the key of the sound file inside a sound scheme's section and in m_soundFiles. The
// other texts are the object names and tool tips of the play and set buttons in the same row.
struct SoundRow {
    const char* event;
    const char* play;
    const char* playHint;
    const char* set;
    const char* setHint;
};

// The row number is the only link between an event, its switch in kSoundSwitches and its buttons
// in m_playButtons and m_setButtons. A row moved or inserted here must move in kSoundSwitches too,
// or a button would play the sound of another event.
const SoundRow kSoundRows[] = {
    {"OrderSentSound", "btnPlaceOrderSound", "Place Order Sound", "btnPlaceOrderSoundSet",
     "Set Place Order Sound"},
    {"CompOrderSound", "btnCompOrderSound", "Complete Order Sound", "BtnCompOrderSoundSet",
     "Set Complete Order Sound"},
    {"InacOrderSound", "btnInacOrderSound", "Inactive Order Sound", "BtnInacOrderSoundSet",
     "Set Inactive Order Sound"},
    {"RejOrderSound", "btnRejOrderSound", "Reject Order Sound", "BtnRejOrderSoundSet",
     "Set Reject Order Sound"},
    {"TradeArriveSound", "btnCompTradeSound", "Trade Arrived Sound", "BtnCompTradeSoundSet",
     "Set Trade Arrived Sound"},
    {"ManTradeArriveSound", "btnCompManTradeSound", "Manual Trade Sound", "BtnCompManTradeSoundSet",
     "Set Manual Trade Sound"},
    {"NewRequestSound", "btnNewRequestSound", "Enable new request sound", "BtnNewRequestSoundSet",
     "Set new request sound"},
    {"PartOrderSound", "btnPartialFillOrderSound", "Partial fill order sound",
     "BtnPartialFillOrderSoundSet", "Set partial fill order sound"},
};

// The switch of each sound row above, in the same order.
struct SwitchRow {
    // The flag's key in the Preference section. In the last two rows it has the same text as the
    // sound event, NewRequestSound and PartOrderSound; the section keeps them apart, since the
    // file name is stored under the sound scheme.
    const char* key;
    const char* box;
    const char* caption;
};

const SwitchRow kSoundSwitches[] = {
    {"PlaceOrdSound", "cbPlaceOrderSound", "Enable place order sound"},
    {"CompOrdSound", "cbCompOrderSound", "Enable complete order sound"},
    {"InacOrdSound", "cbInacOrderSound", "Enable inactive order sound"},
    {"RejOrdSound", "cbRejOrderSound", "Enable reject order sound"},
    {"CompTradeSound", "cbCompTradeSound", "Enable trade arrived sound"},
    {"CompManTradeSound", "cbCompManTradeSound", "Enable manual trade sound"},
    {"NewRequestSound", "cbNewRequestSound", "Enable new request sound"},
    {"PartOrderSound", "cbPartialFillOrderSound", "Enable partial fill order sound"},
};
// Counted from 0, so this is the seventh row of both sound tables. loadColorSoundPage hides the
// row by this number, which must follow the row if the tables are reordered.
constexpr int kNewRequestRow = 6;

// The order a sound scheme change and the save visit the events in.
const char* const kSoundEventOrder[] = {"CompOrderSound",      "InacOrderSound", "TradeArriveSound",
                                        "ManTradeArriveSound", "RejOrderSound",  "OrderSentSound",
                                        "NewRequestSound",     "PartOrderSound"};

// One box of the message popup page. The condition decides whether the box is offered to this
// user; the position in the table decides its place on the page, because the boxes are built and
// closed up in table order.
struct ConfirmRow {
    const char* box;
    const char* caption;
    std::function<bool(bool workButtonDisabled)> condition;  // empty: always listed, as formed
};

bool anyOf(std::initializer_list<const char*> codes) {
    for (const char* code : codes) {
        if (entitled(QString::fromLatin1(code)))
            return true;
    }
    return false;
}

// The returned function keeps the pointer and not a copy of the text, so the code must outlive it,
// as a string literal does. The right is looked up when the condition runs, not when the table is
// built.
std::function<bool(bool)> holds(const char* code) {
    return [code](bool) { return entitled(QString::fromLatin1(code)); };
}

// The table is built once, on the first call, and kept for the program run. Its conditions are
// functions rather than stored answers, so each BuildConfirmationList asks for the rights of the
// session present at that moment.
const std::vector<ConfirmRow>& confirmRows() {
    static const std::vector<ConfirmRow> rows = {
        {"cbplaceConfbox", "Enable place order confirmation", {}},
        {"cbCompPopupBox", "Enable complete popup", [](bool) { return true; }},
        {"cbChangeConfBox", "Enable change order confirmation", holds("ORDChange")},
        {"cbCancelConfBox", "Enable cancel order confirmation", holds("ORDCancel")},
        {"cbParentCancelConfirm", "Enable parent cancel confirmation",
         [](bool workDisabled) { return entitled(QStringLiteral("GO")) && !workDisabled; }},
        {"cbInacConfBox", "Enable inactive order confirmation", holds("ORDInac")},
        {"cbActConfBox", "Enable active order confirmation", holds("ORDActive")},
        {"cbCancelAllConfBox", "Enable cancel all order confirmation", holds("ORDCancelAll")},
        {"cbInacAllConfBox", "Enable inactive all order confirmation", holds("ORDInacAll")},
        {"cbActAllConfBox", "Enable active all order confirmation", holds("ORDActive")},
        {"cbClosePosConfBox", "Enable close position confirmation", holds("ORDClosePosition")},
        {"cbWorkOrdPriConfBox", "Enable work order price confirmation", holds("ORDWorking")},
        {"cbFAKWarning", "Enable FAK/FOK exchange error pop up", {}},
        {"cbBulkCancelWarning", "Enable bulk cancel warning", {}},
        {"cbSettleOrdConfBox", "Enable deposit/withdraw confirmation",
         [](bool) {
             // Both parts are needed: SIMAKER together with at least one of the four codes.
             // SIMAKER with CW offers the box; SIMAKER alone or CW alone does not.
             return entitled(QStringLiteral("SIMAKER")) && anyOf({"CD", "CW", "SD", "SW"});
         }},
        {"cbBODUpdateBox", "Enable Data Sync pop up", {}},
    };
    return rows;
}

// The stored key of each confirmation box, and whether the trading password keeps it on.
struct ConfirmKey {
    const char* box;
    const char* key;
    // A forced box is loaded ticked and then disabled while the trading password switch is on,
    // whatever the store says. The last four rows are left to the user in either case.
    bool forced;
};

const ConfirmKey kConfirmKeys[] = {
    {"cbplaceConfbox", "ConfirmationPlaceOrd", true},
    {"cbChangeConfBox", "ConfirmationChangeOrd", true},
    {"cbCancelConfBox", "ConfirmationCancelOrd", true},
    {"cbParentCancelConfirm", "ConfirmationParentCancelOrd", true},
    {"cbCancelAllConfBox", "ConfirmationCancelAllOrd", true},
    {"cbClosePosConfBox", "ConfirmationClosePosition", true},
    {"cbInacAllConfBox", "ConfirmationInacAllOrd", true},
    {"cbActAllConfBox", "ConfirmationActAllOrd", true},
    {"cbInacConfBox", "ConfirmationInacOrd", true},
    {"cbActConfBox", "ConfirmationActOrd", true},
    {"cbSettleOrdConfBox", "ConfirmationSettlementOrd", true},
    {"cbBulkCancelWarning", "BulkCancelWarning", true},
    {"cbCompPopupBox", "CompPopup", false},
    {"cbWorkOrdPriConfBox", "ConfirmationWorkOrdPri", false},
    {"cbFAKWarning", "FAKFOKWarning", false},
    {"cbBODUpdateBox", "BODUpdatePopup", false},
};

// Written on every save, changed or not, in this order.
const char* const kConfirmEverySave[] = {
    "cbChangeConfBox",    "cbCancelConfBox",    "cbParentCancelConfirm", "cbCompPopupBox",
    "cbCancelAllConfBox", "cbClosePosConfBox",  "cbInacConfBox",         "cbActConfBox",
    "cbInacAllConfBox",   "cbActAllConfBox",    "cbWorkOrdPriConfBox",   "cbSettleOrdConfBox",
    "cbFAKWarning",       "cbBODUpdateBox"};

// A box name that is not in the table gives an empty key, and the caller would then read or store
// a nameless setting. SaveMessagePopupPage therefore passes only names that kConfirmKeys lists.
QString confirmKey(const QString& box) {
    for (const ConfirmKey& entry : kConfirmKeys) {
        if (box == QLatin1String(entry.box))
            return QString::fromLatin1(entry.key);
    }
    return {};
}

// The "EnableTradingPwd" switch of the main configuration: a user's own file cannot take the
// order confirmations away from a client who trades with a password.
bool tradingPasswordOn() {
    return store()
        .GetAdminSwitch(QStringLiteral("EnableTradingPwd"))
        .startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

// An order book flag saved when its box differs from the stored flag; the box may show the
// opposite of the flag.
struct OrderBookFlag {
    QCheckBox* TKx2UserPreferenceFrm::*box;
    const char* key;
    bool inverted;
    // Used directly as the index into the three change marks of SaveOrderBookPage, so a value
    // outside 0 to 2 would write past that array. A new event needs a larger array and a line that
    // fires it.
    int event;  // 0 common, 1 child orders, 2 auto filter
};

// The groups each word of the administrator's "ViewOnlyPreference" makes read-only.
struct ViewOnlyWord {
    // The word is searched for in the upper-cased switch text, so it must be written in capitals
    // here. The groups are object names looked up with findChild, and a renamed widget would
    // silently drop out of the read-only set.
    const char* word;
    QStringList groups;
};

const std::vector<ViewOnlyWord>& viewOnlyWords() {
    static const std::vector<ViewOnlyWord> words = {
        {"ACCOUNT", {"gbAccount", "gbAcctInfo", "grpLMEPosition"}},
        {"DATA", {"gbPrecision"}},
        {"MESSAGE", {"gbConfirmSetting"}},
        {"OTHERS", {"gbOthers", "gbPLCost", "rgLanguage", "gbOperateSetting"}},
        {"COLOR", {"gbColor", "gbSound", "gbFlash"}},
        {"ENTRIES",
         {"editMax", "editWarning", "editPrice", "gbStockQtySetting", "gbOrderPreference",
          "gbQtyGrpBtnInOE", "gbSplitQtyByPerc"}},
        {"ORDERBOOK", {"gbOrderBookFunction"}},
        {"MARKET", {"gbAMSPrice", "gbMktGeneral", "gbGrpQtyBtn", "gbSpecialBroker"}},
    };
    return words;
}

// The scheme list of a "...Name" section, with the current scheme added when missing.
QStringList schemeList(const QString& section, const QString& key, const QString& current) {
    QStringList names;
    // Blank entries are dropped, so a trailing comma in the store does not make an empty item in
    // the list.
    for (const QString& name : rt::splitCommaText(store().GetStrValue(section, key))) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            names << trimmed;
    }
    // Adding the current scheme lets fillSchemes select it even if the stored list does not
    // mention it: a list of Red and Blue with Green in use gives Red, Blue, Green. The comparison
    // heeds case, so "red" would be added beside "Red".
    if (!current.isEmpty() && !names.contains(current))
        names << current;
    return names;
}

// A scheme list shows each scheme in the user's language where the program names it (its
// own default schemes) and keeps the scheme's name, which the settings store.
void fillSchemes(QComboBox* box, const QStringList& names, const QString& current) {
    // Clearing and refilling change the current text several times, which would run the change
    // handlers of the two scheme lists on half-filled contents. loadColorSoundPage blocks the
    // list's signals around this call for that reason.
    box->clear();
    for (const QString& name : names)
        box->addItem(rt::moduleText(name), name);
    // The stored name is looked for in the item data first, because the shown text may be a
    // translation. If neither the data nor the text matches, findText gives -1 and the list shows
    // no selection.
    const int at = box->findData(current);
    box->setCurrentIndex(at >= 0 ? at : box->findText(current));
}

// Gives the name to store, not the text the user sees. With nothing selected there is no item
// data, and the current text, empty in a list that cannot be edited, is returned instead.
QString chosenScheme(const QComboBox* box) {
    const QVariant name = box->currentData();
    return name.isValid() ? name.toString() : box->currentText();
}

// With no scheme stored, sound files are saved into the DefaultSound section, the same section
// cbSoundStyleChange falls back to when a scheme has no file for an event.
QString currentSoundScheme() {
    const QString sound = pref(QStringLiteral("sound"));
    return sound.isEmpty() ? QStringLiteral("DefaultSound") : sound;
}

QString fontScheme() {
    return pref(QStringLiteral("FontStyle"));
}

// Packs four yes-or-no attributes into one number so that sameFont can compare them at once: bold
// gives 1, bold with underline 1 + 4 = 5, italic with strike-out 2 + 8 = 10.
int fontStyleBits(const QFont& font) {
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
           (font.strikeOut() ? 8 : 0);
}

// Decides whether saveFonts has something to write. Family, the four style bits and the point size
// count; other font attributes, such as letter spacing, do not make a font different here.
bool sameFont(const QFont& a, const QFont& b) {
    return a.family() == b.family() && fontStyleBits(a) == fontStyleBits(b) &&
           a.pointSize() == b.pointSize();
}

// A precision pair's saved value: the whole number typed, or the fallback for anything else.
int precisionValue(const QLineEdit* edit, int fallback) {
    bool ok = false;
    // An edit holding "4" gives 4; an empty edit, "2.5" or a number too large for an int gives the
    // fallback. A minus sign is accepted here, so "-1" comes through as -1.
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// The constructor of the one object declared below runs during static initialisation and registers
// the frame under number 9. The registered function creates a bare frame without tabs;
// LoadAllPages builds the form when it finds none.
struct RegisterUserPreference {
    RegisterUserPreference() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            9, [] { return static_cast<TFrameKx2Base*>(new TKx2UserPreferenceFrm); });
    }
} registerUserPreference;

}  // namespace userpref

using namespace userpref;

// --- life ---

TKx2UserPreferenceFrm::TKx2UserPreferenceFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2UserPreferenceFrm"));
}

TKx2UserPreferenceFrm::~TKx2UserPreferenceFrm() = default;

// Puts the values that outlive the dialog back to their unread marks, -2 for the bond choices and
// -1 for the opt-out. The next dialog then takes them from the store and the user's rights again
// instead of showing what an earlier one left.
void TKx2UserPreferenceFrm::ResetRunValues() {
    bondStyleIndex = -2;
    bondDenominatorIndex = -2;
    optOutState = -1;
}

// The external colours add two entries to the colour grid, 27 instead of 25, which takes 14 rows
// of two instead of 13. The default height grows from 726 to 770 in that case.
QRect TKx2UserPreferenceFrm::GetDefaultSize() const {
    return QRect(0, 0, 460, externalColorsShown() ? 770 : 726);
}

// The right works in reverse: holding NonUserPreference takes the dialog away, and a user without
// it can see it.
bool TKx2UserPreferenceFrm::GetIsVisible() const {
    return !entitled(QStringLiteral("NonUserPreference"));
}

// The page size, the colour layout, loading and saving all ask this one question. They must get
// the same answer, since a colour skipped while loading would otherwise be saved with whatever its
// button happened to hold.
bool TKx2UserPreferenceFrm::externalColorsShown() const {
    return connectionMode() == 1 && entitled(QStringLiteral("ExternalPortfolio"));
}

// The order of the steps matters. Loading needs the widgets that buildForm creates, and
// BuildConfirmationList comes after the load because it sets the enabled state of the boxes and
// then disables the forced ones again, using the flag that LoadMessagePopupPage has set.
TKx2UserPreferenceFrm* TKx2UserPreferenceFrm::CreateView() {
    auto* view = new TKx2UserPreferenceFrm;
    view->buildForm();
    view->LoadAllPages();
    view->BuildConfirmationList();
    view->BindEventsToHub();
    // The desk has no risk disclosure to show.
    if (connectionMode() == 0)
        view->cbPopopAnnounce->setVisible(false);
    view->m_soundPlayer = TSoundAlert::GetInstance();
    // buildColorSoundPage laid the colours out without the external pair; this second pass brings
    // the pair in when the user may see it and pushes the order-status colours back behind it.
    view->showExternalColors(view->externalColorsShown());
    // The sound list was filled with its signals blocked, so cbSoundStyleChange has not run and
    // m_soundFiles is still empty. Without this call the play buttons would have no files, and
    // saveSounds would compare empty names with the real ones and store them.
    view->LoadSoundFiles();
    view->pcSetting->setCurrentIndex(0);
    return view;
}

void TKx2UserPreferenceFrm::BindEventsToHub() {
    // Wraps a dispatch method of the event hub in a function without arguments. Only the method
    // pointer is captured; the hub itself is fetched each time the event fires, and the dispatch
    // is handed a null object reference.
    auto hub = [](void (TKx2EventMgr::*dispatch)(TObjectRef)) {
        return [dispatch] { (TKx2EventMgr::GetInstance()->*dispatch)(nullptr); };
    };
    OnColorUpdate = hub(&TKx2EventMgr::DispatchColorUpdate);
    OnFontUpdate = hub(&TKx2EventMgr::DispatchFontUpdate);
    OnLangUpdate = hub(&TKx2EventMgr::DispatchlangUpdate);
    OnPLCostUpdate = hub(&TKx2EventMgr::DispatchPLCostUpdate);
    OnCopyPriceDoubleClick = hub(&TKx2EventMgr::DispatchCopyPriceDoubleClickUpdate);
    OnSoundUpdate = hub(&TKx2EventMgr::DispatchSoundUpdate);
    OnFlashUpdate = hub(&TKx2EventMgr::DispatchFlashUpdate);
    OnQtySizeUpdate = hub(&TKx2EventMgr::DispatchQtySizeUpdate);
    OnOrderEntryPref = hub(&TKx2EventMgr::DispatchOrderEntryPrefUpdate);
    OnMessagePopupPref = hub(&TKx2EventMgr::DispatchMessagePopupPrefUpdate);
    OnOBCommPref = hub(&TKx2EventMgr::DispatchOBCommPrefUpdate);
    OnOBChildOrdPref = hub(&TKx2EventMgr::DispatchOBChildOrdPreUpdate);
    OnOBAutoFilterPref = hub(&TKx2EventMgr::DispatchOBAutoFilterUpdate);
    // This hub method takes no argument, so it does not fit the helper above and gets a function
    // of its own.
    OnCopyPriceStyleChange = [] { TKx2EventMgr::GetInstance()->HandleCopyPriceStyleUpdate(); };
    OnSpecialBrokerId = hub(&TKx2EventMgr::DispatchSpecialBrokerIDUpdate);
    OnMktQtyGrpBtn = hub(&TKx2EventMgr::DispatchMktQtyGrpBtnUpdate);
    OnAcctPreference = hub(&TKx2EventMgr::DispatchAcctPreferenceUpdate);
    OnClosePosModel = hub(&TKx2EventMgr::DispatchClosePosModelUpdate);
    OnShowCashClientInMCW = hub(&TKx2EventMgr::DispatchShowCashClienInMCWUpdate);
    OnMMShowAllMCRecord = hub(&TKx2EventMgr::DispatchShowAllMCRecordInMMUpdate);
    OnDataPrecision = hub(&TKx2EventMgr::DispatchDataPrecisionUpdate);
    OnAcctInfoStyle = hub(&TKx2EventMgr::DispatchAcctInfoStyleUpdate);
    OnMktDataColorStyleChange = hub(&TKx2EventMgr::DispatchMktDataColorStyleUpdate);
    OnLMEPosPrfUpdate = hub(&TKx2EventMgr::DispathLMEPosPrfUpdate);
}

// Opens the dialog on a given tab. Only the first parameter is read, as a comma-separated list of
// name and value pairs: "A=1,ActivePageIndex=3" selects the tab with index 3, Market. Other names,
// text that is not a number and an index outside the tabs are ignored, and a later valid pair
// replaces an earlier one.
void TKx2UserPreferenceFrm::SetupParam(const QStringList& params) {
    if (params.isEmpty() || !pcSetting)
        return;
    for (const QString& pair : params.first().split(QLatin1Char(','))) {
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0 || pair.left(eq).trimmed() != QLatin1String("ActivePageIndex"))
            continue;
        bool ok = false;
        const int page = pair.mid(eq + 1).trimmed().toInt(&ok);
        if (ok && page >= 0 && page < pcSetting->count())
            pcSetting->setCurrentIndex(page);
    }
}

// Gives null for a key without a button. The load, layout and save loops use the result without a
// test, which holds because kColorRows creates a button for each key and kColorSaveOrder lists the
// same 27 keys.
TColorBtn* TKx2UserPreferenceFrm::ColorButton(const QString& key) const {
    const auto it = m_colorButtons.find(key);
    return it == m_colorButtons.end() ? nullptr : it->second;
}

// --- form ---

void TKx2UserPreferenceFrm::buildForm() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    pcSetting = new QTabWidget(this);
    pcSetting->setObjectName(QStringLiteral("pcSetting"));
    layout->addWidget(pcSetting, 1);

    // Captions are resource texts; a doubled ampersand shows as one.
    pcSetting->addTab(buildColorSoundPage(), QStringLiteral("Color&&Sound"));
    pcSetting->addTab(buildOrderEntriesPage(), QStringLiteral("Order Entries"));
    pcSetting->addTab(buildOrderBookPage(), QStringLiteral("Order Book"));
    pcSetting->addTab(buildMarketPage(), QStringLiteral("Market"));
    pcSetting->addTab(buildAccountPage(), QStringLiteral("Account"));
    pcSetting->addTab(buildDataFormatPage(), QStringLiteral("Data Format"));
    pcSetting->addTab(buildMessagePopupPage(), QStringLiteral("Message Popup"));
    pcSetting->addTab(buildOthersPage(), QStringLiteral("Others"));
    pcSetting->addTab(buildNumHotKeyPage(), QStringLiteral("Numeric Hot Key"));

    auto* bottom = new QHBoxLayout;
    auto button = [this, bottom](QPushButton*& target, const char* name, const char* caption) {
        target = new QPushButton(QString::fromLatin1(caption), this);
        target->setObjectName(QString::fromLatin1(name));
        bottom->addWidget(target);
    };
    bottom->addStretch(1);
    button(btnConfirm, "btnConfirm", "Confirm");
    button(btnCancel, "btnCancel", "Cancel");
    button(btnResetToDefalut, "btnResetToDefalut", "Reset to Default");
    layout->addLayout(bottom);
    // What the precision and margin edits accept is checked when the focus leaves them.
    for (QLineEdit* e : {eAmountPrecision, eQtyPrecision, eDefaultprecision,
                         edtDefQuotedPrcPrecision, edtDefCurrencyPrecision})
        onExit(e, [this, e] { CheckPrecisionEdit(e); });
    onExit(edtInsufficientMargin, [this] { checkInsufficientMargin(); });
    btnConfirm->setDefault(true);
    connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnResetToDefalut, &QPushButton::clicked, this, [this] { btnResetToDefalutClick(); });
}

QScrollArea* userpref::scrollPage(QWidget* parent, const char* name, QVBoxLayout*& column) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QString::fromLatin1(name));
    // The page takes the width of the scroll area, so with the horizontal bar switched off long
    // captions have to wrap or be cut. The page widget belongs to the scroll area after setWidget;
    // callers fetch it with widget() and use it as the parent of their groups.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 4);
    scroll->setWidget(page);
    return scroll;
}

QToolButton* userpref::arrowButton(QWidget* parent, const char* name, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    button->setFixedSize(18, 18);
    return button;
}

QWidget* TKx2UserPreferenceFrm::buildColorSoundPage() {
    QVBoxLayout* column = nullptr;
    QScrollArea* scroll = scrollPage(pcSetting, "tsColorSound", column);
    QWidget* page = scroll->widget();

    gbColor = new QGroupBox(QStringLiteral("Color"), page);
    gbColor->setObjectName(QStringLiteral("gbColor"));
    auto* colors = new QGridLayout(gbColor);
    colors->setVerticalSpacing(2);
    colors->addWidget(new QLabel(QStringLiteral("Color Schema"), gbColor), 0, 0, 1, 2);
    cbColorSchema = new QComboBox(gbColor);
    cbColorSchema->setObjectName(QStringLiteral("cbColorSchema"));
    cbColorSchema->setMinimumWidth(180);
    colors->addWidget(cbColorSchema, 0, 2, 1, 2);
    colors->setColumnStretch(1, 1);
    colors->setColumnStretch(3, 1);
    // The handler receives no text; it asks chosenScheme for the name behind the item, as the
    // signal would carry the translated caption.
    connect(cbColorSchema, &QComboBox::currentTextChanged, this, [this] { cbColorSchemaChange(); });
    for (const ColorRow& entry : kColorRows) {
        auto* label = new QLabel(QString::fromLatin1(entry.label), gbColor);
        // layoutColorRows builds the same name from the button's object name to find this label
        // again, so the prefix must stay the same in both places.
        label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(entry.button));
        label->setWordWrap(true);
        auto* button = new TColorBtn(gbColor);
        button->setFixedSize(44, 18);
        button->setObjectName(QString::fromLatin1(entry.button));
        button->setToolTip(QString::fromLatin1(entry.label));
        label->setBuddy(button);
        m_colorButtons[QString::fromLatin1(entry.key)] = button;
    }
    // The loop above only creates the widgets. Their cells are given out here, without the
    // external colours, since CreateView decides about those after loading.
    layoutColorRows(false);
    column->addWidget(gbColor);

    gbSound = new QGroupBox(QStringLiteral("Sound"), page);
    gbSound->setObjectName(QStringLiteral("gbSound"));
    auto* sounds = new QGridLayout(gbSound);
    sounds->setVerticalSpacing(2);
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(new QLabel(QStringLiteral("Sound Style"), gbSound));
    cbSoundStyle = new QComboBox(gbSound);
    cbSoundStyle->setObjectName(QStringLiteral("cbSoundStyle"));
    cbSoundStyle->setMinimumWidth(180);
    styleRow->addWidget(cbSoundStyle);
    styleRow->addStretch(1);
    sounds->addLayout(styleRow, 0, 0, 1, 3);
    connect(cbSoundStyle, &QComboBox::currentTextChanged, this, [this] { cbSoundStyleChange(); });
    // The eight rows of both sound tables are walked with one index, and the three lists are
    // filled in the same step. Their positions therefore agree, which the play and set actions use
    // to get from a button to its event.
    for (int i = 0; i < 8; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(kSoundSwitches[i].caption), gbSound);
        box->setObjectName(QString::fromLatin1(kSoundSwitches[i].box));
        m_soundSwitches << box;
        auto* play = new QToolButton(gbSound);
        play->setObjectName(QString::fromLatin1(kSoundRows[i].play));
        play->setToolTip(QString::fromLatin1(kSoundRows[i].playHint));
        play->setText(QStringLiteral("\u25B6"));
        auto* set = new QToolButton(gbSound);
        set->setObjectName(QString::fromLatin1(kSoundRows[i].set));
        set->setToolTip(QString::fromLatin1(kSoundRows[i].setHint));
        set->setText(QStringLiteral("..."));
        m_playButtons << play;
        m_setButtons << set;
        // The button is captured by value and handed on as the sender; ExecutePlaySoundAction
        // turns it back into a row by its position in m_playButtons.
        connect(play, &QToolButton::clicked, this, [this, play] { ExecutePlaySoundAction(play); });
        connect(set, &QToolButton::clicked, this, [this, set] { ExecuteSetSoundPath(set); });
        sounds->addWidget(box, i + 1, 0);
        sounds->addWidget(play, i + 1, 1);
        sounds->addWidget(set, i + 1, 2);
    }
    sounds->setColumnStretch(0, 1);
    column->addWidget(gbSound);

    gbFlash = new QGroupBox(QStringLiteral("Flash"), page);
    gbFlash->setObjectName(QStringLiteral("gbFlash"));
    auto* flash = new QVBoxLayout(gbFlash);
    cbManualTradeFlash = new QCheckBox(QStringLiteral("Flash When Manual Trade Received"), gbFlash);
    cbManualTradeFlash->setObjectName(QStringLiteral("cbManualTradeFlash"));
    cbNeedFlashCell = new QCheckBox(QStringLiteral("Flash When Market Data Change"), gbFlash);
    cbNeedFlashCell->setObjectName(QStringLiteral("cbNeedFlashCell"));
    flash->addWidget(cbManualTradeFlash);
    flash->addWidget(cbNeedFlashCell);
    column->addWidget(gbFlash);

    gbFont = new QGroupBox(QStringLiteral("Font Style Shows"), page);
    gbFont->setObjectName(QStringLiteral("gbFont"));
    auto* fonts = new QGridLayout(gbFont);
    auto fontRow = [this, fonts](int r, const char* caption, QLabel*& preview, const char* name,
                                 QPushButton*& button, const char* buttonName) {
        fonts->addWidget(new QLabel(QString::fromLatin1(caption), gbFont), r, 0);
        preview = new QLabel(gbFont);
        preview->setObjectName(QString::fromLatin1(name));
        preview->setMinimumWidth(200);
        fonts->addWidget(preview, r, 1);
        button = new QPushButton(QStringLiteral("..."), gbFont);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setFixedWidth(28);
        fonts->addWidget(button, r, 2);
    };
    fontRow(0, "Title Font", lblTitleFontShow, "lblTitleFontShow", btnTitleFont, "btnTitleFont");
    fontRow(1, "Label Font", lblLabelFontShow, "lblLabelFontShow", btnLabelFont, "btnLabelFont");
    fontRow(2, "Data Font", lblDataFontShow, "lblDataFontShow", btnDataFont, "btnDataFont");
    fonts->setColumnStretch(1, 1);
    connect(btnTitleFont, &QPushButton::clicked, this, [this] { btnTitleFontOnClick(); });
    connect(btnLabelFont, &QPushButton::clicked, this, [this] { btnLabelFontOnClick(); });
    connect(btnDataFont, &QPushButton::clicked, this, [this] { btnDataFontOnClick(); });
    column->addWidget(gbFont);
    column->addStretch(1);
    return scroll;
}

QWidget* TKx2UserPreferenceFrm::buildDataFormatPage() {
    auto* page = new QWidget(pcSetting);
    page->setObjectName(QStringLiteral("tsDataFormat"));
    auto* column = new QVBoxLayout(page);
    gbPrecision = new QGroupBox(QStringLiteral("Precision"), page);
    gbPrecision->setObjectName(QStringLiteral("gbPrecision"));
    auto* grid = new QGridLayout(gbPrecision);
    // The box helper places a check box without moving to the next row, so that an edit or list
    // can join it in column 1 and then advance the row. A check box that stands alone has to be
    // followed by its own increment, or the next one would land on top of it.
    int row = 0;
    auto box = [this, &row, grid](QCheckBox*& target, const char* name, const char* caption) {
        target = new QCheckBox(QString::fromLatin1(caption), gbPrecision);
        target->setObjectName(QString::fromLatin1(name));
        grid->addWidget(target, row, 0);
    };
    auto pair = [&](QCheckBox*& check, const char* name, const char* caption, QLineEdit*& edit,
                    const char* editName) {
        box(check, name, caption);
        edit = new QLineEdit(gbPrecision);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setMaximumWidth(80);
        grid->addWidget(edit, row++, 1);
        connect(check, &QCheckBox::toggled, edit, &QWidget::setEnabled);
    };
    auto combo = [&](QComboBox*& target, const char* name) {
        target = new QComboBox(gbPrecision);
        target->setObjectName(QString::fromLatin1(name));
        grid->addWidget(target, row++, 1);
    };
    pair(cbAmountPrecision, "cbAmountPrecision", "Amount Precision", eAmountPrecision,
         "eAmountPrecision");
    pair(cbQtyprecision, "cbQtyprecision", "Quantity Precision", eQtyPrecision, "eQtyPrecision");
    pair(cbDefaultPrecision, "cbDefaultPrecision", "Avg Price Precision", eDefaultprecision,
         "eDefaultprecision");
    pair(cbDefQuotedPrcPrecision, "cbDefQuotedPrcPrecision", "Quoted Price Precision",
         edtDefQuotedPrcPrecision, "edtDefQuotedPrcPrecision");
    pair(cbDefCurrencyPrecision, "cbDefCurrencyPrecision", "Currency Precision",
         edtDefCurrencyPrecision, "edtDefCurrencyPrecision");
    box(cbAvgPriceMode, "cbAvgPriceMode", "Avg Price Mode");
    combo(cmbAvgPriceMode, "cmbAvgPriceMode");
    connect(cbAvgPriceMode, &QCheckBox::toggled, cmbAvgPriceMode, &QWidget::setEnabled);
    box(cbShowZeroDecimal, "cbShowZeroDecimal", "Display Zero Decimal ");
    ++row;
    box(cbFullMarketPriceStyle, "cbFullMarketPriceStyle", "*Full Market Price Style");
    ++row;
    box(cbPriceDenominator, "cbPriceDenominator", "*Bond Price Denominator");
    combo(cmbPriceDenominator, "cmbPriceDenominator");
    box(cbBondPriceStyle, "cbBondPriceStyle", "*Bond Price Style");
    combo(cmbBondPriceStyle, "cmbBondPriceStyle");
    auto* note =
        new QLabel(QStringLiteral("*Setting will be effective upon next login"), gbPrecision);
    note->setObjectName(QStringLiteral("lblEffectiveNextLogin"));
    grid->addWidget(note, row++, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    for (QComboBox* list : {cmbAvgPriceMode, cmbPriceDenominator, cmbBondPriceStyle})
        list->setMinimumWidth(180);
    // One handler serves three signals because the state of the denominator depends on both the
    // style box and the style list; it works everything out afresh whichever of them changed.
    auto enabling = [this] { updateDataFormatEnabling(); };
    connect(cbPriceDenominator, &QCheckBox::toggled, this, enabling);
    connect(cbBondPriceStyle, &QCheckBox::toggled, this, enabling);
    connect(cmbBondPriceStyle, &QComboBox::currentIndexChanged, this, enabling);
    column->addWidget(gbPrecision);
    column->addStretch(1);
    return page;
}

QWidget* TKx2UserPreferenceFrm::buildMessagePopupPage() {
    auto* page = new QWidget(pcSetting);
    page->setObjectName(QStringLiteral("tsMessagePopup"));
    auto* column = new QVBoxLayout(page);
    gbConfirmSetting = new QGroupBox(QStringLiteral("Message Popup"), page);
    gbConfirmSetting->setObjectName(QStringLiteral("gbConfirmSetting"));
    // The boxes stand at fixed places that ArrangeConfirmationBoxes closes up to the ones the
    // user may use; the first one stays where it is.
    int top = 20;
    for (const ConfirmRow& entry : confirmRows()) {
        auto* box = new QCheckBox(QString::fromLatin1(entry.caption), gbConfirmSetting);
        box->setObjectName(QString::fromLatin1(entry.box));
        // The group has no layout, so these coordinates hold until ArrangeConfirmationBoxes moves
        // the boxes. They start at 20 and go down in steps of 22: 20, 42, 64 and so on.
        box->setGeometry(10, top, 400, 20);
        top += 22;
    }
    column->addWidget(gbConfirmSetting);
    column->addStretch(1);
    return page;
}

QWidget* TKx2UserPreferenceFrm::buildOrderBookPage() {
    auto* page = new QWidget(pcSetting);
    page->setObjectName(QStringLiteral("tsOrderBook"));
    auto* column = new QVBoxLayout(page);
    gbOrderBookFunction = new QGroupBox(QStringLiteral("Order Book Preference"), page);
    gbOrderBookFunction->setObjectName(QStringLiteral("gbOrderBookFunction"));
    auto* grid = new QGridLayout(gbOrderBookFunction);
    grid->setVerticalSpacing(2);
    int row = 0;
    auto box = [&](QCheckBox*& target, const char* name, const char* caption) {
        target = new QCheckBox(QString::fromLatin1(caption), gbOrderBookFunction);
        target->setObjectName(QString::fromLatin1(name));
        grid->addWidget(target, row++, 0, 1, 2);
    };
    auto pair = [&](QCheckBox*& check, const char* name, const char* caption, QComboBox*& list,
                    const char* listName) {
        check = new QCheckBox(QString::fromLatin1(caption), gbOrderBookFunction);
        check->setObjectName(QString::fromLatin1(name));
        list = new QComboBox(gbOrderBookFunction);
        list->setObjectName(QString::fromLatin1(listName));
        list->setMinimumWidth(150);
        grid->addWidget(check, row, 0);
        grid->addWidget(list, row++, 1);
        // The handler reads the pairs of the whole page, though some are not created yet at this
        // point. That works because new boxes start unticked and nothing ticks one before the page
        // is complete, so the signal cannot come early.
        connect(check, &QCheckBox::toggled, this, [this] { updateOrderBookEnabling(); });
    };
    box(cbRealTimeSort, "cbRealTimeSort", "Enable Real Time Sort");
    box(cbUnSortByClick, "cbUnSortByClick", "Disable Sorting By Click Column");
    box(cbMultiSort, "cbMultiSort", "Enable Multi Sort");
    box(cbAddChildMode, "cbAddChildMode", "Display New Order In Last Row");
    pair(cbTessalineMode, "cbTessalineMode", "Tessaline Order Grid", cmbTessalineMode,
         "cmbTessalineMode");
    pair(cbSelectMode, "cbSelectMode", "Selection Mode when Order Coming", cmbSelectMode,
         "cmbSelectMode");
    pair(cbAutoSelect, "cbAutoSelect", "Selection Mode After Sort", cmbAutoSelect,
         "cmbAutoSelect");
    pair(cbSecondarySort, "cbSecondarySort", "Secondary Sorting Column", cmbSecondarySort,
         "cmbSecondarySort");
    box(cbShowOthersOrder, "cbShowOthersOrder",
        "Show Other User Record In Order && Trade History Combo Box");
    box(cbAutoFocus, "cbAutoFocus", "Auto Focus");
    box(cbCopyAcctToPV, "cbCopyAcctToPV", "Open new form when right click Position view menu");
    box(cbShowChildByParent, "cbShowChildByParent", "Child Order Without Filter");
    box(cbChildMoreInfo, "cbChildMoreInfo", "Child Order Show Detail Info");
    box(cbChildOrderColor, "cbChildOrderColor", "Enable Child Order Background Color");
    box(cbAutoFilterByAcctID, "cbAutoFilterByAcctID", "Auto Filter By Account ID");
    box(cbAutoFilterBySymbol, "cbAutoFilterBySymbol", "Auto Filter By Symbol");
    grid->setColumnStretch(0, 1);
    column->addWidget(gbOrderBookFunction);
    column->addStretch(1);
    return page;
}

QWidget* TKx2UserPreferenceFrm::buildAccountPage() {
    auto* page = new QWidget(pcSetting);
    page->setObjectName(QStringLiteral("tsAccount"));
    auto* column = new QVBoxLayout(page);
    auto group = [&](QGroupBox*& target, const char* name, const char* caption) {
        target = new QGroupBox(QString::fromLatin1(caption), page);
        target->setObjectName(QString::fromLatin1(name));
        auto* grid = new QGridLayout(target);
        grid->setVerticalSpacing(2);
        // Column 0 takes the spare width, which keeps the check boxes to the left and lines the
        // value lists up at the right edge of each group.
        grid->setColumnStretch(0, 1);
        column->addWidget(target);
        return grid;
    };
    auto box = [this](QGridLayout* grid, QCheckBox*& target, const char* name,
                      const char* caption) {
        target = new QCheckBox(QString::fromLatin1(caption), grid->parentWidget());
        target->setObjectName(QString::fromLatin1(name));
        grid->addWidget(target, grid->rowCount(), 0, 1, 2);
        // Connected for each box, also those without a list: the handler sets the state of the
        // page's value controls in one go and does not need to know which box was ticked.
        connect(target, &QCheckBox::toggled, this, [this] { updateAccountEnabling(); });
    };
    auto pair = [&](QGridLayout* grid, QCheckBox*& check, const char* name, const char* caption,
                    QComboBox*& values, const char* listName) {
        box(grid, check, name, caption);
        // The box helper has just added a row and let the check box span both columns. The box is
        // taken out and put back into column 0 alone, which leaves column 1 of the same row for
        // the list.
        const int row = grid->rowCount() - 1;
        grid->removeWidget(check);
        grid->addWidget(check, row, 0);
        values = new QComboBox(grid->parentWidget());
        values->setObjectName(QString::fromLatin1(listName));
        values->setMinimumWidth(150);
        grid->addWidget(values, row, 1);
    };
    QGridLayout* account = group(gbAccount, "gbAccount", "Account");
    box(account, cbShowZeroQty, "cbShowZeroQty", "Display Zero Quantity Record");
    box(account, cbAcctExplorerFilterMode, "cbAcctExplorerFilterMode",
        "Account Explorer In Filter Mode");
    box(account, cbNegativePosWarn, "cbNegativePosWarn", "Enable Negative Position Warning");
    box(account, cbMarginCallCashClient, "cbMarginCallCashClient",
        "Show Cash Client In MarginCall Window");
    box(account, cbShowAllMarginCallRecord, "cbShowAllMarginCallRecord",
        "Show All MarginCall Record In Margin Mon");
    pair(account, cbZebraColorMode, "cbZebraColorMode", "Zebra Color Mode", cmbZebraColorMode,
         "cmbZebraColorMode");
    pair(account, cbDefEqualToCurrency, "cbDefEqualToCurrency", "Account Display Cur",
         cmbDefEqualToCur, "cmbDefEqualToCur");
    pair(account, cbClosePosMode, "cbClosePosMode", "Close Position Mode", cbClosePositionMode,
         "cbClosePositionMode");
    auto* level = new QLabel(QStringLiteral("(Aggressive Level)"), gbAccount);
    level->setObjectName(QStringLiteral("lblAggressiveLevel"));
    account->addWidget(level, account->rowCount(), 1);

    QGridLayout* info = group(gbAcctInfo, "gbAcctInfo", "Account Info");
    box(info, cbAcctInfoMarginCall, "cbAcctInfoMarginCall",
        "Enable Account Info Margin Call Warning");
    pair(info, cbAcctInfoStyle, "cbAcctInfoStyle", "Account Info Style", cmbAcctInfoStyle,
         "cmbAcctInfoStyle");
    box(info, cbInsufficientMarginRecord, "cbInsufficientMarginRecord",
        "Enable Insufficient Margin Warning In Account Info");
    auto* margin = new QHBoxLayout;
    cmbInsuffMarginType = new QComboBox(gbAcctInfo);
    cmbInsuffMarginType->setObjectName(QStringLiteral("cmbInsuffMarginType"));
    cmbInsuffMarginType->setMinimumWidth(110);
    edtInsufficientMargin = new QLineEdit(gbAcctInfo);
    edtInsufficientMargin->setObjectName(QStringLiteral("edtInsufficientMargin"));
    edtInsufficientMargin->setMaximumWidth(80);
    margin->addStretch(1);
    margin->addWidget(cmbInsuffMarginType);
    margin->addWidget(edtInsufficientMargin);
    info->addLayout(margin, info->rowCount(), 0, 1, 2);

    QGridLayout* lme = group(grpLMEPosition, "grpLMEPosition", "LME Position");
    pair(lme, chkLMEPosDblClickStyle, "chkLMEPosDblClickStyle", "Tessaline Data Grid Style",
         cbbLMEPosDblClickStyle, "cbbLMEPosDblClickStyle");
    column->addStretch(1);
    return page;
}

QWidget* TKx2UserPreferenceFrm::buildNumHotKeyPage() {
    auto* page = new QWidget(pcSetting);
    page->setObjectName(QStringLiteral("tsNumHotKey"));
    auto* column = new QVBoxLayout(page);
    auto* sides = new QHBoxLayout;
    // Builds the four edits of one side and hands them back through the array. The prefix and i +
    // 1 form the object name, edtBuyTrade1 to edtBuyTrade4, and the same numbering names the
    // stored keys when the page is loaded and saved.
    auto side = [&](const char* caption, const char* prefix, QLineEdit** edits) {
        auto* group = new QGroupBox(QString::fromLatin1(caption), page);
        group->setObjectName(QStringLiteral("gb") + QString::fromLatin1(caption));
        auto* grid = new QGridLayout(group);
        for (int i = 0; i < 4; ++i) {
            const QString name = QString::fromLatin1(prefix) + QString::number(i + 1);
            // Labelled as the hot key whose quantity it holds ("Buy Tran1"), not by its
            // setting's name.
            grid->addWidget(new QLabel(QString::fromLatin1(caption) + QStringLiteral(" Tran") +
                                           QString::number(i + 1),
                                       group),
                            i, 0);
            auto* edit = new QLineEdit(group);
            edit->setObjectName(QStringLiteral("edt") + name);
            edit->setMaximumWidth(100);
            // Whole quantities only; what is left empty or 0 becomes one lot.
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]*")), edit));
            // QLineEdit emits editingFinished only while the validator accepts the text. The
            // pattern accepts an empty text as well, so an emptied edit still reaches
            // edtTradeQTYExit and gets its quantity of 1.
            connect(edit, &QLineEdit::editingFinished, this,
                    [this, edit] { edtTradeQTYExit(edit); });
            grid->addWidget(edit, i, 1);
            edits[i] = edit;
        }
        sides->addWidget(group);
    };
    side("Buy", "BuyTrade", edtBuyTrade);
    side("Sell", "SellTrade", edtSellTrade);
    column->addLayout(sides);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("Order Type"), page));
    cmbOrderType = new QComboBox(page);
    cmbOrderType->setObjectName(QStringLiteral("cmbOrderType"));
    cmbOrderType->setMinimumWidth(100);
    typeRow->addWidget(cmbOrderType);
    typeRow->addStretch(1);
    column->addLayout(typeRow);
    column->addStretch(1);
    return page;
}

QWidget* TKx2UserPreferenceFrm::buildOthersPage() {
    QVBoxLayout* column = nullptr;
    QScrollArea* scroll = scrollPage(pcSetting, "tsOthers", column);
    QWidget* page = scroll->widget();
    // Adds its groups to the column first, so window mode, the general options and the language
    // stand above the P&L and export groups that follow here.
    buildOthersRest(page, column);

    gbPLCost = new QGroupBox(QStringLiteral("P&&L Cost"), page);
    gbPLCost->setObjectName(QStringLiteral("gbPLCost"));
    auto* pl = new QGridLayout(gbPLCost);
    pl->addWidget(new QLabel(QStringLiteral("Default"), gbPLCost), 0, 0);
    cmbPL = new QComboBox(gbPLCost);
    cmbPL->setObjectName(QStringLiteral("cmbPL"));
    cmbPL->setMinimumWidth(140);
    pl->addWidget(cmbPL, 0, 1);
    int plRow = 1;
    // The options of both P&L views get rows of their own in the grid. cmbPLChange hides the ones
    // of the other view, and that is why two boxes can share the caption "Show Name".
    auto plBox = [&](QCheckBox*& target, const char* name, const char* caption) {
        target = new QCheckBox(QString::fromLatin1(caption), gbPLCost);
        target->setObjectName(QString::fromLatin1(name));
        pl->addWidget(target, plRow++, 0, 1, 2);
    };
    plBox(cbTVShowName, "cbTVShowName", "Show Name");
    plBox(cbTVBSBreakdown, "cbTVBSBreakdown", "Buy Sell Break Down");
    plBox(cbTVDayTradeOnly, "cbTVDayTradeOnly", "Day Trade Only");
    plBox(cbCVShowName, "cbCVShowName", "Show Name");
    plBox(cbCVBSBreakdown, "cbCVBSBreakdown", "Buy Sell Break Down");
    pl->setColumnStretch(2, 1);
    connect(cmbPL, &QComboBox::currentIndexChanged, this, [this] { cmbPLChange(); });
    column->addWidget(gbPLCost);

    gbExportImport = new QGroupBox(QStringLiteral("Export&&Import"), page);
    gbExportImport->setObjectName(QStringLiteral("gbExportImport"));
    auto* buttons = new QHBoxLayout(gbExportImport);
    auto button = [this, buttons](QPushButton*& target, const char* name, const char* caption,
                                  const char* hint) {
        target = new QPushButton(QString::fromLatin1(caption), gbExportImport);
        target->setObjectName(QString::fromLatin1(name));
        target->setToolTip(QString::fromLatin1(hint));
        buttons->addWidget(target);
    };
    button(btnExportAllIniFile, "btnExportAllIniFile", "Export All Settings",
           "Export all setting your application using");
    button(btnExportPreference, "btnExportPreference", "Export Preference",
           "Only export preference settings");
    button(btnImportPreference, "btnImportPreference", "Import Preference",
           "import preference and take effect immediately");
    connect(btnExportAllIniFile, &QPushButton::clicked, this,
            [this] { btnExportAllIniFileClick(); });
    connect(btnExportPreference, &QPushButton::clicked, this,
            [this] { btnExportPreferenceClick(); });
    connect(btnImportPreference, &QPushButton::clicked, this,
            [this] { btnImportPreferenceClick(); });
    column->addWidget(gbExportImport);
    column->addStretch(1);
    return scroll;
}

void TKx2UserPreferenceFrm::showExternalColors(bool on) {
    layoutColorRows(on);
}

// Two columns of button and caption; rows without the external colours close up, so the
// order-status colours move into their place.
void TKx2UserPreferenceFrm::layoutColorRows(bool external) {
    auto* grid = qobject_cast<QGridLayout*>(gbColor->layout());
    int slot = 0;
    for (const ColorRow& entry : kColorRows) {
        TColorBtn* button = ColorButton(QString::fromLatin1(entry.key));
        auto* label = gbColor->findChild<QLabel*>(QStringLiteral("lbl") + button->objectName());
        // Both widgets leave the grid before they are placed again, because this runs more than
        // once on the same page and an old grid entry would remain beside the new one. Removing a
        // widget from a layout neither deletes nor hides it.
        grid->removeWidget(button);
        grid->removeWidget(label);
        // A hidden colour is skipped before the slot number grows, so the next colour takes its
        // cell. coStatusOrdPend sits at slot 21, row 11, with the external colours and at slot 19,
        // row 10, without them.
        const bool shown = external || !isExternalKey(QString::fromLatin1(entry.key));
        button->setVisible(shown);
        label->setVisible(shown);
        if (!shown)
            continue;
        // Row 0 belongs to the scheme list, hence the 1. Two entries share a row, each taking a
        // button column and a label column: slot 5 goes to row 1 + 5 / 2 = 3 and column (5 % 2) *
        // 2 = 2, with its label in column 3.
        const int row = 1 + slot / 2, col = (slot % 2) * 2;
        grid->addWidget(button, row, col);
        grid->addWidget(label, row, col + 1);
        ++slot;
    }
}

// --- load ---

void TKx2UserPreferenceFrm::LoadAllPages() {
    // A frame created through the function registry has no widgets yet; the loaders below use them
    // without a test, so the form is built first.
    if (!pcSetting)
        buildForm();
    loadColorSoundPage();
    loadPLCost();
    LoadMessagePopupPage();
    LoadOrderEntriesPage();
    LoadOrderBookPage();
    LoadMarketPage();
    LoadAccountPage();
    LoadDataFormatPage();
    LoadNumHotKeyPage();
    LoadOthersPage();
    // Comes last because the loaders set the enabled state of single controls from the user's
    // rights, and running them afterwards could open what the administrator has closed.
    applyViewOnlyGroups();
}

void TKx2UserPreferenceFrm::loadColorSoundPage() {
    TUserConfigMgr& config = store();
    const QString scheme = pref(QStringLiteral("Color"));
    {
        // The blocker lasts to the end of this small block. It keeps the refill from calling
        // cbColorSchemaChange, which would load colours for whichever scheme passes through the
        // list.
        const QSignalBlocker block(cbColorSchema);
        fillSchemes(cbColorSchema,
                    schemeList(QStringLiteral("ColorSchemaName"), QStringLiteral("ColorSchema"), scheme),
                    scheme);
    }
    // Tells cbColorSchemaChange which scheme the buttons already show, so it can ignore a change
    // signal that names the same one.
    m_shownScheme = scheme;
    {
        const QSignalBlocker block(cbSoundStyle);
        const QString sound = pref(QStringLiteral("sound"));
        fillSchemes(cbSoundStyle,
                    schemeList(QStringLiteral("SoundStyleName"), QStringLiteral("SoundStyle"), sound),
                    sound);
    }
    // When the program does not allow custom fonts, the font group is hidden, and saveFonts keeps
    // its font event back on the strength of this member.
    m_customFonts =
        config.GetBooleanValue(QStringLiteral("CLIENT APP"), QStringLiteral("CustomFont"));
    gbFont->setVisible(m_customFonts);

    const QString fonts = fontScheme();
    for (auto [label, key] :
         {std::pair{lblTitleFontShow, "TitleFont"}, std::pair{lblLabelFontShow, "LabelFont"},
          std::pair{lblDataFontShow, "DataFont"}}) {
        // The preview label carries the font itself and not just its name. saveFonts later takes
        // the chosen font from the label, so the label is the place where an unsaved choice is
        // kept.
        const QFont font = config.GetFontValue(fonts, QString::fromLatin1(key));
        label->setFont(font);
        label->setText(font.family());
    }
    const bool external = externalColorsShown();
    for (const ColorRow& entry : kColorRows) {
        const QString key = QString::fromLatin1(entry.key);
        if (isExternalKey(key) && !external)
            continue;
        ColorButton(key)->SetCurrentColor(config.GetColorValue(scheme, key));
    }

    LoadLanguage();
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    // The new request sound needs a profile that receives order requests and connection mode 0.
    // Otherwise its switch is unticked and hidden along with both buttons, and the loop moves on
    // without reading the stored flag.
    m_newRequestSound = profile.ReceiveOrdReq && profile.Mode == 0;
    for (int i = 0; i < m_soundSwitches.size(); ++i) {
        QCheckBox* box = m_soundSwitches[i];
        if (i == kNewRequestRow && !m_newRequestSound) {
            box->setChecked(false);
            box->setVisible(false);
            m_playButtons[i]->setVisible(false);
            m_setButtons[i]->setVisible(false);
            continue;
        }
        box->setChecked(
            config.GetBooleanValue(kPreference, QString::fromLatin1(kSoundSwitches[i].key)));
    }
    // Without the manual trade right the flash box is hidden and unticked, whatever the store
    // says, so a flag left from a user with the right does not show through.
    const bool manualTrade = entitled(QStringLiteral("ORDManuTr"));
    cbManualTradeFlash->setVisible(manualTrade);
    cbManualTradeFlash->setChecked(
        manualTrade && config.GetBooleanValue(kPreference, QStringLiteral("ManualTradeFlash")));
    cbNeedFlashCell->setChecked(
        config.GetBooleanValue(kPreference, QStringLiteral("NeedFlashCell")));
}

void TKx2UserPreferenceFrm::LoadDataFormatPage() {
    TUserConfigMgr& config = store();
    preflists::FillCombo(cmbAvgPriceMode, *preflists::ValueList(QStringLiteral("cmbAvgPriceMode")));
    preflists::FillCombo(cmbPriceDenominator,
                         *preflists::ValueList(QStringLiteral("cmbPriceDenominator")));
    preflists::FillCombo(cmbBondPriceStyle,
                         *preflists::ValueList(QStringLiteral("cmbBondPriceStyle")));
    // Lists are filled before a value is loaded, since an item can only be selected once it
    // exists. The number is turned into text because the value lists are searched by their stored
    // text.
    preflists::LoadCombo(
        cmbAvgPriceMode, *preflists::ValueList(QStringLiteral("cmbAvgPriceMode")),
        QString::number(config.GetIntValue(kPreference, QStringLiteral("AvgPriceMode"))));

    // Brings back a choice kept from an earlier dialog of the run. Index -1 unticks the box and
    // leaves the list as it is; 1 ticks the box and selects item 1; an index past the end ticks
    // the box but does not touch the selection.
    auto restore = [](QCheckBox* box, QComboBox* list, int index) {
        box->setChecked(index >= 0);
        if (index >= 0 && index < list->count())
            list->setCurrentIndex(index);
    };
    // The first dialog of the run reads the store and remembers what it showed. SaveDataFormatPage
    // writes these keys to the file only, so a later dialog that read the store again could show
    // the values from before the save.
    if (bondStyleIndex == -2) {
        cbBondPriceStyle->setChecked(
            config.GetBooleanValue(kPreference, QStringLiteral("DenominatorModeCheck")));
        // A stored 1 selects the second style and any other number the first, so an unknown value
        // cannot leave the list without a selection.
        cmbBondPriceStyle->setCurrentIndex(
            config.GetIntValue(kPreference, QStringLiteral("DenominatorModeValue")) == 1 ? 1 : 0);
        bondStyleIndex = cbBondPriceStyle->isChecked() ? cmbBondPriceStyle->currentIndex() : -1;
    } else {
        restore(cbBondPriceStyle, cmbBondPriceStyle, bondStyleIndex);
    }
    if (bondDenominatorIndex == -2) {
        // The value -1 means switched off, and it is also the default handed to the store, so a
        // key that is absent unticks the box. There is no separate flag key for the denominator.
        const int denominator =
            config.GetIntValue(kPreference, QStringLiteral("BondPriceDenominator"), -1);
        cbPriceDenominator->setChecked(denominator != -1);
        if (denominator != -1)
            preflists::LoadCombo(cmbPriceDenominator,
                                 *preflists::ValueList(QStringLiteral("cmbPriceDenominator")),
                                 QString::number(denominator));
        bondDenominatorIndex =
            cbPriceDenominator->isChecked() ? cmbPriceDenominator->currentIndex() : -1;
    } else {
        restore(cbPriceDenominator, cmbPriceDenominator, bondDenominatorIndex);
    }

    auto number = [&](QLineEdit* edit, const char* key) {
        edit->setText(QString::number(config.GetIntValue(kPreference, QString::fromLatin1(key))));
    };
    number(eAmountPrecision, "AmountPrecision");
    number(eQtyPrecision, "QtyPrecision");
    number(eDefaultprecision, "defaultprecision");
    number(edtDefQuotedPrcPrecision, "QuotedPricePrecision");
    number(edtDefCurrencyPrecision, "CurrencyPrecision");
    auto flag = [&](QCheckBox* box, const char* key) {
        box->setChecked(config.GetBooleanValue(kPreference, QString::fromLatin1(key)));
    };
    flag(cbAmountPrecision, "AmountPrecisionCheck");
    flag(cbQtyprecision, "QtyPrecisionCheck");
    flag(cbDefaultPrecision, "defaultprecisionCheck");
    flag(cbDefQuotedPrcPrecision, "QtdPrcPrecisionCheck");
    flag(cbDefCurrencyPrecision, "CurPrecisionCheck");
    flag(cbAvgPriceMode, "AvgPriceModeCheck");
    flag(cbShowZeroDecimal, "ShowZeroDecimal");
    flag(cbFullMarketPriceStyle, "DisplayFullMarketPriceStyle");
    // The toggled connections act only when a tick changes. An unticked box that stays unticked
    // would send no signal and leave its edit enabled, so the state is set here for each pair.
    eAmountPrecision->setEnabled(cbAmountPrecision->isChecked());
    eQtyPrecision->setEnabled(cbQtyprecision->isChecked());
    eDefaultprecision->setEnabled(cbDefaultPrecision->isChecked());
    edtDefQuotedPrcPrecision->setEnabled(cbDefQuotedPrcPrecision->isChecked());
    edtDefCurrencyPrecision->setEnabled(cbDefCurrencyPrecision->isChecked());
    cmbAvgPriceMode->setEnabled(cbAvgPriceMode->isChecked());
    updateDataFormatEnabling();
}

namespace userpref {

// The position matters as well as the content: SaveOrderBookPage stores entries 0 to 3, then the
// list pairs, then entries 4 onwards. SortByClick is the one inverted entry, because its box says
// that sorting is disabled while the key says that it is allowed.
const OrderBookFlag kOrderBookFlags[] = {
    {&TKx2UserPreferenceFrm::cbRealTimeSort, "OBSortRealTime", false, 0},
    {&TKx2UserPreferenceFrm::cbUnSortByClick, "SortByClick", true, 0},
    {&TKx2UserPreferenceFrm::cbMultiSort, "OrdBookMultiSort", false, 0},
    {&TKx2UserPreferenceFrm::cbAddChildMode, "AddChildMode", false, 0},
    {&TKx2UserPreferenceFrm::cbShowOthersOrder, "ShowOthersOrder", false, 0},
    {&TKx2UserPreferenceFrm::cbAutoFocus, "OrderBookAutoFocus", false, 0},
    {&TKx2UserPreferenceFrm::cbCopyAcctToPV, "OrderBookOpenNewPV", false, 0},
    {&TKx2UserPreferenceFrm::cbShowChildByParent, "ShowChildByParent", false, 1},
    {&TKx2UserPreferenceFrm::cbChildMoreInfo, "ChildOrderMoreInfo", false, 1},
    {&TKx2UserPreferenceFrm::cbChildOrderColor, "ChildOrderBGColor", false, 1},
    {&TKx2UserPreferenceFrm::cbAutoFilterByAcctID, "AutoFilterByAcct", false, 2},
    {&TKx2UserPreferenceFrm::cbAutoFilterBySymbol, "AutoFilterBySymbol", false, 2},
};

// The order book's flag and list pairs: the flag key, the list's key and the value an
// unticked box puts back.
struct OrderBookPair {
    QCheckBox* TKx2UserPreferenceFrm::*box;
    QComboBox* TKx2UserPreferenceFrm::*list;
    const char* flag;
    const char* key;
    const char* reset;
};

const OrderBookPair kOrderBookPairs[] = {
    {&TKx2UserPreferenceFrm::cbTessalineMode, &TKx2UserPreferenceFrm::cmbTessalineMode,
     "OrdBookTessalineChecked", "OrdBookTessaline", "E"},
    {&TKx2UserPreferenceFrm::cbSelectMode, &TKx2UserPreferenceFrm::cmbSelectMode,
     "OBSelectionModeChecked", "OBSelectionMode", "None"},
    {&TKx2UserPreferenceFrm::cbAutoSelect, &TKx2UserPreferenceFrm::cmbAutoSelect,
     "OBAutoSelectionChecked", "OBAutoSelection", "Current"},
};

// The list of stored codes is found by the combo box's object name, and the result is dereferenced
// without a test. A combo box passed here must therefore carry a name that preflists knows.
const preflists::TPrefValueList& valueList(QComboBox* box) {
    return *preflists::ValueList(box->objectName());
}

// A flag and value pair: a ticked box writes its flag every time and the value when it
// differs; an unticked box writes only when it switches a stored "on" off, putting the reset
// value back.
void savePair(const QCheckBox* box, const QString& flagKey, const QString& valueKey,
              const QString& value, const QString& resetValue, bool& changed,
              Qt::CaseSensitivity sensitivity) {
    // The changed mark is set but never cleared here, so a caller can pass the same variable to
    // several calls and fire one event at the end. A box that is unticked while the stored flag is
    // already off writes nothing, which leaves the stored value for another time.
    TUserConfigMgr& config = store();
    if (box->isChecked()) {
        config.StoreIniValue(kPreference, flagKey, true);
        // Case is ignored unless the caller asks otherwise, so a stored "e" and a chosen "E" count
        // as the same value and no write follows.
        if (value.compare(pref(valueKey), sensitivity) != 0) {
            config.StoreIniValue(kPreference, valueKey, value);
            changed = true;
        }
    } else if (config.GetBooleanValue(kPreference, flagKey)) {
        config.StoreIniValue(kPreference, flagKey, false);
        config.StoreIniValue(kPreference, valueKey, resetValue);
        changed = true;
    }
}

// A flag written when its box differs from the stored value. A box the user cannot change
// (disabled for lack of a right or a mode) keeps the stored value.
void saveFlag(const QCheckBox* box, const char* key, bool& changed) {
    // LoadAccountPage unticks boxes the user has no right to, so comparing them would store "off"
    // over a setting that was merely out of reach. isEnabled is also false when a parent group is
    // disabled, which covers groups made read-only by the administrator.
    if (!box->isEnabled())
        return;
    const QString name = QString::fromLatin1(key);
    if (box->isChecked() == store().GetBooleanValue(kPreference, name))
        return;
    store().StoreIniValue(kPreference, name, box->isChecked());
    changed = true;
}

void saveShownFlag(const QCheckBox* box, const char* key, bool& changed) {
    const QString name = QString::fromLatin1(key);
    if (box->isChecked() == store().GetBooleanValue(kPreference, name))
        return;
    store().StoreIniValue(kPreference, name, box->isChecked());
    changed = true;
}

void fillFixed(QComboBox* box, const QStringList& items) {
    // The refill must not look like a choice by the user, so the signals are held back until the
    // function returns. Callers select the item themselves afterwards, by index.
    const QSignalBlocker block(box);
    box->clear();
    // Shown in the user's language; the choice is kept by its place in the list.
    for (const QString& item : items)
        box->addItem(rt::moduleText(item));
}

}  // namespace userpref

void TKx2UserPreferenceFrm::LoadOrderBookPage() {
    TUserConfigMgr& config = store();
    for (const OrderBookPair& entry : kOrderBookPairs) {
        QComboBox* list = this->*entry.list;
        preflists::FillCombo(list, valueList(list));
        preflists::LoadCombo(list, valueList(list), pref(QString::fromLatin1(entry.key)));
        (this->*entry.box)
            ->setChecked(config.GetBooleanValue(kPreference, QString::fromLatin1(entry.flag)));
    }
    for (const OrderBookFlag& entry : kOrderBookFlags) {
        // An inverted flag is turned round for display: with SortByClick stored as on, the box
        // "Disable Sorting By Click Column" is unticked.
        const bool on = config.GetBooleanValue(kPreference, QString::fromLatin1(entry.key));
        (this->*entry.box)->setChecked(entry.inverted ? !on : on);
    }
    // AutoFilterOrder counts as known only if it is a whole number from 0 to 3. "2" enables both
    // filter boxes; "5", "x" or an empty value leads to the other branch, where the symbol filter
    // is closed and the account filter hangs on showAccountOrder.
    int autoFilter = -1;
    const bool autoFilterKnown =
        rt::TryStrToInt(config.GetStrValue(QStringLiteral("CLIENT APP"),
                                           QStringLiteral("AutoFilterOrder")),
                        autoFilter) &&
        autoFilter >= 0 && autoFilter <= 3;
    if (autoFilterKnown) {
        cbAutoFilterByAcctID->setEnabled(true);
        cbAutoFilterBySymbol->setEnabled(true);
    } else {
        cbAutoFilterBySymbol->setChecked(false);
        cbAutoFilterBySymbol->setEnabled(false);
        const bool byAccount = config.GetBooleanValue(QStringLiteral("CLIENT APP"),
                                                      QStringLiteral("showAccountOrder"));
        cbAutoFilterByAcctID->setEnabled(byAccount);
        cbAutoFilterByAcctID->setChecked(
            byAccount && config.GetBooleanValue(kPreference, QStringLiteral("AutoFilterByAcct")));
    }
    // The switch takes away the choice and not the setting: the box still shows the stored tick,
    // but the user cannot change it.
    cbRealTimeSort->setEnabled(!config.GetBooleanValue(
        QStringLiteral("CLIENT APP"), QStringLiteral("DisableRealTimeSortPreference")));
    preflists::FillCombo(cmbSecondarySort, valueList(cmbSecondarySort));
    preflists::LoadCombo(cmbSecondarySort, valueList(cmbSecondarySort),
                         pref(QStringLiteral("OBSecondarySort")));
    cbSecondarySort->setChecked(
        config.GetBooleanValue(kPreference, QStringLiteral("OBSecondarySortChecked")));
    // Called directly because setChecked sends no signal when the tick stays the same, and the
    // lists would then keep the enabled state they were built with.
    updateOrderBookEnabling();
}

void TKx2UserPreferenceFrm::updateOrderBookEnabling() {
    for (const OrderBookPair& entry : kOrderBookPairs)
        (this->*entry.list)->setEnabled((this->*entry.box)->isChecked());
    cmbSecondarySort->setEnabled(cbSecondarySort->isChecked());
}

void TKx2UserPreferenceFrm::SaveOrderBookPage() {
    TUserConfigMgr& config = store();
    // One mark for each of the three order book events, indexed by the event number in
    // kOrderBookFlags. The list pairs and the secondary sort count towards the first one.
    bool changed[3] = {false, false, false};
    auto flag = [&](const OrderBookFlag& entry) {
        const QString key = QString::fromLatin1(entry.key);
        const bool ticked = (this->*entry.box)->isChecked();
        // The box is translated back to the meaning of the key before the comparison: ticking
        // "Disable Sorting By Click Column" gives false for SortByClick, and that is the value
        // compared and stored.
        const bool value = entry.inverted ? !ticked : ticked;
        if (value == config.GetBooleanValue(kPreference, key))
            return;
        config.StoreIniValue(kPreference, key, value);
        changed[entry.event] = true;
    };
    // The first four flags are written before the list pairs and the others after them, which is
    // why the table is walked in two parts. A flag added near the top of kOrderBookFlags moves
    // this split.
    for (int i = 0; i < 4; ++i)
        flag(kOrderBookFlags[i]);
    for (const OrderBookPair& entry : kOrderBookPairs) {
        QComboBox* list = this->*entry.list;
        savePair(this->*entry.box, QString::fromLatin1(entry.flag), QString::fromLatin1(entry.key),
                 preflists::SaveCombo(list, valueList(list)), QString::fromLatin1(entry.reset),
                 changed[0]);
    }
    for (size_t i = 4; i < std::size(kOrderBookFlags); ++i)
        flag(kOrderBookFlags[i]);
    // Unticking the secondary sort keeps the column chosen for the next time.
    const QString secondaryFlag = QStringLiteral("OBSecondarySortChecked");
    if (cbSecondarySort->isChecked() != config.GetBooleanValue(kPreference, secondaryFlag)) {
        config.StoreIniValue(kPreference, secondaryFlag, cbSecondarySort->isChecked());
        changed[0] = true;
    }
    // The column is looked at only while the box is ticked. savePair is not used here because it
    // would put a reset value in place of the user's column when the box is unticked.
    if (cbSecondarySort->isChecked()) {
        const QString code = preflists::SaveCombo(cmbSecondarySort, valueList(cmbSecondarySort));
        if (code != pref(QStringLiteral("OBSecondarySort"))) {
            config.StoreIniValue(kPreference, QStringLiteral("OBSecondarySort"), code);
            changed[0] = true;
        }
    }
    // The events go out after the whole page is stored, at most once each, so a listener that
    // reads the store finds the new values together and not half of them.
    if (changed[0])
        fire(OnOBCommPref);
    if (changed[1])
        fire(OnOBChildOrdPref);
    if (changed[2])
        fire(OnOBAutoFilterPref);
}

void TKx2UserPreferenceFrm::LoadAccountPage() {
    TUserConfigMgr& config = store();
    auto flag = [&](const char* key) {
        return config.GetBooleanValue(kPreference, QString::fromLatin1(key));
    };
    for (QComboBox* list : {cbClosePositionMode, cmbInsuffMarginType, cmbZebraColorMode})
        preflists::FillCombo(list, valueList(list));
    preflists::LoadCombo(cbClosePositionMode, valueList(cbClosePositionMode),
                         pref(QStringLiteral("closePositionMode")));
    preflists::LoadCombo(cmbInsuffMarginType, valueList(cmbInsuffMarginType),
                         pref(QStringLiteral("InsuffMarginCallWMode")));
    edtInsufficientMargin->setText(pref(QStringLiteral("InsuffMarginCallWValue")));
    preflists::LoadCombo(cmbZebraColorMode, valueList(cmbZebraColorMode),
                         pref(QStringLiteral("ZebraColorMode")));

    // Only a client trading in more than one currency chooses the one accounts show in.
    const bool currencies = config.IsMultiCurrency();
    // The box itself is closed to a client with a single currency, and SaveAccountPage takes its
    // enabled state as the sign that the currency keys may be written.
    cbDefEqualToCurrency->setEnabled(currencies);
    {
        const QSignalBlocker block(cmbDefEqualToCur);
        cmbDefEqualToCur->clear();
        if (currencies) {
            QStringList known;
            // HasInstance is asked first so that the dialog does not depend on the currency data
            // being there. Without it the list is made from an empty set of codes and the base
            // currency alone.
            if (TCurrencyProcessor::HasInstance()) {
                const TCurrencyProcessor& rates = TCurrencyProcessor::GetInstance();
                for (int i = 0; i < rates.CurrencyCount(); ++i)
                    known << rates.CurrencyAt(i)->Code;
            }
            cmbDefEqualToCur->addItems(
                preflists::DisplayCurrencyItems(known, TCurrencyProcessor::BaseCurrency()));
            // A stored currency that is no longer in the list gives -1, and the first item is
            // shown in its place.
            const int index = cmbDefEqualToCur->findText(pref(QStringLiteral("AccountDispCur")));
            cmbDefEqualToCur->setCurrentIndex(index >= 0 ? index : 0);
        } else {
            cbDefEqualToCurrency->setChecked(false);
            cmbDefEqualToCur->setCurrentIndex(-1);
        }
    }
    cbShowZeroQty->setChecked(flag("DisplayZeroQty"));
    cbAcctExplorerFilterMode->setChecked(flag("AcctExplorerFilterMode"));
    cbFullMarketPriceStyle->setChecked(flag("DisplayFullMarketPriceStyle"));

    // The right PackAcctInfo is enough by itself. Without it the group shows if ShowAccountInfo
    // does not start with N and the user lacks NonNetOffPosition, so an empty setting and no
    // special rights still show it.
    const bool accountInfo =
        entitled(QStringLiteral("PackAcctInfo")) ||
        (!config.GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("ShowAccountInfo"))
              .startsWith(QLatin1Char('N'), Qt::CaseInsensitive) &&
         !entitled(QStringLiteral("NonNetOffPosition")));
    gbAcctInfo->setVisible(accountInfo);
    cbAcctInfoMarginCall->setEnabled(accountInfo);
    cbAcctInfoMarginCall->setChecked(accountInfo && flag("MarginCallWarn"));
    fillFixed(cmbAcctInfoStyle, {QStringLiteral("Global Style"), QStringLiteral("Combine Style")});
    cbAcctInfoStyle->setChecked(accountInfo && flag("AcctInfoStyleCheck"));
    cmbAcctInfoStyle->setCurrentIndex(
        config.GetIntValue(kPreference, QStringLiteral("AcctInfoStyle")) == 1 ? 1 : 0);

    cbNegativePosWarn->setChecked(flag("NegativePosWarn"));
    const bool iMode = connectionMode() == 1;
    // The cash client option needs a connection mode other than 1 and one of two rights, while the
    // option to show all margin call records accepts PLMon alone. A user with just
    // MARGINCALLWINDOW gets the first box and not the second.
    const bool cashClient =
        !iMode && (entitled(QStringLiteral("MARGINCALLWINDOW")) || entitled(QStringLiteral("PLMon")));
    cbMarginCallCashClient->setEnabled(cashClient);
    cbMarginCallCashClient->setChecked(cashClient && flag("MCW_ShowCashClient"));
    const bool allRecords = !iMode && entitled(QStringLiteral("PLMon"));
    cbShowAllMarginCallRecord->setEnabled(allRecords);
    cbShowAllMarginCallRecord->setChecked(allRecords && flag("MM_ShowAllMCRecord"));

    const bool lme = entitled(QStringLiteral("LMEPosition"));
    grpLMEPosition->setVisible(lme);
    fillFixed(cbbLMEPosDblClickStyle, {QStringLiteral("Copy Symbol"), QStringLiteral("Show Detail")});
    chkLMEPosDblClickStyle->setChecked(lme && flag("LMEPosDblClickStyleCheck"));
    cbbLMEPosDblClickStyle->setCurrentIndex(
        config.GetIntValue(kPreference, QStringLiteral("LMEPosDblClickStyle")) == 1 ? 1 : 0);

    cbZebraColorMode->setChecked(flag("ZebraColorModeCheck"));
    cbClosePosMode->setChecked(flag("ClosePosModeCheck"));
    cbInsufficientMarginRecord->setChecked(flag("InsufficientMarginCheck"));
    // With a single currency the box was unticked above and must stay so, whatever flag is stored;
    // only a client with several currencies gets the stored tick.
    if (currencies)
        cbDefEqualToCurrency->setChecked(flag("AccountDispCurCheck"));
    updateAccountEnabling();
}

void TKx2UserPreferenceFrm::updateAccountEnabling() {
    // Does nothing until the zebra list exists, since the lines below use the page's controls
    // without further tests.
    if (!cmbZebraColorMode)
        return;
    cmbZebraColorMode->setEnabled(cbZebraColorMode->isChecked());
    cbClosePositionMode->setEnabled(cbClosePosMode->isChecked());
    cmbInsuffMarginType->setEnabled(cbInsufficientMarginRecord->isChecked());
    edtInsufficientMargin->setEnabled(cbInsufficientMarginRecord->isChecked());
    // Both conditions are tested because the box can be closed to the user for lack of a second
    // currency, and then its list must not open either.
    cmbDefEqualToCur->setEnabled(cbDefEqualToCurrency->isEnabled() &&
                                 cbDefEqualToCurrency->isChecked());
    cmbAcctInfoStyle->setEnabled(cbAcctInfoStyle->isChecked());
    cbbLMEPosDblClickStyle->setEnabled(chkLMEPosDblClickStyle->isChecked());
}

void TKx2UserPreferenceFrm::SaveAccountPage() {
    TUserConfigMgr& config = store();
    // One mark for each event, so a change to the close position mode, for example, is not
    // announced as an account change. savePair and saveFlag only ever set these marks.
    bool account = false, cashClient = false, allRecords = false, closePos = false,
         infoStyle = false, lme = false;
    saveFlag(cbShowZeroQty, "DisplayZeroQty", account);
    saveFlag(cbAcctInfoMarginCall, "MarginCallWarn", account);
    saveFlag(cbAcctExplorerFilterMode, "AcctExplorerFilterMode", account);
    saveFlag(cbNegativePosWarn, "NegativePosWarn", account);
    saveFlag(cbMarginCallCashClient, "MCW_ShowCashClient", cashClient);
    saveFlag(cbShowAllMarginCallRecord, "MM_ShowAllMCRecord", allRecords);

    const QString marginFlag = QStringLiteral("InsufficientMarginCheck");
    const QString marginMode = QStringLiteral("InsuffMarginCallWMode");
    const QString marginValue = QStringLiteral("InsuffMarginCallWValue");
    if (cbInsufficientMarginRecord->isChecked()) {
        if (!config.GetBooleanValue(kPreference, marginFlag)) {
            config.StoreIniValue(kPreference, marginFlag, true);
            account = true;
        }
        const int mode = cmbInsuffMarginType->currentIndex() == 1 ? 1 : 0;
        // The second test is for a mode that was never stored: an empty text can compare equal to
        // 0 as a number, and without the test the mode would stay unwritten although the flag is
        // on.
        if (config.GetIntValue(kPreference, marginMode) != mode || pref(marginMode).isEmpty()) {
            config.StoreIniValue(kPreference, marginMode, mode);
            account = true;
        }
        if (edtInsufficientMargin->text() != pref(marginValue)) {
            config.StoreIniValue(kPreference, marginValue, edtInsufficientMargin->text());
            account = true;
        }
    } else if (config.GetBooleanValue(kPreference, marginFlag)) {
        // Unticking a stored warning resets the whole group: the mode goes to 0 and the limit to
        // 1.2, so the next time the box is ticked the user starts from these values and not from
        // the old ones.
        config.StoreIniValue(kPreference, marginFlag, false);
        config.StoreIniValue(kPreference, marginMode, QStringLiteral("0"));
        config.StoreIniValue(kPreference, marginValue, QStringLiteral("1.2"));
        account = true;
    }
    savePair(cbZebraColorMode, QStringLiteral("ZebraColorModeCheck"),
             QStringLiteral("ZebraColorMode"),
             preflists::SaveCombo(cmbZebraColorMode, valueList(cmbZebraColorMode)),
             QStringLiteral("0"), account);
    // A disabled box says that the client has a single currency, or that the group is read-only.
    // The stored currency is kept untouched then instead of being reset to the base currency.
    if (cbDefEqualToCurrency->isEnabled()) {
        const QString flagKey = QStringLiteral("AccountDispCurCheck");
        const QString key = QStringLiteral("AccountDispCur");
        if (cbDefEqualToCurrency->isChecked()) {
            config.StoreIniValue(kPreference, flagKey, true);
            if (cmbDefEqualToCur->currentText() != pref(key)) {
                config.StoreIniValue(kPreference, key, cmbDefEqualToCur->currentText());
                account = true;
            }
        } else if (config.GetBooleanValue(kPreference, flagKey)) {
            config.StoreIniValue(kPreference, flagKey, false);
            config.StoreIniValue(kPreference, key, TCurrencyProcessor::BaseCurrency());
            account = true;
        }
    }
    savePair(cbClosePosMode, QStringLiteral("ClosePosModeCheck"),
             QStringLiteral("closePositionMode"),
             preflists::SaveCombo(cbClosePositionMode, valueList(cbClosePositionMode)),
             QStringLiteral("0"), closePos);
    savePair(cbAcctInfoStyle, QStringLiteral("AcctInfoStyleCheck"), QStringLiteral("AcctInfoStyle"),
             QString::number(qMax(0, cmbAcctInfoStyle->currentIndex())), QStringLiteral("0"),
             infoStyle);
    savePair(chkLMEPosDblClickStyle, QStringLiteral("LMEPosDblClickStyleCheck"),
             QStringLiteral("LMEPosDblClickStyle"),
             QString::number(qMax(0, cbbLMEPosDblClickStyle->currentIndex())), QStringLiteral("0"),
             lme);
    if (cashClient)
        fire(OnShowCashClientInMCW);
    if (allRecords)
        fire(OnMMShowAllMCRecord);
    if (account)
        fire(OnAcctPreference);
    if (closePos)
        fire(OnClosePosModel);
    if (infoStyle)
        fire(OnAcctInfoStyle);
    if (lme)
        fire(OnLMEPosPrfUpdate);
}

// Shared by all dialogs and empty until other code assigns it. SaveOthersPage tests it before the
// call, so the dialog also works without it.
std::function<void()> TKx2UserPreferenceFrm::ApplyAutoLockSettings;

namespace userpref {
const std::pair<QCheckBox* TKx2UserPreferenceFrm::*, const char*> kPLCostFlags[] = {
    {&TKx2UserPreferenceFrm::cbTVShowName, "PLTVShowName"},
    {&TKx2UserPreferenceFrm::cbTVBSBreakdown, "PLTVBSBreakDown"},
    {&TKx2UserPreferenceFrm::cbTVDayTradeOnly, "PLTVDayTradeOnly"},
    {&TKx2UserPreferenceFrm::cbCVShowName, "PLCVShowName"},
    {&TKx2UserPreferenceFrm::cbCVBSBreakdown, "PLCVBSBreakDown"},
};
}  // namespace userpref

void TKx2UserPreferenceFrm::loadPLCost() {
    // A value starting with N removes the P&L Cost view and leaves the list with the one item
    // Today P&L. An empty value keeps both.
    const bool costView = !store()
                               .GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("ShowPNLCost"))
                               .startsWith(QLatin1Char('N'), Qt::CaseInsensitive);
    {
        const QSignalBlocker block(cmbPL);
        cmbPL->clear();
        // Shown in the user's language, each keeping its English caption, which names the view.
        for (const QString& caption : {QStringLiteral("Today P&L"), QStringLiteral("P&L Cost")})
            if (costView || caption == QLatin1String("Today P&L"))
                cmbPL->addItem(rt::moduleText(caption), caption);
        cmbPL->setCurrentIndex(0);
    }
    for (const auto& [box, key] : kPLCostFlags)
        (this->*box)->setChecked(store().GetBooleanValue(kPreference, QString::fromLatin1(key)));
    // The list was filled with its signals blocked, so the handler has not run and the options of
    // both views would still be showing side by side.
    cmbPLChange();
}

// The options of the chosen P&L view are the ones shown.
void TKx2UserPreferenceFrm::cmbPLChange() {
    // The decision rests on the English caption kept as item data, because the visible text may be
    // translated. Anything that does not map to PLCost is treated as the today view, which
    // includes an empty caption.
    const bool today =
        preflists::PLViewCaptionToKey(cmbPL->currentData().toString()) != QLatin1String("PLCost");
    for (QCheckBox* box : {cbTVShowName, cbTVBSBreakdown, cbTVDayTradeOnly})
        box->setVisible(today);
    for (QCheckBox* box : {cbCVShowName, cbCVBSBreakdown})
        box->setVisible(!today);
}

// The flags of both views are compared, also those of the view not shown. Their boxes were loaded
// from the store, so hidden ones differ only if the user changed them before switching the view.
void TKx2UserPreferenceFrm::savePLCost() {
    bool changed = false;
    for (const auto& [box, key] : kPLCostFlags) {
        const QString name = QString::fromLatin1(key);
        if ((this->*box)->isChecked() == store().GetBooleanValue(kPreference, name))
            continue;
        store().StoreIniValue(kPreference, name, (this->*box)->isChecked());
        changed = true;
    }
    if (changed)
        fire(OnPLCostUpdate);
}

// Hot keys are kept per user by putting the login id in front: user U1 has the section
// "U1NumHotKeyConfig". Without a session the section is plain "NumHotKeyConfig".
QString TKx2UserPreferenceFrm::NumHotKeySection() {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return (session ? session->GetLoginID() : QString()) + QStringLiteral("NumHotKeyConfig");
}

void TKx2UserPreferenceFrm::LoadNumHotKeyPage() {
    TUserConfigMgr& config = store();
    // The tab is found through the page's object name instead of a fixed index, so it is still the
    // right one if tabs are added or moved.
    const int page = pcSetting->indexOf(findChild<QWidget*>(QStringLiteral("tsNumHotKey")));
    const bool shown = config.GetBooleanValue(QStringLiteral("CLIENT APP"),
                                              QStringLiteral("NumHotkeyVisible"));
    pcSetting->setTabVisible(page, shown);
    // The early return leaves the edits and the type list empty. SaveNumHotKeyPage makes the
    // matching test on the tab, which keeps those empty fields from being stored.
    if (!shown)
        return;
    // This list runs parallel to the combo box. The box shows translated texts and the code to
    // store is taken from here by index: a user with only the OEFOK right gets LO at 0 and FOK at
    // 1.
    m_hotKeyOrderTypes = {QStringLiteral("LO")};
    if (entitled(QStringLiteral("OEFAK")))
        m_hotKeyOrderTypes << QStringLiteral("FAK");
    if (entitled(QStringLiteral("OEFOK")))
        m_hotKeyOrderTypes << QStringLiteral("FOK");
    fillFixed(cmbOrderType, m_hotKeyOrderTypes);
    cmbOrderType->setCurrentIndex(0);
    // Until the user saves hot keys of their own, the template's are shown.
    QString section = NumHotKeySection();
    // A first buy quantity of 0 is the sign that the user has saved nothing, since edtTradeQTYExit
    // does not let an edited 0 stand. The whole template section is used then, both sides and the
    // order type.
    if (config.GetIntValue(section, QStringLiteral("BuyTrade1")) == 0)
        section = QStringLiteral("DefaultNumHotKeyConfig");
    for (int i = 0; i < 4; ++i) {
        edtBuyTrade[i]->setText(QString::number(
            config.GetIntValue(section, QStringLiteral("BuyTrade%1").arg(i + 1))));
        edtSellTrade[i]->setText(QString::number(
            config.GetIntValue(section, QStringLiteral("SellTrade%1").arg(i + 1))));
    }
    // A stored type the user may no longer use is not in the list. Stored "FAK" without the OEFAK
    // right gives -1, and LO stays selected from above.
    const int type =
        m_hotKeyOrderTypes.indexOf(config.GetStrValue(section, QStringLiteral("HotkeyOrderType")));
    if (type >= 0)
        cmbOrderType->setCurrentIndex(type);
}

// toInt gives 0 both for a real zero and for text it cannot convert, such as an empty edit or a
// number too large for an int. In each of these cases the edit becomes "1"; "25" is left as typed.
void TKx2UserPreferenceFrm::edtTradeQTYExit(QLineEdit* edit) {
    bool ok = false;
    if (edit->text().trimmed().toInt(&ok) == 0 || !ok)
        edit->setText(QStringLiteral("1"));
}

void TKx2UserPreferenceFrm::SaveNumHotKeyPage() {
    const int page = pcSetting->indexOf(findChild<QWidget*>(QStringLiteral("tsNumHotKey")));
    // A hidden tab was not loaded, so saving it would store empty quantities over the user's hot
    // keys.
    if (!pcSetting->isTabVisible(page))
        return;
    TUserConfigMgr& config = store();
    const QString section = NumHotKeySection();
    for (int i = 0; i < 4; ++i)
        config.StoreIniValue(section, QStringLiteral("BuyTrade%1").arg(i + 1),
                             edtBuyTrade[i]->text());
    for (int i = 0; i < 4; ++i)
        config.StoreIniValue(section, QStringLiteral("SellTrade%1").arg(i + 1),
                             edtSellTrade[i]->text());
    const int type = cmbOrderType->currentIndex();
    // The index has to fit the list of codes. With no selection, -1, the stored order type is left
    // as it is.
    if (type >= 0 && type < m_hotKeyOrderTypes.size())
        config.StoreIniValue(section, QStringLiteral("HotkeyOrderType"), m_hotKeyOrderTypes[type]);
}

// Answers null while the group is not built and for a name without a box. The callers that loop
// over kConfirmKeys use the result directly, so each box named there must also have a row in
// confirmRows.
QCheckBox* TKx2UserPreferenceFrm::ConfirmationBox(const QString& name) const {
    return gbConfirmSetting ? gbConfirmSetting->findChild<QCheckBox*>(name) : nullptr;
}

void TKx2UserPreferenceFrm::LoadMessagePopupPage() {
    TUserConfigMgr& config = store();
    m_forcedConfirmations = tradingPasswordOn();
    // With the trading password on, the forced boxes are shown ticked whatever the store says; the
    // others follow their stored flag. The password switch is read once here and kept for the
    // later calls of applyForcedConfirmations.
    for (const ConfirmKey& entry : kConfirmKeys) {
        QCheckBox* box = ConfirmationBox(QString::fromLatin1(entry.box));
        if (entry.forced && m_forcedConfirmations)
            box->setChecked(true);
        else
            box->setChecked(config.GetBooleanValue(kPreference, QString::fromLatin1(entry.key)));
    }
    applyForcedConfirmations();
}

// Needed twice: after loading, and again at the end of BuildConfirmationList, which enables the
// boxes the user is entitled to and would otherwise let a forced confirmation be unticked.
void TKx2UserPreferenceFrm::applyForcedConfirmations() {
    if (!m_forcedConfirmations)
        return;
    for (const ConfirmKey& entry : kConfirmKeys) {
        if (entry.forced)
            ConfirmationBox(QString::fromLatin1(entry.box))->setEnabled(false);
    }
}

void TKx2UserPreferenceFrm::SaveMessagePopupPage() {
    TUserConfigMgr& config = store();
    bool changed = false;
    // Compares the tick with the stored flag at the moment of the call. After write has stored the
    // same box the answer is false, so the comparison has to come first.
    auto differs = [&](const char* box) {
        return ConfirmationBox(QString::fromLatin1(box))->isChecked() !=
               config.GetBooleanValue(kPreference, confirmKey(QString::fromLatin1(box)));
    };
    auto write = [&](const char* box) {
        config.StoreIniValue(kPreference, confirmKey(QString::fromLatin1(box)),
                             ConfirmationBox(QString::fromLatin1(box))->isChecked());
    };
    if (differs("cbplaceConfbox")) {
        write("cbplaceConfbox");
        changed = true;
    }
    // These two comparisons must stand before the loop below, which writes both boxes; afterwards
    // the difference would be gone and the event would not fire.
    if (differs("cbCompPopupBox") || differs("cbFAKWarning"))
        changed = true;
    for (const char* box : kConfirmEverySave)
        write(box);
    // The bulk cancel box is not in the list written on each save, so it is stored here and only
    // when it differs.
    if (differs("cbBulkCancelWarning")) {
        write("cbBulkCancelWarning");
        changed = true;
    }
    if (changed)
        fire(OnMessagePopupPref);
}

// Only enabled states change here, not ticks. A ticked denominator box keeps its tick while the
// second bond style closes it, and it comes back as it was when the user picks the first style
// again.
void TKx2UserPreferenceFrm::updateDataFormatEnabling() {
    const bool fullDescription =
        cbBondPriceStyle->isChecked() && cmbBondPriceStyle->currentIndex() == 1;
    cmbBondPriceStyle->setEnabled(cbBondPriceStyle->isChecked());
    // A full description carries its own fraction, so no denominator applies to it.
    cbPriceDenominator->setEnabled(!fullDescription);
    cmbPriceDenominator->setEnabled(!fullDescription && cbPriceDenominator->isChecked());
}

void TKx2UserPreferenceFrm::applyViewOnlyGroups() {
    // The administrator's word, which the user's own profile cannot lift.
    const QString viewOnly = store().GetAdminSwitch(QStringLiteral("ViewOnlyPreference")).toUpper();
    if (viewOnly.isEmpty())
        return;
    // A word counts wherever it appears in the text, so any separator will do: "data;color"
    // becomes "DATA;COLOR" and closes gbPrecision, gbColor, gbSound and gbFlash. Disabling a group
    // box also disables the widgets inside it.
    for (const ViewOnlyWord& entry : viewOnlyWords()) {
        if (!viewOnly.contains(QString::fromLatin1(entry.word)))
            continue;
        for (const QString& name : entry.groups) {
            if (QWidget* group = findChild<QWidget*>(name))
                group->setEnabled(false);
        }
        const QString word = QString::fromLatin1(entry.word);
        // The entries word also closes these controls one by one, on top of the groups in the
        // table, and remembers the fact in m_entriesViewOnly.
        if (word == QLatin1String("ENTRIES")) {
            m_entriesViewOnly = true;
            cbEditQtyGrpBtnInOE->setEnabled(false);
            cbSplitQtyByPerc->setEnabled(false);
            cbEditBuyQty->setEnabled(false);
            cbEditSellQty->setEnabled(false);
            edtBuyQty->setEnabled(false);
            edtSellQty->setEnabled(false);
        } else if (word == QLatin1String("MARKET")) {
            cbSpecialBrokerIDClick();
        }
    }
}

// Fills the map with the files in use now. The map then holds the user's unsaved picks, and
// saveSounds compares it with the same profile function to find out which events changed.
void TKx2UserPreferenceFrm::LoadSoundFiles() {
    for (const char* event : kSoundEventOrder) {
        const QString key = QString::fromLatin1(event);
        m_soundFiles[key] = TUserProfile::CustomSoundFile(key);
    }
}

void TKx2UserPreferenceFrm::BuildConfirmationList() {
    const QString disabled = store().GetAdminSwitch(QStringLiteral("disableWorkButton"));
    // The work button counts as disabled unless the administrator's value starts with N, so an
    // empty value means disabled. The parent cancel confirmation is then not offered, even to a
    // user with the GO right.
    m_workButtonDisabled = !disabled.startsWith(QLatin1Char('N'), Qt::CaseInsensitive);
    m_confirmationList.clear();
    for (const ConfirmRow& entry : confirmRows()) {
        auto* box = gbConfirmSetting->findChild<QCheckBox*>(QString::fromLatin1(entry.box));
        // A row without a condition is listed as it was built, visible and enabled. The row for
        // placing an order is one of these and comes first in the table, so the list is not empty
        // and its first box stays at the top.
        if (!entry.condition) {
            m_confirmationList << box;
            continue;
        }
        const bool offered = entry.condition(m_workButtonDisabled);
        // Both states are set from the rights each time, so a second run after an import can bring
        // back a box as well as take one away.
        box->setVisible(offered);
        box->setEnabled(offered);
        if (offered)
            m_confirmationList << box;
    }
    // The loop may just have enabled boxes that the trading password keeps on, so the forced ones
    // are closed again before the boxes are arranged.
    applyForcedConfirmations();
    ArrangeConfirmationBoxes();
}

// Closes the shown boxes up under the first one and sizes the group to them.
void TKx2UserPreferenceFrm::ArrangeConfirmationBoxes() {
    if (m_confirmationList.isEmpty())
        return;
    // Boxes left out of the list are hidden and leave no gap. With three listed boxes and the
    // first at 20, the others move to 42 and 64, whatever rows they were built in.
    int top = m_confirmationList.first()->y();
    for (int i = 1; i < m_confirmationList.size(); ++i) {
        top += 22;
        m_confirmationList[i]->move(m_confirmationList[i]->x(), top);
    }
    // The height depends on the number of listed boxes alone: three give 23 * 3 + 21 = 90. It is a
    // fixed height because the group has no layout to work one out.
    gbConfirmSetting->setFixedHeight(23 * int(m_confirmationList.size()) + 21);
}

// --- save ---

void TKx2UserPreferenceFrm::SaveAllPages() {
    // The pages are saved one after another, and each fires its own events as soon as it is
    // stored, so a listener can run before later pages are written. The opt-out is sent after
    // SaveOthersPage, as it concerns the order server and not the store.
    saveFonts();
    saveColors();
    SaveLanguage();
    saveSounds();
    saveFlash();
    savePLCost();
    SaveWarnings();
    SaveMessagePopupPage();
    SaveOrderEntriesPage();
    SaveOrderBookPage();
    SaveMarketPage();
    SaveAccountPage();
    SaveDataFormatPage();
    SaveOthersPage();
    SendTradeNotificationOptOut();
    SaveNumHotKeyPage();
}

void TKx2UserPreferenceFrm::saveFonts() {
    TUserConfigMgr& config = store();
    const QString scheme = fontScheme();
    config.StoreIniValue(kPreference, QStringLiteral("FontStyle"), scheme);
    bool changed = false;
    for (auto [label, kind] :
         {std::pair{lblTitleFontShow, "Title"}, std::pair{lblLabelFontShow, "Label"},
          std::pair{lblDataFontShow, "Data"}}) {
        const QString key = QString::fromLatin1(kind) + QStringLiteral("Font");
        // A font that matches the stored one is skipped, so neither the store nor the font event
        // is touched when the user has only looked at the page.
        if (sameFont(label->font(), config.GetFontValue(scheme, key)))
            continue;
        // The font is stored together with its size limits, the maximum first and then the
        // minimum. Both are read back from the scheme, so saving a font hands the existing limits
        // on.
        config.StoreIniValue(
            scheme, key, config.GetStrValue(scheme, QStringLiteral("Max%1FontSize").arg(kind)),
            config.GetStrValue(scheme, QStringLiteral("Min%1FontSize").arg(kind)), label->font());
        changed = true;
    }
    // Without custom fonts the font group was hidden and the rest of the program is not told about
    // a font, even if a stored value was written above.
    if (changed && m_customFonts)
        fire(OnFontUpdate);
}

void TKx2UserPreferenceFrm::saveColors() {
    TUserConfigMgr& config = store();
    bool changed = false;
    // The scheme name is stored before the colours, because the loop below reads the name back and
    // works on the newly chosen scheme.
    if (chosenScheme(cbColorSchema) != pref(QStringLiteral("Color"))) {
        config.StoreIniValue(kPreference, QStringLiteral("Color"),
                             chosenScheme(cbColorSchema).trimmed());
        config.ResetCustomizeCompent();
        changed = true;
    }
    const QString scheme = pref(QStringLiteral("Color"));
    const bool external = externalColorsShown();
    for (const char* name : kColorSaveOrder) {
        const QString key = QString::fromLatin1(name);
        if (isExternalKey(key) && !external)
            continue;
        const rt::TColor colour = ColorButton(key)->CurrentColor();
        // Choosing another scheme has already loaded its colours into the buttons, so an untouched
        // button matches and is skipped. A colour edited after the switch is written into the new
        // scheme, and the old scheme keeps its own.
        if (config.GetColorValue(scheme, key) == colour)
            continue;
        config.StoreIniColorValue(scheme, key, colour);
        changed = true;
    }
    // ApplyColorScheme fires the colour event itself, after bringing the colour manager up to
    // date. The false makes it use the scheme chosen in the list.
    if (changed && OnColorUpdate)
        ApplyColorScheme(false);
}

void TKx2UserPreferenceFrm::saveSounds() {
    TUserConfigMgr& config = store();
    bool changed = false;
    if (chosenScheme(cbSoundStyle) != pref(QStringLiteral("sound"))) {
        config.StoreIniValue(kPreference, QStringLiteral("sound"),
                             chosenScheme(cbSoundStyle).trimmed());
        changed = true;
    }
    // Read after the name was stored, so that changed files go into the section of the sound
    // scheme just chosen.
    const QString scheme = currentSoundScheme();
    for (const char* name : kSoundEventOrder) {
        const QString event = QString::fromLatin1(name);
        const QString file = m_soundFiles.value(event);
        // File names are compared without regard to case, so the same path typed in other letters
        // is not a change.
        if (file.compare(TUserProfile::CustomSoundFile(event), Qt::CaseInsensitive) == 0)
            continue;
        config.StoreIniValue(scheme, event, file);
        changed = true;
    }
    // The comparison is a loop of its own and comes before the writing loop, which stores each
    // switch whether it changed or not. Once they are written, no difference would be left to
    // find.
    for (int i = 0; i < m_soundSwitches.size(); ++i) {
        const QString key = QString::fromLatin1(kSoundSwitches[i].key);
        if (m_soundSwitches[i]->isChecked() != config.GetBooleanValue(kPreference, key))
            changed = true;
    }
    for (int i = 0; i < m_soundSwitches.size(); ++i)
        config.StoreIniValue(kPreference, QString::fromLatin1(kSoundSwitches[i].key),
                             m_soundSwitches[i]->isChecked());
    if (changed)
        fire(OnSoundUpdate);
}

void TKx2UserPreferenceFrm::saveFlash() {
    TUserConfigMgr& config = store();
    config.StoreIniValue(kPreference, QStringLiteral("ManualTradeFlash"),
                         cbManualTradeFlash->isVisibleTo(this) && cbManualTradeFlash->isChecked());
    config.StoreIniValue(kPreference, QStringLiteral("NeedFlashCell"),
                         cbNeedFlashCell->isChecked());
    // The flash page keeps no change mark: both flags are written and the event goes out on each
    // save.
    fire(OnFlashUpdate);
}

void TKx2UserPreferenceFrm::SaveDataFormatPage() {
    TUserConfigMgr& config = store();
    bool changed = false;
    // A ticked box writes its flag every time and the value when it differs; an unticked box
    // writes only when it switches a stored "on" off, resetting the value.
    auto pair = [&](QCheckBox* box, const char* flagKey, const char* valueKey, int value,
                    const char* resetValue) {
        const QString flag = QString::fromLatin1(flagKey);
        const QString key = QString::fromLatin1(valueKey);
        if (box->isChecked()) {
            config.StoreIniValue(kPreference, flag, true);
            // The stored text is read as a number, with 0 for text that is not one. A missing
            // quantity precision would thus pass for a typed 0, so the empty text is tested as
            // well: with nothing stored, a value of 0 is still written.
            if (rt::StrToIntDef(config.GetStrValue(kPreference, key).trimmed(), 0) != value ||
                config.GetStrValue(kPreference, key).isEmpty()) {
                config.StoreIniValue(kPreference, key, value);
                changed = true;
            }
        } else if (config.GetBooleanValue(kPreference, flag)) {
            config.StoreIniValue(kPreference, flag, false);
            config.StoreIniValue(kPreference, key, QString::fromLatin1(resetValue));
            changed = true;
        }
    };
    // In these five pairs the fallback for unreadable text and the reset value are the same
    // number: 2, 0, 6, -1 and 2. An emptied edit under a ticked box is stored like a box that is
    // switched off, except for the flag.
    pair(cbAmountPrecision, "AmountPrecisionCheck", "AmountPrecision",
         precisionValue(eAmountPrecision, 2), "2");
    pair(cbQtyprecision, "QtyPrecisionCheck", "QtyPrecision", precisionValue(eQtyPrecision, 0),
         "0");
    pair(cbDefaultPrecision, "defaultprecisionCheck", "defaultprecision",
         precisionValue(eDefaultprecision, 6), "6");
    pair(cbDefQuotedPrcPrecision, "QtdPrcPrecisionCheck", "QuotedPricePrecision",
         precisionValue(edtDefQuotedPrcPrecision, -1), "-1");
    pair(cbDefCurrencyPrecision, "CurPrecisionCheck", "CurrencyPrecision",
         precisionValue(edtDefCurrencyPrecision, 2), "2");
    pair(cbAvgPriceMode, "AvgPriceModeCheck", "AvgPriceMode",
         qMax(0, cmbAvgPriceMode->currentIndex()), "0");

    // The bond keys take effect at the next start: written to the file only, every time.
    const preflists::TPrefValueList& denominators =
        *preflists::ValueList(QStringLiteral("cmbPriceDenominator"));
    // The tick is taken even if the second bond style has closed the box, so the denominator stays
    // stored for a later return to the first style. Off is written as -1, the value
    // LoadDataFormatPage reads as unticked.
    const bool denominatorOn = cbPriceDenominator->isChecked();
    config.WriteValueToIniFile(kPreference, QStringLiteral("BondPriceDenominator"),
                               denominatorOn
                                   ? preflists::SaveCombo(cmbPriceDenominator, denominators)
                                   : QStringLiteral("-1"));
    // Keeps the choice for the next dialog of this run, as the loaded settings do not follow the
    // file. The value is the list position and not the code written above, because the dialog
    // restores it by index.
    bondDenominatorIndex = denominatorOn ? cmbPriceDenominator->currentIndex() : -1;
    const bool styleOn = cbBondPriceStyle->isChecked();
    config.WriteValueToIniFile(kPreference, QStringLiteral("DenominatorModeCheck"),
                               styleOn ? QStringLiteral("Y") : QStringLiteral("N"));
    config.WriteValueToIniFile(kPreference, QStringLiteral("DenominatorModeValue"),
                               styleOn ? QString::number(qMax(0, cmbBondPriceStyle->currentIndex()))
                                       : QStringLiteral("0"));
    bondStyleIndex = styleOn ? cmbBondPriceStyle->currentIndex() : -1;

    if (cbShowZeroDecimal->isChecked() !=
        config.GetBooleanValue(kPreference, QStringLiteral("ShowZeroDecimal"))) {
        config.StoreIniValue(kPreference, QStringLiteral("ShowZeroDecimal"),
                             cbShowZeroDecimal->isChecked());
        changed = true;
    }
    // Does not set the change mark, so this setting alone fires no precision event. Its caption
    // carries the asterisk that the note on the page explains as effective upon the next login.
    if (cbFullMarketPriceStyle->isChecked() !=
        config.GetBooleanValue(kPreference, QStringLiteral("DisplayFullMarketPriceStyle")))
        config.StoreIniValue(kPreference, QStringLiteral("DisplayFullMarketPriceStyle"),
                             cbFullMarketPriceStyle->isChecked());
    if (changed)
        fire(OnDataPrecision);
}

// Used after an import, when the stored values have been replaced behind the dialog. The widgets
// are refreshed in the same order as in CreateView, and the events are then fired without a
// comparison, since the old values are no longer there to compare with.
void TKx2UserPreferenceFrm::ReloadAllPages() {
    LoadAllPages();
    BuildConfirmationList();
    LoadSoundFiles();
    for (const auto* event :
         {&OnColorUpdate, &OnPLCostUpdate, &OnQtySizeUpdate, &OnCopyPriceDoubleClick,
          &OnSoundUpdate, &OnClosePosModel, &OnOrderEntryPref, &OnMessagePopupPref, &OnOBCommPref,
          &OnOBChildOrdPref, &OnOBAutoFilterPref, &OnCopyPriceStyleChange, &OnSpecialBrokerId,
          &OnMktQtyGrpBtn, &OnAcctPreference, &OnShowCashClientInMCW, &OnMMShowAllMCRecord,
          &OnDataPrecision, &OnFlashUpdate})
        fire(*event);
}

// --- colours, fonts and sounds ---

void TKx2UserPreferenceFrm::cbColorSchemaChange() {
    const QString scheme = chosenScheme(cbColorSchema);
    // The list can report a change although the scheme is the one already shown. Loading the
    // colours again would then throw away those the user has edited but not yet saved.
    if (scheme == m_shownScheme)
        return;
    m_shownScheme = scheme;
    const bool external = externalColorsShown();
    for (const ColorRow& entry : kColorRows) {
        const QString key = QString::fromLatin1(entry.key);
        if (isExternalKey(key) && !external)
            continue;
        // Only the buttons change here. The scheme's name and the colours reach the store in
        // saveColors, so cancelling the dialog leaves the program as it was.
        ColorButton(key)->SetCurrentColor(store().GetColorValue(scheme, key));
    }
}

void TKx2UserPreferenceFrm::ApplyColorScheme(bool useDefaultScheme) {
    if (!OnColorUpdate)
        return;
    // The colour manager is refreshed before the event goes out, so that listeners asking it for a
    // colour get the new one.
    TKx2ColorManager::GetInstance().UpdateColor();
    fire(OnColorUpdate);
    StyleStockPriceEdit();
    // The alert window may not exist. It is coloured directly here because it takes its scheme by
    // name and its grid colours one by one.
    if (!Alert_Form)
        return;
    QString scheme;
    // After a reset the list in the dialog still shows the user's old choice, so the scheme is
    // taken from the program's own setting, with DefaultColor if that is empty.
    if (useDefaultScheme) {
        scheme = store().GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("color"));
        if (scheme.isEmpty())
            scheme = QStringLiteral("DefaultColor");
    } else {
        scheme = chosenScheme(cbColorSchema);
    }
    Alert_Form->setColorScheme(scheme);
    const TUserConfigMgr& config = store();
    Alert_Form->AlertGrid->setColor(config.GetColorValue(scheme, QStringLiteral("GridBackColor")));
    Alert_Form->AlertGrid->setFixedColor(
        config.GetColorValue(scheme, QStringLiteral("TitleBackColor")));
    // A palette is a copy, so the text colour is changed in it and the whole palette is then
    // handed back to the window.
    QPalette palette = Alert_Form->palette();
    palette.setColor(QPalette::WindowText,
                     rt::toQColor(config.GetColorValue(scheme, QStringLiteral("DataColor"))));
    Alert_Form->setPalette(palette);
    Alert_Form->update();
}

// The kind builds the keys: "Title" leads to TitleFont, MaxTitleFontSize and MinTitleFontSize in
// the font scheme. The choice goes into the preview label, from where saveFonts stores it; a
// cancelled dialog leaves the label unchanged.
void TKx2UserPreferenceFrm::pickFont(QLabel* preview, const QString& kind) {
    const TUserConfigMgr& config = store();
    const QString scheme = fontScheme();
    QFont font = config.GetFontValue(scheme, kind + QStringLiteral("Font"));
    const int maxSize = config.GetIntValue(scheme, QStringLiteral("Max%1FontSize").arg(kind));
    const int minSize = config.GetIntValue(scheme, QStringLiteral("Min%1FontSize").arg(kind));
    if (!TSizedFontDialog::Choose(this, font, minSize, maxSize))
        return;
    preview->setFont(font);
    preview->setText(font.family());
}

void TKx2UserPreferenceFrm::btnTitleFontOnClick() {
    pickFont(lblTitleFontShow, QStringLiteral("Title"));
}

void TKx2UserPreferenceFrm::btnLabelFontOnClick() {
    pickFont(lblLabelFontShow, QStringLiteral("Label"));
}

void TKx2UserPreferenceFrm::btnDataFontOnClick() {
    pickFont(lblDataFontShow, QStringLiteral("Data"));
}

// Switching the style replaces the files of all events in the map, including ones the user picked
// by hand since opening the dialog. An event the scheme has no file for takes the one from
// DefaultSound.
void TKx2UserPreferenceFrm::cbSoundStyleChange() {
    const QString scheme = chosenScheme(cbSoundStyle).trimmed();
    for (const char* name : kSoundEventOrder) {
        const QString event = QString::fromLatin1(name);
        const QString file = store().GetStrValue(scheme, event);
        m_soundFiles[event] =
            file.isEmpty() ? store().GetStrValue(QStringLiteral("DefaultSound"), event) : file;
    }
}

// The position of the button among the play buttons is its row in the sound table. The file comes
// from m_soundFiles, so the user hears a new pick before it is saved; a sender that is not one of
// these buttons gives -1 and is ignored.
void TKx2UserPreferenceFrm::ExecutePlaySoundAction(QObject* sender) {
    const int row = m_playButtons.indexOf(qobject_cast<QToolButton*>(sender));
    if (row < 0 || !m_soundPlayer)
        return;
    m_soundPlayer->PlayAlert(m_soundFiles.value(QString::fromLatin1(kSoundRows[row].event)));
}

// Lets the user pick another file for one event, starting from the current one. The pick is kept
// in m_soundFiles and reaches the store in saveSounds.
void TKx2UserPreferenceFrm::ExecuteSetSoundPath(QObject* sender) {
    const int row = m_setButtons.indexOf(qobject_cast<QToolButton*>(sender));
    if (row < 0)
        return;
    const QString event = QString::fromLatin1(kSoundRows[row].event);
    rt::OpenDialogRequest request;
    request.parent = this;
    request.filter = QStringLiteral("wav.(*.wav)|*.wav");
    request.defaultExt = QStringLiteral("wav");
    request.fileName = m_soundFiles.value(event);
    const QString chosen = rt::PromptOpenFile(request);
    // A cancelled dialog gives an empty name, and a typed name may not exist; in both cases the
    // event keeps the file it had.
    if (!chosen.isEmpty() && QFile::exists(chosen))
        m_soundFiles[event] = chosen;
}

// --- commands ---

void TKx2UserPreferenceFrm::closeHost(int result) {
    // The result is kept in the frame even if no host window is found, so it can still be read
    // when the frame is not shown inside a TFormChild.
    m_closeResult = result;
    if (TFormChild* host = TFormChild::HostOf(this))
        host->SetModalResult(result);
}

void TKx2UserPreferenceFrm::btnConfirmClick() {
    SaveAllPages();
    closeHost(rt::mrOk);
}

// Nothing is stored here, so edits still waiting in the widgets and in m_soundFiles are dropped.
// An import made before has already changed the store and stays.
void TKx2UserPreferenceFrm::btnCancelClick() {
    closeHost(rt::mrCancel);
}

void TKx2UserPreferenceFrm::btnResetToDefalutClick() {
    if (KX2MessageDlg(QStringLiteral("Confirm to reset all tab settings to default value?"),
                      rt::mtWarning, rt::mbYes | rt::mbNo, 0) != rt::mrYes)
        return;
    try {
        TUserConfigMgr& config = store();
        config.ResetToDefaultConfig();
        const QString file = config.UserProfileFileName();
        // The profile file goes after the settings held in memory have been reset, so that the
        // user's old values are not read again from it.
        if (QFile::exists(file))
            QFile::remove(file);
        for (const auto* event :
             {&OnPLCostUpdate, &OnQtySizeUpdate, &OnCopyPriceDoubleClick, &OnSoundUpdate,
              &OnClosePosModel, &OnOrderEntryPref, &OnMessagePopupPref, &OnOBCommPref,
              &OnOBChildOrdPref, &OnOBAutoFilterPref, &OnCopyPriceStyleChange, &OnSpecialBrokerId,
              &OnMktQtyGrpBtn, &OnAcctPreference, &OnShowCashClientInMCW, &OnMMShowAllMCRecord,
              &OnDataPrecision, &OnFlashUpdate, &OnFontUpdate})
            fire(*event);
        // The colours are applied last and with the default scheme, because the lists in the
        // dialog have not been loaded again and still show the old choice.
        ApplyColorScheme(true);
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Reset to default preference failed: ") + error.what(),
                  zubLogError);
    }
    // Closing with the cancel result goes past SaveAllPages. The widgets still hold the values
    // from before the reset, and saving them would undo it. The dialog closes this way also after
    // an error, which is only logged.
    closeHost(rt::mrCancel);
}

void TKx2UserPreferenceFrm::exportSettings(bool allSettings) {
    rt::SaveDialogRequest request;
    request.parent = this;
    request.fileName =
        allSettings ? QStringLiteral("SupportSettings") : QStringLiteral("PreferenceSettings");
    request.defaultExt = QStringLiteral("ini");
    request.filter = QStringLiteral("Ini Files(*.ini)|*.ini");
    request.overwritePrompt = true;
    // Keeps asking until the user picks an allowed name or cancels, and cancelling returns without
    // writing a file.
    for (;;) {
        const QString chosen = rt::PromptSaveFile(request);
        if (chosen.isEmpty())
            return;
        const QString name = QFileInfo(chosen).fileName();
        bool reserved = false;
        // Only the file name is compared, in any folder and without regard to case, so "zub.INI"
        // is refused as well.
        for (const char* system : {"ZUB.ini", "ZUBProfile.ini", "GlobalProfile.ini"})
            reserved =
                reserved || name.compare(QString::fromLatin1(system), Qt::CaseInsensitive) == 0;
        if (reserved) {
            // The name is put in after the text is translated, since a message with the name
            // already inside would not be found as a translation. The single arg call fills both
            // places marked %1.
            KX2MessageDlg(
                rt::moduleText(
                    QStringLiteral("Can Not save a file name as %1, %1 is a system reserved file."))
                    .arg(name),
                rt::mtWarning, rt::mbOK, 0);
            continue;
        }
        if (allSettings)
            store().ExportAllIniSettings(chosen);
        else
            store().ExportPreference(chosen);
        return;
    }
}

void TKx2UserPreferenceFrm::btnExportAllIniFileClick() {
    exportSettings(true);
}

void TKx2UserPreferenceFrm::btnExportPreferenceClick() {
    exportSettings(false);
}

void TKx2UserPreferenceFrm::btnImportPreferenceClick() {
    rt::OpenDialogRequest request;
    request.parent = this;
    request.defaultExt = QStringLiteral("ini");
    request.fileName = QStringLiteral("Preference");
    request.filter = QStringLiteral("Ini Files(*.ini)|*.ini");
    const QString chosen = rt::PromptOpenFile(request);
    if (chosen.isEmpty() || !QFile::exists(chosen))
        return;
    // The pages are reloaded only if the store reports that the import succeeded; otherwise the
    // dialog keeps what it shows, including edits not yet saved.
    if (store().ImportPreference(chosen))
        ReloadAllPages();
}
