// The closing lines of every benchmark, one per goal, in the one form a script reads:
//   goal <what>: <figure> against <goal>: met
//   goal <what>: <figure> against <goal>: missed
// e.g. "goal typed read of a five-step path: 41 ns against <= 150 ns: met". A goal whose
// figure was not measured (its benchmark skipped or filtered out) reads "not measured" and
// counts as missed. Print them after everything else.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace qemo::bench {

// How the figure must compare with the goal.
enum class Cmp { Below, AtMost, AtLeast, Above };

struct Goal {
  Cmp cmp;
  double value;
  const char* unit = "";  // "ms", "ns", ... or "" for a plain ratio
};

inline const char* CmpText(Cmp cmp) {
  switch (cmp) {
    case Cmp::Below: return "<";
    case Cmp::AtMost: return "<=";
    case Cmp::AtLeast: return ">=";
    case Cmp::Above: return ">";
  }
  return "?";
}

inline bool Meets(double figure, const Goal& goal) {
  switch (goal.cmp) {
    case Cmp::Below: return figure < goal.value;
    case Cmp::AtMost: return figure <= goal.value;
    case Cmp::AtLeast: return figure >= goal.value;
    case Cmp::Above: return figure > goal.value;
  }
  return false;
}

// Prints the goal's line with the figure to `decimals` places in the goal's unit; returns
// whether the goal was met.
inline bool PrintGoal(const std::string& what, std::optional<double> figure, const Goal& goal, int decimals = 1) {
  const std::string unit = *goal.unit ? std::string(" ") + goal.unit : std::string();
  char target[64];
  std::snprintf(target, sizeof target, "%s %g%s", CmpText(goal.cmp), goal.value, unit.c_str());
  if (!figure) {
    std::printf("goal %s: not measured against %s: missed\n", what.c_str(), target);
    return false;
  }
  const bool met = Meets(*figure, goal);
  std::printf("goal %s: %.*f%s against %s: %s\n", what.c_str(), decimals, *figure, unit.c_str(), target,
              met ? "met" : "missed");
  return met;
}

}  // namespace qemo::bench
