// Hiding every panel and palette at once (a suspended application, a
// modal loop) and bringing back those that were shown.
#pragma once

class PaletteVisibility
{
public:
    static PaletteVisibility* instance();
    static void finalize();

    // Hides the panels, remembering whether they were shown; a second
    // hide keeps what the first remembered.
    void hideAll();
    // Shows the panels again when hideAll hid them.
    void showAll();

private:
    PaletteVisibility() = default;
    bool mHidden = false;
    bool mWereShown = false;
};
