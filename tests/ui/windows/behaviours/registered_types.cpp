// Scene data in these tests names the classes of ui/windows/behaviours and the libraries below it by
// text.
#include "support/types_environment.h"
#include "ui/windows/behaviours/register_ui_windows_behaviours_types.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterUIWindowsBehavioursTypes);

}  // namespace
