/*
 * Shows the queue positions of one broker in a grid, buy side left and sell side right. Enter in
 * the edit leads to setSymbol, which moves the listener from the old broker's item to the new one;
 * from then on each data event goes through processBrokerMessage into the cells and on to
 * OnUpdate. The colour setters all end in applySide, and the window at the end uses OnUpdate to
 * keep its caption current.
 */
#include "brokerSearch.h"

#include "AttrObject.h"
#include "ColorScheme.h"
#include "KX2Dialogs.h"
#include "PriceFrameFont.h"
#include "PriceSource.h"
#include "rtIniFile.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "zubBroker.h"
#include "zubFormat.h"
#include "zubIni.h"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

TBrokerFm* BrokerFm = nullptr;

namespace {
// Per side: four columns of ten rows. Entries beyond this are not shown.
constexpr int kPositions = 40;
}

TbrokerSearch::TbrokerSearch(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("brokerSearch"));
    resize(524, 213);
    brokerEdit = new QLineEdit(this);
    brokerEdit->setObjectName(QStringLiteral("brokerEdit"));
    brokerEdit->setGeometry(0, 0, 61, 21);
    QFont editFont(QStringLiteral("Arial"));
    editFont.setPixelSize(15);
    editFont.setBold(true);
    brokerEdit->setFont(editFont);
    // The filter sees the edit's keys before the edit itself does.
    brokerEdit->installEventFilter(this);
    brokerLabel = new QLabel(this);
    brokerLabel->setObjectName(QStringLiteral("brokerLabel"));
    brokerLabel->setTextFormat(Qt::PlainText);  // names come from a downloaded file
    brokerLabel->setGeometry(67, 0, 497, 21);
    QFont labelFont(QStringLiteral("MS Sans Serif"));
    labelFont.setPixelSize(16);
    brokerLabel->setFont(labelFont);
    brGrid = new rt::TStringGrid(this);
    brGrid->setObjectName(QStringLiteral("brGrid"));
    brGrid->setColCount(8);
    brGrid->setRowCount(11);
    brGrid->setFixedRows(1);
    brGrid->setFixedCols(0);
    brGrid->setDefaultRowHeight(16);
    brGrid->setGeometry(0, 22, 524, 191);
    QFont gridFont(QStringLiteral("Arial"));
    gridFont.setPixelSize(15);
    gridFont.setFixedPitch(true);
    gridFont.setBold(true);
    brGrid->setFont(gridFont);
    resizeColumns();

    brokerMenu = new QMenu(this);
    brokerMenu->setObjectName(QStringLiteral("brokerMenu"));
    fontAction = brokerMenu->addAction(QStringLiteral("Font..."));
    fontAction->setObjectName(QStringLiteral("fontAction"));
    fontAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    connect(fontAction, &QAction::triggered, this, [this] { ChooseFont(); });
    // With this policy the grid emits a signal instead of handling the menu itself; the position
    // is in grid coordinates and has to be mapped to the screen.
    brGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(brGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { brokerMenu->popup(brGrid->mapToGlobal(pos)); });

    // Each setter repaints its side from the fields set so far, so a side has its final look after
    // its third call.
    setBuyColor(rt::StringToColor(QStringLiteral("$02E9BAB4")));
    setBuyLabelColor(rt::StringToColor(QStringLiteral("$02D17365")));
    setBuyTextColor(rt::StringToColor(QStringLiteral("$02800000")));
    setSellColor(rt::StringToColor(QStringLiteral("$02C0BFEA")));
    setSellLabelColor(rt::StringToColor(QStringLiteral("$026866CC")));
    setSellTextColor(rt::StringToColor(QStringLiteral("$02000080")));
}

TbrokerSearch::~TbrokerSearch() {
    // The listener captures this, so it has to be removed before the widget goes; the source may
    // already be gone.
    if (TPriceSource* source = TPriceSource::last(); source && m_brokerItem)
        source->DeleteOnData(m_brokerItem, this);
}


void TbrokerSearch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The top 22 pixels belong to the edit and the label. A height of 213 leaves 191 for the grid,
    // and a widget lower than 22 gives 0 rather than a negative height.
    brGrid->setGeometry(0, 22, width(), qMax(0, height() - 22));
}

// Takes only Return and the keypad's Enter, on key press in the edit; other events follow the
// normal path.
bool TbrokerSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == brokerEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            brokerEnter(key);
            return true;  // the Enter character goes no further
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TbrokerSearch::brokerEnter(int key) {
    // Checked here as well because the method is public and may be called with another key.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        setSymbol(brokerEdit->text());
}

void TbrokerSearch::setSymbol(const QString& text) {
    // A broker text holding the line's separator or a line end cannot name a broker and would
    // break the request line: refused, and the edit shows the broker it had.
    if (text.contains(u'|') || text.contains(u'\r') || text.contains(u'\n')) {
        brokerEdit->setText(m_symbol);
        return;
    }
    QString t = Convertsymbol(text.trimmed());
    // Drops one zero only: "0123" becomes "123", "0012" becomes "012".
    if (t.startsWith(u'0'))
        t.remove(0, 1);
    // Stored and written back, so the edit shows the form used for the lookup, not the text typed.
    m_symbol = t;
    brokerEdit->setText(t);
    TPriceSource* source = TPriceSource::last();
    if (m_brokerItem && source)
        source->DeleteOnData(m_brokerItem, this);
    // The old listener is removed before this is cleared. An early return below then leaves no
    // item for the destructor to remove a second time.
    m_brokerItem = nullptr;
    if (t.isEmpty() || !source)
        return;
    // A known broker is requested by the number in its record, an unknown one by the text itself
    // with an empty label: "7" then asks for "BID_7".
    QString number = t;
    if (const zubBroker* record = zubBroker::brokerOf(t)) {
        brokerLabel->setText(record->name);
        number = record->number;
    } else {
        brokerLabel->clear();
    }
    m_brokerItem = source->symbolOf(QStringLiteral("BID_") + number);
    if (m_brokerItem) {
        source->AddOnData(m_brokerItem, this,
                          [this](TAttrObject* item) { processBrokerMessage(item); });
        // Live data is shown at once. This runs OnUpdate within the call, so the label has to be
        // filled before this point.
        if (source->stateOf(m_brokerItem) == 1) {
            processBrokerMessage(m_brokerItem);
        } else {
            // In other states the old broker's positions are cleared, so they do not stand beside
            // the new name until data arrives.
            for (int c = 0; c < 8; ++c)
                brGrid->clearColumn(c, 1);
        }
    }
    brokerEdit->selectAll();
}

void TbrokerSearch::processBrokerMessage(TAttrObject* item) {
    if (!item)
        return;
    // Writes all 40 cells of each side even when the list is shorter, which blanks what an
    // earlier, longer list left. Positions run down the columns: sell entry 23 goes to column 2 +
    // 4 = 6, row 4. Row 0 is the coloured band and is left alone.
    for (int side = 0; side < 2; ++side) {
        const QString list = item->getValue(side == 0 ? 120 : 121);
        const QStringList tokens = list.isEmpty() ? QStringList() : list.split(u',');
        for (int i = 0; i < kPositions; ++i) {
            const QString token = i < tokens.size() ? tokens[i] : QString();
            brGrid->setCells(i / 10 + side * 4, i % 10 + 1,
                             token == QLatin1String("0") ? QString() : token);
        }
    }
    if (OnUpdate)
        OnUpdate(this);
}

// firstCol is 0 for the buy side and 4 for the sell side; the four columns from there get the
// colours.
void TbrokerSearch::applySide(int firstCol, rt::TColor back, rt::TColor label, rt::TColor text) {
    for (int c = firstCol; c < firstCol + 4; ++c) {
        brGrid->setColColor(c, back);
        brGrid->setColFontColor(c, text);
        brGrid->setCellColor(c, 0, label);  // the band above the side
    }
}

void TbrokerSearch::setBuyColor(rt::TColor c) {
    m_buyColor = c;
    applySide(0, m_buyColor, m_buyLabelColor, m_buyTextColor);
}
void TbrokerSearch::setBuyLabelColor(rt::TColor c) {
    m_buyLabelColor = c;
    applySide(0, m_buyColor, m_buyLabelColor, m_buyTextColor);
}
void TbrokerSearch::setBuyTextColor(rt::TColor c) {
    m_buyTextColor = c;
    applySide(0, m_buyColor, m_buyLabelColor, m_buyTextColor);
}
void TbrokerSearch::setSellColor(rt::TColor c) {
    m_sellColor = c;
    applySide(4, m_sellColor, m_sellLabelColor, m_sellTextColor);
}
void TbrokerSearch::setSellLabelColor(rt::TColor c) {
    m_sellLabelColor = c;
    applySide(4, m_sellColor, m_sellLabelColor, m_sellTextColor);
}
void TbrokerSearch::setSellTextColor(rt::TColor c) {
    m_sellTextColor = c;
    applySide(4, m_sellColor, m_sellLabelColor, m_sellTextColor);
}

QFont TbrokerSearch::getTextFont() const {
    return brGrid->font();
}

void TbrokerSearch::setTextFont(const QFont& font) {
    // Set on the widget too, because resizeColumns measures with the widget's font and not the
    // grid's.
    setFont(font);
    brGrid->setFont(font);
    brGrid->setDefaultRowHeight(PriceFrameRowHeight(font));
    resizeColumns();
    // One call per side is enough to reapply all its stored colours.
    setBuyTextColor(m_buyTextColor);
    setSellTextColor(m_sellTextColor);
}

void TbrokerSearch::resizeColumns() {
    const QFont f = font();
    // Each column is six wide letters across, so the width follows the font.
    brGrid->setDefaultColWidth(brGrid->TextWidth(QStringLiteral("MMMMMM"), &f));
}

void TbrokerSearch::ChooseFont() {
    QFont f = getTextFont();
    // A false answer leaves font, row height and columns untouched.
    if (KX2FontDialog(f, this))
        setTextFont(f);
}

void TbrokerSearch::setColorScheme(const QString& name) {
    const std::optional<TColorSchemeSection> scheme = TColorSchemeSection::read(name);
    // An unreadable scheme changes nothing, so ColorScheme() still names the one in use.
    if (!scheme)
        return;
    m_colorScheme = name;
    // Pairs each key of the scheme with the setter it drives.
    const std::pair<const char*, void (TbrokerSearch::*)(rt::TColor)> keys[] = {
        {"coBuyColorBground", &TbrokerSearch::setBuyColor},
        {"coBuyColorFground", &TbrokerSearch::setBuyTextColor},
        {"coBuyColorLabel", &TbrokerSearch::setBuyLabelColor},
        {"coSellColorBground", &TbrokerSearch::setSellColor},
        {"coSellColorFground", &TbrokerSearch::setSellTextColor},
        {"coSellColorLabel", &TbrokerSearch::setSellLabelColor},
    };
    for (const auto& [key, setter] : keys) {
        rt::TColor c = 0;
        // A key the scheme lacks leaves that colour as it was, so a partial scheme mixes with the
        // colours before it.
        if (scheme->colour(key, c))
            (this->*setter)(c);
    }
}

TBrokerFm::TBrokerFm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("BrokerFm"));
    // Qt deletes the window when it closes, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("BrokerFm"));
    resize(540, 240);
    brokerSearch = new TbrokerSearch(this);
    brokerSearch->setObjectName(QStringLiteral("brokerSearch"));
    brokerSearch->OnUpdate = [this](QObject*) {
        // The label is read when the event comes, so the caption follows the current broker; one
        // without a name gives just "Broker ".
        setWindowTitle(QStringLiteral("Broker ") + brokerSearch->brokerLabel->text());
    };
}
