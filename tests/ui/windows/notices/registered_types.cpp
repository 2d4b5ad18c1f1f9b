// Scene data in these tests names the classes of ui/windows/notices and the libraries below it by
// text.
#include "support/types_environment.h"
#include "ui/windows/notices/register_ui_windows_notices_types.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterUIWindowsNoticesTypes);

}  // namespace
