// How data sources reach the registry and the preferences file: through the
// application services, which forward there, once they are installed. A
// source made by a static initialiser runs before main installs them and
// goes to the registry directly; it can't be restored then anyway, since the
// registry is not initialised before main.
#pragma once

namespace Halvane::Tavrin::DataBinding
{

class INamedDataSource;
class DataSourceSerializer;

void AddToRegistry(INamedDataSource* source);
void RemoveFromRegistry(INamedDataSource* source);
// The serializer of the default preferences file; null without services.
DataSourceSerializer* PreferencesSerializer();
// Whether persisted values may be written; false without services.
bool PreferencesWritable();

} // namespace Halvane::Tavrin::DataBinding
