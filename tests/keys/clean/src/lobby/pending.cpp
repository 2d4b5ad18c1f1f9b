// Returns a dotted path with an index in brackets, as a literal.
const char* Seat() { return "board.players[0]"; }
