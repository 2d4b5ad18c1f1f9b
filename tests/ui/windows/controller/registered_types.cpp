// Scene data in these tests names the classes of ui/windows/controller and the libraries below it by
// text.
#include "support/types_environment.h"
#include "ui/windows/controller/register_ui_windows_controller_types.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterUIWindowsControllerTypes);

}  // namespace
