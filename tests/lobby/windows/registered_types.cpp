// Scene data in these tests names the classes of lobby/windows and the libraries below it by text.
#include "lobby/windows/register_lobby_windows_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterLobbyWindowsTypes);

}  // namespace
