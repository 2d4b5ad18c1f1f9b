/*
 * Keeps a list of named clips and tells from the runtime's clock whether the last one played is
 * still running. Play stores a start time and a duration, and IsPlaying compares them with the
 * clock when asked, so no update per frame is needed. The list grows through AddClip or is
 * replaced through the "clips" field, which carries names and lengths but no speeds.
 */
#include "engine/render/clip_player.h"

#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"

namespace qemo::engine {

void ClipPlayer::Bind(ClassBinder<ClipPlayer>& c) {
  c.Field(
      "clips", [](const ClipPlayer& p) { return p.ClipsJson(); },
      [](ClipPlayer& p, const JsonValue& v) { p.SetClips(v); });
}

void ClipPlayer::AddClip(const std::string& name, float length) {
  // A known clip keeps its speed; only the length changes.
  if (Clip* clip = Find(name)) {
    clip->length = length;
    return;
  }
  clips_.push_back({name, length, 1});
}

float ClipPlayer::Length(std::string_view name) const {
  const Clip* clip = Find(name);
  return clip ? clip->length : 0;
}

float ClipPlayer::Speed(std::string_view name) const {
  const Clip* clip = Find(name);
  return clip ? clip->speed : 0;
}

bool ClipPlayer::SetSpeed(std::string_view name, float speed) {
  Clip* clip = Find(name);
  if (!clip) return false;
  clip->speed = speed;
  return true;
}

bool ClipPlayer::Play(std::string_view name) {
  const Clip* clip = Find(name);
  if (!clip) {
    Log::Warning("ClipPlayer: no clip \"" + std::string(name) + "\"");
    return false;
  }
  // The name is copied, so it stays valid when the clip list is later replaced.
  current_ = clip->name;
  Runtime* runtime = Runtime::Current();
  startedAt_ = runtime ? runtime->clock().Time() : 0;
  // Fixed at the start: length 1.5 at speed 2 runs for 0.75 seconds, and a later SetSpeed does not
  // alter this run. A speed of zero or less gives 0, so the clip counts as over at once.
  runsFor_ = clip->speed > 0 ? clip->length / clip->speed : 0;
  ++playCount_;
  return true;
}

bool ClipPlayer::IsPlaying() const {
  if (current_.empty()) return false;
  Runtime* runtime = Runtime::Current();
  const double now = runtime ? runtime->clock().Time() : 0;
  // The end itself is excluded: started at 10 and running for 0.75, the clip is over at exactly
  // 10.75.
  return now < startedAt_ + runsFor_;
}

ClipPlayer::Clip* ClipPlayer::Find(std::string_view name) {
  for (Clip& clip : clips_) {
    if (clip.name == name) return &clip;
  }
  return nullptr;
}

const ClipPlayer::Clip* ClipPlayer::Find(std::string_view name) const {
  for (const Clip& clip : clips_) {
    if (clip.name == name) return &clip;
  }
  return nullptr;
}

// Read into a local list first, so a bad entry throws with the old clips still in place; null
// empties the list.
void ClipPlayer::SetClips(const JsonValue& value) {
  std::vector<Clip> clips;
  if (const JsonArray* items = value.ArrayRaw()) {
    for (const JsonValue& item : *items) {
      const JsonObject* entry = item.ObjectRaw();
      if (!entry) ThrowJsonMismatch(item, "{\"name\": text, \"length\": seconds}");
      Clip clip;
      if (const JsonValue* n = entry->Find("name")) clip.name = FromJson<std::string>(*n);
      if (const JsonValue* l = entry->Find("length")) clip.length = FromJson<float>(*l);
      clips.push_back(std::move(clip));
    }
  } else if (!value.IsNull()) {
    ThrowJsonMismatch(value, "array");
  }
  clips_ = std::move(clips);
}

JsonValue ClipPlayer::ClipsJson() const {
  JsonArrayPtr clips = MakeArray();
  for (const Clip& clip : clips_) {
    JsonObjectPtr entry = MakeObject();
    entry->Add("name", clip.name);
    entry->Add("length", clip.length);
    clips->push_back(entry);
  }
  return clips;
}

}  // namespace qemo::engine
