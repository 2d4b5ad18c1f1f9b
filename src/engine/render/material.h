// A material as state: a name and the render queue it draws in. Materials are shared
// (std::shared_ptr); a copy lives as long as its last holder, so a renderer that drops
// or replaces its copy frees it. LiveCount tells how many exist, to catch leaked copies.
#pragma once

#include <memory>
#include <string>

namespace qemo::engine {

class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material {
 public:
  static constexpr int kDefaultRenderQueue = 2000;

  explicit Material(std::string name = {});
  Material(const Material& other);
  Material& operator=(const Material&) = delete;
  ~Material();

  // A new material with the same settings; null for null.
  static MaterialPtr Copy(const MaterialPtr& from);

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int RenderQueue() const { return renderQueue_; }
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

  // Materials in existence.
  static int LiveCount();

 private:
  std::string name_;
  int renderQueue_ = kDefaultRenderQueue;
};

}  // namespace qemo::engine
