// The registered classes of mahjong/table by their full names, which scene data and window templates
// name, after those of the libraries below it. Calling it again registers nothing.
#pragma once

namespace qemo::mahjong {

void RegisterMahjongTableTypes();

}  // namespace qemo::mahjong
