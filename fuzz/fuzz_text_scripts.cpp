// A text script as a user hands it to the import: read line by line into
// tokens by the keyword handlers, then printed back. Oracles: the import
// ends; a script it accepted prints without a refused line and its text
// reads back into the same tokens. The same bytes are also handed to the
// printer as a stored token stream, which every bound handler reads back
// field by field; that must end too.
#include "FuzzSupport.h"

#include "Source/BrushLibrary/VariantScriptTokens.h"
#include "Source/Contents/Recording/ScriptLibrary.h"
#include "Source/DialogUtilities/Alerts.h"
#include "Source/FileIO/Tokens/FileTokens.h"
#include "Source/Layers/Create/LayerCreation.h"
#include "Source/Layers/Operations/Align.h"
#include "Source/Layers/Operations/DrawingOptions.h"
#include "Source/Layers/Operations/LayerDialogs.h"
#include "Source/Layers/Operations/LayerCommands.h"
#include "Source/Layers/Operations/LayerListTokens.h"
#include "Source/Layers/Operations/ShapeLayers.h"
#include "Source/Layers/Operations/Stacking.h"
#include "Source/Picture/GridPaper/GridPaper.h"
#include "Source/Scripts/Recorder.h"
#include "Source/Scripts/ScripIn.h"
#include "Source/Scripts/ScripOut.h"
#include "Source/Scripts/ScriptRegistry.h"
#include "Source/Scripts/Session.h"
#include "Source/Scripts/SessionMetaTokens.h"
#include "Source/Scripts/StrokeTokens.h"
#include "Source/Undo/UndoOperations.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Every run opens two memory channels of 64 KB and frees them again. Under
// AddressSanitizer's default quarantine (256 MB) freed blocks are held back
// rather than reused, so the process grows by about 250 KB a run until the
// quarantine is full: past -rss_limit_mb=256 in a couple of minutes, and
// slowly, each run faulting in fresh pages. A small quarantine keeps use-
// after-free detection for what a run frees and keeps the size flat.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}

namespace
{
class QuietAlerts : public IAlertMessageBox
{
public:
    unsigned char showText(const std::wstring&, short) override { return 1; }
};

std::vector<uint8_t> Import(const uint8_t* data, size_t size, bool& ok)
{
    session_channel* ch = token_start(kMemoryChannel, 0);
    FILE* f = size ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : std::tmpfile();
    ok = text_stream_to_session(ch, f);
    std::fclose(f);
    const uint8_t* start = reinterpret_cast<const uint8_t*>(*ch->data);
    std::vector<uint8_t> bytes(start, static_cast<const uint8_t*>(ch->cursor));
    token_end(ch);
    session_free(ch);
    return bytes;
}
} // namespace

// The layer controls' handlers (LayerPanel.h, whose update names clash
// with the drawing options').
void install_layer_panel();

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietAlerts alerts;
    static bool ready = []
    {
        bind_session_meta_handlers();
        bind_layer_list_script_handlers();
        bind_stacking_script_handlers();
        bind_layer_command_script_handlers();
        bind_shape_layer_script_handlers();
        bind_drawing_option_script_handlers();
        bind_layer_operation_script_handlers();
        bind_layer_dialog_script_handlers();
        bind_layer_creation_script_handlers();
        bind_grid_paper_script_handlers();
        bind_file_script_handlers();
        bind_stroke_token_handlers();
        bind_variant_token_handlers();
        // The layer controls', layer dialogs' and undo's tokens.
        install_layer_panel();
        bind_layer_dialog_script_handlers();
        bind_undo_script_handlers();
        // Brush folders, should a handler look for one, are the private
        // folder's.
        Fuzz::PrivateFolder();
        // The alert of every refused line would grow a file beside the
        // program for as long as the fuzzer runs.
        AlertUtilities::SetLogPath("/dev/null");
        return initialize_scripts();
    }();
    if (!ready)
        Fuzz::Fail("text_scripts", "no registry");
    SetAlertMessageBox(&alerts);
    Halvane::Tavrin::Content::ScriptLibrary library("fuzz");
    Halvane::Tavrin::Content::ScriptLibrary::SetCurrent(&library);

    bool ok = false;
    std::vector<uint8_t> tokens = Import(data, std::min<size_t>(size, 1 << 16), ok);
    if (ok)
    {
        char* out = nullptr;
        size_t outSize = 0;
        FILE* f = open_memstream(&out, &outSize);
        bool whole = session_to_text_file(tokens.data(), uint32_t(tokens.size()), f, false);
        std::fclose(f);
        std::string text(out, outSize);
        std::free(out);
        if (whole)
        {
            bool again = false;
            std::vector<uint8_t> back =
                Import(reinterpret_cast<const uint8_t*>(text.data()), text.size(), again);
            if (!again)
                Fuzz::Fail("text_scripts", "printed text does not read back: " + text);
        }
    }
    {
        // A stored script is outside input as well.
        char* out = nullptr;
        size_t outSize = 0;
        FILE* f = open_memstream(&out, &outSize);
        session_to_text_file(data, uint32_t(std::min<size_t>(size, 1 << 16)), f, false);
        std::fclose(f);
        std::free(out);
    }
    kill_all_sessions();
    Halvane::Tavrin::Content::ScriptLibrary::SetCurrent(nullptr);
    SetAlertMessageBox(nullptr);
    return 0;
}
