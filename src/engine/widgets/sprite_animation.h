// Flip-book animation of the Sprite on the same object: the frames are the sprites of its
// atlas whose names start with the prefix, in name order. It runs on real (unscaled)
// time, so it goes on when the game's time is scaled to 0. Past the last frame it starts
// again from the first when it loops, and otherwise stops (showing the last).
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::engine {

class Sprite;

class SpriteAnimation : public Component {
 public:
  static void Bind(ClassBinder<SpriteAnimation>& c);

  int FramesPerSecond() const { return framesPerSecond_; }
  void SetFramesPerSecond(int fps) { framesPerSecond_ = fps; }
  const std::string& NamePrefix() const { return namePrefix_; }
  // Rebuilds the frames.
  void SetNamePrefix(std::string prefix);
  bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  bool PixelSnap() const { return pixelSnap_; }
  void SetPixelSnap(bool snap) { pixelSnap_ = snap; }

  const std::vector<std::string>& Frames() const { return spriteNames_; }
  int FrameIndex() const { return index_; }
  bool IsPlaying() const { return active_; }
  // Reads the frames from the sprite's atlas again (none without sprite or atlas).
  void RebuildSpriteList();

  void Play();
  void Pause() { active_ = false; }
  // Back to the first frame, playing.
  void ResetToBeginning();

 protected:
  void Start() override;
  void Update() override;
  // One step by that many seconds (capped at 1): nothing unless playing, with more than
  // one frame and a positive frame rate; each whole period passed shows the next frame.
  void Advance(double delta);

 private:
  void Show();

  int framesPerSecond_ = 30;
  std::string namePrefix_;
  bool loop_ = true;
  bool pixelSnap_ = true;
  Handle<Sprite> sprite_;
  double delta_ = 0;
  int index_ = 0;
  bool active_ = true;
  std::vector<std::string> spriteNames_;
};

}  // namespace qemo::engine
