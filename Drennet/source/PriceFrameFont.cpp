/*
 * Derives grid row heights from fonts and builds fixed-pitch fonts, substituting an installed face
 * when the wanted one is missing.
 */
#include "PriceFrameFont.h"

#include "colList.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QtMath>

int PriceFrameRowHeight(const QFont& font) {
    // Fonts given in pixels count at the platform's 96 pixels per inch.
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    return qCeil(qAbs(points) * PriceFrame_Default_Font_Ratio);
}

QFont FixedPitchFont(const QString& face, int pixelHeight, int points) {
    QFont f(face);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    if (!QFontDatabase::hasFamily(face)) {
        // Searched once, on the first missing face; the answer then serves each later one for the
        // life of the process.
        static const QString fallback = [] {
            for (const char* name : {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono"})
                if (QFontDatabase::hasFamily(QLatin1String(name)))
                    return QString::fromLatin1(name);
            return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        }();
        f.setFamily(fallback);
    }
    // A pixel size wins when both are given; with neither, the font keeps its default size.
    if (pixelHeight > 0)
        f.setPixelSize(pixelHeight);
    else if (points > 0)
        f.setPointSize(points);
    return f;
}
