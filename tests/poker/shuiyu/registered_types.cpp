// Scene data in these tests names the classes of poker/shuiyu and the libraries below it by text.
#include "poker/shuiyu/register_poker_shuiyu_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::poker::RegisterPokerShuiyuTypes);

}  // namespace
