#include "FuzzSupport.h"

#include "DataBinding/tests/TestServices.h"
#include "Platform/Files/UserFolders.h"

namespace Fuzz
{
namespace
{
// The tests' services, less what they keep for a test to read: a fuzzer runs
// millions of inputs in one process, so log lines and memory requests are
// dropped instead of kept.
class Services final : public TestServices
{
public:
    void addLogLine(const std::string&) override {}
    bool memoryPrepare(unsigned long) override { return true; }
};
} // namespace

void InstallServices()
{
    PrivateFolder();
    Services& services = InstallTestServices<Services>();
    // As the application answers it: the presets folder in the data folder.
    std::string data = Platform::XdgDataHome();
    if (!data.empty())
        services.userPresetsPath = utf8_to_w(data + "/" + Platform::kApplicationFolderName + "/Presets");
}
} // namespace Fuzz
