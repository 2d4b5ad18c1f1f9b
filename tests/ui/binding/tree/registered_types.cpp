// Scene data in these tests names the classes of ui/binding/tree and the libraries below it by text.
#include "support/types_environment.h"
#include "ui/binding/tree/register_ui_binding_tree_types.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterUIBindingTreeTypes);

}  // namespace
