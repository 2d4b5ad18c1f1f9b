/*
 * Returns keys two ways, through a StorePath constant and as a literal.
 */
#include "store/store_path.h"

const char* Key() { return StorePath::USER_PLANTED; }
const char* Planted() { return "user.planted"; }
