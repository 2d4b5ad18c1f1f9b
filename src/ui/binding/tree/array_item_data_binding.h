// An array element's scope in a binding tree: the element's index, its place and the
// array's length. Bindings below it write "[i]" in their keys for the index. It does not
// subscribe to any source; its array binding (or list) calls SetData.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/runtime/class_registry.h"
#include "engine/runtime/component.h"

namespace qemo {

class ArrayItemDataBinding : public engine::Component {
 public:
  ~ArrayItemDataBinding() override;
  static void Bind(engine::ClassBinder<ArrayItemDataBinding>& c);

  // Key with a trailing "[i]" replaced by Index; a key with another "[i]" continues the
  // parent item's FinalKey after its last "[i]" (as it is without a parent item).
  std::string FinalKey();
  // Sets the place and the length, then sends "RefreshData" to every component of the
  // item's object and its active descendants (no receiver required). Always broadcasts.
  void SetData(int32_t pIndex, const JsonValue& pData, int32_t pArrayLenth);
  void SetVisible(bool visible);
  // Design time.
  std::vector<std::string> GetKeys();
  void ChangeKey();

  std::string Key;
  int32_t Index = -1;
  bool IsFirst = false;
  bool IsLast = false;
  int32_t ArrayLenth = 0;
  std::string mSelectKey = "None";
  std::vector<std::string> list;

 private:
  engine::Handle<ArrayItemDataBinding> parentItem;
};

}  // namespace qemo
