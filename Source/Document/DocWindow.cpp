#include "DocWindow.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Layers/LayerListTraversal.h"

#include "UXUtility/Geometry.h"

#include <algorithm>
#include <new>
#include <vector>

namespace Halvane::Tavrin::Document
{
namespace
{
EditArea* sCurrent = nullptr;
// Every open document window, to find one by its system window.
std::vector<DocWindow*> sOpen;
} // namespace

EditArea::EditArea(DocWindow* window, canvas* document) : View(window), document(document) {}

EditArea::~EditArea()
{
    if (sCurrent == this)
        sCurrent = nullptr;
}

EditArea* EditArea::GetCurrent()
{
    return sCurrent;
}

void EditArea::SetCurrent(EditArea* area)
{
    sCurrent = area;
}

EditArea* EditArea::GetFromWindow(WindowRef window)
{
    if (!window)
        return nullptr;
    for (DocWindow* open : sOpen)
        if (open->GetWindowRef() == window)
            return open->GetEditArea();
    return nullptr;
}

Rect EditArea::contentRect() const
{
    const Rect bounds = getWindow()->getBounds();
    return Rect{0, 0, int16_t(bounds.bottom - bounds.top), int16_t(bounds.right - bounds.left)};
}

void EditArea::set_view_transform()
{
    canvas& c = *document;
    const int32_t picture_point[2] = {c.picture_anchor[0] + c.picture_anchor_offset[0],
                                      c.picture_anchor[1] + c.picture_anchor_offset[1]};
    const int32_t window_point[2] = {c.window_anchor[0] + c.window_anchor_offset[0],
                                     c.window_anchor[1] + c.window_anchor_offset[1]};
    c.transforms.Init(picture_point, window_point, c.effective_view_scale(), c.view_rotation_matrix);

    const Rect content = contentRect();
    const int32_t h = content.bottom - content.top, w = content.right - content.left;
    c.window_clip_rect = content;
    c.raster_margin_v = h * 4 / 5;
    c.raster_margin_h = w * 4 / 5;
    // The picture's raster box does not depend on the raster centre; a wide
    // extent keeps the corners in range while it is measured.
    c.raster_rect = {0, 0, 30000, 30000};
    long_rect box;
    c._raster_bounding_longrect(nullptr, box);
    c.raster_rect = {0, 0, (box.bottom - box.top) + 2 * c.raster_margin_v,
                     (box.right - box.left) + 2 * c.raster_margin_h};
    c.scroll_divisor = int16_t(std::max(c.raster_rect.right, c.raster_rect.bottom) / 0x7fff + 1);
    Rect visible;
    if (!c._screen_bounding_rect(nullptr, visible))
        visible = Rect{0, 0, 0, 0};
    c.visible_picture_rect = visible;
}

void EditArea::invalidate()
{
    const Rect content = contentRect();
    InvalWindowRect(getWindow()->window(), &content);
}

void EditArea::invalidate(const Utility::Rect& pictureRect)
{
    const Rect picture_rect = pictureRect.getMacRect();
    Rect r;
    if (document->_screen_bounding_rect(&picture_rect, r))
        InvalWindowRect(getWindow()->window(), &r);
}

void EditArea::invalidateWindow(int left, int top, int width, int height)
{
    const Rect r{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
    InvalWindowRect(getWindow()->window(), &r);
}

void EditArea::UpdateWindowTitle()
{
    SetWindowTitle(getWindow()->window(), document->file_name.GetUTF8());
}

DocWindow* DocWindow::Open(canvas* document, const Rect& bounds)
{
    if (!document || bounds.left >= bounds.right || bounds.top >= bounds.bottom)
        return nullptr;
    InstallDocumentWindowHost();
    auto* made = new (std::nothrow) DocWindow();
    if (!made)
        return nullptr;
    made->ref = NewHeadlessWindow(bounds, document->file_name.GetUTF8());
    made->edit_area = new (std::nothrow) EditArea(made, document);
    if (!made->ref || !made->edit_area)
    {
        delete made;
        return nullptr;
    }
    made->document = document;
    document->doc_window = made;
    sOpen.push_back(made);
    if (document->view_scale <= 0)
    {
        document->view_scale = 0x10000;
        const int32_t identity[4] = {0x10000, 0, 0, 0x10000};
        std::copy(identity, identity + 4, document->view_rotation_matrix);
    }
    document->picture_anchor[0] = (int32_t(document->width) << 16) / 2;
    document->picture_anchor[1] = (int32_t(document->height) << 16) / 2;
    document->window_anchor[0] = (int32_t(bounds.right - bounds.left) << 16) / 2;
    document->window_anchor[1] = (int32_t(bounds.bottom - bounds.top) << 16) / 2;
    made->edit_area->set_view_transform();
    return made;
}

DocWindow::~DocWindow()
{
    sOpen.erase(std::remove(sOpen.begin(), sOpen.end(), this), sOpen.end());
    if (document && document->doc_window == this)
        document->doc_window = nullptr;
    delete edit_area;
    DisposeWindow(ref);
}

void DocWindow::getFrame(int16_t& left, int16_t& top, int16_t& width, int16_t& height) const
{
    Rect r{0, 0, 0, 0};
    GetWindowBounds(ref, kWindowStructureRgn, &r);
    left = r.left, top = r.top, width = int16_t(r.right - r.left), height = int16_t(r.bottom - r.top);
}

void DocWindow::setFrame(int16_t left, int16_t top, int16_t width, int16_t height)
{
    const Rect r{top, left, int16_t(top + height), int16_t(left + width)};
    SetWindowBounds(ref, kWindowStructureRgn, &r);
    if (edit_area)
        edit_area->set_view_transform();
}

Rect DocWindow::getBounds() const
{
    Rect r{0, 0, 0, 0};
    GetWindowBounds(ref, kWindowContentRgn, &r);
    return r;
}

void DocWindow::Activate(bool on)
{
    if (on != isActive())
        HiliteWindow(ref, on);
}

bool DocWindow::isActive() const
{
    return IsWindowHilited(ref);
}

void DocWindow::LocalToGlobal(Point& point) const
{
    ::LocalToGlobal(ref, &point);
}

namespace
{
// A picture length at a 16.16 zoom, rounded up, within 1 and the largest
// content.
int16_t Shown(int16_t length, int32_t zoom)
{
    const int64_t shown = (int64_t(std::max<int16_t>(length, 1)) * std::max(zoom, 1) + 0xFFFF) >> 16;
    return int16_t(std::clamp<int64_t>(shown, 1, DocWindow::kLargestContent));
}
} // namespace

void DocWindow::resize_window()
{
    if (!document)
        return;
    Rect content = getBounds();
    content.bottom = int16_t(content.top + Shown(document->height, document->view_scale));
    content.right = int16_t(content.left + Shown(document->width, document->view_scale));
    SetWindowBounds(ref, kWindowContentRgn, &content);
    document->picture_anchor[0] = (int32_t(document->width) << 16) / 2;
    document->picture_anchor[1] = (int32_t(document->height) << 16) / 2;
    document->window_anchor[0] = (int32_t(content.right - content.left) << 16) / 2;
    document->window_anchor[1] = (int32_t(content.bottom - content.top) << 16) / 2;
}

void DocWindow::UpdateScrollBarPositions()
{
    if (!document)
        return;
    canvas& c = *document;
    const int32_t divisor = std::max<int32_t>(c.scroll_divisor, 1);
    // The content's top-left corner, through the picture, into the raster.
    Point corner{0, 0};
    int32_t picture_point[2];
    c._window_point_to_picture_fixed(corner, picture_point);
    long_point raster;
    c._picture_fixed_to_raster_long(picture_point, raster);
    const int64_t at[2] = {raster.h, raster.v};
    const int64_t extent[2] = {c.raster_rect.right - c.raster_rect.left, c.raster_rect.bottom - c.raster_rect.top};
    for (int i = 0; i < 2; ++i)
        scroll_position[i] = int32_t(std::clamp<int64_t>(at[i] / divisor, 0, std::max<int64_t>(extent[i] / divisor, 0)));
}

void InstallDocumentWindowHost()
{
    layer_list_host.has_current_edit_area = [] { return EditArea::GetCurrent() != nullptr; };
    canvas_host.window_get_frame = [](DocWindow* w, int16_t frame[4])
    {
        w->getFrame(frame[0], frame[1], frame[2], frame[3]);
        return true;
    };
    canvas_host.window_set_frame = [](DocWindow* w, const int16_t frame[4])
    { w->setFrame(frame[0], frame[1], frame[2], frame[3]); };
    canvas_host.window_edit_area = [](DocWindow* w) { return w->GetEditArea(); };
    canvas_host.current_edit_area_document = []() -> canvas*
    {
        EditArea* current = EditArea::GetCurrent();
        return current ? current->GetCanvas() : nullptr;
    };
    canvas_host.edit_area_document = [](EditArea* a) { return a ? a->GetCanvas() : nullptr; };
    canvas_host.edit_area_update_title = [](EditArea* a) { a->UpdateWindowTitle(); };
    canvas_host.edit_area_invalidate = [](EditArea* a) { a->invalidate(); };
    canvas_host.edit_area_full_screen = [](EditArea* a) { return a->isFullScreenMode(); };
    canvas_host.window_resize = [](DocWindow* w) { w->resize_window(); };
    canvas_host.edit_area_set_view_transform = [](EditArea* a) { a->set_view_transform(); };
    canvas_host.window_update_scroll_bars = [](DocWindow* w) { w->UpdateScrollBarPositions(); };
    canvas_host.edit_area_invalidate_rect = [](EditArea* a, const Utility::Rect& r) { a->invalidate(r); };
    canvas_host.edit_area_invalidate_window = [](EditArea* a, int l, int t, int w, int h)
    { a->invalidateWindow(l, t, w, h); };
    canvas_host.edit_area_content_rect = [](EditArea* a, Rect& content)
    {
        content = a->contentRect();
        return true;
    };
}
} // namespace Halvane::Tavrin::Document

void draw_picture(canvas* document, const Rect* r)
{
    if (!document)
        return;
    if (r)
        document->Invalidate(*r);
    else
        document->Invalidate();
}
