#include "BrushEngineInit.h"

#include "BERandomData.h"
#include "Bristles.h"
#include "BrushBuffers.h"
#include "BrushEngineHost.h"
#include "CloneStores.h"
#include "DabShapes.h"
#include "DirGrainStore.h"
#include "MethodTable.h"
#include "ObjectBrushes.h"
#include "Pens.h"
#include "StoreContexts.h"

#include "Source/Variants/BrushDefinition.h"

#include <cstring>

IRIP* rip = nullptr;

namespace
{
// What a start-up makes, released again when a later step of it fails, so
// that a failed start leaves no part of the engine behind.
bool FailStartUp()
{
    CBrushTerminate();
    dispose_store_contexts();
    jitterRandomHelper.FreeTable();
    beRandomHelper.FreeTable();
    dispose_speckle_fpu();
    dispose_bristles();
    return false;
}
} // namespace

bool BrushEngine_brush_init(IRIP& core)
{
    rip = &core;
    if (!init_bristles() || !install_speckle_fpu() || !CBrushInit() || !allocate_store_contexts())
        return FailStartUp();
    // The tables of pre-drawn random values come after the host has set the
    // shared seed, never from the clock at static initialisation; before the
    // variant is reset, so that a failure changes nothing the user set.
    if (!BuildEngineRandomTables())
        return FailStartUp();
    // The buffer test tells the clone and directional-grain stores by their
    // addresses.
    RegisterBufferedStores(dirgrain_store, clone_store, clone_depth_store);
    BrushDefinition& v = *glbTavrin.bdef;
    v.version_number = 0.0f;
    std::memset(v.variant_name, 0, sizeof v.variant_name);
    v.dab_type = 0;
    v.dab_flags = 0;
    v.brush_source = 0;
    v.stroke_type = 0;
    v.pen_type = 0;
    v.behavior_flags = 0;
    v.pen_control_flags = 0;
    v.radius_log = 1.01f;
    v.thinness = 1.0f;
    v.min_radius_fraction = 1.0f;
    v.radius = 4.0f;
    set_pen_type();
    InitDeformableMediaWeights();
    return true;
}

void BrushEngine_brush_terminate()
{
    dispose_brush();
    deallocate_brush_buffers();
    dispose_store_contexts();
    CBrushTerminate();
    jitterRandomHelper.FreeTable();
    beRandomHelper.FreeTable();
}
