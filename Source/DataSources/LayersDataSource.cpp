#include "LayersDataSource.h"

namespace Halvane::Tavrin
{
TavrinLayersDataSource* TavrinLayersDataSource::instance()
{
    static TavrinLayersDataSource source;
    return &source;
}

void TavrinLayersDataSource::run(LayerOperations operation, canvas* document)
{
    ++mRun;
    if (document && mListener)
        mListener(operation);
}
} // namespace Halvane::Tavrin

void layers_data_source_initialize(canvas* document)
{
    Halvane::Tavrin::TavrinLayersDataSource::instance()->run(Halvane::Tavrin::LayerOperations::Initialize,
                                                             document);
}
