// qemo-patch-keys: lists the patch-slot key of every operation under src/, sorted, one per
// line, the way the patch-slot macros make them at run time. Deployed patches
// name operations by these keys, so each library's list is checked in and compared in a test.
//
//   qemo-patch-keys [--src DIR] [--check LAYERS | --write LAYERS]
//
// With a layers file (layers.txt: one library folder a line), the keys go to one list per
// library, src/<folder>/patch_keys.txt; src is then the folder beside LAYERS unless given.
// --write rewrites the lists (and removes those of folders that are no library); --check
// compares them and checks every operation of our own classes: it starts with a slot that
// passes each of its arguments (or marks one left out, "// patch: not passed name (why)"),
// or it needs none (see CheckSlots) or src/patch_exemptions.txt names it.
//
// Exit status: 0 done (or the lists agree and the slots are whole), 1 a fault in the code, an
// unreadable folder, a list that differs, 2 a bad command line.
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

constexpr const char* LIST_NAME = "patch_keys.txt";
constexpr const char* EXEMPTIONS_NAME = "patch_exemptions.txt";

// One patch-slot macro as written.
struct MacroCall {
  size_t offset = 0;  // of the macro's name in the blanked text
  Place place;
  int lastLine = 0;
  std::string key;
  std::vector<std::string> args;  // after the method, as written
};

// One source file: its text, blanked, and its macros.
struct SourceFile {
  std::string name;  // as faults name it
  std::string rel;   // relative to src/, with '/'
  std::string raw;
  std::string text;
  std::vector<MacroCall> macros;
};

// The arguments between the brackets at open and close, split at commas outside brackets.
std::vector<std::string> SplitArguments(std::string_view text, size_t open, size_t close) {
  std::vector<std::string> out;
  int depth = 0;
  size_t from = open + 1;
  for (size_t k = open + 1; k < close; ++k) {
    const char d = text[k];
    if (d == '(' || d == '[' || d == '{') ++depth;
    if (d == ')' || d == ']' || d == '}') --depth;
    if (d == ',' && depth == 0) {
      out.push_back(Trim(text.substr(from, k - from)));
      from = k + 1;
    }
  }
  out.push_back(Trim(text.substr(from, close - from)));
  return out;
}

// Follows PATCH_CLASS through one file in order and adds the key of every macro.
void ScanFile(SourceFile& file, Keys& keys) {
  const std::string& name = file.name;
  file.text = Blank(file.raw);
  const std::string& text = file.text;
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
      MacroCall call{start, place, line, key, {}};
      if (firstEnd != std::string::npos) call.args = SplitArguments(text, firstEnd, close);
      file.macros.push_back(std::move(call));
    } else {
      lineStart = false;
      ++i;
    }
  }
}

// ---- The functions of a file: a small declaration parser over the blanked text. It knows
// namespaces, classes, enums, initialisers, templates and constructor initialiser lists,
// and skips every function body whole, so that lambdas and local classes are not functions.

struct Token {
  std::string_view text;
  size_t offset = 0;
  int line = 0;
};

bool IsWord(std::string_view t) { return !t.empty() && IsWordChar(t[0]) && !IsDigit(t[0]); }

// Words, numbers and punctuation ("::", "->", "...", "&&" as one), leaving out directives.
std::vector<Token> Tokenize(const std::string& text) {
  std::vector<Token> out;
  const size_t n = text.size();
  int line = 1;
  bool lineStart = true;
  for (size_t i = 0; i < n;) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      lineStart = true;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#' && lineStart) {
      for (; i < n && text[i] != '\n'; ++i) {
        if (text[i] == '\\' && i + 1 < n && text[i + 1] == '\n') {
          ++line;
          ++i;
        }
      }
    } else {
      lineStart = false;
      size_t len = 1;
      if (IsWordChar(c)) {
        while (i + len < n && IsWordChar(text[i + len])) ++len;
      } else {
        const std::string_view rest(text.data() + i, std::min<size_t>(3, n - i));
        if (rest.substr(0, 3) == "...")
          len = 3;
        else if (rest.substr(0, 2) == "::" || rest.substr(0, 2) == "->" || rest.substr(0, 2) == "&&")
          len = 2;
      }
      out.push_back({std::string_view(text.data() + i, len), i, line});
      i += len;
    }
  }
  return out;
}

struct Param {
  std::string name;  // empty when the declaration names none
  bool pack = false;
};

struct Function {
  Place place;
  std::string name;                    // "Send", "operator==", "~Send"
  std::vector<std::string> classPath;  // outermost class first; empty for a free function
  std::vector<Param> params;
  size_t bodyOpen = 0;  // token indexes of the body's braces
  size_t bodyClose = 0;
  bool isFriend = false;
  bool isPrivate = false;  // in an anonymous namespace
  // Members a constructor's initialiser list moved or copied a parameter into: member -> parameter.
  std::map<std::string, std::string> initialised;
};

bool IsBuiltinType(std::string_view w) {
  static const std::set<std::string_view> words = {"int",  "char",     "bool",     "float",    "double",
                                                   "long", "short",    "signed",   "unsigned", "void",
                                                   "auto", "char16_t", "char32_t", "wchar_t",  "char8_t"};
  return words.count(w) > 0;
}

class Parser {
 public:
  Parser(const SourceFile& file, const std::vector<Token>& tokens, const std::set<std::string>& namespaces)
      : file_(file), t_(tokens), namespaces_(namespaces) {}

  std::vector<Function> Run() {
    size_t i = 0;
    std::vector<std::string> classes;
    while (i < t_.size()) {
      Scope(i, classes, false, false);
      if (i < t_.size()) ++i;  // a stray closing brace
    }
    return std::move(functions_);
  }

 private:
  bool Is(size_t i, std::string_view s) const { return i < t_.size() && t_[i].text == s; }

  Fault At(size_t i, const std::string& what) const {
    return Fault{file_.name + ":" + std::to_string(i < t_.size() ? t_[i].line : 0) + ": " + what};
  }

  // The index of the bracket closing the one at i ('(', '[' or '{').
  size_t Match(size_t i) const {
    int depth = 0;
    for (size_t k = i; k < t_.size(); ++k) {
      const std::string_view s = t_[k].text;
      if (s == "(" || s == "[" || s == "{") ++depth;
      if (s == ")" || s == "]" || s == "}") --depth;
      if (depth == 0) return k;
    }
    throw At(i, "a bracket is never closed");
  }

  // The '>' closing a template's '<' at i; npos when a ';' or a brace comes first, so it
  // was a comparison after all.
  size_t MatchAngle(size_t i) const {
    int depth = 0;
    for (size_t k = i; k < t_.size(); ++k) {
      const std::string_view s = t_[k].text;
      if (s == "<") ++depth;
      if (s == ">") --depth;
      if (depth == 0) return k;
      if (s == "(" || s == "[") {
        k = Match(k);
      } else if (s == ";" || s == "{" || s == "}") {
        return std::string::npos;
      }
    }
    return std::string::npos;
  }

  // From a '=' of a declaration to its ';', over bracketed initialisers and lambdas.
  size_t SkipInitialiser(size_t i) const {
    for (size_t k = i; k < t_.size(); ++k) {
      const std::string_view s = t_[k].text;
      if (s == "(" || s == "[" || s == "{")
        k = Match(k);
      else if (s == ";" || s == "}")
        return k;
    }
    return t_.size();
  }

  // Declarations up to the '}' closing this scope (left at i) or the end.
  void Scope(size_t& i, std::vector<std::string>& classes, bool isClass, bool isPrivate) {
    while (i < t_.size() && !Is(i, "}")) Declaration(i, classes, isClass, isPrivate);
  }

  void Declaration(size_t& i, std::vector<std::string>& classes, bool isClass, bool isPrivate) {
    if (isClass && (Is(i, "public") || Is(i, "private") || Is(i, "protected")) && Is(i + 1, ":")) {
      i += 2;
      return;
    }
    std::vector<size_t> top;     // the declaration's tokens outside brackets (openings included)
    std::vector<size_t> groups;  // its bracketed groups "(...)" before any initialiser list
    bool initList = false;
    size_t j = i;
    while (j < t_.size()) {
      const std::string_view s = t_[j].text;
      if (s == ";") {
        i = j + 1;
        return;
      }
      if (s == "}") {
        i = j;
        return;
      }
      top.push_back(j);
      if (s == "template" && Is(j + 1, "<")) {
        const size_t close = MatchAngle(j + 1);
        if (close == std::string::npos) throw At(j, "a template's parameters are never closed");
        j = close + 1;
      } else if (s == "operator") {
        std::string name = "operator";
        size_t k = j + 1;
        if (Is(k, "(") && Is(k + 1, ")")) {
          name += "()";
          k += 2;
        }
        for (; k < t_.size() && !Is(k, "("); ++k) {
          if (IsWord(t_[k].text) && IsWordChar(name.back())) name += ' ';
          name += t_[k].text;
        }
        operators_[k] = name;
        j = k;
      } else if (s == "<" && j > i && (IsWord(t_[j - 1].text) || t_[j - 1].text == ">")) {
        const size_t close = MatchAngle(j);
        j = close == std::string::npos ? j + 1 : close + 1;
      } else if (s == "(") {
        if (!initList) groups.push_back(j);
        j = Match(j) + 1;
      } else if (s == "[") {
        j = Match(j) + 1;
      } else if (s == "=" && !initList) {
        j = SkipInitialiser(j);
      } else if (s == ":" && !initList && !groups.empty() && ClassKey(top) == std::string::npos) {
        initList = true;
        ++j;
      } else if (s == "{") {
        if (initList) {
          const std::string_view before = t_[j - 1].text;
          if (IsWord(before) || before == ">") {
            j = Match(j) + 1;  // a member's braced initialiser
            continue;
          }
          Define(groups, top, j, classes, isPrivate);
          i = Match(j) + 1;
          return;
        }
        if (Contains(top, "namespace") || (top.size() == 2 && Is(top[0], "extern"))) {
          std::vector<std::string> none;
          size_t k = j + 1;
          const bool anonymous = Is(j - 1, "namespace");
          Scope(k, none, false, isPrivate || anonymous);
          i = k + 1;
          return;
        }
        if (Contains(top, "enum")) {
          j = Match(j) + 1;
          continue;
        }
        const size_t key = ClassKey(top);
        if (key != std::string::npos) {
          std::string name;
          for (size_t k = key + 1; k < top.size() - 1; ++k) {
            const std::string_view w = t_[top[k]].text;
            if (w == ":") break;
            if (IsWord(w) && w != "final" && w != "alignas") name = std::string(w);
          }
          classes.push_back(name.empty() ? "" : name);
          size_t k = j + 1;
          Scope(k, classes, true, isPrivate);
          classes.pop_back();
          j = k + 1;  // on to the declaration's ';'
          top.clear();
          groups.clear();
          continue;
        }
        if (IsFunctionHead(groups, top, j)) {
          Define(groups, top, j, classes, isPrivate);
          i = Match(j) + 1;
          return;
        }
        j = Match(j) + 1;  // a braced initialiser
      } else {
        ++j;
      }
    }
    i = j;
  }

  bool Contains(const std::vector<size_t>& top, std::string_view word) const {
    return std::any_of(top.begin(), top.end(), [&](size_t k) { return t_[k].text == word; });
  }

  // The last "class", "struct" or "union" with no parameter list after it, or npos.
  size_t ClassKey(const std::vector<size_t>& top) const {
    for (size_t k = top.size(); k-- > 0;) {
      const std::string_view w = t_[top[k]].text;
      if (w == "(") return std::string::npos;
      if (w == "class" || w == "struct" || w == "union") return k;
    }
    return std::string::npos;
  }

  // The group holding the parameters: the last one after a name, not a decltype's or noexcept's.
  size_t ParameterGroup(const std::vector<size_t>& groups) const {
    static const std::set<std::string_view> notNames = {"decltype", "noexcept", "alignas",      "requires",
                                                        "sizeof",   "throw",    "__attribute__"};
    for (size_t g = groups.size(); g-- > 0;) {
      if (operators_.count(groups[g])) return groups[g];
      if (groups[g] == 0) continue;
      const std::string_view before = t_[groups[g] - 1].text;
      if (notNames.count(before)) continue;
      if (IsWord(before) || before == ">") return groups[g];
    }
    return std::string::npos;
  }

  // Whether the '{' at brace ends a function's head: a parameter list followed only by
  // qualifiers or a trailing return type.
  bool IsFunctionHead(const std::vector<size_t>& groups, const std::vector<size_t>& top, size_t brace) const {
    const size_t group = ParameterGroup(groups);
    if (group == std::string::npos) return false;
    static const std::set<std::string_view> trailers = {"const", "volatile", "noexcept", "override", "final",
                                                        "&",     "&&",       "mutable",  "try",      "("};
    const size_t close = Match(group);
    for (size_t k : top) {
      if (k <= close || k >= brace) continue;
      const std::string_view w = t_[k].text;
      if (w == "->" || w == "requires") return true;
      if (!trailers.count(w)) return false;
    }
    return true;
  }

  void Define(const std::vector<size_t>& groups, const std::vector<size_t>& top, size_t brace,
              const std::vector<std::string>& classes, bool isPrivate) {
    const size_t group = ParameterGroup(groups);
    if (group == std::string::npos) throw At(brace, "a function body with no parameter list before it");
    Function f;
    f.bodyOpen = brace;
    f.bodyClose = Match(brace);
    f.isFriend = Contains(top, "friend");
    f.isPrivate = isPrivate;
    f.classPath = classes;
    size_t p = group - 1;
    if (auto op = operators_.find(group); op != operators_.end()) {
      f.name = op->second;
      while (p > 0 && !Is(p, "operator")) --p;
    } else {
      if (Is(p, ">")) {  // a specialisation's arguments
        int depth = 0;
        for (; p > 0; --p) {
          if (Is(p, ">")) ++depth;
          if (Is(p, "<") && --depth == 0) break;
        }
        --p;
      }
      f.name = std::string(t_[p].text);
      if (p > 0 && Is(p - 1, "~")) {
        f.name = "~" + f.name;
        --p;
      }
    }
    f.place = Place{file_.name, t_[p].line};
    // Qualifiers naming classes, not namespaces.
    std::vector<std::string> qualifiers;
    while (p >= 2 && Is(p - 1, "::")) {
      p -= 2;
      if (Is(p, ">")) {
        int depth = 0;
        for (; p > 0; --p) {
          if (Is(p, ">")) ++depth;
          if (Is(p, "<") && --depth == 0) break;
        }
        --p;
      }
      if (!IsWord(t_[p].text)) break;
      qualifiers.insert(qualifiers.begin(), std::string(t_[p].text));
    }
    for (const std::string& q : qualifiers) {
      if (!namespaces_.count(q)) f.classPath.push_back(q);
    }
    f.params = Parameters(group);
    // "member_(std::move(param))" or "member_{param}": the slot passes the member instead.
    bool inList = false;
    for (size_t k = Match(group) + 1; k < brace; ++k) {
      if (Is(k, ":")) inList = true;
      if (!inList || !IsWord(t_[k].text) || !(Is(k + 1, "(") || Is(k + 1, "{"))) continue;
      const size_t close = Match(k + 1);
      std::vector<std::string_view> inner;
      for (size_t m = k + 2; m < close; ++m) inner.push_back(t_[m].text);
      if (inner.size() == 6 && inner[0] == "std" && inner[1] == "::" && inner[2] == "move") inner = {inner[4]};
      if (inner.size() == 1 && IsWord(inner[0])) f.initialised[std::string(t_[k].text)] = std::string(inner[0]);
      k = close;
    }
    functions_.push_back(std::move(f));
  }

  std::vector<Param> Parameters(size_t open) const {
    const size_t close = Match(open);
    std::vector<Param> out;
    std::vector<std::vector<size_t>> parts(1);
    int depth = 0;
    for (size_t k = open + 1; k < close; ++k) {
      const std::string_view s = t_[k].text;
      if (s == "(" || s == "[" || s == "{" || s == "<") ++depth;
      if (s == ")" || s == "]" || s == "}" || s == ">") --depth;
      if (s == "," && depth == 0) {
        parts.emplace_back();
      } else {
        parts.back().push_back(k);
      }
    }
    if (parts.size() == 1 && (parts[0].empty() || (parts[0].size() == 1 && Is(parts[0][0], "void")))) return out;
    for (std::vector<size_t>& part : parts) {
      // The default value is no part of the declarator.
      depth = 0;
      for (size_t k = 0; k < part.size(); ++k) {
        const std::string_view s = t_[part[k]].text;
        if (s == "(" || s == "[" || s == "{" || s == "<") ++depth;
        if (s == ")" || s == "]" || s == "}" || s == ">") --depth;
        if (s == "=" && depth == 0) {
          part.resize(k);
          break;
        }
      }
      Param param;
      param.pack = std::any_of(part.begin(), part.end(), [&](size_t k) { return Is(k, "..."); });
      // A pointer to a function or member function: "void (*name)(int)", "void (C::*name)()".
      int angles = 0;
      for (size_t k = 0; k + 2 < part.size(); ++k) {
        if (Is(part[k], "<")) ++angles;
        if (Is(part[k], ">")) --angles;
        if (angles > 0 || !Is(part[k], "(")) continue;
        size_t m = k + 1;
        while (m < part.size() && !Is(part[m], ")")) ++m;
        if (m < part.size() && m >= k + 3 && IsWord(t_[part[m - 1]].text) &&
            (Is(part[m - 2], "*") || Is(part[m - 2], "&") || Is(part[m - 2], "&&"))) {
          param.name = std::string(t_[part[m - 1]].text);
        }
        break;
      }
      if (param.name.empty()) {
        while (!part.empty() && Is(part.back(), "]")) {  // an array's bounds
          while (!part.empty() && !Is(part.back(), "[")) part.pop_back();
          if (!part.empty()) part.pop_back();
        }
        size_t words = 0;
        for (size_t k : part) {
          const std::string_view w = t_[k].text;
          if (w != "const" && w != "volatile" && w != "typename" && w != "struct" && w != "class") ++words;
        }
        if (!part.empty() && words >= 2) {
          const std::string_view last = t_[part.back()].text;
          const bool qualified = part.size() >= 2 && Is(part[part.size() - 2], "::");
          if (IsWord(last) && !IsBuiltinType(last) && !qualified) param.name = std::string(last);
        }
      }
      out.push_back(std::move(param));
    }
    return out;
  }

  const SourceFile& file_;
  const std::vector<Token>& t_;
  const std::set<std::string>& namespaces_;
  std::map<size_t, std::string> operators_;  // the group an operator's name precedes -> "operator=="
  std::vector<Function> functions_;
};

// ---- The stricter check: every function of our own classes starts with a slot that
// passes every argument, unless it is exempted or marked.

std::string Join(const std::vector<std::string>& parts, const std::string& by) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : by) + p;
  return out;
}

// "// patch: not passed a, b (why)" on a macro's lines or the line before them.
struct Marker {
  std::set<std::string> names;
  std::string reason;
  bool found = false;
};

Marker FindMarker(const SourceFile& file, const MacroCall& call) {
  static constexpr std::string_view TAG = "// patch: not passed ";
  Marker marker;
  std::istringstream lines(file.raw);
  std::string text;
  for (int line = 1; std::getline(lines, text) && line <= call.lastLine; ++line) {
    if (line < call.place.line - 1) continue;
    const size_t at = text.find(TAG);
    if (at == std::string::npos) continue;
    marker.found = true;
    const std::string rest = text.substr(at + TAG.size());
    const size_t open = rest.find('(');
    const size_t close = rest.rfind(')');
    std::string names = rest.substr(0, open);
    std::replace(names.begin(), names.end(), ',', ' ');
    std::istringstream words(names);
    for (std::string w; words >> w;) marker.names.insert(w);
    if (open != std::string::npos && close != std::string::npos && close > open) {
      marker.reason = Trim(rest.substr(open + 1, close - open - 1));
    }
  }
  return marker;
}

// The words an expression names.
std::set<std::string> WordsOf(const std::vector<std::string>& args) {
  std::set<std::string> out;
  for (const std::string& a : args) {
    for (size_t k = 0; k < a.size();) {
      if (IsWordChar(a[k])) {
        const size_t start = k;
        while (k < a.size() && IsWordChar(a[k])) ++k;
        out.insert(a.substr(start, k - start));
      } else {
        ++k;
      }
    }
  }
  return out;
}

// The exemption list: "why: reason" lines, each followed by the entries it explains,
// "Class.Method" or "Class.*" (nested classes dotted: "Outer.Inner.*").
struct Exemption {
  std::string entry;
  std::string reason;
  int line = 0;
  bool used = false;
};

std::vector<Exemption> ReadExemptions(const fs::path& path) {
  std::vector<Exemption> out;
  std::error_code ec;
  if (!fs::exists(path, ec)) return out;
  std::ifstream in(path);
  if (!in) throw Fault{"cannot read " + path.string()};
  std::string reason;
  int line = 0;
  for (std::string text; std::getline(in, text);) {
    ++line;
    text = Trim(text);
    if (text.empty() || text[0] == '#') continue;
    if (text.rfind("why:", 0) == 0) {
      reason = Trim(text.substr(4));
      if (reason.empty()) throw Fault{path.string() + ":" + std::to_string(line) + ": a why: with no reason"};
      continue;
    }
    if (reason.empty()) throw Fault{path.string() + ":" + std::to_string(line) + ": " + text + " has no why: above it"};
    const size_t dot = text.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) {
      throw Fault{path.string() + ":" + std::to_string(line) + ": " + text + " is not Class.Method or Class.*"};
    }
    out.push_back({text, reason, line, false});
  }
  return out;
}

// The slot of each function, its arguments, and the functions that need none. Slots found
// are taken out of macroAt.
void CheckSlots(const SourceFile& file, const std::vector<Token>& tokens, const std::vector<Function>& functions,
                std::vector<Exemption>& exemptions, std::map<size_t, const MacroCall*>& macroAt,
                std::vector<std::string>& faults) {
  for (const Function& f : functions) {
    // The slot opens the body, after the template's arguments if any.
    size_t k = f.bodyOpen + 1;
    if (k < f.bodyClose && tokens[k].text == "PATCH_TEMPLATE") {
      while (k < f.bodyClose && tokens[k].text != ";") ++k;
      ++k;
    }
    const MacroCall* slot = nullptr;
    if (k < f.bodyClose) {
      auto it = macroAt.find(tokens[k].offset);
      if (it != macroAt.end()) {
        slot = it->second;
        macroAt.erase(it);
      }
    }
    const bool member = !f.classPath.empty() && std::none_of(f.classPath.begin(), f.classPath.end(),
                                                             [](const std::string& c) { return c.empty(); });
    const std::string cls = Join(f.classPath, ".");
    const std::string qualified = cls + "." + f.name;
    if (!slot) {
      // Destructors cannot be skipped, and free functions and friends are nobody's operations.
      // An empty constructor has only initialisers, which run before any slot could.
      const bool emptyConstructor = member && f.name == f.classPath.back() && f.bodyClose == f.bodyOpen + 1;
      if (!member || f.isFriend || f.isPrivate || f.name[0] == '~' || emptyConstructor) continue;
      auto exempt = std::find_if(exemptions.begin(), exemptions.end(), [&](const Exemption& e) {
        return e.entry == qualified || e.entry == "*." + f.name ||
               (e.entry.back() == '*' && (cls + ".").rfind(e.entry.substr(0, e.entry.size() - 1), 0) == 0);
      });
      if (exempt != exemptions.end()) {
        exempt->used = true;
        continue;
      }
      faults.push_back(f.place.Text() + ": " + qualified +
                       " has no patch slot: start it with a PATCHABLE macro or list it in " + EXEMPTIONS_NAME);
      continue;
    }
    std::set<std::string> passed = WordsOf(slot->args);
    for (const auto& [field, param] : f.initialised) {
      if (passed.count(field)) passed.insert(param);
    }
    std::vector<std::string> missing;
    for (size_t p = 0; p < f.params.size(); ++p) {
      const Param& param = f.params[p];
      if (param.name.empty()) {
        faults.push_back(slot->place.Text() + ": " + slot->key + ": parameter " + std::to_string(p + 1) + " of " +
                         qualified + " has no name, so its slot cannot pass it");
      } else if (!passed.count(param.name)) {
        missing.push_back(param.name);
      }
    }
    const Marker marker = FindMarker(file, *slot);
    const std::set<std::string> missingSet(missing.begin(), missing.end());
    if (marker.found) {
      if (marker.reason.empty()) {
        faults.push_back(slot->place.Text() + ": " + slot->key + ": the not-passed mark gives no reason in brackets");
      }
      if (marker.names != missingSet) {
        std::vector<std::string> named(marker.names.begin(), marker.names.end());
        faults.push_back(slot->place.Text() + ": " + slot->key +
                         ": marked not passed: " + (named.empty() ? "nothing" : Join(named, ", ")) +
                         "; not passed: " + (missing.empty() ? "nothing" : Join(missing, ", ")));
      }
    } else if (!missing.empty()) {
      faults.push_back(slot->place.Text() + ": " + slot->key + " does not pass " + Join(missing, ", ") +
                       ": pass it or mark the line // patch: not passed " + Join(missing, ", ") + " (why)");
    }
  }
}

// Faults, one line each, for the functions of one file.
void CheckFunctions(const SourceFile& file, const std::vector<Token>& tokens, const std::vector<Function>& functions,
                    std::vector<Exemption>& exemptions, std::vector<std::string>& faults) {
  std::map<size_t, const MacroCall*> macroAt;
  for (const MacroCall& m : file.macros) macroAt[m.offset] = &m;
  CheckSlots(file, tokens, functions, exemptions, macroAt, faults);
  // What is left opens no function's body: inside a lambda, or after other statements.
  for (const auto& [offset, m] : macroAt) {
    faults.push_back(m->place.Text() + ": " + m->key + " is not the first statement of a function");
  }
}

// Every .h and .cpp under src in name order, leaving out the engine and the macros' own header.
std::vector<SourceFile> ReadFolder(const fs::path& src, std::set<std::string>& namespaces) {
  std::error_code ec;
  if (!fs::is_directory(src, ec)) throw Fault{"cannot read folder " + src.string()};
  std::vector<std::pair<fs::path, bool>> files;  // path, scanned
  try {
    for (auto it = fs::recursive_directory_iterator(src); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path ext = it->path().extension();
      if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      const std::string rel = it->path().lexically_relative(src).generic_string();
      const bool engine = rel.rfind("engine/", 0) == 0;
      files.emplace_back(it->path(), !engine && it->path().filename() != "patch_slot.h");
    }
  } catch (const fs::filesystem_error& e) {
    throw Fault{"cannot read folder " + src.string() + ": " + e.code().message()};
  }
  std::sort(files.begin(), files.end());
  std::vector<SourceFile> out;
  for (const auto& [path, scanned] : files) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    if (!in) throw Fault{"cannot read " + path.string()};
    // Names declared as namespaces anywhere, engine included, so that "engine::X::F" is
    // known as a member of X.
    const std::string text = Blank(content.str());
    for (size_t at = text.find("namespace"); at != std::string::npos; at = text.find("namespace", at + 9)) {
      if (at > 0 && IsWordChar(text[at - 1])) continue;
      size_t k = at + 9;
      if (k < text.size() && IsWordChar(text[k])) continue;
      while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
      std::string name;
      for (; k < text.size() && (IsWordChar(text[k]) || text[k] == ':'); ++k) {
        if (text[k] == ':') {
          if (!name.empty()) namespaces.insert(name);
          name.clear();
        } else {
          name += text[k];
        }
      }
      if (!name.empty()) namespaces.insert(name);
    }
    if (!scanned) continue;
    SourceFile file;
    file.name = path.string();
    file.rel = path.lexically_relative(src).generic_string();
    file.raw = content.str();
    out.push_back(std::move(file));
  }
  return out;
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

// The folders of layers.txt, one library each.
std::vector<std::string> ReadLayers(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw Fault{"cannot read " + path};
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string folder;
    if (words >> folder && folder[0] != '#') out.push_back(folder);
  }
  return out;
}

// The library folder a file of src/ belongs to: the longest folder of layers.txt holding it.
std::optional<std::string> LibraryOf(const std::string& rel, const std::vector<std::string>& libraries) {
  std::optional<std::string> best;
  for (const std::string& lib : libraries) {
    if (rel.rfind(lib + "/", 0) == 0 && (!best || lib.size() > best->size())) best = lib;
  }
  return best;
}

int Usage(const std::string& problem) {
  std::cerr << kTool << ": " << problem << " (usage: " << kTool << " [--src DIR] [--check LAYERS | --write LAYERS])\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> src;
  std::optional<std::string> check, write;
  for (int a = 1; a < argc; ++a) {
    const std::string option = argv[a];
    if (option != "--src" && option != "--check" && option != "--write") return Usage("unknown argument " + option);
    if (a + 1 >= argc) return Usage(option + " needs a value");
    const std::string value = argv[++a];
    std::optional<std::string>& target = option == "--src" ? src : option == "--check" ? check : write;
    if (target) return Usage(option + " given twice");
    target = value;
  }
  if (check && write) return Usage("--check and --write exclude each other");
  const std::optional<std::string> layers = check ? check : write;
  if (!src) src = layers ? (fs::path(*layers).parent_path() / "src").string() : std::string(QEMO_SOURCE_DIR "/src");

  try {
    std::set<std::string> namespaces;
    std::vector<SourceFile> files = ReadFolder(*src, namespaces);
    Keys keys;
    for (SourceFile& file : files) ScanFile(file, keys);
    if (!layers) {
      for (const auto& [key, place] : keys) std::cout << key << "\n";
      return 0;
    }

    // Each library's keys, by the file each key stands in.
    const std::vector<std::string> libraries = ReadLayers(*layers);
    std::map<std::string, std::string> libraryOfFile;
    for (const SourceFile& file : files) {
      const std::optional<std::string> lib = LibraryOf(file.rel, libraries);
      if (!lib) throw Fault{file.name + " is in no library of " + *layers};
      libraryOfFile[file.name] = *lib;
    }
    std::map<std::string, std::set<std::string>> expected;
    for (const std::string& lib : libraries) {
      if (lib.rfind("engine", 0) != 0) expected[lib];
    }
    for (const auto& [key, place] : keys) expected[libraryOfFile[place.file]].insert(key);
    const fs::path srcPath(*src);
    // Lists in folders that are no library (left behind by a move) are stray.
    std::vector<fs::path> strays;
    for (auto it = fs::recursive_directory_iterator(srcPath); it != fs::recursive_directory_iterator(); ++it) {
      if (it->path().filename() != LIST_NAME) continue;
      const std::string folder = it->path().parent_path().lexically_relative(srcPath).generic_string();
      if (!expected.count(folder)) strays.push_back(it->path());
    }
    std::sort(strays.begin(), strays.end());

    if (write) {
      for (const auto& [lib, libKeys] : expected) {
        const fs::path list = srcPath / lib / LIST_NAME;
        if (libKeys.empty()) {
          fs::remove(list);
          continue;
        }
        std::ofstream out(list, std::ios::binary | std::ios::trunc);
        out << "# Patch-slot keys of src/" << lib << "/; regenerate with build/default/tools/" << kTool
            << " --write layers.txt\n";
        for (const std::string& key : libKeys) out << key << "\n";
        out.close();
        if (!out) throw Fault{"cannot write " + list.string()};
      }
      for (const fs::path& stray : strays) fs::remove(stray);
      return 0;
    }

    bool differs = false;
    std::vector<std::pair<fs::path, std::set<std::string>>> lists;  // the list and the keys it should hold
    for (const auto& [lib, libKeys] : expected) lists.emplace_back(srcPath / lib / LIST_NAME, libKeys);
    for (const fs::path& stray : strays) lists.emplace_back(stray, std::set<std::string>());
    for (const auto& [list, libKeys] : lists) {
      std::error_code ec;
      const std::set<std::string> listed = fs::exists(list, ec) ? ReadList(list.string()) : std::set<std::string>();
      std::ostringstream diff;
      for (const std::string& key : libKeys) {
        if (!listed.count(key)) diff << "+ " << key << "\n";
      }
      for (const std::string& key : listed) {
        if (!libKeys.count(key)) diff << "- " << key << "\n";
      }
      if (diff.str().empty()) continue;
      differs = true;
      std::cout << diff.str();
      std::cerr << kTool << ": " << list.string()
                << " differs from the code (+ only in the code, - only in the list)\n";
    }

    std::vector<Exemption> exemptions = ReadExemptions(srcPath / EXEMPTIONS_NAME);
    std::vector<std::string> faults;
    for (const SourceFile& file : files) {
      const std::vector<Token> tokens = Tokenize(file.text);
      const std::vector<Function> functions = Parser(file, tokens, namespaces).Run();
      CheckFunctions(file, tokens, functions, exemptions, faults);
    }
    for (const Exemption& e : exemptions) {
      if (!e.used) {
        faults.push_back((srcPath / EXEMPTIONS_NAME).string() + ":" + std::to_string(e.line) + ": " + e.entry +
                         " exempts no function");
      }
    }
    for (const std::string& f : faults) std::cerr << f << "\n";
    return differs || !faults.empty() ? 1 : 0;
  } catch (const Fault& f) {
    std::cerr << kTool << ": " << f.message << "\n";
    return 1;
  }
}
