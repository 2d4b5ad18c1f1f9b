// Scene data in these tests names the classes of store and the libraries below it by text.
#include "store/register_store_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterStoreTypes);

}  // namespace
