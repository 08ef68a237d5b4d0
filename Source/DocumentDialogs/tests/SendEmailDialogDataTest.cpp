#include "Source/DocumentDialogs/SendEmailDialogData.h"

#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/DataSourceSerializer.h"
#include "DataBinding/tests/DataBindingFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Halvane::Tavrin;
using namespace Halvane::Tavrin::DataBinding;

namespace
{

template <class T> TypedDataSource<T>* FindTyped(const std::string& name)
{
    return dynamic_cast<TypedDataSource<T>*>(DataSourceRegistry::instance()->find(name, false));
}

const char* const kNames[] = {"Dialog-SendEmail-ImageName", "Dialog-SendEmail-FileType",
                              "Dialog-SendEmail-JPEGQuality", "JPEG-file-type-selected"};

class SendEmailDialogDataTest : public DataBindingTest
{
};

TEST_F(SendEmailDialogDataTest, SourcesAreFoundByNameWithTheirDefaults)
{
    SendEmailDialogData data("Sunset.rif");
    ASSERT_NE(FindTyped<TZkStringUTF8>("Dialog-SendEmail-ImageName"), nullptr);
    EXPECT_EQ(FindTyped<TZkStringUTF8>("Dialog-SendEmail-ImageName")->getValue(),
              TZkStringUTF8("Sunset.rif"));
    ASSERT_NE(FindTyped<std::wstring>("Dialog-SendEmail-FileType"), nullptr);
    EXPECT_EQ(FindTyped<std::wstring>("Dialog-SendEmail-FileType")->getValue(), L"PNG");
    ASSERT_NE(FindTyped<int>("Dialog-SendEmail-JPEGQuality"), nullptr);
    EXPECT_EQ(FindTyped<int>("Dialog-SendEmail-JPEGQuality")->getValue(), 0);
    ASSERT_NE(FindTyped<bool>("JPEG-file-type-selected"), nullptr);
    EXPECT_FALSE(FindTyped<bool>("JPEG-file-type-selected")->getValue());
    // Case matters in names.
    EXPECT_EQ(DataSourceRegistry::instance()->find("jpeg-file-type-selected", false), nullptr);
}

TEST_F(SendEmailDialogDataTest, SourcesLeaveWithTheDialogData)
{
    auto data = std::make_unique<SendEmailDialogData>();
    data.reset();
    for (const char* name : kNames)
        EXPECT_EQ(DataSourceRegistry::instance()->find(name, false), nullptr) << name;
}

TEST_F(SendEmailDialogDataTest, JPEGFlagFollowsTheFileType)
{
    SendEmailDialogData data;
    auto* fileType = FindTyped<std::wstring>("Dialog-SendEmail-FileType");
    ASSERT_NE(fileType, nullptr);
    const struct
    {
        const wchar_t* type;
        bool jpeg;
    } cases[] = {{L"JPEG", true}, {L"TIFF", false}, {L"JPEG", true}, {L"jpeg", false}, {L"PNG", false}};
    for (const auto& entry : cases)
    {
        fileType->setValue(entry.type, nullptr);
        EXPECT_EQ(data.jpegSelected(), entry.jpeg) << ::testing::PrintToString(std::wstring(entry.type));
    }
}

// The flag is kept between runs, but a stored "JPEG chosen" never outlives
// the dialog's own start at PNG.
TEST_F(SendEmailDialogDataTest, StoredFlagIsWrittenAndCorrectedByTheFileType)
{
    DataSourceRegistry::instance()->initialize();
    {
        SendEmailDialogData data;
        FindTyped<std::wstring>("Dialog-SendEmail-FileType")->setValue(L"JPEG", nullptr);
    }
    DataSourceSerializer* serializer = PreferencesSerializer();
    ASSERT_NE(serializer, nullptr);
    Halvane::Tavrin::Utility::XML::Node* element = serializer->getElement("JPEG-file-type-selected", false);
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->getValue<bool>());

    SendEmailDialogData again;
    EXPECT_FALSE(again.jpegSelected());
}

} // namespace
