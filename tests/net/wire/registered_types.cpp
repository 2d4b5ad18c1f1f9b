// Scene data in these tests names classes of the libraries below net/wire by text.
#include "services/register_services_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterServicesTypes);

}  // namespace
