// Byte streams the native format is read from and written to: the
// interface handed to the format code, and a stream over memory (documents
// copied in memory, previews).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class IDataStream
{
public:
    enum Direction
    {
        kBegin,
        kCurrent,
        kEnd
    };
    virtual ~IDataStream() = default;
    // Reads count bytes; fewer (and the stream failed) at the end.
    virtual void read(void* buffer, size_t count) = 0;
    virtual void write(const void* buffer, size_t count) = 0;
    virtual void seek(int64_t offset, Direction direction) = 0;
    virtual int64_t tellg() = 0;
    virtual bool fail() const = 0;
    virtual void clear() = 0;
    virtual void release() { delete this; }
};

// A stream over a growable byte buffer, readable and writable; writing
// past the end grows it, reading past it fails the stream.
class CMemoryDataStream final : public IDataStream
{
public:
    CMemoryDataStream() = default;
    explicit CMemoryDataStream(std::string bytes) : data(std::move(bytes)) {}

    void read(void* buffer, size_t count) override;
    void write(const void* buffer, size_t count) override;
    void seek(int64_t offset, Direction direction) override;
    int64_t tellg() override { return failed ? -1 : int64_t(position); }
    bool fail() const override { return failed; }
    void clear() override { failed = false; }

    const std::string& bytes() const { return data; }

private:
    std::string data;
    size_t position = 0;
    bool failed = false;
};

// A buffered stream over an open file descriptor, which it owns and closes.
// Writes that the file system refuses fail the stream.
class CFileDataStream final : public IDataStream
{
public:
    explicit CFileDataStream(int descriptor) : fd(descriptor) {}
    ~CFileDataStream() override;
    CFileDataStream(const CFileDataStream&) = delete;
    CFileDataStream& operator=(const CFileDataStream&) = delete;

    void read(void* buffer, size_t count) override;
    void write(const void* buffer, size_t count) override;
    void seek(int64_t offset, Direction direction) override;
    int64_t tellg() override;
    bool fail() const override { return failed; }
    void clear() override { failed = false; }

    // Writes out what is buffered and asks the file system to keep it on
    // disk; false when either fails.
    bool flush_to_disk();

private:
    bool flush_buffer();
    int fd;
    std::string pending;   // bytes written but not yet handed to the file
    std::string read_data; // bytes read ahead
    size_t read_position = 0;
    bool failed = false;
};
