/*
 * Encrypts small values into one file per entry and reads them back, all under one key file in the
 * data folder. Put reads that key, makes it when there is none, seals the value and writes the
 * entry. Get reads the entry first and the key second, then opens the entry; it never makes a key,
 * as a fresh one could not open an existing entry. No state is held between calls: the key comes
 * from disk each time and is wiped on return. The helpers report failure by result, except
 * EntryPath, which throws and so must be called inside a try block.
 */
#include "engine/platform/protected_storage.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/file_util.h"
#include "core/hex.h"
#include "engine/platform/folders.h"
#include "engine/runtime/log.h"

namespace qemo::engine {

namespace {

namespace fs = std::filesystem;

// The key length AES-256 takes; ReadKey also demands exactly this file size.
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr char kMagic[] = "QPS1";  // format of an entry file; also part of what is authenticated
// sizeof counts the closing NUL, so this is 5 - 1 = 4 bytes.
constexpr size_t kMagicSize = sizeof kMagic - 1;

// The installation key, wiped when it goes.
class SecretKey {
 public:
  // Not copyable, so that the wipe in the destructor covers the only instance.
  SecretKey() = default;
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;
  // OPENSSL_cleanse rather than memset, which may be optimised away just before an object ends.
  ~SecretKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
  unsigned char* data() { return bytes_.data(); }
  const unsigned char* data() const { return bytes_.data(); }

 private:
  std::array<unsigned char, kKeySize> bytes_{};
};

struct CipherDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

std::string ErrorText(int error) { return std::error_code(error, std::generic_category()).message(); }

std::string KeyFilePath() { return (fs::path(Folders::DataFolder()) / ProtectedStorage::kKeyFileName).string(); }

// The file of an entry: the SHA-256 of its key in hex, so key names do not show on disk.
std::string EntryPath(const std::string& key) {
  // Room for the largest digest; SHA-256 fills 32 bytes of it, as length then tells.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  std::string name;
  if (EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr) == 1) {
    name = ToHex(digest, length);
  }
  // Going on with an empty name would map every entry to the same file, ".bin".
  if (name.empty()) throw std::runtime_error("SHA-256 digest is not available");
  return (fs::path(Folders::DataFolder()) / ProtectedStorage::kFolderName / (name + ".bin")).string();
}

// One read may return less than asked, so this loops until size bytes are in. An interrupted call
// is repeated; the end of the file before that point counts as failure.
bool ReadExactly(int fd, unsigned char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The counterpart of ReadExactly: a short write goes on from where it stopped, and an interrupted
// one is repeated.
bool WriteAll(int fd, const unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Missing is the one result on which Put makes a key; Refused leaves the existing file alone.
enum class KeyRead { Ok, Missing, Refused };

// Reads the key file, refusing one that is not a plain file of ours, that others could
// read or write, or that has the wrong size.
KeyRead ReadKey(const std::string& path, SecretKey& key) {
  // O_NOFOLLOW makes this fail when the path ends in a symbolic link. The checks below look at the
  // open descriptor, not the path, so they concern the very file that is read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return KeyRead::Missing;
    Log::Error("protected storage key file " + path + " cannot be opened: " + ErrorText(errno));
    return KeyRead::Refused;
  }
  struct stat info {};
  const bool statOk = ::fstat(fd, &info) == 0;
  std::string problem;
  // Must come first, as the later branches use info, which is filled only when fstat worked. The
  // key is read in the last branch, after every other check has passed.
  if (!statOk || !S_ISREG(info.st_mode)) {
    problem = "is not a plain file";
  } else if (info.st_uid != ::geteuid()) {
    problem = "belongs to another user";
  } else if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    // Any group or other bit refuses the file: 0640 leaves 040 after the mask, 0600 leaves 0.
    problem = "can be read or written by other users (it must have mode 0600)";
  } else if (info.st_size != static_cast<off_t>(kKeySize)) {
    problem = "has the wrong size";
  } else if (!ReadExactly(fd, key.data(), kKeySize)) {
    problem = "cannot be read";
  }
  ::close(fd);
  if (!problem.empty()) {
    Log::Error("protected storage key file " + path + " " + problem + "; protected storage is treated as empty");
    return KeyRead::Refused;
  }
  return KeyRead::Ok;
}

// Makes the key file: written whole into a private temporary file, then linked into
// place, so a reader never sees a partial key and a key made meanwhile by another
// process wins.
bool CreateKey(const std::string& path, SecretKey& key) {
  // Filled straight into the caller's object, which therefore already holds the right key when the
  // link below succeeds.
  if (RAND_bytes(key.data(), static_cast<int>(kKeySize)) != 1) {
    Log::Error("protected storage: no random key could be made");
    return false;
  }
  // A file left by an earlier process with the same id would make O_EXCL fail, so it is removed
  // first.
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  ::unlink(temp.c_str());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    Log::Error("protected storage key file " + temp + " cannot be created: " + ErrorText(errno));
    return false;
  }
  // fchmod sets the exact mode whatever the umask took away. fsync comes before the link, so that
  // the final name does not appear before the bytes are on disk.
  const bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, key.data(), kKeySize) && ::fsync(fd) == 0;
  const int error = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(temp.c_str());
    Log::Error("protected storage key file " + temp + " cannot be written: " + ErrorText(error));
    return false;
  }
  // link fails when the name exists. A rename would replace the key already there, and entries
  // sealed under it could no longer be opened.
  const bool linked = ::link(temp.c_str(), path.c_str()) == 0;
  // Kept before unlink can change errno, as the EEXIST case depends on it.
  const int linkError = errno;
  ::unlink(temp.c_str());
  if (linked) return true;
  // Replaces the key made here with the one in place, so both processes seal under the same key.
  if (linkError == EEXIST) return ReadKey(path, key) == KeyRead::Ok;
  Log::Error("protected storage key file " + path + " cannot be created: " + ErrorText(linkError));
  return false;
}

// What is authenticated besides the value: the format and the entry's key.
std::string AssociatedData(const std::string& key) { return std::string(kMagic, kMagicSize) + key; }

// Lays an entry out as magic, nonce, ciphertext, tag. GCM ciphertext is as long as the value, so 5
// bytes become 4 + 12 + 5 + 16 = 37. Open relies on the same offsets.
std::optional<Bytes> Seal(const SecretKey& secret, const std::string& key, const std::string& value) {
  Bytes out(kMagicSize + kNonceSize + value.size() + kTagSize);
  std::memcpy(out.data(), kMagic, kMagicSize);
  unsigned char* nonce = out.data() + kMagicSize;
  unsigned char* body = nonce + kNonceSize;
  // Fresh for every call, also when the same entry is written again: GCM loses its protection when
  // a nonce repeats under one key.
  if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1) return std::nullopt;
  Cipher context(EVP_CIPHER_CTX_new());
  const std::string aad = AssociatedData(key);
  int length = 0;
  int finalLength = 0;
  // The order matters: cipher, nonce length, then key and nonce, then the associated data (null
  // output), then the value. The tag exists only after the final step.
  if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1 ||
      EVP_EncryptInit_ex(context.get(), nullptr, nullptr, secret.data(), nonce) != 1 ||
      EVP_EncryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad.data()),
                        static_cast<int>(aad.size())) != 1 ||
      EVP_EncryptUpdate(context.get(), body, &length, reinterpret_cast<const unsigned char*>(value.data()),
                        static_cast<int>(value.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), body + length, &finalLength) != 1 ||
      static_cast<size_t>(length + finalLength) != value.size() ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), body + value.size()) !=
          1) {
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> Open(const SecretKey& secret, const std::string& key, Bytes& sealed) {
  // The size test keeps memcmp inside the buffer and the subtraction below from wrapping. The
  // smallest entry has 4 + 12 + 16 = 32 bytes and holds an empty value.
  if (sealed.size() < kMagicSize + kNonceSize + kTagSize || std::memcmp(sealed.data(), kMagic, kMagicSize) != 0) {
    return std::nullopt;
  }
  unsigned char* nonce = sealed.data() + kMagicSize;
  unsigned char* body = nonce + kNonceSize;
  const size_t bodySize = sealed.size() - kMagicSize - kNonceSize - kTagSize;
  std::string value(bodySize, '\0');
  Cipher context(EVP_CIPHER_CTX_new());
  const std::string aad = AssociatedData(key);
  int length = 0;
  int finalLength = 0;
  auto* plain = reinterpret_cast<unsigned char*>(value.data());
  // The decrypted bytes count for nothing until the final step, which succeeds only if the tag
  // fits the key, nonce, body and associated data. The tag must be set before it.
  const bool opened =
      context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
      EVP_DecryptInit_ex(context.get(), nullptr, nullptr, secret.data(), nonce) == 1 &&
      EVP_DecryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad.data()),
                        static_cast<int>(aad.size())) == 1 &&
      EVP_DecryptUpdate(context.get(), plain, &length, body, static_cast<int>(bodySize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), body + bodySize) == 1 &&
      EVP_DecryptFinal_ex(context.get(), plain + length, &finalLength) == 1;
  if (!opened) {
    // Bytes that failed authentication are wiped before their memory is freed.
    OPENSSL_cleanse(value.data(), value.size());
    return std::nullopt;
  }
  return value;
}

}  // namespace

bool ProtectedStorage::Put(const std::string& key, const std::string& value) {
  // OpenSSL takes lengths as int; 2^30 bytes, the largest size let through, still fits.
  if (value.size() > static_cast<size_t>(1) << 30) {
    Log::Error("protected storage: the value is too large to be stored");
    return false;
  }
  const std::string keyPath = KeyFilePath();
  SecretKey secret;
  KeyRead read = ReadKey(keyPath, secret);
  if (read == KeyRead::Refused) return false;
  // Entries sealed under an earlier, lost key do not open with the new one.
  if (read == KeyRead::Missing && !CreateKey(keyPath, secret)) return false;
  std::optional<Bytes> sealed = Seal(secret, key, value);
  if (!sealed) {
    Log::Error("protected storage: a value could not be encrypted");
    return false;
  }
  try {
    const std::string path = EntryPath(key);
    const fs::path folder = fs::path(path).parent_path();
    // Only a folder made here gets mode 0700; one that exists keeps the mode it has.
    if (!fs::is_directory(folder)) {
      fs::create_directories(folder);
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    }
    FileUtil::WriteBytes(path, *sealed);
  } catch (const std::exception& failure) {
    Log::Error(std::string("protected storage: an entry cannot be written: ") + failure.what());
    return false;
  }
  return true;
}

std::optional<std::string> ProtectedStorage::Get(const std::string& key) {
  std::string path;
  std::optional<Bytes> sealed;
  try {
    path = EntryPath(key);
    sealed = FileUtil::ReadBytes(path);
  } catch (const std::exception& failure) {
    Log::Error(std::string("protected storage: an entry cannot be read: ") + failure.what());
    return std::nullopt;
  }
  // Returns before the key file is looked at, so asking for an absent entry logs nothing about a
  // missing key.
  if (!sealed) return std::nullopt;
  SecretKey secret;
  KeyRead read = ReadKey(KeyFilePath(), secret);
  // Logged here because ReadKey is silent about a missing file; it has already logged a refused
  // one.
  if (read == KeyRead::Missing) {
    Log::Error("protected storage entry " + path + " cannot be decrypted: the key file is missing");
    return std::nullopt;
  }
  if (read == KeyRead::Refused) return std::nullopt;
  std::optional<std::string> value = Open(secret, key, *sealed);
  // Also reached when an entry's file was copied over another's, as the key name is authenticated.
  // The path shows only the digest of that name.
  if (!value) Log::Error("protected storage entry " + path + " is damaged or was altered; it reads as absent");
  return value;
}

void ProtectedStorage::Delete(const std::string& key) {
  try {
    // remove returns false for a file that is not there and throws only on real errors.
    fs::remove(EntryPath(key));
  } catch (const std::exception& failure) {
    Log::Error(std::string("protected storage: an entry cannot be deleted: ") + failure.what());
  }
}

}  // namespace qemo::engine
