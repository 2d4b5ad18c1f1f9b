/*
 * Reads, hashes and replaces whole files through POSIX calls. The reading side opens a file with
 * OpenForReading, which sets a missing file apart from real errors, and pulls chunks until the
 * end. The writing side first makes the folder, then has ReplaceFile write a temporary file and
 * rename it over the target. Descriptors are owned by FileHandle, and failed system calls surface
 * as filesystem errors carrying the errno value.
 */
#include "core/file_util.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "core/hex.h"
#include "core/patch_slot.h"

#define PATCH_CLASS FileUtil

namespace qemo {

namespace {

namespace fs = std::filesystem;

// Takes the error number as an argument because cleanup calls made before raising may overwrite
// errno.
[[noreturn]] void RaiseFileError(const std::string& what, const std::string& path, int error) {
  throw fs::filesystem_error(what, fs::path(path), std::error_code(error, std::generic_category()));
}

// Closes the descriptor on every path out.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  // A copy would close the same descriptor twice, possibly hitting an unrelated file that had
  // since been given the number.
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the result, since a failed close may mean lost data.
  int Close() {
    int rc = ::close(fd_);
    // Clearing the field keeps the destructor from closing the descriptor again, even when the
    // close failed.
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Opens a file for reading; -1 when it does not exist. Other failures raise.
int OpenForReading(const std::string& filePath) {
  int fd;
  do {
    // A signal can interrupt the open, in which case it is tried again. O_CLOEXEC keeps the
    // descriptor from passing to programs started with exec.
    fd = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // ENOTDIR means that a parent in the path is not a folder, so the file can't exist either.
    if (errno == ENOENT || errno == ENOTDIR) return -1;
    RaiseFileError("cannot open file", filePath, errno);
  }
  struct stat info {};
  // Opening a folder read-only succeeds on POSIX systems, so it has to be refused here. If fstat
  // itself fails, info is still zeroed and the errno value is used.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    RaiseFileError("cannot read file", filePath, error);
  }
  return fd;
}

// Reads a chunk; 0 at the end. Failures raise.
size_t ReadChunk(int fd, unsigned char* buffer, size_t size, const std::string& filePath) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) RaiseFileError("cannot read file", filePath, errno);
  }
}

std::optional<Bytes> ReadWhole(const std::string& filePath) {
  int fd = OpenForReading(filePath);
  if (fd < 0) return std::nullopt;
  FileHandle file(fd);
  Bytes data;
  struct stat info {};
  // The size just saves reallocations. The loop below reads until the end, so a file that changes
  // size meanwhile, or reports 0, is still read through.
  if (::fstat(fd, &info) == 0 && info.st_size > 0) data.reserve(static_cast<size_t>(info.st_size));
  unsigned char chunk[65536];
  while (size_t n = ReadChunk(fd, chunk, sizeof chunk, filePath)) data.insert(data.end(), chunk, chunk + n);
  return data;
}

// Writes into a fresh file beside the target and renames it over the target, so the
// target holds either its old content or all of the new one.
void ReplaceFile(const std::string& filePath, const void* data, size_t size) {
  // Shared by all threads, so two writers in one process get different temporary names; the
  // process id in the name separates processes.
  static std::atomic<uint64_t> counter{0};
  const fs::path target(filePath);
  // The temporary file must sit in the target's own folder, because rename can't cross file
  // systems.
  const fs::path folder = target.parent_path();
  std::string tempPath;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    const std::string name = "." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter.fetch_add(1, std::memory_order_relaxed));
    tempPath = (folder / name).string();
    // O_EXCL makes the open fail if the name is taken, so another file is never overwritten. The
    // loop then tries the next counter value.
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && !((errno == EEXIST || errno == EINTR) && attempt < 100)) {
      RaiseFileError("cannot create file", tempPath, errno);
    }
  }
  FileHandle file(fd);
  auto fail = [&](const char* what) {
    // Saved first, since the close and the unlink can both change errno.
    int error = errno;
    file.Close();
    ::unlink(tempPath.c_str());
    RaiseFileError(what, filePath, error);
  };
  const auto* bytes = static_cast<const unsigned char*>(data);
  size_t written = 0;
  // A write may accept fewer bytes than asked, so the loop goes on from where the last one
  // stopped.
  while (written < size) {
    ssize_t n = ::write(fd, bytes + written, size - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write file");
    }
    written += static_cast<size_t>(n);
  }
  // The data is forced to storage before the rename, so that the target's name isn't moved onto
  // content not yet written out.
  if (::fsync(fd) != 0) fail("cannot write file");
  // The handle has already given up its descriptor at this point, so this path removes the
  // temporary file itself instead of calling fail, which would close again.
  if (file.Close() != 0) {
    int error = errno;
    ::unlink(tempPath.c_str());
    RaiseFileError("cannot write file", filePath, error);
  }
  if (::rename(tempPath.c_str(), filePath.c_str()) != 0) {
    int error = errno;
    ::unlink(tempPath.c_str());
    RaiseFileError("cannot replace file", filePath, error);
  }
}

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::optional<std::string> FileUtil::GetMD5Hash(const std::string& filePath) {
  PATCHABLE_STATIC(GetMD5Hash, filePath);
  int fd = OpenForReading(filePath);
  if (fd < 0) return std::nullopt;
  FileHandle file(fd);
  // The context is freed on each way out, including when ReadChunk raises.
  std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 digest is not available");
  }
  unsigned char chunk[65536];
  // Hashing in chunks keeps memory use constant whatever the file's size.
  while (size_t n = ReadChunk(fd, chunk, sizeof chunk, filePath)) {
    if (EVP_DigestUpdate(context.get(), chunk, n) != 1) throw std::runtime_error("MD5 digest failed");
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) throw std::runtime_error("MD5 digest failed");
  return ToHex(digest, length);
}

std::optional<std::string> FileUtil::GetMD5Hash(const Bytes* buffer) {
  PATCHABLE_STATIC(GetMD5Hash/bytes, buffer);
  // Null is told apart from an empty vector, which still gets a digest.
  if (buffer == nullptr) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(buffer->data(), buffer->size(), digest, &length, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 digest failed");
  }
  return ToHex(digest, length);
}

void FileUtil::MakeDirs(const std::string& path, bool pathIsFile) {
  PATCHABLE_STATIC_VOID(MakeDirs, path, pathIsFile);
  const fs::path folder = pathIsFile ? fs::path(path).parent_path() : fs::path(path);
  // A bare file name such as "a.txt" has an empty parent path, and there is nothing to create.
  if (folder.empty() || fs::is_directory(folder)) return;
  fs::create_directories(folder);
}

std::optional<Bytes> FileUtil::ReadBytes(const std::string& filePath) {
  PATCHABLE_STATIC(ReadBytes, filePath);
  return ReadWhole(filePath);
}

std::optional<std::string> FileUtil::ReadString(const std::string& filePath) {
  PATCHABLE_STATIC(ReadString, filePath);
  std::optional<Bytes> data = ReadWhole(filePath);
  if (!data) return std::nullopt;
  size_t start = 0;
  // The size test must come first, as a file shorter than three bytes can't be indexed this far.
  // The remaining bytes are returned without checking that they are valid UTF-8.
  if (data->size() >= 3 && (*data)[0] == 0xEF && (*data)[1] == 0xBB && (*data)[2] == 0xBF) start = 3;
  return std::string(data->begin() + static_cast<std::ptrdiff_t>(start), data->end());
}

void FileUtil::WriteBytes(const std::string& filePath, const Bytes& data) {
  PATCHABLE_STATIC_VOID(WriteBytes, filePath, data);
  // Has to run before ReplaceFile, which creates its temporary file in this folder and fails if
  // the folder is absent.
  MakeDirs(filePath, true);
  ReplaceFile(filePath, data.data(), data.size());
}

void FileUtil::WriteString(const std::string& filePath, const std::string& content) {
  PATCHABLE_STATIC_VOID(WriteString, filePath, content);
  MakeDirs(filePath, true);
  ReplaceFile(filePath, content.data(), content.size());
}

}  // namespace qemo
