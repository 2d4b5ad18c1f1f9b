// A sprite's binding: takes its name, depth, pivot and size from an object value; without
// a value its object shrinks to nothing.
#pragma once

#include "engine/runtime/object.h"
#include "engine/widgets/sprite.h"
#include "ui/binding/tree/base_data_binding.h"

namespace qemo {

class UISpriteDataBinding : public BaseDataBinding {
 public:
  ~UISpriteDataBinding() override;

  // The members "spriteName", "depth", "pivot" (a name, "Center" for anything else) and
  // "snap" (the image's own size), each only when present.
  void RefreshData() override;

 protected:
  void SetUp() override;

 private:
  engine::Handle<engine::Sprite> sprite;
};

}  // namespace qemo
