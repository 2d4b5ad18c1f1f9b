/*
 * Links a window's logic object with its data source. Awake creates the logic and finds the
 * source; SetWindowData passes new data to the source, and SubmitData hands the current data to
 * the logic and stores the answer the same way. The logic may be absent, so each call into it
 * checks for the object and for the method first.
 */
#include "ui/binding/tree/data_behaviour.h"

#include <exception>

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS DataBehaviour

namespace qemo {

ENGINE_CLASS(DataBehaviour, engine::Component, "Qemo.DataBehaviour");

DataBehaviour::~DataBehaviour() = default;

void DataBehaviour::Bind(engine::ClassBinder<DataBehaviour>& c) {
  c.Field("DataSource", &DataBehaviour::dataSource)
      .Field("HotfixClassName", &DataBehaviour::HotfixClassName)
      .Method("SetWindowData", &DataBehaviour::SetWindowData);
}

void DataBehaviour::Awake() {
  PATCHABLE_VOID(Awake);
  if (setUp) return;
  setUp = true;
  if (!HotfixClassName.empty()) {
    logic = LogicInstance::Create(HotfixClassName);
    if (logic && logic->HasMethod(INIT_SCENE_OBJECT)) {
      engine::Log::Guarded(Describe() + " " + INIT_SCENE_OBJECT,
                           [&] { logic->Invoke(INIT_SCENE_OBJECT, ScriptArgs(gameObject())); });
    }
  }
  // A source set in the scene data wins. Otherwise it is found only after InitSceneObject has run,
  // so the logic cannot rely on it there.
  if (!dataSource) dataSource = gameObject()->GetComponentInParent<DataSource>();
}

void DataBehaviour::OnDestroy() {
  PATCHABLE_VOID(OnDestroy);
  if (logic && logic->HasMethod(ON_DESTROY)) {
    engine::Log::Guarded(Describe() + " " + ON_DESTROY, [&] { logic->Invoke(ON_DESTROY, {}); });
  }
  // Released only after its OnDestroy method has had its turn.
  logic.reset();
}

void DataBehaviour::SetWindowData(JsonObjectPtr data) {
  PATCHABLE_VOID(SetWindowData, data);
  DataSource* source = dataSource.Get();
  if (!source) {
    engine::Log::Error(Describe() + ": window data without a data source");
    return;
  }
  source->UpdateData(std::move(data));
}

void DataBehaviour::SubmitData(const std::string& sendName, const std::string& key) {
  PATCHABLE_VOID(SubmitData, sendName, key);
  if (!logic || !logic->HasMethod(HANDLE_DATA)) return;
  DataSource* source = dataSource.Get();
  // Without a source or data the logic still runs and receives a null value.
  const JsonValue data = source && source->Data ? JsonValue(source->Data) : JsonValue();
  ScriptValue result;
  try {
    result = logic->Invoke(HANDLE_DATA, ScriptArgs(sendName, data, key));
  } catch (const std::exception& e) {
    engine::Log::Error(Describe() + " " + HANDLE_DATA + " failed: " + e.what());
    return;
  }
  const JsonValue* json = result.If<JsonValue>();
  // Null can arrive as an empty script value or as a JSON null, and both mean no change.
  if (result.IsNull() || (json && json->IsNull())) return;
  // A result that is not JSON passes nullptr on to the source, which empties the tree.
  SetWindowData(json ? json->Object() : nullptr);
}

}  // namespace qemo
