// The registered classes of engine/widgets by their full names, which scene data and window templates
// name, after those of the libraries below it. Calling it again registers nothing.
#pragma once

namespace qemo::engine {

void RegisterEngineWidgetsTypes();

}  // namespace qemo::engine
