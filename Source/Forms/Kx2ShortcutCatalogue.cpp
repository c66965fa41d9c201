/*
 * Answers what an action tag is called, which category it belongs to and which keys it may take,
 * and turns a preset style into keyboard map lines. Texts, category titles and style names all
 * meet on the tag, so renumbering an action means changing each table that holds it. A key passes
 * two separate gates: IsCapturableShortCut looks at the key and the style alone,
 * CheckSingleKeyRules also at the action's group.
 */
#include "Kx2ShortcutCatalogue.h"

#include "UserConfigMgr.h"
#include "rtAction.h"
#include "rtLanguageModule.h"

#include <QHash>
#include <algorithm>
#include <QStringList>

namespace {

// The eight texts that the order-entry groups repeat from their fifth slot on.
const char* const kSlots5To12[] = {"Ask Prc+Focus on Qty",
                                   "Bid Prc+Focus on Qty",
                                   "Bid Prc(When Prc=0)+Focus on Qty",
                                   "Ask Prc(When Prc=0)+Focus on Qty",
                                   "Bid Prc+Focus on Qty",
                                   "Ask Prc+Focus on Qty",
                                   "Call Max Qty",
                                   "Focus on Symbol"};

struct TextRun {
    int firstTag;
    std::initializer_list<const char*> texts;
    bool thenSlots = false;  // slots 5-12 follow the texts
};

// The position gives the tag: the first text is 501 and the last 529. Keep the order in step with
// kPresetNames, where for example keyZoom is 525, the 25th text here.
const char* const kOrderBookTexts[] = {
    "Cancel", "Cancel All", "Change+Focus on Price", "Activate", "Inactivate", "Approve",
    "Reject", "Confirm", "Work", "Activate All", "Inactivate All", "Cancel Last New Order",
    "Cancel & Replace", "Cancel & Reverse", "Focus on Order Book", "Focus on View List",
    "Show Pend/Queu/Part Orders Only", "Show All Orders", "Show Reje Orders Only", "Print",
    "Open Search Order Form", "Focus on Filter Value", "Show Comp/PCXL Orders Only",
    "Change+Focus on Qty", "Full Screen/Restore", "One Spread+ Order", "One Spread- Order",
    "Cancel All Buy", "Cance All Sell"};

// Tags between the runs stay without a text: the run from 901 ends at 916 and the next starts at
// 918, so for 917 ShortcutCommandText goes on to the action's own caption.
QHash<int, QString> buildPresetTexts() {
    QHash<int, QString> texts;
    const TextRun runs[] = {
        {1, {"Buy Submit", "Sell Submit", "Clear", "Focus on Account"}, true},
        {101, {"Set Buy", "Set Sell", "Work", "Submit", "Store", "Focus on Account", "Clear"},
         true},
        {116, {"Open End Submit"}},
        {201, {"Buy Submit", "Clear", "Focus on Account", "Sell Submit"}, true},
        {213, {"Buy MO Submit", "Sell MO Submit"}},
        {301,
         {"Buy Submit", "Sell Submit", "Focus on Account", "Ask Prc+Focus on Buy Qty",
          "Bid Prc+Focus on Sell Qty", "Bid Prc(When Prc=0)+Focus on Qty",
          "Ask Prc(When Prc=0)+Focus on Qty", "Bid Prc+Focus on Buy Qty",
          "Ask Prc+Focus on Sell Qty", "Call Max Qty", "Focus on Symbol"}},
        {401, {"Bulk Cancel"}},
        {601, {"Change+Focus on Price", "Cancel", "Activate", "Inactivate", "Cancel All"}},
        {801,
         {"Open Accunt Explorer", "Close One Position", "Close All Position By Account",
          "Switch To Multi Price", "Toggle Futures Multi Price", "Open Bulk Cancel",
          "Switch To AMS Price", "Open Position View",
          "Auto Filter Record In Order Book By Account",
          "Auto Filter Record In Order Book By Symbol", "Lock UI", "Next", "Prev",
          "Select/Un-select FAK", "Enabled/Disable Shortcut", "Focus Order Entry Price",
          "Focus Order Entry Quantity"}},
        {901,
         {"Set AO", "Set Buy", "Set Sell", "Clear", "Focus on Account",
          "Ask Prc+Buy Side+Focus on...(Configurable)",
          "Bid Prc+Sell Side+Focus on...(Configurable)",
          "Bid Prc(When Prc=0)+Focus on...(Configurable)",
          "Ask Prc(When Prc=0)+Focus on...(Configurable)",
          "Bid Prc+Buy Side+Focus on...(Configurable)",
          "Ask Prc+Sell Side+Focus on...(Configurable)", "Call Max Qty", "Focus on Symbol",
          "Copy Position", "Set Odd Lot", "Submit"}},
        {918,
         {"Sell All Position", "Lock Account", "Lock Symbol", "Lock Qty", "Split Qty Function",
          "AO Buy", "AO Sell"}},
        {1200, {"Hit Buy", "Hit Sell", "Join Buy", "Join Sell"}},
        {1300, {"Buy Submit", "Sell Submit", "Clear", "Focus on Account"}, true},
        {1400, {"Submit Change Order"}},
        {1601, {"Set Buy", "Set Sell", "Submit", "Focus on Account", "Clear"}, true},
        {1701,
         {"Buy Tran1", "Buy Tran2", "Buy Tran3", "Buy Tran4", "Sell Tran1", "Sell Tran2",
          "Sell Tran3", "Sell Tran4"}},
        {8001,
         {"Buy Submit", "Sell Submit", "Cancel", "Cancel All Buy", "Cance All Sell",
          "Next RadarARivir Form", "Pre RadarARivir Form", "Move Next Node", "Move Pre Node",
          "Load Open Qty"}},
    };
    // The shared slots follow straight after the run's own texts. The run at 101 has seven, 101 to
    // 107, so the slots take 108 to 115 and the separate run at 116 does not overlap them.
    for (const TextRun& run : runs) {
        int tag = run.firstTag;
        for (const char* text : run.texts)
            texts.insert(tag++, QString::fromLatin1(text));
        if (run.thenSlots)
            for (const char* text : kSlots5To12)
                texts.insert(tag++, QString::fromLatin1(text));
    }
    // These must be in the table before the quick pad copies them: 606 takes the text of 506,
    // "Approve", and 625 that of 525, "Full Screen/Restore". The last four, 526 to 529, are not
    // copied.
    int tag = 501;
    for (const char* text : kOrderBookTexts)
        texts.insert(tag++, QString::fromLatin1(text));
    // The quick pad repeats the order book's texts from its sixth action on.
    for (int t = 606; t <= 625; ++t)
        texts.insert(t, texts.value(t - 100));
    // Tags 1501 to 1510 fall in group 15, the one whose actions may take a bare letter in
    // single-key style.
    for (int n = 1; n <= 10; ++n)
        texts.insert(1500 + n, QStringLiteral("Quantity %1").arg(n));
    return texts;
}

struct CategoryTitle {
    int group;
    const char* newStyle;
    const char* oldStyle;
};

// Groups 7, 10 and 11 have no entry, so a tag such as 1001 gets an empty title.
const CategoryTitle kCategories[] = {
    {0, "Standard Order Entry", "Enter Order"},
    {1, "Advanced Order Types", "Enter Generic Order"},
    {2, "Futures Order Entry", "Enter Futures"},
    {3, "Smart Price Taker", "Enter Floating"},
    {4, "Bulk Cancel", "Bulk Cancel"},
    {5, "Order Book", "Order Book"},
    {6, "Quick Pad", "Quick Pad"},
    {8, "Global", "Global"},
    {9, "Power Orders", "Enter Global Order"},
    {12, "Flash Trade(Futures)", "Quick Enter Futures"},
    {13, "Book Trade Entry", "Book Trade Entry"},
    {14, "Change Order", "Change Order"},
    {15, "OE Quantity Buttons", "OE Quantity Buttons"},
    {16, "Customized Order Entry", "Customized Order Entry"},
    {17, "Futures Simplify Entry", "Futures Simplify Entry"},
    {80, "Click And Trade", "Click And Trade"},
};

struct NamedTag {
    const char* name;
    int tag;
};

// The two entries with -1 give the same answer as an unknown name, so a style line that uses them
// binds nothing.
const NamedTag kPresetNames[] = {
    {"keyOrderCancel", 501}, {"keyCancelAll", 502}, {"keyChangePrice", 503},
    {"keyActivate", 504}, {"keyInactivate", 505}, {"keyReply", 508}, {"keyActivateAll", 510},
    {"keyInactivateAll", 511}, {"keyCancelLastNewOrder", 512}, {"keyCancelNReplace", 513},
    {"keyCancelNReverse", 514}, {"keyFocusOrderBook", 515}, {"keyOrdbkPage", 516},
    {"keyOrderEnq", 517}, {"keyOrderAllEnq", 518}, {"keyOrderRejEnq", 519}, {"keyPrint", 520},
    {"keySearchOrder", 521}, {"keySetFilterFocus", 522}, {"keyTranEnq", 523},
    {"keyChangeQty", 524}, {"keyZoom", 525}, {"keyPlus1S", 526}, {"keyMinus1S", 527},
    {"KeyAcShortCut", 801}, {"KeyCloseOnePosition", 802}, {"KeyCloseAllPositionByAccount", 803},
    {"KeySwitchToMultiPrice", 804}, {"keyToggleFuturesMultiPrice", 805},
    {"KeyBulkCancelForm", 806}, {"keySwitchToAMSprice", 807}, {"KeyPositionViewForm", 808},
    {"keySelectFAK", 814}, {"keyTurnoffShortcut", 815}, {"KeyFocusOrderEntryPrice", 816},
    {"KeyFocusOrderEntryQty", 817}, {"keyAO", 901}, {"keyBuy", 902}, {"keySell", 903},
    {"keyClearOrderEntry", 904}, {"keyAcEntry", 905}, {"keyBuyTran", 906},
    {"keySellTran", 907}, {"keyBuyQueue", 908}, {"keySellQueue", 909}, {"keyBuyBestBid", 910},
    {"keySellBestAsk", 911}, {"keyCallMaxQty", 912}, {"keyOrderEntry", 913},
    {"keyCopyPosition", 914}, {"keyOddLot", 915}, {"keySubmit", 916},
    {"keySellAllPosition", 918}, {"KeyLockAccount", 919}, {"KeyLockSymbol", 920},
    {"KeySplitQtyByPerc", 922}, {"KeyAOBuy", 923}, {"KeyAOSell", 924},
    {"keyShowAcctOrder", -1}, {"keyShowSymbolOrder", -1},
};

const NamedTag kClassicExtraNames[] = {
    {"keyAutoFilterByAccount", 809}, {"keyAutoFilterBySymbol", 810}, {"KeyNext", 812},
    {"KeyPrev", 813}, {"KeyCancelAllBuy", 528}, {"KeyCancelAllSell", 529},
    {"keyQuoteRequest", 917}, {"KeyLockQty", 921},
};

// Names go in as lower case and both lookups lower the name they are asked for; the two must stay
// alike or mixed-case names are no longer found.
QHash<QString, int> buildNames(bool classic) {
    QHash<QString, int> names;
    for (const NamedTag& n : kPresetNames)
        names.insert(QString::fromLatin1(n.name).toLower(), n.tag);
    if (classic)
        for (const NamedTag& n : kClassicExtraNames)
            names.insert(QString::fromLatin1(n.name).toLower(), n.tag);
    return names;
}

const QString kSingleKeyStyle = QStringLiteral("Single_Key_ShortCut");

}  // namespace

QString ShortcutCommandText(const rt::TAction* action) {
    if (!action)
        return QString();
    // The preset text wins over the action's own caption, so tag 902 reads "Set Buy" whatever the
    // action calls itself.
    if (const QString preset = GetPresetShortCutText(action->Tag); !preset.isEmpty())
        return rt::moduleText(preset);
    QString caption;
    const QString text = action->Caption();
    for (int i = 0; i < text.size(); ++i)
        if (text[i] != u'&' || (i + 1 < text.size() && text[++i] == u'&'))
            caption += text[i];
    // A caption equal to the object name counts as no caption, so the hint gets its turn. The hint
    // and the name are returned without going through moduleText.
    if (!caption.isEmpty() && caption != action->Name())
        return rt::moduleText(caption);
    return !action->toolTip().isEmpty() ? action->toolTip() : action->Name();
}

QString GetPresetShortCutText(int tag) {
    static const QHash<int, QString> texts = buildPresetTexts();
    return texts.value(tag);
}

QString GetShortcutCategoryText(int tag, bool newCategoryStyle) {
    const int group = tag / 100;
    for (const CategoryTitle& c : kCategories)
        if (c.group == group)
            return QString::fromLatin1(newCategoryStyle ? c.newStyle : c.oldStyle);
    return {};
}

int GetPresetShortCutTagByName(const QString& name) {
    static const QHash<QString, int> names = buildNames(false);
    return names.value(name.toLower(), -1);
}

int GetClassicShortCutTagByName(const QString& name) {
    static const QHash<QString, int> names = buildNames(true);
    return names.value(name.toLower(), -1);
}

QString CurrentShortcutStyle() {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"),
                                                     QStringLiteral("KeyBoard"));
}

QStringList ShortcutStyleNames() {
    QStringList names;
    const QString list = TUserConfigMgr::GetInstance().GetStrValue(
        QStringLiteral("ShortCutStyleName"), QStringLiteral("ShortCutStyle"));
    for (const QString& name : list.split(u','))
        if (!name.trimmed().isEmpty())
            names << name.trimmed();
    return names;
}

bool IsSingleKeyStyle(const QString& style) {
    return style.compare(kSingleKeyStyle, Qt::CaseInsensitive) == 0;
}

QString CheckSingleKeyRules(const rt::TAction* action, int tag, rt::TShortCut shortCut,
                            const QString& style, bool evaluateAll) {
    // Without an action the group is -1, which matches no permitted group, so a key that a rule
    // covers is refused.
    const int group = action ? tag / 100 : -1;
    const bool singleKey = IsSingleKeyStyle(style);
    QString refusal;
    // 106, 107 and 109 are the virtual keys of *, + and - on the numeric pad. The whole value is
    // compared, so the rule does not apply while Ctrl, Alt or Shift is held.
    if (singleKey && (shortCut == 106 || shortCut == 107 || shortCut == 109)) {
        static const int entryGroups[] = {0, 1, 2, 3, 9, 12};
        if (std::find(std::begin(entryGroups), std::end(entryGroups), group) ==
            std::end(entryGroups)) {
            refusal = QStringLiteral("Single Key + - * only can assign to Order Entry");
            if (!evaluateAll)
                return refusal;
        }
    }
    // 65 to 90 are the bare letters A to Z. Outside single-key style they are refused for every
    // action; inside it tag 1503 may take one, as 1503 / 100 is 15, and tag 801 may not. No key is
    // in the ranges of both rules, so at most one of them refuses.
    if (shortCut >= 65 && shortCut <= 90 && (!singleKey || group != 15))
        refusal = QStringLiteral(
            "Single Key A ~ Z only can assign to Quantity Button Group In Single Key Style!");
    return refusal;
}

bool IsCapturableShortCut(rt::TShortCut shortCut, const QString& style) {
    const int key = shortCut & 0xFF;
    const rt::TShortCut modifiers = shortCut & (rt::scShift | rt::scCtrl | rt::scAlt);
    if (key == 16 || key == 17 || key == 18)  // a modifier alone
        return false;
    // Ctrl or Alt, with or without Shift, lets the key through. Shift alone does not: Ctrl+1 is
    // taken, while Shift+1 goes on and is refused as a digit.
    if (modifiers != 0 && modifiers != rt::scShift)
        return true;
    // The digits of the main row, the separator and divide keys of the numeric pad, and the
    // punctuation keys. The numeric pad's digits, 96 to 105, lie outside these ranges and are
    // taken.
    const bool swallowed = (key >= 48 && key <= 57) || key == 108 || key == 111 ||
                           (key >= 186 && key <= 192) || (key >= 219 && key <= 222);
    if (swallowed)
        return false;
    // The numeric pad's * depends on the style already here; its + and - pass and are left to
    // CheckSingleKeyRules.
    if (key == 106)
        return IsSingleKeyStyle(style);
    return true;
}

// Turns each "name=text" line round: "keyBuy=F5" becomes "F5=902". Two different texts for one
// name both stay, while a text belongs to the first line that binds it, compared without letter
// case.
QStringList StyleToKeyboardMapLines(const QStringList& sectionLines,
                                    int (*tagOf)(const QString&)) {
    QStringList lines;
    QStringList texts;
    for (const QString& line : sectionLines) {
        // Split at the first '=', so the text may contain one: "keyZoom=Ctrl+=" becomes
        // "Ctrl+==525", which MapLineOf reads back by its last '='.
        const int eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = line.left(eq).trimmed();
        const QString text = line.mid(eq + 1).trimmed();
        if (name.isEmpty() || text.isEmpty() || texts.contains(text, Qt::CaseInsensitive))
            continue;
        const int tag = tagOf(name);
        if (tag < 0)
            continue;
        // Noted only once the name is known, so a line with an unknown name does not block its key
        // for a later line.
        texts << text;
        lines << text + u'=' + QString::number(tag);
    }
    return lines;
}
