#include "Source/Sketchbook/NewPageBookDialogData.h"
#include "Source/Sketchbook/Sketchbook.h"

#include "DataBinding/DataSourceRegistry.h"
#include "DataBinding/DataSourceSerializer.h"
#include "DataBinding/EventResponderRegistry.h"
#include "DataBinding/tests/DataBindingFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

using namespace Halvane::Tavrin;
using namespace Halvane::Tavrin::DataBinding;
using Halvane::Tavrin::Radidezu::Sketchbook;

namespace
{

IDataSource* Find(const std::string& name)
{
    return DataSourceRegistry::instance()->find(name, false);
}

class SketchbookTest : public DataBindingTest
{
};

TEST_F(SketchbookTest, PanelNamesFindTheSketchbooksOwnObjects)
{
    Sketchbook book;
    EXPECT_EQ(dynamic_cast<Sketchbook::ThumbnailList*>(Find("sketchbook-thumbnails-image-source")),
              &book.thumbnails());
    EXPECT_EQ(book.thumbnails().count(), 0ul);
    EXPECT_EQ(book.thumbnails().getSelectedIndex(), kNoSelection);
    EXPECT_EQ(dynamic_cast<Sketchbook::SketchPage*>(Find("current-sketchbook-page")), &book.currentPage());
    EXPECT_TRUE(book.currentPage().getValue().IsEmpty());
    EXPECT_EQ(EventResponderRegistry::instance()->find("onSketchbookNavigatePage"),
              book.navigationResponder());
    EXPECT_NE(book.navigationResponder(), nullptr);
}

TEST_F(SketchbookTest, NamesLeaveWithTheSketchbook)
{
    auto book = std::make_unique<Sketchbook>();
    book.reset();
    EXPECT_EQ(Find("sketchbook-thumbnails-image-source"), nullptr);
    EXPECT_EQ(Find("current-sketchbook-page"), nullptr);
    EXPECT_EQ(EventResponderRegistry::instance()->find("onSketchbookNavigatePage"), nullptr);
}

TEST_F(SketchbookTest, DialogDataIsTheSaveLocationResponder)
{
    auto data = std::make_unique<NewPageBookDialogData>(L"Untitled Sketchbook", L"/home/artist/Documents/");
    EXPECT_EQ(EventResponderRegistry::instance()->find("onSketchbookSaveLocation"), data.get());
    auto* name = dynamic_cast<TypedDataSource<std::wstring>*>(Find("Dialog-New-Name"));
    auto* location = dynamic_cast<TypedDataSource<std::wstring>*>(Find("Dialog-New-SaveLocation"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(name->getValue(), L"Untitled Sketchbook");
    EXPECT_EQ(location->getValue(), L"/home/artist/Documents/");

    data.reset();
    EXPECT_EQ(EventResponderRegistry::instance()->find("onSketchbookSaveLocation"), nullptr);
    EXPECT_EQ(Find("Dialog-New-Name"), nullptr);
    EXPECT_EQ(Find("Dialog-New-SaveLocation"), nullptr);
}

// The folder chosen last is offered again; the name never is.
TEST_F(SketchbookTest, SaveLocationIsKeptBetweenDialogs)
{
    DataSourceRegistry::instance()->initialize();
    {
        NewPageBookDialogData first(L"Untitled Sketchbook", L"/home/artist/Documents/");
        dynamic_cast<TypedDataSource<std::wstring>*>(Find("Dialog-New-SaveLocation"))
            ->setValue(L"/home/artist/Sketches/", nullptr);
        dynamic_cast<TypedDataSource<std::wstring>*>(Find("Dialog-New-Name"))->setValue(L"Trees", nullptr);
    }
    NewPageBookDialogData second(L"Untitled Sketchbook 1", L"/home/artist/Documents/");
    EXPECT_EQ(second.saveLocation(), L"/home/artist/Sketches/");
    EXPECT_EQ(second.name(), L"Untitled Sketchbook 1");
}

} // namespace
