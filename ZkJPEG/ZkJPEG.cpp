// Codec errors come back through setjmp/longjmp. Every function that sets a
// recovery point, and every routine the codec calls that may raise an error,
// has only trivially destructible locals, so a jump never skips a destructor.
#include "ZkJPEG.h"

#include "Platform/Memory/ImageLimits.h"
#include "ZkCore/IZkFile.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <string>

extern "C"
{
#include <jerror.h>
#include <jpeglib.h>
}

struct JpegErrorRecord
{
    jpeg_error_mgr manager;
    jmp_buf recovery;
    // The library's own message counter, which the hook below passes on to.
    void (*countMessage)(j_common_ptr, int);
    // Set when a reader's scan data ended (see EndsTheData), with the output
    // row being made at that moment.
    boolean dataEnded;
    JDIMENSION endedAtRow;
};

namespace
{
constexpr size_t kBufferSize = 65536;
constexpr uint32_t kProfileChunk = 64768; // 0xFD00 bytes of profile per marker
constexpr int kIccMarker = JPEG_APP0 + 2;
const char kIccName[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

// The codec states with what this layer keeps beside them.
struct Writer
{
    jpeg_compress_struct codec;
    const uint8_t* profile;
    uint32_t profileLength;
};

typedef long (*ProfileWriteRoutine)(membuffer* sink, const void* bytes, long count);

// The most scans a progressive file may have. Each scan walks every block
// of its components, so a small file of many empty scans declaring a large
// image would cost minutes; encoders write about ten.
constexpr int kMaxScans = 500;
const char* const kAddonMessages[] = {"Progressive JPEG image has more than %d scans",
                                      "JPEG file shorter than the %d bytes the image it declares needs",
                                      nullptr};

struct Reader
{
    jpeg_decompress_struct codec;
    membuffer* sink;
    ProfileWriteRoutine write;
    jpeg_progress_mgr progress;
    // Once the data ran out, the rest of a single-scan image is the same
    // row over and over: it is handed out from here (malloc'd) instead of
    // being decoded, for rowsLeft more rows.
    JSAMPLE* repeatedRow;
    JDIMENSION rowsLeft;
};

void my_error_exit(j_common_ptr cinfo)
{
    JpegErrorRecord* record = reinterpret_cast<JpegErrorRecord*>(cinfo->err);
    longjmp(record->recovery, 1);
}

// Codec messages are not printed: callers see the flag and the counters.
void QuietOutput(j_common_ptr) {}

// Whether the warning just raised means the scan gets no more data: the
// source ran out (it then hands out an end marker of its own), or the
// entropy decoder met a marker it never reads past. Without restart
// intervals that is any marker; with them, libjpeg goes on at a restart
// marker and scans past those below SOF0 for one, so only the others count.
bool EndsTheData(j_decompress_ptr cinfo)
{
    const int code = cinfo->err->msg_code;
    const int marker = cinfo->unread_marker;
    const bool restart = marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7;
    return code == JWRN_JPEG_EOF ||
           (code == JWRN_HIT_MARKER && (cinfo->restart_interval == 0 || (marker >= 0xC0 && !restart)));
}

void NoteMessage(j_common_ptr cinfo, int level)
{
    JpegErrorRecord* record = reinterpret_cast<JpegErrorRecord*>(cinfo->err);
    if (level < 0 && cinfo->is_decompressor && !record->dataEnded &&
        EndsTheData(reinterpret_cast<j_decompress_ptr>(cinfo)))
    {
        record->dataEnded = TRUE;
        record->endedAtRow = reinterpret_cast<j_decompress_ptr>(cinfo)->output_scanline;
    }
    record->countMessage(cinfo, level);
}

void LimitScans(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        ERREXIT1(cinfo, kJpegErrTooManyScans, kMaxScans);
}

// ---------------------------------------------------------------------------
// Destinations.

struct FileDestination
{
    jpeg_destination_mgr manager;
    IJpegByteFile* file;
    JOCTET* buffer;
};

void TFileInitDestination(j_compress_ptr cinfo)
{
    FileDestination* d = reinterpret_cast<FileDestination*>(cinfo->dest);
    d->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kBufferSize));
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = kBufferSize;
}

boolean TFileEmptyOutputBuffer(j_compress_ptr cinfo)
{
    FileDestination* d = reinterpret_cast<FileDestination*>(cinfo->dest);
    if (d->file->Write(d->buffer, kBufferSize, nullptr) != 0)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = kBufferSize;
    return TRUE;
}

void TFileTermDestination(j_compress_ptr cinfo)
{
    FileDestination* d = reinterpret_cast<FileDestination*>(cinfo->dest);
    size_t count = kBufferSize - d->manager.free_in_buffer;
    if (count > 0 && d->file->Write(d->buffer, count, nullptr) != 0)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    if (d->file->Flush() != 0)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

struct StreamDestination
{
    jpeg_destination_mgr manager;
    std::ostream* stream;
    JOCTET* buffer;
};

void StreamInitDestination(j_compress_ptr cinfo)
{
    StreamDestination* d = reinterpret_cast<StreamDestination*>(cinfo->dest);
    d->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kBufferSize));
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = kBufferSize;
}

boolean StreamEmptyOutputBuffer(j_compress_ptr cinfo)
{
    StreamDestination* d = reinterpret_cast<StreamDestination*>(cinfo->dest);
    d->stream->write(reinterpret_cast<const char*>(d->buffer), std::streamsize(kBufferSize));
    if (d->stream->fail())
        ERREXIT(cinfo, JERR_FILE_WRITE);
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = kBufferSize;
    return TRUE;
}

void StreamTermDestination(j_compress_ptr cinfo)
{
    StreamDestination* d = reinterpret_cast<StreamDestination*>(cinfo->dest);
    size_t count = kBufferSize - d->manager.free_in_buffer;
    if (count > 0)
        d->stream->write(reinterpret_cast<const char*>(d->buffer), std::streamsize(count));
    if (d->stream->fail())
        ERREXIT(cinfo, JERR_FILE_WRITE);
    d->stream->flush();
    if (d->stream->fail())
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// ---------------------------------------------------------------------------
// Sources.

struct FileSource
{
    jpeg_source_mgr manager;
    IJpegByteFile* file;
    JOCTET* buffer;
    boolean started;
    unsigned long long position; // bytes read from the file's start
};

void TFileInitSource(j_decompress_ptr cinfo)
{
    FileSource* s = reinterpret_cast<FileSource*>(cinfo->src);
    s->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kBufferSize));
    s->started = FALSE;
    s->position = 0;
    s->file->Seek(0, IJpegByteFile::kFromStart);
}

// Whether the file is at least length bytes long: its last such byte is
// read, then the reading goes on where it was.
bool TFileHolds(j_decompress_ptr cinfo, unsigned long long length)
{
    FileSource* s = reinterpret_cast<FileSource*>(cinfo->src);
    if (length <= s->position)
        return true;
    unsigned char last = 0;
    unsigned long got = 0;
    bool holds = s->file->Seek((long long)(length - 1), IJpegByteFile::kFromStart) == 0 &&
                 s->file->Read(&last, 1, &got) == 0 && got == 1;
    if (s->file->Seek((long long)s->position, IJpegByteFile::kFromStart) != 0)
        ERREXIT(cinfo, JERR_FILE_READ);
    return holds;
}

boolean TFileFillInputBuffer(j_decompress_ptr cinfo)
{
    FileSource* s = reinterpret_cast<FileSource*>(cinfo->src);
    unsigned long got = 0;
    ZkResult result = s->file->Read(s->buffer, kBufferSize, &got);
    if (result != 0 && result != kZkErrEndOfFile)
        ERREXIT(cinfo, JERR_INPUT_EMPTY);
    if (got == 0)
    {
        if (!s->started)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        s->manager.next_input_byte = kEndOfImage;
        s->manager.bytes_in_buffer = 2;
        return TRUE;
    }
    s->manager.next_input_byte = s->buffer;
    s->manager.bytes_in_buffer = got;
    s->started = TRUE;
    s->position += got;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    while (count > long(src->bytes_in_buffer))
    {
        count -= long(src->bytes_in_buffer);
        (*src->fill_input_buffer)(cinfo);
    }
    src->next_input_byte += size_t(count);
    src->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

struct MemorySource
{
    jpeg_source_mgr manager;
    const JOCTET* data;
    size_t length;
    boolean handedOver;
};

void MemoryInitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<MemorySource*>(cinfo->src)->handedOver = FALSE;
}

boolean MemoryFillInputBuffer(j_decompress_ptr cinfo)
{
    MemorySource* s = reinterpret_cast<MemorySource*>(cinfo->src);
    if (!s->handedOver && s->length > 0)
    {
        s->handedOver = TRUE;
        s->manager.next_input_byte = s->data;
        s->manager.bytes_in_buffer = s->length;
        return TRUE;
    }
    if (!s->handedOver)
        ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // The caller's block is never written: the end marker is our own.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    s->manager.next_input_byte = kEndOfImage;
    s->manager.bytes_in_buffer = 2;
    return TRUE;
}

// ---------------------------------------------------------------------------
// ICC profile markers.

unsigned int NextByte(j_decompress_ptr cinfo)
{
    jpeg_source_mgr* src = cinfo->src;
    if (src->bytes_in_buffer == 0)
        (*src->fill_input_buffer)(cinfo);
    src->bytes_in_buffer--;
    return GETJOCTET(*src->next_input_byte++);
}

// Called by the codec for every APP2 marker while it reads the header.
boolean IccMarkerHandler(j_decompress_ptr cinfo)
{
    Reader* reader = reinterpret_cast<Reader*>(cinfo);
    long length = long(NextByte(cinfo) << 8);
    length += long(NextByte(cinfo));
    if (length <= 15)
    {
        SkipInputData(cinfo, length - 2);
        return TRUE;
    }
    JOCTET head[14];
    for (int i = 0; i < 14; ++i)
        head[i] = JOCTET(NextByte(cinfo));
    long remaining = length - 16;
    if (std::memcmp(head, kIccName, 12) != 0 || !reader->sink || !reader->write)
    {
        SkipInputData(cinfo, remaining);
        return TRUE;
    }
    // Chunks are joined in file order; sequence numbers are not examined.
    JOCTET piece[4096];
    while (remaining > 0)
    {
        long count = remaining < long(sizeof piece) ? remaining : long(sizeof piece);
        for (long i = 0; i < count; ++i)
            piece[i] = JOCTET(NextByte(cinfo));
        if ((*reader->write)(reader->sink, piece, count) < count)
            return FALSE;
        remaining -= count;
    }
    return TRUE;
}

void WriteProfileMarkers(Writer* writer)
{
    uint32_t total = writer->profileLength;
    uint32_t chunks = (total + kProfileChunk - 1) / kProfileChunk;
    const uint8_t* bytes = writer->profile;
    for (uint32_t n = 1; n <= chunks; ++n)
    {
        uint32_t length = total > kProfileChunk ? kProfileChunk : total;
        // The marker length the codec writes adds 2 for itself: chunk + 16.
        jpeg_write_m_header(&writer->codec, kIccMarker, length + 14);
        for (char c : kIccName)
            jpeg_write_m_byte(&writer->codec, c);
        jpeg_write_m_byte(&writer->codec, int(n));
        jpeg_write_m_byte(&writer->codec, int(chunks));
        for (uint32_t i = 0; i < length; ++i)
            jpeg_write_m_byte(&writer->codec, bytes[i]);
        bytes += length;
        total -= length;
    }
}

// ---------------------------------------------------------------------------
// The steps under recovery points: plain functions, trivial locals only.

struct WriteSettings
{
    IJpegByteFile* file;
    std::ostream* stream;
    int width, height, components;
    uint8_t colourSpace;
    bool progressive;
    int quality, smoothing;
    uint16_t resolution;
};

int WriteCreateSteps(JpegInfo* info, const WriteSettings* s)
{
    if (setjmp(info->errorRecord->recovery))
        return 0;
    Writer* writer = reinterpret_cast<Writer*>(info->compress);
    jpeg_compress_struct* c = &writer->codec;
    jpeg_CreateCompress(c, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    if (s->file)
        jpeg_tfile_dest(c, s->file);
    else
        jpeg_ostream_dest(c, s->stream);
    c->image_width = JDIMENSION(s->width);
    c->image_height = JDIMENSION(s->height);
    c->input_components = s->components;
    c->in_color_space = J_COLOR_SPACE(s->colourSpace);
    jpeg_set_defaults(c);
    jpeg_set_quality(c, s->quality, TRUE);
    c->smoothing_factor = s->smoothing;
    c->dct_method = JDCT_ISLOW;
    c->density_unit = 1;
    c->X_density = s->resolution;
    c->Y_density = s->resolution;
    c->optimize_coding = TRUE;
    if (s->progressive)
        jpeg_simple_progression(c);
    jpeg_start_compress(c, TRUE);
    if (writer->profile && writer->profileLength > 0)
        WriteProfileMarkers(writer);
    return 1;
}

int WriteScanlineStep(JpegInfo* info, JSAMPROW row)
{
    if (setjmp(info->errorRecord->recovery))
        return 0;
    return jpeg_write_scanlines(info->compress, &row, 1) == 1 ? 1 : 0;
}

int FinishCompressStep(JpegInfo* info)
{
    if (setjmp(info->errorRecord->recovery))
        return 0;
    jpeg_finish_compress(info->compress);
    return 1;
}

int DestroyCompressStep(JpegInfo* info)
{
    if (setjmp(info->errorRecord->recovery))
        return 0;
    jpeg_destroy_compress(info->compress);
    return 1;
}

int ReadCreateSteps(JpegInfo* info, IJpegByteFile* file, const void* data, size_t length)
{
    if (setjmp(info->errorRecord->recovery))
        return 0;
    jpeg_decompress_struct* d = info->decompress;
    jpeg_CreateDecompress(d, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    Reader* reader = reinterpret_cast<Reader*>(d);
    reader->progress.progress_monitor = LimitScans;
    d->progress = &reader->progress;
    if (file)
    {
        jpeg_tfile_src(d, file);
        jpeg_set_marker_processor(d, kIccMarker, IccMarkerHandler);
    }
    else
        jpeg_buffer_src(d, data, length);
    jpeg_read_header(d, TRUE);
    // The declared size is checked before the codec allocates for it, and
    // its own buffers (the coefficients of a progressive file) are bounded
    // too: past the bound it fails instead of growing.
    if (!Platform::ImageSizeAllowed(d->image_width, d->image_height))
        ERREXIT1(d, JERR_IMAGE_TOO_BIG, Platform::kImageSideLimit);
    // A file too short for the size it declares is refused as early.
    const uint64_t least = Platform::JpegLeastFileBytes(d->image_width, d->image_height);
    if (file ? !TFileHolds(d, least) : length < least)
        ERREXIT1(d, kJpegErrTooLittleData, int(least));
    d->mem->max_memory_to_use = long(Platform::ImageCodecMemoryLimit());
    jpeg_start_decompress(d);
    info->width = d->output_width;
    info->height = d->output_height;
    info->rowBytes = d->output_width * JDIMENSION(d->output_components);
    info->components = d->num_components;
    return 1;
}

int ReadScanlineStep(JpegInfo* info, JSAMPROW row)
{
    if (setjmp(info->errorRecord->recovery))
        return 0;
    return jpeg_read_scanlines(info->decompress, &row, 1) == 1 ? 1 : 0;
}

int SkipRestStep(JpegInfo* info)
{
    if (setjmp(info->errorRecord->recovery))
        return 0;
    jpeg_decompress_struct* d = info->decompress;
    jpeg_skip_scanlines(d, d->output_height - d->output_scanline);
    return d->output_scanline == d->output_height ? 1 : 0;
}

// True when every pixel of the row is the same.
bool IsUniform(const JSAMPLE* row, size_t pixels, size_t components)
{
    for (size_t i = components; i < pixels * components; ++i)
        if (row[i] != row[i - components])
            return false;
    return true;
}

// After the row just decoded: when the data ran out far enough above it,
// the rest of a single-scan Huffman-coded image decodes from no data, i.e.
// all-zero blocks, so every later row equals this one. Those rows are then
// handed out as copies and the codec skips to the end without decoding.
// (Arithmetic decoding goes on making coefficients from zero bytes, and the
// rows of a multi-scan file still hold the earlier scans, so those are
// decoded to the end as ever.)
void RepeatOnceTheDataRanOut(JpegInfo* info, const JSAMPLE* row)
{
    jpeg_decompress_struct* d = info->decompress;
    Reader* reader = reinterpret_cast<Reader*>(d);
    if (!info->errorRecord->dataEnded || reader->repeatedRow || d->arith_code || jpeg_has_multiple_scans(d) ||
        d->output_scanline >= d->output_height)
        return;
    // Decoding runs up to an MCU row ahead of the output, and smooth
    // upsampling reaches into the row group above: three MCU rows past the
    // one the data ended in, rows come from zero blocks only.
    const JDIMENSION mcuRow = JDIMENSION(d->max_v_samp_factor * d->min_DCT_scaled_size);
    if (mcuRow == 0 || d->output_scanline < (info->errorRecord->endedAtRow / mcuRow + 3) * mcuRow ||
        !IsUniform(row, d->output_width, size_t(d->output_components)))
        return;
    JSAMPLE* copy = static_cast<JSAMPLE*>(std::malloc(info->rowBytes));
    if (!copy)
        return;
    std::memcpy(copy, row, info->rowBytes);
    const JDIMENSION left = d->output_height - d->output_scanline;
    if (!SkipRestStep(info))
    {
        std::free(copy);
        info->error = 1;
        return;
    }
    reader->repeatedRow = copy;
    reader->rowsLeft = left;
}

int FinishDecompressStep(JpegInfo* info)
{
    if (setjmp(info->errorRecord->recovery))
        return 0;
    jpeg_finish_decompress(info->decompress);
    return 1;
}

int DestroyDecompressStep(JpegInfo* info)
{
    if (setjmp(info->errorRecord->recovery))
        return 0;
    jpeg_destroy_decompress(info->decompress);
    return 1;
}

// A zeroed handle with its error record installed.
JpegInfo* NewHandle()
{
    JpegInfo* info = new (std::nothrow) JpegInfo();
    if (!info)
        return nullptr;
    info->errorRecord = static_cast<JpegErrorRecord*>(std::calloc(1, sizeof(JpegErrorRecord)));
    if (!info->errorRecord)
    {
        delete info;
        return nullptr;
    }
    jpeg_std_error(&info->errorRecord->manager);
    info->errorRecord->manager.error_exit = my_error_exit;
    info->errorRecord->manager.output_message = QuietOutput;
    info->errorRecord->countMessage = info->errorRecord->manager.emit_message;
    info->errorRecord->manager.emit_message = NoteMessage;
    info->errorRecord->manager.addon_message_table = kAddonMessages;
    info->errorRecord->manager.first_addon_message = kJpegErrTooManyScans;
    info->errorRecord->manager.last_addon_message = kJpegErrTooLittleData;
    return info;
}

// trunc(v x 100) within 0..100 (NaN gives 0).
int Percent(float v)
{
    float p = v * 100.0f;
    if (!(p >= 0.0f))
        return 0;
    return p >= 100.0f ? 100 : int(p);
}
} // namespace

// ---------------------------------------------------------------------------

struct membuffer::Impl
{
    std::string bytes;
};

membuffer::membuffer() : impl(new (std::nothrow) Impl) {}
membuffer::~membuffer()
{
    delete impl;
}

bool membuffer::Append(const void* bytes, size_t count)
{
    if (!impl)
        return false;
    try
    {
        impl->bytes.append(static_cast<const char*>(bytes), count);
    }
    catch (...)
    {
        return false;
    }
    return true;
}

size_t membuffer::size() const
{
    return impl ? impl->bytes.size() : 0;
}
const uint8_t* membuffer::data() const
{
    return impl ? reinterpret_cast<const uint8_t*>(impl->bytes.data()) : nullptr;
}

long WriteProfileToMyBuffer(membuffer* sink, const void* bytes, long count)
{
    if (!sink || !bytes || count <= 0)
        return 0;
    return sink->Append(bytes, size_t(count)) ? count : 0;
}

void jpeg_tfile_dest(jpeg_compress_struct* cinfo, IJpegByteFile* file)
{
    if (!cinfo->dest)
        cinfo->dest = static_cast<jpeg_destination_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(FileDestination)));
    FileDestination* d = reinterpret_cast<FileDestination*>(cinfo->dest);
    d->manager.init_destination = TFileInitDestination;
    d->manager.empty_output_buffer = TFileEmptyOutputBuffer;
    d->manager.term_destination = TFileTermDestination;
    d->file = file;
}

void jpeg_ostream_dest(jpeg_compress_struct* cinfo, std::ostream* stream)
{
    if (!cinfo->dest)
        cinfo->dest = static_cast<jpeg_destination_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(StreamDestination)));
    StreamDestination* d = reinterpret_cast<StreamDestination*>(cinfo->dest);
    d->manager.init_destination = StreamInitDestination;
    d->manager.empty_output_buffer = StreamEmptyOutputBuffer;
    d->manager.term_destination = StreamTermDestination;
    d->stream = stream;
}

void jpeg_tfile_src(jpeg_decompress_struct* cinfo, IJpegByteFile* file)
{
    if (!cinfo->src)
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(FileSource)));
    FileSource* s = reinterpret_cast<FileSource*>(cinfo->src);
    s->manager.init_source = TFileInitSource;
    s->manager.fill_input_buffer = TFileFillInputBuffer;
    s->manager.skip_input_data = SkipInputData;
    s->manager.resync_to_restart = jpeg_resync_to_restart;
    s->manager.term_source = TermSource;
    s->manager.bytes_in_buffer = 0;
    s->manager.next_input_byte = nullptr;
    s->file = file;
}

void jpeg_buffer_src(jpeg_decompress_struct* cinfo, const void* data, size_t length)
{
    if (!cinfo->src)
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemorySource)));
    MemorySource* s = reinterpret_cast<MemorySource*>(cinfo->src);
    s->manager.init_source = MemoryInitSource;
    s->manager.fill_input_buffer = MemoryFillInputBuffer;
    s->manager.skip_input_data = SkipInputData;
    s->manager.resync_to_restart = jpeg_resync_to_restart;
    s->manager.term_source = TermSource;
    s->manager.bytes_in_buffer = 0;
    s->manager.next_input_byte = nullptr;
    s->data = static_cast<const JOCTET*>(data);
    s->length = length;
}

JpegInfo* JpegWriteCreateByteFile(IJpegByteFile* file, std::ostream* stream, int width, int height,
                                  int components, uint8_t colourSpace, bool progressive, float quality,
                                  float smoothing, uint16_t resolution, const void* profile,
                                  uint32_t profileLength)
{
    JpegInfo* info = NewHandle();
    if (!info)
        return nullptr;
    Writer* writer = static_cast<Writer*>(std::calloc(1, sizeof(Writer)));
    if (!writer)
    {
        JpegInfoFree(info);
        delete info;
        return nullptr;
    }
    writer->codec.err = &info->errorRecord->manager;
    writer->profile = static_cast<const uint8_t*>(profile);
    writer->profileLength = profile ? profileLength : 0;
    info->compress = &writer->codec;
    if (!file && !stream)
    {
        info->error = 1;
        return info;
    }
    WriteSettings settings{file,        stream,           width,
                           height,      components,       colourSpace,
                           progressive, Percent(quality), Percent(smoothing),
                           resolution};
    if (!WriteCreateSteps(info, &settings))
        info->error = 1;
    return info;
}

int JpegWriteScanline(JpegInfo* info, const void* row)
{
    if (!info || !info->compress || info->error || info->compress->global_state == 0)
        return 1;
    if (info->compress->next_scanline >= info->compress->image_height)
        return 1;
    if (!WriteScanlineStep(info, static_cast<JSAMPROW>(const_cast<void*>(row))))
    {
        info->error = 1;
        return 1;
    }
    return 0;
}

int JpegWriteDestroy(JpegInfo* info)
{
    if (!info)
        return kJpegWriteFailed;
    int result = kJpegWriteFailed;
    if (info->compress && info->compress->global_state != 0)
    {
        bool finished = !info->error && FinishCompressStep(info);
        long warnings = info->errorRecord->manager.num_warnings;
        DestroyCompressStep(info);
        if (finished)
            result = warnings > 0 ? kJpegWriteWarnings : kJpegWriteClean;
    }
    JpegInfoFree(info);
    delete info;
    return result;
}

JpegInfo* JpegReadCreateByteFile(IJpegByteFile* file)
{
    JpegInfo* info = NewHandle();
    if (!info)
        return nullptr;
    Reader* reader = static_cast<Reader*>(std::calloc(1, sizeof(Reader)));
    if (!reader)
    {
        JpegInfoFree(info);
        delete info;
        return nullptr;
    }
    reader->codec.err = &info->errorRecord->manager;
    info->decompress = &reader->codec;
    if (!file || !JpegReadAllocateICCProfileBuffers(info) || !ReadCreateSteps(info, file, nullptr, 0))
        info->error = 1;
    return info;
}

JpegInfo* JpegReadCreate(const void* data, size_t length)
{
    JpegInfo* info = NewHandle();
    if (!info)
        return nullptr;
    Reader* reader = static_cast<Reader*>(std::calloc(1, sizeof(Reader)));
    if (!reader)
    {
        JpegInfoFree(info);
        delete info;
        return nullptr;
    }
    reader->codec.err = &info->errorRecord->manager;
    info->decompress = &reader->codec;
    if ((!data && length > 0) || !ReadCreateSteps(info, nullptr, data, length))
        info->error = 1;
    return info;
}

int JpegReadScanline(JpegInfo* info, void* row)
{
    if (!info || !info->decompress || info->error || info->decompress->global_state == 0)
        return 1;
    Reader* reader = reinterpret_cast<Reader*>(info->decompress);
    if (reader->repeatedRow)
    {
        if (reader->rowsLeft == 0)
            return 1;
        std::memcpy(row, reader->repeatedRow, info->rowBytes);
        --reader->rowsLeft;
        return 0;
    }
    if (info->decompress->output_scanline >= info->decompress->output_height)
        return 1;
    if (!ReadScanlineStep(info, static_cast<JSAMPROW>(row)))
    {
        info->error = 1;
        return 1;
    }
    RepeatOnceTheDataRanOut(info, static_cast<const JSAMPLE*>(row));
    return 0;
}

int JpegReadDestroy(JpegInfo* info)
{
    if (!info)
        return 0;
    if (info->decompress && info->decompress->global_state != 0)
    {
        if (!info->error)
            FinishDecompressStep(info);
        DestroyDecompressStep(info);
    }
    JpegInfoFree(info);
    delete info;
    return 0;
}

int JpegReadGetColorProfileBuffer(JpegInfo* info, const uint8_t** profile, uint32_t* length)
{
    if (!info || !info->decompress || !profile || !length)
        return 0;
    Reader* reader = reinterpret_cast<Reader*>(info->decompress);
    if (!reader->sink || reader->sink->size() == 0)
        return 0;
    *profile = reader->sink->data();
    *length = uint32_t(reader->sink->size());
    return 1;
}

bool JpegReadAllocateICCProfileBuffers(JpegInfo* info)
{
    if (!info || !info->decompress)
        return false;
    Reader* reader = reinterpret_cast<Reader*>(info->decompress);
    if (!reader->sink)
        reader->sink = new (std::nothrow) membuffer();
    reader->write = WriteProfileToMyBuffer;
    return reader->sink != nullptr && reader->sink->data() != nullptr;
}

void JpegInfoFree(JpegInfo* info)
{
    if (!info)
        return;
    if (info->stream)
    {
        std::fclose(info->stream);
        info->stream = nullptr;
    }
    if (info->compress)
    {
        std::free(reinterpret_cast<Writer*>(info->compress));
        info->compress = nullptr;
    }
    if (info->decompress)
    {
        Reader* reader = reinterpret_cast<Reader*>(info->decompress);
        delete reader->sink;
        std::free(reader->repeatedRow);
        std::free(reader);
        info->decompress = nullptr;
    }
    std::free(info->errorRecord);
    info->errorRecord = nullptr;
    delete info->fileAdapter;
    info->fileAdapter = nullptr;
}

namespace
{
// The core file object as the byte file the sources and destinations use.
class ZkFileBytes final : public IJpegByteFile
{
public:
    explicit ZkFileBytes(IZkFile* file) : file(file) {}
    ZkResult Read(void* buffer, unsigned long count, unsigned long* done) override
    {
        return file->Read(buffer, count, done);
    }
    ZkResult Write(const void* buffer, unsigned long count, unsigned long* done) override
    {
        return file->Write(buffer, count, done);
    }
    ZkResult Seek(long long offset, SeekOrigin origin) override
    {
        IZkFile::EFileSeekType type = origin == kFromStart     ? IZkFile::kSeekFromStart
                                      : origin == kFromCurrent ? IZkFile::kSeekFromCurrent
                                                               : IZkFile::kSeekFromEnd;
        return file->Seek(offset, type);
    }
    ZkResult Flush() override { return file->Flush(); }

private:
    IZkFile* file;
};

// Hands the handle the adapter it frees; a handle whose adapter could not be
// had is marked failed.
JpegInfo* AdoptAdapter(JpegInfo* info, ZkFileBytes* adapter)
{
    if (!info)
    {
        delete adapter;
        return nullptr;
    }
    info->fileAdapter = adapter;
    return info;
}
} // namespace

JpegInfo* JpegWriteCreate(IZkFile* file, std::ostream* stream, int width, int height, int components,
                          uint8_t colourSpace, bool progressive, float quality, float smoothing,
                          uint16_t resolution, const void* profile, uint32_t profileLength)
{
    ZkFileBytes* adapter = file ? new (std::nothrow) ZkFileBytes(file) : nullptr;
    if (file && !adapter)
        return nullptr;
    return AdoptAdapter(JpegWriteCreateByteFile(adapter, stream, width, height, components, colourSpace,
                                                progressive, quality, smoothing, resolution, profile,
                                                profileLength),
                        adapter);
}

JpegInfo* JpegReadCreateTFile(IZkFile* file)
{
    ZkFileBytes* adapter = file ? new (std::nothrow) ZkFileBytes(file) : nullptr;
    if (file && !adapter)
        return nullptr;
    return AdoptAdapter(JpegReadCreateByteFile(adapter), adapter);
}
