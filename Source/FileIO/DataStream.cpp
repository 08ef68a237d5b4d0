#include "DataStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <unistd.h>

namespace
{
constexpr size_t kReadAhead = 64 * 1024;
constexpr size_t kWriteBuffer = 256 * 1024;
} // namespace

void CMemoryDataStream::read(void* buffer, size_t count)
{
    if (failed)
        return;
    const size_t available = position < data.size() ? data.size() - position : 0;
    const size_t n = count < available ? count : available;
    if (n)
        std::memcpy(buffer, data.data() + position, n);
    position += n;
    if (n < count)
        failed = true;
}

void CMemoryDataStream::write(const void* buffer, size_t count)
{
    if (failed || count == 0)
        return;
    if (position > data.size())
        data.resize(position, '\0');
    if (count > data.max_size() - position)
    {
        failed = true;
        return;
    }
    if (position == data.size())
        data.append(static_cast<const char*>(buffer), count); // no zero fill first
    else
    {
        if (position + count > data.size())
            data.resize(position + count);
        std::memcpy(data.data() + position, buffer, count);
    }
    position += count;
}

void CMemoryDataStream::seek(int64_t offset, Direction direction)
{
    if (failed)
        return;
    int64_t base = 0;
    if (direction == kCurrent)
        base = int64_t(position);
    else if (direction == kEnd)
        base = int64_t(data.size());
    if ((offset < 0 && base < -offset) || (offset > 0 && base > std::numeric_limits<int64_t>::max() - offset))
    {
        failed = true;
        return;
    }
    position = size_t(base + offset);
}

CFileDataStream::~CFileDataStream()
{
    flush_buffer();
    if (fd >= 0)
        ::close(fd);
}

bool CFileDataStream::flush_buffer()
{
    size_t done = 0;
    while (done < pending.size())
    {
        const ssize_t n = ::write(fd, pending.data() + done, pending.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            failed = true;
            pending.clear();
            return false;
        }
        done += size_t(n);
    }
    pending.clear();
    return true;
}

void CFileDataStream::read(void* buffer, size_t count)
{
    if (failed)
        return;
    auto* out = static_cast<char*>(buffer);
    while (count > 0)
    {
        if (read_position == read_data.size())
        {
            read_data.resize(kReadAhead);
            read_position = 0;
            ssize_t n;
            do
                n = ::read(fd, read_data.data(), read_data.size());
            while (n < 0 && errno == EINTR);
            read_data.resize(n > 0 ? size_t(n) : 0);
            if (n <= 0)
            {
                failed = true;
                return;
            }
        }
        const size_t take = std::min(count, read_data.size() - read_position);
        std::memcpy(out, read_data.data() + read_position, take);
        read_position += take;
        out += take;
        count -= take;
    }
}

void CFileDataStream::write(const void* buffer, size_t count)
{
    if (failed || count == 0)
        return;
    pending.append(static_cast<const char*>(buffer), count);
    if (pending.size() >= kWriteBuffer)
        flush_buffer();
}

void CFileDataStream::seek(int64_t offset, Direction direction)
{
    if (failed || !flush_buffer())
        return;
    int whence = direction == kBegin ? SEEK_SET : direction == kCurrent ? SEEK_CUR : SEEK_END;
    if (direction == kCurrent)
        offset -= int64_t(read_data.size() - read_position); // bytes read ahead
    read_data.clear();
    read_position = 0;
    if (::lseek(fd, off_t(offset), whence) < 0)
        failed = true;
}

int64_t CFileDataStream::tellg()
{
    if (failed)
        return -1;
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0)
        return -1;
    return int64_t(at) + int64_t(pending.size()) - int64_t(read_data.size() - read_position);
}

bool CFileDataStream::flush_to_disk()
{
    return flush_buffer() && !failed && ::fsync(fd) == 0;
}
