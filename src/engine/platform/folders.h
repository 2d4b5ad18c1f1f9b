// Where the client keeps its files: the data folder (kept between runs: preferences,
// protected storage) and the temporary cache folder. The app's options and tests set
// them; each is created when first asked for.
#pragma once

#include <string>

namespace qemo::engine {

class Folders {
 public:
  // The folder, created when missing (a failure to create it is logged).
  // Default: $XDG_DATA_HOME/qemo-client, else ~/.local/share/qemo-client.
  static std::string DataFolder();
  // Default: $TMPDIR/qemo-client-cache (the system temporary folder when unset).
  static std::string CacheFolder();
  // An empty path returns to the default.
  static void SetDataFolder(std::string path);
  static void SetCacheFolder(std::string path);
};

}  // namespace qemo::engine
