#pragma once

#include "ColorBtn.h"
#include "rtColor.h"

#include <QDialog>
#include <QFont>
#include <QList>
#include <QToolButton>

#include <functional>

class QCheckBox;
class QFontComboBox;
class QListWidget;
class QLabel;

// The font dialog of the preference pages: family, style and size, with the sizes limited to
// the scheme's range when it has one. Qt's own font dialog cannot hold the sizes to a range,
// and the fonts here carry no effects (colour, underline, strike-out).
class TSizedFontDialog : public QDialog {
    Q_OBJECT
public:
    // Sizes from minSize to maxSize when both are 1 or more; otherwise the usual sizes and
    // only fonts of the Latin writing system.
    TSizedFontDialog(const QFont& font, int minSize, int maxSize, QWidget* parent = nullptr);

    QList<int> OfferedSizes() const { return m_sizes; }
    bool SizesLimited() const { return m_limited; }
    QFont SelectedFont() const;
    // Selects a size when it is offered; false otherwise.
    bool SelectSize(int size);

    // How the dialog is run: exec, or a test that works the dialog and answers.
    using Runner = std::function<bool(TSizedFontDialog& dialog)>;
    static Runner SetRunner(Runner runner);
    // Shows the dialog and, when confirmed, puts the chosen font into font.
    static bool Choose(QWidget* parent, QFont& font, int minSize, int maxSize);

    QFontComboBox* cbFamily = nullptr;
    QListWidget* lbSize = nullptr;
    QCheckBox* cbBold = nullptr;
    QCheckBox* cbItalic = nullptr;
    QLabel* lblSample = nullptr;

private:
    void updateSample();
    QList<int> m_sizes;
    bool m_limited = false;
};
