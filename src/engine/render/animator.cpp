/*
 * Keeps named states with the behaviours they own, makes one current on request and tells its
 * behaviours, and reads and writes the list as JSON. Play refuses while the component is disabled
 * and otherwise goes on to EnterState, which makes no such check itself. AddBehaviour extends the
 * list, while setting the "states" field replaces it. Lookup is a linear scan by name, so the
 * first of two states with equal names is the one found.
 */
#include "engine/render/animator.h"

#include <stdexcept>
#include <utility>

#include "engine/runtime/log.h"

namespace qemo::engine {

void Animator::Bind(ClassBinder<Animator>& c) {
  c.Field(
      "states", [](const Animator& a) { return a.StatesJson(); },
      [](Animator& a, const JsonValue& v) { a.SetStates(v); });
}

bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::AddBehaviour(const std::string& state, std::unique_ptr<StateMachineBehaviour> behaviour) {
  // A null behaviour is dropped before the lookup, so it does not create the state either.
  if (behaviour) StateNamed(state).behaviours.push_back(std::move(behaviour));
}

std::vector<StateMachineBehaviour*> Animator::Behaviours(std::string_view state) const {
  std::vector<StateMachineBehaviour*> found;
  if (const State* s = FindState(state)) {
    for (const auto& b : s->behaviours) found.push_back(b.get());
  }
  return found;
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
  if (!Enabled()) {
    Log::Warning("Animator: \"" + state + "\" is not played while the animator is disabled");
    return;
  }
  // Recorded before entering, so a behaviour that reads them in OnStateEnter sees the figures of
  // this play.
  playedLayer_ = layer;
  playedTime_ = normalizedTime;
  ++playCount_;
  EnterState(state);
}

void Animator::EnterState(const std::string& state) {
  // The name is taken as it comes: one that matches no state still becomes current, with no
  // behaviours to tell.
  currentState_ = state;
  // The list as it is now; a behaviour that places others does not disturb the loop.
  std::vector<StateMachineBehaviour*> behaviours = Behaviours(state);
  // The copied pointers survive additions made during the loop, because a growing list moves the
  // owning pointers and not the behaviours themselves.
  for (StateMachineBehaviour* b : behaviours) {
    Log::Guarded("state behaviour", [&] { b->OnStateEnter(*this); });
  }
}

// Finds the state or appends it. The reference holds only until the next state is added, since
// growth may move the elements.
Animator::State& Animator::StateNamed(const std::string& name) {
  for (State& s : states_) {
    if (s.name == name) return s;
  }
  states_.push_back({name, {}});
  return states_.back();
}

const Animator::State* Animator::FindState(std::string_view name) const {
  for (const State& s : states_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

namespace {

// Builds one behaviour from its JSON entry: the class is looked up and checked before anything is
// made, then the fields are set by name. Wrong data throws, and whichever owner holds the object
// at that point frees it.
std::unique_ptr<StateMachineBehaviour> MakeBehaviour(const JsonValue& entry) {
  const JsonObject* item = entry.ObjectRaw();
  if (!item) ThrowJsonMismatch(entry, "{\"class\": name, \"fields\": {...}}");
  const JsonValue* className = item->Find("class");
  const std::string name = className ? FromJson<std::string>(*className) : std::string();
  const ClassInfo* info = ClassRegistry::Find(name);
  if (!info || !info->IsA("Engine.StateMachineBehaviour")) {
    throw std::invalid_argument("\"" + name + "\" is not a state behaviour class");
  }
  std::unique_ptr<Object> made = info->Create();
  auto* behaviour = dynamic_cast<StateMachineBehaviour*>(made.get());
  if (!behaviour) throw std::invalid_argument("\"" + name + "\" cannot be made");
  // Ownership moves only after the cast has succeeded; until then the first pointer still frees
  // the object if the line above throws.
  made.release();
  std::unique_ptr<StateMachineBehaviour> owned(behaviour);
  if (const JsonValue* fields = item->Find("fields")) {
    const JsonObject* values = fields->ObjectRaw();
    if (!values) ThrowJsonMismatch(*fields, "object");
    for (const auto& [key, value] : *values) {
      const FieldInfo* field = info->FindField(key);
      if (!field) throw std::invalid_argument("\"" + name + "\" has no field \"" + key + "\"");
      field->set(*owned, value);
    }
  }
  return owned;
}

}  // namespace

// Everything is read into a local list and moved in at the end, so an entry that throws leaves the
// present states untouched. Null empties the list; the current state's name is kept either way.
void Animator::SetStates(const JsonValue& value) {
  std::vector<State> states;
  if (const JsonArray* items = value.ArrayRaw()) {
    for (const JsonValue& item : *items) {
      const JsonObject* entry = item.ObjectRaw();
      if (!entry) ThrowJsonMismatch(item, "{\"name\": text, \"behaviours\": [...]}");
      State state;
      if (const JsonValue* n = entry->Find("name")) state.name = FromJson<std::string>(*n);
      if (const JsonValue* list = entry->Find("behaviours")) {
        const JsonArray* behaviours = list->ArrayRaw();
        // Null counts as no behaviours; any other value that is not an array is an error.
        if (!behaviours && !list->IsNull()) ThrowJsonMismatch(*list, "array");
        if (behaviours) {
          for (const JsonValue& b : *behaviours) state.behaviours.push_back(MakeBehaviour(b));
        }
      }
      states.push_back(std::move(state));
    }
  } else if (!value.IsNull()) {
    ThrowJsonMismatch(value, "array");
  }
  states_ = std::move(states);
}

JsonValue Animator::StatesJson() const {
  JsonArrayPtr states = MakeArray();
  for (const State& s : states_) {
    JsonArrayPtr behaviours = MakeArray();
    for (const auto& b : s.behaviours) {
      const ClassInfo* info = ClassRegistry::Of(*b);
      if (!info) continue;
      JsonObjectPtr fields = MakeObject();
      // Walks from the behaviour's own class up through its bases. A name already written is
      // skipped, so a field of the derived class hides one of the same name in a base.
      for (const ClassInfo* c = info; c; c = c->Base()) {
        for (const FieldInfo& f : c->Fields()) {
          if (!fields->Find(f.name)) fields->Set(f.name, f.get(*b));
        }
      }
      behaviours->push_back(JsonValue(MakeObject({{"class", JsonValue(info->Name())}, {"fields", JsonValue(fields)}})));
    }
    states->push_back(JsonValue(MakeObject({{"name", JsonValue(s.name)}, {"behaviours", JsonValue(behaviours)}})));
  }
  return JsonValue(states);
}

}  // namespace qemo::engine
