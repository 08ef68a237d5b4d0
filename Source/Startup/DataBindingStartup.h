// What start-up installs in the data-binding framework before the registry
// is initialised: the readers of binding strings (automatic, proxy and
// event declarations) and the maker of legacy links.
#pragma once

void InitializeDataBindingFactories();
