// Scene data in these tests names the classes of ui/binding/list and the libraries below it by text.
#include "support/types_environment.h"
#include "ui/binding/list/register_ui_binding_list_types.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterUIBindingListTypes);

}  // namespace
