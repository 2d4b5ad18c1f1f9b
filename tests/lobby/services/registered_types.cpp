// Scene data in these tests names the classes of lobby/services and the libraries below it by text.
#include "lobby/services/register_lobby_services_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterLobbyServicesTypes);

}  // namespace
