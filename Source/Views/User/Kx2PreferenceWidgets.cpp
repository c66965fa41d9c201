/*
 * Lets the user pick a font from a family combo, a size list and two style boxes, with a live
 * sample. The rows of the size list match m_sizes by position, and SelectedFont reads the controls
 * through that match. Choose builds the dialog, runs it and hands the font back on acceptance; a
 * runner set through SetRunner takes the place of the modal loop.
 */
#include "Kx2PreferenceWidgets.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>

namespace {

// A function-local static, made on first use and shared by every later Choose call. It starts
// empty, which means the normal modal run.
TSizedFontDialog::Runner& runnerSlot() {
    static TSizedFontDialog::Runner runner;
    return runner;
}

}  // namespace

// --- TSizedFontDialog ---

TSizedFontDialog::TSizedFontDialog(const QFont& font, int minSize, int maxSize, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SizedFontDialog"));
    setWindowTitle(QStringLiteral("Font"));
    auto* grid = new QGridLayout(this);
    cbFamily = new QFontComboBox(this);
    cbFamily->setObjectName(QStringLiteral("cbFamily"));
    lbSize = new QListWidget(this);
    lbSize->setObjectName(QStringLiteral("lbSize"));
    cbBold = new QCheckBox(QStringLiteral("Bold"), this);
    cbBold->setObjectName(QStringLiteral("cbBold"));
    cbItalic = new QCheckBox(QStringLiteral("Italic"), this);
    cbItalic->setObjectName(QStringLiteral("cbItalic"));
    lblSample = new QLabel(QStringLiteral("AaBbYyZz 0123456789"), this);
    lblSample->setObjectName(QStringLiteral("lblSample"));
    lblSample->setMinimumHeight(48);

    // Both bounds must be at least 1 to count as a range; otherwise the standard sizes and the
    // Latin filter apply. A range such as 12 to 8 gives an empty size list.
    m_limited = minSize >= 1 && maxSize >= 1;
    if (m_limited) {
        for (int size = minSize; size <= maxSize; ++size)
            m_sizes << size;
    } else {
        cbFamily->setWritingSystem(QFontDatabase::Latin);
        m_sizes = QFontDatabase::standardSizes();
    }
    for (int size : m_sizes)
        lbSize->addItem(QString::number(size));

    grid->addWidget(new QLabel(QStringLiteral("Font:"), this), 0, 0);
    grid->addWidget(cbFamily, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Size:"), this), 1, 0, Qt::AlignTop);
    grid->addWidget(lbSize, 1, 1);
    grid->addWidget(cbBold, 2, 1);
    grid->addWidget(cbItalic, 3, 1);
    grid->addWidget(lblSample, 4, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 5, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The starting values are set before the signals are connected, so the sample is drawn once,
    // by the call at the end.
    cbFamily->setCurrentFont(font);
    cbBold->setChecked(font.bold());
    cbItalic->setChecked(font.italic());
    if (!SelectSize(font.pointSize()) && !m_sizes.isEmpty()) {
        // A stored size outside the range starts on the nearest allowed one.
        SelectSize(font.pointSize() < m_sizes.first() ? m_sizes.first() : m_sizes.last());
    }
    connect(cbFamily, &QFontComboBox::currentFontChanged, this, [this] { updateSample(); });
    connect(lbSize, &QListWidget::currentRowChanged, this, [this] { updateSample(); });
    connect(cbBold, &QCheckBox::toggled, this, [this] { updateSample(); });
    connect(cbItalic, &QCheckBox::toggled, this, [this] { updateSample(); });
    updateSample();
}

QFont TSizedFontDialog::SelectedFont() const {
    // Starts from the family name alone, so underline and other traits of the font passed in are
    // not carried over.
    QFont font(cbFamily->currentFont().family());
    const int row = lbSize->currentRow();
    // Falls back to 10 points when no size is selected, as with an empty list.
    font.setPointSize(row >= 0 && row < m_sizes.size() ? m_sizes[row] : 10);
    font.setBold(cbBold->isChecked());
    font.setItalic(cbItalic->isChecked());
    return font;
}

bool TSizedFontDialog::SelectSize(int size) {
    const int row = m_sizes.indexOf(size);
    // An unlisted size leaves the selection untouched, and the constructor uses the false result
    // to pick another.
    if (row < 0)
        return false;
    lbSize->setCurrentRow(row);
    return true;
}

void TSizedFontDialog::updateSample() {
    lblSample->setFont(SelectedFont());
}

TSizedFontDialog::Runner TSizedFontDialog::SetRunner(Runner runner) {
    // Returns the old runner so the caller can put it back later; the moved-from slot is
    // overwritten at once.
    Runner previous = std::move(runnerSlot());
    runnerSlot() = std::move(runner);
    return previous;
}

bool TSizedFontDialog::Choose(QWidget* parent, QFont& font, int minSize, int maxSize) {
    TSizedFontDialog dialog(font, minSize, maxSize, parent);
    // A runner gets the finished dialog and may set its controls; its result counts as OK or
    // Cancel.
    const bool ok = runnerSlot() ? runnerSlot()(dialog) : dialog.exec() == QDialog::Accepted;
    // After a cancel the caller's font stays unchanged. The selection is read here because the
    // dialog is destroyed on return.
    if (ok)
        font = dialog.SelectedFont();
    return ok;
}
