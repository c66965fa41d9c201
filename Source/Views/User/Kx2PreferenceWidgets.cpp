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

TColorBtn::Picker& pickerSlot() {
    static TColorBtn::Picker picker;
    return picker;
}

TSizedFontDialog::Runner& runnerSlot() {
    static TSizedFontDialog::Runner runner;
    return runner;
}

}  // namespace

// --- TColorBtn ---

TColorBtn::TColorBtn(QWidget* parent) : QToolButton(parent) {
    setFixedSize(44, 18);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QToolButton::clicked, this, &TColorBtn::pick);
}

void TColorBtn::SetCurrentColor(rt::TColor color) {
    if (m_color == color)
        return;
    m_color = color;
    update();
}

TColorBtn::Picker TColorBtn::SetPicker(Picker picker) {
    Picker previous = std::move(pickerSlot());
    pickerSlot() = std::move(picker);
    return previous;
}

void TColorBtn::pick() {
    rt::TColor chosen = m_color;
    bool ok = false;
    if (pickerSlot()) {
        ok = pickerSlot()(this, chosen);
    } else {
        const QColor colour = QColorDialog::getColor(rt::toQColor(m_color), this);
        ok = colour.isValid();
        if (ok)
            chosen = rt::fromQColor(colour);
    }
    if (ok)
        SetCurrentColor(chosen);
}

void TColorBtn::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    QPainter painter(this);
    const QRect swatch = rect().adjusted(4, 4, -4, -4);
    painter.fillRect(swatch, rt::toQColor(m_color));
    painter.setPen(hasFocus() ? palette().highlight().color() : palette().dark().color());
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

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
    QFont font(cbFamily->currentFont().family());
    const int row = lbSize->currentRow();
    font.setPointSize(row >= 0 && row < m_sizes.size() ? m_sizes[row] : 10);
    font.setBold(cbBold->isChecked());
    font.setItalic(cbItalic->isChecked());
    return font;
}

void TSizedFontDialog::SelectFamily(const QString& family) {
    cbFamily->setCurrentFont(QFont(family));
}

bool TSizedFontDialog::SelectSize(int size) {
    const int row = m_sizes.indexOf(size);
    if (row < 0)
        return false;
    lbSize->setCurrentRow(row);
    return true;
}

void TSizedFontDialog::SetBold(bool on) {
    cbBold->setChecked(on);
}

void TSizedFontDialog::updateSample() {
    lblSample->setFont(SelectedFont());
}

TSizedFontDialog::Runner TSizedFontDialog::SetRunner(Runner runner) {
    Runner previous = std::move(runnerSlot());
    runnerSlot() = std::move(runner);
    return previous;
}

bool TSizedFontDialog::Choose(QWidget* parent, QFont& font, int minSize, int maxSize) {
    TSizedFontDialog dialog(font, minSize, maxSize, parent);
    const bool ok = runnerSlot() ? runnerSlot()(dialog) : dialog.exec() == QDialog::Accepted;
    if (ok)
        font = dialog.SelectedFont();
    return ok;
}
