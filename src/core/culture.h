// The device culture: how numbers and dates are written for the player. A setting, zh-CN
// unless chosen otherwise; en-US is the other one known. Main thread only.
#pragma once

#include <string>

namespace qemo {

struct Culture {
  std::string name;
  char decimalSeparator = '.';
  char groupSeparator = ',';
  std::string currencySymbol;
  // Standard date patterns: "d", "D", "t", "T", "M" and "Y"; the others combine them.
  std::string shortDate;
  std::string longDate;
  std::string shortTime;
  std::string longTime;
  std::string monthDay;
  std::string yearMonth;

  // Never null.
  static const Culture* Current();
  // False (and no change) for a culture not known here.
  static bool SetCurrent(const std::string& name);
};

}  // namespace qemo
