#pragma once

#include "rtColor.h"
#include "rtStringList.h"

#include <optional>

// One colour-scheme section of "zubProfile.ini" ("DefaultColor" for an empty name), as the
// frames' setColorScheme read it.
class TColorSchemeSection {
public:
    // nullopt when the file cannot be opened: the frame then changes nothing.
    static std::optional<TColorSchemeSection> read(const QString& name);

    // The colour of a key; false when the key is absent or its text is no colour, so that
    // property stays as it was.
    bool colour(const char* key, rt::TColor& out) const;
    // The text of a key; empty when absent.
    QString value(const QString& key) const { return m_values.Values(key); }
    // Every name=value line of the section, in file order.
    const QStringList& lines() const { return m_values.toStringList(); }

private:
    rt::TStringList m_values;
};

// The ink of a text drawn on a ground that its scheme does not pair with it (a label's white
// on a pale label colour, a bid's light blue on an order mark): its own where it reads, else
// black, or white on a dark ground.
rt::TColor readableOn(rt::TColor ink, rt::TColor ground);

// The buy and sell keys every depth frame reads, applied through the frame's setters; a size
// colour left empty follows its side's text colour.
template <class Frame>
void applyBuySellColours(const TColorSchemeSection& section, Frame& frame) {
    rt::TColor c = 0;
    if (section.colour("coBuyColorBground", c))
        frame.setBuyColor(c);
    if (section.colour("coBuyColorFground", c))
        frame.setBuyTextColor(c);
    frame.SetBidSizeTextColor(section.colour("coBidSizeFontColor", c) ? c : frame.BuyTextColor());
    if (section.colour("coSellColorBground", c))
        frame.setSellColor(c);
    if (section.colour("coSellColorFground", c))
        frame.setSellTextColor(c);
    frame.SetAskSizeTextColor(section.colour("coAskSizeFontColor", c) ? c : frame.SellTextColor());
}
