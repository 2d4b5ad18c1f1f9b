/*
 * Reads members out of a received message for the code that applies it, and turns a value of the
 * wrong kind or size into a plain default plus one warning. A typed read looks the member up,
 * reports a mismatch under its full path and still returns a value, so the caller goes on without
 * testing for faults. The set of reported names is the shared state: it grows with the reports and
 * is emptied when a message begins, so that call has to precede the message's reads. A list beyond
 * its bound is cut in the caller's own array.
 */
#include "board/table_check.h"

#include <exception>

#include "board/board_read.h"
#include "board/board_tree.h"
#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS TableCheck

namespace qemo {

namespace {

// The member's value; null when it is missing or null, which is no fault.
const JsonValue* Present(const JsonObjectPtr& origin, std::string_view key) {
  // A null origin counts as a missing member, so a read may follow one that gave no object.
  const JsonValue* value = origin ? origin->Find(key) : nullptr;
  return value && !value->IsNull() ? value : nullptr;
}

std::string Name(std::string_view at, std::string_view key) { return std::string(at) + std::string(key); }

}  // namespace

void TableCheck::Begin() {
  PATCHABLE_VOID(Begin);
  _reported.clear();
}

void TableCheck::Report(const std::string& member, std::string_view fault, std::string_view once) {
  PATCHABLE_VOID(Report, member, fault, once);
  // The fault's text is no part of the key: a second, different fault of the same member stays
  // silent until the next Begin. With `once` as "decisions[].uid", a fault at decisions[0] also
  // silences the one at decisions[5].
  const std::string_view key = once.empty() ? std::string_view(member) : once;
  if (!_reported.emplace(key).second) return;
  engine::Log::Warning("Board " + std::string(MESSAGE) + ": " + member + " " + std::string(fault) + "\r\n");
}

JsonObjectPtr TableCheck::Object(const JsonObjectPtr& origin, std::string_view key, std::string_view at) {
  PATCHABLE(Object, origin, key, at);
  const JsonValue* value = Present(origin, key);
  if (!value) return nullptr;
  if (!value->IsObject()) Report(Name(at, key), "is not an object");
  return value->Object();
}

JsonArrayPtr TableCheck::Array(const JsonObjectPtr& origin, std::string_view key, std::string_view at) {
  PATCHABLE(Array, origin, key, at);
  const JsonValue* value = Present(origin, key);
  if (!value) return nullptr;
  if (!value->IsArray()) Report(Name(at, key), "is not an array");
  return value->Array();
}

JsonArrayPtr TableCheck::Array(const JsonObjectPtr& origin, std::string_view key, std::string_view at, size_t bound) {
  PATCHABLE(Array/4, origin, key, at, bound);
  JsonArrayPtr list = Array(origin, key, at);
  if (list && list->size() > bound) Bound(list, bound, Name(at, key));
  return list;
}

int32_t TableCheck::Int(const JsonObjectPtr& origin, std::string_view key, std::string_view at) {
  PATCHABLE(Int, origin, key, at);
  // The fault is looked for before the conversion, so 3000000000, above the int32_t limit of
  // 2147483647, ends in a report and 0.
  const std::string fault = IntFault(Present(origin, key));
  if (fault.empty()) return BoardRead::Int(origin, key);
  Report(Name(at, key), fault);
  return 0;
}

double TableCheck::Double(const JsonObjectPtr& origin, std::string_view key, std::string_view at) {
  PATCHABLE(Double, origin, key, at);
  const JsonValue* value = Present(origin, key);
  if (value && !value->IsNumber()) Report(Name(at, key), "is not a number");
  return BoardRead::Double(origin, key);
}

std::optional<std::string> TableCheck::Text(const JsonObjectPtr& origin, std::string_view key, std::string_view at) {
  PATCHABLE(Text, origin, key, at);
  const JsonValue* value = Present(origin, key);
  if (value && !value->IsString()) Report(Name(at, key), "is not a text");
  return BoardRead::Text(origin, key);
}

bool TableCheck::Bound(const JsonArrayPtr& list, size_t bound, const std::string& member) {
  PATCHABLE(Bound, list, bound, member);
  if (!list || list->size() <= bound) return true;
  // Reported before the cut, because the text quotes the original size: 40 elements against a
  // bound of 32 are logged as 40, and 32 stay.
  Report(member, "holds " + std::to_string(list->size()) + " elements, more than " + std::to_string(bound) +
                     "; the surplus is dropped");
  list->resize(bound);
  return false;
}

void TableCheck::CheckMelds(const JsonArrayPtr& melds, std::string_view member) {
  PATCHABLE_VOID(CheckMelds, melds, member);
  if (!melds) return;
  for (size_t i = 0; i < melds->size(); ++i) {
    const std::string item = Item(member, i);
    JsonObjectPtr meld = (*melds)[i].Object();
    if (!meld) {
      Report(item, "is not an object");
      continue;
    }
    const std::string at = item + ".";
    // These reads are made for their reports, and for the cut of "cards"; the values themselves
    // are dropped.
    Int(meld, "id", at);
    Int(meld, "type", at);
    Int(meld, "card", at);
    Array(meld, "cards", at, MAX_TILES_PER_AREA);
    Array(meld, "types", at);
    if (!meld->Contains("senderUid")) continue;
    const std::string fault = IntFault(Present(meld, "senderUid"));
    if (!fault.empty()) {
      Report(at + "senderUid", fault + "; the meld's origin is no seat");
      continue;
    }
    const int32_t sender = BoardRead::Int(meld, "senderUid");
    // The meld stays in the list and keeps its "senderUid"; this check only reports.
    if (BoardTree::GetIndexWithUid(sender) == -1) {
      Report(at + "senderUid", std::to_string(sender) + " sits at no seat; the meld's origin is no seat");
    }
  }
}

std::string TableCheck::IntFault(const JsonValue* value) {
  PATCHABLE_STATIC(IntFault, value);
  if (!value || value->IsNull()) return {};
  if (!value->IsNumber()) return "is not a number";
  try {
    // Run for its exception alone; the converted number is discarded.
    JsonUtil::ReadAs<int32_t>(*value);
  } catch (const std::exception&) {
    return "is out of range";
  }
  return {};
}

std::string TableCheck::Item(std::string_view list, size_t index) {
  PATCHABLE_STATIC(Item, list, index);
  return std::string(list) + "[" + std::to_string(index) + "]";
}

}  // namespace qemo
