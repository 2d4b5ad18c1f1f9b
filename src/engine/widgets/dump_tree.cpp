/*
 * Walks the object tree depth first and builds the text in one string passed down by reference.
 * Dump writes an object's line before its children's, and Describe supplies the bracketed part for
 * each enabled component.
 */
#include "engine/widgets/dump_tree.h"

#include <cstdio>

#include "engine/render/skeleton_animation.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/runtime.h"
#include "engine/widgets/button.h"
#include "engine/widgets/input_field.h"
#include "engine/widgets/label.h"
#include "engine/widgets/panel.h"
#include "engine/widgets/progress_bar.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/toggle.h"

namespace qemo::engine {

namespace {

std::string Number(double value) {
  // %g keeps six significant digits and drops trailing zeros, so 1.0 prints as "1"; its longest
  // output fits well within the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Escaping newlines keeps each object on one line; escaping quotes and backslashes keeps the
    // end of the text unambiguous.
    if (c == '\n') out += "\\n";
    else if (c == '"' || c == '\\') out += std::string("\\") + c;
    else out += c;
  }
  return out + "\"";
}

std::string Describe(const Component& c) {
  // The first cast that fits wins, so a type derived from another one listed here must be tested
  // before its base.
  if (auto* panel = dynamic_cast<const Panel*>(&c)) {
    return " [panel depth=" + std::to_string(panel->Depth()) + " alpha=" + Number(panel->Alpha()) + "]";
  }
  if (auto* label = dynamic_cast<const Label*>(&c)) return " [label " + Quoted(label->Text()) + "]";
  if (auto* sprite = dynamic_cast<const Sprite*>(&c)) return " [sprite " + sprite->SpriteName() + "]";
  if (auto* button = dynamic_cast<const Button*>(&c)) return button->IsEnabled() ? " [button on]" : " [button off]";
  if (auto* toggle = dynamic_cast<const Toggle*>(&c)) return toggle->Value() ? " [toggle on]" : " [toggle off]";
  if (auto* input = dynamic_cast<const InputField*>(&c)) return " [input " + Quoted(input->Value()) + "]";
  if (auto* bar = dynamic_cast<const ProgressBar*>(&c)) return " [progress " + Number(bar->Value()) + "]";
  if (auto* skeleton = dynamic_cast<const SkeletonAnimation*>(&c)) return " [skeleton " + skeleton->AnimationName() + "]";
  // Other components add nothing to the line.
  return {};
}

void Dump(const GameObject& object, int depth, std::string& out) {
  // Returning here cuts off the whole subtree, not just this object's line.
  if (object.IsDestroyed() || !object.ActiveInHierarchy()) return;
  // Two blanks a level: depth 2 starts after four.
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += object.Name();
  for (const Component* c : object.Components()) {
    if (c->Enabled()) out += Describe(*c);
  }
  out += '\n';
  for (const GameObject* child : object.Children()) Dump(*child, depth + 1, out);
}

}  // namespace

std::string DumpTree(const GameObject* root) {
  std::string out;
  if (root) {
    // The given object starts at depth 0 wherever it sits in the hierarchy.
    Dump(*root, 0, out);
    return out;
  }
  const Runtime* runtime = Runtime::Current();
  if (!runtime) return out;
  for (const GameObject* object : runtime->Roots()) Dump(*object, 0, out);
  return out;
}

}  // namespace qemo::engine
