// The process entry point: the platform environment and the build feature
// set go to the core, which runs the whole application; its result is the
// exit status.
#include "AppServicesImpl.h"
#include "Feature.h"
#include "PlatformEnvironment.h"

#include "Source/Startup/Core/Application.h"

#include <map>
#include <set>
#include <string>

int main(int argc, char** argv)
{
    Halvane::Tavrin::Framework::InstallAppServices();
    {
        const std::map<std::string, std::string> environment = Halvane::Tavrin::loaderEnvironment();
        Halvane::Tavrin::setPlatformEnviroment(environment);
    }
    std::set<std::string> features;
    staticFeaturesInitialize(features);
    Halvane::Tavrin::setFeaturesEnabled(features);
    const int status = Halvane::Tavrin::callTavrinCoreEntryPoint(argc, argv);
    return status;
}
