/*
 * Keeps a list of price limits by symbol, lets the user edit them in a grid and tests quotes
 * against them. The records sit in a map keyed by the upper-cased symbol, and grid row r shows the
 * entry at position r - 1 of the map's iteration order, so showAlert has to follow an insertion or
 * removal before rows are used again. Construction reads the settings and the alert file. Closing
 * writes both back if the user wants that, then hides the window, so the list goes on answering
 * checks.
 */
#include "AlertForm.h"

#include "AttrObject.h"
#include "ColorScheme.h"
#include "ComponentStream.h"
#include "KX2Dialogs.h"
#include "PriceSource.h"
#include "PropertySetting.h"
#include "TreeCollFiler.h"
#include "multiPriceFormat.h"
#include "rtDialogs.h"
#include "rtIniFile.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubFormat.h"
#include "zubIni.h"
#include "zubLog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

TAlert_Form* Alert_Form = nullptr;

namespace {

// "%.3n" through myFormatfloat: thousands separators, a zero limit blank.
QString limitText(double value) {
    return myFormatfloat(rt::Format(QStringLiteral("%.3n"), {value}), -1, true, false, false);
}

}  // namespace

// The name is built once and then kept, also when CurrentLangID changes later. As long as no
// static item is found the cache stays empty, so the next call tries again.
QString TAlert::getName() {
    if (nameCache.isEmpty()) {
        TPriceSource* source = TPriceSource::last();
        if (!staticItem && source)
            staticItem = source->symbolOfStatic(symbol);
        if (staticItem) {
            nameCache = staticItem->getValue(21).trimmed();
            // The byte field and the code page must be chosen by the same test: raw505 is decoded
            // with 936, raw36 with 950, and a mixed pair would give wrong characters.
            const QByteArray raw = CurrentLangID == 3 ? staticItem->raw505 : staticItem->raw36;
            if (!raw.isEmpty())
                nameCache += u' ' + DeCodeChinese(raw, CurrentLangID == 3 ? 936 : 950);
        }
    }
    return nameCache;
}

// Limits are inclusive, and a limit of 0 or less is off: with high 50 and low 40, a last price of
// 50 gives alHigh, 45 gives alNone and 40 gives alLow. The high limit is tested first and wins if
// both would match. The hit flags are only set here; a price that comes back inside the limits
// doesn't clear them.
TAlertMatch TAlert::fitAlert(const TAttrObject* item) {
    if (nameCache.isEmpty())
        getName();
    const QString text = item ? item->getValue(3).trimmed() : QString();
    double last = 0;
    // A missing or unreadable price has to leave here, since last would still be 0 and match
    // whatever low limit is set.
    if (text.isEmpty() || !rt::TryStrToFloat(text, last))
        return alNone;
    if (high > 0 && high <= last) {
        upHit = true;
        return alHigh;
    }
    if (low > 0 && last <= low) {
        downHit = true;
        return alLow;
    }
    return alNone;
}

TAlert_Form::TAlert_Form(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("Alert_Form"));
    setWindowTitle(QStringLiteral("Pricing Alert List"));
    resize(420, 348);
    AlertGrid = new rt::TStringGrid(this);
    AlertGrid->setObjectName(QStringLiteral("AlertGrid"));
    AlertGrid->setColCount(5);
    AlertGrid->setRowCount(2);
    AlertGrid->setFixedRows(1);
    AlertGrid->setFixedCols(0);
    AlertGrid->setFixedColor(m_labelColor);
    AlertGrid->setDefaultRowHeight(20);
    AlertGrid->setGridLineWidth(0);
    AlertGrid->setScrollBars(true);
    AlertGrid->setEditing(true);
    const int widths[] = {40, 51, 124, 95, 84};
    const char* headers[] = {"Seq", "Symbol", "Name", "Higher Than", "Lower Than"};
    for (int c = 0; c < 5; ++c) {
        AlertGrid->setColWidths(c, widths[c]);
        AlertGrid->setCells(c, 0, QLatin1String(headers[c]));
        AlertGrid->setColEditable(c, c >= 3);  // the limits are edited in place
    }
    AlertGrid->OnAfterEdit = [this](int col, int row) { AlertEdited(col, row); };

    saveCheck = new QCheckBox(QStringLiteral("Save Limits"), this);
    saveCheck->setObjectName(QStringLiteral("saveCheck"));
    saveCheck->setChecked(true);
    Button1 = new QPushButton(QStringLiteral("&Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    deleteButton = new QPushButton(QStringLiteral("&Delete"), this);
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    deleteButton->setToolTip(QStringLiteral("Delete Symbol"));
    Button2 = new QPushButton(QStringLiteral("Clear All"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* options = new QGroupBox(QStringLiteral("Alert Options"), this);
    options->setObjectName(QStringLiteral("gbxAlertOptions"));
    rbtnPrompt = new QRadioButton(QStringLiteral("Prompt a Window"), options);
    rbtnPrompt->setObjectName(QStringLiteral("rbtnPrompt"));
    rbtnChangeColor = new QRadioButton(QStringLiteral("Change color only"), options);
    rbtnChangeColor->setObjectName(QStringLiteral("rbtnChangeColor"));
    auto* optionLayout = new QVBoxLayout(options);
    optionLayout->addWidget(rbtnPrompt);
    optionLayout->addWidget(rbtnChangeColor);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveCheck);
    buttons->addWidget(options);
    buttons->addStretch();
    buttons->addWidget(deleteButton);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AlertGrid, 1);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { close(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { deleteClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // These come last because they use the radio buttons and the grid built above; load also fills
    // the grid through showAlert.
    initConfig();
    load();
}

// Clears the global pointer only if it points to this form, so another form registered there stays
// reachable.
TAlert_Form::~TAlert_Form() {
    if (Alert_Form == this)
        Alert_Form = nullptr;
}

// The pointer belongs to the map and dangles once its entry is deleted or load refills the list.
TAlert* TAlert_Form::alertOf(const QString& symbol) const {
    auto it = alerts.find(symbol.toUpper());
    return it == alerts.end() ? nullptr : it->second.get();
}

// The result is a position in the map's iteration order, not a grid row: add 1 for the header row,
// as editSymbol does.
int TAlert_Form::FindCode(const QString& symbol) const {
    const QString key = symbol.toUpper();
    int i = 0;
    for (auto it = alerts.begin(); it != alerts.end(); ++it, ++i)
        if (it->first == key)
            return i;
    return -1;
}

// This sets the hit flags without any message. A crossing first seen here is no longer new to
// checkRow, which then doesn't announce it.
TAlertMatch TAlert_Form::fitAlert(const TAttrObject* item) {
    TAlert* alert = item ? alertOf(item->getValue(0)) : nullptr;
    return alert ? alert->fitAlert(item) : alNone;
}

TAlertMatch TAlert_Form::checkRow(const QString& symbol, const TAttrObject* item) {
    TAlert* alert = alertOf(symbol);
    if (!alert)
        return alNone;
    // The flags are read before fitAlert can set them, which is how a new crossing is told from an
    // old one. With high 50, a last price of 51 shows the message; at 52 wasUp is already true and
    // nothing is shown.
    const bool wasUp = alert->upHit, wasDown = alert->downHit;
    const TAlertMatch match = alert->fitAlert(item);
    if (match == alNone)
        return alNone;
    if (rbtnPrompt->isChecked()) {
        // The item can't be null here, because fitAlert gives alNone for a null item and the
        // method has already returned.
        const QString last = item->getValue(3);
        if (alert->upHit && !wasUp)
            showMessage(
                rt::Format(zubResourceString(QStringLiteral("uptoFormat")), {symbol, last}));
        else if (alert->downHit && !wasDown)
            showMessage(rt::Format(zubResourceString(QStringLiteral("downtoFormat")),
                                   {symbol, last}));
        // In prompt mode the message takes the place of the colour, so the caller is told there is
        // no match.
        return alNone;
    }
    return rbtnChangeColor->isChecked() ? match : alNone;
}

void TAlert_Form::initConfig() {
    auto ini = zubIniFile();
    const QString mode =
        ini ? ini->ReadString(QStringLiteral("priceAlert"), QStringLiteral("alert"), QString())
            : QString();
    if (mode == QLatin1String("prompt")) {
        rbtnPrompt->setChecked(true);
    } else if (mode == QLatin1String("color")) {
        rbtnChangeColor->setChecked(true);
    } else if (mode.isEmpty()) {
        // With no stored mode neither option is chosen, and checkRow then reports nothing. A
        // stored text other than the two known ones leaves the buttons as they are.
        setLabelColor(rt::clWindow);
        setAlternateColor(rt::clWindow);
        // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity is
        // lifted while both are cleared and then restored.
        rbtnPrompt->setAutoExclusive(false);
        rbtnPrompt->setChecked(false);
        rbtnChangeColor->setChecked(false);
        rbtnPrompt->setAutoExclusive(true);
    }
    AlertGrid->setAlwaysShowEditor(false);
}

void TAlert_Form::saveConfig() {
    const QString mode = rbtnPrompt->isChecked()        ? QStringLiteral("prompt")
                         : rbtnChangeColor->isChecked() ? QStringLiteral("color")
                                                        : QString();
    // With neither button chosen nothing is written, so a mode stored earlier stays in the file.
    if (mode.isEmpty())
        return;
    if (auto ini = zubIniFile())
        ini->WriteString(QStringLiteral("priceAlert"), QStringLiteral("alert"), mode);
}

// Replaces the whole list. A file that can't be opened counts as an empty list and gives true;
// false means that a record could not be read.
bool TAlert_Form::load() {
    alerts.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        showAlert();
        return true;
    }
    bool ok = true;
    while (!file.atEnd()) {
        auto alert = std::make_unique<TAlert>();
        try {
            ReadComponent(&file, alert.get());
        } catch (const rt::Exception& e) {
            // A damaged record ends the file here; what was read before it stays.
            zubLogMsg(QStringLiteral("%1: alert record unreadable: %2").arg(fileName, e.message()),
                      zubLogError);
            ok = false;
            break;
        }
        const QString key = alert->symbol.toUpper();
        // The first record of a symbol wins: "abc" and "ABC" share one key, and the second is
        // freed at the end of the loop pass. Records without a symbol are dropped.
        if (!key.isEmpty() && !alerts.count(key))
            alerts.emplace(key, std::move(alert));
    }
    showAlert();
    return ok;
}

bool TAlert_Form::save() {
    // Written under a temporary name and renamed over the old file, so a failed write never
    // leaves half a file behind.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const auto& [key, alert] : alerts)
        WriteComponent(alert.get(), &file);
    // Only commit puts the new file in place; it gives false, and the old file stays, if a write
    // to the device failed.
    return file.commit();
}

void TAlert_Form::showAlert() {
    // At least one body row stays under the header: 3 alerts give 4 rows, none gives 2. That spare
    // row is why the handlers check the row against the number of alerts.
    AlertGrid->setRowCount(qMax(2, int(alerts.size()) + 1));
    for (int c = 0; c < 5; ++c)
        AlertGrid->clearColumn(c, 1);
    int row = 1;
    for (const auto& [key, alert] : alerts) {
        AlertGrid->setCells(0, row, QString::number(row));
        AlertGrid->setCells(1, row, alert->symbol);
        AlertGrid->setCells(2, row, alert->getName());
        AlertGrid->setCells(3, row, limitText(alert->high));
        AlertGrid->setCells(4, row, limitText(alert->low));
        ++row;
    }
    // The designed widths are the least; a caption or name in a larger font widens its
    // column rather than being cut.
    const int widths[] = {40, 51, 124, 95, 84};
    for (int c = 0; c < 5; ++c)
        AlertGrid->setColWidths(c, qMax(widths[c], AlertGrid->ContentWidth(c)));
    // Stripes are set row by row, so they are applied again after the row count may have changed.
    setAlternateColor(m_alternateColor);
}

void TAlert_Form::editSymbol(const QString& symbol) {
    if (symbol.isEmpty())
        return;
    const QString key = symbol.toUpper();
    // A symbol already listed keeps its entry and its limits.
    if (!alerts.count(key)) {
        auto alert = std::make_unique<TAlert>();
        alert->symbol = symbol;
        alerts.emplace(key, std::move(alert));
    }
    showAlert();
    // Shown first, so the grid has its width when the limit cell becomes current: chosen in
    // a hidden, unsized form it scrolled the symbol and name out of view.
    show();
    raise();
    AlertGrid->setLeftCol(0);
    // The entry is sure to exist by now, so FindCode can't give -1; the entry at position 1 is in
    // row 2. Column 3 is the high limit.
    AlertGrid->SelectCell(3, FindCode(symbol) + 1);
}

void TAlert_Form::AlertEdited(int col, int row) {
    if (row < 1 || row > int(alerts.size()) || (col != 3 && col != 4))
        return;
    TAlert* alert = std::next(alerts.begin(), row - 1)->second.get();
    // The grid shows limits with thousands separators, which must go before parsing: "1,250.5"
    // becomes "1250.5".
    const QString text = AlertGrid->Cells(col, row).trimmed().remove(u',');
    double value = 0;
    // Empty text is accepted and leaves value at 0, which switches the limit off.
    if (!text.isEmpty() && !rt::TryStrToFloat(text, value)) {
        showMessage(QStringLiteral("Invalid alert limit"));
        AlertGrid->setCells(col, row, limitText(col == 3 ? alert->high : alert->low));
        return;
    }
    if (col == 3) {
        alert->high = value;
        // A new limit starts unhit, so checkRow can announce its first crossing.
        alert->upHit = false;
    } else {
        alert->low = value;
        alert->downHit = false;
    }
}

void TAlert_Form::deleteClick() {
    const int row = AlertGrid->Row();
    if (row < 1 || row > int(alerts.size()))
        return;
    // Erasing frees the record and moves the later entries up one position, so the grid is
    // refilled at once.
    alerts.erase(std::next(alerts.begin(), row - 1));
    showAlert();
}

// The symbols stay listed; only their limits go to 0, which fitAlert treats as off and the grid
// shows as blank.
void TAlert_Form::Button2Click() {
    for (auto& [key, alert] : alerts) {
        alert->high = 0;
        alert->low = 0;
    }
    showAlert();
}

// Without the tick only the files stay as they were; the limits in memory still apply while the
// window is hidden.
void TAlert_Form::FormClose() {
    if (saveCheck->isChecked()) {
        save();
        saveConfig();
    }
}

// The Close button gets here too, since close() sends this event.
void TAlert_Form::closeEvent(QCloseEvent* event) {
    FormClose();
    hide();
    event->ignore();  // the list lives on hidden
}

void TAlert_Form::showMessage(const QString& text) {
    rt::DialogRequest request;
    request.text = text;
    request.type = rt::mtInformation;
    request.buttons = rt::mbOK;
    // Non-modal where a user can see it; the dialog entry point answers it elsewhere.
    if (rt::dialogHook() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        rt::ShowDialog(request);
        return;
    }
    std::unique_ptr<QMessageBox> box = rt::CreateMessageDialog(request);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    // The box must outlive this method, so the unique_ptr gives it up and WA_DeleteOnClose frees
    // it when the user closes it.
    box.release()->show();
}

void TAlert_Form::setAlternateColor(rt::TColor c) {
    m_alternateColor = c;
    // Row 0 is the header and is skipped. Odd rows take the grid's own colour and even rows take
    // c.
    for (int r = 1; r < AlertGrid->RowCount(); ++r)
        AlertGrid->setRowColor(r, r % 2 ? AlertGrid->Color() : c);
}

void TAlert_Form::setLabelColor(rt::TColor c) {
    m_labelColor = c;
    AlertGrid->setFixedColor(c);
}

void TAlert_Form::setColorScheme(const QString& name) {
    const std::optional<TColorSchemeSection> scheme = TColorSchemeSection::read(name);
    // An unknown scheme changes nothing, and the previous scheme name is kept.
    if (!scheme)
        return;
    m_colorScheme = name;
    auto colourOf = [&](const char* key, rt::TColor& out) { return scheme->colour(key, out); };
    rt::TColor c = rt::clWindow;
    // A scheme without a label colour falls back to the window colour, whereas a missing
    // background or text colour leaves the grid's current one in place.
    if (!colourOf("coLabelBground", c))
        c = rt::clWindow;
    setLabelColor(c);
    setAlternateColor(c);
    if (colourOf("coBground", c))
        AlertGrid->setColor(c);
    if (colourOf("coFground", c))
        AlertGrid->setFontColor(c);
}
