// qemo-pack <input-root> <output-root> [--platform <name>]: packs every folder with a
// "bundle.json" into a bundle and writes the manifest bundle next to them.
#include "engine/resources/bundle_packer.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
  std::string platform = "Android";
  std::string roots[2];
  int rootCount = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--platform" && i + 1 < argc) {
      platform = argv[++i];
    } else if (rootCount < 2 && arg.rfind("--", 0) != 0) {
      roots[rootCount++] = arg;
    } else {
      rootCount = -1;
      break;
    }
  }
  if (rootCount != 2) {
    std::cerr << "usage: qemo-pack <input-root> <output-root> [--platform <name>]\n";
    return 2;
  }
  std::string error;
  if (!qemo::engine::BundlePacker::Pack(roots[0], roots[1], platform, &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  return 0;
}
