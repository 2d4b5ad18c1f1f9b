// Returns the key "user.planted" as a literal, without a constant.
const char* Planted() { return "user.planted"; }
