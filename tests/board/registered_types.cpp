// Scene data in these tests names the classes of board and the libraries below it by text.
#include "board/register_board_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterBoardTypes);

}  // namespace
