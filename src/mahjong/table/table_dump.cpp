/*
 * Writes the state of a table as text: the wall, the marker, then each seat with its hand, shown
 * tiles, melds, discards and wins. It only reads the view and its areas. Lengths are rounded to
 * whole thousandths, so tiny float differences seldom alter the text. Apart from the hand line, a
 * seat's empty sections are left out.
 */
#include "mahjong/table/table_dump.h"

#include <cmath>
#include <sstream>

#include "core/patch_slot.h"
#include "mahjong/table/mahjong_table_view.h"

#define PATCH_CLASS TableDump

namespace qemo::mahjong {

using engine::GameObject;
using engine::Vector3;
using MjState = MahjongView::MjState;

namespace {

// Rounds to the nearest thousandth, so 0.224 becomes 224 and -0.0279 becomes -28.
long Mm(float v) { return std::lround(static_cast<double>(v) * 1000.0); }

std::string Position(Vector3 p) {
  return std::to_string(Mm(p.x)) + "," + std::to_string(Mm(p.y)) + "," + std::to_string(Mm(p.z));
}

// Lower case marks the horizontal poses. NotInit and values outside the enum give '?'.
char PoseLetter(MjState s) {
  switch (s) {
    case MjState::Stand: return 'S';
    case MjState::Front: return 'F';
    case MjState::Back: return 'B';
    case MjState::HorizontalFront: return 'f';
    case MjState::HorizontalBack: return 'b';
    case MjState::NotInit: break;
  }
  return '?';
}

// The order is fixed: tile, pose letter, then '+' for just drawn, '^' raised, '*' marked, '~'
// inactive, and the local position. A marked front tile at x 0.028 ends in "F*@28,0,0".
std::string Tile(const MahjongView* view, bool drawn = false) {
  const GameObject* object = view->gameObject();
  std::string text = view->Data().ToString();
  text += PoseLetter(view->CurrentViewState());
  if (drawn) text += '+';
  // A tile without a SelectCard component never shows '^'.
  if (auto* select = object->GetComponent<SelectCard>(); select && select->IsSelect()) text += '^';
  if (view->IsMarked()) text += '*';
  // Tests the tile's own switch, so a tile hidden through its parent gets no '~'.
  if (!object->ActiveSelf()) text += '~';
  return text + "@" + Position(object->LocalPosition());
}

bool Near(Vector3 a, Vector3 b) {
  // Each axis may differ by less than 0.0005, half of the unit that is printed.
  return std::fabs(a.x - b.x) < 5e-4f && std::fabs(a.y - b.y) < 5e-4f && std::fabs(a.z - b.z) < 5e-4f;
}

// Standing places as ranges, "0-16 20-33", or "none".
std::string Standing(const MahjongGrid& grid) {
  std::string text;
  int32_t k = 0;
  while (k < grid.MahjongsCount) {
    if (!grid.IsStanding(k)) {
      ++k;
      continue;
    }
    // Extends the range to the last standing neighbour. With places 0, 1 and 3 standing out of
    // four, the result is "0-1 3"; a single place has no dash.
    int32_t end = k;
    while (end + 1 < grid.MahjongsCount && grid.IsStanding(end + 1)) ++end;
    text += (text.empty() ? "" : " ") + std::to_string(k) + (end > k ? "-" + std::to_string(end) : "");
    k = end + 1;
  }
  return text.empty() ? "none" : text;
}

const char* KindName(MahjongActionContainer::ActionType type) {
  switch (type) {
    case MahjongActionContainer::ActionType::Chi: return "Chi";
    case MahjongActionContainer::ActionType::Peng: return "Peng";
    case MahjongActionContainer::ActionType::Gang: return "Gang";
    case MahjongActionContainer::ActionType::AnGang: return "AnGang";
    case MahjongActionContainer::ActionType::PengGang: return "PengGang";
    case MahjongActionContainer::ActionType::Hu: return "Hu";
    case MahjongActionContainer::ActionType::QiangGang: return "QiangGang";
  }
  return "?";
}

}  // namespace

std::string TableDump::DumpTable(const MahjongTableView& table) {
  PATCHABLE_STATIC(DumpTable, &table);
  std::ostringstream out;
  out << "wall: head " << table.CurrentCatchIndex() << " skip " << table.CatchMahjongSkip() << ", tail "
      << table.TailCatchIndex() << ", standing " << table.GridRemain() << "\n";
  for (int32_t i = 0; i < MahjongTableView::kSeats; ++i) {
    // A missing segment is left out, and the others keep their own index in the text.
    if (const MahjongGrid* grid = table.Grid(i)) {
      out << "  segment " << i << " (" << grid->MahjongsCount << " places, tail at " << grid->TailIndex
          << "): " << Standing(*grid) << "\n";
    }
  }
  const GameObject* buoy = table.Buoy.Get();
  const bool buoyShown = buoy && buoy->ActiveSelf();
  // The marker hangs 2.5 above what it marks, as TableBuilder places it, so a marker at y 2.515
  // points at 0.015. While it is hidden the zero vector is only a filler: each use is guarded by
  // buoyShown.
  const Vector3 under = buoyShown ? buoy->WorldPosition() - Vector3{0, 2.5f, 0} : Vector3{};
  out << "buoy: " << (buoyShown ? "over " + Position(under) : std::string("hidden")) << "\n";
  for (int32_t i = 0; i < MahjongTableView::kSeats; ++i) {
    const MahjongHandContainer* seat = table.Player(i);
    if (!seat) continue;
    const std::string name = "seat " + std::to_string(i);
    const auto hand = seat->Mahjongs();
    out << name << (seat->IsMe ? " (me)" : "") << " hand " << hand.size()
        << (seat->State() == MahjongHandContainer::HandState::BeforeOutcard ? " before discard" : " after discard")
        << ":";
    // The drawn tile is found by comparing pointers, so another tile with the same face gets no
    // '+'.
    for (const MahjongView* view : hand) out << " " << Tile(view, view == seat->LastGetMahjong());
    out << "\n";
    if (const auto shown = seat->ShowList(); !shown.empty()) {
      out << name << " shown:";
      for (const MahjongView* view : shown) out << " " << Tile(view);
      out << "\n";
    }
    if (const MahjongActionArea* melds = seat->GetActionArea(); melds && !melds->Containers().empty()) {
      out << name << " melds:";
      for (const MahjongActionContainer* meld : melds->Containers()) {
        // Prints the kind, the id and only the x of the meld's local position, in thousandths; its
        // tiles then give their positions relative to their own parents.
        out << " [" << KindName(meld->Type) << " #" << meld->ID << " @" << Mm(meld->gameObject()->LocalPosition().x)
            << ":";
        for (const auto& view : meld->MjList) {
          // Skips handles whose tile is gone, as the discard and win loops do too.
          if (view) out << " " << Tile(view.Get());
        }
        out << "]";
      }
      out << "\n";
    }
    if (const MahjongOutArea* discards = seat->GetOutArea(); discards && !discards->OutList().empty()) {
      out << name << " discards:";
      for (const auto& view : discards->OutList()) {
        if (!view) continue;
        out << " " << Tile(view.Get());
        // Needs a visible marker, the last entry of this seat's discards and a match of place, so
        // a marker left over another tile adds nothing here. World positions are compared because
        // the discard areas are turned by seat.
        if (buoyShown && view.Get() == discards->OutList().back().Get() && Near(view->gameObject()->WorldPosition(), under)) {
          out << "<last";
        }
      }
      out << "\n";
    }
    if (const MahjongHuArea* wins = seat->GetHuArea(); wins && !wins->HuList().empty()) {
      out << name << " wins:";
      for (const auto& view : wins->HuList()) {
        if (view) out << " " << Tile(view.Get());
      }
      out << "\n";
    }
  }
  return out.str();
}

}  // namespace qemo::mahjong
