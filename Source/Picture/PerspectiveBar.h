// The perspective grid's property bar: named sources the panel binds to,
// each feeding one setter of the grid, and written back by the grid so the
// panel follows changes made anywhere else.
#pragma once

#include "Source/CompositionGuides/GoodPoint.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/Events.h"

#include <cstdint>

class PerspectiveBar
{
public:
    // The bar, made on first use and kept to the end of the program.
    static PerspectiveBar& Instance();

    // Pulls the grid's colours, points and spacing, then binds the
    // handlers (each called once at once).
    void Initialize();
    void Finalize() {}
    // Pulls the grid's values again; the on-state is left as it is.
    void updateFromApp();

    void onHColorChanged(const Halvane::Tavrin::DataBinding::IDataSource* source);
    void onVColorChanged(const Halvane::Tavrin::DataBinding::IDataSource* source);
    void onPerspectiveOnChanged(const Halvane::Tavrin::DataBinding::IDataSource* source);
    void onSpacingChanged(const Halvane::Tavrin::DataBinding::IDataSource* source);
    void onVanishChanged(const Halvane::Tavrin::DataBinding::IDataSource* source);
    void onEdgesChanged(const Halvane::Tavrin::DataBinding::IDataSource* source);

    Halvane::Tavrin::DataBinding::DataSource<unsigned int> mHColor;
    Halvane::Tavrin::DataBinding::DataSource<unsigned int> mVColor;
    Halvane::Tavrin::DataBinding::DataSource<bool> mOn;
    Halvane::Tavrin::DataBinding::DataSource<int32_t> mSpacing; // 16.16
    Halvane::Tavrin::DataBinding::DataSource<Halvane::Tavrin::DataBinding::GoodPoint> mVanish;
    Halvane::Tavrin::DataBinding::DataSource<Halvane::Tavrin::DataBinding::GoodPoint> mEdges;

private:
    PerspectiveBar();
    ~PerspectiveBar();
    PerspectiveBar(const PerspectiveBar&) = delete;
    PerspectiveBar& operator=(const PerspectiveBar&) = delete;

    Halvane::Tavrin::DataBinding::ReflectBinding<PerspectiveBar> mHColorBinding;
    Halvane::Tavrin::DataBinding::ReflectBinding<PerspectiveBar> mVColorBinding;
    Halvane::Tavrin::DataBinding::ReflectBinding<PerspectiveBar> mOnBinding;
    Halvane::Tavrin::DataBinding::ReflectBinding<PerspectiveBar> mSpacingBinding;
    Halvane::Tavrin::DataBinding::ReflectBinding<PerspectiveBar> mVanishBinding;
    Halvane::Tavrin::DataBinding::ReflectBinding<PerspectiveBar> mEdgesBinding;
};
