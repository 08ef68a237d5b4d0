// A palette object without a control of its own: it stands in the update
// table for a data source, turns the values the update dispatchers push
// into writes of the source, and turns changes of the source, clicks and
// double clicks into runs of its palette function, which reads the value
// back through the getters. Without a data source it is only an event
// responder that runs the function.
#pragma once

#include "DataBinding/Events.h"
#include "DataBinding/IDataSource.h"
#include "Source/UIUpdate/IPaletteObject.h"

#include <string>

namespace Halvane::Tavrin::DataBinding
{

class _PaletteObjectProxy : public IPaletteObject, public IDataListener, public EventResponder
{
public:
    enum ProxyType : unsigned char
    {
        kProxyFixed = 1, // a source of int holding 16.16 fixed point
        kProxyShort = 2,
        kProxyBool = 3,   // a source of bool holding a value
        kProxyString = 4, // a source of TZkStringUTF8
        kProxyVoid = 5,   // a source of bool holding an enabled state
        kProxyEvent = 255 // no source
    };

    // The source is not owned. A non-empty responder name enters the event
    // responder registry.
    _PaletteObjectProxy(IDataSource* source, ProxyType type, const std::string& responderName);
    // Leaves the update table, the event responder registry and the source.
    ~_PaletteObjectProxy() override;

    // At most the first 255 bytes, up to the first zero byte.
    void setFunction(const std::string& name);
    std::string getFunction() const;
    // Enters the update table under the id (-1 enters nothing); once per
    // proxy.
    virtual void registerFrameworkObject(short id);
    short getUpdateId() const { return mUpdateId; }
    ProxyType getProxyType() const { return mType; }
    // The current key modifiers as the palette functions receive them.
    static short getModifiers();

    IDataSource* getDataSource() override { return mSource; }
    void onSourceChanged(const IDataSource* source) override;

    int GetType() const override { return 0; }
    void Update(bool redraw) override;
    void Enable(bool enable, bool redraw) override;
    bool HasFixed() override;
    bool HasShort() override;
    bool HasBool() override;
    bool HasString() override;
    int GetFixed() override;
    short GetShort() override;
    bool GetBool() override;
    void GetString(TZkStringUTF8& text) override;
    void SetBool(bool value, bool redraw) override;
    void SetShort(short value, bool redraw) override;
    void SetFixed(int value, bool redraw) override;
    void SetPixel(unsigned int value, bool redraw) override;
    void SetString(const TZkStringUTF8& value, bool redraw) override;

    void onClick(const IEventSender* sender, const IEventArguments* arguments) override;
    void onDoubleClick(const IEventSender* sender, const IEventArguments* arguments) override;

private:
    void RunFunction();

    IDataSource* mSource;
    // A Pascal string: the length, then the bytes.
    unsigned char mFunction[256] = {0};
    short mUpdateId = -1;
    ProxyType mType;
};

} // namespace Halvane::Tavrin::DataBinding
