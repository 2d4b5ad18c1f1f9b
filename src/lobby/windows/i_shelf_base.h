// A shelf the store window fills: a recycled list (UIShelf) or a grid of every cell
// (UIShelfForGridContainer).
#pragma once

#include <string>

#include "core/json.h"

namespace qemo {

class IShelfBase {
 public:
  virtual ~IShelfBase() = default;
  // Fills the shelf once from one container ({"id", "texts", "slots"}; null: nothing to
  // show); storeType is the shelf's market type, sent with every purchase from it.
  virtual void InitShelf(const std::string& storeType, const JsonObjectPtr& shelfData) = 0;
};

}  // namespace qemo
