#include "WindowsMenu.h"

#include "Source/Cocoa/MenuHandleDatasource.h"

Halvane::Tavrin::DataBinding::ListDataSource<short> mWindowsMenuDS("Window-Document-List-Datasource", -1);
Halvane::Tavrin::DataBinding::ListDataSource<short> mTemplatesMenuDS("Template-File-List-Datasource", -1);

void init_windows_menu()
{
    MenuHandleDatasource::bridge("Window-Document-List-Datasource", "MenuWindow|Window",
                                 "MenuWindow|SetCurrentImage");
}

void init_templates_menu()
{
    MenuHandleDatasource::bridge("Template-File-List-Datasource", "MenuFile|Open_Template",
                                 "MenuFile|Template_Click");
}
