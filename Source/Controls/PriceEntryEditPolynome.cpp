#include "PriceEntryEditPolynome.h"

#include "SpreadTable.h"
#include "rtSysUtils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

TPriceEntryEditPolynome::TPriceEntryEditPolynome(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("PriceEntryEditP"));
    m_edit = new QLineEdit(QStringLiteral("0"), this);
    m_edit->setObjectName(QStringLiteral("Edit"));
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_up->setFocusPolicy(Qt::NoFocus);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    m_down->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_edit);
    connect(m_up, &QToolButton::clicked, this, [this] { UpClick(); });
    connect(m_down, &QToolButton::clicked, this, [this] { DownClick(); });
    connect(m_edit, &QLineEdit::textChanged, this, [this] {
        Edit_OnChange_Handler();
        if (OnChange)
            OnChange();
    });
    m_edit->installEventFilter(this);
    resize(100, 24);
    Edit_OnChange_Handler();
}

bool TPriceEntryEditPolynome::isNumeric(const QString& text) {
    for (QChar c : text) {
        if (c == u',')
            continue;
        if (!c.isDigit() && c != u'.' && c != u'-')
            return false;
    }
    return true;
}

double TPriceEntryEditPolynome::Value() const {
    QString kept;
    for (QChar c : m_edit->text())
        if (QStringLiteral("0123456789.-").contains(c))
            kept += c;
    double v = 0;
    if (!rt::TryStrToFloat(kept, v) || !std::isfinite(v))
        return 0;
    return v < 0 && !Negative ? 0 : v;
}

double TPriceEntryEditPolynome::CheckValue(double v) const {
    if (MinValue != MaxValue)
        v = std::clamp(v, MinValue, MaxValue);
    return v;
}

void TPriceEntryEditPolynome::SetValue(double value) {
    m_edit->setText(rt::FormatFloat(QStringLiteral("#,##0.#########"), CheckValue(value)));
}

QString TPriceEntryEditPolynome::PolyValue() const {
    return rt::Trim(m_edit->text()).toUpper();
}

void TPriceEntryEditPolynome::SetPolyValue(const QString& text) {
    const QString t = rt::Trim(text);
    double v = 0;
    if (!t.isEmpty() && isNumeric(t) && rt::TryStrToFloat(t, v) && std::isfinite(v))
        SetValue(v);
    else
        m_edit->setText(t);
    Edit_OnChange_Handler();
}

bool TPriceEntryEditPolynome::isPolyValue() const { return !isNumeric(PolyValue()); }

void TPriceEntryEditPolynome::SetSpread(TSpreadTable* table) {
    // The table always follows the symbol, so a later plain price steps by its ticks.
    m_spread = table;
    Edit_OnChange_Handler();
}

void TPriceEntryEditPolynome::SetReadOnly(bool readOnly) { m_edit->setReadOnly(readOnly); }
bool TPriceEntryEditPolynome::ReadOnly() const { return m_edit->isReadOnly(); }

void TPriceEntryEditPolynome::Edit_OnChange_Handler() {
    const bool arrows = isNumeric(rt::Trim(m_edit->text())) && m_spread;
    m_up->setVisible(arrows);
    m_up->setEnabled(arrows);
    m_down->setVisible(arrows);
    m_down->setEnabled(arrows);
    resizeEvent(nullptr);
}

bool TPriceEntryEditPolynome::IsValidChar(QChar c) const {
    const ushort u = c.unicode();
    if (!EditorEnabled && (u >= 32 || u == 8))
        return false;
    if (u < 32)
        return u != 13;
    return QStringLiteral("()*+-/.").contains(c) || c.isDigit() ||
           (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

void TPriceEntryEditPolynome::AdjustValue(bool up) {
    double x = Value();
    if (m_spread) {
        try {
            x = m_spread->GetNextPrice(up ? 1 : -1, x);
        } catch (const std::exception&) {
            return;
        }
    } else {
        x += up ? Increment : -Increment;
    }
    if (x < 0 && !Negative)
        x = 0;
    SetValue(x);
}

void TPriceEntryEditPolynome::UpClick() {
    m_edit->setFocus();
    if (ReadOnly()) {
        QApplication::beep();
        return;
    }
    AdjustValue(true);
    m_edit->selectAll();
}

void TPriceEntryEditPolynome::DownClick() {
    m_edit->setFocus();
    if (ReadOnly()) {
        QApplication::beep();
        return;
    }
    AdjustValue(false);
    m_edit->selectAll();
}

bool TPriceEntryEditPolynome::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Arrows step a plain price only: a formula is never turned into a number.
            if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && m_spread) {
                if (!isPolyValue())
                    key->key() == Qt::Key_Up ? UpClick() : DownClick();
                return true;
            }
            const QString text = key->text();
            if (text.size() == 1 && !IsValidChar(text[0]))
                return true;
        } else if (event->type() == QEvent::FocusOut) {
            SetPolyValue(PolyValue());
            if (OnExit)
                OnExit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPriceEntryEditPolynome::wheelEvent(QWheelEvent* event) {
    if (!isPolyValue() && event->angleDelta().y() != 0)
        event->angleDelta().y() > 0 ? UpClick() : DownClick();
    event->accept();
}

void TPriceEntryEditPolynome::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    const int bw = m_up->isVisible() ? std::max(12, int(std::lround((w - 3) * 0.25))) : 0;
    m_edit->setGeometry(0, 0, w - bw, h);
    m_up->setGeometry(w - bw, 0, bw, h / 2);
    m_down->setGeometry(w - bw, h / 2, bw, h - h / 2);
}
