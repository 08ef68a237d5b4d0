// The build feature set: the optional features this edition contains,
// filled once at start-up and asked by name everywhere else. A feature is
// on when its name is in the set; names compare byte for byte.
#pragma once

#include <set>
#include <string>

namespace Halvane::Tavrin
{
class Feature
{
public:
    virtual ~Feature() = default;
    // The one instance, made with an empty set on first use.
    static Feature& Instance();
    static bool Enabled(const std::string& name);
    virtual bool Enabled_Internal(const std::string& name) const;

protected:
    Feature() = default;

private:
    friend void setFeaturesEnabled(const std::set<std::string>& features);
    std::set<std::string> mFeatures;
    static Feature* mpInstance;
};

// Replaces the instance's set with a copy of the given one.
void setFeaturesEnabled(const std::set<std::string>& features);
} // namespace Halvane::Tavrin

// Inserts the names of this edition into the set (keeping what it holds).
void staticFeaturesInitialize(std::set<std::string>& features);
