// The store paths beside a screen dump: one JSON object, absent paths null, and the
// player's identity-card number and phone masked wherever they appear.
#include "app/store_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>


namespace qemo::app {
namespace {

TEST(StoreDumpTest, OneObjectOfThePathsWithTheIdentityMasked) {
  const JsonObjectPtr root = ParseJsonObject(
      R"({"user": {"id": 7, "identity": "110101199001011234", "phone": "13900000000", "nickname": "n"},
          "board": {"id": "123456"}})");
  // Dotted keys only, as these paths have.
  const auto read = [&](const std::string& path) {
    JsonValue value(root);
    for (size_t start = 0; start <= path.size() && value.IsObject();) {
      const size_t dot = std::min(path.find('.', start), path.size());
      value = value.Object()->Get(path.substr(start, dot - start));
      start = dot + 1;
      if (dot == path.size()) return value;
    }
    return JsonValue();
  };
  EXPECT_EQ(StoreDump({"user", "board.id", "user.phone", "user.identity", "missing.path"}, read),
            "=== store\n"
            R"({"user":{"id":7,"identity":"******","phone":"******","nickname":"n"},"board.id":"123456",)"
            R"("user.phone":"******","user.identity":"******","missing.path":null})"
            "\n");
  // The store itself keeps its values.
  EXPECT_EQ(WriteJson(root->Get("user").Object()->Get("phone")), R"("13900000000")");
  // An empty identity shows as it is: there is nothing to hide.
  root->Get("user").Object()->Set("identity", JsonValue(""));
  EXPECT_EQ(StoreDump({"user.identity"}, read), "=== store\n{\"user.identity\":\"\"}\n");
}

}  // namespace
}  // namespace qemo::app
