// A text picture of what a player sees, for tests and the demo: one line per object that
// is active in the hierarchy, indented two blanks a level, with what its enabled widgets
// show:
//   Window [panel depth=3 alpha=1]
//     Title [label "Notice"]
//     Btn0 [sprite btn_blue] [button on]
// Also toggle states, input values, progress values and the animations skeletons play. Label texts and input values are
// quoted, newlines as "\n". Inactive subtrees are left out.
#pragma once

#include <string>

namespace qemo::engine {

class GameObject;

// The object's subtree; with null, every root object's, in order (needs a current runtime
// for that, else empty).
std::string DumpTree(const GameObject* root = nullptr);

}  // namespace qemo::engine
