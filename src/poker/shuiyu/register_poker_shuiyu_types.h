// The registered classes of poker/shuiyu by their full names, which scene data and window
// templates name, after those of the libraries below it. Calling it again registers nothing.
#pragma once

namespace qemo::poker {

void RegisterPokerShuiyuTypes();

}  // namespace qemo::poker
