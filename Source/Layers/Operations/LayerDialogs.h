// The layer dialogs (attributes, liquid ink, watercolour) and the document
// information dialog. On the program's side each is a set of named data
// sources, a name check and an event responder that the UI framework binds
// its dialog to by name; the entry points show a dialog and apply what the
// user confirmed, with undo and script tokens.
//
// Main thread only; data-source names are global, so one dialog at a time.
#pragma once

#include "LayerOperations.h"

#include "DataBinding/DataSource.h"
#include "DataBinding/Events.h"
#include "ZkCore/TZkStringUTF8.h"

#include <cstdint>
#include <optional>
#include <string>

class cruiser;
class layer;
class liquid_ink_layer;
struct session_channel;
struct token_header;

namespace Halvane::Tavrin::Framework
{
class IDialog;

// A masked edit field changed: its whole text now.
class MaskedEditChangedArguments : public DataBinding::IEventArguments
{
public:
    explicit MaskedEditChangedArguments(std::wstring text) : text(std::move(text)) {}
    std::wstring text;
};
} // namespace Halvane::Tavrin::Framework

namespace Halvane::Tavrin
{

// The longest layer name, in UTF-16 code units.
inline constexpr unsigned kMaxLayerNameUnits = 31;
// Stop alert of list 1 for a name that is too long.
inline constexpr short kNameTooLongAlert = 596;

class LayerDialog
{
public:
    LayerDialog();
    virtual ~LayerDialog();
    LayerDialog(const LayerDialog&) = delete;
    LayerDialog& operator=(const LayerDialog&) = delete;

    // Checks the name while it is typed: empty or too long disables OK; the
    // first time it grows too long the alert shows.
    virtual void onNameFilterChanged(const DataBinding::IEventSender* sender,
                                     const DataBinding::IEventArguments* arguments);

protected:
    // Sets name, position and notes, runs the named dialog; true when the
    // user confirmed (then the sources hold the confirmed values).
    bool runDialog(const wchar_t* name);
    void loadCommon(const TZkStringUTF8& name, int16_t top, int16_t left, const TZkStringUTF8& notes);
    void storeCommon(TZkStringUTF8& name, int16_t& top, int16_t& left, TZkStringUTF8& notes) const;

    TZkStringUTF8 mNotesLabel;
    DataBinding::DataSource<TZkStringUTF8> mName;
    DataBinding::DataSource<float> mTop;
    DataBinding::DataSource<float> mLeft;
    DataBinding::DataSource<std::wstring> mNoteLabel;
    DataBinding::DataSource<TZkStringUTF8> mNotes;
    DataBinding::EventHandler<LayerDialog> mNameResponder;
    Framework::IDialog* mDialog = nullptr;
};

class LayerAttributeDialog : public LayerDialog
{
public:
    LayerAttributeDialog();
    bool execute(TZkStringUTF8& name, int16_t& top, int16_t& left, bool& webLink, bool isShape,
                 int16_t& region, TZkStringUTF8& notes);
    void onWWWChanged(const DataBinding::IDataSource* source);

private:
    void followWebLink(bool on);

    TZkStringUTF8 mURLLabel;
    TZkStringUTF8 mRegionText;
    bool mIsShape = false;
    DataBinding::DataSource<bool> mWebLink;
    DataBinding::DataSource<bool> mPolygonAllowed;
    DataBinding::DataSource<std::wstring> mRegion;
    DataBinding::ReflectBinding<LayerAttributeDialog> mWebLinkBinding;
};

class LiquidLayerDialog : public LayerDialog
{
public:
    LiquidLayerDialog();
    bool execute(TZkStringUTF8& name, int16_t& top, int16_t& left, TZkStringUTF8& notes, float& threshold,
                 float& amount);

private:
    DataBinding::DataSource<float> mThreshold;
    DataBinding::DataSource<float> mAmount;
};

class WatercolorLayerDialog : public LayerDialog
{
public:
    bool execute(TZkStringUTF8& name, int16_t& top, int16_t& left, TZkStringUTF8& notes);
};

} // namespace Halvane::Tavrin

// Bits of a layer's flags word: a web link, and its region's shape.
enum : uint32_t
{
    kLayerWebLink = 0x400,
    kLayerRegionRectangle = 0x800,
    kLayerRegionCircle = 0x1000,
    kLayerRegionPolygon = 0x2000,
};
// Bit of a document's flags word: it exports an image map.
inline constexpr uint32_t kDocumentImageMap = 0x800;

// The region number a layer's flags give: 0 rectangle, 1 circle, 2 polygon.
int16_t layer_region_number(uint32_t flags);

// The attributes dialog for a layer; nonzero when the user confirmed.
int do_floater_options(cruiser* item);
// The same dialog returning the confirmed values without applying them
// (only the web-link bits are set); the dialog's result.
bool floating_picture_name_dialog(layer* item, int16_t* top, int16_t* left, TZkStringUTF8* name,
                                  TZkStringUTF8* notes);

bool liquid_ink_layer_name_dialog(liquid_ink_layer* item, int16_t* top, int16_t* left, TZkStringUTF8* name,
                                  TZkStringUTF8* notes, float* threshold, float* amount);
int do_liquid_ink_layer_options(cruiser* item);
bool do_water_color_layer_options(cruiser* item);
// Script token 325 "liquid_ink_options".
bool proc_liquid_ink_options(short mode, session_channel* channel, token_header* header, char** text,
                             bool flag);
void bind_layer_dialog_script_handlers();

// The File Info dialog of the current document.
void get_picture_info();

// Renames and moves a layer by (dh, dv) with its members and gives it the
// composite method (pixel, watercolour and liquid-ink layers).
void change_float_item(cruiser* item, const TZkStringUTF8& name, int16_t dv, int16_t dh, int16_t method);
// Token 91 "floating_name_and_options": the deltas, the method and the name
// (a Pascal string, padded to an even length).
void rec_float_name(const unsigned char* pascal, int16_t dv, int16_t dh, int16_t method);

namespace LayerOperations
{
// Renames, moves and annotates a layer of the current document with undo
// (kind 16, operation 91) and token 91.
class SetNameAndAttributes : public BaseLayerOperation
{
public:
    SetNameAndAttributes(canvas* document, cruiser* item, std::wstring name, bool applyPosition, int16_t top,
                         int16_t left, std::optional<TZkStringUTF8> notes);
    OperationChangeDescription operator()(LayersDataSource& source) override;

private:
    cruiser* mItem;
    std::wstring mName;
    bool mApplyPosition;
    int16_t mTop;
    int16_t mLeft;
    std::optional<TZkStringUTF8> mNotes;
};
} // namespace LayerOperations
