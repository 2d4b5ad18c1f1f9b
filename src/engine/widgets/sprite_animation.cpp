/*
 * Plays the atlas sprites that share a name prefix as frames, in name order. Start or
 * SetNamePrefix builds the frame list, Update feeds unscaled time to Advance, and Show puts the
 * current frame's name on the sprite.
 */
#include "engine/widgets/sprite_animation.h"

#include <algorithm>
#include <utility>

#include "engine/runtime/game_object.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/sprite.h"

namespace qemo::engine {

void SpriteAnimation::Bind(ClassBinder<SpriteAnimation>& c) {
  c.Field("framesPerSecond", &SpriteAnimation::framesPerSecond_)
      .Field("namePrefix", &SpriteAnimation::namePrefix_)
      .Field("loop", &SpriteAnimation::loop_)
      .Field("pixelSnap", &SpriteAnimation::pixelSnap_)
      .Method("Play", &SpriteAnimation::Play)
      .Method("Pause", &SpriteAnimation::Pause)
      .Method("ResetToBeginning", &SpriteAnimation::ResetToBeginning);
}

void SpriteAnimation::SetNamePrefix(std::string prefix) {
  namePrefix_ = std::move(prefix);
  RebuildSpriteList();
}

void SpriteAnimation::RebuildSpriteList() {
  if (!sprite_ && gameObject()) sprite_ = gameObject()->GetComponent<Sprite>();
  spriteNames_.clear();
  Sprite* sprite = sprite_.Get();
  if (!sprite || !sprite->GetAtlas()) return;
  for (const Atlas::Sprite& s : sprite->GetAtlas()->Sprites()) {
    if (s.name.starts_with(namePrefix_)) spriteNames_.push_back(s.name);
  }
  // The sort is by text, so "walk10" comes before "walk2"; frame numbers need leading zeros to
  // play in order.
  std::sort(spriteNames_.begin(), spriteNames_.end());
}

void SpriteAnimation::Play() {
  // Play continues from the current frame, while ResetToBeginning goes back to the first.
  active_ = true;
  Show();
}

void SpriteAnimation::ResetToBeginning() {
  active_ = true;
  index_ = 0;
  Show();
}

void SpriteAnimation::Start() { RebuildSpriteList(); }

void SpriteAnimation::Update() { Advance(gameObject()->runtime().UnscaledDeltaTime()); }

void SpriteAnimation::Advance(double delta) {
  if (!active_ || spriteNames_.size() < 2 || framesPerSecond_ <= 0) return;
  // A long stall counts as at most one second, which bounds the catch-up loop.
  delta_ += std::clamp(delta, 0.0, 1.0);
  const double period = 1.0 / framesPerSecond_;
  // At 10 frames per second a step of 0.25 s advances two frames and keeps 0.05 s for the next
  // call.
  while (active_ && delta_ > period) {
    delta_ -= period;
    if (++index_ >= static_cast<int>(spriteNames_.size())) {
      index_ = 0;
      // Without loop the last frame stays on screen, as Show is skipped, but the index is already
      // 0, so Play starts over.
      active_ = loop_;
    }
    if (active_) Show();
  }
}

void SpriteAnimation::Show() {
  Sprite* sprite = sprite_.Get();
  // A rebuilt list may be shorter than the index; the sprite then keeps what it shows.
  if (!sprite || index_ < 0 || index_ >= static_cast<int>(spriteNames_.size())) return;
  sprite->SetSpriteName(spriteNames_[index_]);
  if (pixelSnap_) sprite->MakePixelPerfect();
}

}  // namespace qemo::engine
