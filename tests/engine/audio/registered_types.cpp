// The engine tests build scenes of every kind, which name audio, render and widget classes by text.
#include "engine/audio/register_engine_audio_types.h"
#include "engine/render/register_engine_render_types.h"
#include "engine/widgets/register_engine_widgets_types.h"
#include "support/types_environment.h"

namespace {

[[maybe_unused]] const testing::Environment* const TYPES = qemo::test::RegisterTypesBeforeTests([] {
  qemo::engine::RegisterEngineAudioTypes();
  qemo::engine::RegisterEngineRenderTypes();
  qemo::engine::RegisterEngineWidgetsTypes();
});

}  // namespace
