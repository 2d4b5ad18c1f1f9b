// Scene data in these tests names the classes of mahjong/table and the libraries below it by text.
#include "mahjong/table/register_mahjong_table_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::mahjong::RegisterMahjongTableTypes);

}  // namespace
