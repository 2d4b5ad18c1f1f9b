// Scene data in these tests names the classes of chat and the libraries below it by text.
#include "chat/register_chat_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES =
    qemo::test::RegisterTypesBeforeTests(qemo::RegisterChatTypes);

}  // namespace
