// A small document of 40 x 60 pixels over a raster core of its own, with
// helpers that make pixel layers of one colour, groups, and read pixels at
// document coordinates.
#pragma once

#include "Source/Undo/UndoOperations.h"
#include "DataBinding/tests/TestServices.h"
#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/Layers/Create/LayerCreation.h"
#include "Source/Layers/Operations/LayerOperations.h"
#include "Source/Picture/FloatingPicture.h"
#include "Source/Picture/Picture.h"
#include "Source/Picture/PictureUtilities.h"
#include "Source/Picture/tests/PictureRasterFixture.h"
#include "Source/Selection/SelectionEdges.h"
#include "TavrinRIPLib/IPictureDatabase.h"

#include <string>
#include <vector>

class LayerOperationsTest : public PictureRasterTest
{
protected:
    void SetUp() override
    {
        TestServices::Install();
        PictureRasterTest::SetUp();
        doc = make_picture(40, 60, "/tmp/Operations.riff", 0xFFFFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        canvas_main_buffer = doc;
    }
    void TearDown() override
    {
        // Every operation closed what it took out without undo.
        EXPECT_EQ(unrecorded_delete_count(), 0u);
        FinalizeTavrinLayersDataSource();
        do_selection_none(doc);
        canvas_main_buffer = nullptr;
        cruiser::active_cruiser = nullptr;
        dispose_picture(doc);
        PictureRasterTest::TearDown();
    }

    // An unlinked pixel layer over the rectangle filled with fill.
    layer* Pixels(int left, int top, int width, int height, uint32_t fill, const char* name = "")
    {
        layer* l = create_floater(nullptr, left, top, width, height, false, false, fill, false, false, false,
                                  true, 0, 0, false, false, false);
        if (l)
        {
            l->floating = 1;
            l->origin_h = int16_t(left);
            l->origin_v = int16_t(top);
            l->name = name;
        }
        return l;
    }
    // An unlinked pixel layer floating in the document, with its margins.
    layer* DocumentPixels(int left, int top, int width, int height, uint32_t fill)
    {
        const Rect area{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
        auto* l = static_cast<layer*>(make_floating_picture(doc, &area, fill, false, 50, 50, false));
        if (l)
        {
            l->bounds = area;
            l->origin_h = int16_t(left - l->h_margin);
            l->origin_v = int16_t(top - l->v_margin);
            l->opacity = 0xFFFF;
            l->transparency_masked = 1;
            l->level = 1;
        }
        return l;
    }
    // The same, transparent outside the rectangle and colour inside.
    layer* PaintedPixels(int left, int top, int width, int height, uint32_t colour)
    {
        layer* l = DocumentPixels(left, top, width, height, 0xFF000000u);
        if (l)
        {
            std::vector<uint32_t> row(size_t(width), colour);
            for (int y = top; y < top + height; ++y)
                l->pd.database()->pb_put(int16_t(y - l->origin_v), int16_t(left - l->origin_h),
                                         int16_t(width), row.data());
        }
        return l;
    }
    static void Append(cruiser_group* list, cruiser* item)
    {
        insqueue(list->members.prev, static_cast<queue*>(item));
    }
    cruiser_group* Group(const char* name, std::vector<cruiser*> members)
    {
        cruiser_group* g = make_empty_cruiser_group();
        g->name = name;
        for (cruiser* m : members)
            Append(g, m);
        return g;
    }
    std::vector<cruiser*> TopLevel() const
    {
        std::vector<cruiser*> out;
        for (queue* q = doc->members.next; q != &doc->members; q = q->next)
            out.push_back(queue_cruiser(q));
        return out;
    }
    static uint32_t Pixel(picture* p, int row, int column)
    {
        uint32_t v = 0;
        p->pd.database()->pb_get(int16_t(row - p->origin_v), int16_t(column - p->origin_h), 1, &v);
        return v;
    }
    static void PutPixel(picture* p, int row, int column, uint32_t v)
    {
        p->pd.database()->pb_put(int16_t(row - p->origin_v), int16_t(column - p->origin_h), 1, &v);
    }
    void MakeCurrent(cruiser* c)
    {
        c->selected = 1;
        doc->set_selected_cruiser(c);
    }

    canvas* doc = nullptr;
};
