// Scene data in these tests names the classes of patch and the libraries below it by text.
#include "patch/register_patch_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterPatchTypes);

}  // namespace
