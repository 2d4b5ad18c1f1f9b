// The registered classes of patch by their full names, which scene data and window templates
// name, after those of the libraries below it. Calling it again registers nothing.
#pragma once

namespace qemo {

void RegisterPatchTypes();

}  // namespace qemo
