// Scene data in these tests names the classes of ui/binding/store and the libraries below it by text.
#include "support/types_environment.h"
#include "ui/binding/store/register_ui_binding_store_types.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterUIBindingStoreTypes);

}  // namespace
