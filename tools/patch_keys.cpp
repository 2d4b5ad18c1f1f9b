// qemo-patch-keys: lists the patch-slot key of every operation under src/, sorted, one per
// line, the way the patch-slot macros make them at run time. Deployed patches
// name operations by these keys, so the list is checked in and compared in a test.
//
//   qemo-patch-keys [--src DIR] [--check FILE | --write FILE]
//
// Exit status: 0 done (or the list agrees), 1 a fault in the code, an unreadable folder
// or a list that differs, 2 a bad command line.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTool = "qemo-patch-keys";

struct Fault {
  std::string message;
};

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text with comments and string and character literals blanked out, line breaks kept,
// so that neither can hold a macro or a parenthesis the scan would see.
std::string Blank(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  const size_t n = in.size();
  size_t i = 0;
  // Characters of a literal or comment: line breaks stay so that line numbers hold.
  auto skipTo = [&](size_t end) {
    for (; i < end && i < n; ++i) out += in[i] == '\n' ? '\n' : ' ';
  };
  while (i < n) {
    const char c = in[i];
    if (c == '/' && i + 1 < n && in[i + 1] == '/') {
      size_t end = i;
      // A line comment ends at a line break not escaped by a backslash.
      while (end < n && !(in[end] == '\n' && in[end - 1] != '\\')) ++end;
      skipTo(end);
    } else if (c == '/' && i + 1 < n && in[i + 1] == '*') {
      const size_t close = in.find("*/", i + 2);
      skipTo(close == std::string::npos ? n : close + 2);
    } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(in[i + 1]))) {
      // A number, with its digit separators (1'000) and exponent signs.
      while (i < n &&
             (IsWordChar(in[i]) || in[i] == '.' || in[i] == '\'' ||
              ((in[i] == '+' || in[i] == '-') && std::string_view("eEpP").find(in[i - 1]) != std::string_view::npos))) {
        out += in[i++];
      }
    } else if (IsWordChar(c)) {
      const size_t start = i;
      while (i < n && IsWordChar(in[i])) out += in[i++];
      const std::string_view word(in.data() + start, i - start);
      const bool prefix = word == "R" || word == "u8R" || word == "LR" || word == "uR" || word == "UR";
      if (prefix && i < n && in[i] == '"') {
        // A raw string: R"delim( ... )delim".
        const size_t open = in.find('(', i);
        if (open == std::string::npos) {
          skipTo(n);
          continue;
        }
        const std::string close = ")" + in.substr(i + 1, open - i - 1) + "\"";
        const size_t end = in.find(close, open);
        skipTo(end == std::string::npos ? n : end + close.size());
      }
    } else if (c == '"' || c == '\'') {
      size_t end = i + 1;
      while (end < n && in[end] != c && in[end] != '\n') end += in[end] == '\\' ? 2 : 1;
      skipTo(std::min(end + 1, n));
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::string Trim(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(a, b - a + 1));
}

// The text as the preprocessor's # makes it: white space runs become one space. The key of
// "Send / 2" has the spaces, so the check below refuses it.
std::string Stringified(std::string_view s) {
  std::string out;
  for (char c : s) {
    const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (!space) {
      out += c;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A name as keys write it: no white space, no "name::" qualifiers (as the run time leaves
// namespaces out), "string" for std::string.
std::string KeyText(std::string_view s) {
  std::string compact;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // One space only between two words ("unsigned int").
      size_t next = s.find_first_not_of(" \t\r\n", i);
      if (!compact.empty() && IsWordChar(compact.back()) && next != std::string_view::npos && IsWordChar(s[next])) {
        compact += ' ';
      }
      i = (next == std::string_view::npos ? s.size() : next) - 1;
      continue;
    }
    compact += c;
  }
  std::string out;
  for (size_t i = 0; i < compact.size(); ++i) {
    if (compact[i] == ':' && i + 1 < compact.size() && compact[i + 1] == ':') {
      while (!out.empty() && IsWordChar(out.back())) out.pop_back();
      ++i;
      continue;
    }
    out += compact[i];
  }
  return out;
}

struct Place {
  std::string file;
  int line = 0;
  std::string Text() const { return file + ":" + std::to_string(line); }
};

using Keys = std::map<std::string, Place>;

bool IsPatchMacro(std::string_view w) {
  return w == "PATCHABLE" || w == "PATCHABLE_VOID" || w == "PATCHABLE_STATIC" || w == "PATCHABLE_STATIC_VOID" ||
         w == "PATCHABLE_ROUTINE" || w == "PATCHABLE_STATIC_ROUTINE";
}

// "Name" or "Name/tag".
bool IsMethod(std::string_view m) {
  const size_t slash = m.find('/');
  const std::string_view name = m.substr(0, slash);
  const std::string_view tag = slash == std::string_view::npos ? "x" : m.substr(slash + 1);
  auto word = [](std::string_view w) { return !w.empty() && std::all_of(w.begin(), w.end(), IsWordChar); };
  return word(name) && !IsDigit(name[0]) && word(tag);
}

// Follows PATCH_CLASS through one file in order and adds the key of every macro.
void ScanFile(const std::string& name, const std::string& raw, Keys& keys) {
  const std::string text = Blank(raw);
  const size_t n = text.size();
  std::optional<std::string> cls;
  std::string templateSuffix;  // from the last PATCH_TEMPLATE, for the next macro
  int line = 1;
  bool lineStart = true;
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      lineStart = true;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#' && lineStart) {
      // A directive runs to a line break not escaped by a backslash.
      const int at = line;
      std::string directive;
      for (++i; i < n; ++i) {
        if (text[i] == '\\' && i + 1 < n && text[i + 1] == '\n') {
          ++line;
          ++i;
          directive += ' ';
          continue;
        }
        if (text[i] == '\n') break;
        directive += text[i];
      }
      std::istringstream words(directive);
      std::string verb, macro;
      words >> verb >> macro;
      if (macro != "PATCH_CLASS") continue;
      if (verb == "undef") {
        cls.reset();
      } else if (verb == "define") {
        std::string value;
        std::getline(words, value);
        value = Trim(value);
        if (value.empty()) throw Fault{name + ":" + std::to_string(at) + ": PATCH_CLASS is defined empty"};
        cls = value;
      }
    } else if (IsWordChar(c)) {
      lineStart = false;
      const size_t start = i;
      while (i < n && IsWordChar(text[i])) ++i;
      const std::string_view word(text.data() + start, i - start);
      const bool isTemplate = word == "PATCH_TEMPLATE";
      if (!isTemplate && !IsPatchMacro(word)) continue;
      const int at = line;
      size_t open = i;
      while (open < n && (text[open] == ' ' || text[open] == '\t' || text[open] == '\r' || text[open] == '\n')) ++open;
      if (open >= n || text[open] != '(') continue;  // the name alone, not a call
      // The arguments, across lines; the first one ends at a comma outside brackets.
      int depth = 0;
      size_t firstEnd = std::string::npos;
      size_t close = open;
      for (; close < n; ++close) {
        const char d = text[close];
        if (d == '(') ++depth;
        if (d == ')') --depth;
        if (d == ',' && depth == 1 && firstEnd == std::string::npos) firstEnd = close;
        if (depth == 0) break;
      }
      if (close >= n) throw Fault{name + ":" + std::to_string(at) + ": " + std::string(word) + "( is never closed"};
      for (size_t k = i; k < close; ++k) line += text[k] == '\n';
      const std::string_view args(text.data() + open + 1, close - open - 1);
      i = close + 1;
      if (isTemplate) {
        templateSuffix = "<" + KeyText(args) + ">";
        continue;
      }
      const std::string method =
          Stringified(args.substr(0, firstEnd == std::string::npos ? args.size() : firstEnd - open - 1));
      const Place place{name, at};
      if (!cls) throw Fault{place.Text() + ": " + std::string(word) + "(" + method + ") with no PATCH_CLASS in force"};
      if (!IsMethod(method)) {
        throw Fault{place.Text() + ": " + std::string(word) + "(" + method + ") does not name Method or Method/tag"};
      }
      const std::string key = *cls + "." + method + templateSuffix;
      templateSuffix.clear();
      auto [it, added] = keys.emplace(key, place);
      if (!added) throw Fault{"duplicate key " + key + " at " + it->second.Text() + " and " + place.Text()};
    } else {
      lineStart = false;
      ++i;
    }
  }
}

// Every .h and .cpp under src in name order, leaving out the engine and the macros' own header.
Keys ScanFolder(const fs::path& src) {
  std::error_code ec;
  if (!fs::is_directory(src, ec)) throw Fault{"cannot read folder " + src.string()};
  std::vector<fs::path> files;
  try {
    for (auto it = fs::recursive_directory_iterator(src); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path rel = it->path().lexically_relative(src);
      if (it->is_directory() && rel == "engine") {
        it.disable_recursion_pending();
        continue;
      }
      const fs::path ext = it->path().extension();
      if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      if (it->path().filename() == "patch_slot.h") continue;
      files.push_back(it->path());
    }
  } catch (const fs::filesystem_error& e) {
    throw Fault{"cannot read folder " + src.string() + ": " + e.code().message()};
  }
  std::sort(files.begin(), files.end());
  Keys keys;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    if (!in) throw Fault{"cannot read " + file.string()};
    ScanFile(file.string(), content.str(), keys);
  }
  return keys;
}

// The keys of a checked-in list; '#' lines and blank lines are not keys.
std::set<std::string> ReadList(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw Fault{"cannot read " + path};
  std::set<std::string> keys;
  for (std::string line; std::getline(in, line);) {
    line = Trim(line);
    if (!line.empty() && line[0] != '#') keys.insert(line);
  }
  return keys;
}

int Usage(const std::string& problem) {
  std::cerr << kTool << ": " << problem << " (usage: " << kTool << " [--src DIR] [--check FILE | --write FILE])\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string src = QEMO_SOURCE_DIR "/src";
  std::optional<std::string> check, write;
  bool srcGiven = false;
  for (int a = 1; a < argc; ++a) {
    const std::string option = argv[a];
    if (option != "--src" && option != "--check" && option != "--write") return Usage("unknown argument " + option);
    if (a + 1 >= argc) return Usage(option + " needs a value");
    const std::string value = argv[++a];
    if (option == "--src") {
      if (srcGiven) return Usage("--src given twice");
      srcGiven = true;
      src = value;
    } else {
      std::optional<std::string>& target = option == "--check" ? check : write;
      if (target) return Usage(option + " given twice");
      target = value;
    }
  }
  if (check && write) return Usage("--check and --write exclude each other");

  try {
    const Keys keys = ScanFolder(src);
    if (check) {
      const std::set<std::string> listed = ReadList(*check);
      std::ostringstream diff;
      for (const auto& [key, place] : keys) {
        if (!listed.count(key)) diff << "+ " << key << "\n";
      }
      for (const std::string& key : listed) {
        if (!keys.count(key)) diff << "- " << key << "\n";
      }
      if (diff.str().empty()) return 0;
      std::cout << diff.str();
      std::cerr << kTool << ": " << *check << " differs from the code (+ only in the code, - only in the list)\n";
      return 1;
    }
    std::ostringstream out;
    for (const auto& [key, place] : keys) out << key << "\n";
    if (!write) {
      std::cout << out.str();
      return 0;
    }
    std::ofstream file(*write, std::ios::binary | std::ios::trunc);
    file
        << "# Patch-slot keys of src/; regenerate with build/default/tools/qemo-patch-keys --write src/patch_keys.txt\n"
        << out.str();
    file.close();
    if (!file) throw Fault{"cannot write " + *write};
    return 0;
  } catch (const Fault& f) {
    std::cerr << kTool << ": " << f.message << "\n";
    return 1;
  }
}
