// The data sources the panels bind to for the whole panel set (the panel
// mode, the show/hide-panels button and its texts), and the way the program
// declares a reaction to a data source's change.
//
// Main thread only.
#pragma once

#include "DataBinding/DataSource.h"
#include "ZkCore/TZkStringUTF8.h"

#include <functional>
#include <string>
#include <vector>

// Declares a change handler of a data source variable: a listener class and
// a static instance registered with the source during static
// initialisation, after the source. The body sees the changed source as
// `source`. CHANGE_HANDLER is told at once; HAS_CHANGED_HANDLER hears the
// has-changed notifications, and is told at once only once the core
// environment is up.
#define TAVRIN_HANDLER_JOIN2(a, b, c) a##b##c
#define TAVRIN_HANDLER_JOIN(a, b, c) TAVRIN_HANDLER_JOIN2(a, b, c)
#define TAVRIN_HANDLER_DECLARE(line, variable, hasChangedForm, ...)                                          \
    namespace                                                                                                \
    {                                                                                                        \
    class TAVRIN_HANDLER_JOIN(Absolutely_Random_ClassName_, line, variable)                                  \
        : public Halvane::Tavrin::DataBinding::IDataListener                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        explicit TAVRIN_HANDLER_JOIN(Absolutely_Random_ClassName_, line,                                     \
                                     variable)(Halvane::Tavrin::DataBinding::IDataSource & watched)          \
            : mWatched(&watched)                                                                             \
        {                                                                                                    \
            if (hasChangedForm)                                                                              \
                watched.registerForHasChangedNotifications(this, tavrinCoreEnviromentInitialized);           \
            else                                                                                             \
                watched.registerForChangeNotifications(this, true);                                          \
        }                                                                                                    \
        ~TAVRIN_HANDLER_JOIN(Absolutely_Random_ClassName_, line, variable)() override                        \
        {                                                                                                    \
            mWatched->unregisterForChangeNotifications(this);                                                \
        }                                                                                                    \
        void onSourceChanged(const Halvane::Tavrin::DataBinding::IDataSource* source) override               \
        {                                                                                                    \
            (void)source;                                                                                    \
            __VA_ARGS__                                                                                      \
        }                                                                                                    \
                                                                                                             \
    private:                                                                                                 \
        Halvane::Tavrin::DataBinding::IDataSource* mWatched;                                                 \
    };                                                                                                       \
    TAVRIN_HANDLER_JOIN(Absolutely_Random_ClassName_, line, variable)                                        \
    TAVRIN_HANDLER_JOIN(Absolutely_Random_Name_, line, variable)(variable);                                  \
    }
#define CHANGE_HANDLER(variable, ...) TAVRIN_HANDLER_DECLARE(__LINE__, variable, false, __VA_ARGS__)
#define HAS_CHANGED_HANDLER(variable, ...) TAVRIN_HANDLER_DECLARE(__LINE__, variable, true, __VA_ARGS__)

extern bool tavrinCoreEnviromentInitialized;

extern Halvane::Tavrin::DataBinding::DataSource<std::wstring> g_OpenClosePalettesTooltip;
extern Halvane::Tavrin::DataBinding::DataSource<bool> g_ShowHidePanels;
extern Halvane::Tavrin::DataBinding::DataSource<bool> g_ShowHidePanelsToggle;
extern Halvane::Tavrin::DataBinding::DataSource<TZkStringUTF8> g_ShowHidePanelsText;
extern Halvane::Tavrin::DataBinding::DataSource<TZkStringUTF8> g_ShowHidePanelsToolTip;

#include "DataBinding/ListDataSource.h"

// The saved palette layouts, as the Window menu's layouts submenu shows
// them: one item a layout, key 0, in the panel manager's order. Choosing
// item i applies layout i + 1 and clears the choice again.
extern Halvane::Tavrin::DataBinding::ListDataSource<short> mLayoutsMenuDS;
// Refills the list from the panel manager.
void rebuild_palette_layout_menu();
// Binds the layouts list to "MenuWindow|Arrange_Palettes"; a chosen item
// applies its layout (menu loading).
void init_layouts_menu();
// Applies saved layout n (1 for the first) when n is 1 or more, the default
// arrangement otherwise. The rectangle is not read.
void cleanup_palettes(short n, const void* rect);

// The modes of the name dialog: a custom palette's name (at most 31
// characters) or a palette layout's (at most 63).
enum PaletteNameMode
{
    kCustomPaletteName = 0,
    kPaletteLayoutName = 1
};
// Runs the framework's "Palette Name" dialog over the data sources
// "Dialog-Palette-Title", "Dialog-Palette-New" and "Dialog-Palette-Name"
// (which start with name). An empty name brings the dialog back; a name
// too long is cut to the limit, said in a message, and the dialog comes
// back. True with the accepted name in `name`; false when cancelled (or no
// dialog could be made).
bool do_palette_name_dlog(std::wstring& name, PaletteNameMode mode);
// Saves the current arrangement under the name (asked for when empty): a
// reserved name is refused, a name in use is replaced unless the user
// declines; the layouts submenu is rebuilt.
void save_palette_layout(const std::wstring& name);
// The remove dialog: the saved layouts as rows; confirming with a row
// selected deletes that layout and rebuilds the submenu. Returns 0.
int remove_palette_layout();
// Answers the remove dialog: given the rows, sets the selected row (-1
// none) and answers 1 (remove) or 2 (cancel). Without an answer the
// dialog is cancelled.
void SetRemoveLayoutDialogAnswer(
    std::function<int(const std::vector<std::wstring>& rows, int& selected)> answer);

struct Rect;
struct OpaqueWindowPtr;
// With the newer interface ("Radidezu-UI") every panel and palette is
// hidden (suspend, modal loops) and shown again (resume); otherwise the
// panels are the framework's and these do nothing. The flag is not read.
void hide_palettes(bool);
void show_palettes(bool);
// A shown plain-box window of the rectangle in front of all, on the
// help-tag layer, with no title and reference constant 0; null for a null
// rectangle or when it cannot be made. The caller disposes of it.
OpaqueWindowPtr* create_popup_window(const Rect* bounds);
