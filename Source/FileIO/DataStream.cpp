#include "DataStream.h"

#include <cstring>
#include <limits>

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
