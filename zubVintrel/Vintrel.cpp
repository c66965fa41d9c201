#include "Vintrel.h"

#include "ChartColorButton.h"
#include "ChartControl.h"
#include "ChartLoader.h"
#include "FennickSet.h"
#include "VintrelPropertySetting.h"
#include "eButton.h"
#include "rtException.h"
#include "rtFileDialog.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "StockData.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubFormat.h"
#include "zubLog.h"
#include "zubsymbolmap.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <limits>

TChartType TVintrel::ItemIndex2ChartType[7] = {ctNone, ctNone, ctNone, ctNone,
                                               ctNone, ctNone, ctNone};
int TVintrel::ChartType2ItemIndex[7] = {-1, -1, -1, -1, -1, -1, -1};

namespace {

// The configuration string's attributes in the order they are written, with the values a
// fresh frame holds.
const struct {
    int id;
    const char* value;
} kConfigDefaults[] = {
    {10, "1"},         {11, "1"},         {12, "1"},         {13, "0"},
    {14, "0.385416666666667"}, {15, "0.5625"}, {16, "0"},    {17, "0.5"},
    {18, "0.677083333333333"}, {19, "0"}, {129, "0"},        {130, "-1"},
    {20, "0"},         {21, "16760960"},  {22, "2960685"},   {23, "16777215"},
    {24, "16777215"},  {30, "1"},         {31, "10"},        {32, "20"},
    {33, "50"},        {34, "12"},        {35, "2"},         {36, "HSI"},
    {37, "2"},         {41, "65280"},     {42, "16728128"},  {43, "4210943"},
    {44, "65535"},     {45, "16776960"},  {46, "16711935"},  {50, "0"},
    {51, "0"},         {52, "0"},         {53, "0"},         {54, "1"},
    {55, "0"},         {56, "0"},         {57, "0"},         {58, "0"},
    {59, "0"},         {60, "0"},         {61, "0"},         {62, "0"},
    {63, "0"},         {64, "0"},         {65, "0"},         {70, "14"},
    {71, "20"},        {72, "20"},        {73, "14"},        {74, "HSI"},
    {75, "20"},        {76, "9"},         {77, "3"},         {78, "12"},
    {79, "26"},        {80, "9"},         {81, "12"},        {83, "14"},
    {84, "9"},         {90, "3"},         {91, "3"},         {85, "20"},
    {86, "20"},        {87, "10"},        {88, "10"},        {89, "14"},
    {100, "65535"},    {101, "14737632"}, {102, "16761024"}, {103, "16777088"},
    {106, "255"},      {107, "65280"},    {108, "8421631"},  {109, "16744448"},
    {110, "8454143"},  {111, "16744448"}, {112, "255"},      {113, "65280"},
    {114, "16711935"}, {115, "16711935"}, {116, "16776960"}, {122, "65280"},
    {123, "16711935"}, {117, "65535"},    {118, "-16777214"}, {119, "16711935"},
    {120, "-16777214"}, {121, "-16777197"}, {124, "0"},      {125, "1"},
    {126, "0"},        {127, "1"},        {128, "0"},
};

// The indicator panels the option page offers: its flag, check box, caption, panel type, the
// attributes of its parameters (74 is the correlated symbol) and of its colours.
const struct {
    int flag;
    const char* box;
    const char* caption;
    TFuncPanelType type;
    int params[3];
    int colours[3];
} kIndicators[] = {
    {50, "ckbRSI", "Relative Strength Index (RSI)", ftRelativeStrengthIndex, {70}, {100}},
    {51, "ckbMTM", "Momentum (MTM)", ftMomentum, {71}, {101}},
    {52, "ckbDMI", "Directional Movement Index (DMI)", ftDMI, {73}, {103}},
    {53, "ckbVOL", "Historical Volatility (VOL)", ftHistoricalVolatility, {72}, {102}},
    {54, "ckbVolume", "Volume", ftVolume, {}, {106}},
    {55, "ckbSTC", "Stochastic (Fast STC)", ftStochastic, {76, 77}, {108, 109}},
    {56, "ckbCOR", "Security Correlation (COR)", ftHistoricalCorrelation, {74, 75}, {107}},
    {57, "ckbMACD", "MACD", ftMACD, {78, 79, 80}, {110, 111, 112}},
    {58, "ckbROC", "Price Rate Of Change (ROC)", ftROC, {81}, {113}},
    {59, "ckbOBV", "On Balance Volume (OBV)", ftOBV, {}, {114}},
    {60, "ckbWm", "Walliams %R", ftWM, {83}, {115}},
    {61, "ckbKDJ", "KDJ", ftKDJ, {84, 90, 91}, {116, 122, 123}},
    {62, "ckbDPO", "Detrended Price Oscillator (DPO)", ftDPO, {85}, {117}},
    {63, "ckbCCI", "Commodity Channel Index  (CCI)", ftCCI, {86}, {118}},
    {64, "ckbRI", "Range Indicator (RI)", ftRI, {87, 88}, {119, 120}},
    {65, "ckbDMS", "Directional Movement System (DX)", ftDMS, {89}, {121}},
};

// The order in which checked indicators take the three panels below the price.
const int kPanelOrder[] = {50, 51, 52, 53, 56, 55, 57, 54, 58, 59, 60, 61, 62, 63, 64, 65};

// The spin edits of the option page by attribute.
const struct {
    int id;
    const char* name;
} kSpinNames[] = {{70, "edtRSILen"},   {71, "edtMTMLen"},   {72, "edtVOLLen"},  {73, "edtDMILen"},
                  {75, "edtCORLen"},   {76, "edtPKLen"},    {77, "edtPDLen"},   {78, "edtMACDLen1"},
                  {79, "edtMACDLen2"}, {80, "edtMACDAvg"},  {81, "edtROCLen"},  {83, "edtWmLen"},
                  {84, "edtKDJLen"},   {90, "edtKDJSt"},    {91, "edtKDJDl"},   {85, "edtDPOLen"},
                  {86, "edtCCILen"},   {87, "edtRILen"},    {88, "edtRIAvg"},   {89, "edtDMSLen"}};

// The colour buttons by attribute: name and caption.
const struct {
    int id;
    const char* name;
    const char* caption;
} kColourNames[] = {
    {20, "cbnBackground", "Background Color"}, {21, "cbnBorder", "Border Color"},
    {22, "cbnTickLine", "Tick Line Color"},    {23, "cbnFont", "Font Color"},
    {24, "cbnDrawLine", "Line Color"},         {41, "cbnCloseLine", "Close Line / Stick"},
    {42, "cbnPositiveCandle", "Positive Candle"}, {43, "cbnNegativeCandle", "Negative Candle"},
    {44, "cbnFunction1", "Function 1"},        {45, "cbnFunction2", "Function 2"},
    {46, "cbnFunction3", "Function 3"},        {100, "cbnRSI", ""},   {101, "cbnMTM", ""},
    {102, "cbnVOL", ""},   {103, "cbnDMI", ""},   {106, "cbnVolume", ""}, {107, "cbnCOR", ""},
    {108, "cbnPK", ""},    {109, "cbnPD", ""},    {110, "cbnMACD1", ""},  {111, "cbnMACD2", ""},
    {112, "cbnDIFF", ""},  {113, "cbnROC", ""},   {114, "cbnOBV", ""},    {115, "cbnWm", ""},
    {116, "cbnKDJK", ""},  {122, "cbnKDJSt", ""}, {123, "cbnKDJD", ""},   {117, "cbnDPO", ""},
    {118, "cbnCCI", ""},   {119, "cbnRI1", ""},   {120, "cbnRI2", ""},    {121, "cbnDMS", ""}};

QString timeText(const QTimeEdit* edit) {
    const QTime t = edit->time();
    return QString::number(rt::EncodeTime(t.hour(), t.minute(), t.second(), 0), 'g', 15);
}

QTime timeOf(const QString& text) {
    double f = text.toDouble();
    f -= std::floor(f);
    const int seconds = int(rt::RoundHalfEven(f * 86400)) % 86400;
    return QTime(0, 0).addSecs(seconds);
}

// A spin edit that takes what the configuration holds: only the period has a range.
void openRange(QSpinBox* spin) {
    spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

// Codes of symbols are upper case as typed and can never carry "$", which would end the field
// of a stored configuration.
void symbolEdit(QLineEdit* edit) {
    edit->setMaxLength(12);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        QString upper = text.toUpper();
        upper.remove(u'$');
        if (upper != text)
            edit->setText(upper);
    });
}

rt::TDateTime frac(rt::TDateTime t) {
    return t - std::floor(t);
}

// The overall open and close of sessions; before the open the day is still yesterday's.
void overall(const TExtraSessionList& list, int count, rt::TDateTime& open, rt::TDateTime& close) {
    open = 0;
    close = 0;
    int n = 0;
    for (const TExtraSession& s : list) {
        if (n++ >= count)
            break;
        const rt::TDateTime c = s.CloseTime < s.OpenTime ? s.CloseTime + 1 : s.CloseTime;
        if (open == 0 || open > s.OpenTime)
            open = s.OpenTime;
        if (close == 0 || close < c)
            close = c;
    }
    if (frac(rt::Now()) < open) {
        open -= 1;
        close -= 1;
    }
}

}  // namespace

TVintrel::TVintrel(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("Vintrel"));
    setMinimumSize(326, 199);
    SetErrorLogName(QStringLiteral("error.log"));
    static const char* const typeNames[7][2] = {
        {"_RESTR_WEEKLY", "Weekly"},        {"_RESTR_DAILY", "Daily"},
        {"_RESTR_5MIN", "5 Min. Interval"}, {"_RESTR_3MIN", "3 Min. Interval"},
        {"_RESTR_1MIN", "1 Min. Interval"}, {"_RESTR_TICK", "Tick by Tick"},
        {"_RESTR_CUSTOMIZE", "Customize"}};
    static const char* const rangeNames[11][2] = {
        {"_RESTR_5YEAR", "5 years"},  {"_RESTR_3YEAR", "3 years"},   {"_RESTR_1YEAR", "1 year"},
        {"_RESTR_6MONTH", "6 months"}, {"_RESTR_3MONTH", "3 months"}, {"_RESTR_1MONTH", "1 month"},
        {"_RESTR_2WEEKS", "2 weeks"}, {"_RESTR_1WEEK", "1 week"},    {"_RESTR_5DAY", "5 days"},
        {"_RESTR_3DAY", "3 days"},    {"_RESTR_1DAY", "1 day"}};
    // Captions follow the language chosen before the frame was made.
    for (int i = 0; i < 7; ++i)
        ChartTypeLabel[i] = VintrelRes(typeNames[i][0], typeNames[i][1]);
    for (int i = 0; i < 11; ++i)
        DateRangeLabel[i] = VintrelRes(rangeNames[i][0], rangeNames[i][1]);
    buildForm();
    buildEditPages();
    VintrelReadFormTexts(this);
    for (const auto& d : kConfigDefaults)
        m_otherAttrs[d.id] = QString::fromLatin1(d.value);
    writePages(m_otherAttrs);
    for (int t = ctWeekly; t <= ctCustomize; ++t) {
        cbChartType->addItem(ChartTypeLabel[t]);
        m_chartTypeKeys << QString::fromLatin1(ChartTypeConst[t]);
        ChartType2ItemIndex[t] = t;
        ItemIndex2ChartType[t] = TChartType(t);
    }
    ckbChartPeriod->setEnabled(true);
    cbChartType->setCurrentIndex(0);
    cbChartTypeChange(this);
    pcMain->setCurrentIndex(0);
    qApp->installEventFilter(this);
    Refresh(false);
    m_constructed = true;
}

TVintrel::~TVintrel() {
    qApp->removeEventFilter(this);
    stopListening();
}

TChartLoader* TVintrel::Loader() const {
    return m_control->Loader();
}
const TMultiChart& TVintrel::Plotted() const {
    return Loader()->Plotter;
}
const QImage& TVintrel::ChartImage() const {
    return m_control->Buffer();
}
QComboBox* TVintrel::ChartTypeBox() const {
    return cbChartType;
}
QComboBox* TVintrel::DateRangeBox() const {
    return cbDateRange;
}
QAbstractButton* TVintrel::EditButton() const {
    return btnEdit;
}
bool TVintrel::IsEditing() const {
    return btnEdit->isChecked();
}

void TVintrel::buildForm() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* panelSymbol = new QWidget(this);
    panelSymbol->setObjectName(QStringLiteral("panelSymbol"));
    auto* bar = new QHBoxLayout(panelSymbol);
    bar->setContentsMargins(2, 2, 2, 2);
    cbSymbol = new Fennick::TColorCombobox(panelSymbol);
    cbSymbol->setObjectName(QStringLiteral("cbSymbol"));
    cbSymbol->setEditable(true);
    cbSymbol->setInsertPolicy(QComboBox::NoInsert);
    symbolEdit(cbSymbol->lineEdit());
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    cbSymbol->setFont(font);
    cbSymbol->setMinimumWidth(90);
    cbSymbol->lineEdit()->installEventFilter(this);
    // With the history's completion list open, the completer hands Enter to the edit past
    // every event filter: the edit's own signal still loads the symbol typed.
    connect(cbSymbol->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { cbSymbolKeyPress(Qt::Key_Return); });
    connect(cbSymbol->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!cbSymbol->lineEdit()->hasFocus() && cbSymbol->currentText() != m_symbol) {
            cbSymbol->setEnabled(false);
            cbSymbolKeyPress(Qt::Key_Return);
            cbSymbol->setEnabled(true);
        }
    });
    connect(cbSymbol, &QComboBox::activated, this, [this] { cbSymbolKeyPress(Qt::Key_Return); });
    cbChartType = new Fennick::TColorCombobox(panelSymbol);
    cbChartType->setObjectName(QStringLiteral("cbChartType"));
    connect(cbChartType, &QComboBox::activated, this, [this] { cbChartTypeChange(cbChartType); });
    cbDateRange = new Fennick::TColorCombobox(panelSymbol);
    cbDateRange->setObjectName(QStringLiteral("cbDateRange"));
    connect(cbDateRange, &QComboBox::activated, this, [this] { cbDateRangeChange(cbDateRange); });
    bar->addWidget(cbSymbol);
    bar->addWidget(cbChartType);
    bar->addWidget(cbDateRange);
    m_tools = new QButtonGroup(this);
    m_tools->setExclusive(true);
    static const char* const tools[][3] = {
        {"btnNormal", "Point Reference", "N"},       {"btnCross", "Point Reference", "+"},
        {"btnLineDrawing", "Draw Line", "/"},        {"btnStraightLineDrawing", "Draw Straight Line", "|"},
        {"btnLineCopying", "Copy Line", "C"},        {"btnFibonacci", "Fibonacci", "F"},
        {"btnGannAngles", "Gann Angles", "G"},       {"btnEraseLine", "Object Eraser", "E"},
        {"btnZoom", "Zoom", "Z"},                    {"btnFibTimeZone", "Fibnacci time zones", "T"}};
    int id = 0;
    for (const auto& t : tools) {
        auto* b = new Fennick::TColorButton(panelSymbol);
        b->setObjectName(QString::fromLatin1(t[0]));
        b->setToolTip(QString::fromLatin1(t[1]));
        b->setText(QString::fromLatin1(t[2]));
        b->setCheckable(true);
        b->setFixedSize(24, 24);
        m_tools->addButton(b, id++);
        bar->addWidget(b);
    }
    m_tools->button(0)->setChecked(true);
    connect(m_tools, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* b) { btnNormalClick(b); });
    btnEdit = new Fennick::TColorButton(panelSymbol);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnEdit->setText(QStringLiteral("Edit"));
    btnEdit->setCheckable(true);
    btnEdit->setFixedSize(44, 24);
    connect(btnEdit, &QAbstractButton::clicked, this, [this] { btnEditClick(); });
    btnExport = new Fennick::TeButton(panelSymbol);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setText(QStringLiteral("Export"));
    connect(btnExport, &QAbstractButton::clicked, this, [this] { btnExportClick(); });
    bar->addWidget(btnEdit);
    bar->addWidget(btnExport);
    bar->addStretch();
    layout->addWidget(panelSymbol);

    pcMain = new QStackedWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    m_control = new TChartControl(pcMain);
    pcMain->addWidget(m_control);
    pcEditChart = new QTabWidget(pcMain);
    pcEditChart->setObjectName(QStringLiteral("pcEditChart"));
    pcMain->addWidget(pcEditChart);
    layout->addWidget(pcMain, 1);
    m_control->OnStartDataLoading = [this] {
        for (QWidget* w : {static_cast<QWidget*>(cbSymbol), static_cast<QWidget*>(cbChartType),
                           static_cast<QWidget*>(cbDateRange), static_cast<QWidget*>(btnEdit)})
            w->setEnabled(false);
    };
    m_control->OnDataLoadCompleted = [this] {
        for (QWidget* w : {static_cast<QWidget*>(cbSymbol), static_cast<QWidget*>(cbChartType),
                           static_cast<QWidget*>(cbDateRange), static_cast<QWidget*>(btnEdit)})
            w->setEnabled(true);
        cbSymbol->lineEdit()->selectAll();
    };
}

void TVintrel::buildEditPages() {
    auto* global = new QWidget;
    global->setObjectName(QStringLiteral("tabGlobalSetting"));
    auto* g = new QGridLayout(global);
    ckbChartPeriod = new QCheckBox(QStringLiteral("Chart Period"), global);
    ckbChartPeriod->setObjectName(QStringLiteral("ckbChartPeriod"));
    edtChartPeriod = new QSpinBox(global);
    edtChartPeriod->setObjectName(QStringLiteral("edtChartPeriod"));
    edtChartPeriod->setRange(1, 1440);
    edtChartPeriod->setSuffix(QStringLiteral(" Mins"));
    edtChartPeriod->setEnabled(false);
    connect(ckbChartPeriod, &QCheckBox::toggled, this, [this](bool on) {
        const int custom = ChartType2ItemIndex[ctCustomize];
        if (on && custom >= 0 && cbChartType->currentIndex() != custom) {
            cbChartType->setCurrentIndex(custom);
            cbChartTypeChange(nullptr);
        } else if (!on && m_chartType == ctCustomize && cbChartType->currentIndex() > 0) {
            cbChartType->setCurrentIndex(0);
            cbChartTypeChange(nullptr);
        }
        edtChartPeriod->setEnabled(on);
    });
    ckbExtendedLength = new QCheckBox(QStringLiteral("Extended Length"), global);
    ckbExtendedLength->setObjectName(QStringLiteral("ckbExtendedLength"));
    connect(ckbExtendedLength, &QCheckBox::toggled, this,
            [this](bool on) { m_control->extendedLength = on; });
    g->addWidget(ckbChartPeriod, 0, 0);
    g->addWidget(edtChartPeriod, 0, 1);
    g->addWidget(ckbExtendedLength, 1, 0);
    for (int i = 0; i < 3; ++i) {
        ckbSession[i] = new QCheckBox(QStringLiteral("Session %1").arg(i + 1), global);
        ckbSession[i]->setObjectName(QStringLiteral("ckbSession%1").arg(i + 1));
        dtpOpen[i] = new QTimeEdit(global);
        dtpOpen[i]->setObjectName(QStringLiteral("dtpOpen%1").arg(i + 1));
        dtpOpen[i]->setDisplayFormat(QStringLiteral("HH:mm"));
        dtpClose[i] = new QTimeEdit(global);
        dtpClose[i]->setObjectName(QStringLiteral("dtpClose%1").arg(i + 1));
        dtpClose[i]->setDisplayFormat(QStringLiteral("HH:mm"));
        connect(ckbSession[i], &QCheckBox::toggled, this, [this, i](bool on) {
            dtpOpen[i]->setEnabled(on);
            dtpClose[i]->setEnabled(on);
        });
        g->addWidget(ckbSession[i], 2 + i, 0);
        g->addWidget(dtpOpen[i], 2 + i, 1);
        g->addWidget(dtpClose[i], 2 + i, 2);
    }
    ckbTradingDisplayTime = new QCheckBox(QStringLiteral("Trading Display Time"), global);
    ckbTradingDisplayTime->setObjectName(QStringLiteral("ckbTradingDisplayTime"));
    cbTDisplayTime = new QComboBox(global);
    cbTDisplayTime->setObjectName(QStringLiteral("cbTDisplayTime"));
    cbTDisplayTime->addItems(
        {QStringLiteral("HK Time"), QStringLiteral("Exchange Time"), QStringLiteral("Local Time")});
    cbTDisplayTime->setEnabled(false);
    connect(ckbTradingDisplayTime, &QCheckBox::toggled, this, [this](bool on) {
        cbTDisplayTime->setEnabled(on);
        if (!on)
            cbTDisplayTime->setCurrentIndex(0);
    });
    g->addWidget(ckbTradingDisplayTime, 5, 0);
    auto* lblTime = new QLabel(QStringLiteral("Time"), global);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    g->addWidget(lblTime, 5, 1);
    g->addWidget(cbTDisplayTime, 5, 2);
    const auto colourButton = [this](int id, QWidget* page) {
        for (const auto& c : kColourNames)
            if (c.id == id) {
                auto* button = new TChartColorButton(QString::fromLatin1(c.caption), page);
                button->setObjectName(QString::fromLatin1(c.name));
                m_colours[id] = button;
                return button;
            }
        return static_cast<TChartColorButton*>(nullptr);
    };
    int row = 6;
    for (int id : {20, 21, 22, 23, 24})
        g->addWidget(colourButton(id, global), row++, 0, 1, 2);
    g->setRowStretch(row, 1);
    global->setWindowTitle(QStringLiteral("Global Setting"));
    pcEditChart->addTab(global, global->windowTitle());

    auto* mainPage = new QWidget;
    mainPage->setObjectName(QStringLiteral("tabMainPanel"));
    auto* m = new QGridLayout(mainPage);
    m_mainIndicator = new QButtonGroup(mainPage);
    static const char* const mainNames[5][2] = {{"rbMainNone", "None"},
                                                {"rbMainMA", "Moving Average (MA)"},
                                                {"rbMainBLB", "Bollinger's Band (BLB)"},
                                                {"rbMainSAR", "Parabolic SAR (SAR)"},
                                                {"rbMainCompare", "Security Comparison"}};
    for (int i = 0; i < 5; ++i) {
        rbMainIndicator[i] = new QRadioButton(QString::fromLatin1(mainNames[i][1]), mainPage);
        rbMainIndicator[i]->setObjectName(QString::fromLatin1(mainNames[i][0]));
        m_mainIndicator->addButton(rbMainIndicator[i], i);
        m->addWidget(rbMainIndicator[i], i, 0);
    }
    const auto spinAt = [&](int id, const QString& name, const QString& label, int r, int col) {
        auto* spin = new QSpinBox(mainPage);
        spin->setObjectName(name);
        openRange(spin);
        if (id)
            m_spins[id] = spin;
        auto* caption = new QLabel(label, mainPage);
        caption->setObjectName(QStringLiteral("lbl") + name.mid(3));
        m->addWidget(caption, r, col);
        m->addWidget(spin, r, col + 1);
        return spin;
    };
    for (int i = 0; i < 3; ++i)
        edtMALen[i] = spinAt(31 + i, QStringLiteral("edtMA%1Len").arg(i + 1),
                             QStringLiteral("Len%1").arg(i + 1), 1, 1 + 2 * i);
    spinAt(34, QStringLiteral("edtBollingerLen"), QStringLiteral("Len"), 2, 1);
    spinAt(35, QStringLiteral("edtBollingerSD"), QStringLiteral("Std. Dev"), 2, 3);
    // The SAR's step and maximum, in hundredths, stay with the page: no string carries them.
    edtSARAF = spinAt(0, QStringLiteral("edtSARAF"), QStringLiteral("AF (0.01)"), 3, 1);
    edtSARMAF = spinAt(0, QStringLiteral("edtSARMAF"), QStringLiteral("Max AF"), 3, 3);
    edtSARAF->setValue(2);
    edtSARMAF->setValue(20);
    edtCompareSymbol = new QLineEdit(mainPage);
    edtCompareSymbol->setObjectName(QStringLiteral("edtCompareSymbol"));
    symbolEdit(edtCompareSymbol);
    auto* lblCompareSymbol = new QLabel(QStringLiteral("Symbol"), mainPage);
    lblCompareSymbol->setObjectName(QStringLiteral("lblCompareSymbol"));
    m->addWidget(lblCompareSymbol, 4, 1);
    m->addWidget(edtCompareSymbol, 4, 2);
    cbHLCStyle = new QComboBox(mainPage);
    cbHLCStyle->setObjectName(QStringLiteral("cbHLCStyle"));
    cbHLCStyle->addItems({QStringLiteral("Line"), QStringLiteral("Stick"), QStringLiteral("Candle")});
    auto* lblHLCStyle = new QLabel(QStringLiteral("HLC Style"), mainPage);
    lblHLCStyle->setObjectName(QStringLiteral("lblHLCStyle"));
    m->addWidget(lblHLCStyle, 5, 0);
    m->addWidget(cbHLCStyle, 5, 1);
    ckbCandleStyle = new QCheckBox(QStringLiteral("Candle Style"), mainPage);
    ckbCandleStyle->setObjectName(QStringLiteral("ckbCandleStyle"));
    rbNegative = new QRadioButton(QStringLiteral("Negative Candle"), mainPage);
    rbNegative->setObjectName(QStringLiteral("rbNegative"));
    rbPositive = new QRadioButton(QStringLiteral("Postive Candle"), mainPage);
    rbPositive->setObjectName(QStringLiteral("rbPositive"));
    auto* fills = new QButtonGroup(mainPage);
    fills->addButton(rbNegative);
    fills->addButton(rbPositive);
    connect(ckbCandleStyle, &QCheckBox::toggled, this, [this](bool on) {
        rbNegative->setEnabled(on);
        rbPositive->setEnabled(on);
    });
    m->addWidget(ckbCandleStyle, 6, 0);
    m->addWidget(rbNegative, 6, 1);
    m->addWidget(rbPositive, 6, 2);
    row = 7;
    int col = 0;
    for (int id : {41, 42, 43, 44, 45, 46}) {
        m->addWidget(colourButton(id, mainPage), row, col, 1, 2);
        col += 2;
        if (col >= 6) {
            col = 0;
            ++row;
        }
    }
    m->setRowStretch(row + 1, 1);
    mainPage->setWindowTitle(QStringLiteral("Main Panel"));
    pcEditChart->addTab(mainPage, mainPage->windowTitle());

    auto* options = new QWidget;
    options->setObjectName(QStringLiteral("tabOptionPanels"));
    auto* o = new QGridLayout(options);
    row = 0;
    for (const auto& ind : kIndicators) {
        auto* box = new QCheckBox(QString::fromLatin1(ind.caption), options);
        box->setObjectName(QString::fromLatin1(ind.box));
        m_flagBoxes[ind.flag] = box;
        const int base = (row % 2) * 6;
        o->addWidget(box, row / 2, base);
        int c = 1;
        for (int p : ind.params) {
            if (!p)
                continue;
            if (p == 74) {
                edtCORSymbol = new QLineEdit(options);
                edtCORSymbol->setObjectName(QStringLiteral("edtCORSymbol"));
                symbolEdit(edtCORSymbol);
                o->addWidget(edtCORSymbol, row / 2, base + c++);
                continue;
            }
            auto* spin = new QSpinBox(options);
            openRange(spin);
            for (const auto& n : kSpinNames)
                if (n.id == p)
                    spin->setObjectName(QString::fromLatin1(n.name));
            m_spins[p] = spin;
            o->addWidget(spin, row / 2, base + c++);
        }
        for (int id : ind.colours)
            if (id)
                o->addWidget(colourButton(id, options), row / 2, base + c++);
        ++row;
    }
    options->setWindowTitle(QStringLiteral("Option Panels"));
    pcEditChart->addTab(options, options->windowTitle());
}

TChartColorButton* TVintrel::ColourButton(int id) const {
    const auto it = m_colours.find(id);
    return it == m_colours.end() ? nullptr : it->second;
}

QCheckBox* TVintrel::FlagBox(int id) const {
    const auto it = m_flagBoxes.find(id);
    return it == m_flagBoxes.end() ? nullptr : it->second;
}

QSpinBox* TVintrel::SpinBox(int id) const {
    const auto it = m_spins.find(id);
    return it == m_spins.end() ? nullptr : it->second;
}

QAbstractButton* TVintrel::MainIndicatorButton(int type) const {
    return type >= 0 && type < 5 ? rbMainIndicator[type] : nullptr;
}

// ---- periods and ranges ------------------------------------------------------------------

void TVintrel::ClearChartType() {
    cbChartType->clear();
    cbDateRange->clear();
    m_chartTypeKeys.clear();
    m_itemToType.clear();
    ckbChartPeriod->setEnabled(false);
}

void TVintrel::AddChartType(TChartType type) {
    if (type < ctWeekly || type > ctCustomize)
        return;
    if (m_itemToType.empty())
        m_itemToType.assign(7, ctNone);
    const int index = cbChartType->count();
    cbChartType->addItem(ChartTypeLabel[type]);
    m_chartTypeKeys << QString::fromLatin1(ChartTypeConst[type]);
    if (index < 7) {
        ItemIndex2ChartType[index] = type;
        m_itemToType[size_t(index)] = type;
    }
    ChartType2ItemIndex[type] = index;
    if (type == ctCustomize)
        ckbChartPeriod->setEnabled(true);
}

QString TVintrel::GetChartTypeStr() const {
    if (m_chartType == ctCustomize)
        return QStringLiteral("%1 %2").arg(m_custItv).arg(
            VintrelRes("_RESTR_MININTERVAL", "Min. Interval"));
    return m_chartType < ctNone ? ChartTypeLabel[m_chartType] : QString();
}

void TVintrel::refillDateRanges(TChartType type) {
    cbDateRange->clear();
    for (int r = RestrictionMap[type].first; r <= RestrictionMap[type].last; ++r)
        cbDateRange->addItem(DateRangeLabel[r]);
}

void TVintrel::cbChartTypeChange(QObject* sender) {
    const int item = cbChartType->currentIndex();
    if (item < 0)
        return;
    TChartType type = TChartType(item);
    // The frame's own map: another frame's list never decides this one's period.
    if (!m_itemToType.empty() && item < int(m_itemToType.size()) &&
        m_itemToType[size_t(item)] != ctNone)
        type = m_itemToType[size_t(item)];
    if (type < ctWeekly || type > ctCustomize)
        return;
    const int oldItem = cbDateRange->currentIndex();
    const int oldRange = RestrictionMap[m_chartType].first + oldItem;
    refillDateRanges(type);
    TDateRange range = DefaultDateRange[type];
    if (oldItem >= 0 && RangeAllowed(type, TDateRange(oldRange)))
        range = TDateRange(oldRange);
    cbDateRange->setCurrentIndex(range - RestrictionMap[type].first);
    m_chartType = type;
    if (type == ctCustomize) {
        SetCustItv(edtChartPeriod->value());
        cbDateRangeChange(this);
        if (OnChartChange)
            OnChartChange(this);
        // A period still to be entered: the settings open instead of a load.
        if (sender == cbChartType && !btnEdit->isChecked() && !ckbChartPeriod->isChecked()) {
            btnEdit->setChecked(true);
            btnEditClick();
        }
        return;
    }
    cbDateRangeChange(this);
    if (OnChartChange)
        OnChartChange(this);
    if (m_constructed)
        ReloadChartConfig();
    if (sender == cbChartType)
        Refresh(false);
}

void TVintrel::cbDateRangeChange(QObject* sender) {
    m_dateRange = TDateRange(RestrictionMap[m_chartType].first + cbDateRange->currentIndex());
    if (sender == cbDateRange)
        Refresh(false);
}

void TVintrel::SetChartType(TChartType type) {
    if (type < ctWeekly || type > ctCustomize)
        return;
    const int index = ChartType2ItemIndex[type];
    if (index < 0 || index >= cbChartType->count())
        return;
    cbChartType->setCurrentIndex(index);
    cbChartTypeChange(nullptr);
}

void TVintrel::SetDateRange(TDateRange range) {
    if (!RangeAllowed(m_chartType, range))
        return;
    cbDateRange->setCurrentIndex(range - RestrictionMap[m_chartType].first);
    cbDateRangeChange(nullptr);
}

// ---- symbol ------------------------------------------------------------------------------

void TVintrel::SetSymbol(const QString& symbol) {
    if (symbol.isEmpty())
        return;
    QString s = symbol;
    if (TConvertSymbolMgr* map = TConvertSymbolMgr::SymbolMapCtrl())
        s = map->GetSymbol(s);
    m_symbol = s;
    cbSymbol->setEditText(s);
    if (cbSymbol->isVisible() && cbSymbol->isEnabled())
        cbSymbol->setFocus();
}

void TVintrel::cbSymbolKeyPress(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    QString text = cbSymbol->currentText().trimmed();
    if (text.isEmpty())
        return;
    text.remove(u'$');
    bool numeric = false;
    text.toLongLong(&numeric);
    if (numeric && text.size() < 5)
        text = text.rightJustified(5, u'0');
    SetSymbol(text);
    Refresh(false);
    if (OnSymbolEnter)
        OnSymbolEnter(m_symbol);
}

bool TVintrel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == cbSymbol->lineEdit()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cbSymbolKeyPress(key);
            return true;
        }
    }
    if (event->type() == QEvent::Wheel && !btnEdit->isChecked() && pcMain->isVisible()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint global = wheel->globalPosition().toPoint();
        const QRect area(pcMain->mapToGlobal(QPoint(0, 0)), pcMain->size());
        if (area.contains(global) && wheel->angleDelta().y() != 0) {
            // Every widget along the way sees the same event; take it only once.
            if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window())
                return false;
            return m_control->MouseWheel(wheel->angleDelta().y());
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- refresh -----------------------------------------------------------------------------

void TVintrel::stopListening() {
    if (m_listenedItem && m_listenedMgr && m_listenedMgr->findItem(m_symbol) == m_listenedItem)
        m_listenedItem->DeleteOnData(this, &TVintrel::HandleSubscrbSymbolUpdate);
    m_listenedItem = nullptr;
    m_listenedMgr = nullptr;
}

void TVintrel::applyItem(TsubItem* item) {
    TChartLoader* loader = Loader();
    bool ok = false;
    const double ratio = item->getValue(1504).toDouble(&ok);
    if (ok)
        loader->Manager.priceDisplayRatio = ratio;
    loader->PriceDenominator = GetDenominator(item, DefPriceDenominator);
    loader->Manager.denominator = loader->PriceDenominator;
    // The hours the server's times are given in, and the exchange's own.
    const int server = item->getValue(2025).toInt(&ok);
    if (ok)
        loader->Chart.ServerOffset = server;
    const int exchange = item->getValue(2024).toInt(&ok);
    if (ok)
        loader->Chart.ExchangeOffset = exchange;
    AddSymbolTradingSession(item, cbSymbol->currentText());
}

void TVintrel::Refresh(bool liveUpdate) {
    if (OnChartChange)
        OnChartChange(this);
    try {
        TChartLoader* loader = Loader();
        TsubMgr* mgr = loader->Manager.subMgr;
        const QString text = cbSymbol->currentText();
        if (!liveUpdate && mgr && !text.isEmpty()) {
            loader->Manager.priceDisplayRatio = 1;
            loader->Manager.denominator = -1;
            TsubItem* item = mgr->symbolOf(text);
            if (item && (item->state == 1 || item->state == 3))
                applyItem(item);
            else if (item) {
                stopListening();
                item->AddOnData(this, &TVintrel::HandleSubscrbSymbolUpdate);
                m_listenedItem = item;
                m_listenedMgr = mgr;
                return;
            }
        }
        loader->Symbol = text;
        loader->ChartType = m_chartType;
        loader->CustItv = m_custItv;
        applyWindow();
        m_control->Plot();
    } catch (const rt::Exception& e) {
        WriteErrorLog(QStringLiteral("Load data Exception : %1\r\n\r\n").arg(e.message()));
    }
}

void TVintrel::applyWindow() {
    TChartLoader* loader = Loader();
    const rt::TDateTime today = rt::Date();
    int y, m, d;
    rt::DecodeDate(today, y, m, d);
    const auto monthsBack = [&](int months) {
        int mm = m - months, yy = y;
        while (mm < 1) {
            mm += 12;
            --yy;
        }
        const int last = QDate(yy, mm, 1).daysInMonth();
        return rt::EncodeDate(yy, mm, std::min(d, last));
    };
    rt::TDateTime start = today;
    switch (m_dateRange) {
    case dr5Year: start = monthsBack(60); break;
    case dr3Year: start = monthsBack(36); break;
    case dr1Year: start = monthsBack(12); break;
    case dr6Month: start = monthsBack(6); break;
    case dr3Month: start = monthsBack(3); break;
    case dr1Month: start = monthsBack(1); break;
    case dr2Week: start = today - 14; break;
    case dr1Week: start = today - 7; break;
    case dr5Day: start = today - 4; break;
    case dr3Day: start = today - 2; break;
    default: break;
    }
    rt::TDateTime end = today + 1 - 1.0 / 86400;
    if (!m_configApplied)
        ReloadChartConfig();
    // Past midnight, before the night session closes, the day shown is still yesterday's.
    const TStockChart& chart = loader->Chart;
    if (chart.CrossesMidnight() && m_dateRange == dr1Day) {
        const auto seconds = [](rt::TDateTime t) {
            return int(rt::RoundHalfEven((t - std::floor(t)) * 86400)) % 86400;
        };
        const int now = seconds(rt::Now()), c = seconds(chart.OvernightEnd()),
                  o = seconds(chart.EarliestStart());
        if (c != 0 && o != 0 && c > now && c < o)
            start -= 1;
    }
    if (m_dateRange == dr5Day || m_dateRange == dr3Day || m_dateRange == dr1Day) {
        const int n = int(std::ceil(end - start));
        int k = n / 7;
        const int ds = rt::DayOfWeek(start);
        int de = rt::DayOfWeek(end);
        if (ds > de)
            de += 7;
        if (ds == 1)
            k += 2;
        if (de >= 7)
            k += 1;
        if (de >= 8)
            k += 1;
        start -= k;
    }
    rt::TDateTime open = 0, close = 0;
    if (GetTradingRange(m_symbol, open, true, close)) {
        start += open;
        end = std::floor(end) + close;
    } else
        GetDefTradingSession(m_symbol, open, close);
    loader->Manager.sessionOpenTime = open;
    loader->Manager.sessionCloseTime = close;
    loader->DateFrom = start;
    loader->DateTo = end;
}

void TVintrel::HandleSubscrbSymbolUpdate(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    // Nothing raises out of a data listener: the dispatcher would only log it.
    try {
        stopListening();
        if (item && (item->state == 1 || item->state == 3))
            applyItem(item);
        Refresh(true);
    } catch (const rt::Exception& e) {
        zubLogMsg(QStringLiteral("Vintrel: %1").arg(e.message()), zubLogWarning);
    }
}

// ---- sessions ----------------------------------------------------------------------------

void TVintrel::SetTradingSession(int index, bool enabled, rt::TDateTime open, rt::TDateTime close) {
    if (index < 0 || index > 2)
        return;
    ckbSession[index]->setChecked(enabled);
    dtpOpen[index]->setTime(timeOf(QString::number(open, 'g', 15)));
    dtpClose[index]->setTime(timeOf(QString::number(close, 'g', 15)));
}

void TVintrel::SetTradingSessions(const QString& name, const TExtraSessionList* list) {
    m_marketSessions.emplace(name, list);
}

const TExtraSessionList* TVintrel::GetTradingSessions(const QString& name) const {
    const auto it = m_marketSessions.find(name);
    return it == m_marketSessions.end() ? nullptr : it->second;
}

int TVintrel::SymbolSessionCount(const QString& symbol) const {
    const auto it = m_symbolSessions.find(symbol);
    return it == m_symbolSessions.end() ? 0 : int(it->second.size());
}

void TVintrel::AddSymbolTradingSession(TsubItem* item, const QString& symbol) {
    if (!item || m_marketSessions.count(symbol) || m_symbolSessions.count(symbol))
        return;
    const QStringList items = item->getValue(146).split(u',');
    if (items.size() < 3)
        return;
    TExtraSessionList list;
    for (int k = 0; k + 2 < items.size(); k += 2) {
        if (items[k + 1].trimmed().compare(QLatin1String("1"), Qt::CaseInsensitive) != 0)
            continue;
        rt::TDateTime open = 0, close = 0;
        // Explicit patterns: the program's date settings are nobody's to change.
        if (!rt::TryStrToTime(items[k].trimmed(), open, QStringLiteral("hh:nn:ss")) &&
            !rt::TryStrToTime(items[k].trimmed(), open, QStringLiteral("hh:nn"))) {
            zubLogMsg(QStringLiteral("Vintrel: trading sessions of %1 not read: %2")
                          .arg(symbol, item->getValue(146)),
                      zubLogWarning);
            return;
        }
        if (!rt::TryStrToTime(items[k + 2].trimmed(), close, QStringLiteral("hh:nn:ss")) &&
            !rt::TryStrToTime(items[k + 2].trimmed(), close, QStringLiteral("hh:nn"))) {
            zubLogMsg(QStringLiteral("Vintrel: trading sessions of %1 not read: %2")
                          .arg(symbol, item->getValue(146)),
                      zubLogWarning);
            return;
        }
        open = frac(open);
        close = frac(close);
        if (close < open)
            close += 1;
        list.emplace_back(open, close);
    }
    m_symbolSessions[symbol] = std::move(list);
}

bool TVintrel::GetTradingRange(const QString& symbol, rt::TDateTime& open, bool apply,
                               rt::TDateTime& close) {
    if (symbol.trimmed().isEmpty())
        return false;
    open = 0;
    close = 0;
    TChartLoader* loader = Loader();
    const auto clear = [loader] {
        for (int i = 0; i < 5; ++i)
            loader->Manager.SetTradingSession(i, TTradingSession());
        loader->Chart.ClearDisplayTimeRange();
    };
    // A session takes a slot of the loader (five at most) and a range of the time axis.
    const auto put = [loader](int k, rt::TDateTime from, rt::TDateTime to) {
        loader->Manager.SetTradingSession(k, {true, from, to});
        loader->Chart.AddDisplayTimeRange(from, to);
    };
    const auto it = m_symbolSessions.find(symbol);
    if (it != m_symbolSessions.end() && !it->second.empty()) {
        if (apply) {
            clear();
            int k = 0;
            for (const TExtraSession& s : it->second)
                put(k++, s.OpenTime, s.CloseTime);
        }
        overall(it->second, int(it->second.size()), open, close);
        return true;
    }
    bool numeric = false;
    symbol.toLongLong(&numeric);
    if (!numeric)
        if (const TExtraSessionList* list = GetTradingSessions(symbol.left(3))) {
            if (apply)
                clear();
            overall(*list, 3, open, close);
            const double shift = open < 0 ? -1 : 0;
            if (apply) {
                int k = 0;
                for (const TExtraSession& s : *list) {
                    if (k >= 3)
                        break;
                    const rt::TDateTime c = s.CloseTime < s.OpenTime ? s.CloseTime + 1 : s.CloseTime;
                    put(k++, s.OpenTime + shift, c + shift);
                }
            }
            return true;
        }
    clear();
    int slot = 0;
    for (int i = 0; i < 3; ++i)
        if (ckbSession[i]->isChecked())
            put(slot++, timeText(dtpOpen[i]).toDouble(), timeText(dtpClose[i]).toDouble());
    return false;
}

bool TVintrel::GetDefTradingSession(const QString&, rt::TDateTime& open, rt::TDateTime& close) {
    open = 0;
    close = 1;
    if (const TExtraSessionList* list = GetTradingSessions(QStringLiteral("***"))) {
        overall(*list, 3, open, close);
        return true;
    }
    return false;
}

// ---- configuration string ------------------------------------------------------------------

void TVintrel::readPagesInto(QMap<int, QString>& a) {
    const auto flag = [](const QAbstractButton* b) {
        return QString::number(b->isChecked() ? 1 : 0);
    };
    a[10] = flag(ckbExtendedLength);
    for (int i = 0; i < 3; ++i) {
        a[11 + i] = flag(ckbSession[i]);
        a[14 + i] = timeText(dtpOpen[i]);
        a[17 + i] = timeText(dtpClose[i]);
    }
    a[129] = flag(ckbTradingDisplayTime);
    a[130] = QString::number(cbTDisplayTime->currentIndex());
    a[30] = QString::number(m_mainType);
    // A "$" would end the field early: the text is kept up to it.
    a[36] = edtCompareSymbol->text().section(u'$', 0, 0);
    a[74] = edtCORSymbol->text().section(u'$', 0, 0);
    a[37] = QString::number(cbHLCStyle->currentIndex());
    for (const auto& [id, box] : m_flagBoxes)
        a[id] = flag(box);
    for (const auto& [id, spin] : m_spins)
        a[id] = QString::number(spin->value());
    for (const auto& [id, button] : m_colours)
        a[id] = QString::number(button->Value());
    a[124] = flag(ckbChartPeriod);
    a[125] = QString::number(edtChartPeriod->value());
    a[126] = flag(ckbCandleStyle);
    a[127] = flag(rbNegative);
    a[128] = flag(rbPositive);
}

void TVintrel::writePages(const QMap<int, QString>& a) {
    const auto on = [&a](int id) { return a.value(id).toInt() != 0; };
    ckbChartPeriod->setChecked(on(124));
    edtChartPeriod->setEnabled(on(124));
    edtChartPeriod->setValue(std::clamp(a.value(125).toInt(), 1, 1440));
    SetCustItv(edtChartPeriod->value());
    ckbExtendedLength->setChecked(on(10));
    m_control->extendedLength = on(10);
    for (int i = 0; i < 3; ++i) {
        ckbSession[i]->setChecked(on(11 + i));
        dtpOpen[i]->setEnabled(on(11 + i));
        dtpClose[i]->setEnabled(on(11 + i));
        dtpOpen[i]->setTime(timeOf(a.value(14 + i)));
        dtpClose[i]->setTime(timeOf(a.value(17 + i)));
    }
    ckbTradingDisplayTime->setChecked(on(129));
    cbTDisplayTime->setEnabled(on(129));
    const int shown = a.value(130).toInt();
    cbTDisplayTime->setCurrentIndex(shown >= 0 && shown < cbTDisplayTime->count() ? shown : -1);
    for (const auto& [id, button] : m_colours)
        button->SetValue(a.value(id).toLongLong());
    // A chart saved while showing ticks had the averages chosen.
    const int main = a.value(30).toInt();
    const int chosen = main == 5 ? 1 : main;
    m_mainIndicator->setExclusive(false);
    for (int i = 0; i < 5; ++i)
        rbMainIndicator[i]->setChecked(i == chosen);
    m_mainIndicator->setExclusive(true);
    edtCompareSymbol->setText(a.value(36).toUpper());
    edtCORSymbol->setText(a.value(74).toUpper());
    cbHLCStyle->setCurrentIndex(a.value(37).toInt());
    for (const auto& [id, box] : m_flagBoxes)
        box->setChecked(on(id));
    for (const auto& [id, spin] : m_spins)
        spin->setValue(a.value(id).toInt());
    ckbCandleStyle->setChecked(on(126));
    rbNegative->setEnabled(on(126));
    rbPositive->setEnabled(on(126));
    rbPositive->setChecked(on(128));
    if (!rbPositive->isChecked())
        rbNegative->setChecked(true);
}

QString TVintrel::GetChartConfig() {
    QMap<int, QString> a = m_otherAttrs;
    readPagesInto(a);
    QString text;
    for (const auto& d : kConfigDefaults)
        text += QString::number(d.id) + u'$' + a.value(d.id) + u'$';
    const QString symbol = Loader()->Symbol;
    if (!symbol.isEmpty()) {
        QString lines = m_control->GetUserLineData(symbol);
        // "$" ends a field; a drawing can never carry one into the string.
        lines.remove(u'$');
        text += QStringLiteral("3$") + lines + u'$';
    }
    return text;
}

void TVintrel::SetChartConfig(const QString& text) {
    const QStringList f = text.split(u'$');
    QMap<int, QString> read;
    for (int i = 0; i + 1 < f.size(); i += 2) {
        bool ok = false;
        const int id = f[i].toInt(&ok);
        if (ok)
            read[id] = f[i + 1];
    }
    // Every attribute is applied, an absent one as 0 or empty, as the pages were saved.
    QMap<int, QString> a;
    for (const auto& d : kConfigDefaults)
        a[d.id] = read.value(d.id);
    m_otherAttrs = a;
    writePages(a);
    m_control->SetUserLineData(QString(), read.value(3));
    m_configApplied = false;
}

void TVintrel::ReloadChartConfig() {
    QMap<int, QString> a = m_otherAttrs;
    readPagesInto(a);
    const auto colour = [&a](int id) { return ChartColor(a.value(id).toLongLong()); };
    TChartLoader* loader = Loader();
    TMultiChart& chart = loader->Plotter;
    chart.backColor = colour(20);
    chart.borderColor = colour(21);
    chart.fontColor = colour(23);
    chart.tickLineColor = colour(22);
    chart.lineColor = colour(24);

    rt::TDateTime open = 0, close = 0;
    if (m_symbol.isEmpty())
        GetTradingRange(QStringLiteral("0"), open, true, close);
    else
        GetTradingRange(m_symbol, open, true, close);
    loader->Chart.TimeZoneDisplay = cbTDisplayTime->currentIndex();

    chart.hlcStyle = THLCStyle(std::clamp(a[37].toInt(), 0, 2));
    chart.closeLineColor = colour(41);
    chart.upColor = colour(42);
    chart.downColor = colour(43);
    chart.hollowCandles = a[126].toInt() != 0;
    chart.fillRising = rbNegative->isChecked();
    for (int k = 0; k < 3; ++k)
        chart.functionColors[k] = colour(44 + k);
    int type = mtNone;
    for (int i = 0; i < 5; ++i)
        if (rbMainIndicator[i]->isChecked())
            type = i;
    if (m_chartType == ctTickbyTick)
        type = mtTickByTick;
    chart.mainType = TMainPanelType(type);
    for (int k = 0; k < 3; ++k)
        chart.averages[k] = type == mtMovingAverage ? std::max(0, a[31 + k].toInt()) : 0;
    chart.bollingerLen = a[34].toInt();
    chart.bollingerSD = a[35].toInt();
    chart.sarAF = edtSARAF->value();
    chart.sarMAF = edtSARMAF->value();
    chart.compareName = type == mtCompare ? a[36] : QString();
    m_mainType = type;

    // The checked indicators fill the three panels below the price in a fixed order; the
    // volume is one of them.
    chart.showVolume = false;
    chart.functionPanels.clear();
    for (int flag : kPanelOrder) {
        if (a[flag].toInt() == 0 ||
            int(chart.functionPanels.size()) >= TMultiChart::MaxFunctionPanels)
            continue;
        for (const auto& ind : kIndicators) {
            if (ind.flag != flag)
                continue;
            TFunctionPanelConfig config;
            config.type = ind.type;
            config.functionClass = FuncPanelClass(ind.type);
            QStringList params;
            for (int p : ind.params)
                if (p)
                    params << a[p];
            config.param = params.join(u',');
            int c = 0;
            for (int id : ind.colours)
                if (id)
                    config.colors[c++] = colour(id);
            if (ind.type == ftDMI) {
                config.colors[1] = QColor(0, 255, 0);
                config.colors[2] = QColor(255, 0, 0);
            }
            chart.functionPanels.push_back(config);
        }
    }
    m_configApplied = true;
}

QString TVintrel::GetString() {
    return QStringLiteral("0$%1$1$%2$2$%3$")
               .arg(Loader()->Symbol)
               .arg(cbChartType->currentIndex())
               .arg(cbDateRange->currentIndex()) +
           GetChartConfig();
}

void TVintrel::SetString(const QString& text) {
    const QStringList f = text.split(u'$');
    QString symbol;
    int typeItem = -1, rangeItem = -1;
    for (int i = 0; i + 1 < f.size(); i += 2) {
        if (f[i] == QLatin1String("0"))
            symbol = f[i + 1];
        else if (f[i] == QLatin1String("1"))
            typeItem = f[i + 1].toInt();
        else if (f[i] == QLatin1String("2"))
            rangeItem = f[i + 1].toInt();
    }
    // The pages first: a custom period they hold is chosen before the period item is.
    SetChartConfig(text);
    SetSymbol(symbol);
    if (typeItem >= 0 && typeItem < cbChartType->count()) {
        cbChartType->setCurrentIndex(typeItem);
        cbChartTypeChange(this);
    }
    if (rangeItem >= 0 && rangeItem < cbDateRange->count()) {
        cbDateRange->setCurrentIndex(rangeItem);
        cbDateRangeChange(this);
    }
    if (!cbSymbol->currentText().isEmpty())
        Refresh(false);
}

// ---- layout text ---------------------------------------------------------------------------

QString TVintrel::getFormData() const {
    const int item = cbChartType->currentIndex();
    return QStringLiteral("symbol=%1\nChartType=%2\nDateRange=%3")
        .arg(m_symbol, item >= 0 && item < m_chartTypeKeys.size() ? m_chartTypeKeys[item] : QString())
        .arg(cbDateRange->currentIndex());
}

void TVintrel::setFormData(const QString& text) {
    rt::TStringList pairs;
    pairs.SetCommaText(text);
    const QString symbol = pairs.Values(QStringLiteral("symbol"));
    if (!symbol.isEmpty())
        SetSymbol(symbol);
    const QString type = pairs.Values(QStringLiteral("ChartType"));
    for (int i = 0; !type.isEmpty() && i < m_chartTypeKeys.size(); ++i)
        if (m_chartTypeKeys[i].compare(type, Qt::CaseInsensitive) == 0) {
            cbChartType->setCurrentIndex(i);
            cbChartTypeChange(nullptr);
            bool ok = false;
            const int range = pairs.Values(QStringLiteral("DateRange")).toInt(&ok);
            if (ok && range >= 0 && range < cbDateRange->count()) {
                cbDateRange->setCurrentIndex(range);
                cbDateRangeChange(nullptr);
            }
            break;
        }
    Refresh(false);
}

// ---- buttons -------------------------------------------------------------------------------

void TVintrel::btnEditClick() {
    const bool down = btnEdit->isChecked();
    if (OnEdit)
        OnEdit(this, down);
    if (down) {
        pcMain->setCurrentIndex(1);
        m_configApplied = false;
        if (m_chartType == ctCustomize)
            pcEditChart->setCurrentIndex(0);
        return;
    }
    pcMain->setCurrentIndex(0);
    if (m_chartType == ctCustomize)
        SetCustItv(edtChartPeriod->value());
    ReloadChartConfig();
    Refresh(false);
}

void TVintrel::btnNormalClick(QAbstractButton* sender) {
    static const TInteractionMode modes[] = {imNone,        imCross,      imLineDrawing, imLineDrawing,
                                             imLineCopying, imFibonacci,  imGannAngles,  imLineErasing,
                                             imZoom,        imFibTimeZone};
    const int id = m_tools->id(sender);
    if (id < 0 || id > 9)
        return;
    m_control->SetInteractionMode(modes[id]);
    if (id == 2 || id == 3)
        m_control->straightLine = id == 3;
}

void TVintrel::btnExportClick() {
    rt::SaveDialogRequest request;
    request.defaultExt = QStringLiteral("csv");
    request.filter = QStringLiteral("Export Files(*.csv)|*.csv| All Files|*");
    request.overwritePrompt = true;
    const QString name = rt::PromptSaveFile(request);
    if (!name.isEmpty())
        DoExportData(name);
}

void TVintrel::DoExportData(const QString& fileName) {
    TChartLoader* loader = Loader();
    if (TStockData* data = loader->MainData())
        data->DoExportData(fileName, loader->DateFrom, loader->DateTo,
                           loader->Chart.TimeZoneDisplay, loader->Chart.ServerOffset,
                           loader->Chart.ExchangeOffset);
}

// ---- loader settings -----------------------------------------------------------------------

void TVintrel::SetURL(const QString& url) {
    Loader()->Manager.SetDataURL(url);
}
void TVintrel::SetUrlTimeout(int ms) {
    Loader()->Manager.SetUrlTimeout(ms);
}
void TVintrel::SetProxy(const QString& host) {
    Loader()->Manager.SetProxy(host);
}
void TVintrel::SetProxyPort(const QString& port) {
    Loader()->Manager.SetProxyPort(port.toInt());
}
void TVintrel::SetProxyUser(const QString& user) {
    Loader()->Manager.SetProxyUser(user);
}
void TVintrel::SetProxyPwd(const QString& password) {
    Loader()->Manager.SetProxyPwd(password);
}
void TVintrel::SetSubMgr(TsubMgr* manager) {
    Loader()->Manager.SetSubMgr(manager);
}
TsubMgr* TVintrel::GetSubMgr() const {
    return Loader()->Manager.subMgr;
}
void TVintrel::SetHistDataMgr(zubServiceClient* client) {
    Loader()->Manager.SetHistDataMgr(client);
}
void TVintrel::SetOpenPrcMode(int mode) {
    Loader()->Manager.openPrcMode = mode;
}
void TVintrel::SetUseMinVol(bool on) {
    Loader()->Manager.useMinVol = on;
}
void TVintrel::SetRealTimeDrawing(bool on) {
    Loader()->Manager.realTimeDrawing = on;
}
void TVintrel::SetSeriesMapRule(const QString& rule) {
    m_seriesMapRule = rule;
    Loader()->Manager.seriesMapRule = rule;
}
void TVintrel::SetAHFTMarketList(const QStringList* list) {
    m_ahftMarkets = list;
    Loader()->Manager.SetAHFTMarketList(list);
}
void TVintrel::SetAHFTStartTime(rt::TDateTime time) {
    m_ahftStart = time;
    Loader()->Manager.afterHoursStartTime = time;
}
