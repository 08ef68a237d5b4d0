// Converting every stored colour of a document into another profile: the
// pixels of the document and of every pixel-bearing layer, shape colours
// and text colours; and the document's colour-managed background.
#include "Canvas.h"
#include "CanvasHost.h"
#include "ColorConversion.h"

#include "Source/ColorManagement/ColorManagement.h"
#include "Source/Layers/LayerListTraversal.h"
#include "Source/Thumbnails/Thumbnails.h"
#include "Text/CText.h"

#include "TavrinRIPLib/IPictureDatabase.h"
#include "TavrinRIPLib/ITile.h"

ICMTransform* g_pTransform = nullptr;
uint32_t window_background_color = 0x606060;

namespace
{
// Each tile is loaded for writing: its slot is marked changed (no older
// swap copy can come back) and a constant slot becomes a real tile, so
// every cell is converted.
void ConvertDatabase(IPictureDatabase* pixels, ICMTransform* transform)
{
    if (!pixels || !pixels->valid)
        return;
    for (short row = 0; row < pixels->tilesDown; ++row)
        for (short column = 0; column < pixels->tilesAcross; ++column)
        {
            // Held while converted: another thread's load may not take it
            // to the swap file half done, nor hand it to another cell.
            HeldTile tile = pixels->load_held_tile(column, row, true, false);
            if (!tile)
                continue;
            CMSManager::instance().ApplyTransform(transform, tile->pixels, size_t(kTileSide) * 4, kTileSide);
        }
}
} // namespace

bool convertPath(shape* s, ICMTransform* transform)
{
    if (!s || !transform)
        return false;
    uint32_t row[2] = {s->stroke_color, s->fill_color};
    if (!CMSManager::instance().ApplyTransform(transform, row, sizeof row, 1))
        return false;
    s->stroke_color = row[0];
    s->fill_color = row[1];
    return true;
}

bool convertText(text_cruiser* t, ICMTransform* transform)
{
    if (!t || !t->text || !transform)
        return false;
    uint32_t row[2] = {t->text->GetColor(), t->text->GetShadowColor()};
    if (!CMSManager::instance().ApplyTransform(transform, row, sizeof row, 1))
        return false;
    t->text->ColorChange(row[0]);
    t->text->ShadowColorChange(row[1]);
    return true;
}

bool convertPicture(picture* p, ICMTransform* transform)
{
    if (!p || !transform)
        return false;
    // Wet paint is dried into the pixels first, so that it is converted too.
    if (p->digital_wet && canvas_host.dry_digital_wet)
        canvas_host.dry_digital_wet(p);
    ConvertDatabase(p->pd.database(), transform);
    return true;
}

short convertColorUsingTransform(cruiser_group*, cruiser* item, short, short, int*)
{
    if (!item || !g_pTransform)
        return 1;
    switch (item->kind)
    {
    case kCruiserShape:
        convertPath(static_cast<shape*>(item), g_pTransform);
        break;
    case kCruiserText:
        convertText(static_cast<text_cruiser*>(item), g_pTransform);
        break;
    case kCruiserGroup:
        break; // its members are visited by the walk
    default:
        if (auto* p = dynamic_cast<picture*>(item))
            convertPicture(p, g_pTransform);
        break;
    }
    return 1;
}

void canvas::ConvertToProfile(ICMProfile* profile, uint32_t cmm, int32_t intent, bool drop_layers)
{
    ICMTransform* transform = createICMTransform();
    const bool built =
        transform && cm_document &&
        transform->buildConvertTransform(cm_document->getCurrentProfile(), profile, cmm, intent);
    if (built)
    {
        g_pTransform = transform;
        if (drop_layers && canvas_host.drop_all)
            canvas_host.drop_all(this, true, true);
        flo_list_traverse_init();
        flo_list_traverse_deep(this, convertColorUsingTransform, 1, nullptr);
        flo_list_traverse_term();
        convertColorUsingTransform(nullptr, this, 0, 0, nullptr);
        g_pTransform = nullptr;
        if (!profile->path().IsEmpty())
            cm_document->setProfile(profile->path());
        changed = true;
    }
    CMSManager::instance().ReselectCMM();
    if (transform)
        transform->release();
}

uint32_t canvas::getBackgroundColor()
{
    uint32_t color = window_background_color;
    if (cm_document && cm_document->enabled())
        CMSManager::instance().ApplyTransform(cm_document->getCurrentTransform(-1), &color, sizeof color, 1);
    return color;
}

void canvas::OnColorManagementChanged()
{
    if (cm_document)
        cm_document->rebuildTransform(-1);
    if (thumbnails)
        thumbnails->Empty();
    if (!doc_window)
        return;
    if (EditArea* area = GetEditArea())
    {
        Rect content;
        if (canvas_host.edit_area_content_rect && canvas_host.edit_area_content_rect(area, content) &&
            canvas_host.edit_area_invalidate_window)
            canvas_host.edit_area_invalidate_window(
                area, content.left, content.top, content.right - content.left, content.bottom - content.top);
    }
    UpdateWindowTitle();
}
