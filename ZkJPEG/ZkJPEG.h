// A small handle-based layer over libjpeg: JPEG writers into a byte file or
// a standard output stream, readers from a byte file or a memory block, one
// fixed set of compression settings, recovery from codec errors without
// ending the process, and ICC profiles carried in APP2 markers.
//
// The caller owns every handle it creates and must destroy it, also when its
// error flag is set.
#pragma once

#include "ZkCore/ZkErrors.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iosfwd>

struct jpeg_compress_struct;
struct jpeg_decompress_struct;
struct JpegErrorRecord;
class membuffer;
class IZkFile;

// The byte file the layer reads and writes: the operations it needs of the
// core file object, so that a file adapter can serve it. Results are the core
// library's codes (0 success, kZkErrEndOfFile at the end).
class IJpegByteFile
{
public:
    enum SeekOrigin
    {
        kFromStart = 0,
        kFromCurrent = 1,
        kFromEnd = 2
    };
    virtual ~IJpegByteFile() = default;
    virtual ZkResult Read(void* buffer, unsigned long count, unsigned long* done) = 0;
    virtual ZkResult Write(const void* buffer, unsigned long count, unsigned long* done) = 0;
    virtual ZkResult Seek(long long offset, SeekOrigin origin) = 0;
    virtual ZkResult Flush() = 0;
};

// One reader or writer.
struct JpegInfo
{
    uint32_t width = 0;     // readers: output width
    uint32_t height = 0;    // readers: output height
    uint32_t rowBytes = 0;  // readers: width x output components
    int32_t components = 0; // readers: components in the file
    FILE* stream = nullptr; // closed when the handle is freed
    int32_t error = 0;      // 1 when the codec failed in creation or a scan-line call
    jpeg_compress_struct* compress = nullptr;
    jpeg_decompress_struct* decompress = nullptr;
    JpegErrorRecord* errorRecord = nullptr;
    IJpegByteFile* fileAdapter = nullptr; // the core file form's adapter, freed with the handle
};

// Results of JpegWriteDestroy.
enum : int
{
    kJpegWriteClean = 0,
    kJpegWriteWarnings = 1, // the codec counted warnings
    kJpegWriteFailed = -1,  // the file could not be finished (it is incomplete)
};

// A writer into the open core file, or into stream when file is null.
// quality and smoothing are 0..1; resolution in dots per inch; colourSpace is
// the codec's J_COLOR_SPACE. The profile (may be null) is cut into APP2
// markers of at most 64,768 bytes. Null only when the handle itself cannot be
// had. The file stays the caller's.
JpegInfo* JpegWriteCreate(IZkFile* file, std::ostream* stream, int width, int height, int components,
                          uint8_t colourSpace, bool progressive, float quality, float smoothing,
                          uint16_t resolution, const void* profile, uint32_t profileLength);
// The same over any byte file.
JpegInfo* JpegWriteCreateByteFile(IJpegByteFile* file, std::ostream* stream, int width, int height,
                                  int components, uint8_t colourSpace, bool progressive, float quality,
                                  float smoothing, uint16_t resolution, const void* profile,
                                  uint32_t profileLength);
// 0 when the row was written; 1 when all rows were written already or the
// codec did not take it.
int JpegWriteScanline(JpegInfo* info, const void* row);
// Finishes the file and frees the handle.
int JpegWriteDestroy(JpegInfo* info);

// Codec message codes (msg_code) of readers that failed because their
// progressive file has more scans than any encoder writes (500), or because
// the file is too short for the size it declares (see
// Platform::JpegLeastFileBytes).
enum : int
{
    kJpegErrTooManyScans = 1000,
    kJpegErrTooLittleData = 1001,
};

// A reader over the open core file, gathering any ICC profile; it reads
// from the file's start. The file stays the caller's. Readers of a file
// declaring more pixels than the program's image limit fail at creation
// (error flag set, codec message JERR_IMAGE_TOO_BIG) before anything of that
// size is allocated, and so do readers of a file too short for the size it
// declares (kJpegErrTooLittleData); the codec's own buffers are bounded by
// the same limit.
JpegInfo* JpegReadCreateTFile(IZkFile* file);
// The same over any byte file.
JpegInfo* JpegReadCreateByteFile(IJpegByteFile* file);
// A reader over a memory block (which must outlive it), without a profile.
JpegInfo* JpegReadCreate(const void* data, size_t length);
// 0 when a row was decoded into row (rowBytes long); 1 when all rows were
// read already or the codec failed. Once the data of a truncated file ran
// out, the rows that can only repeat the last one are copied, not decoded.
int JpegReadScanline(JpegInfo* info, void* row);
int JpegReadDestroy(JpegInfo* info);
// 1 with the gathered profile (owned by the reader until it is destroyed).
int JpegReadGetColorProfileBuffer(JpegInfo* info, const uint8_t** profile, uint32_t* length);

// Frees the owned parts of a handle (not the handle record).
void JpegInfoFree(JpegInfo* info);
// Creates the reader's profile sink.
bool JpegReadAllocateICCProfileBuffers(JpegInfo* info);
// Appends to the sink; returns count, or 0 for bad arguments or a failed append.
long WriteProfileToMyBuffer(membuffer* sink, const void* bytes, long count);

// A growable byte buffer.
class membuffer
{
public:
    membuffer();
    ~membuffer();
    membuffer(const membuffer&) = delete;
    membuffer& operator=(const membuffer&) = delete;
    bool Append(const void* bytes, size_t count);
    size_t size() const;
    const uint8_t* data() const;

private:
    struct Impl;
    Impl* impl;
};

// Data sources and destinations for a codec state made by hand.
void jpeg_tfile_dest(jpeg_compress_struct* cinfo, IJpegByteFile* file);
void jpeg_ostream_dest(jpeg_compress_struct* cinfo, std::ostream* stream);
void jpeg_tfile_src(jpeg_decompress_struct* cinfo, IJpegByteFile* file);
void jpeg_buffer_src(jpeg_decompress_struct* cinfo, const void* data, size_t length);
