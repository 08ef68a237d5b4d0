// The object brushes: the abstract base of the brush classes that paint by
// objects rather than by dabs (bristles, spatter, knives, sprays, blenders,
// the oil tool), the record they share, the per-point record they compute
// with, and the start-up that makes one object of every type per stroke
// copy.
#pragma once

#include "Utility/Bounds.h"
#include "Utility/Random.h"

#include <cstdint>
#include <memory>

class picture;
class canvas;
class mask_entry;
struct BrushTrackingState;
struct BrushSavePnt;

// Stroke copies: the symmetry copies of a sample (at most 24).
inline constexpr int kBrushCopies = 24;
// Object-brush types, one row entry each.
inline constexpr int kBrushTypeCount = 22;

// One byte: which object brush a dab type selects.
enum CBrushType : uint8_t
{
    kBrushCamelHair = 0,
    kBrushFlat = 1,
    kBrushAirbrush = 2,
    kBrushPixelAirbrush = 3,
    kBrushProjection = 4,
    kBrushRendered = 5,
    kBrushPaletteKnife = 6,
    kBrushBristleSpray = 7,
    kBrushLineAirbrush = 8,
    kBrushLiquidInkCamelHair = 9,
    kBrushLiquidInkFlat = 10,
    kBrushLiquidInkPaletteKnife = 11,
    kBrushLiquidInkBristleSpray = 12,
    kBrushLiquidInkAirbrush = 13,
    kBrushWaterColorCamelHair = 14,
    kBrushWaterColorFlat = 15,
    kBrushWaterColorPaletteKnife = 16,
    kBrushWaterColorBristleSpray = 17,
    kBrushWaterColorAirbrush = 18,
    kBrushBlendCamelHair = 19,
    kBrushBlendFlat = 20,
    kBrushDigitalOilTool = 21
};

// The brush type of an object-brush dab type; -1 for a dab type the dab
// pipeline paints.
int BrushTypeOfDabType(int32_t dabType);
// Dab types painted by object brushes: 5 and above, except "ComputedElliptic".
bool IsObjectBrushDabType(int32_t dabType);

// One tracked point in the units the object brushes compute with.
struct CStrokeData
{
    float x = 0, y = 0; // pixels
    float pressure = 0; // 0..1
    float pressureCubed = 0;
    float bearing = 0; // radians, 0..2pi
    float tilt = 0;    // radians
    float wheel = 0;
    float rotation = 0; // radians, 0..2pi
};

class CBrush;

class CBrushGlobals
{
public:
    ~CBrushGlobals();
    // false when memory runs out (what was made is released by the
    // destructor).
    bool Init();

    bool initFlag = false;
    int32_t initCount = 0;
    uint32_t color = 0; // kPixelBlack until the host sets the current colour
    uint32_t unused = 0;
    CRandom* random = nullptr;       // the shared generator; main thread only
    CBrush** currentBrush = nullptr; // one per stroke copy
};

class CBrush
{
public:
    CBrush(CBrushType brushType, CBrushGlobals* shared);
    virtual ~CBrush();
    CBrush(const CBrush&) = delete;
    CBrush& operator=(const CBrush&) = delete;

    // Prepares the brush for the current variant and colour.
    virtual void SetUp() = 0;
    virtual void SetUpStroke(picture* layerPicture, canvas* document, mask_entry* mask) = 0;
    virtual float SetUpFeature(float, float);
    virtual void PaintVector(BrushTrackingState* previous, BrushTrackingState* current, bool firstPoint,
                             bool flag1, bool flag2) = 0;
    virtual void EndStroke(CRect& changed) = 0;
    virtual uint32_t GetColor() = 0;
    virtual void SetColor(uint32_t color) = 0;
    virtual void DoSetUp() {}
    virtual void ComputeBristles(BrushTrackingState*, BrushTrackingState*, bool) {}
    virtual void PaintFirstPoint(BrushTrackingState*, BrushTrackingState*) {}
    virtual void PaintNextPoint(BrushTrackingState*, BrushTrackingState*, bool, CRect&) {}

    // Converts one tracked point; nothing when state is null.
    void ConvertTrackingState(const BrushTrackingState* state, CStrokeData* out) const;
    // Moves (x, y) to its next alias under the picture's wrap-around tiling;
    // false (nothing moved) after the eighth, or when the picture does not
    // wrap.
    static bool NextWrapAroundAlias(int16_t& step, float& x, float& y, const picture* pic);
    // Reports a changed rectangle to the screen; nothing when it is empty.
    void Update(CRect& rect, bool flag);

    uint32_t WellStrokeInitialize(const BrushSavePnt* point, uint32_t brushColor, bool cloneColor,
                                  bool mapClone);
    uint32_t WellPreprocess(uint32_t brushColor, uint32_t wellColor, float resat,
                            const BrushTrackingState* state);
    uint32_t WellPostprocess(uint32_t paintColor, uint32_t pickedColor, const BrushTrackingState* state);

    // The generator of one thread of the brush's parallel regions. The
    // shared generator is not safe to draw from two threads, and drawing
    // from it in a parallel loop makes the sequence depend on scheduling:
    // each thread has its own, seeded at stroke set-up (main thread) from
    // the shared one in thread order. Thread indices beyond the engine's
    // count, or before the first seeding, give the shared generator.
    CRandom& ThreadRandom(int thread);
    // Seeds the per-thread generators, and those of the "Random" expression
    // input, from the shared one (main thread).
    // False when memory runs out; the shared generator is then used alone
    // and only from the main thread.
    bool SeedThreadRandoms();
    int ThreadRandomCount() const { return threadRandomCount; }

    CBrushType type;
    CBrushGlobals* globals;
    picture* targetPicture = nullptr;
    canvas* targetCanvas = nullptr;
    mask_entry* targetMask = nullptr;
    picture* liquidInkLayer = nullptr;

private:
    std::unique_ptr<CRandom[]> threadRandoms;
    int threadRandomCount = 0;
};

// Whether the object brushes paint colour and impasto depth in the current
// stroke; the stroke driver sets them at the first point.
extern bool cbrush_do_color;
extern bool cbrush_do_depth;

// Makes the shared record (into the host's fBrushGlobals cell) and the table
// of 24 rows of 22 object brushes (into fBrushes). False, with nothing left
// behind, when memory runs out. A second call while the objects exist keeps
// them.
bool CBrushInit();
// Releases what CBrushInit made and clears the host's two cells.
void CBrushTerminate();
// Initialises the deformable head's weights grid.
void InitDeformableMediaWeights();
