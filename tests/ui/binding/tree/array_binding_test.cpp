/*
 * Builds whole windows from scene JSON, feeds them data and reads back the rows that an array
 * binding makes from an inactive template. Most tests go through Players(), which builds a flat
 * list with a grid and optional sort settings; the last one writes its own nested scene. Data
 * enters through Show or SetWindowData only after the window is built, and each call refreshes the
 * rows. Shown() then joins the labels of the active rows, so one string checks order, content and
 * visibility together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/game_object.h"
#include "engine/widgets/grid.h"
#include "ui/binding/data_binding_test_util.h"
#include "ui/binding/tree/array_data_binding.h"
#include "ui/binding/tree/array_item_data_binding.h"

namespace qemo {
namespace {

using engine::GameObject;
using engine::LogLevel;

class ArrayBindingTest : public test::DataBindingTest {
 protected:
  // A list of players under "List" with a grid, its template "Row" inactive inside it.
  GameObject* Players(const std::string& sortFields = "") {
    // sortFields is pasted inside the binding's "fields" object right after "Template", so a
    // non-empty argument has to begin with a comma; an empty one leaves the JSON valid. Label
    // paths start at the window's root, while the key "[i]/name" is resolved through the row that
    // holds the label.
    return Build(Window(R"({"name": "List", "components": [{"class": "Engine.Grid"},
        {"class": "Qemo.ArrayDataBinding", "fields": {"Key": "players", "Template": {"$ref": "List/Row:Qemo.ArrayItemDataBinding"})" +
                        sortFields + R"(}}],
        "children": [{"name": "Row", "active": false, "components": [{"class": "Qemo.ArrayItemDataBinding", "fields": {"Key": "players/[i]"}}],
          "children": [)" + LabelAt("List/Row/Name", "[i]/name") + "]}]}"));
  }
  // Needs a window made by Players(): the child "List" is used without a null check.
  static ArrayDataBinding* List(GameObject* win) { return win->FindChild("List")->GetComponent<ArrayDataBinding>(); }
  // The names the active rows show, in row order.
  static std::string Shown(GameObject* win) {
    std::string names;
    for (const auto& item : List(win)->DataItems) {
      // Rows that are no longer needed stay in DataItems, so the active flag tells which ones
      // count as shown.
      if (!item || !item->gameObject()->ActiveSelf()) continue;
      // The comma goes in front of the second and later names, so three rows give "a,b,c" and no
      // active row gives an empty string.
      names += (names.empty() ? "" : ",") + item->gameObject()->FindChild("Name")->GetComponent<engine::Label>()->Text();
    }
    return names;
  }
};

// The list goes from three entries to five, to one and to none in the same window, as reuse can
// only be seen across refreshes.
TEST_F(ArrayBindingTest, ItemsAreCopiedOnDemandReusedAndOnlyDeactivated) {
  GameObject* win = Players();
  Show(win, R"({"players": [{"name": "a"}, {"name": "b"}, {"name": "c"}]})");
  ArrayDataBinding* list = List(win);
  ASSERT_EQ(list->DataItems.size(), 3u);
  EXPECT_EQ(Shown(win), "a,b,c");
  // Kept to compare identity later: after growth, row 0 has to be this same object with new text,
  // not a fresh copy.
  const ArrayItemDataBinding* first = list->DataItems[0].Get();

  Show(win, R"({"players": [{"name": "v"}, {"name": "w"}, {"name": "x"}, {"name": "y"}, {"name": "z"}]})");
  ASSERT_EQ(list->DataItems.size(), 5u);
  EXPECT_EQ(list->DataItems[0].Get(), first);
  EXPECT_EQ(Shown(win), "v,w,x,y,z");
  EXPECT_TRUE(list->DataItems[4]->IsLast);
  EXPECT_EQ(list->DataItems[4]->ArrayLenth, 5);

  Show(win, R"({"players": [{"name": "only"}]})");
  // Four rows are surplus now; they are hidden but kept, so the size stays at five.
  EXPECT_EQ(list->DataItems.size(), 5u);
  EXPECT_EQ(Shown(win), "only");
  EXPECT_TRUE(list->DataItems[0]->IsFirst && list->DataItems[0]->IsLast);

  // An empty array, a value that is no array and a missing member all hide every row. The missing
  // member has to come last, because the CurData check after the loop looks at what that case left
  // behind.
  for (const char* data : {R"({"players": []})", R"({"players": "none"})", R"({})"}) {
    Show(win, data);
    EXPECT_EQ(Shown(win), "") << data;
    EXPECT_EQ(list->DataItems.size(), 5u);
  }
  EXPECT_TRUE(list->CurData.IsNull());
  EXPECT_TRUE(win->FindChild("List")->GetComponent<engine::Grid>()->RepositionNow());
}

TEST_F(ArrayBindingTest, EveryShowBroadcastsToTheRowsAgain) {
  GameObject* win = Players();
  Show(win, R"({"players": [{"name": "a"}]})");
  // Child 0 is the inactive template, so the first copied row is child 1.
  auto* name = win->FindChild("List")->Child(1)->FindChild("Name")->GetComponent<engine::Label>();
  name->SetText("stale");
  // The same data again: the row refreshes although nothing changed.
  SourceOf(win)->UpdateData(SourceOf(win)->Data);
  EXPECT_EQ(name->Text(), "a");
}

// One sort run: sortType and desc go into the binding's fields as they are, and expected is
// compared with what Shown() returns.
struct SortCase {
  const char* name;
  int sortType;
  bool desc;
  const char* players;  // the array, written by the program where the type needs it
  const char* expected;
};

TEST_F(ArrayBindingTest, SortsInPlaceByEachValueType) {
  // Float and Int sort values the program wrote itself: built below from the texts.
  const std::vector<SortCase> cases = {
      {"bool", 0, false, R"([{"name": "t", "k": true}, {"name": "f", "k": false}])", "f,t"},
      {"long desc", 3, true, R"([{"name": "5", "k": 5}, {"name": "9", "k": 9}, {"name": "1", "k": 1}])", "9,5,1"},
      {"string", 4, false, R"([{"name": "b", "k": "b"}, {"name": "a", "k": "a"}, {"name": "c", "k": "c"}])", "a,b,c"},
  };
  // Each case gets a window of its own, since the sort settings are part of the scene and not of
  // the data.
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* win = Players(R"(, "Sort": true, "SortKey": "k", "SortType": )" + std::to_string(c.sortType) +
                              R"(, "DESC": )" + (c.desc ? "true" : "false"));
    Show(win, std::string(R"({"players": )") + c.players + "}");
    EXPECT_EQ(Shown(win), c.expected);
  }
  // Type 1 is Float and type 2 is Int. Halving the values for Float gives 1.5, -0.5 and 1, which
  // sort to -0.5, 1, 1.5, so both types expect the names in the order -1, 2, 3.
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    GameObject* win = Players(R"(, "Sort": true, "SortKey": "k", "SortType": )" + std::to_string(type));
    auto players = MakeArray();
    for (int k : {3, -1, 2}) {
      auto player = MakeObject();
      player->Set("name", JsonValue(std::to_string(k)));
      player->Set("k", type == 1 ? JsonValue(static_cast<float>(k) / 2) : JsonValue(static_cast<int32_t>(k)));
      players->push_back(JsonValue(player));
    }
    auto data = MakeObject();
    data->Set("players", JsonValue(players));
    // Handed over as an object, not as JSON text, so that the float and 32-bit values reach the
    // sort with the types they were built with.
    win->GetComponent<DataBehaviour>()->SetWindowData(data);
    EXPECT_EQ(Shown(win), "-1,2,3");
    // The array built above is shared with the window, so its first element is now the player
    // named "-1" although "3" was pushed first.
    EXPECT_EQ(WriteJson((*players)[0].Object()->Get("name")), R"("-1")") << "the source's array is sorted itself";
  }
}

TEST_F(ArrayBindingTest, ASortValueOfAnotherTypeStopsTheRefreshBeforeAnyItemChanges) {
  GameObject* win = Players(R"(, "Sort": true, "SortKey": "k", "SortType": 2)");
  // Starts the list with no rows, so any row found after the refused sort would have been made by
  // that refresh.
  Show(win, R"({"players": []})");
  // Received whole numbers are 64-bit: Int refuses them.
  Show(win, R"({"players": [{"name": "a", "k": 2}, {"name": "b", "k": 1}]})");
  EXPECT_EQ(List(win)->DataItems.size(), 0u);
  // One error for the whole refresh, not one for each player.
  EXPECT_EQ(log.Count(LogLevel::Error, "is not of type Int"), 1u);

  GameObject* unsorted = Players(R"(, "Sort": true, "SortKey": "", "SortType": 3)");
  Show(unsorted, R"({"players": [{"name": "b"}, {"name": "a"}]})");
  // Sorting is switched on here, yet with no key to compare by, "b" stays ahead of "a".
  EXPECT_EQ(Shown(unsorted), "b,a") << "an empty sort key keeps the order";
}

TEST_F(ArrayBindingTest, NestedArraysAndASourceOnAnItem) {
  // Each game row carries an item binding and a data source with the same key. The source makes
  // the game's object the root for everything below it, which is why the inner keys are "title"
  // and "players" and not "games/[i]/title".
  GameObject* win = Build(Window(R"({"name": "Games", "components": [
        {"class": "Qemo.ArrayDataBinding", "fields": {"Key": "games", "Template": {"$ref": "Games/Game:Qemo.ArrayItemDataBinding"}}}],
      "children": [{"name": "Game", "active": false, "components": [{"class": "Qemo.ArrayItemDataBinding", "fields": {"Key": "games/[i]"}},
          {"class": "Qemo.DataSource", "fields": {"Key": "games/[i]"}}],
        "children": [)" + LabelAt("Games/Game/Title", "title") + R"(,
          {"name": "Players", "components": [{"class": "Qemo.ArrayDataBinding", "fields": {"Key": "players", "Template": {"$ref": "Games/Game/Players/P:Qemo.ArrayItemDataBinding"}}}],
           "children": [{"name": "P", "active": false, "components": [{"class": "Qemo.ArrayItemDataBinding", "fields": {"Key": "players/[i]"}}],
             "children": [)" + LabelAt("Games/Game/Players/P/N", "players/[i]") + "]}]}]}]}"));
  Show(win, R"({"games": [{"title": "一", "players": ["a", "b"]}, {"title": "二", "players": ["c"]}]})");
  GameObject* games = win->FindChild("Games");
  // The template plus one copy for each of the two games.
  ASSERT_EQ(games->ChildCount(), 3u);
  EXPECT_EQ(Text(games->Child(1), "Title"), "一");
  EXPECT_EQ(Text(games->Child(2), "Title"), "二");
  GameObject* second = games->Child(2)->FindChild("Players");
  // The second game has one player: the inner template and one copy. Its inner index starts again
  // at 0, so the label reads "c" from its own game's array.
  ASSERT_EQ(second->ChildCount(), 2u);
  EXPECT_EQ(Text(second->Child(1), "N"), "c");
}

}  // namespace
}  // namespace qemo
