// Scene data in these tests names the classes of net/session and the libraries below it by text.
#include "net/session/register_net_session_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterNetSessionTypes);

}  // namespace
