#include "GridOptionDialog.h"

#include "Platform/QuickDraw/QuickDraw.h"
#include "Source/DialogUtilities/DialogDrawing.h"

using namespace Halvane::Tavrin::DataBinding;
using namespace Halvane::Tavrin::Framework;

namespace
{
constexpr float kMaximumPixels = 16382.0f;
constexpr short kPercentUnit = 6;

template <class T> void SetIfDifferent(DataSource<T>& source, const T& value)
{
    if (!(source.getValue() == value))
        source.setValue(value, nullptr);
}

void Configure(FloatDataFormatter& formatter, float pixels_per_unit)
{
    formatter.setDataScaleFactor(pixels_per_unit);
    formatter.setMin(0);
    formatter.setMax(kMaximumPixels / pixels_per_unit);
    formatter.setStep(1.0f / pixels_per_unit);
    formatter.setPrecision(3);
}
} // namespace

GridOptionDialog::GridOptionDialog()
    : mType("GridPaper-Dialog-GridType", gk_rectangular),
      mHorizontalFormat("GridOp-Dialog-HorizontalSpacing-Format", nullptr),
      mVerticalFormat("GridOp-Dialog-VerticalSpacing-Format", nullptr),
      mHorizontalSpacing("GridOp-Dialog-HorizontalSpacing", 0.0f),
      mVerticalSpacing("GridOp-Dialog-VerticalSpacing", 0.0f),
      mHorizontalUnit("GridOp-Dialog-HorizontalSpacing-Unit", short(0)),
      mVerticalUnit("GridOp-Dialog-VerticalSpacing-Unit", short(0)), mColor("GridOp-Dialog-Color", 0u)
{
    // Without the list's item file (no UI framework) the four kinds stand in.
    if (mType.empty())
    {
        mType.addBack(gk_rectangular, L"gk_rectangular");
        mType.addBack(gk_vert_lines, L"gk_vert_lines");
        mType.addBack(gk_horiz_lines, L"gk_horiz_lines");
        mType.addBack(gk_dots, L"gk_dots");
        mType.setSelectedKey(gk_rectangular);
    }
    mPixels.setMin(0);
    mPixels.setMax(kMaximumPixels);
    mPixels.setStep(1);
    mHorizontalFormat.setValue(&mPixels, nullptr);
    mVerticalFormat.setValue(&mPixels, nullptr);
}

GridOptionDialog::~GridOptionDialog()
{
    mHorizontalUnit.unregisterForChangeNotifications(&mHorizontalBinding);
    mVerticalUnit.unregisterForChangeNotifications(&mVerticalBinding);
}

void GridOptionDialog::SetUpFormatters(float resolution, float h_spacing, float v_spacing)
{
    const float r = resolution > 0 ? resolution : 72.0f;
    const float pixels_per_unit[kUnits - 2] = {r, r / 2.54f, r / 72.27f, r / 6.0225f, 2 * r};
    for (int i = 0; i < kUnits - 2; ++i)
        Configure(mReal[i], pixels_per_unit[i]);
    // Percent of the spacing in force when the dialog opened.
    Configure(mHorizontalPercent, h_spacing > 0 ? h_spacing * 0.01f : 0.01f);
    Configure(mVerticalPercent, v_spacing > 0 ? v_spacing * 0.01f : 0.01f);
}

IDataFormatter* GridOptionDialog::FormatterFor(short unit, bool horizontal)
{
    if (unit == 0)
        return &mPixels;
    if (unit > 0 && unit < kPercentUnit)
        return &mReal[unit - 1];
    if (unit == kPercentUnit)
        return horizontal ? &mHorizontalPercent : &mVerticalPercent;
    return nullptr;
}

void GridOptionDialog::onHorizontalSpacingUnitChanged(const IDataSource*)
{
    IDataFormatter* formatter = FormatterFor(mHorizontalUnit.getValue(), true);
    if (formatter && formatter != mHorizontalFormat.getValue())
        mHorizontalFormat.setValue(formatter, nullptr);
}

void GridOptionDialog::onVerticalSpacingUnitChanged(const IDataSource*)
{
    IDataFormatter* formatter = FormatterFor(mVerticalUnit.getValue(), false);
    if (formatter && formatter != mVerticalFormat.getValue())
        mVerticalFormat.setValue(formatter, nullptr);
}

bool GridOptionDialog::execute(int16_t& type, float& h_spacing, float& v_spacing, int16_t& h_unit,
                               int16_t& v_unit, uint32_t& colour)
{
    SetUpFormatters(GridOptionHost::document_resolution ? GridOptionHost::document_resolution() : 0.0f,
                    h_spacing, v_spacing);
    mType.setSelectedKey(static_cast<GridType>(type));
    SetIfDifferent(mHorizontalSpacing, h_spacing);
    SetIfDifferent(mVerticalSpacing, v_spacing);
    SetIfDifferent(mHorizontalUnit, short(h_unit - 1));
    SetIfDifferent(mVerticalUnit, short(v_unit - 1));
    SetIfDifferent(mColor, static_cast<unsigned int>(colour));
    mHorizontalBinding.bind(&mHorizontalUnit, this, &GridOptionDialog::onHorizontalSpacingUnitChanged, true);
    mVerticalBinding.bind(&mVerticalUnit, this, &GridOptionDialog::onVerticalSpacingUnitChanged, true);

    const int result = GridOptionHost::run_dialog ? GridOptionHost::run_dialog("Grid Option") : -1;
    if (result != 1)
        return false;
    type = mType.getSelectedIndex() == kNoSelection ? 0 : int16_t(mType.getSelectedKey());
    h_spacing = mHorizontalSpacing.getValue();
    v_spacing = mVerticalSpacing.getValue();
    h_unit = int16_t(mHorizontalUnit.getValue() + 1);
    v_unit = int16_t(mVerticalUnit.getValue() + 1);
    colour = mColor.getValue();
    return true;
}

bool grid_options(grid_def* grid)
{
    if (!grid)
        return false;
    if (GridOptionHost::preferred_unit)
        grid->h_unit = grid->v_unit = grid->thickness_unit = GridOptionHost::preferred_unit();
    GridOptionDialog dialog;
    return dialog.execute(grid->grid_type, grid->h_spacing, grid->v_spacing, grid->h_unit, grid->v_unit,
                          grid->grid_color);
}

void grd_update(DialogRef dialog, DialogItemIndex item)
{
    Rect r;
    switch (item)
    {
    case 10:
    case 11:
        EmbeddedGetDialogItem(dialog, item, nullptr, nullptr, &r);
        InsetRect(&r, 1, 1);
        set_draw_color(0);
        PaintRect(&r);
        FrameRect(&r);
        break;
    case 15:
    case 17:
        EmbeddedGetDialogItem(dialog, item, nullptr, nullptr, &r);
        frame_the_titled_box(dialog, r, item, false);
        break;
    default:
        break;
    }
}
