// The one loading queue of every texture setter: at most 12 loads in flight for the whole
// process, the others started in the order asked, one per frame as slots free up. It lives
// on a persistent object, so its counter and queue survive scene loads.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

#include "core/operation.h"
#include "engine/widgets/texture_widget.h"
#include "store/undead_behaviour.h"

namespace qemo {

class UIStoreTextureSetterListener : public UndeadBehaviour<UIStoreTextureSetterListener> {
 public:
  struct TextureContent {
    engine::Handle<engine::TextureWidget> Target;
    std::string Url;
    std::string Type;  // the memory-cache group; empty: not kept in memory
    uint64_t Request = 0;
  };

  ~UIStoreTextureSetterListener() override;

  // Asks for one image for the widget; a later call for the same widget supersedes it. An
  // empty URL asks for nothing and takes no slot.
  void Add(engine::TextureWidget* texture, const std::string& url, const std::string& type);
  // Starts the request now when a slot is free, else queues it.
  void SetTexture(TextureContent content);
  // Starts the oldest waiting request when a slot is free.
  void SetTexture();

  int32_t DownloadCount() const { return _downloadCount; }
  size_t QueuedCount() const { return _TextureQueue.size(); }

  static constexpr int32_t kMaxCount = 12;

 protected:
  void Update() override;

 private:
  void Load(TextureContent content);
  void OnLoaded(const TextureContent& content, const OperationPtr& operation);

  std::deque<TextureContent> _TextureQueue;
  int32_t _maxCount = kMaxCount;
  int32_t _downloadCount = 0;
  // The latest request of each widget: only that one may set its texture, so a slower
  // earlier load cannot overwrite a newer picture.
  std::unordered_map<const engine::TextureWidget*, uint64_t> _latest;
  uint64_t _nextRequest = 1;
};

}  // namespace qemo
