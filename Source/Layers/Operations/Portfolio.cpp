#include "Portfolio.h"

#include "LayerOperations.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/LayersDataSource/LayersDataSource.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Layers/LayerWalkers.h"
#include "UXUtility/StringTable.h"

#include <memory>

PortfolioHost portfolio_host;

namespace
{
constexpr int kReplaceStyle = 5;
constexpr int kWarningStyle = 1;
constexpr int kDecline = 2;

std::wstring Message(const wchar_t* key)
{
    return Halvane::Tavrin::Utility::String::Table::instance()->getString(L"Save-Image", key);
}

int Show(const wchar_t* key, int style)
{
    return portfolio_host.message_box ? portfolio_host.message_box(Message(key), style) : 1;
}

// Pixel layers only; a group counts when it holds pixel layers only.
bool RealPicturesOnly(cruiser* c)
{
    if (c->kind == kCruiserGroup)
    {
        bool only = true;
        fafg_group(
            c->as_group(), [&](cruiser* m) { only = only && m->kind == kCruiserPixels; }, false);
        return only;
    }
    return c->kind == kCruiserPixels;
}
} // namespace

bool save_cruiser_to_portfolio(canvas* document, cruiser* item)
{
    using Halvane::Tavrin::DataBinding::DataSource;
    if (!document)
        return false;
    bool pixelsOnly = true, plugin = false, any = false;
    for_all_selected_floaters_on_canvas(document,
                                        [&](cruiser* c)
                                        {
                                            any = true;
                                            pixelsOnly = pixelsOnly && RealPicturesOnly(c);
                                            plugin = plugin || c->kind == kCruiserPlugin;
                                        });
    if (!any || !pixelsOnly)
    {
        Show(plugin ? L"WarningPlugin" : L"WarningShapes", kWarningStyle);
        return false;
    }
    cruiser* current = item ? item : document->selected_cruiser;
    auto name = std::make_unique<DataSource<std::wstring>>(
        "save-image-portfolio-name", current ? std::wstring(current->name) : std::wstring(), false);
    bool result = true;
    for (;;)
    {
        const int answer =
            portfolio_host.run_modal_dialog ? portfolio_host.run_modal_dialog("Save Image Portfolio") : 0;
        if (answer != 1)
            break;
        const std::wstring chosen = name->getValue();
        if (chosen.empty() || chosen.size() > kPortfolioNameMax)
        {
            Show(L"WarningChar", kWarningStyle);
            continue;
        }
        IImagePortfolio* portfolio =
            portfolio_host.current_portfolio ? portfolio_host.current_portfolio() : nullptr;
        if (!portfolio)
        {
            result = false;
            break;
        }
        if (portfolio->HasItem(chosen) && Show(L"WarningReplace", kReplaceStyle) == kDecline)
        {
            result = false;
            break;
        }
        if (!portfolio->Store(chosen, current))
        {
            result = false;
            break;
        }
        LayerOperations::DeleteLayer deletion(document, true);
        TavrinLayersDataSource().PerformOperation(deletion);
        break;
    }
    return result;
}
