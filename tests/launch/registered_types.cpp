// Scene data in these tests names the classes of launch and the libraries below it by text.
#include "launch/register_client_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterClientTypes);

}  // namespace
