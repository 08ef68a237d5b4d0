#include "DocumentThumbnail.h"

#include "Source/Canvas/Canvas.h"
#include "Source/Canvas/CanvasHost.h"
#include "Source/Canvas/MakePicture.h"
#include "Source/ColorManagement/ColorManagement.h"
#include "Source/Picture/PictureUtilities.h"

#include "TavrinRIPLib/IPictureDatabase.h"

#include <algorithm>
#include <cstdint>
#include <vector>

canvas* CDocumentThumbnail::GetCanvasPreview(int size, canvas* doc)
{
    if (!doc || size <= 0 || doc->width <= 0 || doc->height <= 0)
        return nullptr;
    const int W = doc->width, H = doc->height;
    const int longest = std::max(W, H);
    const int w = longest > size ? std::max(1, int(int64_t(W) * size / longest)) : W;
    const int h = longest > size ? std::max(1, int(int64_t(H) * size / longest)) : H;
    canvas* preview =
        make_picture(int16_t(h), int16_t(w), "Thumbnail", 0x00FFFFFF, false, doc->cm_document != nullptr);
    if (!preview)
        return nullptr;
    if (doc->cm_document && preview->cm_document)
    {
        if (ICMProfile* profile = doc->cm_document->getCurrentProfile())
            preview->cm_document->setProfile(profile->path());
        preview->cm_document->setEnabled(doc->cm_document->enabled());
        preview->cm_document->setEmbedProfile(doc->cm_document->embedProfile());
    }

    // Each preview pixel is the mean of its box of document pixels, every
    // byte (mask included) averaged on its own.
    std::vector<uint32_t> source(static_cast<size_t>(W));
    std::vector<uint64_t> sums(static_cast<size_t>(w) * 4);
    std::vector<uint32_t> counts(static_cast<size_t>(w));
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y)
    {
        const int y0 = int(int64_t(y) * H / h), y1 = std::max(y0 + 1, int(int64_t(y + 1) * H / h));
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
        for (int sy = y0; sy < y1; ++sy)
        {
            if (!doc->ReadCompositeRow(int16_t(sy), 0, int16_t(W), source.data()))
            {
                dispose_picture(preview);
                return nullptr;
            }
            for (int sx = 0; sx < W; ++sx)
            {
                const int x = int(int64_t(sx) * w / W);
                const uint32_t p = source[size_t(sx)];
                for (int b = 0; b < 4; ++b)
                    sums[size_t(x) * 4 + size_t(b)] += (p >> (8 * b)) & 0xFF;
                ++counts[size_t(x)];
            }
        }
        for (int x = 0; x < w; ++x)
        {
            const uint32_t n = counts[size_t(x)];
            uint32_t p = 0;
            for (int b = 0; b < 4; ++b)
                p |= uint32_t((sums[size_t(x) * 4 + size_t(b)] + n / 2) / n) << (8 * b);
            row[size_t(x)] = p;
        }
        if (!preview->pd.database()->pb_put(int16_t(y), 0, int16_t(w), row.data()))
        {
            dispose_picture(preview);
            return nullptr;
        }
    }
    preview->paper_color = doc->paper_color;
    preview->resolution = doc->resolution;
    return preview;
}

void InstallDocumentThumbnails()
{
    canvas_host.canvas_preview = [](int size, canvas* document)
    { return CDocumentThumbnail::GetCanvasPreview(size, document); };
}
