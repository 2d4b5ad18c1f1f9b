/*
 * Steps through the clip names one call at a time, with next_ holding the index of the clip to
 * play next. Without a player or names it warns and leaves next_ alone.
 */
#include "devtools/test_play_animation.h"

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS TestPlayAnimation

namespace qemo::devtools {

void TestPlayAnimation::Bind(engine::ClassBinder<TestPlayAnimation>& c) {
  c.Field("Player", &TestPlayAnimation::Player)
      .Field("FadeLengh", &TestPlayAnimation::FadeLengh)
      .Field("ClipName", &TestPlayAnimation::ClipName)
      .Method("TestBlend", &TestPlayAnimation::TestBlend);
}

void TestPlayAnimation::TestBlend() {
  PATCHABLE_VOID(TestBlend);
  if (!Player || ClipName.empty()) {
    engine::Log::Warning("TestPlayAnimation on " + gameObject()->Describe() + ": no animation player or clip names");
    return;
  }
  // The list is a public field and may have shrunk since the last call: an index of 5 with 3 names
  // left starts again at 0.
  if (next_ >= ClipName.size()) next_ = 0;
  Player->Play(ClipName[next_]);
  next_ = (next_ + 1) % ClipName.size();
}

}  // namespace qemo::devtools
