#include "ColorMgr.h"

#include <algorithm>
#include <cmath>

TColorMgr& TColorMgr::GetInstance() {
    static TColorMgr* instance = new TColorMgr;  // lives to the end of the process
    return *instance;
}

void TColorMgr::ColorToRGB(rt::TColor color, int& r, int& g, int& b) const {
    r = int(color & 0xFF);
    g = int((color >> 8) & 0xFF);
    b = int((color >> 16) & 0xFF);
}

rt::TColor TColorMgr::RGBToColor(int r, int g, int b) const {
    return rt::TColor((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF));
}

void TColorMgr::RGBtoHSL(int r, int g, int b, int& h, int& s, int& l) const {
    const double rf = r / 255.0, gf = g / 255.0, bf = b / 255.0;
    const double max = std::max({rf, gf, bf}), min = std::min({rf, gf, bf});
    const double light = (max + min) / 2;
    double hue = 0, sat = 0;
    if (max != min) {
        const double d = max - min;
        sat = light >= 0.5 ? d / (2 - max - min) : d / (max + min);
        if (max == rf)
            hue = (gf - bf) / d;
        else if (max != gf)
            hue = (rf - gf) / d + 4;
        else
            hue = (bf - rf) / d + 2;
        hue /= 6;
        if (hue < 0)
            hue += 1;
    }
    h = int(std::lround(hue * 360));
    s = int(std::lround(sat * 100));
    l = int(std::lround(light * 100));
}

void TColorMgr::HSLtoRGB(int h, int s, int l, int& r, int& g, int& b) const {
    r = g = b = 0;
    if (h < 0 || h > 359 || s < 0 || s > 100 || l < 0 || l > 100)
        return;
    const double k = 4.25;  // 255 / 60
    double c[3];
    if (h <= 60)
        c[0] = 255, c[1] = h * k, c[2] = 0;
    else if (h <= 120)
        c[0] = 255 - (h - 60) * k, c[1] = 255, c[2] = 0;
    else if (h <= 180)
        c[0] = 0, c[1] = 255, c[2] = (h - 120) * k;
    else if (h <= 240)
        c[0] = 0, c[1] = 255 - (h - 180) * k, c[2] = 255;
    else if (h <= 300)
        c[0] = (h - 240) * k, c[1] = 0, c[2] = 255;
    else
        c[0] = 255, c[1] = 0, c[2] = 255 - (h - 300) * k;
    for (double& v : c)
        v = std::round(v);
    const double d = (100 - s) / 100.0;
    for (double& v : c)
        v = std::round(v - (v - 128) * d);
    const double t = (l - 50) / 50.0;
    for (double& v : c) {
        if (t > 0)
            v = std::round(v + (255 - v) * t);
        else if (t < 0)
            v = std::round(v + v * t);
    }
    r = int(c[0]);
    g = int(c[1]);
    b = int(c[2]);
}
