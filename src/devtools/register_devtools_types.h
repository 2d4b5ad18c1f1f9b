// The registered classes of devtools by their full names, which test scenes name, after those
// of the libraries below it. Calling it again registers nothing. Not in a release build.
#pragma once

namespace qemo::devtools {

void RegisterDevtoolsTypes();

}  // namespace qemo::devtools
