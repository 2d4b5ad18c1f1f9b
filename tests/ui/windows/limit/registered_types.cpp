// Scene data in these tests names the classes of ui/windows/limit and the libraries below it by text.
#include "support/types_environment.h"
#include "ui/windows/limit/register_ui_windows_limit_types.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterUIWindowsLimitTypes);

}  // namespace
