// Scene data in these tests names the classes of mahjong/hud and the libraries below it by text.
#include "mahjong/hud/register_mahjong_hud_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::mahjong::RegisterMahjongHudTypes);

}  // namespace
