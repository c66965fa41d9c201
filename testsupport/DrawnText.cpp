#include "DrawnText.h"

#include <cmath>

#include <QHash>
#include <QImage>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextLayout>
#include <QToolButton>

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

// The part of w that root's picture shows: w's rectangle cut by each of its parents up to root,
// as a child is drawn only inside them (a control in a collapsed panel is not drawn at all).
QRect drawnArea(const QWidget* root, const QWidget* w) {
    QRect area(w->mapTo(root, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
        area &= QRect(p->mapTo(root, QPoint(0, 0)), p->size());
    return area;
}

// The rectangle a control's caption is laid out in, in the control's own coordinates, as its
// style lays it out.
QRect captionBox(const QWidget* w) {
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    if (!button) {
        const auto* label = qobject_cast<const QLabel*>(w);
        const int margin = label ? label->margin() : 0;
        return w->contentsRect().adjusted(margin, margin, -margin, -margin);
    }
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(w))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(w))
        element = QStyle::SE_RadioButtonContents;
    return button->style()->subElementRect(element, &option, button);
}

// The widest line of a caption as the control's font draws it.
int captionWidth(const QWidget* w, const QString& text) {
    const QFontMetrics metrics(w->font());
    int need = 0;
    for (const QString& line : text.split(u'\n'))
        need = std::max(need, metrics.horizontalAdvance(line));
    return need;
}

// Where a label's or a button's caption of that width is drawn, in the control's own
// coordinates: placed in the room its style leaves it as its alignment says.
QRect captionPlace(const QWidget* w, int need) {
    const auto* label = qobject_cast<const QLabel*>(w);
    const Qt::Alignment align = label ? label->alignment()
                                : qobject_cast<const QPushButton*>(w)
                                    ? Qt::AlignCenter
                                    : Qt::AlignLeft | Qt::AlignVCenter;
    const QRect box = captionBox(w);
    return QStyle::alignedRect(w->layoutDirection(), align, QSize(need, box.height()), box);
}

// The part of the window where w may draw: where a scroll area holds it, the viewport's
// edge is not the end of it (the user scrolls).
QRect roomAmongParents(const QWidget* w) {
    const QWidget* top = w->window();
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p->parentWidget()))
            return QRect(w->mapTo(top, QPoint(0, 0)), w->size());
    return drawnArea(top, w);
}

}  // namespace

QString clippedCaption(const QWidget* w, bool parentsToo) {
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        // The style lays the title out as wide as its text: it is cut where it runs past the
        // box or past a parent of the box.
        const QString title = QString(group->title()).remove(QLatin1Char('&'));
        if (title.trimmed().isEmpty())
            return QString();
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (group->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        option.lineWidth = 1;
        option.features = group->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, group);
        const QRect placed(group->mapTo(group->window(), label.topLeft()), label.size());
        const QRect room = roomAmongParents(group);
        if (label.right() > group->rect().right() ||
            (parentsToo && placed.left() < room.right() && placed.right() > room.right() + 1))
            return QStringLiteral("%1 title \"%2\" runs past its box")
                .arg(group->objectName(), title);
        return QString();
    }
    const auto* label = qobject_cast<const QLabel*>(w);
    if (!label && !qobject_cast<const QAbstractButton*>(w))
        return QString();
    if (label && (label->textFormat() == Qt::RichText ||
                  (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))))
        return QString();
    // A tool button that shows its icon alone keeps its text for the tip.
    if (const auto* tool = qobject_cast<const QToolButton*>(w);
        tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
        return QString();
    QString text = shownText(w);
    text.remove(QLatin1Char('&'));
    if (text.trimmed().isEmpty())
        return QString();
    const QRect box = captionBox(w);
    if (label && label->wordWrap()) {
        const int need = label->heightForWidth(label->width());
        return need > label->height() ? QStringLiteral("%1 \"%2\" needs %3 of %4 high")
                                            .arg(w->objectName(), text)
                                            .arg(need)
                                            .arg(label->height())
                                      : QString();
    }
    const int need = captionWidth(w, text);
    if (need > box.width())
        return QStringLiteral("%1 \"%2\" needs %3 of %4")
            .arg(w->objectName(), text)
            .arg(need)
            .arg(box.width());
    // A caption whole in its control may still be cut by a parent the control stands over. One
    // its parents hide whole is not drawn at all (a button kept out of sight for its key).
    if (!parentsToo)
        return QString();
    const QRect drawn = captionPlace(w, need);
    const QRect placed(w->mapTo(w->window(), drawn.topLeft()), drawn.size());
    const QRect room = roomAmongParents(w);
    const int shown =
        std::min(placed.right(), room.right()) - std::max(placed.left(), room.left()) + 1;
    if (shown > 0 && shown + 1 < need)
        return QStringLiteral("%1 \"%2\" cut by its parent: shows %3 of %4")
            .arg(w->objectName(), text)
            .arg(shown)
            .arg(need);
    return QString();
}

QString clippedFigure(const QWidget* w) {
    static const QRegularExpression figure(
        QStringLiteral("^[-+(]?[0-9][0-9,]*(\\.[0-9]+)?[)%]?[KMB]?$"));
    QString text;
    int room = 0;
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        if (edit->echoMode() != QLineEdit::Normal)
            return QString();
        text = edit->text().trimmed();
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(
                                                  QStyle::PM_DefaultFrameWidth, &option, edit)
                                            : 0;
        option.state |= QStyle::State_Sunken;
        // The edit keeps two pixels either side of its text, besides its text margins.
        const QMargins margins = edit->textMargins();
        room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() -
               margins.left() - margins.right() - 4;
    } else if (const auto* box = qobject_cast<const QComboBox*>(w)) {
        text = box->currentText().trimmed();
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.frame = box->hasFrame();
        room = box->style()
                   ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
                   .width();
    }
    if (!figure.match(text).hasMatch())
        return QString();
    const int need = QFontMetrics(w->font()).horizontalAdvance(text);
    return need > room ? QStringLiteral("%1 \"%2\" needs %3 of %4")
                             .arg(w->objectName(), text)
                             .arg(need)
                             .arg(room)
                       : QString();
}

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
        if (!clippedCaption(w).isEmpty())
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
            label &&
            label->contentsRect().width() < label->fontMetrics().horizontalAdvance(text) + 4) {
            measured = area.adjusted(-3, 2, 3, -2) & drawnArea(root, w->parentWidget());
        } else if ((label && !label->wordWrap()) || qobject_cast<QPushButton*>(w)) {
            // Else a caption is read where it is drawn: one that stands in a part its parents
            // cut off shows no text to read (a window narrower than its view).
            QString caption = shownText(w);
            caption.remove(QLatin1Char('&'));
            const QRect place = captionPlace(w, captionWidth(w, caption));
            const QRect at(w->mapTo(root, place.topLeft()), place.size());
            const int left = std::max(measured.left(), at.left() - 2);
            const int right = std::min(measured.right(), at.right() + 2);
            if (right - left < 3)
                continue;
            measured.setLeft(left);
            measured.setRight(right);
        }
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
