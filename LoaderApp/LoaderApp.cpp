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
        const std::map<std::string, std::string> environment = {
            {"TAVRIN_REGISTRY_KEY", "SOFTWARE\\Halvane\\Tavrin\\13.0"},
            {"FullProductName", "Halvane(R) Tavrin(TM) 13"},
            {"ShortProductName", "Tavrin 13"},
            {"SimpleProductName", "Halvane Tavrin 13"},
            {"MenuProductName", "Halvane Tavrin 13"},
            {"GeneralProductName", "Tavrin"},
            {"kResourceFolder", "Resources\\13.0\\"},
            {"FileVersionStr", "13.0.1.1111"},
            {"ResourcesVersion", "13.0"},
            {"MajorVersionStr", "13"},
            {"CopyrightYearStr", "2013"},
            {"MacBundleIdentifier", "com.halvane.Tavrin13"},
            {"DAXO_PRODUCT_ID", "TVRN"},
            {"DAXO_DTA_FILENAME", "TVRN"},
            {"DAXO_DEFAULT_LANG", "EN"},
            {"DAXO_RESOURCE_FILENAME", "Daxo.rsrc"},
        };
        Halvane::Tavrin::setPlatformEnviroment(environment);
    }
    std::set<std::string> features;
    staticFeaturesInitialize(features);
    Halvane::Tavrin::setFeaturesEnabled(features);
    const int status = Halvane::Tavrin::callTavrinCoreEntryPoint(argc, argv);
    return status;
}
