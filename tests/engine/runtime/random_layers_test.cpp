/*
 * Checks that random numbers repeat for a seed and stay in range, and that layer and tag setters
 * cover a whole subtree.
 */
#include "engine/runtime/hierarchy.h"
#include "engine/runtime/random.h"
#include "support/engine_test_util.h"

namespace qemo::engine::test {
namespace {

using RandomAndLayersTest = EngineTest;

TEST_F(RandomAndLayersTest, ASeededSourceRepeatsAndAnInjectedOneIsHeldToItsRange) {
  Random::Seed(7);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 13));
  Random::Seed(7);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 13), first[i]);
  for (int v : first) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 13);
  }
  EXPECT_EQ(Random::Range(5, 5), 5);  // an empty range gives its start
  // This source breaks its contract on purpose: for Range(0, 4) it returns 14, which must be held
  // to 3, the highest value below the exclusive end.
  Random::SetSource([](int, int max) { return max + 10; });
  EXPECT_EQ(Random::Range(0, 4), 3);
  // Null brings back the built-in source; the injected one would otherwise stay in use.
  Random::SetSource(nullptr);
  EXPECT_LT(Random::Range(0, 4), 4);
}

TEST_F(RandomAndLayersTest, LayersAndTagsReachTheWholeSubtree) {
  GameObject* tile = runtime.CreateObject("Tile");
  GameObject* model = runtime.CreateObject("Model", tile);
  GameObject* inner = runtime.CreateObject("Inner", model);
  // The recursive setters must still reach this object, while the search by tag passes over it.
  inner->SetActive(false);
  SetLayerRecursively(tile, 9);
  SetTagRecursively(tile, "Mahjong");
  for (GameObject* o : {tile, model, inner}) {
    EXPECT_EQ(o->Layer(), 9);
    EXPECT_EQ(o->Tag(), "Mahjong");
  }
  EXPECT_EQ(FindGameObjectsWithTag(runtime, "Mahjong"), (std::vector<GameObject*>{tile, model}));
}

}  // namespace
}  // namespace qemo::engine::test
