// The one record that swaps a tool's own brush variant (the eraser's, the
// rubber stamp's...) into the current variant bdef for its strokes and back.
// The engine's built dab masks of the main variant are set aside meanwhile;
// the engine and the brush library above this library do that work through
// BrushSubstitutionHost. Main thread only.
#pragma once

struct BrushDefinition;

struct BrushSubstitutionHost
{
    // Sets the main variant's built dab masks aside (nothing freed) and
    // brings them back, freeing the substituted variant's.
    void (*set_aside_pens)() = nullptr;
    void (*restore_pens)() = nullptr;
    // Builds the variant now in bdef (build_current_variant with false,
    // false); after a restore also the engine's buffers.
    void (*build)(bool restored) = nullptr;
};
extern BrushSubstitutionHost brush_substitution_host;

class BrushSubstitution
{
public:
    // The record, made on first use.
    static BrushSubstitution* instance();
    static BrushSubstitution* sInstance;

    void setSubstitution(BrushDefinition* variant);
    void switchToSubstitution();
    void switchToMain();
    void stopSubstitution();
    void substitutionAllowed(bool allowed) { m_bAllowed = allowed; }
    bool hasSubstitution() const { return m_substitution != nullptr; }
    bool isActive() const { return m_bActive; }
    BrushDefinition* getCurrentBrush();
    BrushDefinition* getSubstitution();
    BrushDefinition* getMainBrush();

    BrushSubstitution() = default;
    ~BrushSubstitution();
    BrushSubstitution(const BrushSubstitution&) = delete;
    BrushSubstitution& operator=(const BrushSubstitution&) = delete;

private:
    // Steps 2 to 6 of going back to the main variant.
    void BackToMain();

    BrushDefinition* m_substitution = nullptr;
    BrushDefinition* m_mainBrush = nullptr;
    bool m_bActive = false;
    bool m_bAllowed = true;
};
