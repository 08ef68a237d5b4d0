// The Grid Options dialog: grid type, horizontal and vertical spacing (each
// shown in a unit of the user's choice, stored in pixels) and grid colour,
// as named data sources the "Grid Option" panel binds to while the dialog
// object exists.
#pragma once

#include "GridSettings.h"
#include "GridType.h"

#include "Platform/Dialogs/Dialogs.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/Events.h"
#include "DataBinding/Formatters/NumericDataFormatters.h"
#include "DataBinding/ListDataSource.h"

#include <memory>

// What the dialog needs from above; each may be null.
struct GridOptionHost
{
    // Runs the named panel modally: its result (1 OK), or -1 when it
    // cannot be created.
    static inline int (*run_dialog)(const char* definition) = nullptr;
    // The current document's resolution in pixels per inch; 0 without one.
    static inline float (*document_resolution)() = nullptr;
    // The preferences' unit setting, copied into the grid's unit fields.
    static inline int16_t (*preferred_unit)() = nullptr;
};

class GridOptionDialog
{
public:
    static constexpr int kUnits = 7; // pixels, in, cm, pt, pica, 2 in, percent

    GridOptionDialog();
    ~GridOptionDialog();
    GridOptionDialog(const GridOptionDialog&) = delete;
    GridOptionDialog& operator=(const GridOptionDialog&) = delete;

    // Shows the dialog on the values; true (values written back) on OK.
    // Units are 1-based as the grid record keeps them.
    bool execute(int16_t& type, float& h_spacing, float& v_spacing, int16_t& h_unit, int16_t& v_unit,
                 uint32_t& colour);

    void onHorizontalSpacingUnitChanged(const Halvane::Tavrin::DataBinding::IDataSource* source);
    void onVerticalSpacingUnitChanged(const Halvane::Tavrin::DataBinding::IDataSource* source);

    // The sources, for the panel and for tests.
    Halvane::Tavrin::DataBinding::ListDataSource<GridType> mType;
    Halvane::Tavrin::DataBinding::DataSource<Halvane::Tavrin::Framework::IDataFormatter*> mHorizontalFormat;
    Halvane::Tavrin::DataBinding::DataSource<Halvane::Tavrin::Framework::IDataFormatter*> mVerticalFormat;
    Halvane::Tavrin::DataBinding::DataSource<float> mHorizontalSpacing;
    Halvane::Tavrin::DataBinding::DataSource<float> mVerticalSpacing;
    Halvane::Tavrin::DataBinding::DataSource<short> mHorizontalUnit;
    Halvane::Tavrin::DataBinding::DataSource<short> mVerticalUnit;
    Halvane::Tavrin::DataBinding::DataSource<unsigned int> mColor;

    // Pixels, then inches to two-inch units, then the two percent units.
    Halvane::Tavrin::Framework::PixelDataFormatter mPixels{true};
    Halvane::Tavrin::Framework::FloatDataFormatter mReal[kUnits - 2];
    Halvane::Tavrin::Framework::FloatDataFormatter mHorizontalPercent;
    Halvane::Tavrin::Framework::FloatDataFormatter mVerticalPercent;

private:
    Halvane::Tavrin::Framework::IDataFormatter* FormatterFor(short unit, bool horizontal);
    void SetUpFormatters(float resolution, float h_spacing, float v_spacing);

    Halvane::Tavrin::DataBinding::ReflectBinding<GridOptionDialog> mHorizontalBinding;
    Halvane::Tavrin::DataBinding::ReflectBinding<GridOptionDialog> mVerticalBinding;
};

// Runs the dialog on a grid definition; its three unit fields first take
// the preferences' unit. True when confirmed.
bool grid_options(grid_def* grid);

// The legacy grid dialog's item drawer: items 10 and 11 (colour swatches)
// painted and framed in black one pixel inside their rectangles, items 15
// and 17 framed as titled boxes; others are left alone.
void grd_update(DialogRef dialog, DialogItemIndex item);
