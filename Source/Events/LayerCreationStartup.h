// Start-up of layer creation: hands the layer-making code the services of
// the parts that keep them, as far as those parts are there. An entry a
// part has installed already is kept.
#pragma once

void InstallLayerCreationHost();
