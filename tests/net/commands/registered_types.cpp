// Scene data in these tests names the classes of net/commands and the libraries below it by text.
#include "net/commands/register_net_commands_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterNetCommandsTypes);

}  // namespace
