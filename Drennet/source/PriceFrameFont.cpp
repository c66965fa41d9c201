#include "PriceFrameFont.h"

#include "colList.h"

#include <QFont>
#include <QtMath>

int PriceFrameRowHeight(const QFont& font) {
    // Fonts given in pixels count at the platform's 96 pixels per inch.
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    return qCeil(qAbs(points) * PriceFrame_Default_Font_Ratio);
}
