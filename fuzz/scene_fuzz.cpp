// Any text is parsed, built as a template and as a scene under a runtime, run for a frame
// and torn down: bad data may be logged, never crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"
#include "engine/resources/scene_data.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/register_engine_widgets_types.h"

namespace {

// Something with fields of each kind for the data to fill.
class FuzzProbe : public qemo::engine::Component {
 public:
  static void Bind(qemo::engine::ClassBinder<FuzzProbe>& c) {
    c.Field("number", &FuzzProbe::number).Field("text", &FuzzProbe::text).Field("flag", &FuzzProbe::flag);
    c.Field("object", &FuzzProbe::object).Field("probe", &FuzzProbe::probe);
  }
  int number = 0;
  std::string text;
  bool flag = false;
  qemo::engine::GameObject* object = nullptr;
  qemo::engine::Handle<FuzzProbe> probe;

 protected:
  void Update() override {
    if (object) text = object->Name();
    if (probe) number = probe->number;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    qemo::engine::Log::SetEchoToStderr(false);
    qemo::engine::RegisterEngineWidgetsTypes();
    ENGINE_CLASS(FuzzProbe, qemo::engine::Component, "Fuzz.Probe");
    return true;
  }();
  (void)ready;
  qemo::JsonValue tree;
  try {
    tree = qemo::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const qemo::JsonParseError&) {
    return 0;
  }
  qemo::engine::Runtime runtime;
  qemo::engine::GameObject* holder = runtime.CreateObject("Holder");
  qemo::engine::SceneData::Instantiate(tree, holder);
  qemo::engine::SceneData::InstantiateScene(tree);
  runtime.Step(1.0 / 60);
  runtime.Destroy(holder);
  runtime.Step(1.0 / 60);
  return 0;
}
