/*
 * Turns a text file into a list of keys and logs that list. LoadModel fills Keys and Start only
 * reads it, so Start logs whatever the list holds when it runs, be it from LoadModel or from the
 * bound field.
 */
#include "devtools/test_load_model.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/patch_slot.h"
#include "engine/platform/folders.h"
#include "engine/resources/asset_bundle.h"
#include "engine/runtime/log.h"

#define PATCH_CLASS TestLoadModel

namespace qemo::devtools {

void TestLoadModel::Bind(engine::ClassBinder<TestLoadModel>& c) {
  c.Field("FileName", &TestLoadModel::FileName)
      .Field("Keys", &TestLoadModel::Keys)
      .Method("LoadModel", &TestLoadModel::LoadModel);
}

void TestLoadModel::LoadModel() {
  PATCHABLE_VOID(LoadModel);
  // Emptied before the checks, so that a throw below leaves no keys of an earlier load.
  Keys = {};
  // Scene data names the file: it must stay inside the data folder.
  if (!engine::IsSafeBundlePath(FileName)) {
    throw std::runtime_error("TestLoadModel: FileName \"" + FileName + "\" is no plain relative path");
  }
  const std::string path = engine::Folders::DataFolder() + "/" + FileName;
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("TestLoadModel: cannot open " + path);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  size_t start = 0;
  // Each space ends one piece: "a  b" gives "a", then an empty piece between the two spaces, and
  // leaves "b" for after the loop.
  for (size_t space = text.find(' '); space != std::string::npos; space = text.find(' ', start)) {
    Keys.push_back(text.substr(start, space - start));
    start = space + 1;
  }
  // The rest after the last space, which may be empty: an empty file gives one empty key.
  Keys.push_back(text.substr(start));
}

void TestLoadModel::Start() {
  PATCHABLE_VOID(Start);
  for (const std::string& key : Keys) engine::Log::Info(key);
}

}  // namespace qemo::devtools
