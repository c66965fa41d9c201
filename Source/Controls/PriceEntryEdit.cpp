#include "PriceEntryEdit.h"

#include "EntryRefusal.h"
#include "EntrySettings.h"
#include "KX2Dialogs.h"
#include "Kx2EventMgr.h"
#include "SpreadTable.h"
#include "eButton.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubFormat.h"

#include "rtClock.h"
#include "rtDialogs.h"
#include "rtSysUtils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace {

const QString kNumberMask = QStringLiteral("#,##0.#########");

bool readInt(const QString& text, int& value) {
    return rt::TryStrToInt(text.trimmed(), value);
}

bool readsAsNumber(const QString& text) {
    double value = 0;
    return rt::TryStrToFloat(text, value);
}

TsubItem* staticItem(const QString& symbol) {
    if (symbol.isEmpty() || !TsubMgr::last())
        return nullptr;
    return TsubMgr::last()->SymbolOfStatic(symbol, true);
}

// The price multiplier of the symbol (attribute 1504); 0 when none applies.
double multiplierOf(const QString& symbol, bool& haveManager) {
    haveManager = !symbol.isEmpty() && TsubMgr::last();
    TsubItem* item = staticItem(symbol);
    if (!item)
        return 0;
    const QString text = item->getValue(1504);
    if (text.trimmed().isEmpty())
        return 0;
    return rt::StrToFloatDef(text.trimmed(), 0);
}

}  // namespace

// --- bond texts ---

namespace BondPriceText {

double genBondValueByStr(const QString& text, int denominator) {
    QString s = text;
    s.remove(u',');
    s = s.trimmed();
    if (BondPriceStyle == 1) {
        if (!s.contains(u' '))
            return rt::StrToFloatDef(s, 0);
        double sign = 1;
        if (s.startsWith(u'-')) {
            s.remove(0, 1);
            sign = -1;
        }
        const int blank = s.indexOf(u' ');
        int whole = 0;
        const QString rest = s.mid(blank).trimmed();
        if (!readInt(s.left(blank), whole) || !rest.contains(u'/'))
            return 0;
        int n = 0, m = 0;
        if (!readInt(rest.section(u'/', 0, 0), n) || !readInt(rest.section(u'/', 1), m) || n <= 0 ||
            m <= 0)
            return 0;
        return sign * (whole + double(n) / m);
    }
    double sign = 1;
    if (s.startsWith(u'-')) {
        s.remove(0, 1);
        sign = -1;
    }
    const int dash = s.indexOf(u'-');
    if (dash < 0)
        return sign * rt::StrToFloatDef(s, 0);
    int whole = 0;
    if (!readInt(s.left(dash), whole))
        whole = 0;
    const QString rest = s.mid(dash + 1).trimmed();
    const int blank = rest.indexOf(u' ');
    const double ticks = rt::StrToFloatDef(blank < 0 ? rest : rest.left(blank), 0);
    double fraction = 0;
    if (blank >= 0) {
        const QString part = rest.mid(blank).trimmed();
        int n = 0, m = 0;
        if (readInt(part.section(u'/', 1), m) && m != 0 && readInt(part.section(u'/', 0, 0), n))
            fraction = double(n) / m;
    }
    if (denominator == 0)
        return 0;
    return sign * ((ticks + fraction) / denominator + whole);
}

QString BondFormatFloat(int denominator, double value) {
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    value = std::fabs(value);
    const double whole = std::floor(value);
    const double t = denominator * (value - whole);
    // A hair of tolerance: 99.515625 * 32 must give 16.5, not 16.4999999.
    const double ticks = std::floor(t + 1e-9);
    const int h = int(std::floor((t - ticks) * 100 + 1e-7));
    QString suffix;
    if (h == 25)
        suffix = QStringLiteral("1/4");
    else if (h == 50)
        suffix = QStringLiteral("1/2");
    else if (h == 75)
        suffix = QStringLiteral("3/4");
    return sign + QString::number(qint64(whole)) + u'-' + QString::number(qint64(ticks)) + u' ' +
           suffix;
}

bool isBondValueValid(const QString& text) {
    QString s = text;
    s.remove(u',');
    s = s.trimmed();
    if (s.isEmpty() || readsAsNumber(s))
        return true;
    int value = 0;
    if (BondPriceStyle == 1) {
        const int blank = s.indexOf(u' ');
        if (blank < 0 || !readInt(s.left(blank), value))
            return false;
        const QString rest = s.mid(blank).trimmed();
        if (!rest.contains(u'/'))
            return false;
        int n = 0, m = 0;
        return readInt(rest.section(u'/', 0, 0), n) && readInt(rest.section(u'/', 1), m) &&
               n >= 1 && m >= 1;
    }
    if (s.startsWith(u'-'))
        s.remove(0, 1);
    const int dash = s.indexOf(u'-');
    if (dash < 0 || !readInt(s.left(dash), value) || value < 0)
        return false;
    const QString rest = s.mid(dash + 1).trimmed();
    if (readInt(rest, value))
        return value >= 0;
    const int blank = rest.indexOf(u' ');
    if (blank < 0)
        return false;
    int ticks = 0, n = 0, m = 0;
    const QString fraction = rest.mid(blank).trimmed();
    return readInt(rest.left(blank), ticks) && ticks >= 0 && fraction.count(u'/') == 1 &&
           readInt(fraction.section(u'/', 0, 0), n) && n >= 0 &&
           readInt(fraction.section(u'/', 1), m) && m >= 0;
}

}  // namespace BondPriceText

// --- value rules ---

double TPriceEntryRules::GetValueWithoutWarn() const {
    const QString current = text ? text() : QString();
    if (bondActive()) {
        if (!BondPriceText::isBondValueValid(current))
            return 0;
        return BondPriceText::genBondValueByStr(current, Denominator);
    }
    // Read at every order a ticket builds: the kept characters are picked without a search
    // of the set and written into a text made at its size.
    QString kept(current.size(), Qt::Uninitialized);
    QChar* out = kept.data();
    for (QChar c : current) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || u == u'.' || u == u'-')
            *out++ = c;
    }
    kept.truncate(out - kept.constData());
    double value = rt::StrToFloatDef(kept, 0);
    if (value < 0 && !Negative)
        value = 0;
    bool manager = false;
    const double multiplier = multiplierOf(Symbol, manager);
    if (std::fabs(multiplier) > 1e-6)
        value /= multiplier;
    return value;
}

double TPriceEntryRules::GetValue() {
    return ValidateValue(GetValueWithoutWarn());
}

double TPriceEntryRules::ValidateValue(double value) {
    if (!NeedToCheckProdType)
        return value;
    TsubItem* item = staticItem(Symbol);
    int productType = 0;
    if (item && item->state != 0 && readInt(item->getValue(22), productType))
        return productType == 1 && value < 0 ? 0 : value;
    if (value >= 0)
        return value;
    const QString current = text ? text() : QString();
    if (m_asking)
        return value;
    if (current == m_answeredText && !m_answeredText.isEmpty())
        return m_answerReset ? 0 : value;
    if (stopRepeat)
        stopRepeat();
    m_asking = true;
    const int answer = KX2MessageDlg(QStringLiteral("Negative value found, reset to ZERO?"),
                                     rt::mtWarning, rt::mbYesNo, 0);
    m_asking = false;
    m_answeredText = current;
    m_answerReset = answer == rt::mrYes;
    return m_answerReset ? 0 : value;
}

double TPriceEntryRules::CheckValue(double value) const {
    if (MinValue == MaxValue)
        return value;
    if (value < MinValue)
        return MinValue;
    if (value > MaxValue)
        return MaxValue;
    return value;
}

void TPriceEntryRules::SetValue(double value) {
    if (!setText)
        return;
    if (isBondFormatPrice && ((Denominator != 0 && Denominator != -1) || BondPriceStyle == 1)) {
        if (!BondPriceText::isBondValueValid(text ? text() : QString())) {
            rt::DialogRequest request;
            request.caption = QStringLiteral("System Alert");
            request.text = QStringLiteral("Input price value invalid!");
            request.type = rt::mtError;
            request.buttons = rt::mbOK;
            rt::ShowDialog(request);
            if (onInvalidBond)
                onInvalidBond();
            return;
        }
        if (!Symbol.isEmpty() && TsubMgr::last() && BondPriceStyle == 1)
            setText(DisplayFormat(Symbol, value, -1, false, false, false, Denominator).trimmed());
        else
            setText(BondPriceText::BondFormatFloat(Denominator, value));
        return;
    }
    bool manager = false;
    const double multiplier = multiplierOf(Symbol, manager);
    if (manager && multiplier != 0)
        setText(rt::FormatFloat(kNumberMask, CheckValue(value) * multiplier));
    else
        setText(rt::FormatFloat(kNumberMask, CheckValue(value)));
}

void TPriceEntryRules::AdjustValue(int key) {
    if (key != 38 && key != 40)
        return;
    const int direction = key == 38 ? 1 : -1;
    double v = GetValueWithoutWarn();
    auto moved = [&](double price, int ticks) {
        try {
            return Spread->GetNextPrice(ticks, price);
        } catch (const std::exception&) {
            return price;
        }
    };
    if (!Spread) {
        v += direction * Increment;
    } else if (BaseValue == 0) {
        v = moved(v, direction);
    } else if (DirectAdd) {
        v = moved(BaseValue + v, direction) - BaseValue;
    } else {
        // The offset lies below the base: a larger offset is a lower price.
        v = BaseValue - moved(BaseValue - v, -direction);
    }
    // Rounding noise of the subtraction must not show as a tail of nines.
    v = std::round(v * 1e9) / 1e9;
    if (v < 0 && !Negative)
        v = 0;
    v = ValidateValue(v);
    SetValue(v);
}

void TPriceEntryRules::Reformat(bool autoFill) {
    if (autoFill || !(text ? text() : QString()).trimmed().isEmpty())
        SetValue(CheckValue(GetValue()));
}

// --- input shared by both edits ---

namespace PriceEntryInput {

bool IsValidChar(QChar ch, bool editorEnabled) {
    bool ok = ch == u' ' || ch == u'-' || ch == u'/' || ch.isDigit() || ch == u'.' ||
              (ch.unicode() < 32 && ch.unicode() != 13);
    if (ok && !editorEnabled && (ch.unicode() > 32 || ch.unicode() == 8 || ch == u'.'))
        ok = false;
    return ok;
}

int StepKey(const QKeyEvent* event, bool spreadButtonVisible, bool haveTable) {
    const int key = event->key();
    if ((key != Qt::Key_Up && key != Qt::Key_Down) || (spreadButtonVisible && !haveTable))
        return 0;
    return key == Qt::Key_Up ? 38 : 40;
}

bool Refuses(const QKeyEvent* event, bool editorEnabled, bool readOnly) {
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut))
        return !editorEnabled || readOnly;
    if (event->key() == Qt::Key_Backspace)
        return !editorEnabled;
    const QString typed = event->text();
    if (typed.isEmpty() || (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return false;
    const QChar ch = typed.at(0);
    return ch.unicode() == 10 || !IsValidChar(ch, editorEnabled);
}

void SignRefusedKey(QWidget* field, const QKeyEvent* event, bool editorEnabled, bool readOnly) {
    const QString typed = event->text();
    if (!editorEnabled || readOnly || typed.isEmpty() || typed.at(0).unicode() < 32 ||
        (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return;
    EntryRefusal::RefuseKey(field, EntryRefusal::Kind::Price, typed.at(0));
}

void Spin(TPriceEntryRules& rules, QLineEdit* edit, bool up, QObject* sender,
          const std::function<void(QObject*)>& onButtonClick) {
    if (edit->isReadOnly())
        QApplication::beep();
    else
        rules.AdjustValue(up ? 38 : 40);
    if (onButtonClick)
        onButtonClick(sender);
    edit->setFocus();
    edit->selectAll();
}

}  // namespace PriceEntryInput

TPriceEntryRepeat::~TPriceEntryRepeat() {
    Stop();
}

void TPriceEntryRepeat::Update(std::function<void()> tick) {
    m_mouseWheel = EntrySettings::clientAppOn(QStringLiteral("EnableMouseWheel"));
    EntrySettings::updateRepeatTimer(m_timer, QStringLiteral("PrcEdtAutoInc"),
                                     QStringLiteral("PrcEdtAutoIncInterval"), std::move(tick));
    m_direction = 0;
}

void TPriceEntryRepeat::Hold(int direction) {
    if (direction == 0) {
        Stop();
        return;
    }
    if (!m_timer)
        return;
    m_direction = direction;
    m_timer->start();
}

void TPriceEntryRepeat::Stop() {
    if (m_timer)
        m_timer->stop();
    m_direction = 0;
}

// --- what both edits share ---

TPriceEntryParts::~TPriceEntryParts() {
    m_repeat.Stop();
    m_rules.Spread = nullptr;
}

void TPriceEntryParts::createButtons(QWidget* owner, std::function<void(bool up)> step) {
    m_up = EntrySettings::spinButton(owner, 1, "FUpButton");
    m_down = EntrySettings::spinButton(owner, 2, "FDownButton");
    EntrySettings::wireSpinButtons(owner, m_up, m_down, std::move(step),
                                   [this](int direction) { m_repeat.Hold(direction); });
    m_rules.stopRepeat = [this] { m_repeat.Stop(); };
}

bool TPriceEntryParts::wheelSteps(QWheelEvent* event) {
    if (!m_repeat.MouseWheel())
        return false;
    const int delta = event->angleDelta().y();
    if (delta > 0)
        UpClick();
    else if (delta < 0)
        DownClick();
    event->accept();
    return true;
}

void TPriceEntryParts::SetSpread(TSpreadTable* table) {
    m_rules.Spread = table;
    if (SpreadButtonVisible)
        SetButtonVisible(table != nullptr);
}

void TPriceEntryParts::SetButtonVisible(bool show) {
    m_buttonVisible = show;
    m_up->setVisible(show);
    m_down->setVisible(show);
    buttonsChanged();
}

namespace {

bool change(rt::TColor& slot, rt::TColor value) {
    if (slot == value)
        return false;
    slot = value;
    return true;
}

}  // namespace

void TPriceEntryParts::SetBorderColor(rt::TColor colour) {
    if (change(m_borderColor, colour)) {
        recolourButtons();
        coloursChanged();
    }
}

void TPriceEntryParts::SetButtonColor(rt::TColor colour) {
    if (change(m_buttonColor, colour)) {
        recolourButtons();
        coloursChanged();
    }
}

void TPriceEntryParts::SetArrowColor(rt::TColor colour) {
    if (change(m_arrowColor, colour)) {
        recolourButtons();
        coloursChanged();
    }
}

void TPriceEntryParts::takeSchemeColours() {
    const Fennick::TeColorManager& table = *Fennick::TeColorManager::GetInstance();
    m_borderColor = table.coBorderColor;
    m_arrowColor = table.coArrowColor;
    m_buttonColor = table.coEmbeddedBtnBackColor;
    recolourButtons();
    coloursChanged();
}

void TPriceEntryParts::recolourButtons() {
    EntrySettings::colourSpinButtons(m_up, m_down, m_buttonColor, m_arrowColor);
}

// --- the edit ---

TPriceEntryEdit::TPriceEntryEdit(QWidget* owner)
    : QLineEdit(owner),
      m_colourRegistration(this, [this](void* d, void* c) { UpdateColor(d, c); }) {
    setFrame(false);
    m_rules.text = [this] { return text(); };
    m_rules.setText = [this](const QString& t) { setText(t); };
    m_rules.onInvalidBond = [this] {
        if (isEnabled() && isVisible())
            setFocus();
    };
    createButtons(this, [this](bool up) { up ? UpClick() : DownClick(); });
    setText(QStringLiteral("0"));
    EntryRefusal::Guard(this, EntryRefusal::Kind::Price);
    EntrySettings::raiseToMinimumHeight(this);
    EntrySettings::setBackground(this, EntrySettings::entryColour(false));
    UpdateColor();
    UpdatePriceEditor();
    m_prefHandle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::ORDERENTRYPREF, [this](TObjectRef, TObjectRef) { UpdatePriceEditor(); }, this);
    // The buttons follow the tick table, and there is none yet.
    SetSpread(nullptr);
}

TPriceEntryEdit::~TPriceEntryEdit() = default;

void TPriceEntryEdit::UpdateColor(void*, void*) {
    const Fennick::TeColorManager& table = *Fennick::TeColorManager::GetInstance();
    EntrySettings::setTextColour(this, table.DataColor);
    EntrySettings::setBackground(this, table.EntryBackColor);
    takeSchemeColours();
}

void TPriceEntryEdit::UpdatePriceEditor() {
    m_repeat.Update([this] { repeatTick(); });
}

void TPriceEntryEdit::repeatTick() {
    if (!m_rules.Spread)
        return;
    if (m_repeat.Direction() == 1)
        UpClick();
    else if (m_repeat.Direction() == 2)
        DownClick();
}

void TPriceEntryEdit::UpClick() {
    PriceEntryInput::Spin(m_rules, this, true, this, OnButtonClick);
}

void TPriceEntryEdit::DownClick() {
    PriceEntryInput::Spin(m_rules, this, false, this, OnButtonClick);
}

void TPriceEntryEdit::keyPressEvent(QKeyEvent* event) {
    if (const int step = PriceEntryInput::StepKey(event, SpreadButtonVisible, m_rules.Spread)) {
        step == 38 ? UpClick() : DownClick();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        event->accept();
        return;
    }
    // A refused key goes on to the window, as an unhandled one would.
    if (PriceEntryInput::Refuses(event, EditorEnabled, isReadOnly())) {
        PriceEntryInput::SignRefusedKey(this, event, EditorEnabled, isReadOnly());
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TPriceEntryEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
        selectAll();
}

void TPriceEntryEdit::wheelEvent(QWheelEvent* event) {
    if (!wheelSteps(event))
        QLineEdit::wheelEvent(event);
}

void TPriceEntryEdit::focusInEvent(QFocusEvent* event) {
    EntrySettings::setBackground(this, EntrySettings::entryColour(true));
    QLineEdit::focusInEvent(event);
    selectAll();
}

void TPriceEntryEdit::focusOutEvent(QFocusEvent* event) {
    EntrySettings::setBackground(this, EntrySettings::entryColour(false));
    m_rules.Reformat(AutoFillNullToZero);
    QLineEdit::focusOutEvent(event);
}

void TPriceEntryEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    EntrySettings::raiseToMinimumHeight(this);
    layoutButtons();
}

void TPriceEntryEdit::layoutButtons() {
    const QRect client = rect();
    const int h = qMax(1, (client.height() - 3) / 2);
    const int w = m_up->width();
    m_up->setGeometry(client.right() - w, 1, w, h);
    m_down->setGeometry(client.right() - w, client.bottom() - h, w, h);
    setTextMargins(3, 0, m_buttonVisible ? w + 2 : 2, 0);
}

void TPriceEntryEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setPen(rt::toQColor(m_borderColor));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
