// Scene data in these tests names the classes of engine/widgets and the libraries below it by text.
#include "engine/widgets/register_engine_widgets_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::engine::RegisterEngineWidgetsTypes);

}  // namespace
