// The registered classes of poker/niuniu by their full names, which scene data and window
// templates name, after those of the libraries below it. Calling it again registers nothing.
#pragma once

namespace qemo::poker {

void RegisterPokerNiuniuTypes();

}  // namespace qemo::poker
