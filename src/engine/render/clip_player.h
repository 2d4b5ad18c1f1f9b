// A player of named animation clips as state: each clip has a length in seconds and a
// playing speed (1 unless set); Play records which clip runs, from when, on scaled time.
// Nothing moves. Scene data lists the clips: "clips": [{"name": "Wave", "length": 1.5}].
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::engine {

class ClipPlayer : public Component {
 public:
  struct Clip {
    std::string name;
    float length = 0;
    float speed = 1;
  };

  static void Bind(ClassBinder<ClipPlayer>& c);

  // Adds the clip, or sets the length of the one of that name.
  void AddClip(const std::string& name, float length);
  bool HasClip(std::string_view name) const { return Find(name) != nullptr; }
  // 0 for an unknown clip.
  float Length(std::string_view name) const;
  float Speed(std::string_view name) const;
  // False for an unknown clip (nothing changes).
  bool SetSpeed(std::string_view name, float speed);
  // Starts the clip from its beginning; false, with a logged warning, for an unknown one.
  bool Play(std::string_view name);
  // The clip last played, while it runs (its length over its speed, in scaled time).
  bool IsPlaying() const;
  const std::string& CurrentClip() const { return current_; }
  int PlayCount() const { return playCount_; }

 private:
  Clip* Find(std::string_view name);
  const Clip* Find(std::string_view name) const;
  void SetClips(const JsonValue& value);
  JsonValue ClipsJson() const;

  std::vector<Clip> clips_;
  std::string current_;
  double startedAt_ = 0;
  double runsFor_ = 0;
  int playCount_ = 0;
};

}  // namespace qemo::engine
