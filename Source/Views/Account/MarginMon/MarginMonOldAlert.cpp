// The margin monitor's older alert inputs: a margin call amount, a usage ratio, the negative
// trading limit and a usage alert, each a box with its caption and (but the negative limit)
// an edit. The panel stays hidden and disabled on the form and no filter reads the values:
// applying one only keeps its text and shows the rows again.
#include "Kx2MarginMonFrm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

QWidget* TKx2MarginMonFrm::buildOldAlertInputs(QWidget* parent) {
    pOldAlertInput = new QWidget(parent);
    pOldAlertInput->setObjectName(QStringLiteral("pOldAlertInput"));
    auto* row = new QHBoxLayout(pOldAlertInput);
    row->setContentsMargins(0, 0, 0, 0);
    // The edits take only digits, "-" and "." (and the editing keys).
    auto* numbers = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-.0-9]*")),
                                                    pOldAlertInput);
    const auto input = [&](QCheckBox*& box, const char* boxName, const char* labelName,
                           const char* caption, QLineEdit** edit, const char* editName) {
        box = new QCheckBox(pOldAlertInput);
        box->setObjectName(QString::fromLatin1(boxName));
        row->addWidget(box);
        auto* label = new QLabel(QString::fromLatin1(caption), pOldAlertInput);
        label->setObjectName(QString::fromLatin1(labelName));
        label->installEventFilter(this);
        m_oldAlertLabels.insert(label, box);
        row->addWidget(label);
        if (edit) {
            *edit = new QLineEdit(pOldAlertInput);
            (*edit)->setObjectName(QString::fromLatin1(editName));
            (*edit)->setValidator(numbers);
            (*edit)->setFixedWidth(80);
            row->addWidget(*edit);
        }
    };
    input(cMarginAmt, "cMarginAmt", "lbMarginAmt", "Margin Call Amount", &eMarginCallAmt,
          "eMarginCallAmt");
    input(cMarginRatio, "cMarginRatio", "lbMarginRatio", "Margin Usage Ratio(%)", &eMarginRatio,
          "eMarginRatio");
    input(cMarginAlert, "cMarginAlert", "lbMarginAlert", "Margin Usage Alert(%)", &eMarginAlert,
          "eMarginAlert");
    input(cNegativelimit, "cNegativelimit", "lbNegativelimit", "Negative Available Trading Limit",
          nullptr, nullptr);
    input(cSoundAlert, "cSoundAlert", "lbSoundAlert", "Negative Margin Call Sound Alert", nullptr,
          nullptr);
    row->addStretch(1);

    const struct {
        QCheckBox* box;
        QLineEdit* edit;
        QString* last;
    } applied[] = {{cMarginAmt, eMarginCallAmt, &FMarginCallAmountText},
                   {cMarginRatio, eMarginRatio, &FMarginRatioText},
                   {cMarginAlert, eMarginAlert, &FMarginAlertText},
                   {cNegativelimit, nullptr, nullptr}};
    for (const auto& a : applied) {
        connect(a.box, &QCheckBox::clicked, this, [this, a] {
            QString none;
            applyOldAlertInput(a.box, a.edit, a.last ? *a.last : none, false);
        });
        if (a.edit)
            connect(a.edit, &QLineEdit::editingFinished, this, [this, a] {
                if (a.box->isChecked())
                    applyOldAlertInput(a.box, a.edit, *a.last, true);
            });
    }
    pOldAlertInput->hide();
    pOldAlertInput->setEnabled(false);
    return pOldAlertInput;
}

void TKx2MarginMonFrm::applyOldAlertInput(QCheckBox* box, QLineEdit* edit, QString& last,
                                          bool onlyWhenChanged) {
    if (m_closing)
        return;
    const QString text = edit ? edit->text().trimmed() : QString();
    if (onlyWhenChanged && text.compare(last, Qt::CaseInsensitive) == 0)
        return;
    last = text;
    if (box == cMarginAlert) {
        // The usage column's cells are written again as they stand.
        MarginCallGrid->update();
        return;
    }
    Reload(true);
}
