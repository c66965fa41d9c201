#pragma once

// The bridge between the user's colour scheme and the component package's colour table:
// it copies the scheme (the section Preference "Color" names) into the table and then has
// the package tell every colour-aware control.
class TKx2ColorManager {
public:
    static TKx2ColorManager& GetInstance();

    void InitializeColor();
    void UpdateColor();

private:
    TKx2ColorManager();
};
