// A texture widget's binding: loads the image named by the value (a URL or a file path);
// without a value its object shrinks to nothing.
#pragma once

#include "engine/runtime/object.h"
#include "engine/widgets/texture_widget.h"
#include "ui/binding/tree/base_data_binding.h"

namespace qemo {

class UITextureDataBinding : public BaseDataBinding {
 public:
  ~UITextureDataBinding() override;

  // The texture is cleared at once and set when the image arrives (GameHelper::SetTexture).
  void RefreshData() override;

 protected:
  void SetUp() override;

 private:
  engine::Handle<engine::TextureWidget> texture;
};

}  // namespace qemo
