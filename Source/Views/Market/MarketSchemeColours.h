#pragma once

#include <QString>

class TFrameKx2Base;
class TfutureFr;
class TMultiPriceOptionsFrame;
class TmultiPriceFr;
namespace rt {
class TStringGrid;
}

// The colours a user's colour scheme (the section Preference "Color" names) gives the price
// frames the market views host. The view passes itself for the colours its base has read
// (InitializeColor) and for its grid-line rule. A key the scheme leaves out keeps the colour
// the frame has: a missing key would read as 0 and turn rows and figures black.
namespace MarketSchemeColours {

// A quote list: text, bid and ask values and backgrounds, row backgrounds, the selected
// cell and its text, rising, falling and unchanged prices, the size columns (their own
// colours when the scheme has them, else the bid and ask colours) and the grid lines; then a
// full redraw. byName: the scheme's values are colour texts (names or numbers); otherwise
// they are numbers. Prices' up, down and unchanged colours as colourPriceMoves reads them.
void colourQuoteList(TmultiPriceFr* list, const QString& scheme, const TFrameKx2Base& view,
                     bool byName);

// A quote list's colours of rising, falling and unchanged prices, which its last price takes
// as it ticks, read in every notation the profile writes (numbers and names, "clBlack"): a
// key the scheme leaves out keeps the list's colour.
void colourPriceMoves(TmultiPriceFr* list, const QString& scheme);

// The grid's current cell in the scheme's coSelectedBground with coSelectedFground text
// (numbers, or colour texts with byName).
void colourSelectedCell(rt::TStringGrid* grid, const QString& scheme, bool byName);

// The selectors of a series frame: the frame and its input panel, the four type labels and
// the four boxes. Its price list is coloured by colourQuoteList.
void colourSeriesSelectors(TfutureFr* frame, const TFrameKx2Base& view);

// An option matrix with its selectors, labels and quote button; values read as colour texts.
void colourOptionsFrame(TMultiPriceOptionsFrame* frame, const QString& scheme,
                        const TFrameKx2Base& view);

}  // namespace MarketSchemeColours
