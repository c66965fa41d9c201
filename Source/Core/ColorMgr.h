#pragma once

#include "rtColor.h"

// Colour arithmetic the views use to derive shades: colour values to and from RGB, and RGB
// to and from hue (0-360), saturation and lightness (0-100).
class TColorMgr {
public:
    static TColorMgr& GetInstance();

    void ColorToRGB(rt::TColor color, int& r, int& g, int& b) const;
    rt::TColor RGBToColor(int r, int g, int b) const;
    void RGBtoHSL(int r, int g, int b, int& h, int& s, int& l) const;
    // Out-of-range input (H outside 0-359, S or L outside 0-100) gives black.
    void HSLtoRGB(int h, int s, int l, int& r, int& g, int& b) const;

private:
    TColorMgr() = default;
};
