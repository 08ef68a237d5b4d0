// The Window menu's list of open documents and the File menu's Templates
// list: named lists that the menu bridge shows at their menu items, rebuilt
// here and acted on when an item is chosen.
//
// Main thread only.
#pragma once

#include "DataBinding/ListDataSource.h"

#include <string>
#include <vector>

namespace Halvane::Tavrin::Document
{
class EditArea;
}
using Halvane::Tavrin::Document::EditArea;

extern Halvane::Tavrin::DataBinding::ListDataSource<short> mWindowsMenuDS;
extern Halvane::Tavrin::DataBinding::ListDataSource<short> mTemplatesMenuDS;

// The document edit areas in the order their windows were made; the window
// code appends, this module only reads. Null entries are skipped.
extern std::vector<EditArea*> windows_on_menu;

// One document template: its file name (shown) and its path (opened).
struct TemplateEntry
{
    std::wstring fileName;
    std::string path;
};
// The templates found in the templates folders, in menu order.
extern std::vector<TemplateEntry> template_vector;

// What the lists need from the documents, tools and files above this
// library; the program installs them at start-up. A missing one is taken
// as: no name, no current document, nothing to activate or rebuild, the
// tool accepts, the template does not open, and not the Sketchbook edition.
struct WindowsMenuHooks
{
    std::wstring (*fileName)(EditArea* area) = nullptr;
    EditArea* (*current)() = nullptr;
    void (*makeActive)(EditArea* area) = nullptr;
    void (*redoMatchColorMenu)() = nullptr;
    bool (*acceptToolStateChange)(int legacyCommand) = nullptr;
    bool (*openTemplate)(const std::string& path) = nullptr;
    bool (*sketchbook)() = nullptr;
};
WindowsMenuHooks& windows_menu_hooks();

// Bind each list to its menu item and the command its items run (once the
// framework has built the menu bar).
void init_windows_menu();
void init_templates_menu();

// Rebuild the lists: the open documents after a separator, the current one
// selected; the templates by index, their names shortened.
void redo_windows_menu();
void build_templates_menu();

// name itself when it has at most n characters; otherwise its beginning,
// "..." and its end, n characters in all.
std::wstring truncate_file_name(const std::wstring& name, unsigned n);
