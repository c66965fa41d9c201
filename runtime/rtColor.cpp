#include "rtColor.h"
#include "rtColorNames.h"

#include "rtSysUtils.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace rt {

namespace {

struct ColorIdent {
    TColor color;
    const char* name;
};

// The names the profiles use, in the order the writer prefers them (clLtGray and clDkGray
// are aliases and are written as clSilver and clGray).
const ColorIdent kIdents[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
};

struct SystemColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    QRgb classic;  // the value when there is no application palette to ask
};

// Index = the system colour's number. The classic values are the desktop's standard
// scheme, so colours stay the same in a process that has no GUI application.
const SystemColor kSystemColors[] = {
    {QPalette::Active, QPalette::Button, 0xC8C8C8},             // scroll bar
    {QPalette::Active, QPalette::Dark, 0x000000},               // desktop
    {QPalette::Active, QPalette::Highlight, 0x99B4D1},          // active caption
    {QPalette::Inactive, QPalette::Mid, 0xBFCDDB},              // inactive caption
    {QPalette::Active, QPalette::Window, 0xF0F0F0},             // menu
    {QPalette::Active, QPalette::Base, 0xFFFFFF},               // window
    {QPalette::Active, QPalette::Shadow, 0x646464},             // window frame
    {QPalette::Active, QPalette::WindowText, 0x000000},         // menu text
    {QPalette::Active, QPalette::Text, 0x000000},               // window text
    {QPalette::Active, QPalette::HighlightedText, 0x000000},    // caption text
    {QPalette::Active, QPalette::Window, 0xB4B4B4},             // active border
    {QPalette::Inactive, QPalette::Window, 0xF4F7FC},           // inactive border
    {QPalette::Active, QPalette::Mid, 0xABABAB},                // application workspace
    {QPalette::Active, QPalette::Highlight, 0x3399FF},          // highlight
    {QPalette::Active, QPalette::HighlightedText, 0xFFFFFF},    // highlight text
    {QPalette::Active, QPalette::Button, 0xF0F0F0},             // button face
    {QPalette::Active, QPalette::Dark, 0xA0A0A0},               // button shadow
    {QPalette::Disabled, QPalette::Text, 0x6D6D6D},             // grey text
    {QPalette::Active, QPalette::ButtonText, 0x000000},         // button text
    {QPalette::Inactive, QPalette::HighlightedText, 0x434E54},  // inactive caption text
    {QPalette::Active, QPalette::Light, 0xFFFFFF},              // button highlight
    {QPalette::Active, QPalette::Shadow, 0x696969},             // 3D dark shadow
    {QPalette::Active, QPalette::Midlight, 0xE3E3E3},           // 3D light
    {QPalette::Active, QPalette::ToolTipText, 0x000000},        // info text
    {QPalette::Active, QPalette::ToolTipBase, 0xFFFFE1},        // info background
    {QPalette::Active, QPalette::NoRole, 0x000000},             // (unused number)
    {QPalette::Active, QPalette::Link, 0x0066CC},               // hot light
    {QPalette::Active, QPalette::Highlight, 0xB9D1EA},          // gradient active caption
    {QPalette::Inactive, QPalette::Mid, 0xD7E4F2},              // gradient inactive caption
    {QPalette::Active, QPalette::Highlight, 0x3399FF},          // menu highlight
    {QPalette::Active, QPalette::Window, 0xF0F0F0},             // menu bar
};

TColor rgbToColor(QRgb rgb) {
    return TColor(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

TColor systemColor(int index) {
    // An unknown number is black, as the desktop answers for one.
    if (index < 0 || index >= int(std::size(kSystemColors))) {
        return clBlack;
    }
    const SystemColor& sc = kSystemColors[index];
    if (sc.role == QPalette::NoRole) {
        return clBlack;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return rgbToColor(sc.classic);
    }
    return rgbToColor(QGuiApplication::palette().color(sc.group, sc.role).rgb());
}

}  // namespace

TColor ColorToRGB(TColor color) {
    if (color < 0) {
        return systemColor(color & 0xFF);
    }
    return color;
}

QColor toQColor(TColor color) {
    if (color == clNone) {
        return QColor(0, 0, 0, 0);
    }
    if (color == clDefault) {
        color = clWindow;
    }
    const TColor rgb = ColorToRGB(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor fromQColor(const QColor& color) {
    if (!color.isValid() || color.alpha() == 0) {
        return clNone;
    }
    return rgbToColor(color.rgb());
}

bool IdentToColor(const QString& ident, TColor& color) {
    for (const ColorIdent& entry : kIdents) {
        if (ident.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            color = entry.color;
            return true;
        }
    }
    return false;
}

void GetColorValues(const std::function<void(const QString& name)>& proc) {
    for (const ColorIdent& entry : kIdents)
        proc(QLatin1String(entry.name));
}

bool ColorToIdent(TColor color, QString& ident) {
    for (const ColorIdent& entry : kIdents) {
        if (entry.color == color) {
            ident = QLatin1String(entry.name);
            return true;
        }
    }
    return false;
}

TColor StringToColor(const QString& text) {
    TColor color = 0;
    if (IdentToColor(text, color)) {
        return color;
    }
    // Numbers as the run-time library reads them: decimal, or hex after "$" or "0x".
    return StrToInt(text);
}

QString ColorToString(TColor color) {
    QString ident;
    if (ColorToIdent(color, ident)) {
        return ident;
    }
    return QStringLiteral("$") +
           QStringLiteral("%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TColor ReadableInk(TColor ink, TColor ground, TColor fallback, double least) {
    return ContrastRatio(toQColor(ink), toQColor(ground)) >= least ? ink : fallback;
}

}  // namespace rt
