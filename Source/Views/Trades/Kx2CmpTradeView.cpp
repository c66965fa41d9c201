/*
 * Lists the company's futures fills as fixed-width text lines with the newest on top. Clone builds
 * the working view: it first loads the fills the order list holds, then listens to one price
 * source item named after the user. Both paths format a fill with TradeLine, and that text is what
 * ties them together: m_held counts the loaded lines, and addTrade uses up a count instead of
 * listing the same fill twice. The loading must therefore come before the listening.
 */
#include "Kx2CmpTradeView.h"

#include "AttrObject.h"
#include "Formatter.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "MarketViewSupport.h"
#include "PriceSource.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "KX2Dialogs.h"
#include "rtSysUtils.h"
#include "zubOrderBaseModel.h"
#include "zubTrade.h"

#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct RegisterCmpTrade {
    RegisterCmpTrade() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            6, [] { return static_cast<TFrameKx2Base*>(new TKx2CmpTradeFrm); });
    }
} registerCmpTrade;

// Cuts or pads to exactly the width so that the columns line up: at width 5, "ABC" gets two blanks
// and "ABCDEFG" becomes "ABCDE".
QString leftCut(const QString& text, int width) {
    return text.left(width).leftJustified(width);
}

}  // namespace

TKx2CmpTradeFrm::TKx2CmpTradeFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2CmpTradeFrm"));
}

// m_item is set only in Clone, so a frame that was merely constructed has nothing to take back.
// The price source is asked for again because it may be gone by now; the listener must go while it
// exists, since its callback holds a pointer to this view.
TKx2CmpTradeFrm::~TKx2CmpTradeFrm() {
    if (m_item)
        if (TPriceSource* source = TPriceSource::last())
            source->DeleteOnData(m_item, this);
}

int TKx2CmpTradeFrm::GetFrameCategory() const {
    return MarketViewSupport::styled(4, 6);
}

int TKx2CmpTradeFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::styled(4, 0);
}

int TKx2CmpTradeFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::styled(17, 1);
}

QString TKx2CmpTradeFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Company Trade");
}

// Any value starting with Y or y shows the view; an unset or empty setting hides it.
bool TKx2CmpTradeFrm::GetIsVisible() const {
    return TUserConfigMgr::GetInstance()
        .GetStrValue("CLIENT APP", "SubscribeCMPTrade")
        .startsWith(u'Y', Qt::CaseInsensitive);
}

TFrameKx2Base* TKx2CmpTradeFrm::Clone() {
    auto* view = new TKx2CmpTradeFrm();
    view->FMyView = new QListWidget(view);
    view->FMyView->setObjectName(QStringLiteral("FMyView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view->FMyView);
    QFont font(QStringLiteral("Courier New"));
    // The list widget must exist by now, because setTextFont works on FMyView without a check.
    view->setTextFont(font);
    auto* menu = new QMenu(view);
    QAction* fontItem = menu->addAction(MarketViewSupport::caption("Font"));
    fontItem->setObjectName(QStringLiteral("Font1"));
    connect(fontItem, &QAction::triggered, view, [view] { view->Font1Click(); });
    view->FMyView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view->FMyView, &QWidget::customContextMenuRequested, view,
            [view, menu](const QPoint& at) { menu->popup(view->FMyView->mapToGlobal(at)); });

    const TUserProfile* profile = TUserProfile::GetInstance();
    TPriceSource* source = TPriceSource::last();
    if (source && profile) {
        // The day's futures fills of the user's company that the order list holds already,
        // oldest first: a view opened again (by a switch of the language) shows them too,
        // where the feed does not send its day again to an item it serves already.
        if (const TZUBOrderBaseList* orders = TZUBOrderBaseList::GetInstance()) {
            QList<const TzubTrade*> held;
            for (int i = 0; i < orders->getCMPTradeCount(); ++i)
                if (const TzubTrade* trade = orders->getCMPTradeByIndex(i);
                    trade && trade->status == 3 && trade->exchange == QLatin1String("HKFE") &&
                    trade->user.compare(profile->UserID, Qt::CaseInsensitive) == 0)
                    held << trade;
            // Each line is inserted at row 0, so walking the fills from oldest to newest leaves
            // the newest on top. The stable sort keeps fills with the same time in the order of
            // the order list.
            std::stable_sort(held.begin(), held.end(), [](const TzubTrade* a, const TzubTrade* b) {
                return a->exeTime < b->exeTime;
            });
            for (const TzubTrade* trade : held) {
                const QString line = TradeLine(*trade);
                // Two fills can give the same line, so the lines are counted: two equal fills make
                // the count 2, and two feed messages are then needed to use it up.
                ++view->m_held[line];
                view->FMyView->insertItem(0, line);
            }
        }
        view->m_item = source->symbolOf(QStringLiteral("CMPTRD_HKFE_%1").arg(profile->UserID));
        if (view->m_item) {
            source->AddOnData(view->m_item, view, [view](TAttrObject* item) { view->HandleUpdate(item); });
            // The item may hold a trade from before the listener was added; HandleUpdate itself
            // drops an item that is not in state 1.
            view->HandleUpdate(view->m_item);
        }
    }
    view->InitializeColor();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        view->m_colours = hub->ListenChannel(
            kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->InitializeColor(); }, view);
    return view;
}

void TKx2CmpTradeFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    // Frames that did not come from Clone have no list to colour.
    if (!FMyView)
        return;
    applyBackColor(this, BackColor);
    QPalette palette = FMyView->palette();
    palette.setColor(QPalette::Base, rt::toQColor(GridBackColor));
    palette.setColor(QPalette::Text, rt::toQColor(DataColor));
    FMyView->setPalette(palette);
}

// The line doubles as the key for recognising a fill, so any change to its format must apply to
// the loaded and the fed fills alike. A side other than 0 or 1 leaves its column empty.
QString TKx2CmpTradeFrm::TradeLine(const TzubTrade& trade) {
    const QString side = trade.side == 0 ? QStringLiteral("B")
                         : trade.side == 1 ? QStringLiteral("S")
                                           : QString();
    // The quantity is rounded to a whole number as text and read back as an integer for the
    // abbreviated format; text that cannot be read counts as 0.
    const qint64 qty = rt::StrToInt64Def(rt::FormatFloat(QStringLiteral("#0"), trade.fillQty), 0);
    // The price keeps every digit: a cut one would misstate the trade.
    const QString price = TFormatter::FormatFloatAligned(trade.fillPrice).trimmed().leftJustified(6);
    // The call with several arguments replaces all markers in one pass, so a percent sign inside a
    // symbol or account is not taken for a marker.
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(side, leftCut(trade.symbol, 10), leftCut(TFormatter::FormatAbbreviated(qty), 5), price,
             trade.exeTime.rightJustified(8), trade.account.rightJustified(12));
}

// CreateFromCommand may give no trade for the item's values; nothing is listed then.
void TKx2CmpTradeFrm::HandleUpdate(TAttrObject* item) {
    TPriceSource* source = TPriceSource::last();
    if (!item || !source || source->stateOf(item) != 1)
        return;
    const std::unique_ptr<TzubTrade> trade =
        TzubTrade::CreateFromCommand(item->getAttrValueList());
    if (trade)
        addTrade(*trade);
}

void TKx2CmpTradeFrm::addTrade(const TzubTrade& trade) {
    // A fill the view took from the order list is not listed again when the feed sends it.
    // The feed's line carries no trade number: a fill is told by its line, each one once.
    const QString line = TradeLine(trade);
    // With a count of 2, the first two equal feed lines are swallowed and the third is inserted as
    // a new fill. The entry stays in the hash at 0, hence the test of the value as well.
    if (auto it = m_held.find(line); it != m_held.end() && it.value() > 0) {
        --it.value();
        return;
    }
    FMyView->insertItem(0, line);
}

QFont TKx2CmpTradeFrm::TextFont() const {
    return FMyView->font();
}

void TKx2CmpTradeFrm::setTextFont(const QFont& font) {
    setFont(font);
    FMyView->setFont(font);
    applyFontColor(FMyView, DataColor);
}

// A cancelled dialog leaves the font as it was.
void TKx2CmpTradeFrm::Font1Click() {
    QFont chosen = TextFont();
    if (KX2FontDialog(chosen, this))
        setTextFont(chosen);
}
