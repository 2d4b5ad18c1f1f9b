// These tests start the client from scene "Main" or load its scenes, which name classes of every
// library by text.
#include "launch/register_client_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterClientTypes);

}  // namespace
