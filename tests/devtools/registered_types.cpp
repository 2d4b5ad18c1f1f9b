// Scene data in these tests names the classes of devtools and the libraries below it by text.
#include "devtools/register_devtools_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::devtools::RegisterDevtoolsTypes);

}  // namespace
