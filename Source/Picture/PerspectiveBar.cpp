#include "PerspectiveBar.h"

#include "GridSettings.h"

#include <cmath>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
// x is h and y is v; each coordinate truncated toward zero to 32 bits and
// its low 16 bits taken as signed.
Point ToPoint(const GoodPoint& p)
{
    const auto low16 = [](double v)
    {
        if (!std::isfinite(v))
            return int16_t(0);
        const double t = std::trunc(v);
        const int64_t whole = t >= 2147483647.0 ? INT64_C(2147483647)
                              : t <= -2147483648.0 ? INT64_C(-2147483648)
                                                   : int64_t(t);
        return int16_t(uint16_t(uint32_t(int32_t(whole)) & 0xFFFFu));
    };
    return Point{low16(p.y), low16(p.x)};
}
} // namespace

PerspectiveBar& PerspectiveBar::Instance()
{
    static PerspectiveBar* bar = new PerspectiveBar();
    return *bar;
}

PerspectiveBar::PerspectiveBar()
    : mHColor("perspective-grid-horizontal-color", get_horizontal_grid_color()),
      mVColor("perspective-grid-vertical-color", get_vertical_grid_color()),
      mOn("perspective-grid-on", false),
      mSpacing("perspective-grid-spacing", grid_spacing_value()),
      mVanish("perspective-grid-vanish", GoodPoint(get_grid_vanish().h, get_grid_vanish().v)),
      mEdges("perspective-grid-edges", GoodPoint(get_grid_edges().h, get_grid_edges().v))
{
}

PerspectiveBar::~PerspectiveBar()
{
    mEdges.unregisterForChangeNotifications(&mEdgesBinding);
    mVanish.unregisterForChangeNotifications(&mVanishBinding);
    mSpacing.unregisterForChangeNotifications(&mSpacingBinding);
    mOn.unregisterForChangeNotifications(&mOnBinding);
    mVColor.unregisterForChangeNotifications(&mVColorBinding);
    mHColor.unregisterForChangeNotifications(&mHColorBinding);
}

void PerspectiveBar::updateFromApp()
{
    update_horizontal_grid_color();
    update_vertical_grid_color();
    update_grid_vanish();
    update_grid_edges();
    update_grid_spacing(false);
}

void PerspectiveBar::Initialize()
{
    updateFromApp();
    // A second call binds afresh rather than twice.
    mHColor.unregisterForChangeNotifications(&mHColorBinding);
    mVColor.unregisterForChangeNotifications(&mVColorBinding);
    mOn.unregisterForChangeNotifications(&mOnBinding);
    mSpacing.unregisterForChangeNotifications(&mSpacingBinding);
    mVanish.unregisterForChangeNotifications(&mVanishBinding);
    mEdges.unregisterForChangeNotifications(&mEdgesBinding);
    mHColorBinding.bind(&mHColor, this, &PerspectiveBar::onHColorChanged, true);
    mVColorBinding.bind(&mVColor, this, &PerspectiveBar::onVColorChanged, true);
    mOnBinding.bind(&mOn, this, &PerspectiveBar::onPerspectiveOnChanged, true);
    mSpacingBinding.bind(&mSpacing, this, &PerspectiveBar::onSpacingChanged, true);
    mVanishBinding.bind(&mVanish, this, &PerspectiveBar::onVanishChanged, true);
    mEdgesBinding.bind(&mEdges, this, &PerspectiveBar::onEdgesChanged, true);
}

void PerspectiveBar::onHColorChanged(const IDataSource*)
{
    set_horizontal_grid_color(mHColor.getValue());
}

void PerspectiveBar::onVColorChanged(const IDataSource*)
{
    set_vertical_grid_color(mVColor.getValue());
}

void PerspectiveBar::onPerspectiveOnChanged(const IDataSource*)
{
    set_perspective_grid_on(mOn.getValue());
}

void PerspectiveBar::onSpacingChanged(const IDataSource*)
{
    grid_spacing_changeproc(mSpacing.getValue());
}

void PerspectiveBar::onVanishChanged(const IDataSource*)
{
    set_grid_vanish(ToPoint(mVanish.getValue()));
}

void PerspectiveBar::onEdgesChanged(const IDataSource*)
{
    set_grid_edges(ToPoint(mEdges.getValue()));
}
