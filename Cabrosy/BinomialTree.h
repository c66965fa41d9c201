#pragma once

#include "PricingArgs.h"

namespace cabrosy {

// A recombining tree centred on the forward prices (so dividends and the interest curve shape
// it), discounted step by step at the discount curve. Style 0 European, 1 American; any other
// style, a callPut other than 0 or 1, steps below 1, negative years, memory that cannot be had
// and volatilities whose moves a double cannot hold fail with 0 and nothing written.
int priceBinomial(PricingArgs args);

// Style 1: the American tree corrected by the European tree against the closed form. 0 (and
// nothing written) when either tree fails: a price made of a missing tree is no price.
int priceAmerican(PricingArgs args);

}  // namespace cabrosy
