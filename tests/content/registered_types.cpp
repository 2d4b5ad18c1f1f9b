// Scene data in these tests names the classes of content and the libraries below it by text.
#include "content/register_content_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterContentTypes);

}  // namespace
