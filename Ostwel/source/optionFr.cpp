/*
 * Builds the option calculator's panel and carries an option from its symbol to a result. An
 * option symbol subscribes to market data, whose message fills strike, type, expiry and
 * underlying; a new underlying then fetches an interest rate and dividends. A calculation copies
 * the boxes into FOption, reloads the ticked dividends and shows price or implied volatility
 * together with delta. The fetches run the event loop, so m_fetching and m_calculating hold back
 * re-entry, and code with more to do afterwards first checks that the frame still exists.
 * Listeners on market items have to be removed before the frame goes.
 */
#include "optionFr.h"

#include "KX2Dialogs.h"
#include "EditSheet.h"
#include "TDividendPlugIn.h"
#include "TIntRatePlugIn.h"
#include "optionForm.h"
#include "rtDateUtils.h"
#include "rtIniFile.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubFormat.h"
#include "zubIni.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace Ostwel {

namespace {

// This pattern is for the rt date functions, where "mm" is the month. The expiry picker is a Qt
// widget and needs "MM" for the same thing, so the two strings are not interchangeable.
const QString kDateFormat = QStringLiteral("yyyy/mm/dd");

QString twoDecimals(double v) { return rt::FormatFloat(QStringLiteral("#,##0.00"), v); }

// Thousands separators are dropped before parsing because results are written with them:
// "1,234.50" shown in a box reads back as 1234.5. Empty or non-numeric text returns false, and
// callers choose what that means.
bool readNumber(QString text, double& out) {
    text.remove(u',');
    return rt::TryStrToFloat(text.trimmed(), out);
}

void colourBox(QWidget* box, const QColor& colour) {
    // Unchanged colours are left alone: a live underlying recolours on every update.
    if (box->palette().color(QPalette::Base) == colour)
        return;
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

// The expiry picker's grounds (a fixed grey under the dark scheme, the warning yellow) come
// with no text colour of their own: its date is drawn in black or white, whichever reads.
void colourDateBox(QWidget* box, const QColor& colour) {
    colourBox(box, colour);
    // Set even where it is the colour shown now: an inherited colour changes with the window's.
    QPalette p = box->palette();
    p.setColor(QPalette::Text, colour.lightness() >= 128 ? Qt::black : Qt::white);
    box->setPalette(p);
}

// A lamp is a tiny disabled line edit used as a coloured indicator; setLamp gives it its colour
// and tooltip.
QLineEdit* lamp(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setFixedSize(9, 9);
    e->setEnabled(false);
    e->setFrame(false);
    return e;
}

}  // namespace

namespace {
// The list of existing frames is filled by the constructor and emptied by the destructor.
// ChangeLanguage walks it through liveFrames() to give open calculators their new texts.
QList<ToptionFr*>& frames() {
    static QList<ToptionFr*> all;
    return all;
}
}  // namespace

const QList<ToptionFr*>& ToptionFr::liveFrames() { return frames(); }

// The sink is handed out by reference and shared by all frames. calculateClick and setElnValue
// swap in a silent one for the length of a setOptValues call and then put the old one back.
std::function<void(const QString&)>& ToptionFr::messageSink() {
    static std::function<void(const QString&)> sink = [](const QString& m) { KX2ShowMessage(m); };
    return sink;
}

// The order matters: retranslate works on the captions that buildControls collects, and
// targetChange is called by hand because the target buttons were checked before their signal was
// connected. The expiry starts at 365 days from the frame's day.
ToptionFr::ToptionFr(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("optionFr"));
    resize(484, 238);
    if (auto ini = zubIniFile())
    {
        FUndMap = ini->ReadSectionValues(QStringLiteral("OPTIONUNDMAP"));
        FRateAddresses = ini->ReadSectionValues(QStringLiteral("RATEDATA"));
        FDivAddresses = ini->ReadSectionValues(QStringLiteral("DIVDATA"));
    }
    FOption = std::make_unique<TOption>();
    buildControls();
    frames() << this;
    retranslate(OstwelText);
    targetChange();
    setPickerDate(rt::IncDay(today(), 365));
}

// Market items call back into this object, so each listener still attached is taken off here;
// otherwise a later update would reach a destroyed frame. The frame also leaves the live list,
// which ChangeLanguage walks.
ToptionFr::~ToptionFr() {
    frames().removeAll(this);
    if (FOptionItem)
        FOptionItem->DeleteOnData(this, &ToptionFr::processOptionMessage);
    removeUndListener();
    removeRateUndListener();
}

// Creates the widgets, lays them out in a grid and connects the signals last, so that setting
// start values here runs no handler. The small lambdas also record the English caption of each
// widget they make in m_captions, the list retranslate works from; a caption made without them
// would stay untranslated.
void ToptionFr::buildControls() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    auto label = [this](const QString& text, const char* name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        labels << l;
        m_captions << qMakePair(static_cast<QWidget*>(l), text);
        return l;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // The filter brings key presses in the box to eventFilter, which clears a warning colour
        // and handles Enter. Boxes created without this helper, such as the lamps, do not pass
        // through it.
        e->installEventFilter(this);
        return e;
    };
    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        m_captions << qMakePair(static_cast<QWidget*>(b), text);
        return b;
    };
    auto group = [this](const QString& title, const char* name, const QString& a,
                        const char* aName, const QString& b, const char* bName,
                        QRadioButton*& first, QRadioButton*& second) {
        auto* g = new QGroupBox(title, this);
        g->setObjectName(QLatin1String(name));
        auto* lay = new QHBoxLayout(g);
        lay->setContentsMargins(4, 0, 4, 0);
        first = new QRadioButton(a, g);
        first->setObjectName(QLatin1String(aName));
        second = new QRadioButton(b, g);
        second->setObjectName(QLatin1String(bName));
        first->setChecked(true);
        lay->addWidget(first);
        lay->addWidget(second);
        m_captions << qMakePair(static_cast<QWidget*>(first), a)
                   << qMakePair(static_cast<QWidget*>(second), b);
        if (!title.isEmpty())
            m_captions << qMakePair(static_cast<QWidget*>(g), title);
        return g;
    };

    symbolEdit = edit("symbolEdit");
    optionEdit = edit("optionEdit");
    cbOptionEditFixed = new QCheckBox(this);
    cbOptionEditFixed->setObjectName(QStringLiteral("cbOptionEditFixed"));
    BtnSymbolClear = button(QStringLiteral("Clear"), "BtnSymbolClear");
    BtnCopyToClipBoard = button(QStringLiteral("Copy"), "BtnCopyToClipBoard");
    gbStyle = group({}, "gbStyle", QStringLiteral("European"), "rbEuropean",
                    QStringLiteral("American"), "rbAmerican", rbEuropean, rbAmerican);
    gbType = group({}, "gbType", QStringLiteral("Call"), "rbCall", QStringLiteral("Put"),
                   "rbPut", rbCall, rbPut);
    gbTarget = group(QStringLiteral("Target"), "gbTarget", QStringLiteral("Value"), "rbValue",
                     QStringLiteral("Imp Vol"), "rbImpVol", rbValue, rbImpVol);
    Button1 = button(QStringLiteral("Calculate"), "Button1");
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(15);
    bold.setBold(true);
    Button1->setFont(bold);
    strikeEdit = edit("strikeEdit");
    expDatePicker = new QDateEdit(this);
    expDatePicker->setObjectName(QStringLiteral("expDatePicker"));
    expDatePicker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    expDatePicker->setCalendarPopup(true);
    priceEdit = edit("priceEdit");
    priceCombo = new QComboBox(this);
    priceCombo->setObjectName(QStringLiteral("priceCombo"));
    priceCombo->addItems({QStringLiteral("Override"), QStringLiteral("Bid"), QStringLiteral("Ask"),
                          QStringLiteral("Last")});
    volEdit = edit("volEdit");
    valueEdit = edit("valueEdit");
    deltaEdit = edit("deltaEdit");
    deltaEdit->setEnabled(false);
    rateEdit = edit("rateEdit");
    loanRateEdit = edit("loanRateEdit");
    loanRateEdit->setToolTip(QStringLiteral("Underlyer Rate"));
    loanRateEdit->hide();
    elnValueEdit = edit("elnValueEdit");
    elnValueEdit->hide();
    elnLabel = label(QStringLiteral("ELN Value"), "elnLabel");
    elnLabel->hide();
    OptPriceOK = lamp(this, "OptPriceOK");
    ImpVolOK = lamp(this, "ImpVolOK");
    OptDeltaOK = lamp(this, "OptDeltaOK");
    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    exportInfo = new QLineEdit(this);
    exportInfo->setObjectName(QStringLiteral("exportInfo"));
    exportInfo->hide();
    ChkBoxDiv = new QListWidget(this);
    ChkBoxDiv->setObjectName(QStringLiteral("ChkBoxDiv"));
    // Two dividends in view, each line whole.
    ChkBoxDiv->setFixedHeight(2 * (fontMetrics().height() + 4) + 6);
    ChkBoxDiv->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ChkBoxDiv->setMinimumWidth(fontMetrics().horizontalAdvance(
                                   QStringLiteral(" 2027/01/28 [HKD] 12.40 1")) + 32);
    BtnDivMore = button(QStringLiteral("Edit"), "BtnDivMore");
    BtnDivMore->setToolTip(QStringLiteral("Browse and Edit"));
    DivLoadingOK = new QLabel(this);
    DivLoadingOK->setObjectName(QStringLiteral("DivLoadingOK"));
    DivLoadingOK->setMinimumWidth(48);
    Debug = new QLabel(this);
    Debug->setObjectName(QStringLiteral("Debug"));
    Debug->setMinimumWidth(24);
    // This hidden box is the signal line from the dividend editor. Its text starts as "A" and the
    // editor switches it between "X" and "Y", so each accepted edit is a real text change and
    // fires textChanged.
    RespOK = new QLineEdit(QStringLiteral("A"), this);
    RespOK->setObjectName(QStringLiteral("RespOK"));
    RespOK->hide();

    auto withLamp = [this](QWidget* box, QLineEdit* l) {
        auto* w = new QWidget(this);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        h->addWidget(box, 1);
        h->addWidget(l);
        return w;
    };
    auto* rates = new QWidget(this);
    auto* rl = new QHBoxLayout(rates);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(2);
    rl->addWidget(rateEdit);
    rl->addWidget(loanRateEdit);

    int row = 0;
    grid->addWidget(label(QStringLiteral("Underlyer"), "lbUnderlyer"), row, 0);
    grid->addWidget(symbolEdit, row, 1);
    grid->addWidget(label(QStringLiteral("Symbol"), "lbSymbol"), row, 2);
    auto* opt = new QWidget(this);
    auto* oh = new QHBoxLayout(opt);
    oh->setContentsMargins(0, 0, 0, 0);
    oh->setSpacing(2);
    optionEdit->setMinimumWidth(90);
    oh->addWidget(optionEdit, 1);
    oh->addWidget(cbOptionEditFixed);
    oh->addWidget(BtnSymbolClear);
    oh->addWidget(BtnCopyToClipBoard);
    grid->addWidget(opt, row, 3);
    ++row;
    grid->addWidget(gbStyle, row, 0, 1, 2);
    grid->addWidget(gbType, row, 2, 1, 2);
    ++row;
    grid->addWidget(label(QStringLiteral("Strike"), "lbStrike"), row, 0);
    grid->addWidget(strikeEdit, row, 1);
    grid->addWidget(label(QStringLiteral("Expire "), "lbExpire"), row, 2);
    grid->addWidget(expDatePicker, row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("Price"), "lbPrice"), row, 0);
    grid->addWidget(priceEdit, row, 1);
    grid->addWidget(priceCombo, row, 2, 1, 2);
    ++row;
    grid->addWidget(label(QStringLiteral("Volatility (%)"), "lbVol"), row, 0);
    grid->addWidget(withLamp(volEdit, ImpVolOK), row, 1);
    grid->addWidget(label(QStringLiteral("Rate (%)"), "lbRate"), row, 2);
    grid->addWidget(rates, row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("Value"), "lbValue"), row, 0);
    grid->addWidget(withLamp(valueEdit, OptPriceOK), row, 1);
    grid->addWidget(label(QStringLiteral("Delta (%)"), "lbDelta"), row, 2);
    grid->addWidget(withLamp(deltaEdit, OptDeltaOK), row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("Dividend"), "lbDividend"), row, 0);
    auto* div = new QWidget(this);
    auto* dh = new QHBoxLayout(div);
    dh->setContentsMargins(0, 0, 0, 0);
    dh->setSpacing(2);
    dh->addWidget(ChkBoxDiv);
    auto* divSide = new QVBoxLayout;
    divSide->setSpacing(0);
    divSide->addWidget(BtnDivMore);
    auto* marks = new QHBoxLayout;
    marks->addWidget(DivLoadingOK);
    marks->addWidget(Debug);
    divSide->addLayout(marks);
    dh->addLayout(divSide);
    dh->addStretch();
    grid->addWidget(div, row, 1, 1, 3);
    ++row;
    // The yield note's box, shown only for one.
    grid->addWidget(elnLabel, row, 0);
    grid->addWidget(elnValueEdit, row, 1);
    ++row;
    grid->addWidget(gbTarget, row, 0, 1, 2);
    grid->addWidget(Button1, row, 2, 1, 2);
    ++row;
    grid->addWidget(StatusBar, row, 0, 1, 4);

    // The two target buttons share a group box and exclude each other, so a switch in either
    // direction toggles rbValue and one connection covers both.
    connect(rbValue, &QRadioButton::toggled, this, [this] { targetChange(); });
    // The button passes itself as sender, which lets input errors be reported. A live price update
    // passes nullptr and stays quiet.
    connect(Button1, &QPushButton::clicked, this, [this] { calculateClick(Button1); });
    // activated is emitted for the user's choice, not for setCurrentIndex. Code that changes the
    // source itself therefore has to call howPricedChange, as eventFilter and setElnValue do.
    connect(priceCombo, &QComboBox::activated, this, [this] { howPricedChange(priceCombo); });
    connect(cbOptionEditFixed, &QCheckBox::toggled, this, [this] { cbOptionEditFixedClick(); });
    connect(BtnSymbolClear, &QPushButton::clicked, this, [this] { BtnSymbolClearClick(); });
    connect(BtnCopyToClipBoard, &QPushButton::clicked, this,
            [this] { BtnCopyToClipBoardClick(); });
    connect(BtnDivMore, &QPushButton::clicked, this, [this] { BtnDivMoreClick(); });
    connect(RespOK, &QLineEdit::textChanged, this, [this] { RespOKChange(); });
    connect(expDatePicker, &QDateEdit::editingFinished, this, [this] { expDatePickerExit(); });
    // textEdited fires for typing but not for setText, so code that fills the rate box calls
    // ReloadRate itself. An emptied box is not taken over here; the next ReloadRate reads it as
    // rate 0.
    connect(rateEdit, &QLineEdit::textEdited, this, [this] {
        if (!rateEdit->text().trimmed().isEmpty())
            ReloadRate();
    });
    // Leaving the box empty just resets the stored amount, text that is no number is reported, and
    // a number goes to setElnValue, which derives the option value from it.
    connect(elnValueEdit, &QLineEdit::editingFinished, this, [this] {
        const QString text = elnValueEdit->text().trimmed();
        if (text.isEmpty()) {
            FElnValue = 0;
            return;
        }
        double x = 0;
        if (!readNumber(text, x)) {
            messageSink()(QStringLiteral("'%1' is not a valid floating point value").arg(text));
            return;
        }
        setElnValue(x);
    });
}

// Each caption is looked up by its English key rather than by the text now shown, so one can
// switch from any language to another. Labels, buttons and group boxes need different setters, and
// the price sources are renamed in place, which keeps the chosen index.
void ToptionFr::retranslate(const std::function<QString(const QString&)>& text) {
    for (const auto& [w, key] : m_captions) {
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(text(key));
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(text(key));
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(text(key));
    }
    const QStringList sources{QStringLiteral("Override"), QStringLiteral("Bid"),
                              QStringLiteral("Ask"), QStringLiteral("Last")};
    for (int i = 0; i < sources.size() && i < priceCombo->count(); ++i)
        priceCombo->setItemText(i, text(sources[i]));
    BtnDivMore->setToolTip(text(QStringLiteral("Browse and Edit")));
    loanRateEdit->setToolTip(text(QStringLiteral("Underlyer Rate")));
}

// A key press in a filtered box takes away its warning colour. Enter in the two symbol boxes
// starts the lookup and is consumed; other events go on to the base class.
bool ToptionFr::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box)
            colourBox(box, FInputBackColor);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == symbolEdit) {
            // FormReset leaves the text of symbolEdit alone but forgets the last underlying, so
            // Enter on the same symbol fetches rate and dividends afresh.
            FormReset();
            NewSymbolSetup();
            return true;
        }
        if (enter && watched == optionEdit) {
            // A typed option keeps the price source the user chose, as a copied order does:
            // "Last" picks up the new underlying as soon as the option's data names it.
            const int source = priceCombo->currentIndex();
            QPointer<ToptionFr> alive(this);
            // The call below can wait in the event loop while the frame is closed. The guard is
            // tested before priceCombo is read again, and the key still counts as handled when the
            // frame is gone.
            setOptionSymbol(optionEdit->text().trimmed());
            if (!alive)
                return true;
            if (source != priceCombo->currentIndex()) {
                const QSignalBlocker quiet(priceCombo);
                priceCombo->setCurrentIndex(source);
                howPricedChange(priceCombo);
            }
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == valueEdit) {
        valueEdit->setToolTip(valueEdit->text());
    }
    return QWidget::eventFilter(watched, event);
}

// A positive FToday replaces the system date. Term, settlement and the dividend cut-off go through
// here, so they agree on which day it is.
rt::TDateTime ToptionFr::today() const { return FToday > 0 ? FToday : rt::Date(); }

// The time is fixed at midnight, which makes the difference to another plain date a whole number
// of days.
rt::TDateTime ToptionFr::pickerDate() const {
    return rt::fromQDateTime(QDateTime(expDatePicker->date(), QTime(0, 0)));
}

void ToptionFr::setPickerDate(rt::TDateTime day) {
    expDatePicker->setDate(rt::toQDateTime(day).date());
}

// With the loan rate on, both rate boxes share the space of one: a volatility box 200 wide gives a
// rate box of 98. setFixedWidth pins minimum and maximum width, so both have to be released when
// it is switched off.
void ToptionFr::setUseLoanRate(bool on) {
    FUseLoanRate = on;
    loanRateEdit->setVisible(on);
    if (on)
        rateEdit->setFixedWidth(volEdit->width() / 2 - 2);
    else {
        rateEdit->setMinimumWidth(0);
        rateEdit->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

int ToptionFr::GetTypeIndex() const {
    return rbCall->isChecked() ? 0 : rbPut->isChecked() ? 1 : -1;
}
int ToptionFr::GetStyleIndex() const {
    return rbEuropean->isChecked() ? 0 : rbAmerican->isChecked() ? 1 : -1;
}
int ToptionFr::GetTargetIndex() const {
    return rbValue->isChecked() ? 0 : rbImpVol->isChecked() ? 1 : -1;
}

namespace {
// Any index other than 1 checks the first button, so -1 selects European or Value. SetTypeIndex
// differs: there -1 leaves both buttons unchecked.
void checkPair(QRadioButton* first, QRadioButton* second, int i) {
    (i == 1 ? second : first)->setChecked(true);
}
}  // namespace

void ToptionFr::SetTypeIndex(int i) {
    // Neither button checked is a state of its own (an option of unknown type).
    rbCall->setAutoExclusive(false);
    // Qt refuses to uncheck the checked button of an exclusive pair. Exclusivity is therefore off
    // while both states are written and comes back afterwards for the user's clicks.
    rbPut->setAutoExclusive(false);
    rbCall->setChecked(i == 0);
    rbPut->setChecked(i == 1);
    rbCall->setAutoExclusive(true);
    rbPut->setAutoExclusive(true);
}
void ToptionFr::SetStyleIndex(int i) { checkPair(rbEuropean, rbAmerican, i); }
void ToptionFr::SetTargetIndex(int i) { checkPair(rbValue, rbImpVol, i); }

void ToptionFr::SetDatePickerNormalColor(const QColor& colour) {
    if (colour == FDateNormalColor)
        return;
    FDateNormalColor = colour;
    colourDateBox(expDatePicker, colour);
}

// Writes the type to the option and to the buttons together. setOptValues later reads it back from
// the buttons, so with neither checked a calculation is refused.
void ToptionFr::setType(udt_callPut_type type) {
    FOption->callPut = type;
    SetTypeIndex(type == opCall ? 0 : type == opPut ? 1 : -1);
}

void ToptionFr::removeRateUndListener() {
    if (FRateUndItem)
        FRateUndItem->DeleteOnData(this, &ToptionFr::processRateUndMessage);
    FRateUndItem = nullptr;
}

// Waits for the product type of an underlying that had none when GetRateNews looked. Messages
// without a type keep the listener; the first one with a type removes it. Type "2" then sets rate
// 0, provided the symbol box still shows that item's key, since the user may have moved on.
void ToptionFr::processRateUndMessage(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || item != FRateUndItem)
        return;
    const QString type = item->getValue(22).trimmed();
    if (type.isEmpty())
        return;
    removeRateUndListener();
    if (type == QLatin1String("2") && item->key == symbolEdit->text().trimmed()) {
        rateEdit->setText(QStringLiteral("0"));
        ReloadRate();
    }
}

void ToptionFr::removeUndListener() {
    if (FUndItem)
        FUndItem->DeleteOnData(this, &ToptionFr::processUndMessage);
    FUndItem = nullptr;
}

// Moves the panel to another option. The old item's listener goes first, then the form is cleared
// and the new item is subscribed. An item that already has a state is processed at once, so data
// already present shows without waiting for an update. An empty symbol stops after the clearing
// and leaves the panel with no option.
void ToptionFr::setOptionSymbol(const QString& symbol) {
    FOptionSymbol = symbol;
    if (FOptionItem)
        FOptionItem->DeleteOnData(this, &ToptionFr::processOptionMessage);
    FOptionItem = nullptr;
    symbolEdit->clear();
    FormReset();
    QPointer<ToptionFr> alive(this);
    NewSymbolSetup();
    if (!alive || symbol.isEmpty())
        return;
    TsubMgr* mgr = TsubMgr::last();
    if (!mgr)
        return;
    FOptionItem = mgr->symbolOf(symbol);
    if (!FOptionItem)
        return;
    FOptionItem->AddOnData(this, &ToptionFr::processOptionMessage, QStringLiteral("ToptionFr"));
    if (FOptionItem->state != 0)
        processOptionMessage(FOptionItem);
}

// Turns one market data message of the option into panel state: underlying, style, type, strike,
// currency and expiry are taken over, then shown, and NewSymbolSetup fetches what a changed
// underlying needs. It runs again on later messages, so each step has to bear repetition. Items
// whose state is not positive are ignored.
void ToptionFr::processOptionMessage(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || item->state <= 0)
        return;
    QString underlying = item->getValue(26).trimmed();
    QString classKey = item->getValue(141).trimmed();
    // Without a class in the data, the first three characters of the option symbol serve as the
    // key into the map.
    if (classKey.isEmpty())
        classKey = FOptionSymbol.left(3);
    const QString prefix = classKey + u'=';
    // A map line reads key=underlying,style,loan rate. For class "ABC" the line "ABC=700,A,3.5"
    // gives underlying 700 if the data named none, American style, and a visible loan rate box
    // holding 3.5. The first line with a matching key ends the search, ignoring case, and a line
    // with one empty field changes nothing.
    for (const QString& line : std::as_const(FUndMap)) {
        if (!line.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QStringList fields = line.mid(prefix.size()).split(u',');
        if (fields.value(0).trimmed().isEmpty() && fields.size() < 2)
            break;
        if (underlying.isEmpty())
            underlying = fields.value(0).trimmed();
        const QString style = fields.value(1).trimmed().toUpper();
        if (style.startsWith(u'A'))
            SetStyleIndex(1);
        else if (style.startsWith(u'E'))
            SetStyleIndex(0);
        if (!fields.value(2).trimmed().isEmpty()) {
            setUseLoanRate(true);
            loanRateEdit->setText(fields.value(2).trimmed());
        }
        break;
    }
    // A stock option names its stock by number ("700"); the stock's own code has five digits.
    bool digits = !underlying.isEmpty() && underlying.size() < 5;
    // The padding applies to short codes made of digits alone: "700" becomes "00700", while "12A"
    // or a code of five or more characters stays as it is.
    for (const QChar c : std::as_const(underlying))
        digits = digits && c.isDigit();
    if (digits)
        underlying = underlying.rightJustified(5, u'0');
    symbolEdit->setText(underlying);
    double strike = 0;
    if (rt::TryStrToFloat(item->getValue(27).trimmed(), strike))
        FOption->strike = strike;
    const QString kindText = item->getValue(28).trimmed();
    // Just the first character decides, in either case, so "Call" and "c" both give a call. Empty
    // or other text gives the unknown type, which leaves both type buttons unchecked.
    const QChar kind = kindText.isEmpty() ? QChar() : kindText.at(0).toUpper();
    if (kind == u'1' || kind == u'6' || kind == u'C')
        setType(opCall);
    else if (kind == u'2' || kind == u'7' || kind == u'P')
        setType(opPut);
    else
        setType(opUnknown);
    // A rate plug-in is built for one currency. A different one drops it, and the next GetRateNews
    // that needs a rate from it builds another.
    const QString currency = item->getValue(23).trimmed();
    if (!currency.isEmpty() && currency != FCurrency) {
        FRatePlugIn.reset();
        FCurrency = currency;
        rateEdit->clear();
    }
    const QString expiry = item->getValue(29).trimmed();
    // The date is tried with the year first and then with the month first, as in 2027/01/28 or
    // 01/28/2027. The message appears when both fail, and the option's expiry is then left as it
    // was. An empty field is passed over silently.
    if (!expiry.isEmpty()) {
        rt::TDateTime day = 0;
        rt::TFormatSettings fs = FOption->dateSettings();
        if (rt::TryStrToDate(expiry, day, kDateFormat, fs)
            || rt::TryStrToDate(expiry, day, QStringLiteral("mm/dd/yyyy"), fs))
            FOption->setExpiration(day);
        else
            messageSink()(OstwelText(QStringLiteral("Invalid expiry date")));
    }
    const bool yieldNote = item->getValue(22).trimmed() == QLatin1String("4")
        && item->getValue(25).contains(QLatin1String("YIELD"), Qt::CaseInsensitive);
    elnValueEdit->setVisible(yieldNote);
    elnLabel->setVisible(yieldNote);
    // The note's type is turned round, a call into a put and the reverse. Repeated messages do not
    // flip it back and forth, because the type is set anew from the data before this step on each
    // of them.
    if (yieldNote && FOption->callPut != opUnknown)
        setType(FOption->callPut == opCall ? opPut : opCall);
    // The expiry is shown first: the rate fetched for a new underlying is the one at it.
    showOption();
    // NewSymbolSetup reattaches the price listener if there was one. If there is none afterwards,
    // howPricedChange tries now, since the underlying may only just have become known. The frame
    // may have closed during the fetches, hence the guard.
    QPointer<ToptionFr> alive(this);
    NewSymbolSetup();
    if (alive && !FUndItem)
        howPricedChange();
}

// An option without an expiry leaves the picker on its present date. Otherwise picker and strike
// box follow the option, and setOptValues reads them back from there.
void ToptionFr::showOption() {
    if (FOption->getExpiration() > 0)
        setPickerDate(FOption->getExpiration());
    strikeEdit->setText(myFormatfloat(FOption->strike, -1, false, false, false));
}

// Brings the panel in line with the symbol box. An active price listener is first moved to the
// underlying now shown. Rate and dividends are fetched when the symbol differs from FUndSymbol, so
// a second option message naming the same underlying does not fetch again.
void ToptionFr::NewSymbolSetup(QObject* sender) {
    if (FUndItem) {
        removeUndListener();
        howPricedChange(sender);
    }
    const QString und = symbolEdit->text().trimmed();
    if (!und.isEmpty() && und != FUndSymbol) {
        // The symbol is stored before the fetches. A message that arrives while they wait then
        // finds it already dealt with and does not start a second round.
        FUndSymbol = und;
        // Each fetch waits in the event loop, where the frame may be closed.
        QPointer<ToptionFr> alive(this);
        GetRateNews();
        if (!alive)
            return;
        GetDivNews();
    }
}

// Fills the rate box for the current underlying and expiry. An underlying of type "2" gets rate 0
// without any fetch; one whose type is still empty gets a listener that can set 0 later. Otherwise
// the plug-in supplies the rate, and ReloadRate carries it into the option. A call during a
// running fetch returns at once.
void ToptionFr::GetRateNews() {
    if (m_fetching)
        return;
    const QString und = symbolEdit->text().trimmed();
    removeRateUndListener();
    if (TsubMgr* mgr = TsubMgr::last()) {
        TsubItem* item = und.isEmpty() ? nullptr : mgr->symbolOf(und, true);
        if (item && item->getValue(22).trimmed() == QLatin1String("2")) {
            rateEdit->setText(QStringLiteral("0"));
            ReloadRate();
            return;
        }
        // The underlying's product type may not have arrived yet (a first look at it):
        // a futures underlying found later still takes rate 0.
        if (item && item->getValue(22).trimmed().isEmpty()) {
            FRateUndItem = item;
            item->AddOnData(this, &ToptionFr::processRateUndMessage, QStringLiteral("ToptionFr"));
        }
    }
    // A plug-in without error is kept and asked again with another term, so a new expiry alone
    // needs no new fetch. One that reported error 1 is replaced on the next call.
    if (!FRatePlugIn || FRatePlugIn->geterrorno() == 1) {
        // The wait runs the event loop: market data keeps arriving, and the frame may be
        // closed.
        QPointer<ToptionFr> alive(this);
        m_fetching = true;
        // The plug-in is held in a local variable during the wait. If the frame is destroyed
        // meanwhile, the early return frees it without touching a member; m_fetching is reset only
        // once the frame is known to exist.
        auto plugIn = std::make_unique<TIntRatePlugIn>(FCurrency, FRateAddresses,
                                                       m_fetchTimeoutMs);
        if (!alive)
            return;
        m_fetching = false;
        FRatePlugIn = std::move(plugIn);
    }
    // A failed fetch leaves the rate box empty so that the user can type one. Until then
    // ReloadRate puts rate 0 into the option.
    if (FRatePlugIn->geterrorno() == 1) {
        rateEdit->clear();
        ReloadRate();
        return;
    }
    if (TsubMgr* mgr = TsubMgr::last()) {
        // The product type may have come during the wait.
        const TsubItem* item = und.isEmpty() ? nullptr : mgr->findItem(und);
        if (item && item->getValue(22).trimmed() == QLatin1String("2")) {
            removeRateUndListener();
            rateEdit->setText(QStringLiteral("0"));
            ReloadRate();
            return;
        }
    }
    // The term is in years of 365 days: 73 days to expiry give 0.2, and a past expiry gives 0. The
    // box shows percent with two decimals and ReloadRate reads it back, so a rate of 0.03257
    // appears as 3.26 and enters the option as 0.0326.
    FRatePlugIn->FTerm = std::max(0.0, (pickerDate() - today()) / 365);
    rateEdit->setText(twoDecimals(FRatePlugIn->GetRate() * 100));
    ReloadRate();
}

// Empties inputs and results, restores the normal colours and returns to a typed price with a
// one-year expiry. The text of symbolEdit is not cleared, because a caller may have just received
// it from the user; setOptionSymbol clears it on its own.
void ToptionFr::FormReset() {
    for (QLineEdit* box : {symbolEdit, strikeEdit, priceEdit, volEdit, valueEdit, rateEdit,
                           loanRateEdit, elnValueEdit})
        colourBox(box, FInputBackColor);
    colourDateBox(expDatePicker, FDateNormalColor);
    for (QLineEdit* box : {volEdit, deltaEdit, strikeEdit, priceEdit, valueEdit, elnValueEdit,
                           rateEdit, loanRateEdit})
        box->clear();
    setPickerDate(rt::IncDay(today(), 365));
    // The rate box was cleared: the next underlying, even the same one, fetches it again.
    FUndSymbol.clear();
    const QSignalBlocker quiet(priceCombo);
    priceCombo->setCurrentIndex(0);
    priceEdit->setEnabled(true);
    removeUndListener();
}

// Source 0 means the price is typed, so the box is enabled and no listener remains. For the other
// sources the old listener is removed before a new one is added, which keeps a single subscription
// per frame. An underlying whose state is already 1 delivers its price immediately.
void ToptionFr::howPricedChange(QObject*) {
    const int source = priceCombo->currentIndex();
    priceEdit->setEnabled(source == 0);
    removeUndListener();
    if (source <= 0)
        return;
    const QString und = symbolEdit->text().trimmed();
    TsubMgr* mgr = TsubMgr::last();
    if (und.isEmpty() || !mgr)
        return;
    FUndItem = mgr->symbolOf(und);
    if (!FUndItem)
        return;
    FUndItem->AddOnData(this, &ToptionFr::processUndMessage, QStringLiteral("ToptionFr"));
    if (FUndItem->state == 1)
        processUndMessage(FUndItem);
}

// The combo index doubles as the market data field: 1 is Bid, 2 is Ask and 3 is Last. Reordering
// the entries would therefore show the wrong price. A recalculation follows once a complete set of
// inputs has been accepted, which valuesReady records; before that only the price box changes.
void ToptionFr::processUndMessage(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    const int source = priceCombo->currentIndex();
    if (!item || source < 1 || source > 3)
        return;
    priceEdit->setText(myFormatfloat(item->getValue(source), -1, true, false, false));
    // An update that lands while a calculation waits (a fetch) must not start another.
    if (!priceEdit->text().isEmpty() && FOption->valuesReady && !m_calculating && !m_fetching)
        calculateClick(nullptr);
}

void ToptionFr::fail(const QString& message) { messageSink()(OstwelText(message)); }

// Copies the boxes into the option and stops at the first one that is unusable. valuesReady goes
// down at the start and up again at the very end. After a failure the option may hold some new and
// some old values, and the lowered flag keeps live prices from starting a calculation with them.
bool ToptionFr::setOptValues() {
    FOption->valuesReady = false;
    switch (GetTypeIndex()) {
    case 0: FOption->callPut = opCall; break;
    case 1: FOption->callPut = opPut; break;
    default: fail(QStringLiteral("Please specify option type")); return false;
    }
    switch (GetStyleIndex()) {
    case 0: FOption->style = european; break;
    case 1: FOption->style = american; break;
    default: fail(QStringLiteral("Please specify option style")); return false;
    }
    double v = 0;
    if (!readNumber(strikeEdit->text(), v)) {
        fail(QStringLiteral("Invalid strike"));
        return false;
    }
    FOption->strike = v;
    // The lower limit refuses zero and negative prices as well as unreadable text.
    if (!readNumber(priceEdit->text(), v) || v < 0.0001) {
        fail(QStringLiteral("Invalid price"));
        return false;
    }
    FOption->underlierPrice = v;
    const int target = GetTargetIndex();
    if (target == 0) {
        // A volatility at or below nothing prices no option: it is refused, not priced.
        if (!rt::TryStrToFloat(volEdit->text().trimmed(), v) || !(v > 0)) {
            fail(QStringLiteral("Invalid volatility"));
            return false;
        }
        // The box holds percent and the option a fraction: 25 becomes 0.25. With this target the
        // value box is not read, because it will receive the result.
        FOption->volatility = v / 100;
    } else if (target == 1) {
        if (!readNumber(valueEdit->text(), v)) {
            fail(QStringLiteral("Invalid option value"));
            return false;
        }
        FOption->optionPrice = v;
    } else {
        fail(QStringLiteral("Invalid target"));
        return false;
    }
    // Expiry comes from the picker and settlement is the frame's day. ReloadRate then takes over
    // what the rate boxes hold now, including a rate typed after the last fetch.
    FOption->setExpiration(pickerDate());
    FOption->setSettlement(today());
    ReloadRate();
    FOption->valuesReady = true;
    return true;
}

// This only colours boxes; the refusal itself is made by setOptValues. Volatility or value is
// checked depending on which one the target uses as input. An expiry of today or earlier turns
// yellow too, without stopping the calculation here.
void ToptionFr::ValidInput() {
    auto mark = [this](QLineEdit* box) {
        colourBox(box, box->text().trimmed().isEmpty() ? FWarningColor : FInputBackColor);
    };
    mark(symbolEdit);
    mark(strikeEdit);
    mark(priceEdit);
    mark(GetTargetIndex() == 1 ? valueEdit : volEdit);
    colourDateBox(expDatePicker, pickerDate() > today() ? FDateNormalColor : FWarningColor);
}

// Stores the rates as curves with a single point each. A box showing 3.5 becomes 0.035, and an
// unreadable one counts as 0. The term is the plug-in's, or 0.25 while there is none.
void ToptionFr::ReloadRate() {
    double rate = 0;
    if (readNumber(rateEdit->text(), rate))
        rate /= 100;
    else
        rate = 0;
    const double term = FRatePlugIn ? FRatePlugIn->FTerm : 0.25;
    FOption->discountRate.setRateSize(1);
    FOption->discountRate.list.items[0] = {term, rate};
    // The underlying's rate follows the discount rate unless the loan rate is in use and readable.
    // The reset in the else branch discards whatever a failed read left behind.
    double underlying = rate;
    if (FUseLoanRate && readNumber(loanRateEdit->text(), underlying))
        underlying /= 100;
    else
        underlying = rate;
    FOption->underlyingRate.setRateSize(1);
    FOption->underlyingRate.list.items[0] = {term, underlying};
}

// The plug-in was built with the old addresses. Dropping it makes the next fetch use the new ones;
// setDivAddresses does the same for dividends.
void ToptionFr::setRateAddresses(const QStringList& addresses) {
    FRateAddresses = addresses;
    FRatePlugIn.reset();
}

void ToptionFr::setDivAddresses(const QStringList& addresses) {
    FDivAddresses = addresses;
    FDivPlugIn.reset();
}

void ToptionFr::setDivLoading(bool on) {
    QPalette p = DivLoadingOK->palette();
    p.setColor(QPalette::Window, on ? FWarningColor : palette().color(QPalette::Window));
    DivLoadingOK->setAutoFillBackground(on);
    DivLoadingOK->setPalette(p);
    DivLoadingOK->setText(on ? QStringLiteral("Loading") : QString());
}

// The empty table is four columns (date, currency, amount, mode) with one blank row, not four
// empty columns. BtnDivMoreClick indexes column 0 directly and relies on it being there.
void ToptionFr::resetDivColumns() {
    FDivColumns = QList<QStringList>(4, QStringList{QString()});
}

// Makes one display line per table row, such as " 2027/01/28 [HKD] 12.40 1". A row without a date
// gives an empty line instead of being skipped, so line number and row number stay equal, which
// reloadDiv depends on. topIndex becomes the first row dated after today, or -1 if there is none.
void ToptionFr::getDivList(QStringList& lines, int& topIndex) const {
    topIndex = -1;
    lines.clear();
    const rt::TFormatSettings fs = FOption->dateSettings();
    const QStringList& dates = FDivColumns.value(0);
    for (int r = 0; r < dates.size(); ++r) {
        QString line;
        const QString date = dates[r].trimmed();
        if (!date.isEmpty()) {
            rt::TDateTime day = 0;
            if (topIndex < 0 && rt::TryStrToDate(date, day, kDateFormat, fs) && day > today())
                topIndex = r;
            for (int i = 0; i < 4; ++i) {
                const QString value = FDivColumns.value(i).value(r).trimmed();
                line += i == 1 ? QStringLiteral(" [") + value + u']' : u' ' + value;
            }
        }
        lines << line;
    }
}

// Every line starts ticked; reloadDiv later removes the ticks of those that do not count. The list
// scrolls so that the next dividend due is at the top, past ones staying above it.
void ToptionFr::showDivLines(const QStringList& lines, int top) {
    ChkBoxDiv->clear();
    for (const QString& line : std::as_const(lines)) {
        auto* item = new QListWidgetItem(line, ChkBoxDiv);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    if (top >= 0)
        ChkBoxDiv->scrollToItem(ChkBoxDiv->item(top), QAbstractItemView::PositionAtTop);
    FOption->dividendRate.setDivElements(ChkBoxDiv->count());
}

// Rebuilds list and schedule from FDivColumns after an edit. GetDivNews fills the list in the same
// way but leaves the schedule's contents to the reloadDiv call in calculateClick.
void ToptionFr::RefreshDiv() {
    QStringList lines;
    int top = -1;
    getDivList(lines, top);
    showDivLines(lines, top);
    reloadDiv();
}

// Fetches the dividends of the underlying into FDivColumns and shows them. The fetch waits in the
// event loop, so a second call meanwhile returns at once and the frame's existence is checked
// after the wait. Missing data, error 1 or zero rows give the blank table. With no underlying the
// old list stays.
void ToptionFr::GetDivNews() {
    if (m_fetching)
        return;
    setDivLoading(true);
    Debug->setText(QStringLiteral(">>"));
    const QString und = symbolEdit->text().trimmed();
    QPointer<ToptionFr> alive(this);
    if (!und.isEmpty()) {
        m_fetching = true;
        if (!FDivPlugIn)
            FDivPlugIn = std::make_unique<TDividendPlugIn>(FDivAddresses, m_fetchTimeoutMs);
        if (!alive)
            return;
        FDivPlugIn->FTerm = 0;
        FDivPlugIn->refresh(und);
        if (!alive)
            return;
        m_fetching = false;
        const dataPlugIn* data = FDivPlugIn->data();
        if (!data || data->FError == 1 || data->FRowCount == 0) {
            resetDivColumns();
        } else {
            FDivColumns.clear();
            // The first four columns marked as shown are taken: if column 1 of five is hidden,
            // columns 0, 2, 3 and 4 are copied. Fewer than four are filled up with blank ones, so
            // the date, currency, amount and mode positions exist.
            for (int c = 0; c < data->FColCount && FDivColumns.size() < 4; ++c)
                if (data->FShown.value(c))
                    FDivColumns << data->FColumns[c].mid(0, data->FRowCount);
            while (FDivColumns.size() < 4)
                FDivColumns << QStringList(data->FRowCount, QString());
        }
        QStringList lines;
        int top = -1;
        getDivList(lines, top);
        bool any = false;
        for (const QString& line : std::as_const(lines))
            any = any || !line.isEmpty();
        // If no row has a date the list is shown empty rather than with blank ticked lines.
        if (!any)
            lines.clear();
        showDivLines(lines, top);
        Debug->setText(QStringLiteral(">>>"));
        if (FDivColumns.value(0).isEmpty())
            resetDivColumns();
        Debug->setText(QString::number(ChkBoxDiv->count()));
    }
    setDivLoading(false);
}

// Fills the option's dividend schedule from the ticked lines. A dividend counts if its date and
// amount can be read and it falls after today and no later than expiry. Others lose their tick, so
// the list shows what was used; such a line stays out until it is ticked again or the list is
// rebuilt.
void ToptionFr::reloadDiv() {
    const rt::TFormatSettings fs = FOption->dateSettings();
    TDivRate& schedule = FOption->dividendRate;
    schedule.setDivElements(0);
    // The schedule is first sized for all lines, filled without gaps and then cut to n. Of three
    // ticked lines with the second one past, rows 0 and 2 land in elements 0 and 1, and the final
    // size is 2.
    schedule.setDivElements(ChkBoxDiv->count());
    const rt::TDateTime expiry = FOption->getExpiration() > 0 ? FOption->getExpiration()
                                                             : pickerDate();
    int n = 0;
    for (int q = 0; q < ChkBoxDiv->count(); ++q) {
        QListWidgetItem* line = ChkBoxDiv->item(q);
        if (line->checkState() != Qt::Checked)
            continue;
        rt::TDateTime day = 0;
        double amount = 0;
        const bool read =
            rt::TryStrToDate(FDivColumns.value(0).value(q).trimmed(), day, kDateFormat, fs)
            && readNumber(FDivColumns.value(2).value(q), amount);
        if (read && expiry >= day && day > today()) {
            schedule.list.items[n] = {day, amount};
            ++n;
        } else {
            line->setCheckState(Qt::Unchecked);
        }
    }
    Debug->setText(QString::number(ChkBoxDiv->count()));
    schedule.setDivElements(n);
}

// Opens the dividend editor on FDivColumns, which it changes in place when its OK succeeds. An
// earlier editor is closed first, so that two do not work on the same table. Without an underlying
// it beeps and marks the symbol box instead.
void ToptionFr::BtnDivMoreClick() {
    const QString und = symbolEdit->text().trimmed();
    if (und.isEmpty()) {
        QApplication::beep();
        colourBox(symbolEdit, FWarningColor);
        return;
    }
    if (FEditSheet)
        FEditSheet->close();
    auto* sheet = new TEditSheet(this);
    FEditSheet = sheet;
    // A closed editor may be destroyed after its successor has been stored. The comparison keeps
    // that late signal from clearing the pointer to the new one.
    connect(sheet, &QObject::destroyed, this, [this, sheet] {
        if (FEditSheet == sheet)
            FEditSheet = nullptr;
    });
    bool none = true;
    for (const QString& date : std::as_const(FDivColumns[0]))
        none = none && date.trimmed().isEmpty();
    if (none)
        resetDivColumns();
    // Three dividends ask for four data rows, the last of which is dropped again below; an empty
    // table asks for a single row.
    const int rows = none ? 1 : FDivColumns[0].size() + 1;
    sheet->setTable(&FDivColumns, rows,
                    {OstwelText(QStringLiteral("ex date")), OstwelText(QStringLiteral("CCY")),
                     OstwelText(QStringLiteral("Cash Div")), OstwelText(QStringLiteral("Mode"))},
                    {QStringLiteral("TDATE"), QStringLiteral("STRING"), QStringLiteral("FLOAT"),
                     QStringLiteral("STRING")});
    sheet->FNotifyControl = RespOK;
    sheet->ReLoadMatrix();
    // A table of k dividends shows k rows, an empty one a single empty row.
    if (sheet->EditGrid->RowCount() > 2)
        sheet->dropLastRow();
    sheet->setWindowTitle(OstwelText(QStringLiteral("Cash Dividend (%1)")).arg(und));
    const QPoint at = ChkBoxDiv->mapToGlobal(QPoint(ChkBoxDiv->width(), 0));
    sheet->move(at);
    sheet->show();
    sheet->raise();
}

// Runs when the editor has written its cells back and switched the text of RespOK, so FDivColumns
// already holds the new table here.
void ToptionFr::RespOKChange() {
    setDivLoading(true);
    update();
    RefreshDiv();
    setDivLoading(false);
}

// A date before today is ignored and the option keeps its expiry. Otherwise the rate is fetched
// for the new term, because it depends on the time to expiry. The box is cleared first, so the
// rate of the old date does not remain while the fetch waits.
void ToptionFr::expDatePickerExit() {
    const rt::TDateTime picked = pickerDate();
    // The frame's day (the desk's date override) stands for the system date.
    if (picked < today())
        return;
    if (picked == today()) {
        rateEdit->clear();
        if (FRatePlugIn)
            FRatePlugIn->FTerm = 0;
        if (FDivPlugIn)
            FDivPlugIn->FTerm = 0;
        GetRateNews();
        return;
    }
    FOption->setExpiration(picked);
    FOption->setSettlement(today());
    const double t = std::max(0.0, (picked - today()) / 365);
    if (FRatePlugIn)
        FRatePlugIn->FTerm = t;
    if (FDivPlugIn)
        FDivPlugIn->FTerm = t;
    rateEdit->clear();
    if (t > 0)
        GetRateNews();
    else
        rateEdit->setText(QStringLiteral("0.0"));
}

// A lamp already in the wanted colour is left alone, which spares restyling on each live update.
// The fill flag is part of that test, so a lamp not yet painted by this method is not skipped. The
// colour goes into all three palette groups, as the lamp itself is disabled.
void ToptionFr::setLamp(QLineEdit* l, bool ok) {
    const QColor colour = ok ? QColor(Qt::green) : QColor(Qt::red);  // lime or red
    if (l->autoFillBackground() && l->palette().color(QPalette::Window) == colour)
        return;
    QPalette p = l->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
            p.setColor(group, role, colour);
    l->setAutoFillBackground(true);
    l->setPalette(p);
    // A lamp is a disabled box: its style would paint a disabled box's own background over
    // the palette; the sheet paints the lamp's colour whatever the style.
    l->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; border: none; }")
                         .arg(colour.name()));
    l->setToolTip(ok ? QStringLiteral("normal operation") : QStringLiteral("error"));
}

// Just the outputs are emptied: delta, and volatility or value depending on the target. The box
// the user typed into keeps its text for correction.
void ToptionFr::clearResults() {
    deltaEdit->clear();
    if (GetTargetIndex() == 1)
        volEdit->clear();
    else
        valueEdit->clear();
    for (QLineEdit* l : {OptPriceOK, ImpVolOK, OptDeltaOK})
        setLamp(l, false);
}

// Checks the inputs, computes and shows the result. m_calculating is raised for the whole run,
// because a message or a price update could otherwise start a second calculation inside the first;
// each way out after that has to lower it again.
void ToptionFr::calculateClick(QObject* sender) {
    if (m_calculating)
        return;
    m_calculating = true;
    ValidInput();
    // A bad input stops here: a result of the previous inputs would read as this one's.
    bool ok = false;
    if (sender) {
        ok = setOptValues();
    } else {
        // A live update has no user waiting for an answer, so messages are swallowed during the
        // check. The moved-from sink is given a new function at once, and the real one returns
        // right after.
        auto sink = std::move(messageSink());
        messageSink() = [](const QString&) {};
        ok = setOptValues();
        messageSink() = std::move(sink);
    }
    if (!ok) {
        clearResults();
        StatusBar->setText(OstwelText(QStringLiteral("Invalid input")));
        m_calculating = false;
        return;
    }
    FOption->setSettlement(today());
    // This has to follow setOptValues, which stores the picker's expiry; the schedule is cut off
    // at that date.
    reloadDiv();
    StatusBar->setText(OstwelText(QStringLiteral("Computing...")));
    const bool value = GetTargetIndex() == 0;
    const double result = value ? FOption->computeOptionPrice() : FOption->computeImpVol();
    const bool good = FOption->errorCode == 0;
    QLineEdit* resultEdit = value ? valueEdit : volEdit;
    setLamp(value ? OptPriceOK : ImpVolOK, good);
    setLamp(OptDeltaOK, good);
    if (!good) {
        // What could not be worked out is shown empty, never as a figure.
        resultEdit->clear();
        deltaEdit->clear();
    } else {
        // Delta and implied volatility come as fractions and are shown as percent: 0.2534 reads
        // 25.34. A price is shown as it is.
        deltaEdit->setText(twoDecimals(FOption->getDelta() * 100));
        if (!value) {
            resultEdit->setText(twoDecimals(result * 100));
        } else if (std::fabs(result) >= 9999999) {
            // Very large prices switch to scientific notation to fit the box, 12345678 becoming
            // 1.2346e+07, and a beep draws attention to them.
            resultEdit->setText(QString::number(result, 'e', 4));
            QApplication::beep();
        } else {
            resultEdit->setText(twoDecimals(result));
        }
    }
    StatusBar->setText(good ? QString() : FOption->errorText);
    m_calculating = false;
}

// The box that will hold the result is disabled and the other opened for input, and the lamp
// beside the result box is the one shown. Lamps return to green and the status text goes, since
// they belonged to the previous target.
void ToptionFr::targetChange() {
    const bool value = GetTargetIndex() == 0;
    volEdit->setEnabled(value);
    valueEdit->setEnabled(!value);
    ImpVolOK->setVisible(!value);
    OptPriceOK->setVisible(value);
    OptDeltaOK->setVisible(true);
    for (QLineEdit* l : {OptPriceOK, ImpVolOK, OptDeltaOK})
        setLamp(l, true);
    StatusBar->clear();
}

// Works out the option value contained in a yield note priced at x and makes implied volatility
// the target. The value is the strike discounted to today minus x: strike 100, rate 5% and one
// year give 95.24, so x = 94 leaves 1.24.
void ToptionFr::setElnValue(double x) {
    FElnValue = x;
    // The placeholder 0 lets setOptValues get past its value check; that call is needed here for
    // the strike, rate and dates used below. The real value replaces it afterwards.
    valueEdit->setText(QStringLiteral("0"));
    SetTargetIndex(1);
    auto sink = std::move(messageSink());
    messageSink() = [](const QString&) {};
    setOptValues();
    messageSink() = std::move(sink);
    const double first =
        FOption->discountRate.getRateSize() > 0 ? FOption->discountRate.list.items[0].rate : 0;
    // The yearly rate becomes a continuous one, so that dividing by exp(r * t) equals dividing by
    // (1 + rate) to the power t. Without a rate point it is 0 and the strike is not discounted.
    const double r = std::log(1 + first);
    const double t = (FOption->getExpiration() - FOption->getSettlement()) / 365.25;
    valueEdit->setText(rt::FormatFloat(QStringLiteral("#,##0.00"),
                                       FOption->strike / std::exp(r * t) - x));
    if (priceCombo->currentIndex() == 0 && priceEdit->text().trimmed().isEmpty()) {
        // With no price typed, the source moves to Last. Setting the index does not emit
        // activated, so the handler is called directly to subscribe to the underlying.
        priceCombo->setCurrentIndex(3);
        howPricedChange();
    }
}

// The line alternates names and values and ends in a comma. Style and type are written as indexes:
// 0 for European or Call, 1 for American or Put, -1 for neither. The argument order must follow
// the numbered places, since each arg call fills the lowest ones still open.
QString ToptionFr::exportText() const {
    const QString exp =
        rt::FormatDateTime(kDateFormat, pickerDate(), FOption->dateSettings());
    return QStringLiteral("symbol,%1,style,%2,type,%3,strike,%4,exp,%5,price,%6,rate,%7,vol,%8,"
                          "Value,%9,delta,%10,")
        .arg(symbolEdit->text())
        .arg(GetStyleIndex())
        .arg(GetTypeIndex())
        .arg(strikeEdit->text(), exp, priceEdit->text(), rateEdit->text(), volEdit->text(),
             valueEdit->text(), deltaEdit->text());
}

void ToptionFr::BtnCopyToClipBoardClick() {
    exportInfo->setText(exportText());
    exportInfo->selectAll();
    if (QClipboard* clip = QGuiApplication::clipboard())
        clip->setText(exportInfo->text());
}

// A locked option box ignores Clear. Otherwise the empty symbol makes setOptionSymbol drop the
// option's listener and reset the form.
void ToptionFr::BtnSymbolClearClick() {
    if (!optionEdit->isEnabled())
        return;
    optionEdit->clear();
    setOptionSymbol(QString());
}

// The tick locks the box against typing and Clear; setOptionSymbol called from code still changes
// the option.
void ToptionFr::cbOptionEditFixedClick() { optionEdit->setEnabled(!cbOptionEditFixed->isChecked()); }

}  // namespace Ostwel
