// The digital watercolour wet layer of a picture. Digital watercolour paint
// lies in the picture's wet database (fd) and marker paint in its marker
// database (td) until it is dried into the pixels; the record knows the
// rectangle that holds wet paint, marks wet pixels settled or active for
// diffusion, diffuses a stroke's paint along the paper grain, dries, and
// hands rows of wet paint to the rendering framework's compositing.
//
// Wet pixel: 0 holds no paint. Otherwise red, green and blue (bits 16-23,
// 8-15, 0-7) are the paint's transmittance (255 absorbs nothing) and the
// top byte is the control byte, whose bit 1 (kWetSettled) marks a pixel
// that takes no active part in diffusion.
#pragma once

#include "Platform/MacTypes/MacTypes.h"

#include <cstdint>

class picture;
class picture_database;
class canvas;

// The current wet-fringe setting, 16.16 (0x10000 is 1.0).
extern int32_t global_wet_fringe;

// The undo operation code of the wet database, passed by every creator.
constexpr int16_t kDigitalWetUndoOperation = 153;
constexpr uint32_t kWetSettled = 0x02000000u;
// The control byte diffusion writes into every pixel it changes.
constexpr uint32_t kWetDiffused = 0x41000000u;
// The share of an absorption difference one transfer moves, in sixteenths.
extern int16_t diff_factor;

class DigitalWet
{
public:
    // Creates the databases the picture lacks (the marker database for a
    // marker variant unless alsoWet), or finds the wet rectangle of an
    // existing wet database. A null picture only keeps the undo code.
    DigitalWet(picture* p, int16_t undoOperation, bool alsoWet);
    DigitalWet(const DigitalWet&) = default;
    DigitalWet& operator=(const DigitalWet&) = default;
    virtual ~DigitalWet();

    // (Re)creates the marker database (marker variant) and/or the wet
    // database; empties wetRect. Returns 0.
    short CreateWetDB(picture* p, bool alsoWet);
    // wetRect and allDry from a scan of the whole tiles of the wet database.
    void SetWetRect(picture* p);
    Rect* GetWetRect() { return &wetRect; }
    void Translate(int dh, int dv);
    bool AllDry() const { return allDry; }

    // Composite count wet pixels onto a row of the document's pixels (or a
    // floating layer's) in place; fringe is 16.16.
    static void ApplyWetPaint(unsigned* dst, const unsigned* wet, long count, int fringe);
    static void ApplyWetPaintLayer(unsigned* dst, const unsigned* wet, long count, int fringe);

    // Every 0 of the database becomes 0x00FFFFFF. Returns 0.
    static short ActivateTransparency(picture* p, picture_database& database);
    // Clear (Mark) or set (Restore) the settled bit of the wet pixels in
    // the tiles around the rectangle.
    static void MarkWetMask(picture* p, const Rect& r);
    static void RestoreWetMask(picture* p, const Rect& r);
    static void normalize_outside_data(unsigned* row, short count);
    // Row segments with the edges replicated (the row clamped to the
    // picture), and a write clipped to the picture.
    static void xpb_get_wet(picture* p, int row, int col, short count, unsigned* buffer);
    static void xpb_get(picture* p, int row, int col, short count, unsigned* buffer);
    static void xpb_put(picture* p, int row, int col, short count, const unsigned* buffer);

    // Diffusion and drying.
    void ApplyEffects(picture* p, canvas* document, const Rect& r, bool diffuse, bool useRect,
                      bool preserveTransparency);
    void wet_diffuse(picture* p, canvas* document, Rect* r, short passes, bool useRect,
                     bool preserveTransparency);
    // One transfer from the centre (snapshot a, working q) to the target
    // (snapshot t, working p).
    static void STORE(unsigned a, unsigned& p, unsigned t, unsigned& q, bool unused);
    void PostDiffuse(picture* p, canvas* document, bool preserveTransparency);
    void DryAll(picture* p, int fringe);
    void DryMarker(picture* p);

    bool effectsPending = false;
    bool allDry = false;
    int16_t undoOperation = kDigitalWetUndoOperation;
    Rect wetRect = {0, 0, 0, 0};
};

// Before a digital-wet or marker dab: gives the picture its record (undo
// code 153, alsoWet false) or, when it has one, recreates the database the
// current variant paints into if that is not valid.
void prepare_digital_wet(picture* p);

// A new record for a picture (undo code 153, alsoWet false unless asked),
// or null when memory runs out.
DigitalWet* make_digital_wet(picture* p = nullptr, bool alsoWet = false);
