// Named values that no dialog or panel owns: the first user to ask makes the
// source, later users of the name share it, and it dies with its last
// holder; the next request then makes a fresh one (which restores its
// persisted value again). The directory holds its sources by weak
// reference only. Main thread only.
#pragma once

#include "DataBinding/DataSource.h"
#include "DataBinding/ListDataSource.h"

#include <map>
#include <memory>
#include <string>

namespace Halvane::Tavrin::DataBinding
{

class SharedDataSources
{
public:
    using Directory = std::map<std::string, std::weak_ptr<IDataSource>>;

    // The holder of the directory, made once on first use.
    static SharedDataSources& self();
    static Directory& instance() { return self().mDirectory; }

    // The living source of the name when it holds values of T (the default
    // and persist flag are then ignored); empty when it holds another type;
    // otherwise a new DataSource<T> made with them.
    template <class T>
    static std::shared_ptr<TypedDataSource<T>> create_internal(const std::string& name, const T& value,
                                                               bool persist)
    {
        return Create<TypedDataSource<T>>(name, [&]
                                          { return std::make_shared<DataSource<T>>(name, value, persist); });
    }
    // The same for a list of long keys, made with its initial selected key.
    static std::shared_ptr<ListDataSource<long>> create_internal(const std::string& name, long selected)
    {
        return Create<ListDataSource<long>>(
            name, [&] { return std::make_shared<ListDataSource<long>>(name, selected); });
    }

private:
    template <class Typed, class Make>
    static std::shared_ptr<Typed> Create(const std::string& name, Make make)
    {
        Directory& directory = instance();
        auto found = directory.find(name);
        if (found != directory.end())
            if (std::shared_ptr<IDataSource> living = found->second.lock())
                return std::dynamic_pointer_cast<Typed>(living);
        std::shared_ptr<Typed> made = make();
        directory[name] = std::static_pointer_cast<IDataSource>(made);
        return made;
    }

    Directory mDirectory;
};

} // namespace Halvane::Tavrin::DataBinding
