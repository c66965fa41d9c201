#pragma once

// The settings of section "CLIENT APP" that decode account and order names: read once per
// process and shared by the order-server client and the account model, so both decode a
// name alike.
struct TNameDecoding {
    bool SupportMultiLang = false;
    // CLIENT APP "CodePage"; 54936 with SupportMultiLang, else 950, when not a number.
    int CodePage = 950;

    static const TNameDecoding& Get();
    // Reads the settings again on the next Get (tests that change the profile).
    static void Reset();
};
