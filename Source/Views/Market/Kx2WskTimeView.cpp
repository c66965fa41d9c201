/*
 * Shows running clocks for the local time and for exchanges that report their status, as a grid of
 * rows or as one large label. Clone makes a view and build fills it, so an instance that was only
 * constructed has null widgets, which several methods test for. A status report reaches
 * HandleTimeUpdate, which stores its difference to the local clock as an offset; a one-second
 * timer then adds that offset to the local time and writes the visible texts. m_selected names the
 * clock of the single mode, and m_pending holds an exchange restored from a layout until it
 * reports.
 */
#include "Kx2WskTimeView.h"

#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "MarketViewSupport.h"
#include "UserConfigMgr.h"
#include "rtClock.h"
#include "KX2Dialogs.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "subItem.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Untranslated key of the local clock in m_clocks, m_selected and saved layouts, so a layout still
// matches after a change of language. It has to equal the initial value of m_selected in the
// header.
const QString kLocalKey = QStringLiteral("Local Time");

struct RegisterClocks {
    RegisterClocks() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            4, [] { return static_cast<TFrameKx2Base*>(new TKx2WskTimeFrm); });
    }
} registerClocks;

QString clockText(const QDateTime& time) {
    return time.toString(QStringLiteral("hh:mm:ss"));
}

}  // namespace

TKx2WskTimeFrm::TKx2WskTimeFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2WskTimeFrm"));
}

// The status item holds a callback into this view, so it is withdrawn before the view goes. m_item
// is null if build never ran or found no status item.
TKx2WskTimeFrm::~TKx2WskTimeFrm() {
    if (m_item)
        m_item->DeleteOnData(this, &TKx2WskTimeFrm::HandleTimeUpdate);
}

int TKx2WskTimeFrm::GetFrameCategory() const {
    return MarketViewSupport::styled(9, 4);
}

int TKx2WskTimeFrm::GetFrameGroupIndex() const {
    return MarketViewSupport::styled(2, 3);
}

int TKx2WskTimeFrm::GetFrameMenuItemIndex() const {
    return MarketViewSupport::styled(4, 11);
}

QString TKx2WskTimeFrm::GetMenuCaption() const {
    return MarketViewSupport::caption("Clock");
}

// An empty setting leaves the clock visible; "No" or "n" hides it.
bool TKx2WskTimeFrm::GetIsVisible() const {
    const QString show = TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", "ShowClock");
    return !show.startsWith(u'N', Qt::CaseInsensitive);
}

QString TKx2WskTimeFrm::DisplayName(const QString& key) const {
    return key == kLocalKey ? MarketViewSupport::caption("Local Time") : key;
}

QString TKx2WskTimeFrm::KeyOf(const QString& displayName) const {
    return displayName == MarketViewSupport::caption("Local Time") ? kLocalKey : displayName;
}

const TExchTime* TKx2WskTimeFrm::Clock(const QString& key) const {
    const auto it = m_clocks.constFind(key);
    return it == m_clocks.constEnd() ? nullptr : it->get();
}

TFrameKx2Base* TKx2WskTimeFrm::Clone() {
    auto* view = new TKx2WskTimeFrm();
    view->build();
    return view;
}

// The order matters: grid and label exist before a first report can write to them, and the local
// clock takes row 1 before exchanges add rows below it.
void TKx2WskTimeFrm::build() {
    pcClocks = new QStackedWidget(this);
    pcClocks->setObjectName(QStringLiteral("pcClocks"));
    tsMultiClocks = new QWidget(pcClocks);
    tsMultiClocks->setObjectName(QStringLiteral("tsMultiClocks"));
    tsSpecifiedClock = new QWidget(pcClocks);
    tsSpecifiedClock->setObjectName(QStringLiteral("tsSpecifiedClock"));
    pcClocks->addWidget(tsMultiClocks);
    pcClocks->addWidget(tsSpecifiedClock);

    gridExchTime = new rt::TStringGrid(tsMultiClocks);
    gridExchTime->setObjectName(QStringLiteral("gridExchTime"));
    gridExchTime->setColCount(2);
    gridExchTime->setRowCount(2);
    gridExchTime->setFixedRows(1);
    gridExchTime->setFixedCols(0);
    gridExchTime->setColWidths(0, 120);
    gridExchTime->setColWidths(1, 200);
    gridExchTime->setCells(0, 0, MarketViewSupport::caption("Exchange"));
    gridExchTime->setCells(1, 0, MarketViewSupport::caption("Time"));
    auto* multi = new QVBoxLayout(tsMultiClocks);
    multi->setContentsMargins(0, 0, 0, 0);
    multi->addWidget(gridExchTime);

    lblTime = new QLabel(QStringLiteral("00:00:00"), tsSpecifiedClock);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblTime->setAlignment(Qt::AlignCenter);
    auto* single = new QVBoxLayout(tsSpecifiedClock);
    single->setContentsMargins(0, 0, 0, 0);
    single->addWidget(lblTime);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcClocks);

    pmClockMode = new QMenu(this);
    pmClockMode->setObjectName(QStringLiteral("pmClockMode"));
    miSwitchMode = pmClockMode->addAction(MarketViewSupport::caption("Switch Mode"));
    miSwitchMode->setObjectName(QStringLiteral("miSwitchMode"));
    QAction* font = pmClockMode->addAction(MarketViewSupport::caption("Font"));
    font->setObjectName(QStringLiteral("Font1"));
    connect(miSwitchMode, &QAction::triggered, this, [this] { miSwitchModeClick(); });
    connect(font, &QAction::triggered, this, [this] { Font1Click(); });
    for (QWidget* surface : {static_cast<QWidget*>(gridExchTime), static_cast<QWidget*>(lblTime)}) {
        surface->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(surface, &QWidget::customContextMenuRequested, this, [this, surface](const QPoint& at) {
            if (surface == gridExchTime)
                pmClockModePopup(at);
            else
                pmClockModePopup(QPoint(-1, -1));
            pmClockMode->popup(surface->mapToGlobal(at));
        });
    }

    // Its offset stays 0, so the timer handles the local clock like the others and gets the
    // current time.
    auto local = std::make_shared<TExchTime>();
    local->name = QStringLiteral("LocalTime");
    local->caption = DisplayName(kLocalKey);
    local->time = rt::Clock::now();
    m_clocks.insert(kLocalKey, local);
    gridExchTime->setCells(0, 1, DisplayName(kLocalKey));
    gridExchTime->setCells(1, 1, clockText(local->time));

    QFont fixed(QStringLiteral("Lucida Console"));
    // A font sized in pixels reports a point size of -1, hence the fallback of 10; the large label
    // then gets 30.
    fixed.setPointSize(DataFont.pointSize() > 0 ? DataFont.pointSize() : 10);
    applyGridFont(fixed);
    QFont big = fixed;
    big.setPointSize(fixed.pointSize() * 3);
    lblTime->setFont(big);

    m_item = MarketViewSupport::marketStatusItem();
    if (m_item) {
        m_item->AddOnData(this, &TKx2WskTimeFrm::HandleTimeUpdate, QStringLiteral("TKx2WskTimeFrm"));
        // Data may have arrived before this view subscribed, so an item already in state 1 is read
        // at once instead of at its next report.
        if (m_item->state == 1)
            HandleTimeUpdate(m_item);
    }

    timerClock = new rt::ClockTimer(this);
    timerClock->setObjectName(QStringLiteral("timerClock"));
    timerClock->setInterval(1000);
    timerClock->OnTimer = [this] { timerClockTimer(); };
    timerClock->start();
    setMode(false);
    m_selected = kLocalKey;
    m_pending.clear();
    InitializeColor();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_colours = hub->ListenChannel(
            QStringLiteral("CID_COLORUPDATE"), [this](TObjectRef, TObjectRef) { InitializeColor(); }, this);
}

void TKx2WskTimeFrm::InitializeColor() {
    TFrameKx2Base::InitializeColor();
    if (!gridExchTime)
        return;
    applyBackColor(this, BackColor);
    gridExchTime->setColor(GridBackColor);
    gridExchTime->setFontColor(DataColor);
    gridExchTime->setRowColor(0, TitleBackColor);
    gridExchTime->setRowFontColor(0, TitleFontColor);
    applyFontColor(lblTime, DataColor);
    applyBackColor(lblTime, BackColor);
}

// The header row takes family, weight, slant and size from the given font but keeps the other
// attributes of TitleFont, such as underline.
void TKx2WskTimeFrm::applyGridFont(const QFont& font) {
    gridExchTime->setFont(font);
    QFont title = TitleFont;
    title.setFamily(font.family());
    title.setBold(font.bold());
    title.setItalic(font.italic());
    title.setPointSize(font.pointSize());
    gridExchTime->setRowFont(0, title);
    gridExchTime->setDefaultRowHeight(MarketViewSupport::rowHeightOf(font));
}

// Reads field 20 as the exchange and field 33 as its time. With a local time of 10:00:05 and a
// report of 09:00:00 the offset is -3605000 ms, so the tick at 10:00:06 shows 09:00:01.
void TKx2WskTimeFrm::HandleTimeUpdate(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || item->state != 1)
        return;
    const QString exchange = item->getValue(20).trimmed();
    const QString text = item->getValue(33).trimmed();
    if (exchange.isEmpty() || text.isEmpty())
        return;
    // A text without seconds such as "9:30" fails the first format and is read by the second as
    // 09:30:00. A text that fits neither is dropped, and a known clock keeps its offset.
    QTime reported = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    if (!reported.isValid())
        reported = QTime::fromString(text, QStringLiteral("H:mm"));
    if (!reported.isValid())
        return;
    const QDateTime now = rt::Clock::now();
    // The report has no date, so the local one is used. Near midnight the offset can differ by a
    // whole day, which the hh:mm:ss text does not show: at 00:30 local a report of 23:30 gives +23
    // hours instead of -1, and both read 23:30.
    const QDateTime time(now.date(), reported);
    auto it = m_clocks.find(exchange);
    if (it == m_clocks.end()) {
        auto clock = std::make_shared<TExchTime>();
        clock->name = exchange;
        clock->caption = exchange;
        clock->time = time;
        clock->offset = now.msecsTo(time);
        m_clocks.insert(exchange, clock);
        // The map already counts the new clock. With the local clock and a first exchange it holds
        // 2 while the grid has 1 data row, so a row is added and the exchange goes into row 2.
        if (gridExchTime->RowCount() - 1 < m_clocks.size())
            gridExchTime->setRowCount(gridExchTime->RowCount() + 1);
        const int last = gridExchTime->RowCount() - 1;
        gridExchTime->setCells(0, last, exchange);
        gridExchTime->setCells(1, last, clockText(time));
    } else {
        (*it)->time = time;
        (*it)->offset = now.msecsTo(time);
    }
    // The exchange a layout asked for has reported: it replaces the local clock that stood in for
    // it. The large label follows at the next tick.
    if (!m_pending.isEmpty() && m_pending == exchange) {
        m_selected = exchange;
        m_pending.clear();
        captionChanged();
    }
}

// Each time is computed afresh from the local clock instead of adding a second, so a late tick
// leaves no lasting error. Only the visible page is written; the hidden one keeps old texts until
// miSwitchModeClick runs this again.
void TKx2WskTimeFrm::timerClockTimer() {
    const QDateTime now = rt::Clock::now();
    const QString selectedName = DisplayName(m_selected);
    for (auto it = m_clocks.begin(); it != m_clocks.end(); ++it) {
        TExchTime& clock = **it;
        clock.time = now.addMSecs(clock.offset);
        const QString name = DisplayName(it.key());
        if (!IsSpecifiedMode()) {
            // Rows stand in order of arrival and the map in order of key, so a row is found by its
            // name.
            for (int row = 1; row < gridExchTime->RowCount(); ++row)
                if (gridExchTime->Cells(0, row) == name) {
                    gridExchTime->setCells(1, row, clockText(clock.time));
                    break;
                }
        } else if (name == selectedName) {
            lblTime->setText(clockText(clock.time));
        }
    }
}

bool TKx2WskTimeFrm::IsSpecifiedMode() const {
    return pcClocks && pcClocks->currentWidget() == tsSpecifiedClock;
}

void TKx2WskTimeFrm::setMode(bool specified) {
    pcClocks->setCurrentWidget(specified ? tsSpecifiedClock : tsMultiClocks);
    captionChanged();
}

QString TKx2WskTimeFrm::CurrentCaption() const {
    QString caption = MarketViewSupport::caption("Clock");
    if (IsSpecifiedMode())
        caption += QStringLiteral(" - ") + DisplayName(m_selected);
    return caption;
}

void TKx2WskTimeFrm::captionChanged() {
    if (OnCaptionChange)
        OnCaptionChange(this, CurrentCaption());
}

// In the list mode the clicked row becomes the clock that a switch will enlarge. A click on the
// header, outside the grid or on an unnamed row keeps the earlier choice.
void TKx2WskTimeFrm::pmClockModePopup(const QPoint& gridPos) {
    if (!IsSpecifiedMode()) {
        const QPoint cell = gridExchTime->MouseToCell(gridPos);
        if (gridPos.x() >= 0 && gridPos.y() >= 0 && gridPos.x() < gridExchTime->width() &&
            cell.y() >= 1 && cell.y() < gridExchTime->RowCount()) {
            const QString name = gridExchTime->Cells(0, cell.y());
            if (!name.isEmpty()) {
                m_selected = KeyOf(name);
                // A choice by hand outranks the exchange still awaited from the layout, which
                // would otherwise take over when it reports.
                m_pending.clear();
            }
        }
        miSwitchMode->setText(MarketViewSupport::caption("Switch to clock - ") +
                              DisplayName(m_selected));
    } else {
        miSwitchMode->setText(MarketViewSupport::caption("Switch to clocks "));
    }
}

void TKx2WskTimeFrm::miSwitchModeClick() {
    setMode(!IsSpecifiedMode());
    timerClockTimer();
}

void TKx2WskTimeFrm::Font1Click() {
    const bool specified = IsSpecifiedMode();
    QFont chosen = specified ? lblTime->font() : gridExchTime->font();
    if (!KX2FontDialog(chosen, this))
        return;
    if (specified) {
        lblTime->setFont(chosen);
        applyFontColor(lblTime, DataColor);
    } else {
        applyGridFont(chosen);
        gridExchTime->setFontColor(DataColor);
    }
}

QByteArray TKx2WskTimeFrm::GetLayoutData() {
    if (!gridExchTime)
        return {};
    // An exchange still awaited is saved rather than the local clock standing in for it, so saving
    // before its first report does not lose the choice.
    QStringList values;
    values << QStringLiteral("ClockMode=") +
                  (IsSpecifiedMode() ? QStringLiteral("ClockModeSpecified")
                                     : QStringLiteral("ClockModeMulti"))
           << QStringLiteral("SpecifiedExch=") + (m_pending.isEmpty() ? m_selected : m_pending)
           << QStringLiteral("FontMC=") + GetFontString(gridExchTime->font(), gridExchTime->FontColor())
           << QStringLiteral("FontMS=") + GetFontString(lblTime->font(), DataColor)
           << QStringLiteral("Colors=") +
                  rt::joinCommaText({QStringLiteral("DataColor=") +
                                     QString::number(gridExchTime->FontColor())});
    return GetBytes(rt::joinCommaText(values));
}

// Missing entries keep the present values. The clock is restored before the mode because setMode
// builds the caption from m_selected.
void TKx2WskTimeFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!gridExchTime)
        return;
    rt::TStringList values;
    values.SetCommaText(GetString(data));
    const QString fontMC = values.Values(QStringLiteral("FontMC"));
    if (!fontMC.isEmpty())
        applyGridFont(GetFontFromString(fontMC));
    const QString fontMS = values.Values(QStringLiteral("FontMS"));
    if (!fontMS.isEmpty())
        lblTime->setFont(GetFontFromString(fontMS));
    const QString exchange = values.Values(QStringLiteral("SpecifiedExch")).trimmed();
    if (!exchange.isEmpty()) {
        // The local clock stands in until the exchange reports. A saved "Local Time" is already in
        // m_clocks, so it is selected straight away and nothing stays pending.
        m_selected = kLocalKey;
        m_pending = exchange;
        if (m_clocks.contains(exchange)) {
            // Its status came before the layout: nothing more is coming to switch on.
            m_selected = exchange;
            m_pending.clear();
        }
    }
    const QString mode = values.Values(QStringLiteral("ClockMode"));
    if (!mode.isEmpty())
        setMode(mode == QLatin1String("ClockModeSpecified"));
    else
        captionChanged();
    timerClockTimer();
}
