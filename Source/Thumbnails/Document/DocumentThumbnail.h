// Reduced copies of documents: the source of layer and document thumbnails
// and of the native file's composite preview.
#pragma once

class canvas;

class CDocumentThumbnail
{
public:
    // A new canvas named "Thumbnail" holding the document's composite
    // reduced (never enlarged) to fit size x size, with the document's
    // profile, colour-management switch and embed-profile flag; null when
    // the size is not positive, the composite cannot be read or memory runs
    // out.
    static canvas* GetCanvasPreview(int size, canvas* document);
};

// Puts the preview maker into the canvas's host (at start-up).
void InstallDocumentThumbnails();
