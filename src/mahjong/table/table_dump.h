// A text picture of the 3D table that a person can read: the wall (head and tail
// segments, standing places per segment), the last-discard marker, and per seat the hand
// (tile names in row order), melds, discards, won tiles and the laid-open hand. Positions
// are local to each area, in whole millimetres.
//
// A tile reads name + pose + marks + "@x,y,z": pose S standing, F face up, B face down,
// f / b crosswise face up / down, ? not posed; marks + the drawn tile, ^ raised, * tinted,
// ~ hidden. The discard under the marker ends in "<last".
#pragma once

#include <string>

namespace qemo::mahjong {

class MahjongTableView;

class TableDump {
 public:
  static std::string DumpTable(const MahjongTableView& table);
};

}  // namespace qemo::mahjong
