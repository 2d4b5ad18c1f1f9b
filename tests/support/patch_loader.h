// The launch wires the resource initialisation to the patch loader; tests that run the
// initialisation without the launch wire it the same way.
#pragma once

#include <utility>

#include "content/resource_controller.h"
#include "launch/hotfix_loader.h"

namespace qemo::test {

inline void UseThePatchLoader() {
  ResourceController::Instance()->RunHotfixLoader = [](engine::AssetPtr loaderTemplate, OperationPtr operation) {
    return HotfixLoader::Instantiate(std::move(loaderTemplate), true, std::move(operation));
  };
}

}  // namespace qemo::test
