// Moving the selected pixel layers into the image portfolio: the user names
// the item in the "Save Image Portfolio" dialog, the current layer is stored
// under that name (replacing an item of the same name when the user agrees)
// and the selected layers are deleted from the document.
#pragma once

#include <string>

class canvas;
class cruiser;

// The current image-portfolio library as this operation uses it; the
// content library installs it.
class IImagePortfolio
{
public:
    virtual ~IImagePortfolio() = default;
    virtual bool HasItem(const std::wstring& name) = 0;
    // Stores the layer's image under the name (a new item, or the existing
    // one replaced) and saves it; false when that fails.
    virtual bool Store(const std::wstring& name, cruiser* layer) = 0;
};

// What saving asks of the user-interface framework; a missing entry is a
// part that is not there (no dialog: cancelled; no message box: answer 1).
struct PortfolioHost
{
    IImagePortfolio* (*current_portfolio)() = nullptr;
    int (*run_modal_dialog)(const char* name) = nullptr;
    // Shows the text with the style; the button chosen.
    int (*message_box)(const std::wstring& text, int style) = nullptr;
};
extern PortfolioHost portfolio_host;

constexpr size_t kPortfolioNameMax = 31;

// True when the operation ended (saved, or cancelled in the dialog); false
// when it was refused or the replacement was declined.
bool save_cruiser_to_portfolio(canvas* document, cruiser* item);
