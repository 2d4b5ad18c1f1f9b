/*
 * Holds a fixed table of two cultures and a pointer to the one in use; Current reads that pointer
 * and SetCurrent moves it to the entry whose name matches exactly, letter case included.
 */
#include "core/culture.h"

#include <array>

#include "core/patch_slot.h"

#define PATCH_CLASS Culture

namespace qemo {

namespace {

const std::array<Culture, 2>& Known() {
  static const std::array<Culture, 2> known{{
      {"zh-CN", '.', ',', "¥", "yyyy/M/d", "yyyy'年'M'月'd'日'", "H:mm", "H:mm:ss", "M'月'd'日'", "yyyy'年'M'月'"},
      {"en-US", '.', ',', "$", "M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm tt", "h:mm:ss tt", "MMMM d", "MMMM yyyy"},
  }};
  return known;
}

const Culture*& CurrentSlot() {
  // The first table entry is the start value, so reordering the table changes the default.
  static const Culture* current = &Known()[0];
  return current;
}

}  // namespace

const Culture* Culture::Current() {
  PATCHABLE_STATIC(Current);
  return CurrentSlot();
}

bool Culture::SetCurrent(const std::string& name) {
  PATCHABLE_STATIC(SetCurrent, name);
  for (const Culture& culture : Known()) {
    if (culture.name == name) {
      CurrentSlot() = &culture;
      return true;
    }
  }
  return false;
}

}  // namespace qemo
