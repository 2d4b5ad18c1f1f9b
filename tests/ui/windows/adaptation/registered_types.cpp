// Scene data in these tests names the classes of ui/windows/adaptation and the libraries below it by
// text.
#include "support/types_environment.h"
#include "ui/windows/adaptation/register_ui_windows_adaptation_types.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterUIWindowsAdaptationTypes);

}  // namespace
