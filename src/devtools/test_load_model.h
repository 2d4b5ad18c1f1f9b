// A test-scene component: LoadModel (bound in the scene) reads the file FileName in the
// data folder as UTF-8 text and keeps its pieces between single spaces (empty pieces too)
// in Keys; before its first frame the component logs each key, one a line. A missing file,
// or a name that is not a plain relative path, raises std::runtime_error with Keys left a
// new empty list.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo::devtools {

class TestLoadModel : public engine::Component {
 public:
  static void Bind(engine::ClassBinder<TestLoadModel>& c);

  void LoadModel();

  std::string FileName;
  std::vector<std::string> Keys;

 protected:
  void Start() override;
};

}  // namespace qemo::devtools
