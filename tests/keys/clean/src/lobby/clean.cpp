#include "lobby/lobby_keys.h"
#include "store/store_path.h"

// "user.planted" in a comment is no key.
const char* Key() { return StorePath::USER_PLANTED; }
const char* File() { return "user_list.json"; }
const char* Member() { return "btn.text"; }
const char* Escaped() { return "a \"user.quoted\" text"; }
char Quote() { return '"'; }
