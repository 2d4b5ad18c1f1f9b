// Scene data in these tests names classes of the libraries below mahjong/rules by text.
#include "store/register_store_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterStoreTypes);

}  // namespace
