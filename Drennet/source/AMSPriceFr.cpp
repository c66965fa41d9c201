#include "AMSPriceFr.h"

#include "ColorScheme.h"
#include "PriceSource.h"
#include "PropertySetting.h"
#include "SelectAttr.h"
#include "TradeInfoManager.h"
#include "multiPriceFormat.h"
#include "rtDateUtils.h"
#include "rtFolders.h"
#include "rtIniFile.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubBroker.h"
#include "zubFormat.h"
#include "zubIni.h"
#include "zubTick.h"
#include "zubsymbolmap.h"
#include "AMSPriceQuoteFrm.h"
#include "FennickSet.h"
#include "KX2Dialogs.h"
#include "detailFr.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <cmath>

using rt::TColor;

int TAMSSelectList::lookup(int col, int row) const {
    for (const Entry& e : m_entries)
        if (e.col == col && e.row == row)
            return e.attr;
    return -1;
}

namespace {

struct LadderEntry {
    QString key;
    zubTickSize ladder;
};
std::vector<std::unique_ptr<LadderEntry>>& ladders() {
    static std::vector<std::unique_ptr<LadderEntry>> table;
    return table;
}

// A fixed caption of the quote in the language of the package's module; the English text
// is the key and stays when the module has no entry for it.
QString caption(const char* english) {
    const QString text = zubResourceString(QStringLiteral("ams_") + QLatin1String(english));
    return text.isEmpty() ? QString::fromLatin1(english) : text;
}

QFont arialBold(int size) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(qMax(1, size));
    f.setBold(true);
    return f;
}

// Every size of the frame is in points: the designed sizes are points, and so are the sizes
// of fonts chosen in the font dialog. A font given in pixels (the designed Fixedsys is 16
// pixels high) is taken at the screen's resolution, so a step against the reference size
// never mixes the two units.
QFont inPoints(QFont f) {
    if (f.pointSizeF() <= 0 && f.pixelSize() > 0) {
        QScreen* screen = QGuiApplication::primaryScreen();
        const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        f.setPointSizeF(f.pixelSize() * 72.0 / (dpi > 0 ? dpi : 96.0));
    }
    return f;
}

int fontSize(const QFont& f) {
    return qRound(inPoints(f).pointSizeF());
}

// A font moved by k points (never below one point).
QFont movedFont(QFont f, int k) {
    f = inPoints(f);
    f.setPointSizeF(qMax(qreal(1), f.pointSizeF() + k));
    return f;
}

// "%.0f" of a total; whole totals (the usual case) are written without the printf round.
QString wholeText(double v) {
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return rt::Format(QStringLiteral("%.0f"), {v});
}

QString normaliseToken(const QString& token, bool& marked) {
    marked = false;
    int n = 0;
    if (rt::TryStrToInt(token, n))
        return rt::Format(QStringLiteral("%4.4d"), {n});
    if (token.contains(u's')) {
        marked = true;
        return token;
    }
    QString rest = token.mid(1);
    if (rt::TryStrToInt(rest, n)) {
        marked = true;
        return rt::Format(QStringLiteral("%4.4d"), {n});
    }
    return token;
}

}  // namespace

const zubTickSize* TAMSPriceFr::ladderOf(const QString& key) {
    for (const auto& e : ladders())
        if (e->key == key)
            return &e->ladder;
    return nullptr;
}

void TAMSPriceFr::addLadder(const QString& key, const QString& attr73) {
    auto entry = std::make_unique<LadderEntry>();
    entry->key = key;
    entry->ladder.setLadder(attr73);
    ladders().push_back(std::move(entry));
}

TAMSPriceFr::TAMSPriceFr(QWidget* owner, TAMSPriceMode mode, int options)
    : QWidget(owner), m_options(options) {
    setObjectName(QStringLiteral("AMSPriceFr"));
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    symbolEdit = new Fennick::TColorEdit(Panel3);
    symbolEdit->setObjectName(QStringLiteral("symbolEdit"));
    symbolEdit->setFont(arialBold(10));
    symbolEdit->setGeometry(0, 1, 70, 21);
    // Enter switches to the typed code; the edit itself never sees the key, so it cannot beep.
    connect(symbolEdit, &QLineEdit::returnPressed, this, [this] { setSymbol(symbolEdit->text()); });
    Label1 = new QLabel(Panel3);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Names and notices come from the server: shown as sent, never read as markup.
    Label1->setTextFormat(Qt::PlainText);
    warrantBox = new Fennick::TColorCombobox(Panel3);
    warrantBox->setObjectName(QStringLiteral("warrantBox"));
    relatedBox = new Fennick::TColorCombobox(Panel3);
    relatedBox->setObjectName(QStringLiteral("relatedBox"));
    lpBox = new Fennick::TColorCombobox(Panel3);
    lpBox->setObjectName(QStringLiteral("lpBox"));
    lpBox->setGeometry(368, 0, 89, 21);
    for (Fennick::TColorCombobox* box : {warrantBox, relatedBox, lpBox}) {
        box->hide();
        box->resize(89, 21);
        connect(box, &QComboBox::activated, this, [this, box](int index) {
            if (index >= 0)
                setSymbol(rt::Trim(box->itemText(index)));
        });
    }
    auto makeMarker = [this](const QString& text, const QString& hint, TColor color) {
        auto* l = new QLabel(text, Panel3);
        l->setFixedSize(15, 15);
        l->setFont(arialBold(8));
        l->setAlignment(Qt::AlignCenter);
        l->setToolTip(hint);
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, rt::toQColor(color));
        pal.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(pal);
        l->hide();
        return l;
    };
    markerV = makeMarker("V", "Volatility Control Mechanism (VCM) Symbol", 0x001DE6B5);
    markerC = makeMarker("C", "Closing Auction Session (CAS) Symbol", 0x00B0E4EF);
    markerP = makeMarker("P", "Pre-opening Session (POS) Symbol", 0x00E9BD6B);
    markerD = makeMarker("D", "Dual Counter symbol", 0x000080FF);
    Panel3->setFixedHeight(24);
    Label1->move(72, 4);
    markerD->installEventFilter(this);

    Panel1 = new QWidget(this);
    LeftPriceGrid = new rt::TStringGrid(Panel1);
    LeftPriceGrid->setObjectName(QStringLiteral("LeftPriceGrid"));
    LeftPriceGrid->setColCount(2);
    LeftPriceGrid->setFixedCols(1);
    LeftPriceGrid->setAlignment(rt::alRight);
    RightPriceGrid = new rt::TStringGrid(Panel1);
    RightPriceGrid->setObjectName(QStringLiteral("RightPriceGrid"));
    RightPriceGrid->setColCount(4);
    RightPriceGrid->setAlignment(rt::alRight);
    queueGrid = new rt::TStringGrid(Panel1);
    queueGrid->setObjectName(QStringLiteral("queueGrid"));
    queueGrid->setColCount(8);
    queueGrid->setAlignment(rt::alRight);
    queueGrid->hide();
    Splitter1 = new QWidget(Panel1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->hide();
    auto* body = new QHBoxLayout(Panel1);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // The grids keep the height of their rows; in a taller pane they sit at its top, under
    // the symbol, not in the middle of the pane.
    body->addWidget(LeftPriceGrid, 0, Qt::AlignTop);
    body->addWidget(RightPriceGrid, 0, Qt::AlignTop);
    body->addWidget(queueGrid, 0, Qt::AlignTop);
    body->addStretch();

    Panel1->setObjectName(QStringLiteral("Panel1"));
    Splitter2 = new QWidget(this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setFixedHeight(2);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    freeLabel1 = new QLabel(Panel2);
    freeLabel1->setObjectName(QStringLiteral("freeLabel1"));
    freeLabel1->setTextFormat(Qt::PlainText);
    freeLabel2 = new QLabel(Panel2);
    freeLabel2->setObjectName(QStringLiteral("freeLabel2"));
    freeLabel2->setTextFormat(Qt::PlainText);
    shieldBtn = new QPushButton(caption("LOCK"), Panel2);
    shieldBtn->setObjectName(QStringLiteral("shieldBtn"));
    shieldBtn->hide();
    auto* foot = new QHBoxLayout(Panel2);
    foot->setContentsMargins(2, 0, 2, 0);
    foot->addWidget(freeLabel1);
    foot->addWidget(freeLabel2);
    foot->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(Panel3);
    outer->addWidget(Panel1, 1);
    outer->addWidget(Splitter2);
    outer->addWidget(Panel2);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    SelectFont = PopupMenu1->addAction(caption("Font..."));
    SelectFont->setObjectName(QStringLiteral("SelectFont"));
    SelectFont->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    // The shortcut works wherever the frame has the focus, not only while the menu is open.
    SelectFont->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(SelectFont);
    connect(SelectFont, &QAction::triggered, this, [this] {
        QFont f = getTextFont();
        if (KX2FontDialog(f, this))
            setTextFont(f);
    });
    warrantDetail = PopupMenu1->addAction(caption("Detail"));
    warrantDetail->setObjectName(QStringLiteral("warrantDetail"));
    warrantDetail->setEnabled(false);
    warrantDetail->setVisible(false);
    connect(warrantDetail, &QAction::triggered, this, [this] { warrantDetailExecute(); });
    showBrokerNameAction = PopupMenu1->addAction(caption("Show Broker Name"));
    showBrokerNameAction->setObjectName(QStringLiteral("showBrokerNameAction"));
    showBrokerNameAction->setCheckable(true);
    connect(showBrokerNameAction, &QAction::triggered, this,
            [this] { setShowBrokerName(!m_showBrokerName); });

    RightPriceGrid->OnSelectCell = [this](int c, int r, bool& can) {
        can = m_item && m_rightMap.lookup(c, r) >= 0;
        m_cellPicked = can;
    };
    LeftPriceGrid->OnSelectCell = [this](int c, int r, bool& can) {
        can = m_item && m_leftMap.lookup(c, r) >= 0;
        m_cellPicked = can;
    };
    applyMouseMode();
    // A value wider than the column it arrived in (a longer volume, a wider sign) widens
    // the columns at once: the widths are otherwise redone only when the code changes.
    for (rt::TStringGrid* g : {LeftPriceGrid, RightPriceGrid})
        g->OnTextOverflow = [this] {
            resizeColumns();
            if (IsAutoWidthAndHeight) {
                AdjustWidthAndHeight();
                if (OnSymbolChange)
                    OnSymbolChange(this);
            }
        };

    // The designed price font: Fixedsys 16 pixels high.
    QFont designed(QStringLiteral("Fixedsys"));
    designed.setPixelSize(16);
    designed = inPoints(designed);
    RightPriceGrid->setFont(designed);
    LeftPriceGrid->setFont(designed);
    queueGrid->setFont(designed);
    m_refFontSize = fontSize(designed);
    m_lastPriceFont = arialBold(12);

    m_trailing.setSingleShot(true);
    m_trailing.OnTimer = [this] {
        if (m_item) {
            m_lastRedraw = rt::Clock::tickCount();
            feedRedraw();
        }
    };

    if (auto ini = zubIniFile()) {
        int interval = 0;
        QString text = ini->ReadString(QStringLiteral("CLIENT APP"),
                                       QStringLiteral("AMSPriceUpdateInterval"), QString());
        if (rt::TryStrToInt(rt::Trim(text), interval) && interval > 0)
            m_intervalMs = interval;
        QString extra = ini->ReadString(QStringLiteral("CLIENT APP"),
                                        QStringLiteral("AMSPriceExtraInfo"), QString());
        m_extraInfo = !(extra.startsWith(u'N') || extra.startsWith(u'n'));
        if (m_options & 1) {
            QString grey = rt::Trim(ini->ReadString(QStringLiteral("CLIENT APP"),
                                                    QStringLiteral("GreyExchange"), QString()));
            if (!grey.isEmpty())
                m_greyKey = QStringLiteral("SYMBOL_") + grey;
        }
    }
    if (m_options & 1) {
        // Grey-market codes are chosen from the list of grey-market instruments.
        symbolBox = new Fennick::TColorCombobox(Panel3);
        symbolBox->setObjectName(QStringLiteral("symbolBox"));
        symbolBox->setGeometry(0, 1, 71, 21);
        symbolBox->setFont(arialBold(11));
        symbolBox->SetFontColor(rt::clWindowText);
        symbolBox->setEditable(true);
        symbolBox->installEventFilter(this);
        if (symbolBox->lineEdit())
            symbolBox->lineEdit()->installEventFilter(this);
        connect(symbolBox, &QComboBox::activated, this, [this](int index) {
            // A click on an entry of the list switches to it.
            if (m_fillingSymbolBox || index < 0 || symbolBox->count() == 0)
                return;
            setSymbol(rt::Trim(symbolBox->itemText(index)));
        });
        symbolEdit->setEnabled(false);
        symbolEdit->hide();
        Label1->move(symbolBox->geometry().right() + 1 + 2, Label1->y());
        if (TPriceSource* source = TPriceSource::last(); source && !m_greyKey.isEmpty())
            source->listDataOf(m_greyKey, this,
                               [this](TAttrObject* row, int state) { greyRow(row, state); });
        fillSymbolBox();
    }
    SetAMSPriceMode(mode);
    m_mktDataMode = 0;
}

QStringList& TAMSPriceFr::FGreyMktDataList() {
    static QStringList codes;
    return codes;
}

void TAMSPriceFr::greyRow(TAttrObject* row, int state) {
    if (!row || state != 1)
        return;
    QString code = row->getValue(0);
    if (!code.isEmpty() && !FGreyMktDataList().contains(code))
        FGreyMktDataList().append(code);
    fillSymbolBox();
}

void TAMSPriceFr::fillSymbolBox() {
    if (!symbolBox)
        return;
    QString shown = symbolBox->currentText();
    m_fillingSymbolBox = true;
    symbolBox->clear();
    symbolBox->addItems(FGreyMktDataList());
    symbolBox->setEditText(shown);
    m_fillingSymbolBox = false;
    if (m_symbol.isEmpty() && !LayoutSymbol.isEmpty())
        setSymbol(LayoutSymbol);
}

void TAMSPriceFr::greyEnter() {
    QString code = Convertsymbol(symbolBox->currentText());
    int index = symbolBox->findText(code);
    m_fillingSymbolBox = true;
    if (index >= 0)
        symbolBox->setCurrentIndex(index);
    symbolBox->setEditText(code);
    m_fillingSymbolBox = false;
    setSymbol(symbolBox->currentText());
}

QString TAMSPriceFr::typedCode() const {
    return symbolBox ? symbolBox->currentText() : symbolEdit->text();
}

bool TAMSPriceFr::eventFilter(QObject* watched, QEvent* event) {
    if (watched == markerD && event->type() == QEvent::MouseButtonRelease) {
        // The "D" marker switches to the dual counter of the instrument.
        if (!m_dualCode.isEmpty())
            setSymbol(m_dualCode);
        return true;
    }
    if (symbolBox && (watched == symbolBox || watched == symbolBox->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            greyEnter();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

const std::vector<TPaletteEntry>& TAMSPriceFr::GetPalette() {
    static const std::vector<TPaletteEntry> palette = [] {
        std::vector<TPaletteEntry> entries;
        entries.reserve(216);
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    entries.push_back(
                        {quint8(r * 51), quint8(g * 51), quint8(b * 51), PC_NOCOLLAPSE});
        return entries;
    }();
    return palette;
}

TAMSPriceFr::~TAMSPriceFr() {
    try {
        unlisten();
        if (TPriceSource* source = TPriceSource::last()) {
            if (m_spreadItem)
                source->DeleteOnData(m_spreadItem, this);
            if (!m_greyKey.isEmpty() && symbolBox)
                source->cancelListData(m_greyKey, this);
        }
    } catch (...) {
        // Clean-up errors must not escape a destructor.
    }
}

void TAMSPriceFr::listen(TAttrObject* item) {
    TPriceSource* source = TPriceSource::last();
    if (!source || !item)
        return;
    source->AddOnData(item, this, [this](TAttrObject* updated) {
        noteCarried(updated);
        throttledUpdate();
    });
}

void TAMSPriceFr::noteCarried(const TAttrObject* item) {
    if (!m_collecting) {
        m_collecting = true;
        m_carriedAll = false;
        m_carriedIds.clear();
    }
    if (m_carriedAll)
        return;
    // An image (or an update as large) replaces the figures: everything is formatted.
    if (!item || item->updatedCount() + 4 >= item->attrCount()) {
        m_carriedAll = true;
        return;
    }
    for (int i = 0; i < item->updatedCount(); ++i)
        m_carriedIds.push_back(item->updatedId(i));
}

void TAMSPriceFr::feedRedraw() {
    m_fromFeed = true;
    processAMSMessage(m_item);
    m_fromFeed = false;
}

void TAMSPriceFr::unlisten() {
    m_trailing.stop();
    m_fmtTexts.clear();
    m_fmtItem = nullptr;
    m_collecting = false;
    if (m_item && TPriceSource::last())
        TPriceSource::last()->DeleteOnData(m_item, this);
}

QString TAMSPriceFr::fmt(int attr, int p) const {
    const quint64 key = (quint64(quint32(attr)) << 32) | quint32(p);
    if (m_fmtCarried && !multiPriceFormat::textMayChange(attr, *m_fmtCarried, false)) {
        const auto kept = m_fmtTexts.constFind(key);
        if (kept != m_fmtTexts.cend())
            return *kept;
    }
    QString text = multiPriceAttrMap(m_item, attr, p, false, 0);
    m_fmtTexts.insert(key, text);
    return text;
}

bool TAMSPriceFr::mayChange(std::initializer_list<int> ids) const {
    if (!m_fmtCarried)
        return true;
    for (int id : ids)
        if (std::find(m_fmtCarried->begin(), m_fmtCarried->end(), id) != m_fmtCarried->end())
            return true;
    return false;
}

void TAMSPriceFr::setSymbol(const QString& code) {
    QString oldCode = m_symbol;
    QString newCode = Convertsymbol(code);
    if (TConvertSymbolMgr* mgr = TConvertSymbolMgr::SymbolMapCtrl())
        newCode = mgr->GetSymbol(newCode);
    bool rejected = false;
    if (symbolBox) {
        if (!FGreyMktDataList().contains(newCode))
            newCode.clear();
        m_fillingSymbolBox = true;
        int index = newCode.isEmpty() ? -1 : symbolBox->findText(newCode);
        if (index >= 0)
            symbolBox->setCurrentIndex(index);
        symbolBox->setEditText(newCode);
        m_fillingSymbolBox = false;
        rejected = newCode.isEmpty() && !code.isEmpty();
    } else {
        symbolEdit->setText(newCode);
    }
    if (rejected) {
        clearAll();
        showConcealed();
    }
    if (m_item) {
        unlisten();
        if (newCode != m_item->key)
            m_cellPicked = false;
    }
    if (OnSymbolChanged)
        OnSymbolChanged(oldCode, newCode);
    m_exchange.clear();
    m_symbol = newCode;
    if (newCode.isEmpty())
        return;  // the last picture stays, no longer updated
    if (newCode != oldCode) {
        m_linked.clear();
        m_warrant.clear();
        m_related.clear();
        relatedBox->hide();
        warrantBox->hide();
        // The trade rows of the code shown before go at once; the new code's come from the
        // records kept so far, or with its next trade.
        if (ShowBSInTradeRecord && m_mode != Enhance2) {
            for (int r = 1; r <= 5; ++r)
                for (int c = 1; c <= 3; ++c)
                    RightPriceGrid->setCells(c, r, QString());
            if (TTradeInfoManager* mgr = TTradeInfoManager::GetInstance())
                if (TSymbolRecord* rec = mgr->GetTradeRecords(newCode))
                    HandleTradeInfoUpdate(&rec->display);
        }
    }
    TPriceSource* source = TPriceSource::last();
    m_item = source ? source->symbolOf(newCode) : nullptr;
    m_lastRedraw = -1;
    if (m_item) {
        listen(m_item);
        if (source->stateOf(m_item) != 0)
            processAMSMessage(m_item);
    }
    if (symbolBox && symbolBox->lineEdit())
        symbolBox->lineEdit()->selectAll();
    else
        symbolEdit->selectAll();
    if (m_item) {
        int type = 0;
        m_productType = rt::TryStrToInt(m_item->getValue(22), type) ? type : 0;
        m_extraKey = m_productType == 1   ? m_item->getValue(18)
                     : m_productType == 4 ? m_item->getValue(29)
                                          : QString();
    }
    resizeColumns();
    if (IsAutoWidthAndHeight)
        AdjustWidthAndHeight();
    if (OnSymbolChange)
        OnSymbolChange(this);
}

void TAMSPriceFr::throttledUpdate() {
    qint64 now = rt::Clock::tickCount();
    if (m_lastRedraw < 0 || now - m_lastRedraw >= m_intervalMs || MarketClose) {
        m_trailing.stop();
        m_lastRedraw = now;
        feedRedraw();
        return;
    }
    // Drawn once the interval is over, so the last update of a burst is always shown.
    if (!m_trailing.isActive())
        m_trailing.start(int(m_intervalMs - (now - m_lastRedraw)));
}

bool TAMSPriceFr::isCountsLayout() const {
    return m_exchange == QLatin1String("SEHK") || m_exchange.isEmpty() ||
           m_bySpread.contains(m_exchange);
}

bool TAMSPriceFr::isPriceLayout() const {
    return !isCountsLayout() &&
           (m_exchange == QLatin1String("HKFE") || m_byField.contains(m_exchange));
}

bool TAMSPriceFr::isConcealed(const QString& code, const QString& exch) {
    if (!m_concealOn)
        return false;
    if (code == m_concealCode)
        return m_concealAnswer;
    if (exch.isEmpty())
        return false;
    m_concealCode = code;
    m_concealAnswer = m_conceal.contains(exch);
    return m_concealAnswer;
}

void TAMSPriceFr::processAMSMessage(void*) {
    if (!m_item)
        return;
    ++m_redrawCount;
    // Kept texts serve only a redraw from the feed of the item they were formatted from.
    const bool partial = m_fromFeed && m_collecting && !m_carriedAll && m_fmtItem == m_item;
    if (!partial)
        m_fmtTexts.clear();
    m_fmtItem = m_item;
    if (m_fromFeed)
        m_collecting = false;
    m_fmtCarried = partial ? &m_carriedIds : nullptr;
    struct Done {
        const std::vector<int>*& carried;
        ~Done() { carried = nullptr; }
    } done{m_fmtCarried};
    TPriceSource* source = TPriceSource::last();
    QString key = m_item->getValue(73);
    if (m_spreadItem && key != m_spreadKey && source) {
        source->DeleteOnData(m_spreadItem, this);
        m_spreadItem = nullptr;
    }
    m_spreadKey = key;
    m_exchange = rt::Trim(m_item->getValue(20));
    if (isConcealed(m_item->key, m_exchange)) {
        unlisten();
        m_item = nullptr;
        clearAll();
        showConcealed();
        if (OnUpdate)
            OnUpdate(this);
        return;
    }
    fillNameLine();
    if (m_mktDataMode != 2) {
        // A grid laid out anew has lost every text: all of them are written.
        if (shapeLeftGrid())
            m_fmtCarried = nullptr;
        fillLeftGrid();
    }
    fillTicks();
    if (m_mktDataMode == 2 && m_quoteFrm) {
        fillQuoteFrm();
    } else {
        fillRightGrid();
    }
    if (m_showBrokerQueue)
        fillLinkBoxes();
    fillMarkers();
    if (OnUpdate)
        OnUpdate(this);
}

void TAMSPriceFr::fillRightGrid() {
    TPriceSource* source = TPriceSource::last();
    fillBestAndDepth();
    // The rows of the depth levels are written below; only the rest is cleared, so a level
    // that keeps its text is not cleared and written back.
    const int written = isCountsLayout() || isPriceLayout() ? (m_mode == Normal ? 5 : 10) : 0;
    for (int r = depthRow() + written; r < RightPriceGrid->RowCount(); ++r) {
        RightPriceGrid->setCells(1, r, QString());
        RightPriceGrid->setCells(3, r, QString());
    }
    fillQueue();  // clears, then fills only in the counts layout
    fillTrades();
    if (isCountsLayout())
        fillCounts();
    else if (isPriceLayout())
        fillDepthPrices();
    if (m_mktDataMode != 3) {
        freeLabel1->setText(m_item->getValue(200));
        freeLabel2->setText(m_item->getValue(201));
        const QString error = source ? source->errorTextOf(m_item) : m_item->getValue(25);
        if (freeLabel1->text().isEmpty() && freeLabel2->text().isEmpty())
            freeLabel1->setText(error);
        int state = source ? source->stateOf(m_item) : 1;
        if (state != 1 && !error.isEmpty())
            freeLabel1->setText(error);
    }
}

void TAMSPriceFr::clearAll() {
    for (rt::TStringGrid* g : {LeftPriceGrid, RightPriceGrid, queueGrid}) {
        int firstRow = g == queueGrid ? 1 : 0;
        for (int r = firstRow; r < g->RowCount(); ++r)
            for (int c = (g == LeftPriceGrid ? 1 : 0); c < g->ColCount(); ++c) {
                if (g == RightPriceGrid && (c == 0 || c == 2) &&
                    (r == bestRow() || r == bestRow() + 1))
                    continue;  // the BID/ASK labels stay
                g->setCells(c, r, QString());
                g->setCellHint(c, r, QString());
            }
    }
    if (m_quoteFrm)
        m_quoteFrm->clearValues();
    Label1->clear();
    freeLabel1->clear();
    freeLabel2->clear();
    warrantBox->hide();
    relatedBox->hide();
    lpBox->hide();
}

void TAMSPriceFr::showConcealed() {
    LeftPriceGrid->setColColor(0, 0x000000FF);
    if (m_mktDataMode != 3)
        freeLabel1->setText(caption("Invalid symbol"));
}

void TAMSPriceFr::rebuildSelectMap() {
    m_rightMap.clear();
    int b = bestRow();
    m_rightMap.add(1, b, 1);
    m_rightMap.add(3, b, 2);
    int d = depthRow();
    static const int bidSize[] = {16, 51, 52, 53, 54}, askSize[] = {19, 61, 62, 63, 64};
    for (int i = 0; i < 5; ++i) {
        m_rightMap.add(0, d + i, bidSize[i]);
        m_rightMap.add(2, d + i, askSize[i]);
        m_rightMap.add(1, d + i, 55 + i);
        m_rightMap.add(3, d + i, 65 + i);
    }
    if (m_mode != Normal) {
        int e = d + 5;
        for (int i = 0; i < 5; ++i) {
            m_rightMap.add(0, e + i, 3155 + i);
            m_rightMap.add(2, e + i, 3165 + i);
            m_rightMap.add(1, e + i, 3136 + i);
            m_rightMap.add(3, e + i, 3146 + i);
        }
    }
    int L = m_limitRows;
    m_leftMap.clear();
    m_leftMap.add(1, 0, 133);
    if (L == 2) {
        m_leftMap.add(1, 1, 116);
        m_leftMap.add(1, 2, 117);
    }
    m_leftMap.add(1, L + 1, 37);
    m_leftMap.add(1, L + 2, 32);
    m_leftMap.add(1, L + 3, 31);
    m_leftMap.add(1, L + 6, 3);
}

void TAMSPriceFr::SetAMSPriceMode(TAMSPriceMode mode) {
    m_mode = mode;
    rebuildSelectMap();
    int L = m_limitRows, A = m_accruedRows;
    RightPriceGrid->setRowCount(mode == Enhance1 ? 18 : 13);
    LeftPriceGrid->setRowCount(mode == Enhance1 ? 18 : L + A + 13);
    queueGrid->setRowCount(mode == Enhance1 ? 16 : 11);
    for (int r = L + A + 13; r < LeftPriceGrid->RowCount(); ++r)
        LeftPriceGrid->clearRow(r);
    int s = fontSize(RightPriceGrid->font()) - m_refFontSize;
    int b = bestRow();
    for (int r = 0; r < RightPriceGrid->RowCount(); ++r) {
        RightPriceGrid->clearRow(r);
        for (int c = 0; c < 4; ++c)
            RightPriceGrid->resetCell(c, r);
    }
    RightPriceGrid->setCells(0, b, caption("BID"));
    RightPriceGrid->setCells(0, b + 1, caption("BID SIZE"));
    RightPriceGrid->setCells(2, b, caption("ASK"));
    RightPriceGrid->setCells(2, b + 1, caption("ASK SIZE"));
    RightPriceGrid->setCellAlignment(0, b, rt::alCenter);
    RightPriceGrid->setCellAlignment(2, b, rt::alCenter);
    RightPriceGrid->setCellAlignment(1, b, rt::alLeft);
    RightPriceGrid->setCellAlignment(3, b, rt::alLeft);
    for (int c = 0; c < 4; ++c)
        RightPriceGrid->setCellAlignment(c, b + 1, rt::alRight);
    // Designed sizes are points: 9 for the labels, 16 for the best prices, 8 for the headers.
    RightPriceGrid->setCellFont(0, b, arialBold(s + 9));
    RightPriceGrid->setCellFont(2, b, arialBold(s + 9));
    RightPriceGrid->setCellFont(1, b, arialBold(s + 16));
    RightPriceGrid->setCellFont(3, b, arialBold(s + 16));
    RightPriceGrid->setCellFont(0, b + 1, arialBold(s + 8));
    RightPriceGrid->setCellFont(2, b + 1, arialBold(s + 8));
    queueGrid->setCells(0, 0, caption("BUY"));
    queueGrid->setCells(4, 0, caption("SELL"));
    applyColors();
    m_inLayoutSwitch = true;
    if (!IsAutoWidthAndHeight && !typedCode().isEmpty())
        setSymbol(typedCode());
    if (TTradeInfoManager* mgr = TTradeInfoManager::GetInstance())
        if (TSymbolRecord* rec = mgr->GetTradeRecords(m_symbol))
            HandleTradeInfoUpdate(&rec->display);
    setTextFont(getTextFont());
    m_inLayoutSwitch = false;
    if (IsAutoWidthAndHeight && !typedCode().isEmpty())
        setSymbol(typedCode());
}

void TAMSPriceFr::SetMktDataMode(int mode) {
    m_mktDataMode = mode;
    if (mode != 2)
        return;
    if (!m_quoteFrm)
        buildQuoteFrm();
    LeftPriceGrid->hide();
    RightPriceGrid->hide();
    queueGrid->hide();
    Splitter1->hide();
    Panel2->hide();
    Splitter2->hide();
}

void TAMSPriceFr::buildQuoteFrm() {
    m_quoteFrm = new TAMSPriceQuoteFrm(Panel1);
    static_cast<QBoxLayout*>(Panel1->layout())->insertWidget(0, m_quoteFrm, 1);
    m_quoteFrm->OnPriceGridMouseUp = [this](QPoint pos) {
        quotePick(m_quoteFrm->PriceGrid, pos, true);
    };
    m_quoteFrm->OnInfoGridMouseUp = [this](QPoint pos) {
        quotePick(m_quoteFrm->InfoGrid, pos, false);
    };
    m_quoteFrm->OnLastPriceClick = [this] {
        if (m_item)
            defaultSelection.DispatchSelect(m_item, 3, false);
    };
    QColor back = palette().color(QPalette::Window);
    QColor text = palette().color(QPalette::WindowText);
    for (QWidget* w : std::initializer_list<QWidget*>{m_quoteFrm, m_quoteFrm->pLastPrice,
                                                      m_quoteFrm->pChange, m_quoteFrm->pLeft}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, back);
        p.setColor(QPalette::WindowText, text);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
    QFont last = m_quoteFrm->pLastPrice->font();
    last.setPointSize(18);
    m_quoteFrm->pLastPrice->setFont(last);
    QFont change = m_quoteFrm->pChange->font();
    change.setPointSize(12);
    m_quoteFrm->pChange->setFont(change);
    rt::TStringGrid* pg = m_quoteFrm->PriceGrid;
    pg->setDefaultRowHeight(24);
    pg->setFont(RightPriceGrid->font());
    pg->setCells(0, 0, caption("BID"));
    pg->setCells(2, 0, caption("ASK"));
    pg->setCells(0, 1, caption("BID SIZE"));
    pg->setCells(2, 1, caption("ASK SIZE"));
    rt::TStringGrid* ig = m_quoteFrm->InfoGrid;
    ig->setDefaultColWidth(80);
    QFont bold = font();
    bold.setBold(true);
    ig->setFont(bold);
    QFont larger = bold;
    if (larger.pointSize() > 0)
        larger.setPointSize(larger.pointSize() + 2);
    else
        larger.setPixelSize(larger.pixelSize() + 2);
    ig->setRowFont(1, larger);
    ig->setRowFont(3, larger);
    const char* upper[] = {"Open", "High", "Low", "Close", "Currency"};
    const char* lower[] = {"Volume", "Turnover", "LotSize", "52w High", "52w Low"};
    for (int c = 0; c < 5; ++c) {
        ig->setCells(c, 0, caption(upper[c]));
        ig->setCells(c, 2, caption(lower[c]));
    }
    fitQuoteColumns();
    applyQuoteColors();
}

void TAMSPriceFr::applyQuoteColors() {
    if (!m_quoteFrm)
        return;
    rt::TStringGrid* ig = m_quoteFrm->InfoGrid;
    ig->setRowColor(0, m_labelColor);
    ig->setRowColor(2, m_labelColor);
    rt::TStringGrid* pg = m_quoteFrm->PriceGrid;
    for (int c = 0; c < 4; ++c) {
        bool buy = c < 2;
        for (int r : {0, 2}) {
            pg->setCellColor(c, r, buy ? m_buyColor : m_sellColor);
            pg->setCellFontColor(c, r, buy ? m_buyTextColor : m_sellTextColor);
        }
        pg->setCellColor(c, 1, buy ? m_buyLabelColor : m_sellLabelColor);
    }
    pg->setCellFontColor(0, 1, readableOn(m_labelTextColor, m_buyLabelColor));
    pg->setCellFontColor(2, 1, readableOn(m_labelTextColor, m_sellLabelColor));
}

void TAMSPriceFr::fillQuoteFrm() {
    TAMSPriceQuoteFrm* q = m_quoteFrm;
    rt::TStringGrid* pg = q->PriceGrid;
    pg->setCells(1, 0, rt::Trim(fmt(1, -1)));
    pg->setCells(3, 0, rt::Trim(fmt(2, -1)));
    pg->setCells(0, 2, fmt(16, 0));
    pg->setCells(2, 2, fmt(19, 0));
    q->lTime->setText(QStringLiteral("   ") + caption("Update Time:") + QLatin1Char(' ') +
                      m_item->getValue(33));
    q->pLastPrice->setText(rt::Trim(fmt(3, -2)));
    q->pChange->setText(changeText() + QStringLiteral("   ") +
                        rt::Trim(multiPriceFormat::attrMap(m_item, 130, -1, -1, false, 0, false)));
    rt::TStringGrid* ig = q->InfoGrid;
    auto orEmpty = [this](int id, const QString& text) {
        return m_item->getValue(id).isEmpty() ? QString() : text;
    };
    ig->setCells(0, 1, orEmpty(133, fmt(133, -2)));
    ig->setCells(1, 1, fmt(37, -2));
    ig->setCells(2, 1, fmt(32, -2));
    ig->setCells(3, 1, fmt(31, -2));
    ig->setCells(4, 1, m_item->getValue(23));
    ig->setCells(0, 3, fmt(17, 0));
    ig->setCells(1, 3, fmt(38, 0));
    ig->setCells(2, 3, fmt(24, 0));
    ig->setCells(3, 3,
                 orEmpty(131, cachedFormatfloat(m_item->getValue(131), -2, false, false, false)));
    ig->setCells(4, 3,
                 orEmpty(132, cachedFormatfloat(m_item->getValue(132), -2, false, false, false)));
    fitQuoteColumns();
}

void TAMSPriceFr::fitQuoteColumns() {
    // The designed widths are the least a column gets: labels such as "BID SIZE" in the
    // price font, and turnovers in the larger bold font, need more.
    static const int priceWidths[] = {70, 80, 70, 80};
    rt::TStringGrid* pg = m_quoteFrm->PriceGrid;
    for (int c = 0; c < 4; ++c)
        pg->setColWidths(c, qMax(priceWidths[c], pg->ContentWidth(c)));
    pg->setDefaultRowHeight(qMax(24, pg->TextHeight(QStringLiteral("Mp"))));
    pg->setFixedSize(pg->GridWidth(), pg->GridHeight());
    m_quoteFrm->pLeft->setFixedWidth(qMax(310, pg->GridWidth()));
    rt::TStringGrid* ig = m_quoteFrm->InfoGrid;
    for (int c = 0; c < 5; ++c)
        ig->setColWidths(c, qMax(80, ig->ContentWidth(c)));
    ig->setMinimumSize(ig->GridWidth(), ig->GridHeight());
}

void TAMSPriceFr::quotePick(rt::TStringGrid* grid, QPoint pos, bool priceGrid) {
    if (!m_item)
        return;
    QPoint cell = grid->MouseToCell(pos);
    if (cell.x() < 0)
        return;  // beyond the drawn cells
    int attr = priceGrid ? TAMSPriceQuoteFrm::priceGridAttr(cell.x(), cell.y())
                         : TAMSPriceQuoteFrm::infoGridAttr(cell.x(), cell.y());
    defaultSelection.DispatchSelect(m_item, attr, false);
}

bool TAMSPriceFr::shapeLeftGrid() {
    int L = (!m_item->getValue(116).isEmpty() || !m_item->getValue(117).isEmpty()) ? 2 : 0;
    int A = m_item->getValue(118).isEmpty() ? 0 : 1;
    if (L == m_limitRows && A == m_accruedRows && !LeftPriceGrid->Cells(0, L + 1).isEmpty())
        return false;
    m_limitRows = L;
    m_accruedRows = A;
    for (int r = 0; r < LeftPriceGrid->RowCount(); ++r)
        LeftPriceGrid->clearRow(r);
    LeftPriceGrid->resetAllCells();
    if (m_mode != Enhance1)
        LeftPriceGrid->setRowCount(L + A + 13);
    auto label = [this](int r, const char* text) {
        LeftPriceGrid->setCells(0, r, caption(text));
    };
    if (L == 2) {
        label(1, "UpLimit");
        label(2, "DownLimit");
    }
    label(L + 1, "High");
    label(L + 2, "Low");
    label(L + 3, "Close");
    label(L + 4, "Change");
    label(L + 5, "Change%");
    label(L + 7, "Volume");
    label(L + 8, "Turnover");
    label(L + 9, "LotSize");
    if (A)
        label(L + 10, "Accrued Int");
    label(L + A + 10, "Currency");
    rebuildSelectMap();
    setTextFont(getTextFont());
    return true;
}

QString TAMSPriceFr::changeText() const {
    if (m_item->getValue(3).isEmpty() || m_item->getValue(31).isEmpty())
        return QString();
    double last = multiPriceFormat::num(m_item, 3), close = multiPriceFormat::num(m_item, 31);
    if (last <= 0 || close <= 0)
        return QString();
    double d = last - close;
    if (std::fabs(d) <= 0.0000001)
        return QString();
    QString body =
        myFormatfloat(rt::Format(QStringLiteral("%.3n"), {std::fabs(d)}), -2, false, false, false);
    return (d > 0 ? QStringLiteral("+") : QStringLiteral("-")) + body;
}

void TAMSPriceFr::fillLeftGrid() {
    rt::TStringGrid* g = LeftPriceGrid;
    int L = m_limitRows, A = m_accruedRows;
    bool hasOpen = !m_item->getValue(133).isEmpty();
    g->setCells(0, 0, hasOpen ? caption("Open") : QString());
    g->setCells(1, 0, hasOpen ? fmt(133, -2) : QString());
    if (L == 2) {
        g->setCells(1, 1, fmt(116, -2));
        g->setCells(1, 2, fmt(117, -2));
    }
    g->setCells(1, L + 1, fmt(37, -2));
    g->setCells(1, L + 2, fmt(32, -2));
    g->setCells(1, L + 3, fmt(31, -2));
    if (mayChange({3, 31}))
        g->setCells(1, L + 4, changeText());
    if (!m_fmtCarried || multiPriceFormat::textMayChange(130, *m_fmtCarried, false))
        g->setCells(1, L + 5,
                    rt::Trim(multiPriceFormat::attrMap(m_item, 130, -1, -1, false, 0, false)));
    g->setCells(0, L + 6,
                m_item->getValue(5) == QLatin1String("2") ? caption("Day Close")
                                                          : caption("Nominal"));
    g->setCells(1, L + 6, rt::Trim(fmt(3, -2)));
    g->setCellFont(1, L + 6, m_lastPriceFont);
    g->setCells(1, L + 7, fmt(17, 0));
    g->setCells(1, L + 8, fmt(38, 0));
    g->setCells(1, L + 9, fmt(24, 0));
    if (A)
        g->setCells(1, L + 10, m_item->getValue(118));
    g->setCells(1, L + A + 10, m_item->getValue(23));
    bool h52 = !m_item->getValue(131).isEmpty(), l52 = !m_item->getValue(132).isEmpty();
    g->setCells(0, L + A + 11, h52 ? caption("52w High") : QString());
    g->setCells(
        1, L + A + 11,
        h52 ? cachedFormatfloat(m_item->getValue(131), -2, false, false, false) : QString());
    g->setCells(0, L + A + 12, l52 ? caption("52w Low") : QString());
    g->setCells(
        1, L + A + 12,
        l52 ? cachedFormatfloat(m_item->getValue(132), -2, false, false, false) : QString());
    QString five = m_item->getValue(5);
    TPriceSource* source = TPriceSource::last();
    bool stale = five == QLatin1String("0") || five == QLatin1String("-1") ||
                 (source && source->stateOf(m_item) != 1);
    g->setColColor(0, stale ? TColor(0x000000FF) : m_labelColor);
    fillExtraInfo();
}

void TAMSPriceFr::buildColumnLists() {
    if (m_listsBuilt)
        return;
    m_listsBuilt = true;
    using Cols = std::initializer_list<std::pair<const char*, int>>;
    auto add = [](TcolList& list, Cols cols) {
        for (const auto& [label, attr] : cols)
            list.AddColumn(attr, caption(label), rt::alRight, 0, -1, csNormal);
    };
    add(m_warrantFull, {{"Underlyer", 26},
                        {"Expiration", 29},
                        {"Exercise Price", 27},
                        {"Type", 28},
                        {"Style", 170},
                        {"Conversion ratio", 104},
                        {"Issue Size", 18},
                        {"Premium(%)", 103},
                        {"Gearing", 106}});
    add(m_warrantShort, {{"Und Sym", 26},
                         {"Expire", 29},
                         {"Strike", 27},
                         {"Type", 28},
                         {"Style", 170},
                         {"Ratio", 104},
                         {"Issue", 18},
                         {"Prem(%)", 103},
                         {"Gearing", 106}});
    add(m_cbbcFull, {{"Underlyer", 26},
                     {"Expiration", 29},
                     {"Exercise Price", 27},
                     {"Call Price", 172},
                     {"Type", 28},
                     {"Category", 3000},
                     {"Style", 170},
                     {"Conversion ratio", 104},
                     {"Issue Size", 18},
                     {"Premium(%)", 103},
                     {"Gearing", 106}});
    add(m_cbbcShort, {{"Und Sym", 26},
                      {"Expire", 29},
                      {"Strike", 27},
                      {"Call Prc", 172},
                      {"Type", 28},
                      {"Category", 3000},
                      {"Style", 170},
                      {"Ratio", 104},
                      {"Issue", 18},
                      {"Prem(%)", 103},
                      {"Gearing", 106}});
    add(m_stockFull, {{"Issued Shares", 18}, {"Market Cap", 506}, {"PE", 49}, {"Yield", 102}});
    add(m_stockShort, {{"Issued", 18}, {"Mkt Cap", 506}, {"PE", 49}, {"Yield", 102}});
}

bool TAMSPriceFr::isCallableContract() {
    QString name = m_item->getValue(10);
    if (name.size() < 3 || name[2] != u'#')
        return false;
    // The category letter sits in the name; the item carries it for every user.
    if (name.size() > 8) {
        QChar c = name[8];
        bool known = c == u'N' || c == u'R' || c == u'n' || c == u'r';
        m_item->setValue(3000, known ? QString(c.toUpper()) : QString());
    }
    return true;
}

namespace {
// Large figures shortened to billions, millions or thousands.
QString shortened(double v) {
    if (v > 1000000000.0)
        return rt::FormatFloat(QStringLiteral("0.##"), v / 1000000000.0) + u'B';
    if (v > 1000000.0)
        return rt::FormatFloat(QStringLiteral("0.##"), v / 1000000.0) + u'M';
    if (v > 1000.0)
        return rt::FormatFloat(QStringLiteral("0.##"), v / 1000.0) + u'K';
    return rt::FormatFloat(QStringLiteral("0"), v);
}
}  // namespace

QString TAMSPriceFr::extraValue(int attr) const {
    using multiPriceFormat::num;
    switch (attr) {
        case 18:
            return shortened(num(m_item, 18));
        case 29: {
            // The expiry is read and written with explicit formats; nothing process-wide
            // changes, so other frames keep their own date conventions.
            QString value = m_item->getValue(29);
            rt::TDateTime date = 0;
            if (rt::TryStrToDate(rt::Trim(value), date, QStringLiteral("yyyy/mm/dd")))
                return rt::FormatDateTime(QStringLiteral("mm/dd"), date);
            return value;
        }
        case 506: {
            if (m_item->getValue(22) != QLatin1String("1"))
                return fmt(506, -1);
            double price = 0;
            QString five = m_item->getValue(5);
            TPriceSource* source = TPriceSource::last();
            bool hasData = !source || source->stateOf(m_item) != 0;
            if (five != QLatin1String("0") && five != QLatin1String("-1") && hasData) {
                price = num(m_item, 3);
                if (price == 0 && num(m_item, 1) != 0 && num(m_item, 2) != 0)
                    price = (num(m_item, 1) + num(m_item, 2)) / 2;
                if (price == 0)
                    price = num(m_item, 31);
            }
            return shortened(num(m_item, 18) * price);
        }
        default:
            return fmt(attr, -1);
    }
}

const TcolList* TAMSPriceFr::shortListOf(bool& full) {
    buildColumnLists();
    int type = 0;
    rt::TryStrToInt(m_item->getValue(22), type);
    if (type == 1)
        return full ? &m_stockFull : &m_stockShort;
    if (type == 4) {
        if (isCallableContract())
            return full ? &m_cbbcFull : &m_cbbcShort;
        return full ? &m_warrantFull : &m_warrantShort;
    }
    return nullptr;
}

void TAMSPriceFr::fillExtraInfo() {
    if (!m_extraInfo || m_mode != Enhance1)
        return;
    rt::TStringGrid* g = LeftPriceGrid;
    int base = m_limitRows + m_accruedRows;
    bool high = !m_item->getValue(131).isEmpty(), low = !m_item->getValue(132).isEmpty();
    int r = low ? base + 13 : high ? base + 12 : base + 11;
    if (r >= g->RowCount())
        return;
    for (int i = r; i < g->RowCount(); ++i) {
        g->setCells(0, i, QString());
        g->setCells(1, i, QString());
    }
    bool full = false;
    const TcolList* list = shortListOf(full);
    if (!list)
        return;
    for (int i = 0; i < list->getCount() && r < g->RowCount(); ++i) {
        PColinfo c = list->getColInfo(i);
        QString value = extraValue(c->attr);
        if (value.isEmpty())
            continue;
        g->setCells(0, r, c->showLabel);
        g->setCells(1, r, value);
        ++r;
    }
    int type = 0;
    rt::TryStrToInt(m_item->getValue(22), type);
    QString key = type == 1 ? m_item->getValue(18) : type == 4 ? m_item->getValue(29) : QString();
    if (type != m_extraType || key.compare(m_extraSizedKey, Qt::CaseInsensitive) != 0) {
        m_extraType = type;
        m_extraSizedKey = key;
        resizeColumns();
    }
}

void TAMSPriceFr::warrantDetailExecute() {
    if (!m_item)
        return;
    bool full = true;
    const TcolList* list = shortListOf(full);
    auto* detail = new TdetailFr(this);
    detail->setData(m_item);
    if (list)
        detail->setColList(list);
    auto* window = new QWidget(this, Qt::Tool);
    window->setObjectName(QStringLiteral("detailWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(m_item->key + QStringLiteral(" Detail"));
    window->move(mapToGlobal(contentsRect().topLeft()));
    window->resize(detail->width() + 20, detail->height() + 40);
    detail->setParent(window);
    detail->setMinimumSize(0, 0);
    detail->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(detail);
    window->show();
    m_detailWindow = window;
}

void TAMSPriceFr::fillBestAndDepth() {
    rt::TStringGrid* g = RightPriceGrid;
    int b = bestRow(), d = depthRow();
    g->setCells(1, b, rt::Trim(fmt(1, -1)));
    g->setCells(3, b, rt::Trim(fmt(2, -1)));
    static const int bidSize[] = {16, 51, 52, 53, 54}, askSize[] = {19, 61, 62, 63, 64};
    int levels = m_mode == Normal ? 5 : 10;
    double bidTotal = 0, askTotal = 0;
    auto number = [this](int id) {
        double v = 0;
        return rt::TryStrToFloat(rt::Trim(m_item->getValue(id)).remove(u','), v) ? v : 0.0;
    };
    for (int i = 0; i < levels; ++i) {
        int bidId = i < 5 ? bidSize[i] : 3155 + i - 5;
        int askId = i < 5 ? askSize[i] : 3165 + i - 5;
        int row = i < 5 ? d + i : d + 5 + (i - 5);
        g->setCells(0, row, fmt(bidId, 0));
        g->setCells(2, row, fmt(askId, 0));
        bidTotal += number(bidId);
        askTotal += number(askId);
        if (i == 0)
            continue;
        g->setCellHint(0, row, cachedFormatfloat(wholeText(bidTotal), -1, false, false, false));
        g->setCellHint(2, row, cachedFormatfloat(wholeText(askTotal), -1, false, false, false));
    }
}

void TAMSPriceFr::fillTicks() {
    // In the per-click layout the ticks go to its price grid, else below the best prices.
    bool panel = m_mktDataMode == 2 && m_quoteFrm;
    rt::TStringGrid* g = panel ? m_quoteFrm->PriceGrid : RightPriceGrid;
    int row = panel ? 1 : bestRow() + 1;
    const zubTickSize* ladder = ladderOf(m_spreadKey);
    // The steps move with the last price and the ladder alone; a ladder that loads later
    // redraws everything.
    if (ladder && !mayChange({3, 73}))
        return;
    if (ladder && !m_item->getValue(3).isEmpty()) {
        double last = multiPriceFormat::num(m_item, 3);
        double up = ladder->uptick(last, 1) - last;
        double down = last - ladder->downtick(last, 1);
        auto text = [](double v) {
            return rt::Trim(
                myFormatfloat(rt::Format(QStringLiteral("%.6f"), {v}), -1, false, false, false));
        };
        g->setCells(1, row, text(down));
        g->setCells(3, row, text(up));
        return;
    }
    g->setCells(1, row, QString());
    g->setCells(3, row, QString());
    TPriceSource* source = TPriceSource::last();
    if (ladder || m_spreadKey.isEmpty() || !source || m_spreadItem)
        return;
    m_spreadItem = source->symbolOf(m_spreadKey);
    if (!m_spreadItem)
        return;
    auto readSpread = [this](TAttrObject* spread) {
        QString text = spread->getValue(73);
        if (text.isEmpty() || ladderOf(spread->key))
            return;
        addLadder(spread->key, text);
        if (TPriceSource::last())
            TPriceSource::last()->DeleteOnData(spread, this);
        m_spreadItem = nullptr;
        processAMSMessage(nullptr);
    };
    if (source->stateOf(m_spreadItem) != 0 && !m_spreadItem->getValue(73).isEmpty())
        readSpread(m_spreadItem);
    else
        source->AddOnData(m_spreadItem, this, readSpread);
}

void TAMSPriceFr::fillCounts() {
    int d = depthRow();
    int levels = m_mode == Normal ? 5 : 10;
    for (int i = 0; i < levels; ++i) {
        int row = i < 5 ? d + i : d + 5 + (i - 5);
        int bidId = i < 5 ? 55 + i : 3136 + i - 5;
        int askId = i < 5 ? 65 + i : 3146 + i - 5;
        auto count = [this](int id) {
            QString v = rt::Trim(m_item->getValue(id));
            return v.isEmpty() || v == QLatin1String("0") ? QString() : u'(' + v + u')';
        };
        RightPriceGrid->setCells(1, row, count(bidId));
        RightPriceGrid->setCells(3, row, count(askId));
    }
}

void TAMSPriceFr::fillDepthPrices() {
    int P = 0;
    const zubTickSize* ladder = ladderOf(m_spreadKey);
    if (ladder && !m_item->getValue(3).isEmpty()) {
        QString tick = QString::number(ladder->spreadOf(multiPriceFormat::num(m_item, 3)), 'f', 10);
        int dot = tick.indexOf(u'.');
        while (tick.endsWith(u'0'))
            tick.chop(1);
        if (tick.endsWith(u'.'))
            tick.chop(1);
        dot = tick.indexOf(u'.');
        P = dot < 0 ? 1 : int(tick.size()) - dot - 1;
    }
    int d = depthRow();
    static const int bids[] = {1, 81, 82, 83, 84}, asks[] = {2, 91, 92, 93, 94};
    int levels = m_mode == Normal ? 5 : 10;
    for (int i = 0; i < levels; ++i) {
        int row = i < 5 ? d + i : d + 5 + (i - 5);
        RightPriceGrid->setCells(1, row, fmt(i < 5 ? bids[i] : 3180 + i - 5, P));
        RightPriceGrid->setCells(3, row, fmt(i < 5 ? asks[i] : 3190 + i - 5, P));
    }
}

void TAMSPriceFr::fillQueue() {
    rt::TStringGrid* g = queueGrid;
    const bool counts = isCountsLayout();
    QueueInputs inputs;
    if (counts) {
        inputs.bids = m_item->getValue(120);
        inputs.asks = m_item->getValue(121);
    }
    inputs.names = m_showBrokerName;
    inputs.counts = counts;
    inputs.brokers = brokerMap.Count();
    inputs.table = m_brokerTableGeneration;
    // A redraw from the feed whose updates left the queue as it was writes none of it.
    if (m_fmtCarried && m_queueKept && inputs == m_queueInputs)
        return;
    m_queueInputs = inputs;
    m_queueKept = true;
    m_highlighted.clear();
    int R = m_mode == Enhance1 ? 15 : 10;
    int N = m_showBrokerName ? (m_mode == Enhance1 ? 30 : 20) : (m_mode == Enhance1 ? 60 : 40);
    auto cellOf = [R](int i, int side) { return QPoint(side + i / R, i % R + 1); };
    // Every cell's settings start over, and its text is written once: the texts of a queue
    // mostly stay from one update to the next, and a text cleared and written back would
    // be repainted for nothing.
    for (int i = 0; i < N; ++i)
        for (int side : {0, 4}) {
            QPoint c = cellOf(i, side);
            g->resetCell(c.x(), c.y());
        }
    for (int side : {0, 4}) {
        QStringList tokens;
        if (counts && !m_item->getValue(side == 0 ? 120 : 121).isEmpty())
            tokens = m_item->getValue(side == 0 ? 120 : 121).split(u',');
        for (int i = 0; i < N; ++i) {
            QPoint c = cellOf(i, side);
            QString token = i < tokens.size() ? rt::Trim(tokens[i]) : QString();
            if (token == QLatin1String("0") || token.isEmpty()) {
                g->setCells(c.x(), c.y(), QString());
                continue;
            }
            bool marked = false;
            QString number = normaliseToken(token, marked);
            zubBroker* broker = zubBroker::brokerOf(number);
            QString name = broker ? rt::Trim(broker->name) : number;
            g->setCells(c.x(), c.y(), m_showBrokerName ? name : number);
            g->setCellHint(c.x(), c.y(), m_showBrokerName ? number : name);
            if (marked)
                g->setCellColor(c.x(), c.y(), g->CellColor(side, 0));
            auto it = m_brokerTable.constFind(number);
            if (it != m_brokerTable.constEnd()) {
                QFont f = g->CellFont(c.x(), c.y());
                f.setBold(true);
                g->setCellFont(c.x(), c.y(), f);
                g->setCellFontColor(c.x(), c.y(),
                                    m_specialColorFlag ? it.value() : g->CellFontColor(c.x(), 1));
                m_highlighted.push_back(c);
            }
        }
    }
}

void TAMSPriceFr::fillTrades() {
    if (m_mode == Enhance2)
        return;
    bool fromRecords =
        ShowBSInTradeRecord && (m_exchange == QLatin1String("SEHK") || m_exchange.isEmpty());
    if (fromRecords)
        return;
    // Each trade cell is written once an update: a cell cleared and written back with the
    // same text would be repainted for nothing.
    if (ShowBSInTradeRecord || !isCountsLayout()) {
        for (int r = 1; r <= 5; ++r)
            for (int c = 1; c <= 3; ++c)
                RightPriceGrid->setCells(c, r, QString());
        return;
    }
    if (!mayChange({110, 111, 112, 113, 114}))
        return;
    int width = 0;
    for (int r = 1; r <= 5; ++r) {
        QString time, qty, price;
        SplitTradeLine(rt::Trim(m_item->getValue(109 + r)), width, time, qty, price);
        RightPriceGrid->setCells(1, r, time);
        RightPriceGrid->setCells(2, r, qty);
        RightPriceGrid->setCells(3, r, cachedFormatfloat(price, -2, false, false, false));
    }
}

void TAMSPriceFr::HandleTradeInfoUpdate(const TTradeRecord* record, void*) {
    if (m_mode == Enhance2 || !ShowBSInTradeRecord || !record)
        return;
    TPriceSource* source = TPriceSource::last();
    TAttrObject* image = source ? source->symbolOfStatic(record->code) : nullptr;
    QString exch = image ? rt::Trim(image->getValue(20)) : QString();
    if (isConcealed(record->code, exch) || record->code != m_symbol)
        return;
    int width = 0;
    for (int r = 1; r <= 5; ++r) {
        QString time, qty, price;
        if (r - 1 < record->lines.size())
            SplitTradeLine(record->lines[r - 1], width, time, qty, price);
        RightPriceGrid->setCells(1, r, time);
        RightPriceGrid->setCells(2, r, qty);
        RightPriceGrid->setCells(
            3, r,
            price.isEmpty() ? QString()
                            : DisplayFormat(record->code, price, -2, false, false, false, 0));
    }
}

void TAMSPriceFr::fillNameLine() {
    QString code = m_item->getValue(0);
    QString name = m_item->getValue(10);
    if (name.isEmpty())
        name = m_item->getValue(21);
    QString exch = m_item->getValue(20);
    if ((exch == QLatin1String("SHSE") || exch == QLatin1String("SZSE")) && name.size() > 22)
        name = name.left(22);
    QString chinese =
        CurrentLangID == 3 ? DeCodeChinese(m_item->raw505, 936) : DeCodeChinese(m_item->raw36, 950);
    QString text = (name + chinese).isEmpty() ? QString() : code + u' ' + name + u' ' + chinese;
    Label1->setText(text);
    Label1->adjustSize();
    setWindowTitle(text);
}

void TAMSPriceFr::fillMarkers() {
    isVCMSymbol = isCASSymbol = isPOSSymbol = isDualSymbol = false;
    isVCM = isCAS = isPOS = false;
    for (QString* s : {&VCMValue, &VCMREFPrice, &VCMLowerPrice, &VCMUpperPrice, &CASValue,
                       &CASREFPrice, &CASLowerPrice, &CASUpperPrice, &POSValue, &POSREFPrice,
                       &POSLowerPrice, &POSUpperPrice, &RefLowerPrice, &RefUpperPrice, &m_dualCode})
        s->clear();
    for (QLabel* m : {markerP, markerV, markerC, markerD})
        m->hide();
    int x = (m_options & 1) ? 80 : 70;
    auto show = [&](QLabel* marker) {
        marker->move(x, 4);
        marker->show();
        Label1->move(x + marker->width() + 2, Label1->y());
        x = Label1->x();
    };
    Label1->move(x + 2, Label1->y());
    x = (m_options & 1) ? 80 : 70;
    auto v = [this](int id) { return m_item->getValue(id); };
    if (v(3506) == QLatin1String("1")) {
        isPOSSymbol = true;
        show(markerP);
    }
    if (v(3500) == QLatin1String("1")) {
        isVCMSymbol = true;
        show(markerV);
    }
    if (v(3510) == QLatin1String("1")) {
        isCASSymbol = true;
        show(markerC);
    }
    if (!v(14).isEmpty()) {
        isDualSymbol = true;
        m_dualCode = v(14);
        show(markerD);
    }
    auto auctionValue = [&]() -> QString {
        QString prefix;
        QString s = v(3514);
        if (s == QLatin1String("1"))
            prefix = QStringLiteral("B = S: ");
        else if (s == QLatin1String("2"))
            prefix = QStringLiteral("B > S: ");
        else if (s == QLatin1String("3"))
            prefix = QStringLiteral("B < S: ");
        else
            return QString();
        return prefix + fmt(3515, 0);
    };
    if (isVCMSymbol) {
        VCMREFPrice = v(3503);
        if (!VCMREFPrice.isEmpty()) {
            isVCM = true;
            VCMValue = v(3501) + u'-' + v(3502);
            VCMLowerPrice = v(3504);
            VCMUpperPrice = v(3505);
        }
    }
    if (isCASSymbol) {
        CASREFPrice = v(3511);
        if (!CASREFPrice.isEmpty()) {
            isCAS = true;
            CASValue = auctionValue();
            CASLowerPrice = v(3512);
            CASUpperPrice = v(3513);
        }
    }
    if (isPOSSymbol) {
        POSREFPrice = v(3507);
        isPOS = true;
        POSValue = auctionValue();
        POSLowerPrice = v(3508);
        POSUpperPrice = v(3509);
        RefLowerPrice = v(3551);
        RefUpperPrice = v(3552);
    }
}

void TAMSPriceFr::fillLinkBoxes() {
    auto fill = [this](QComboBox* box, const QStringList& items, const QString& caption) {
        QStringList clean;
        for (const QString& s : items)
            if (!rt::Trim(s).isEmpty())
                clean << rt::Trim(s);
        box->clear();
        if (clean.isEmpty()) {
            box->hide();
            return;
        }
        box->addItems(clean);
        box->setEditable(true);
        box->setEditText(caption);
        fitBoxToCaption(box, caption);
        box->show();
    };
    QString a135 = m_item->getValue(135), a136 = m_item->getValue(136);
    int type = 0;
    rt::TryStrToInt(m_item->getValue(22), type);
    if (type == 4) {
        if (a135 != m_linked) {
            m_linked = a135;
            fill(warrantBox, a135.split(u' '), caption("Linked"));
        }
    } else if (a135 != m_warrant) {
        m_warrant = a135;
        fill(warrantBox, a135.split(u' '), caption("Warrant"));
    }
    if (a136 != m_related) {
        m_related = a136;
        fill(relatedBox, a136.split(u' '), caption("Related"));
    }
    fill(lpBox, m_item->getValue(3200).split(u','), caption("Liquidity Provider"));
    placeLinkBoxes();
    bool detail = type == 1 || type == 4;
    warrantDetail->setEnabled(detail);
    warrantDetail->setVisible(detail);
}

void TAMSPriceFr::fitBoxToCaption(QComboBox* box, const QString& caption) {
    // The caption is all the box says: it is shown whole, from its first letter, however
    // long it is in the box's font ("Liquidity Provider" is wider than the designed box).
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    // A line edit keeps a few pixels on each side of its text, inside its frame.
    const int text = box->fontMetrics().horizontalAdvance(caption) + 8;
    const QSize needed = box->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                        QSize(text, box->height()), box);
    box->resize(qMax(89, needed.width()), box->height());
    if (QLineEdit* edit = box->lineEdit())
        edit->setCursorPosition(0);
}

void TAMSPriceFr::placeLinkBoxes() {
    // From the right edge, 3 pixels apart: the related list keeps its place, the warrant
    // list stands left of it while it is shown, the liquidity providers left of the others.
    const int gap = 3;
    int right = Panel3->width() - gap;
    auto placeAt = [](QWidget* box, int rightEdge) { box->move(rightEdge - box->width(), 0); };
    bool related = !relatedBox->isHidden(), warrant = !warrantBox->isHidden();
    placeAt(relatedBox, right);
    placeAt(warrantBox, related || !warrant ? relatedBox->x() - gap : right);
    if (warrant)
        placeAt(lpBox, warrantBox->x() - gap);
    else if (related)
        placeAt(lpBox, relatedBox->x() - gap);
    else
        placeAt(lpBox, right);
}

int TAMSPriceFr::pickedAttr(int attr) const {
    if (!(m_exchange == QLatin1String("HKFE") || m_byField.contains(m_exchange)))
        return attr;
    if (attr == 55)
        return 1;
    if (attr >= 56 && attr <= 59)
        return 81 + attr - 56;
    if (attr == 65)
        return 2;
    if (attr >= 66 && attr <= 69)
        return 91 + attr - 66;
    if (attr >= 3136 && attr <= 3140)
        return 3180 + attr - 3136;
    if (attr >= 3146 && attr <= 3150)
        return 3190 + attr - 3146;
    return attr;
}

void TAMSPriceFr::dispatchPick(int attr) {
    if (attr < 0 || !m_item)
        return;
    defaultSelection.DispatchSelect(m_item, pickedAttr(attr), false);
    processAMSMessage(m_item);
}

void TAMSPriceFr::gridMouse(rt::TStringGrid* grid, QPoint pos, bool left) {
    if (!m_item || !m_cellPicked)
        return;
    if (pos.x() > grid->GridWidth() || pos.y() > grid->GridHeight())
        return;
    if (left && pos.x() < grid->ColWidths(0))
        return;
    dispatchPick((left ? m_leftMap : m_rightMap).lookup(grid->Col(), grid->Row()));
}

void TAMSPriceFr::pickRight(int col, int row) {
    if (RightPriceGrid->SelectCell(col, row))
        dispatchPick(m_rightMap.lookup(col, row));
    else
        m_cellPicked = false;
}

void TAMSPriceFr::pickLeft(int col, int row) {
    if (LeftPriceGrid->SelectCell(col, row))
        dispatchPick(m_leftMap.lookup(col, row));
    else
        m_cellPicked = false;
}

void TAMSPriceFr::applyMouseMode() {
    for (rt::TStringGrid* g : {RightPriceGrid, LeftPriceGrid}) {
        bool left = g == LeftPriceGrid;
        if (m_doubleClickCopy) {
            g->OnMouseUp = nullptr;
            g->OnMouseDown = [this, g, left](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint p,
                                             bool dbl) {
                if (b == Qt::LeftButton && dbl)
                    gridMouse(g, p, left);
            };
        } else {
            g->OnMouseDown = nullptr;
            g->OnMouseUp = [this, g, left](Qt::MouseButton, Qt::KeyboardModifiers, QPoint p) {
                gridMouse(g, p, left);
            };
        }
    }
}

void TAMSPriceFr::SetDoubleClickCopy(bool on) {
    m_doubleClickCopy = on;
    applyMouseMode();
}

void TAMSPriceFr::SetMktListForPriceBySpread(const QString& t) {
    m_bySpread = rt::splitCommaText(t);
}
QString TAMSPriceFr::MktListForPriceBySpread() const {
    return rt::joinCommaText(m_bySpread);
}
void TAMSPriceFr::SetMktListForPriceByField(const QString& t) {
    m_byField = rt::splitCommaText(t);
}
QString TAMSPriceFr::MktListForPriceByField() const {
    return rt::joinCommaText(m_byField);
}

void TAMSPriceFr::SetConcealMktDataByExch(const QString& t) {
    m_conceal = rt::splitCommaText(t);
    m_concealOn = true;
    m_concealCode.clear();
}
QString TAMSPriceFr::ConcealMktDataByExch() const {
    return rt::joinCommaText(m_conceal);
}

void TAMSPriceFr::SetDetailSpecialBroker(const QString& t) {
    QStringList groups;
    for (const QString& element : rt::splitCommaText(t)) {
        QStringList numbers;
        for (const QString& n : element.split(u',')) {
            bool marked = false;
            numbers << normaliseToken(rt::Trim(n), marked);
        }
        groups << rt::joinCommaText(numbers);
    }
    m_specialBroker = groups;
    if (!m_specialColors.isEmpty() && m_specialColors.size() != m_specialBroker.size())
        m_specialColors.clear();
    rebuildBrokerTable();
}
QString TAMSPriceFr::SpecialBroker() const {
    return rt::joinCommaText(m_specialBroker);
}

void TAMSPriceFr::SetDetailSpecialBrokerColor(const QString& t) {
    m_specialColors = rt::splitCommaText(t);
    if (!m_specialBroker.isEmpty() && m_specialColors.size() != m_specialBroker.size())
        m_specialColors.clear();
    if (!m_specialColors.isEmpty())
        m_specialColorFlag = true;
    rebuildBrokerTable();
}

void TAMSPriceFr::rebuildBrokerTable() {
    if (m_specialBroker.isEmpty() || m_specialBroker.size() != m_specialColors.size())
        return;
    m_brokerTable.clear();
    ++m_brokerTableGeneration;
    for (int i = 0; i < m_specialBroker.size(); ++i) {
        TColor color = 0;
        try {
            color = rt::StringToColor(m_specialColors[i]);
        } catch (const std::exception&) {
            color = 0;  // unreadable colours give black
        }
        for (const QString& n : rt::splitCommaText(m_specialBroker[i]))
            m_brokerTable[n] = color;
    }
}

void TAMSPriceFr::applyColors() {
    int b = bestRow();
    rt::TStringGrid* r = RightPriceGrid;
    // The label ink is one colour over the label, bid and ask label grounds; where a scheme
    // leaves one of them pale (white "BID SIZE" on the designed lavender), the ink there turns
    // readable.
    LeftPriceGrid->setColColor(0, m_labelColor);
    LeftPriceGrid->setColFontColor(0, readableOn(m_labelTextColor, m_labelColor));
    r->setCellFontColor(0, b + 1, readableOn(m_labelTextColor, m_buyLabelColor));
    r->setCellFontColor(2, b + 1, readableOn(m_labelTextColor, m_sellLabelColor));
    queueGrid->setCellFontColor(0, 0, readableOn(m_labelTextColor, m_buyLabelColor));
    queueGrid->setCellFontColor(4, 0, readableOn(m_labelTextColor, m_sellLabelColor));
    int first = depthRow(), last = r->RowCount() - 1;
    for (int c = 0; c < 4; ++c) {
        bool buy = c < 2;
        r->setCellColor(c, b, buy ? m_buyColor : m_sellColor);
        r->setCellColor(c, b + 1, buy ? m_buyLabelColor : m_sellLabelColor);
        for (int row = first; row <= last; ++row) {
            r->setCellColor(c, row, buy ? m_buyColor : m_sellColor);
            r->setCellFontColor(c, row, buy ? m_buyTextColor : m_sellTextColor);
        }
    }
    r->setCellFontColor(1, b, m_buyTextColor);
    r->setCellFontColor(3, b, m_sellTextColor);
    queueGrid->setCellColor(0, 0, m_buyLabelColor);
    queueGrid->setCellColor(4, 0, m_sellLabelColor);
    for (int c = 0; c < 8; ++c)
        queueGrid->setColFontColor(c, c < 4 ? m_buyTextColor : m_sellTextColor);
    applyQuoteColors();
}

void TAMSPriceFr::setLabelColor(TColor c) {
    m_labelColor = c;
    applyColors();
}
void TAMSPriceFr::setLabelTextColor(TColor c) {
    m_labelTextColor = c;
    applyColors();
}
void TAMSPriceFr::setBuyColor(TColor c) {
    m_buyColor = c;
    applyColors();
}
void TAMSPriceFr::setBuyLabelColor(TColor c) {
    m_buyLabelColor = c;
    applyColors();
}
void TAMSPriceFr::setBuyTextColor(TColor c) {
    m_buyTextColor = c;
    applyColors();
}
void TAMSPriceFr::setSellColor(TColor c) {
    m_sellColor = c;
    applyColors();
}
void TAMSPriceFr::setSellLabelColor(TColor c) {
    m_sellLabelColor = c;
    applyColors();
}
void TAMSPriceFr::setSellTextColor(TColor c) {
    m_sellTextColor = c;
    applyColors();
}

void TAMSPriceFr::setColorScheme(const QString& name) {
    auto ini = zubIniFile(QStringLiteral("zubProfile.ini"));
    if (!ini || ini->FileName().isEmpty() || !QFile::exists(ini->FileName()))
        return;
    QString section = name.isEmpty() ? QStringLiteral("DefaultColor") : name;
    m_colorScheme = name;
    rt::TStringList values;
    for (const QString& line : ini->ReadSectionValues(section))
        values.Add(line);
    auto apply = [&](const char* key, const std::function<void(TColor)>& set, bool emptyKeeps,
                     TColor emptyValue) {
        QString text = values.Values(QLatin1String(key));
        if (text.isEmpty()) {
            if (!emptyKeeps)
                set(emptyValue);
            return;
        }
        set(rt::StringToColor(text));  // an unreadable colour stops the scheme here
    };
    apply(
        "coBuyColorBground", [this](TColor c) { setBuyColor(c); }, true, 0);
    apply(
        "coBuyColorFground", [this](TColor c) { setBuyTextColor(c); }, true, 0);
    apply(
        "coBuyColorLabel", [this](TColor c) { setBuyLabelColor(c); }, true, 0);
    apply(
        "coSellColorBground", [this](TColor c) { setSellColor(c); }, true, 0);
    apply(
        "coSellColorFground", [this](TColor c) { setSellTextColor(c); }, true, 0);
    apply(
        "coSellColorLabel", [this](TColor c) { setSellLabelColor(c); }, true, 0);
    apply(
        "coLabelBground", [this](TColor c) { setLabelColor(c); }, false, rt::clWindow);
    apply(
        "coLabelFground", [this](TColor c) { setLabelTextColor(c); }, false, rt::clWindowText);
    auto setBackground = [](QWidget* w, TColor c) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, rt::toQColor(c));
        w->setPalette(p);
        w->setAutoFillBackground(true);
    };
    auto setForeground = [](QWidget* w, TColor c) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, rt::toQColor(c));
        p.setColor(QPalette::Text, rt::toQColor(c));
        w->setPalette(p);
    };
    apply(
        "coUIBground",
        [&](TColor c) {
            setBackground(this, c);
            if (m_quoteFrm)
                for (QWidget* w :
                     std::initializer_list<QWidget*>{m_quoteFrm, m_quoteFrm->pLastPrice,
                                                     m_quoteFrm->pChange, m_quoteFrm->pLeft})
                    setBackground(w, c);
        },
        true, 0);
    apply(
        "coBground",
        [this](TColor c) {
            if (symbolBox)
                symbolBox->SetColor(c);
            else
                symbolEdit->SetColor(c);
            // The value cells take the scheme's text colour below, so they take its ground
            // too: a dark scheme's light figures were drawn on the grids' white.
            LeftPriceGrid->setColor(c);
            RightPriceGrid->setColor(c);
            if (m_quoteFrm)
                m_quoteFrm->InfoGrid->setColor(c);
        },
        true, 0);
    apply(
        "coFground",
        [&](TColor c) {
            setForeground(this, c);
            if (symbolBox)
                symbolBox->SetFontColor(c);
            else
                symbolEdit->SetFontColor(c);
            for (QWidget* w : std::initializer_list<QWidget*>{Label1, freeLabel1, freeLabel2})
                setForeground(w, c);
            RightPriceGrid->setFontColor(c);
            LeftPriceGrid->resetAllCells();
            LeftPriceGrid->setFontColor(c);
            LeftPriceGrid->setCellFont(1, m_limitRows + 6, m_lastPriceFont);
            LeftPriceGrid->setCellFontColor(1, m_limitRows + 6, c);
            for (int r = 1; r <= 5; ++r)
                for (int col = 1; col <= 3; ++col)
                    RightPriceGrid->setCellFontColor(col, r, c);
            RightPriceGrid->setCellFontColor(1, 7, c);
            RightPriceGrid->setCellFontColor(3, 7, c);
            if (m_quoteFrm) {
                setForeground(m_quoteFrm->pLastPrice, c);
                setForeground(m_quoteFrm->pChange, c);
                m_quoteFrm->InfoGrid->setFontColor(c);
                for (int r = 0; r < 4; ++r)
                    m_quoteFrm->InfoGrid->setRowFontColor(r, c);
            }
        },
        true, 0);
}

QFont TAMSPriceFr::getTextFont() const {
    return RightPriceGrid->font();
}

void TAMSPriceFr::setTextFont(const QFont& chosen) {
    m_inFontChange = true;
    const QFont font = inPoints(chosen);
    int n = std::abs(fontSize(font)), o = std::abs(fontSize(RightPriceGrid->font()));
    int b = bestRow(), L = m_limitRows;
    RightPriceGrid->setFont(font);
    RightPriceGrid->setDefaultRowHeight(RightPriceGrid->TextHeight(QStringLiteral("Mp")));
    if (m_quoteFrm) {
        m_quoteFrm->PriceGrid->setFont(font);
        fitQuoteColumns();
    }
    LeftPriceGrid->setFont(font);
    LeftPriceGrid->setDefaultRowHeight(LeftPriceGrid->TextHeight(QStringLiteral("Mp")));
    LeftPriceGrid->setCellFont(1, L + 6, m_lastPriceFont);
    if (n != o) {
        int k = n - o;
        m_lastPriceFont = movedFont(m_lastPriceFont, k);
        LeftPriceGrid->setCellFont(1, L + 6, m_lastPriceFont);
        for (int c = 0; c < 4; ++c)
            RightPriceGrid->setCellFont(c, b, movedFont(RightPriceGrid->CellFont(c, b), k));
        RightPriceGrid->setCellFont(0, b + 1, movedFont(RightPriceGrid->CellFont(0, b + 1), k));
        RightPriceGrid->setCellFont(2, b + 1, movedFont(RightPriceGrid->CellFont(2, b + 1), k));
        queueGrid->setFont(movedFont(queueGrid->font(), k));
        for (const QPoint& p : m_highlighted)
            queueGrid->setCellFont(p.x(), p.y(), movedFont(queueGrid->CellFont(p.x(), p.y()), k));
    }
    int qh = queueGrid->TextHeight(QStringLiteral("Mp")) + 2;
    int share = RightPriceGrid->DefaultRowHeight() * RightPriceGrid->RowCount() /
                (m_mode == Enhance1 ? 16 : 11);
    queueGrid->setDefaultRowHeight(qMax(qh, share) - (m_mode == Enhance1 ? 1 : 0));
    LeftPriceGrid->setDefaultRowHeight(RightPriceGrid->DefaultRowHeight());
    QFont bestFont = RightPriceGrid->CellFont(1, b);
    RightPriceGrid->setRowHeights(b, RightPriceGrid->TextHeight(QStringLiteral("Mp"), &bestFont));
    LeftPriceGrid->setRowHeights(L + 6,
                                 RightPriceGrid->TextHeight(QStringLiteral("Mp"), &bestFont));
    resizeColumns();
    m_inFontChange = false;
}

void TAMSPriceFr::resizeColumns() {
    // Each column is as wide as its widest text as drawn (trailing blanks that keep the
    // decimals aligned included), measured in the column's reference font and in the cell's
    // own font, whichever is wider, plus 2 pixels; at least minChars "8"s wide.
    auto measure = [](rt::TStringGrid* g, int col, const QFont& f, int minChars) {
        int w = g->TextWidth(QString(minChars, u'8'), &f);
        for (int r = 0; r < g->RowCount(); ++r) {
            QString t = g->Cells(col, r);
            if (t.isEmpty())
                continue;
            t = t.rightJustified(minChars, u' ');
            const QFont own = g->CellFont(col, r);
            w = qMax(w, qMax(g->TextWidth(t, &f), g->TextWidth(t, &own)) + 2);
        }
        return w;
    };
    for (int c = 0; c < 2; ++c)
        LeftPriceGrid->setColWidths(
            c, measure(LeftPriceGrid, c, LeftPriceGrid->font(), c == 0 ? 6 : 7));
    LeftPriceGrid->setFixedSize(LeftPriceGrid->GridWidth(), LeftPriceGrid->GridHeight());
    int d = depthRow(), b = bestRow();
    int w02 = qMax(measure(RightPriceGrid, 0, RightPriceGrid->CellFont(0, d), 7),
                   measure(RightPriceGrid, 2, RightPriceGrid->CellFont(2, d), 7));
    int w13 = qMax(measure(RightPriceGrid, 1, RightPriceGrid->CellFont(1, b), 6),
                   measure(RightPriceGrid, 3, RightPriceGrid->CellFont(3, b), 6));
    if (!m_inLayoutSwitch) {
        RightPriceGrid->setColWidths(0, w02);
        RightPriceGrid->setColWidths(2, w02);
        RightPriceGrid->setColWidths(1, w13);
        RightPriceGrid->setColWidths(3, w13);
        RightPriceGrid->setFixedSize(RightPriceGrid->GridWidth(), RightPriceGrid->GridHeight());
    }
    // Highlighted brokers are drawn bold: the columns leave room for a bold number.
    QFont bold = queueGrid->font();
    bold.setBold(true);
    auto queueWidth = [&](int chars) {
        const QString eights(chars, u'8');
        return qMax(queueGrid->TextWidth(eights), queueGrid->TextWidth(eights, &bold)) + 2;
    };
    int colWidth;
    if (m_showBrokerName) {
        colWidth = queueWidth(8);
        queueGrid->setColCount(6);
        for (int c = 0; c < 6; ++c)
            queueGrid->setColWidths(c, colWidth);
        queueGrid->setColWidths(2, 0);
        queueGrid->setColWidths(3, 0);
    } else {
        colWidth = queueWidth(4);
        queueGrid->setColCount(8);
        for (int c = 0; c < 8; ++c)
            queueGrid->setColWidths(c, colWidth);
        // The two outer queue columns exist only without names; they are drawn like the
        // first column of the ask side.
        const QFont askFont = queueGrid->CellFont(4, queueGrid->RowCount() > 1 ? 1 : 0);
        queueGrid->setColFont(6, askFont);
        queueGrid->setColFont(7, askFont);
    }
    queueGrid->setFixedSize(queueGrid->GridWidth(), queueGrid->GridHeight());
}

void TAMSPriceFr::AdjustWidthAndHeight() {
    if (!IsAutoWidthAndHeight)
        return;
    // Only the grids on show count, in height as in width: a hidden broker queue keeps the
    // rows it last had, and a font with a larger line spacing makes them taller than the
    // price grids the frame shows.
    int h = 0;
    for (const rt::TStringGrid* g : {LeftPriceGrid, RightPriceGrid, queueGrid}) {
        if (g->isVisibleTo(this))
            h = qMax(h, g->GridHeight());
    }
    int w = (queueGrid->isVisibleTo(this) ? qMax(255, queueGrid->GridWidth()) : 0) +
            (RightPriceGrid->isVisibleTo(this) ? RightPriceGrid->GridWidth() : 0) +
            (LeftPriceGrid->isVisibleTo(this) ? LeftPriceGrid->GridWidth() : 0);
    PreferredRect = QRect(0, 0, w + PreferredMarginWidth,
                          h + Panel3->height() + Panel2->height() + PreferredMarginHeight);
}

void TAMSPriceFr::setShowBrokerQueue(bool show) {
    m_showBrokerQueue = show;
    int w;
    if (show) {
        if (m_mktDataMode != 2)
            queueGrid->show();
        if (m_item && !m_symbol.isEmpty()) {
            warrantBox->setVisible(!m_item->getValue(135).isEmpty());
            relatedBox->setVisible(!m_item->getValue(136).isEmpty());
            processAMSMessage(m_item);
        }
        w = width();
    } else {
        queueGrid->hide();
        warrantBox->hide();
        relatedBox->hide();
        w = width() + 16 - queueGrid->width();
    }
    if (IsAutoWidthAndHeight) {
        AdjustWidthAndHeight();
        if (OnSymbolChange)
            OnSymbolChange(this);
    } else {
        PreferredRect = QRect(0, 0, w, height());
    }
}

void TAMSPriceFr::setShowBrokerName(bool show) {
    m_showBrokerName = show;
    showBrokerNameAction->setChecked(show);
    queueGrid->setAlignment(show ? rt::alLeft : rt::alRight);
    if (m_item)
        processAMSMessage(m_item);
    setTextFont(getTextFont());
}

void TAMSPriceFr::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeLinkBoxes();
    if (!autoSizeFont || m_inFontChange)
        return;
    QFont f = getTextFont();
    auto hOf = [this](const QFont& font) {
        return RightPriceGrid->TextHeight(QStringLiteral("Mp"), &font) + 2;
    };
    int h = hOf(f);
    int t = (height() - Panel2->height() - Panel3->height() - 4) / 12;
    if (h == t)
        return;
    auto step = [](QFont font, int k) { return movedFont(font, k); };
    if (t < h) {
        while (h > t && fontSize(f) > 1) {
            QFont next = step(f, -1);
            int nh = hOf(next);
            if (nh == h)
                break;
            f = next;
            h = nh;
        }
    } else {
        // A step that leaves the height unchanged ends the search; it was never taken, so
        // only a font that went beyond the rows is backed off.
        while (h < t) {
            QFont next = step(f, 1);
            int nh = hOf(next);
            if (nh == h)
                break;
            f = next;
            h = nh;
        }
        if (h > t)
            f = step(f, -1);
    }
    setTextFont(f);
}

void TAMSPriceFr::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->popup(event->globalPos());
}
