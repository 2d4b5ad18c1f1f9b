/*
 * Collects assets in memory and turns them into the bytes of a zip archive. Write builds the JSON
 * index from the collected entries, puts it ahead of the asset files and hands the list to
 * WriteZip, which lets libzip write into a growing memory buffer and then reads that buffer back.
 * Errors from libzip leave through Fail as exceptions, after the handles have been released.
 */
#include "engine/resources/bundle_writer.h"

#include <zip.h>

#include <stdexcept>

#include "core/json.h"

namespace qemo::engine {

namespace {

// The text is built before zip_error_fini because the string from zip_error_strerror belongs to
// the error object.
[[noreturn]] void Fail(const std::string& what, zip_error_t* error) {
  const std::string text = "cannot write zip archive: " + what + ": " + zip_error_strerror(error);
  zip_error_fini(error);
  throw std::runtime_error(text);
}

}  // namespace

void BundleWriter::AddAsset(std::string name, AssetKind kind, std::string path, Bytes content) {
  // assets_ and contents_ are parallel: index i in both is the same asset, so they must grow
  // together.
  assets_.push_back({std::move(name), kind, std::move(path)});
  contents_.push_back(std::move(content));
}

Bytes BundleWriter::Write() const {
  auto assets = MakeArray();
  for (const AssetInfo& info : assets_) {
    assets->push_back(MakeObject({{"name", info.name}, {"kind", AssetKindName(info.kind)}, {"path", info.path}}));
  }
  const std::string index = WriteJson(MakeObject({{"name", name_}, {"assets", assets}}));
  std::vector<File> files;
  files.emplace_back(AssetBundle::kIndexPath, Bytes(index.begin(), index.end()));
  for (size_t i = 0; i < assets_.size(); ++i) files.emplace_back(assets_[i].path, contents_[i]);
  return WriteZip(files);
}

Bytes BundleWriter::WriteZip(const std::vector<File>& files) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!target) Fail("buffer", &error);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (!archive) {
    zip_source_free(target);
    Fail("open", &error);
  }
  // The opened archive owns the first reference and drops it on close or discard; this second one
  // is released by zip_source_free on each path below.
  zip_source_keep(target);  // read back after zip_close
  for (const File& file : files) {
    // The final 0 means libzip borrows the data, which it reads as late as zip_close, so files
    // must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, file.second.data(), file.second.size(), 0);
    // With ZIP_FL_OVERWRITE a repeated path replaces the earlier entry. A successful add hands
    // source to the archive; after a failed one it must be freed here.
    if (!source || zip_file_add(archive, file.first.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      if (source) zip_source_free(source);
      // The code is copied out first because zip_discard destroys the archive along with its
      // error.
      zip_error_set(&error, zip_error_code_zip(zip_get_error(archive)), 0);
      zip_discard(archive);
      zip_source_free(target);
      Fail("add '" + file.first + "'", &error);
    }
  }
  if (zip_close(archive) < 0) {
    zip_error_set(&error, zip_error_code_zip(zip_get_error(archive)), 0);
    zip_discard(archive);
    zip_source_free(target);
    Fail("close", &error);
  }
  Bytes bytes;
  zip_stat_t stat;
  if (zip_source_open(target) < 0) {
    zip_source_free(target);
    Fail("reopen", &error);
  }
  if (zip_source_stat(target, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
    bytes.resize(static_cast<size_t>(stat.size));
    size_t filled = 0;
    // One read may return fewer bytes than asked for, so reading goes on until the buffer is full
    // or no more arrives.
    while (filled < bytes.size()) {
      const zip_int64_t n = zip_source_read(target, bytes.data() + filled, bytes.size() - filled);
      if (n <= 0) break;
      filled += static_cast<size_t>(n);
    }
    bytes.resize(filled);
  }
  zip_source_close(target);
  zip_source_free(target);
  zip_error_fini(&error);
  return bytes;
}

}  // namespace qemo::engine
