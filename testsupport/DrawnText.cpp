#include "DrawnText.h"

#include <cmath>

#include <QHash>
#include <QImage>
#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QTextLayout>

namespace kx2test {

bool everyGlyphDrawn(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 index : run.glyphIndexes())
            if (index == 0)
                return false;
    return true;
}

QString shownText(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* box = qobject_cast<const QComboBox*>(w))
        return box->currentText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->echoMode() == QLineEdit::Normal ? edit->text() : QString();
    return QString();
}

namespace {

// The width a control leaves for its caption, as its style lays the caption out.
int captionRoom(const QWidget* w) {
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    if (!button)
        return w->contentsRect().width();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(w))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(w))
        element = QStyle::SE_RadioButtonContents;
    return button->style()->subElementRect(element, &option, button).width();
}

}  // namespace

QStringList captionFaults(const QWidget* root, bool english, const QSet<QString>& codes,
                          const QSet<const QWidget*>& skip) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList faults;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || skip.contains(w) ||
            !(qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w)))
            continue;
        QString text = shownText(w);
        text.remove(QLatin1Char('&'));
        if (text.trimmed().isEmpty())
            continue;
        const QString where = w->objectName() + QStringLiteral(" \"") + text + u'"';
        if (!english) {
            for (auto it = word.globalMatch(text); it.hasNext();) {
                if (!codes.contains(it.next().captured())) {
                    faults << QStringLiteral("English: ") + where;
                    break;
                }
            }
        }
        if (!everyGlyphDrawn(text, w->font()))
            faults << QStringLiteral("no glyph: ") + where;
        const auto* label = qobject_cast<const QLabel*>(w);
        const bool clipped = label && label->wordWrap()
                                 ? label->heightForWidth(label->width()) > label->height()
                                 : QFontMetrics(w->font()).horizontalAdvance(text) > captionRoom(w);
        if (clipped)
            faults << QStringLiteral("clipped: ") + where;
    }
    return faults;
}

namespace {

double luminance(const QColor& c) {
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double inkOnGround(const QImage& drawn, const QRect& area, QColor* ink, QColor* ground) {
    QHash<QRgb, int> counts;
    const QRect inside = area & drawn.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[drawn.pixel(x, y)];
    QRgb most = 0;
    int times = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > times)
            times = it.value(), most = it.key();
    double best = 1;
    QRgb far = most;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (const double r = contrastRatio(QColor(it.key()), QColor(most)); r > best)
            best = r, far = it.key();
    if (ink)
        *ink = QColor(far);
    if (ground)
        *ground = QColor(most);
    return best;
}

namespace {

// The part of w that root's picture shows: w's rectangle cut by each of its parents up to root,
// as a child is drawn only inside them (a control in a collapsed panel is not drawn at all).
QRect drawnArea(QWidget* root, QWidget* w) {
    QRect area(w->mapTo(root, QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
        area &= QRect(p->mapTo(root, QPoint(0, 0)), p->size());
    return area;
}

}  // namespace

QStringList unreadableControls(QWidget* root, double minimum, bool disabledToo) {
    const QImage drawn = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStringList faults;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                                       qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)))
            continue;
        const QString text = shownText(w).trimmed();
        if (text.isEmpty() || (!disabledToo && !w->isEnabled()))
            continue;
        const QRect area = drawnArea(root, w) & drawn.rect();
        if (area.width() < 4 || area.height() < 4)
            continue;
        // The frame's edge is no part of the ground: two pixels in. A label as narrow as its
        // glyph ("I") has no ground inside its edges: it is read on the ground beside it.
        QRect measured = area.adjusted(2, 2, -2, -2);
        if (auto* label = qobject_cast<QLabel*>(w);
            label && label->contentsRect().width() < label->fontMetrics().horizontalAdvance(text) + 4)
            measured = area.adjusted(-3, 2, 3, -2) & drawnArea(root, w->parentWidget());
        // A check box or a radio button is read on its caption: its box, dark on a light ground
        // or light on a dark one, would stand out though the caption beside it does not.
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(w);
            const bool check = qobject_cast<QCheckBox*>(w) != nullptr;
            const QRect caption = w->style()->subElementRect(
                check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, w);
            measured = QRect(w->mapTo(root, caption.topLeft()), caption.size()).adjusted(0, 2, -2, -2) & area;
            if (measured.width() < 4 || measured.height() < 4)
                continue;
        }
        QColor ink, ground;
        if (inkOnGround(drawn, measured, &ink, &ground) < minimum)
            faults << QStringLiteral("%1: %2 %3 on %4")
                          .arg(w->objectName(), text, ink.name(), ground.name());
    }
    return faults;
}

bool drawsColour(QWidget* w, const QColor& colour) {
    const QImage drawn = w->grab().toImage();
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixelColor(x, y) == colour)
                return true;
    return false;
}

QStringList comboFaults(const QComboBox* box) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const int room =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
            .width();
    const QFontMetrics metrics(box->font());
    QStringList faults;
    for (int i = 0; i < box->count(); ++i)
        if (metrics.horizontalAdvance(box->itemText(i)) > room)
            faults << QStringLiteral("clipped: ") + box->objectName() + QStringLiteral(" \"") +
                          box->itemText(i) + u'"';
    return faults;
}

}  // namespace kx2test
