// Painting of the sections that are drawn rather than typed.
#include "PlugSections.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

#include "Wendrixit.h"

namespace {

QColor plugQ(rt::TColor c) {
    return rt::toQColor(c);
}

// Single line, vertically centred, ellipsis when too long.
void plugDrawText(QPainter& canvas, const QRect& r, const QString& text, bool rightToLeft,
                  bool wrap = false) {
    if (text.isEmpty() || r.width() <= 0)
        return;
    if (wrap) {
        canvas.drawText(
            r, Qt::AlignTop | Qt::TextWordWrap | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft),
            text);
        return;
    }
    QFontMetrics metrics(canvas.font());
    QString shown = metrics.elidedText(text, Qt::ElideRight, r.width());
    canvas.drawText(
        r, Qt::AlignVCenter | Qt::TextSingleLine | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft),
        shown);
}

void plugFrame(QPainter& canvas, const QRect& r, const QColor& color) {
    canvas.fillRect(r.left(), r.top(), r.width(), 1, color);
    canvas.fillRect(r.left(), r.bottom(), r.width(), 1, color);
    canvas.fillRect(r.left(), r.top(), 1, r.height(), color);
    canvas.fillRect(r.right(), r.top(), 1, r.height(), color);
}

QStyle* plugStyle() {
    return QApplication::style();
}

void plugSystemCheck(QPainter& canvas, const QRect& r, int state, bool flat) {
    QStyleOptionButton option;
    option.rect = r;
    option.state = QStyle::State_Enabled;
    if (state == 1)
        option.state |= QStyle::State_On;
    else if (state == 2)
        option.state = QStyle::State_NoChange;  // greyed: neither on nor off, not enabled
    else
        option.state |= QStyle::State_Off;
    if (flat)
        option.features |= QStyleOptionButton::Flat;
    int side = qMin(r.width(), r.height());
    side = qMin(side, plugStyle()->pixelMetric(QStyle::PM_IndicatorWidth));
    option.rect =
        QRect(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2, side, side);
    plugStyle()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &canvas);
}

}  // namespace

QRect TYxPlugSections::DrawColor(QPainter& canvas, rt::TColor color, const QRect& rect) {
    canvas.fillRect(rect, canvas.brush());
    QRect swatch(rect.left(), rect.top(), rect.height(), rect.height());
    QRect inner = swatch.adjusted(1, 1, -1, -1);
    plugFrame(canvas, inner, Qt::black);
    inner.adjust(1, 1, -1, -1);
    plugFrame(canvas, inner, plugQ(rt::clWindow));
    inner.adjust(1, 1, -1, -1);
    if (!inner.isEmpty())
        canvas.fillRect(inner, plugQ(color));
    return swatch;
}

void TYxPlugSections::Drawimage(QPainter& canvas, const TPlugImageList* images, bool rightToLeft,
                                QRect& rect, int imageIndex) {
    if (imageIndex < 0 || !images || imageIndex >= images->size())
        return;
    QImage image = (*images)[imageIndex].toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return;
    QRgb key = image.pixel(image.width() - 1, image.height() - 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == key)
                image.setPixel(x, y, 0);
    int side = image.height();
    int x = rightToLeft ? rect.right() + 1 - 3 - side : rect.left() + 3;
    int y = rect.top() + (rect.height() - side) / 2;
    canvas.drawImage(QRect(x, y, side, side), image);
    if (rightToLeft)
        rect.setRight(rect.right() - (image.width() + 6));
    else
        rect.setLeft(rect.left() + image.width() + 6);
}

void TYxPlugSections::DrawEditorImage(QPainter& canvas, const QString& text, const QRect& rect,
                                      int index, const DrawOptions& o) const {
    TYxPlugSection* s = Getsection(index);
    if (!s)
        return;
    canvas.save();
    struct Restore {
        QPainter& p;
        ~Restore() { p.restore(); }
    } restore{canvas};
    QRect r = rect;
    bool focus = o.focus;
    if (!o.noBackground) {
        if (s->ShowBorder()) {
            plugFrame(canvas, r, plugQ(s->BorderColor()));
            r.adjust(1, 1, -1, -1);
        }
        canvas.fillRect(r, plugQ(s->Color()));
    }
    auto highlightOr = [&](bool useOwn) {
        if (focus) {
            canvas.setBrush(plugQ(rt::clHighlight));
            canvas.setPen(plugQ(rt::clHighlightText));
        } else if (useOwn) {
            canvas.setBrush(plugQ(s->Color()));
            canvas.setPen(plugQ(s->FontColor()));
        }
    };
    switch (s->DataType()) {
        case tdtROList: {
            highlightOr(true);
            canvas.fillRect(r, canvas.brush());
            r.adjust(1, 1, -1, -1);
            bool checkList = m_control && m_control->EditorType() == tetDropDownCheckList;
            if (checkList || s->SelectedNode())
                plugDrawText(canvas, r, s->Value(), o.rightToLeft);
            break;
        }
        case tdtColor: {
            rt::TColor color = rt::clNone;
            // A colour text that is no colour stops this cell's paint with a conversion error.
            if (o.useText) {
                if (!text.isEmpty())
                    color = rt::StringToColor(text);
            } else if (s->SelectedNode() && s->SelectedNode()->Getdata() != 0) {
                color = s->SelectedNode()->Getdata();
            } else if (!s->Value().isEmpty()) {
                color = rt::StringToColor(s->Value());
            }
            canvas.setBrush(plugQ(s->Color()));
            DrawColor(canvas, color, r);
            r.setLeft(r.left() + r.height() + 4);
            highlightOr(!o.noBackground);
            r.adjust(1, 1, -1, -1);
            canvas.fillRect(r, canvas.brush());
            r.adjust(1, 1, -1, -1);
            QString caption = o.useText           ? text
                              : s->SelectedNode() ? s->FullNodeText(s->SelectedNode())
                                                  : s->Value();
            plugDrawText(canvas, r, caption, o.rightToLeft);
            break;
        }
        case tdtCheck: {
            bool disabledMark = text == QLatin1String("_FLYCBXDISABLE");
            if (disabledMark)
                focus = false;
            canvas.fillRect(r, canvas.brush());
            r.adjust(1, 1, -1, -1);
            bool checked = o.useText ? (text == QLatin1String("1") || text == QLatin1String("True"))
                                     : s->ItemIndex() == 1;
            if (s->CustomDrawOn()) {
                int side = qMax(qMin(qMin(r.width(), r.height()), 17), 11);
                QRect box(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2,
                          side, side);
                plugFrame(canvas, box, plugQ(s->BorderColor()));
                box.adjust(1, 1, -1, -1);
                canvas.fillRect(box, plugQ(disabledMark ? rt::clSilver : s->Color()));
                if (side > 11) {
                    int k = (box.height() - 11) / 2;
                    box.adjust(k, k, -k, -k);
                }
                if (checked && !disabledMark) {
                    int t = qMin(box.width(), box.height());
                    QRect sq(box.left() + (box.width() - t) / 2, box.top() + (box.height() - t) / 2,
                             t, t);
                    QColor tick = plugQ(s->TickColor());
                    if (t < 7) {
                        int k = qRound(t * 0.1);
                        sq.adjust(k, k, -k, -int(k * 1.5));
                        canvas.setPen(QPen(tick, 2));
                        QPoint a(sq.left(), sq.top() + sq.height() / 2);
                        QPoint b(sq.left() + sq.width() / 2, sq.bottom());
                        canvas.drawLine(a, b);
                        canvas.drawLine(b, sq.topRight());
                    } else {
                        const int L = sq.left(), T = sq.top();
                        canvas.setPen(tick);
                        canvas.setBrush(tick);
                        const QPoint left[4] = {
                            {L + 2, T + 4}, {L + 2, T + 5}, {L + 4, T + 7}, {L + 4, T + 6}};
                        const QPoint right[4] = {
                            {L + 8, T + 2}, {L + 8, T + 3}, {L + 4, T + 7}, {L + 4, T + 6}};
                        canvas.drawPolygon(left, 4);
                        canvas.drawPolygon(right, 4);
                    }
                }
            } else {
                int state = checked ? 1 : 0;
                if (o.useText && !disabledMark && !checked && !text.isEmpty() &&
                    text != QLatin1String("0") && text != QLatin1String("False"))
                    state = 2;
                plugSystemCheck(canvas, r, state, !o.ctl3D);
            }
            break;
        }
        case tdtButton: {
            const QString& caption = text;
            if (s->CustomDrawOn()) {
                canvas.fillRect(r, canvas.brush());
                r.adjust(1, 1, -1, -1);
                QFontMetrics metrics(canvas.font());
                const QPixmap* image = s->BtnImageType() != oiNull
                                           ? GetInstanse()->GetImage(s->BtnImageType(), o.enabled)
                                           : nullptr;
                int captionWidth = metrics.horizontalAdvance(caption);
                int content = captionWidth + (image ? image->width() + 5 : 0);
                int w = r.width();
                int bw = w < content ? w : qMax(content, qMin(w, 60));
                QRect button(r.left() + (w - bw) / 2, r.top(), bw, r.height());
                QColor border = plugQ(s->BorderColor());
                QColor fill = plugQ(o.enabled ? s->Color() : s->DisableColor());
                QColor fore = plugQ(o.enabled ? s->FontColor() : s->DisableFontColor());
                canvas.setRenderHint(QPainter::Antialiasing, false);
                canvas.setPen(border);
                canvas.setBrush(border);
                if (!image) {
                    // The button and its shadow two pixels right and down stay inside it.
                    QRect face(button.left(), button.top(), button.width() - 2,
                               button.height() - 2);
                    canvas.drawRoundedRect(face.adjusted(0, 0, -1, -1), 2, 2);
                    QRect shadow = face.translated(2, 2);
                    canvas.drawRoundedRect(shadow.adjusted(0, 0, -1, -1), 2, 2);
                    canvas.fillRect(shadow.adjusted(0, 0, -1, -1), fill);
                    canvas.setPen(fore);
                    canvas.drawText(button, Qt::AlignCenter | Qt::TextSingleLine,
                                    metrics.elidedText(caption, Qt::ElideRight, button.width()));
                } else {
                    canvas.drawRoundedRect(button.adjusted(0, 0, -1, -1), 2, 2);
                    canvas.fillRect(button.adjusted(1, 1, -1, -1), fill);
                    QImage picture = image->toImage().convertToFormat(QImage::Format_ARGB32);
                    for (int y = 0; y < picture.height(); ++y)
                        for (int x = 0; x < picture.width(); ++x)
                            if ((picture.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                                picture.setPixel(x, y, 0);
                    int iw = qMin(picture.width(), button.width());
                    int ih = qMin(picture.height(), button.height());
                    int groupLeft = button.left() + qMax(0, (button.width() - content) / 2);
                    QRect imageBox(groupLeft, button.top() + (button.height() - ih) / 2, iw, ih);
                    canvas.drawImage(imageBox, picture);
                    QRect textBox(imageBox.right() + 1, button.top(),
                                  qMin(captionWidth + 5, button.right() - imageBox.right()),
                                  button.height());
                    canvas.setPen(fore);
                    canvas.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                    metrics.elidedText(caption, Qt::ElideRight, textBox.width()));
                }
                if (focus && o.enabled)
                    r = button.adjusted(3, 3, -3, -3).adjusted(-1, -1, 1, 1);
                else
                    focus = false;
            } else {
                highlightOr(true);
                canvas.fillRect(r, canvas.brush());
                r.adjust(1, 1, -1, -1);
                QStyleOptionButton option;
                option.rect = r;
                option.state =
                    o.enabled ? QStyle::State_Enabled | QStyle::State_Raised : QStyle::State_Raised;
                option.text = caption;
                plugStyle()->drawControl(QStyle::CE_PushButton, &option, &canvas);
            }
            break;
        }
        case tdtImage:
        case tdtImageCaption:
        case tdtImageMemo: {
            TFlyNodes* node = nullptr;
            auto byPath = [&](const QString& path) -> TFlyNodes* {
                if (path.isEmpty() || !s->HasItems())
                    return nullptr;
                return qobject_cast<TFlyNodes*>(
                    const_cast<TYxPlugSection*>(s)->GetItems()->GetItemOnPath(path,
                                                                              s->ItemSeparator()));
            };
            if (o.useText)
                node = byPath(text);
            else
                node = s->SelectedNode() ? s->SelectedNode() : byPath(s->Value());
            if (!node)
                break;
            if (o.images) {
                QRect inset = r.adjusted(1, 1, -1, -1);
                if (node->ImageIndex() >= 0 && node->ImageIndex() < o.images->size())
                    Drawimage(canvas, o.images, o.rightToLeft, inset, node->ImageIndex());
                if (o.rightToLeft)
                    r.setRight(inset.right());
                else
                    r.setLeft(inset.left());
            }
            if (s->DataType() != tdtImage) {
                highlightOr(!o.noBackground);
                canvas.fillRect(r, canvas.brush());
                r.adjust(1, 1, -1, -1);
                plugDrawText(canvas, r, s->FullNodeText(node), o.rightToLeft,
                             s->DataType() == tdtImageMemo);
            }
            break;
        }
        default:
            break;
    }
    if (focus) {
        r.adjust(-1, -1, 1, 1);
        QStyleOptionFocusRect option;
        option.rect = r;
        option.state = QStyle::State_HasFocus;
        plugStyle()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &canvas);
    }
}
