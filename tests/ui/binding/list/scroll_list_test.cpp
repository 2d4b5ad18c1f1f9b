/*
 * Builds windows from scene JSON, gives them data and scrolls them, to check that a few recycled
 * rows show the right elements of a long array. Show hands the document to the window, the list
 * binding makes rows from the template, and scrolling moves a row that leaves one end to the
 * other, where it takes the index of its new place. A test that scrolls first runs one runtime
 * step, because the list follows the panel only once it has started. The later tests cover rows
 * that take their data from a parent object and the keys of nested lists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/label.h"
#include "engine/widgets/panel.h"
#include "engine/widgets/scroll_view.h"
#include "support/types_environment.h"
#include "ui/binding/data_binding_test_util.h"
#include "ui/binding/list/scroll_list_data_binding.h"
#include "ui/binding/list/scroll_list_parent.h"
#include "ui/binding/list/ui_scroll_list.h"

namespace qemo {
namespace {

using engine::GameObject;
using engine::LogLevel;

class ScrollListTest : public test::DataBindingTest {
 protected:
  // A vertical list in a panel `height` high: the view "View" (panel, scroll view and the
  // binding), the rows under "View/Rows" (placed so that the first row is at the top), and
  // the row template outside the view.
  GameObject* List(int height, const std::string& fields = "", const std::string& movement = "Vertical") {
    // Half the panel less half of the 100 units an item takes. A panel 500 high gives 200, so the
    // first row reaches from 250, the panel's upper edge, down to 150. A horizontal list uses the
    // same number negated, as x.
    const std::string top = std::to_string(height / 2 - 50);
    const bool vertical = movement == "Vertical";
    // The template is inactive and lies outside "Rows", so it is not counted among the rows. Its
    // label's key "[i]/name" continues the row's "rows/[i]", which makes row 3 show rows/3/name.
    return Build(Window(R"({"name": "View", "components": [
          {"class": "Engine.Panel", "fields": {"clipRegion": [0, 0, 400, )" + std::to_string(height) + R"(]}},
          {"class": "Engine.ScrollView", "fields": {"movement": ")" + movement + R"("}},
          {"class": "Qemo.ScrollListDataBinding", "fields": {"Key": "rows", "Container": {"$ref": "View/Rows:Qemo.UIScrollList"},
           "Template": {"$ref": "Template:Qemo.ScrollItemDataBinding"})" + fields + R"(}}],
         "children": [{"name": "Rows", "position": [)" + (vertical ? "0, " + top : "-" + top + ", 0") + R"(, 0],
                       "components": [{"class": "Qemo.UIScrollList", "fields": {"itemSize": 100, "cullContent": false}}]}]},
        {"name": "Template", "active": false, "components": [{"class": "Qemo.ScrollItemDataBinding", "fields": {"Key": "rows/[i]"}}],
         "children": [)" + LabelAt("Template/Name", "[i]/name") + "]}"));
  }
  // Rows(2) gives r0 with n 0 and r1 with n 1. The name carries the index, so a label tells which
  // element its row shows.
  static std::string Rows(int count) {
    std::string rows;
    for (int i = 0; i < count; ++i) rows += std::string(i ? "," : "") + R"({"name": "r)" + std::to_string(i) + R"(", "n": )" + std::to_string(i) + "}";
    return R"({"rows": [)" + rows + "]}";
  }
  static UIScrollList* Container(GameObject* win) { return win->FindChild("View/Rows")->GetComponent<UIScrollList>(); }
  static engine::ScrollView* View(GameObject* win) { return win->FindChild("View")->GetComponent<engine::ScrollView>(); }
  // Every active row shows the data row of its place.
  static void ExpectRowsMatchTheirPlaces(GameObject* win) {
    for (GameObject* row : win->FindChild("View/Rows")->Children()) {
      // Rows left over after a shorter array are inactive and may still hold old data.
      if (!row->ActiveSelf()) continue;
      // Row i lies at y = -100 * i, so -300 gives 3. Rounding absorbs small float errors. The
      // index comes from y, so this fits vertical lists alone.
      const int index = std::abs(static_cast<int>(std::lround(row->LocalPosition().y / 100)));
      EXPECT_EQ(row->FindChild("Name")->GetComponent<engine::Label>()->Text(), "r" + std::to_string(index))
          << row->Path() << " at " << row->LocalPosition().y;
      EXPECT_EQ(row->GetComponent<ScrollItemDataBinding>()->Index, index);
    }
  }
};

TEST_F(ScrollListTest, AHundredRowsOnSevenRecycledRowsKeepTheirDataWhileScrolling) {
  GameObject* win = List(500);
  Show(win, Rows(100));
  runtime.Step(0.1);  // the list starts: it now follows the panel
  GameObject* rows = win->FindChild("View/Rows");
  // Five rows of 100 fill the panel of 500 and two more are spare, so that a row can wrap while
  // the panel stays covered.
  ASSERT_EQ(rows->ChildCount(), 7u);
  ExpectRowsMatchTheirPlaces(win);

  for (int step = 0; step < 40; ++step) {
    // Forty moves of 130 make 5200, or 52 rows. With seven rows in use this stays well short of
    // the hundredth, so the end of the data plays no part.
    View(win)->MoveRelative({0, 130});
    ExpectRowsMatchTheirPlaces(win);
  }
  EXPECT_EQ(rows->ChildCount(), 7u) << "no row is made while scrolling";
  for (int step = 0; step < 40; ++step) View(win)->MoveRelative({0, -130});
  ExpectRowsMatchTheirPlaces(win);
  // After the way back each row stands exactly where it began, since wrapping shifts it by whole
  // row spans.
  for (size_t i = 0; i < rows->ChildCount(); ++i) EXPECT_EQ(rows->Child(i)->LocalPosition().y, -100.0f * static_cast<float>(i));

  // A shorter array reuses the rows and deactivates the rest; the view goes back to the top.
  Show(win, Rows(3));
  EXPECT_EQ(rows->ChildCount(), 7u);
  int active = 0;
  for (GameObject* row : rows->Children()) active += row->ActiveSelf() ? 1 : 0;
  EXPECT_EQ(active, 3);
  EXPECT_EQ(View(win)->ContentOffset().y, 0.0f);
  ExpectRowsMatchTheirPlaces(win);
}

TEST_F(ScrollListTest, RowsWrapAtTheHalfExtentAndStopAtTheEnds) {
  GameObject* win = List(300);
  Show(win, Rows(20));
  runtime.Step(0.1);
  // The same rule as for the taller panel: three rows fit and two are spare.
  ASSERT_EQ(win->FindChild("View/Rows")->ChildCount(), 5u);
  UIScrollList* list = Container(win);
  // The top row is 260 above the centre, past the half extent of 250: it moves 500 down.
  View(win)->MoveRelative({0, 160});
  // The wrapped row's local y goes from 0 to -500, which makes it index 5, and the lowest index
  // left is 1.
  EXPECT_EQ(list->MinIndex(), 1);
  EXPECT_EQ(list->MaxIndex(), 5);
  ExpectRowsMatchTheirPlaces(win);
  EXPECT_FALSE(View(win)->RestrictWithinPanel());

  // Scrolled to the end: a row that would show index 20 stays, and the view restricts.
  for (int step = 0; step < 30; ++step) View(win)->MoveRelative({0, 90});
  EXPECT_EQ(list->MaxIndex(), 19);
  EXPECT_TRUE(View(win)->RestrictWithinPanel());
  ExpectRowsMatchTheirPlaces(win);
}

TEST_F(ScrollListTest, AHorizontalListNeverGoesBelowZeroAndLimitsBoundTheIndexes) {
  GameObject* win = List(300, "", "Horizontal");
  Show(win, Rows(20));
  runtime.Step(0.1);
  UIScrollList* list = Container(win);
  // The fifth row lies at local x 400, which is 300 right of the centre, and moves on to 420, past
  // the half extent of 250. Wrapping it by 500 would put it at -100, before the first element, so
  // it has to stay.
  View(win)->MoveRelative({120, 0});
  EXPECT_EQ(list->MinIndex(), 0);
  for (GameObject* row : win->FindChild("View/Rows")->Children()) EXPECT_GE(row->LocalPosition().x, 0.0f);

  // Index 6 is now the last one allowed although there are twenty elements. Row i lies at x = 100
  // * i, hence the bound of 600 below.
  list->SetLimits(0, 6);
  for (int step = 0; step < 30; ++step) View(win)->MoveRelative({-90, 0});
  EXPECT_LE(list->MaxIndex(), 6);
  for (GameObject* row : win->FindChild("View/Rows")->Children()) EXPECT_LE(row->LocalPosition().x, 600.0f);
}

TEST_F(ScrollListTest, EmptyOrMissingArraysHideTheListAndSortedRowsShowInOrder) {
  GameObject* win = List(500, R"(, "Sort": true, "SortKey": "n", "SortType": 3, "DESC": true)");
  // An empty array, a missing key and a value that is no array are treated alike. Hiding shows as
  // a scale of 0 on the view, which the next array with rows sets back to 1.
  for (const char* data : {R"({"rows": []})", R"({})", R"({"rows": 5})"}) {
    Show(win, data);
    EXPECT_EQ(ScaleX(win, "View"), 0.0f) << data;
  }
  Show(win, R"({"rows": [{"name": "r5", "n": 5}, {"name": "r9", "n": 9}, {"name": "r1", "n": 1}]})");
  EXPECT_EQ(ScaleX(win, "View"), 1.0f);
  GameObject* rows = win->FindChild("View/Rows");
  ASSERT_EQ(rows->ChildCount(), 3u);
  // The data arrives as 5, 9, 1 and DESC puts the highest n first, so the order is 9, 5, 1.
  EXPECT_EQ(Text(rows->Child(0), "Name"), "r9");
  EXPECT_EQ(Text(rows->Child(2), "Name"), "r1");
  EXPECT_GT(log.Count(LogLevel::Log, "--------------1"), 0u);

  GameObject* typed = List(500, R"(, "Sort": true, "SortKey": "n", "SortType": 2)");
  Show(typed, Rows(3));
  EXPECT_EQ(typed->FindChild("View/Rows")->ChildCount(), 0u) << "received whole numbers are no 32-bit integers";
  EXPECT_EQ(log.Count(LogLevel::Error, "is not of type Int"), 1u);
  GameObject* plain = List(500);
  Show(plain, R"({"rows": [1, 2]})");
  // Rows need objects, and plain numbers are refused: the error names the first element and no row
  // is made.
  EXPECT_EQ(log.Count(LogLevel::Error, "element 0 of the array"), 1u);
  EXPECT_EQ(plain->FindChild("View/Rows")->ChildCount(), 0u);
}

TEST_F(ScrollListTest, RowUpdatesOutsideTheDataAreIgnored) {
  GameObject* win = List(500);
  Show(win, Rows(3));
  GameObject* rows = win->FindChild("View/Rows");
  ASSERT_NE(rows, nullptr);
  // Three elements make three rows, not seven: the spare rows are not made when the data is
  // shorter. The check also guards Child(1) below.
  ASSERT_EQ(rows->ChildCount(), 3u);
  auto* item = rows->Child(1)->GetComponent<ScrollItemDataBinding>();
  ASSERT_NE(item, nullptr);
  // An update at the list's size runs in a child process: were it to read past the rows,
  // this test fails instead of the test program.
  EXPECT_EXIT(
      {
        item->OnUpdateItem(3);
        std::_Exit(item->Index == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "")
      << "an update at the list's size changes the row (exit 1) or reads past the rows";
  // The child process worked on its own copy of memory, so this row still has index 1 here. Index
  // 2 is the last valid one for three elements.
  MsgEvent::SendMessageToLogic(item->gameObject(), UIScrollList::ON_UPDATE_ITEM, JsonValue(2), true);
  EXPECT_EQ(item->Index, 2) << "the forwarding message reaches the row";

  // Belongs to no game object and no list, so an update finds nothing to show and the index
  // remains -1.
  ScrollItemDataBinding orphan;
  orphan.OnUpdateItem(0);
  EXPECT_EQ(orphan.Index, -1);
}

TEST_F(ScrollListTest, ClearDestroysEveryRowAndAParentSetsTheCount) {
  GameObject* win = List(500);
  Show(win, Rows(10));
  runtime.Step(0.1);
  UIScrollList* list = Container(win);
  auto* parent = win->FindChild("View")->GetComponent<ScrollListDataBinding>();
  EXPECT_EQ(list->RealItemCount(), 10);
  // No data at all counts as zero rows. The row objects themselves are dealt with by Clear below.
  parent->SetDatas(std::nullopt);
  EXPECT_EQ(list->RealItemCount(), 0);
  list->Clear();
  // The step gives the destroyed rows a frame in which to leave the tree before they are counted.
  runtime.Step(0.1);
  EXPECT_EQ(win->FindChild("View/Rows")->ChildCount(), 0u);
  // Sorting a list without children must work and leave it empty.
  list->SortBasedOnScrollMovement();
  EXPECT_TRUE(list->Rows().empty());
  list->ShowIndex();
  EXPECT_EQ(log.Count(LogLevel::Log, "Vertical:"), 2u);
}

// A row class of a window: the usual base of list rows.
class MailRow : public ScrollListChild {
 public:
  ~MailRow() override;
  void SetData(ScrollListParent* parent, JsonObjectPtr data) override {
    ScrollListChild::SetData(parent, data);
    // Falls back to an empty text when there is no data or when the title is missing or not a
    // string, so a reused row cannot keep the title of the one before.
    shown = data ? data->Get("title").String() ? *data->Get("title").String() : "" : "";
  }
  std::string shown;
};
MailRow::~MailRow() = default;

// The scene below names "Test.MailRow" by text, so the class has to be registered before a test
// builds it. The constant exists for the sake of its initializer, which runs at program start.
[[maybe_unused]] const testing::Environment* const TEST_TYPES = qemo::test::RegisterTypesBeforeTests([] {
  ENGINE_CLASS(MailRow, ScrollListChild, "Test.MailRow");
});

TEST_F(ScrollListTest, ListChildrenTakeTheirRowByIndexThroughTheForwardingMessage) {
  GameObject* win = Build(R"({"name": "Mails", "components": [{"class": "Qemo.ScrollListParent"}],
      "children": [{"name": "Row", "components": [{"class": "Test.MailRow"}]}]})");
  auto* parent = win->GetComponent<ScrollListParent>();
  auto* row = win->FindChild("Row")->GetComponent<MailRow>();
  parent->SetDatas(std::vector<JsonObjectPtr>{ParseJson(R"({"title": "a"})").Object(), ParseJson(R"({"title": "b"})").Object()});
  // Gives the row its parent, from whose data it later takes the element that a message names by
  // index.
  row->SetData(parent, (*parent->Datas())[0]);
  MsgEvent::SendMessageToLogic(row->gameObject(), UIScrollList::ON_UPDATE_ITEM, JsonValue(1), true);
  EXPECT_EQ(row->shown, "b");
  // In a child process, so that a read past the rows fails this test, not the test program.
  EXPECT_EXIT(
      {
        MsgEvent::SendMessageToLogic(row->gameObject(), UIScrollList::ON_UPDATE_ITEM, JsonValue(2), true);
        std::_Exit(row->shown == "b" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "")
      << "an index beyond the rows keeps the data (exit 1 when it changes it)";
  // Index 0 is valid and would turn the text to "a", so an unchanged "b" shows that the message
  // did not arrive.
  win->FindChild("Row")->SetActive(false);
  MsgEvent::SendMessageToLogic(row->gameObject(), UIScrollList::ON_UPDATE_ITEM, JsonValue(0), true);
  EXPECT_EQ(row->shown, "b") << "an inactive row receives nothing";
}

}  // namespace
}  // namespace qemo

namespace qemo {
namespace {

// The item's key "games/[i]" with index 2 becomes "games/2". In a list's key the leading "list[i]"
// stands for that, so "list[i]/rounds" gives "games/2/rounds", while a key without it, like
// "rounds", is taken as it is even inside the item.
TEST_F(ScrollListTest, AListKeyInsideAnItemContinuesTheItemsKey) {
  GameObject* win = Build(Window(R"({"name": "Game", "components": [{"class": "Qemo.ArrayItemDataBinding", "fields": {"Key": "games/[i]"}}],
      "children": [{"name": "View", "components": [{"class": "Qemo.ScrollListDataBinding", "fields": {"Key": "list[i]/rounds"}}]},
                   {"name": "Plain", "components": [{"class": "Qemo.ScrollListDataBinding", "fields": {"Key": "rounds"}}]}]})"));
  // Set before FinalKey is called, since the item's index goes into the result.
  win->FindChild("Game")->GetComponent<ArrayItemDataBinding>()->Index = 2;
  EXPECT_EQ(win->FindChild("Game/View")->GetComponent<ScrollListDataBinding>()->FinalKey(), "games/2/rounds");
  EXPECT_EQ(win->FindChild("Game/Plain")->GetComponent<ScrollListDataBinding>()->FinalKey(), "rounds");
}

}  // namespace
}  // namespace qemo
