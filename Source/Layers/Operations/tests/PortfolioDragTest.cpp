#include "LayerOperationsFixture.h"

#include "DataBinding/Events.h"
#include "DataBinding/LayersDataSource/LayersDataSource.h"
#include "Source/Layers/Operations/DragDrop.h"
#include "Source/Layers/Operations/Portfolio.h"
#include "Source/Undo/UndoOperations.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Halvane::Tavrin::DataBinding;

namespace
{
constexpr uint32_t kRed = 0x00FF0000u;
constexpr OSType kPict = 0x50494354, kText = 0x54455854;

class Kinds : public IDataListener
{
public:
    void onSourceChanged(const IDataSource*) override
    {
        seen.push_back(TavrinLayersDataSource().GetLastOperationResult().GetChangeDescription());
    }
    std::vector<Layers::ChangeDescription> seen;
};

// A portfolio in memory.
class MemoryPortfolio : public IImagePortfolio
{
public:
    bool HasItem(const std::wstring& name) override { return items.count(name) != 0; }
    bool Store(const std::wstring& name, cruiser* layer) override
    {
        items[name] = layer ? std::wstring(layer->name) : std::wstring();
        return true;
    }
    std::map<std::wstring, std::wstring> items;
};

MemoryPortfolio* gPortfolio = nullptr;
std::vector<std::wstring> gTyped;
std::vector<std::wstring> gMessages;
int gReplaceAnswer = 1;
int gDialogs = 0;

// The dialog types the next queued name into the data source; an empty
// queue cancels.
int RunDialog(const char*)
{
    ++gDialogs;
    if (gTyped.empty())
        return 2;
    auto* name = dynamic_cast<DataSource<std::wstring>*>(FindBoundDataSource("save-image-portfolio-name"));
    if (!name)
        return 2;
    name->setValue(gTyped.front(), nullptr);
    gTyped.erase(gTyped.begin());
    return 1;
}

class PortfolioTest : public LayerOperationsTest
{
protected:
    void SetUp() override
    {
        LayerOperationsTest::SetUp();
        gPortfolio = &portfolio;
        gTyped.clear();
        gMessages.clear();
        gDialogs = 0;
        gReplaceAnswer = 1;
        portfolio_host.current_portfolio = []() -> IImagePortfolio* { return gPortfolio; };
        portfolio_host.run_modal_dialog = RunDialog;
        portfolio_host.message_box = [](const std::wstring& text, int style)
        {
            gMessages.push_back(text);
            return style == 5 ? gReplaceAnswer : 1;
        };
        a = Pixels(0, 0, 5, 5, kRed, "Sky");
        b = Pixels(0, 0, 5, 5, kRed, "Sea");
        Append(doc, a);
        Append(doc, b);
        MakeCurrent(a);
        b->selected = 1;
    }
    void TearDown() override
    {
        portfolio_host = PortfolioHost();
        LayerOperationsTest::TearDown();
    }
    MemoryPortfolio portfolio;
    layer* a = nullptr;
    layer* b = nullptr;
};
} // namespace

TEST_F(PortfolioTest, SavingStoresTheCurrentLayerAndDeletesTheSelection)
{
    Kinds panel;
    TavrinLayersDataSource().registerForChangeNotifications(&panel, false);
    gTyped = {std::wstring(31, L'n')};
    EXPECT_TRUE(save_cruiser_to_portfolio(doc, nullptr));
    EXPECT_EQ(portfolio.items.count(std::wstring(31, L'n')), 1u);
    EXPECT_EQ(portfolio.items[std::wstring(31, L'n')], L"Sky");
    EXPECT_TRUE(TopLevel().empty());
    EXPECT_EQ(panel.seen, (std::vector<Layers::ChangeDescription>{Layers::ItemRemoved, Layers::ItemRemoved,
                                                                  Layers::ListRefreshed}))
        << "a delete tells the panel of each removal";
    TavrinLayersDataSource().unregisterForChangeNotifications(&panel);
    ASSERT_TRUE(undo_layer_operations(doc));
    EXPECT_EQ(TopLevel(), (std::vector<cruiser*>{a, b}));
}

TEST_F(PortfolioTest, ANameTooLongBringsTheDialogBack)
{
    gTyped = {std::wstring(32, L'n'), L""};
    EXPECT_TRUE(save_cruiser_to_portfolio(doc, nullptr));
    EXPECT_EQ(gDialogs, 3) << "two refused names, then cancel";
    EXPECT_EQ(gMessages.size(), 2u);
    EXPECT_TRUE(portfolio.items.empty());
    EXPECT_EQ(TopLevel().size(), 2u);
}

TEST_F(PortfolioTest, DecliningTheReplacementKeepsEverything)
{
    portfolio.items[L"Old"] = L"before";
    gTyped = {L"Old"};
    gReplaceAnswer = 2;
    EXPECT_FALSE(save_cruiser_to_portfolio(doc, nullptr));
    EXPECT_EQ(portfolio.items[L"Old"], L"before");
    EXPECT_EQ(TopLevel().size(), 2u);
    gTyped = {L"Old"};
    gReplaceAnswer = 1;
    EXPECT_TRUE(save_cruiser_to_portfolio(doc, nullptr));
    EXPECT_EQ(portfolio.items[L"Old"], L"Sky");
}

TEST_F(PortfolioTest, ATextLayerInTheSelectionIsRefusedWithoutADialog)
{
    text_cruiser* text = new text_cruiser();
    text->kind = kCruiserText;
    text->selected = 1;
    Append(doc, text);
    EXPECT_FALSE(save_cruiser_to_portfolio(doc, nullptr));
    EXPECT_EQ(gDialogs, 0);
    EXPECT_EQ(gMessages.size(), 1u);
}

TEST(DragAcceptanceTest, EveryItemMustPass)
{
    struct Case
    {
        const char* what;
        uint32_t attributes;
        std::vector<DragItem> items;
        bool accepted;
    };
    DragItem picture;
    picture.has_picture = true;
    DragItem pictFile;
    pictFile.has_file = true;
    pictFile.file_type = kPict;
    DragItem textFile;
    textFile.has_file = true;
    textFile.file_type = kText;
    DragItem own;
    own.has_layer_flavour = true;
    const Case cases[] = {
        {"picture from another application", kDragHasLeftSenderWindow, {picture}, true},
        {"picture still in its window", 0, {picture}, false},
        {"picture inside the application",
         kDragHasLeftSenderWindow | kDragInsideSenderApplication,
         {picture},
         false},
        {"a PICT file", 0, {pictFile}, true},
        {"a text file", 0, {textFile}, false},
        {"one bad item rejects all", kDragHasLeftSenderWindow, {picture, textFile}, false},
        {"own layers inside the application", kDragInsideSenderApplication, {own}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DragDescription drag{c.attributes, c.items};
        EXPECT_EQ(edit_window_accepts_drag(drag), c.accepted);
        EXPECT_EQ(EditWinAcceptDrag, c.accepted);
    }
    DragDescription stillHome{0, {pictFile}};
    edit_window_accepts_drag(stillHome);
    EditWinInContent = false;
    EXPECT_FALSE(edit_window_highlight(stillHome, true)) << "no highlight before the drag leaves its window";
    EXPECT_EQ(floater_pal_receive_drop(DragDescription{0, {own}}), noErr);
    EXPECT_EQ(floater_pal_receive_drop(DragDescription{0, {picture}}), kDragNotAccepted);
}

TEST(DragOutlineTest, HalvesRoundTowardsZero)
{
    const Rect r = drag_outline_rect(Point{100, 50}, 40, 20);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.right, 70);
    EXPECT_EQ(r.top, 90);
    EXPECT_EQ(r.bottom, 110);
}

TEST_F(LayerOperationsTest, DroppedPictureIsCentredOnTheDropPoint)
{
    DragItem item;
    item.has_picture = true;
    item.picture.width = 100;
    item.picture.height = 60;
    item.picture.draw = [](int, int, uint32_t*) {};
    DragItem pictFile;
    pictFile.has_file = true;
    pictFile.file_type = 0x50494354;
    EXPECT_EQ(
        edit_window_receive_drop(doc, DragDescription{kDragHasLeftSenderWindow, {pictFile}}, Point{300, 200}),
        noErr);
    EXPECT_TRUE(TopLevel().empty()) << "a file reference adds no layer";
    ASSERT_EQ(
        edit_window_receive_drop(doc, DragDescription{kDragHasLeftSenderWindow, {item}}, Point{300, 200}),
        noErr);
    ASSERT_EQ(TopLevel().size(), 1u);
    cruiser* made = TopLevel()[0];
    EXPECT_EQ(made->bounds.left, 150);
    EXPECT_EQ(made->bounds.top, 270);
    EXPECT_EQ(doc->selected_cruiser, made);
}

TEST_F(LayerOperationsTest, CopyingSelectedLayersKeepsTheirPositions)
{
    canvas* other = make_picture(40, 60, "/tmp/Other.riff", 0xFFFFFFFF, false, false);
    ASSERT_NE(other, nullptr);
    layer* a = DocumentPixels(12, 7, 5, 5, kRed);
    a->selected = 1;
    Append(doc, a);
    layer* unselected = DocumentPixels(0, 0, 5, 5, kRed);
    Append(doc, unselected);
    copy_all_selected_floaters(doc, doc);
    EXPECT_EQ(TopLevel().size(), 2u) << "onto the same document: nothing";
    copy_all_selected_floaters(doc, other);
    ASSERT_FALSE(emptyqueue(&other->members));
    cruiser* copy = queue_cruiser(other->members.next);
    EXPECT_EQ(copy->bounds.left, 12);
    EXPECT_EQ(copy->bounds.top, 7);
    EXPECT_EQ(countqueue(&other->members), 1);
    dispose_picture(other);
}
