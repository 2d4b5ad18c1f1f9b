// The registered classes of every library of the client, launch's own among them, by their
// full names, which scene data and window templates name. Called before anything asks for a
// class by name; calling it again registers nothing.
#pragma once

namespace qemo {

void RegisterClientTypes();

}  // namespace qemo
