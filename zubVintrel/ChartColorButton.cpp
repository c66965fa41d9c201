#include "ChartColorButton.h"

#include "ChartConst.h"
#include "rtDialogs.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

TChartColorButton::TChartColorButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    SetValue(0);
    connect(this, &QPushButton::clicked, this, [this] { Choose(); });
}

void TChartColorButton::SetValue(qint64 value) {
    m_value = value;
    QPixmap swatch(14, 14);
    swatch.fill(ChartColor(value));
    setIcon(QIcon(swatch));
}

void TChartColorButton::Choose() {
    rt::ColorDialogRequest request;
    request.parent = this;
    // The caption as shown, so the dialog speaks the page's language.
    request.title = text();
    const QColor now = ChartColor(m_value);
    request.color = qint32(now.red() | (now.green() << 8) | (now.blue() << 16));
    if (rt::PromptColor(request))
        SetValue(request.color);
}
