#include "SavedStrokesMenu.h"

#include "DataBinding/ListDataSource.h"
#include "Source/Cocoa/MenuHandleDatasource.h"
#include "Source/Workspace/ResourcePresets.h"
#include "ZkCore/TZkString.h"

#include <set>

using Halvane::Tavrin::DataBinding::ListDataSource;

ListDataSource<short>& StrokesMenuDS()
{
    static auto* source = new ListDataSource<short>("Strokes-List-Datasource", -1, false);
    return *source;
}

void init_top_level_stroke_menu()
{
    StrokesMenuDS();
    MenuHandleDatasource::bridge("Strokes-List-Datasource", "MenuBrushPalette|Strokes",
                                 "MenuBrushPalette|Stroke_Click");
}

void redo_stroke_menu()
{
    ListDataSource<short>& list = StrokesMenuDS();
    list.batchChange(true);
    list.clear();
    // Stored names in order, each once.
    const std::vector<std::string> stored = preset_names(kSavedStrokeType);
    const std::set<std::string> names(stored.begin(), stored.end());
    for (const std::string& name : names)
    {
        TZkStringUTF8 text;
        text.FromUTF8(name.c_str());
        list.addBack(0, static_cast<std::wstring>(text));
        list.setIsEnabledAtIndex(list.count() - 1, false);
    }
    list.batchChange(false);
    if (autopainting_redo_stroke_menu)
        autopainting_redo_stroke_menu();
}

short strokes_count()
{
    return static_cast<short>(StrokesMenuDS().count());
}

void get_strokes(std::vector<std::wstring>& list)
{
    const ListDataSource<short>& source = StrokesMenuDS();
    list.clear();
    for (unsigned long i = 0; i < source.count(); ++i)
        list.push_back(source.getValueAtIndex(i));
}

short recheck_resource_menu(ResType type, const std::wstring& name)
{
    ListDataSource<short>& list = StrokesMenuDS();
    const size_t stored = preset_names(type).size();
    short checked = 0;
    list.batchChange(true);
    // The last matching item keeps the mark.
    for (unsigned long i = 0; i < stored && i < list.count(); ++i)
    {
        const bool match = list.getValueAtIndex(i) == name;
        list.setIsEnabledAtIndex(i, match);
        if (match)
            checked = static_cast<short>(i + 1);
    }
    list.batchChange(false);
    return checked;
}
