/*
 * Runs two separate pops: a sprite scaled between DefaultScale and EndScale, and a label scaled
 * between 0 and 1 that serves both quick-chat text and the voice indicator. A quick-chat key goes
 * to the sound player first, and the entry it returns decides what is shown. A true speaking flag
 * under Key takes the duration overload instead. Each pop is a chain of tweens on one object, so
 * killing that object's tweens is what lets a new pop take over.
 */
#include "chat/ui_chat_bubble.h"

#include <cstdio>

#include "chat/sound_player.h"
#include "core/patch_slot.h"
#include "engine/tween/tweens.h"
#include "store/store.h"

#define PATCH_CLASS UIChatBubble

namespace qemo {

namespace {

constexpr engine::Vector3 ZERO{0, 0, 0};
constexpr engine::Vector3 ONE{1, 1, 1};

}  // namespace

UIChatBubble::~UIChatBubble() = default;

void UIChatBubble::Bind(engine::ClassBinder<UIChatBubble>& c) {
  c.Field("Emoticon", &UIChatBubble::Emoticon)
      .Field("Content", &UIChatBubble::Content)
      .Field("SpeakIcon", &UIChatBubble::SpeakIcon)
      .Field("DefaultScale", &UIChatBubble::DefaultScale)
      .Field("EndScale", &UIChatBubble::EndScale)
      .Field("TestKey", &UIChatBubble::TestKey)
      .Field("test", &UIChatBubble::test)
      .Field("test2", &UIChatBubble::test2)
      .Field("Key", &UIChatBubble::Key)
      .Method("PopBubble", static_cast<void (UIChatBubble::*)(const std::string&)>(&UIChatBubble::PopBubble))
      .Method("PreviewEndScale", &UIChatBubble::PreviewEndScale)
      .Method("PreviewDefaultScale", &UIChatBubble::PreviewDefaultScale);
}

void UIChatBubble::Start() {
  PATCHABLE_VOID(Start);
  if (engine::Sprite* emoticon = Emoticon.Get()) emoticon->gameObject()->SetLocalScale(DefaultScale);
}

void UIChatBubble::Update() {
  PATCHABLE_VOID(Update);
  if (test) {
    // Cleared before the pop, so setting the flag once gives one pop and not one per frame.
    test = false;
    PopBubble(TestKey);
  }
  if (test2) {
    test2 = false;
    PopBubble(5.0f);
  }
}

void UIChatBubble::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // The path is built on activation: a Key changed while the bubble is active is not followed
  // until it is disabled and enabled again.
  Store::Root()->Updated(this, Key + ".speaking",
                         [this](Store*, ObserverCallbackEventArgs& e) { OnUpdated(e.Context.Json()); });
}

void UIChatBubble::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  Store::Root()->Unregister(this);
}

void UIChatBubble::PopBubble(const std::string& key) {
  PATCHABLE_VOID(PopBubble, key);
  const ChatData* entry = SoundPlayer::PlayChat(key);
  if (!entry) return;
  if (entry->Type == ChatData::DataType::Emoticon) {
    if (engine::Sprite* emoticon = Emoticon.Get()) {
      engine::GameObject* object = emoticon->gameObject();
      // Ends a pop still running, which would otherwise scale the same object against the new one.
      engine::Tweens::Kill(object);
      object->SetLocalScale(DefaultScale);
      emoticon->SetSpriteName(entry->SpriteName);
      engine::Handle<engine::GameObject> alive(object);
      // An emoticon grows for 0.8 s, stays for 1.0 s and shrinks for 0.1 s, 1.9 s in all. The
      // callback holds a handle and a copy of the scale, so it touches neither a destroyed object
      // nor this bubble.
      engine::Tweens::Scale(object, EndScale, EMOTICON_IN_SECONDS)
          ->SetEase(engine::Ease::OutElastic)
          .OnComplete([alive, hidden = DefaultScale] {
            if (engine::GameObject* still = alive.Get()) {
              engine::Tweens::Scale(still, hidden, POP_SECONDS)->SetDelay(EMOTICON_STAY_SECONDS);
            }
          });
    }
  }
  if (entry->Text.empty()) return;
  // Text and voice indicator share the label, so the icon of an indicator being replaced has to go
  // here.
  if (engine::GameObject* icon = SpeakIcon.Get()) icon->SetActive(false);
  PopContent(entry->Text, TEXT_STAY_SECONDS, {});
}

void UIChatBubble::PopBubble(float duration) {
  PATCHABLE_VOID(PopBubble/duration, duration);
  // Tested before the icon is shown: without a label PopContent returns early and never calls
  // done, which would leave the icon on.
  if (!Content.Get()) return;
  if (engine::GameObject* icon = SpeakIcon.Get()) icon->SetActive(true);
  char number[32];
  // Seven significant digits hide the float's rounding and drop trailing zeros: 4.2f prints as 4.2
  // and 5.0f as 5.
  std::snprintf(number, sizeof number, "%.7g", static_cast<double>(duration));
  engine::Handle<engine::GameObject> icon(SpeakIcon.Get());
  PopContent(std::string("    ") + number + "\"", duration, [icon] {
    if (engine::GameObject* still = icon.Get()) still->SetActive(false);
  });
}

void UIChatBubble::PopContent(const std::string& text, float stay, std::function<void()> done) {
  PATCHABLE_VOID(PopContent, text, stay);  // patch: not passed done (a callback of this bubble)
  engine::Label* content = Content.Get();
  if (!content) return;
  engine::GameObject* object = content->gameObject();
  engine::Tweens::Kill(object);
  object->SetLocalScale(ZERO);
  content->SetText(text);
  engine::Handle<engine::GameObject> alive(object);
  // For a phrase this makes 0.1 s of growth, 1.9 s of stay and 0.1 s of shrinking, 2.1 s in all.
  // The callback stops if the label's object has been destroyed, and done is then not called.
  engine::Tweens::Scale(object, ONE, POP_SECONDS)->OnComplete([alive, stay, done] {
    engine::GameObject* still = alive.Get();
    if (!still) return;
    engine::TweenPtr shrink = engine::Tweens::Scale(still, ZERO, POP_SECONDS);
    shrink->SetDelay(stay);
    if (done) shrink->OnComplete(done);
  });
}

void UIChatBubble::OnUpdated(const JsonValue& speaking) {
  PATCHABLE_VOID(OnUpdated, speaking);
  // False or a value that is not a bool does nothing here; a shown indicator leaves when its own
  // stay time is over.
  if (speaking.IsBool() && *speaking.If<bool>()) {
    PopBubble(static_cast<float>(Store::Root()->GetDouble(Key + "speakingDuration")));
  }
}

void UIChatBubble::PreviewEndScale() {
  PATCHABLE_VOID(PreviewEndScale);
  if (engine::Sprite* emoticon = Emoticon.Get()) emoticon->gameObject()->SetLocalScale(EndScale);
  if (engine::Label* content = Content.Get()) content->gameObject()->SetLocalScale(ONE);
}

void UIChatBubble::PreviewDefaultScale() {
  PATCHABLE_VOID(PreviewDefaultScale);
  if (engine::Sprite* emoticon = Emoticon.Get()) emoticon->gameObject()->SetLocalScale(DefaultScale);
  if (engine::Label* content = Content.Get()) content->gameObject()->SetLocalScale(ZERO);
}

}  // namespace qemo
