// Scene data in these tests names classes of the libraries below ui/windows/helpers by text.
#include "content/register_content_types.h"
#include "engine/widgets/register_engine_widgets_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES = qemo::test::RegisterTypesBeforeTests([] {
  qemo::RegisterContentTypes();
  qemo::engine::RegisterEngineWidgetsTypes();
});

}  // namespace
