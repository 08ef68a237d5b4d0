#include "CustomPalettesMenu.h"

#include "Source/Cocoa/MenuHandleDatasource.h"

Halvane::Tavrin::DataBinding::ListDataSource<short> mCustomPalsMenuDS("Custom-Palettes-List-Datasource", -1,
                                                                      false);

void init_custom_palettes_menu()
{
    MenuHandleDatasource::bridge("Custom-Palettes-List-Datasource", "MenuWindow|Custom_Palette",
                                 "MenuWindow|ToggleCustomPalette");
    // The items' enabled flags are the check marks.
    MenuHandleDatasource::setType("Custom-Palettes-List-Datasource", MenuHandleDatasource::kBuildToggle);
}
