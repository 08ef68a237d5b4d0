#include "PaletteObjectProxy.h"

#include "DataBinding/DataSource.h"
#include "Platform/Events/KeyModifiers.h"
#include "Source/Commands/PaletteFunctions.h"
#include "Source/UIUpdate/ToolDoubleClick.h"
#include "Source/UIUpdate/UpdateTable.h"
#include "ZkCore/TZkStringUTF8.h"

#include <algorithm>
#include <cstring>

namespace Halvane::Tavrin::DataBinding
{
namespace
{
template <class T> TypedDataSource<T>* As(IDataSource* source)
{
    return source ? dynamic_cast<TypedDataSource<T>*>(source) : nullptr;
}

// Writes through setValue without a sender: an equal value tells nobody,
// a new one tells every listener, this proxy included.
template <class T> void Write(IDataSource* source, const T& value)
{
    if (TypedDataSource<T>* typed = As<T>(source))
        typed->setValue(value, nullptr);
}

template <class T> T Read(IDataSource* source)
{
    TypedDataSource<T>* typed = As<T>(source);
    return typed ? typed->getValue() : T();
}
} // namespace

_PaletteObjectProxy::_PaletteObjectProxy(IDataSource* source, ProxyType type,
                                         const std::string& responderName)
    : EventResponder(responderName), mSource(source), mType(type)
{
}

_PaletteObjectProxy::~_PaletteObjectProxy()
{
    if (mUpdateId != -1)
        update_table_manager(false, mUpdateId, this);
}

void _PaletteObjectProxy::setFunction(const std::string& name)
{
    size_t length = std::min<size_t>({name.size(), name.find('\0'), 255});
    mFunction[0] = static_cast<unsigned char>(length);
    std::memcpy(mFunction + 1, name.data(), length);
}

std::string _PaletteObjectProxy::getFunction() const
{
    return std::string(reinterpret_cast<const char*>(mFunction + 1), mFunction[0]);
}

void _PaletteObjectProxy::registerFrameworkObject(short id)
{
    mUpdateId = id;
    update_table_manager(true, id, this);
}

short _PaletteObjectProxy::getModifiers()
{
    return static_cast<short>(GetCurrentKeyModifiers());
}

void _PaletteObjectProxy::RunFunction()
{
    function_dispatcher(mFunction, this, 0, getModifiers());
}

void _PaletteObjectProxy::onSourceChanged(const IDataSource*)
{
    RunFunction();
}

void _PaletteObjectProxy::onClick(const IEventSender*, const IEventArguments*)
{
    RunFunction();
}

void _PaletteObjectProxy::onDoubleClick(const IEventSender*, const IEventArguments*)
{
    if (HasShort())
    {
        tool_double_click(GetShort());
        return;
    }
    if (HasString())
    {
        TZkStringUTF8 name;
        GetString(name);
        tool_double_click(name);
        return;
    }
    RunFunction();
}

void _PaletteObjectProxy::Update(bool redraw)
{
    if (redraw && mSource)
        mSource->notify(nullptr);
}

void _PaletteObjectProxy::Enable(bool enable, bool)
{
    if (mType == kProxyVoid)
        Write<bool>(mSource, enable);
}

bool _PaletteObjectProxy::HasFixed()
{
    return As<int>(mSource) != nullptr;
}

bool _PaletteObjectProxy::HasShort()
{
    return As<short>(mSource) != nullptr;
}

bool _PaletteObjectProxy::HasBool()
{
    return As<bool>(mSource) != nullptr;
}

bool _PaletteObjectProxy::HasString()
{
    return As<TZkStringUTF8>(mSource) != nullptr;
}

int _PaletteObjectProxy::GetFixed()
{
    return Read<int>(mSource);
}

short _PaletteObjectProxy::GetShort()
{
    return Read<short>(mSource);
}

bool _PaletteObjectProxy::GetBool()
{
    return Read<bool>(mSource);
}

void _PaletteObjectProxy::GetString(TZkStringUTF8& text)
{
    if (TypedDataSource<TZkStringUTF8>* typed = As<TZkStringUTF8>(mSource))
        text = typed->getValue();
}

void _PaletteObjectProxy::SetBool(bool value, bool)
{
    if (mType == kProxyBool)
        Write<bool>(mSource, value);
}

void _PaletteObjectProxy::SetShort(short value, bool)
{
    Write<short>(mSource, value);
}

void _PaletteObjectProxy::SetFixed(int value, bool)
{
    Write<int>(mSource, value);
}

void _PaletteObjectProxy::SetPixel(unsigned int value, bool)
{
    Write<unsigned int>(mSource, value);
}

void _PaletteObjectProxy::SetString(const TZkStringUTF8& value, bool)
{
    Write<TZkStringUTF8>(mSource, value);
}

} // namespace Halvane::Tavrin::DataBinding
