/*
 * A message passes through two lists: AddMessage puts it in the shared waiting list, and
 * LoadMessage hands it to the play list of every enabled marquee whose ID accepts its type. Update
 * starts BeginShow whenever the play list holds something and nothing is showing; the routine
 * moves the label, and then FinishMessage drops or requeues the message. The message stays in the
 * play list while it is on screen, so a repeat arriving then adds to its showings. _isShowing
 * keeps a marquee from playing two messages at once.
 */
#include "ui/windows/notices/ui_scroll_message_controller.h"

#include <algorithm>
#include <utility>

#include "core/patch_slot.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "engine/tween/tweens.h"
#include "ui/windows/helpers/game_helper.h"

#define PATCH_CLASS UIScrollMessageController

namespace qemo {

ENGINE_CLASS(UIScrollMessageController, engine::Component, "Qemo.UIScrollMessageController");

engine::LiveInstances<UIScrollMessageController> UIScrollMessageController::_controllers;
std::vector<GameBroadcastDataPtr> UIScrollMessageController::_allBroadcast;

namespace {

constexpr float kFadeSeconds = 0.5f;
constexpr float kPageMoveSeconds = 0.5f;

bool Accepts(const std::string& id, const GameBroadcastData& data) { return id.empty() || id == data.Type; }

// Merges a repeated text into the listed record: finite showings add up, endless ones stay.
bool MergeInto(std::vector<GameBroadcastDataPtr>& list, const GameBroadcastData& data) {
  // Only the text is compared; the listed record keeps its other values.
  auto same = std::find_if(list.begin(), list.end(), [&](const GameBroadcastDataPtr& m) { return m->Text == data.Text; });
  if (same == list.end()) return false;
  // Two showings left and three more make five; a listed −1 stays −1.
  if ((*same)->Times > 0) (*same)->Times += data.Times;
  return true;
}

}  // namespace

UIScrollMessageController::~UIScrollMessageController() = default;

void UIScrollMessageController::Bind(engine::ClassBinder<UIScrollMessageController>& c) {
  c.Field("ID", &UIScrollMessageController::ID)
      .Field("Type", &UIScrollMessageController::Type)
      .Field("BG", &UIScrollMessageController::BG)
      .Field("MessageText", &UIScrollMessageController::MessageText)
      .Field("Container", &UIScrollMessageController::Container)
      .Field("Delay", &UIScrollMessageController::Delay);
}

void UIScrollMessageController::AddMessage(GameBroadcastDataPtr data) {
  PATCHABLE_STATIC_VOID(AddMessage, data);
  if (!data) {
    engine::Log::Warning("UIScrollMessageController: no message to add");
    return;
  }
  // Zero counts as one showing; a negative number is left alone and means endless.
  if (data->Times == 0) data->Times = 1;
  if (!MergeInto(_allBroadcast, *data)) _allBroadcast.push_back(std::move(data));
  LoadMessage();
}

void UIScrollMessageController::LoadMessage() {
  PATCHABLE_STATIC_VOID(LoadMessage);
  std::vector<GameBroadcastDataPtr> waiting;
  for (GameBroadcastDataPtr& message : _allBroadcast) {
    bool reached = false;
    for (UIScrollMessageController* marquee : _controllers.List()) {
      if (!Accepts(marquee->ID, *message)) continue;
      marquee->EnqueueBroadcast(message);
      reached = true;
    }
    // Moved only after the inner loop, since each accepting marquee gets the same record. A
    // message that reached one is gone from the waiting list, so a marquee enabled later does not
    // get it.
    if (!reached) waiting.push_back(std::move(message));
  }
  _allBroadcast = std::move(waiting);
}

void UIScrollMessageController::ClearMessage() {
  PATCHABLE_STATIC_VOID(ClearMessage);
  _allBroadcast = {};
}

std::vector<UIScrollMessageController*> UIScrollMessageController::Controllers() {
  PATCHABLE_STATIC(Controllers);
  return _controllers.List();
}

std::vector<GameBroadcastDataPtr> UIScrollMessageController::AllBroadcast() {
  PATCHABLE_STATIC(AllBroadcast);
  return _allBroadcast;
}

void UIScrollMessageController::EnqueueBroadcast(GameBroadcastDataPtr data) {
  PATCHABLE_VOID(EnqueueBroadcast, data);
  if (!data) return;
  if (!MergeInto(_broadcast, *data)) _broadcast.push_back(std::move(data));
}

engine::Vector2 UIScrollMessageController::ContainerSize() const {
  PATCHABLE(ContainerSize);
  const engine::Panel* container = Container.Get();
  // Without a container the size is zero, and the text starts at the origin.
  if (!container) return {};
  const engine::Vector4 region = container->ClipRegion();
  return {region.z, region.w};
}

engine::Vector3 UIScrollMessageController::StartPosition() {
  PATCHABLE(StartPosition);
  const engine::Vector2 size = ContainerSize();
  _startPosition = Type == PlayType::Vertical ? engine::Vector3{-size.x / 2, -size.y / 2, 0}
                                              : engine::Vector3{size.x / 2, 0, 0};
  return _startPosition;
}

void UIScrollMessageController::ShowMessage() {
  PATCHABLE_VOID(ShowMessage);
  if (_broadcast.empty()) return;
  StartRoutine(BeginShow(_broadcast.front()));
}

// The message is taken by value, since a reference could dangle once the routine has been
// suspended.
engine::Routine UIScrollMessageController::BeginShow(GameBroadcastDataPtr message) {
  PATCHABLE_ROUTINE(BeginShow, message);
  if (_isShowing) co_return;
  _isShowing = true;
  if (engine::Sprite* bg = BG.Get()) GameHelper::DOAlpha(bg, 1, kFadeSeconds);
  engine::Label* label = MessageText.Get();
  if (label) {
    label->gameObject()->SetLocalPosition(StartPosition());
    label->SetText(message->Text);
  }
  const engine::Vector2 size = ContainerSize();
  if (!label) {
    // Nothing to move: the message counts as shown (Start logged the missing label).
  } else if (Type == PlayType::Horizontal) {
    const auto w = static_cast<float>(label->Width());
    // For a strip 400 wide and text 200 wide, x runs from 200 to −400: 600 units, which at speed
    // 100 take 6 seconds.
    const auto end = static_cast<float>(static_cast<int32_t>(-(size.x * 0.5f + w)));
    engine::GameObject* text = label->gameObject();
    engine::Tweens::LocalMoveX(text, end, (size.x + w) / static_cast<float>(message->Speed()))->SetEase(engine::Ease::Linear);
    // The handle tells after each wait whether the label's object still exists; the raw pointer is
    // used only while it does.
    engine::Handle<engine::GameObject> alive(text);
    while (alive && text->LocalPosition().x > end) co_await engine::NextFrame{};
  } else {
    engine::GameObject* text = label->gameObject();
    const auto page = static_cast<float>(static_cast<int32_t>(size.y));
    engine::Handle<engine::GameObject> alive(text);
    // With a strip 40 high, text 100 high and a Delay of 3, y goes −20, 20, 60, 100. The first two
    // moves wait 3.5 seconds, leaving time to read; the last one, with h − y at 40, waits 0.5 and
    // ends the loop.
    while (alive) {
      const float y = text->LocalPosition().y;
      const auto h = static_cast<float>(label->Height());
      if (y >= h) break;
      engine::TweenPtr move = engine::Tweens::LocalMoveY(text, page, kPageMoveSeconds);
      move->SetRelative();
      co_await engine::WaitSeconds(h - y <= size.y ? kPageMoveSeconds : Delay + kPageMoveSeconds);
      // The move ends with the shortest wait, but this frame's tween step comes after
      // routines: finish it here so the next page reads where it ended.
      if (move->IsActive()) move->Kill(true);
    }
  }
  FinishMessage(message);
  if (_broadcast.empty()) {
    if (engine::Sprite* bg = BG.Get()) GameHelper::DOAlpha(bg, 0, kFadeSeconds);
    // _isShowing stays set through the fade, so a message arriving now starts after it instead of
    // fading the background back in halfway.
    co_await engine::WaitSeconds(kFadeSeconds);
  }
  _isShowing = false;
}

void UIScrollMessageController::FinishMessage(const GameBroadcastDataPtr& message) {
  PATCHABLE_VOID(FinishMessage, message);
  auto listed = std::find(_broadcast.begin(), _broadcast.end(), message);
  if (listed != _broadcast.end()) _broadcast.erase(listed);
  // Times 3 becomes 2, then 1, and the third showing is the last. A requeued message goes to the
  // end, so the others get their turn first.
  if (message->Times >= 2) {
    --message->Times;
    _broadcast.push_back(message);
  } else if (message->Times < 0) {
    _broadcast.push_back(message);
  }
}

void UIScrollMessageController::OnEnable() {
  PATCHABLE_VOID(OnEnable);
  // Listed before loading, or the messages waiting for this marquee would pass it by.
  _controllers.Add(this);
  LoadMessage();
}

void UIScrollMessageController::Start() {
  PATCHABLE_VOID(Start);
  if (engine::Sprite* bg = BG.Get()) bg->SetAlpha(0);
  if (engine::Label* label = MessageText.Get()) {
    label->gameObject()->SetLocalPosition(StartPosition());
  } else {
    engine::Log::Error("UIScrollMessageController: " + Describe() + " has no MessageText label");
  }
}

void UIScrollMessageController::Update() {
  PATCHABLE_VOID(Update);
  if (!_broadcast.empty() && !_isShowing) ShowMessage();
}

void UIScrollMessageController::OnDisable() {
  PATCHABLE_VOID(OnDisable);
  _controllers.Remove(this);
}

}  // namespace qemo
