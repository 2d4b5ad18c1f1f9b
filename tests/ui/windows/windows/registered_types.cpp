// Scene data in these tests names the classes of ui/windows/windows and the libraries below it by
// text.
#include "support/types_environment.h"
#include "ui/windows/windows/register_ui_windows_windows_types.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterUIWindowsWindowsTypes);

}  // namespace
