#pragma once

// The main window's colour manager, as far as the login needs it: after a login it re-reads
// the colour preferences of the user and tells every colour-aware control.
class TKx2ColorManager {
public:
    static TKx2ColorManager& GetInstance();

    void UpdateColor();

private:
    TKx2ColorManager() = default;
};
