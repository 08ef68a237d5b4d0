#include "DecimalLocale.h"

#include <mutex>

std::locale* CDecimalLocale::_sLocale = nullptr;

namespace
{
std::mutex& LocaleMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

const std::locale& CDecimalLocale::getLocale()
{
    std::lock_guard<std::mutex> lock(LocaleMutex());
    if (!_sLocale)
        _sLocale = new std::locale(ForcedDecimalPointLocale(L'.'));
    return *_sLocale;
}

void CDecimalLocale::finalize()
{
    std::lock_guard<std::mutex> lock(LocaleMutex());
    delete _sLocale;
    _sLocale = nullptr;
}
