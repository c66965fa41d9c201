/*
 * Puts five quantity spin boxes into the order box it derives from and ties the OK button to their
 * sum. The constructor fills the rows; a later change goes to rowChanged, which marks that one
 * row, and on to UpdateTotal, which tests the sum against the lot size. SplitQtys reads the rows
 * back in order for the caller.
 */
#include "SplitQtyZUBDlgbox.h"

#include "rtLanguageModule.h"

#include "rtSysUtils.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

TSplitQtyZUBDlgbox::TSplitQtyZUBDlgbox(const QList<qint64>& rows, qint64 totalQty, qint64 lotSize,
                                       QWidget* parent)
    : TZUBDlgbox(parent), m_total(totalQty), m_lot(lotSize) {
    setObjectName(QStringLiteral("SplitQtyZUBDlgbox"));
    setWindowTitle(QStringLiteral("Split Order Message"));
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlSplitQtyByPerc"));
    auto* grid = new QGridLayout(panel);
    for (int k = 0; k < 5; ++k) {
        auto* edit = new QSpinBox(panel);
        edit->setObjectName(QStringLiteral("qtyEdt%1SplitQty").arg(k + 1));
        edit->setRange(0, std::numeric_limits<int>::max());
        edit->setGroupSeparatorShown(true);
        // The spin box holds an int while quantities are 64-bit, so a larger one is capped instead
        // of wrapping in the cast. value(k) gives 0 for a row the list lacks.
        edit->setValue(int(std::min<qint64>(rows.value(k), std::numeric_limits<int>::max())));
        auto* marker = new QLabel(QStringLiteral("*"), panel);
        marker->setObjectName(QStringLiteral("lab%1SplitQty").arg(k + 1));
        marker->setStyleSheet(QStringLiteral("color: #ff0000; font-size: 15pt;"));
        marker->hide();
        grid->addWidget(edit, k, 0);
        grid->addWidget(marker, k, 1);
        qtyEdits << edit;
        markers << marker;
        connect(edit, &QSpinBox::valueChanged, this, [this, k] { rowChanged(k); });
    }
    labTotal = new QLabel(QStringLiteral("Total:"), panel);
    labTotal->setObjectName(QStringLiteral("labTotal"));
    labTotalQty = new QLabel(panel);
    labTotalQty->setObjectName(QStringLiteral("labTotalQty"));
    grid->addWidget(labTotal, 5, 0);
    grid->addWidget(labTotalQty, 6, 0, 1, 2);
    // Above the password and buttons, below the message.
    static_cast<QVBoxLayout*>(layout())->insertWidget(2, panel);
    m_running = 0;
    for (QSpinBox* e : qtyEdits)
        m_running += e->value();
    labTotalQty->setText(rt::FormatFloat(QStringLiteral("#,###"), double(m_running)));
    pnlPopUpWarn->hide();
}

void TSplitQtyZUBDlgbox::rowChanged(int row) {
    const qint64 value = qtyEdits.at(row)->value();
    // With a lot of 100, 250 shows the marker (remainder 50) and 300 hides it. A row of 0 is
    // marked too. The m_lot > 0 test also prevents a division by zero.
    markers.at(row)->setVisible(value == 0 || (m_lot > 0 && value % m_lot != 0));
    UpdateTotal();
}

void TSplitQtyZUBDlgbox::UpdateTotal() {
    // OK goes off first and comes back on at the end, so the early return for an odd lot leaves it
    // disabled.
    But_OK->setEnabled(false);
    // The sum is 64-bit because five rows near the int maximum would overflow an int.
    m_running = 0;
    for (QSpinBox* e : qtyEdits)
        m_running += e->value();
    QString text = rt::FormatFloat(QStringLiteral("#,###"), double(m_running));
    if (m_lot > 0 && m_running % m_lot != 0) {
        labTotalQty->setText(text + QStringLiteral("    ") +
                             rt::moduleText(QStringLiteral("*Warning! Input qty is odd lot order.")));
        labTotalQty->setStyleSheet(QStringLiteral("color: #ff0000;"));
        return;
    }
    labTotalQty->setText(text);
    labTotalQty->setStyleSheet(QStringLiteral("color: #000000;"));
    But_OK->setEnabled(true);
}

QList<qint64> TSplitQtyZUBDlgbox::SplitQtys() const {
    QList<qint64> out;
    for (QSpinBox* e : qtyEdits)
        out << e->value();
    return out;
}

void TSplitQtyZUBDlgbox::But_OKClick() {
    TZUBDlgbox::But_OKClick();
}
