/*
 * Pins the build constants of Configuration to fixed values and passes some of them through
 * DataUtil to check that they read as intended.
 */
#include "services/configuration.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/data_util.h"

namespace qemo {
namespace {

TEST(ConfigurationTest, BuildVersionShowsAsOneEightZero) {
  EXPECT_EQ(Configuration::VERSION_CODE, 10800);
  EXPECT_EQ(DataUtil::ToVersionString(Configuration::VERSION_CODE), "1.8.0");
  EXPECT_STREQ(Configuration::APP, "qemo");
}

TEST(ConfigurationTest, EightDistinctGateAddressesOnPort6088) {
  std::set<std::string> distinct;
  for (const std::string& text : Configuration::GATE_SERVER_URLS) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(DataUtil::IsUrl(text));
    EXPECT_EQ(text.rfind("http://", 0), 0u);
    const std::string tail = ":6088/gate/entry";
    // A failure must stop the test here, since the unsigned subtraction below would wrap for a
    // text shorter than the tail.
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    distinct.insert(text);
  }
  // Equal texts collapse in the set, so a repeated address lowers the count.
  EXPECT_EQ(distinct.size(), 8u);
}

TEST(ConfigurationTest, AgreementPageIsQemoAgree) {
  const std::string url = Configuration::USER_AGREEMENT_URL;
  EXPECT_TRUE(DataUtil::IsUrl(url));
  EXPECT_EQ(url.substr(url.rfind('/') + 1), "qemo_agree.html");
}

}  // namespace
}  // namespace qemo
