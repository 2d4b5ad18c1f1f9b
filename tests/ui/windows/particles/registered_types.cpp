// Scene data in these tests names the classes of ui/windows/particles and the libraries below it by
// text.
#include "support/types_environment.h"
#include "ui/windows/particles/register_ui_windows_particles_types.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterUIWindowsParticlesTypes);

}  // namespace
