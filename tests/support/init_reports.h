// The progress reports of the resource initialisation and the pre-download
// (ResourceKeys::INITING): the reporting operation, its text and its progress.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "content/resource_controller.h"
#include "content/resource_keys.h"
#include "core/json_util.h"
#include "core/operation.h"
#include "store/store.h"

namespace qemo::test {

struct InitReport {
  OperationPtr operation;
  std::string content;  // the "content" of the operation's arguments
  float value;          // its progress at the report
};

// Appends every report from now on to reports, until the runtime ends.
inline void RecordInitReports(std::vector<InitReport>& reports) {
  Store::Root()->Register(&reports, ResourceKeys::INITING, [&reports](Store*, ObserverCallbackEventArgs& e) {
    const OperationPtr operation = e.Context.Operation();
    ASSERT_TRUE(operation);
    const auto* args = std::any_cast<JsonObjectPtr>(&operation->Args);
    ASSERT_TRUE(args && *args);
    reports.push_back({operation, JsonUtil::Get<std::string>(*args, "content"), operation->Progress});
  });
}

}  // namespace qemo::test
