/*
 * Limits how many images load at once and delivers each picture to its widget. Add numbers a
 * request and either starts it or queues it; Update starts at most one waiting request per frame.
 * OnLoaded gives back the slot and sets the texture only if the request is still the widget's
 * latest. The slot count, the queue and the table of latest requests are shared by these steps.
 */
#include "ui/binding/store/ui_store_texture_setter_listener.h"

#include <any>
#include <utility>

#include "core/patch_slot.h"
#include "services/cache.h"

#define PATCH_CLASS UIStoreTextureSetterListener

namespace qemo {

ENGINE_CLASS(UIStoreTextureSetterListener, engine::Component, "Qemo.UIStoreTextureSetterListener");

UIStoreTextureSetterListener::~UIStoreTextureSetterListener() = default;

void UIStoreTextureSetterListener::Add(engine::TextureWidget* texture, const std::string& url,
                                       const std::string& type) {
  PATCHABLE_VOID(Add, texture, url, type);
  if (!texture || url.empty()) return;
  const uint64_t request = _nextRequest++;
  // Overwrites the widget's earlier number. The older load is not cancelled and still uses its
  // slot, but OnLoaded will drop its picture.
  _latest[texture] = request;
  SetTexture(TextureContent{texture, url, type, request});
}

void UIStoreTextureSetterListener::SetTexture(TextureContent content) {
  PATCHABLE_VOID(SetTexture, content.Url);
  if (_downloadCount >= _maxCount) {
    _TextureQueue.push_back(std::move(content));
    return;
  }
  Load(std::move(content));
}

void UIStoreTextureSetterListener::SetTexture() {
  PATCHABLE_VOID(SetTexture/0);
  if (_TextureQueue.empty() || _downloadCount >= _maxCount) return;
  TextureContent content = std::move(_TextureQueue.front());
  _TextureQueue.pop_front();
  Load(std::move(content));
}

void UIStoreTextureSetterListener::Update() {
  PATCHABLE_VOID(Update);
  if (!_TextureQueue.empty()) SetTexture();
}

void UIStoreTextureSetterListener::Load(TextureContent content) {
  PATCHABLE_VOID(Load, content.Url);
  // Counted before the load is requested, so the count stays right even if the callback runs
  // during the call.
  ++_downloadCount;
  engine::Handle<UIStoreTextureSetterListener> self(this);
  // Copied first because the lambda moves content, and the order in which arguments are evaluated
  // is not fixed.
  const std::string url = content.Url;
  const std::string type = content.Type;
  Cache::GetWwwTexture(
      url,
      [self, content = std::move(content)](const OperationPtr& operation) {
        if (!operation || !operation->Done()) return;  // progress reports
        if (UIStoreTextureSetterListener* listener = self.Get()) listener->OnLoaded(content, operation);
      },
      type, false);
}

void UIStoreTextureSetterListener::OnLoaded(const TextureContent& content, const OperationPtr& operation) {
  PATCHABLE_VOID(OnLoaded, content.Url, operation);
  // Comes before every return, so failed and superseded loads free their slot too. Each load must
  // therefore report completion exactly once.
  --_downloadCount;
  const engine::TextureWidget* key = content.Target.Get();
  auto latest = key ? _latest.find(key) : _latest.end();
  // Say a widget has requests 5 and 6. If 5 ends first, the table holds 6 and 5 is dropped; if 6
  // ends first, its entry is erased and 5 finds none.
  if (latest == _latest.end() || latest->second != content.Request) return;  // gone, or superseded
  _latest.erase(latest);
  if (operation->State() != OperationState::Successful) return;
  // The pointer form of any_cast gives null for another type instead of throwing, so the widget
  // then keeps its texture.
  if (const auto* picture = std::any_cast<engine::TexturePtr>(&operation->Result)) {
    content.Target->SetMainTexture(*picture);
  }
}

}  // namespace qemo
