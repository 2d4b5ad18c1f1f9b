/*
 * Turns the command line into an AppOptions, writes the usage text, and tests that a folder can be
 * written to. ParseAppOptions walks the arguments once from left to right, hands values to small
 * parsers that return nullopt for text they cannot take whole, and stops at the first error with a
 * one-line message. Rules that tie two options together are checked after the walk, so their order
 * on the command line does not matter. Taps, typing, holds and drags share one list, which keeps
 * them in the order given. Problems with input are reported as text in the result, not thrown to
 * the caller.
 */
#include "app/app_options.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>
#include <utility>

#include "core/data_util.h"

namespace qemo::app {

namespace {

namespace fs = std::filesystem;
using engine::RuntimePlatform;


// Shared by the unknown-platform error and the usage text, so both follow kPlatforms when it
// changes.
std::string PlatformNames() {
  std::string names;
  for (RuntimePlatform platform : engine::Application::kPlatforms) {
    if (!names.empty()) names += ", ";
    names += engine::Application::PlatformName(platform);
  }
  return names;
}

// A finite number above 0, the whole text.
std::optional<double> PositiveSeconds(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end test is what refuses "10s".
  // It also accepts "inf" and "nan", and a NaN would pass the value <= 0 test, hence isfinite.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0) {
    return std::nullopt;
  }
  return value;
}

// Whole numbers only: for "1.5" parsing stops at the '.', short of the end, and is refused. So are
// "0", "-5" and a number too large for int64_t.
std::optional<int64_t> PositiveCount(std::string_view text) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

// The comma-separated paths; none when one of them is empty.
std::optional<std::vector<std::string>> PathList(std::string_view text) {
  std::vector<std::string> paths;
  // Leaves only through the returns. For "user,resource.enables" the comma is at 4, so the second
  // path starts at 5. For "a," the next start equals the text's length, which substr allows; the
  // piece is empty and the list is refused.
  for (size_t start = 0;;) {
    const size_t comma = text.find(',', start);
    const std::string_view path = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    if (path.empty()) return std::nullopt;
    paths.emplace_back(path);
    if (comma == std::string_view::npos) return paths;
    start = comma + 1;
  }
}

// Shared by the --voice-fail error and the usage text, both built from CALL_NAMES.
std::string VoiceCallNames() {
  std::string names;
  for (const auto& [call, name] : LocalVoiceSdk::CALL_NAMES) names += (names.empty() ? "" : ", ") + std::string(name);
  return names;
}

// A finite number (of either sign), the whole text.
std::optional<double> FiniteNumber(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Zero and negative values pass, unlike in PositiveSeconds; callers that need a range test it
  // themselves, as HoldStep does for the seconds.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// OBJECT:SECONDS[:UP], the numbers read from the right, so that an object's name may hold
// a ':'.
std::optional<InputStep> HoldStep(std::string_view text) {
  const size_t last = text.rfind(':');
  if (last == std::string_view::npos) return std::nullopt;
  const std::optional<double> lastNumber = FiniteNumber(text.substr(last + 1));
  if (!lastNumber) return std::nullopt;
  // Until a second number turns up, the last one is taken as the seconds, with no drag: "Button:2"
  // is a hold of 2 seconds.
  InputStep::Hold hold{*lastNumber, 0};
  std::string_view object = text.substr(0, last);
  if (const size_t before = object.rfind(':'); before != std::string_view::npos) {
    // "Button:2:50" becomes 2 seconds and 50 up. In "Menu:Play:2" the middle part is no number, so
    // the object stays "Menu:Play". An object named "Item:3" needs the drag written out,
    // "Item:3:2:0", since "Item:3:2" reads as Item held for 3 seconds.
    if (const std::optional<double> seconds = FiniteNumber(object.substr(before + 1))) {
      hold = {*seconds, *lastNumber};
      object = object.substr(0, before);
    }
  }
  // Tested after the numbers are split off, so ":2" fails for its empty name. Zero seconds are
  // allowed, and the drag may be negative.
  if (object.empty() || hold.seconds < 0) return std::nullopt;
  return InputStep{std::string(object), std::nullopt, hold, std::nullopt};
}

// OBJECT:DX,DY, the numbers after the last ':', so that an object's name may hold a ':'.
std::optional<InputStep> DragStep(std::string_view text) {
  const size_t last = text.rfind(':');
  // A ':' at position 0 would leave the object without a name.
  if (last == std::string_view::npos || last == 0) return std::nullopt;
  const std::string_view numbers = text.substr(last + 1);
  const size_t comma = numbers.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<double> dx = FiniteNumber(numbers.substr(0, comma));
  // Takes all that follows the first comma, so "Tile:10,-5" gives 10 and -5, while "Tile:1,2,3"
  // fails on "2,3".
  const std::optional<double> dy = FiniteNumber(numbers.substr(comma + 1));
  if (!dx || !dy) return std::nullopt;
  InputStep step{std::string(text.substr(0, last)), std::nullopt, std::nullopt, std::nullopt};
  step.drag = InputStep::Drag{*dx, *dy};
  return step;
}

// Accepts negative numbers and zero, as a share code such as -2 needs. A leading '+', spaces and
// values outside int32_t are refused.
std::optional<int32_t> WholeNumber(std::string_view text) {
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// On an error the options read up to that point stay in the result, so a caller must look at the
// error before using them.
ParsedOptions ParseAppOptions(const std::vector<std::string>& arguments) {
  ParsedOptions parsed;
  AppOptions& options = parsed.options;
  // Holds the names met so far, both to refuse repeats and to tell later whether an option was
  // given when its field has a default.
  std::set<std::string> seen;
  // Captures parsed by reference but returns a copy of it, so each "return fail(...)" ends the
  // parse with the message filled in.
  auto fail = [&parsed](std::string error) {
    parsed.error = std::move(error);
    return parsed;
  };
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    // Does not end the parse: a bad argument after it is still an error. It is not recorded in the
    // seen names, so repeating it is harmless.
    if (name == "--help") {
      options.help = true;
      continue;
    }
    if (name == "--console") {
#ifdef QEMO_RELEASE
      return fail("--console is not in a release build");
#endif
      if (!seen.insert(name).second) return fail(name + " is given twice");
      options.console = true;
      continue;
    }
    if (name == "--play") {
      if (!seen.insert(name).second) return fail(name + " is given twice");
      options.play = true;
      continue;
    }
    // Handled ahead of the options in kWithValue and absent from that set, so it makes its own
    // checks for a repeat and for a missing value.
    if (name == "--ads") {
      if (!seen.insert(name).second) return fail(name + " is given twice");
      if (i + 1 >= arguments.size()) return fail(name + " needs a value");
      const std::string& value = arguments[++i];
      options.ads = LocalAdsSdk::AvailabilityByName(value);
      if (!options.ads) return fail("--ads needs none, fail, skip or finish, not '" + value + "'");
      continue;
    }
    if (!name.starts_with("--")) return fail("unexpected argument '" + name + "'");
    // An option with a value needs both an entry here and a branch below. Without the entry it is
    // unknown; without the branch its value would be consumed and dropped.
    static const std::set<std::string> kWithValue = {"--gate",   "--data",       "--cache",      "--platform", "--seconds",
                                                     "--frames", "--dump-every", "--dump-paths", "--tap",      "--replay",
                                                     "--target", "--speed",  "--play-seed", "--device-id", "--location",
                                                     "--share-code", "--type", "--hold", "--voice-fail", "--pay",
                                                     "--patch-key", "--drag"};
    if (!kWithValue.contains(name)) return fail("unknown option '" + name + "'");
    // Taps and typing come one after another, so those options may be given again.
    if (!seen.insert(name).second && name != "--tap" && name != "--type" && name != "--hold" &&
        name != "--drag") {
      return fail(name + " is given twice");
    }
    if (i + 1 >= arguments.size()) return fail(name + " needs a value");
    // Moves past the value, which is taken as it stands and may begin with '-', as in
    // "--share-code -2".
    const std::string& value = arguments[++i];

    if (name == "--gate") {
      if (!DataUtil::IsUrl(value)) return fail("--gate needs an http:// or https:// address, not '" + value + "'");
      options.gate = value;
    } else if (name == "--data" || name == "--cache") {
      // An empty string in these fields stands for the engine's default folder, so it cannot be
      // passed on as a folder that was given.
      if (value.empty()) return fail(name + " needs a folder");
      (name == "--data" ? options.data : options.cache) = value;
    } else if (name == "--platform") {
      options.platform = engine::Application::PlatformByName(value);
      if (!options.platform) return fail("unknown platform '" + value + "' (known: " + PlatformNames() + ")");
    } else if (name == "--seconds") {
      // Goes through a local because the field is a plain double with a default, not an optional.
      std::optional<double> seconds = PositiveSeconds(value);
      if (!seconds) return fail("--seconds needs a number of seconds above 0, not '" + value + "'");
      options.seconds = *seconds;
    } else if (name == "--frames") {
      options.frames = PositiveCount(value);
      if (!options.frames) return fail("--frames needs a whole number above 0, not '" + value + "'");
    } else if (name == "--dump-every") {
      options.dumpEvery = PositiveSeconds(value);
      if (!options.dumpEvery) return fail("--dump-every needs a number of seconds above 0, not '" + value + "'");
    } else if (name == "--dump-paths") {
      std::optional<std::vector<std::string>> paths = PathList(value);
      if (!paths) return fail("--dump-paths needs store paths separated by commas, not '" + value + "'");
      options.dumpPaths = std::move(*paths);
    } else if (name == "--tap") {
      if (value.empty()) return fail("--tap needs the name or path of a scene object");
      // The whole value is the object's name, so a ':' or '=' in it has no special meaning here.
      // The three empty fields mark the step as a tap.
      options.inputs.push_back({value, std::nullopt, std::nullopt, std::nullopt});
    } else if (name == "--type") {
      // The object's name ends at the first '='; the text may hold any, or be empty.
      const size_t equals = value.find('=');
      if (equals == std::string::npos || equals == 0) {
        return fail("--type needs OBJECT=TEXT, the name or path of an input field and its text, not '" + value + "'");
      }
      // "Field=a=b" types "a=b". "Field=" stores an empty string, which is still a typing step,
      // unlike the nullopt of the other kinds.
      options.inputs.push_back({value.substr(0, equals), value.substr(equals + 1), std::nullopt, std::nullopt});
    } else if (name == "--hold") {
      std::optional<InputStep> hold = HoldStep(value);
      if (!hold) {
        return fail("--hold needs OBJECT:SECONDS[:UP] (seconds from 0, an upward drag in units), not '" + value + "'");
      }
      // Appended to the same list as taps, typing and drags, since each step waits for the one
      // before it.
      options.inputs.push_back(std::move(*hold));
    } else if (name == "--drag") {
      std::optional<InputStep> drag = DragStep(value);
      if (!drag) return fail("--drag needs OBJECT:DX,DY (a drag by DX, DY units), not '" + value + "'");
      options.inputs.push_back(std::move(*drag));
    } else if (name == "--voice-fail") {
      // Borrows the path splitter for its comma rules, so "C,,D" is refused before the names are
      // looked up.
      const std::optional<std::vector<std::string>> names = PathList(value);
      if (!names) return fail("--voice-fail needs call names separated by commas, not '" + value + "'");
      for (const std::string& call : *names) {
        const std::optional<LocalVoiceSdk::Call> failing = LocalVoiceSdk::CallByName(call);
        if (!failing) return fail("--voice-fail: unknown call '" + call + "' (known: " + VoiceCallNames() + ")");
        options.voiceFailures.push_back(*failing);
      }
    } else if (name == "--replay") {
      // Only an empty name is refused here; the file is not opened during parsing.
      if (value.empty()) return fail("--replay needs a file");
      options.replay = value;
    } else if (name == "--speed") {
      std::optional<double> speed = PositiveSeconds(value);
      if (!speed) return fail("--speed needs a number above 0, not '" + value + "'");
      options.speed = *speed;
    } else if (name == "--play-seed") {
      uint32_t seed = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
      // Parsing into uint32_t sets the range: 4294967296 is out of range, and "-1" fails because
      // from_chars takes a minus sign only for signed types.
      if (ec != std::errc() || end != value.data() + value.size()) {
        return fail("--play-seed needs a whole number from 0 to 4294967295, not '" + value + "'");
      }
      options.playSeed = seed;
    } else if (name == "--device-id") {
      if (!DataUtil::IsPlainIdentifier(value)) return fail("--device-id needs letters, digits or '_', not '" + value + "'");
      options.deviceId = value;
    } else if (name == "--location") {
      try {
        options.location = ParseJsonObject(value);
      } catch (const std::exception& e) {
        // Adds the parser's own message after the example, so the user sees what was wrong with
        // the JSON.
        return fail(std::string("--location needs a JSON object, such as {\"latitude\":31.2,\"longitude\":121.5}: ") +
                    e.what());
      }
    } else if (name == "--share-code") {
      options.shareCode = WholeNumber(value);
      if (!options.shareCode) return fail("--share-code needs a whole number (0 shared, -2 cancelled), not '" + value + "'");
    } else if (name == "--patch-key") {
#ifdef QEMO_RELEASE
      return fail("--patch-key is not in a release build: it takes the publisher's built-in key");
#endif
      // An Ed25519 public key is 32 bytes, hence 64 hex digits. The cast matters because isxdigit
      // is undefined for a negative char. Only the form is checked, not whether the key is valid.
      if (value.size() != 64 || !std::all_of(value.begin(), value.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
        return fail("--patch-key needs an Ed25519 public key, 64 hex digits, not '" + value + "'");
      }
      options.patchKey = value;
    } else if (name == "--pay") {
      // An empty optional means an unknown name, which is different from the accepted value
      // "none".
      const std::optional<DesktopPay> pay = DesktopHost::PayByName(value);
      if (!pay) return fail("--pay needs approve, cancel, fail or none, not '" + value + "'");
      options.pay = *pay;
    } else if (name == "--target") {
      options.target = WholeNumber(value);
      if (!options.target) return fail("--target needs a player's uid, a whole number, not '" + value + "'");
    }
  }
  // These checks wait for the end of the loop, so "--target 7 --replay FILE" is accepted although
  // the target comes first.
  if (options.target && !options.replay) return fail("--target goes with --replay");
  if (options.play && options.replay) return fail("--play and --replay exclude each other");
  // Tests whether a seed was given, not its value, so a seed of 0 counts too.
  if (options.playSeed && !options.play) return fail("--play-seed goes with --play");
  // Asks the seen names because options.seconds holds 10 even when --seconds was not given.
  if (seen.contains("--seconds") && seen.contains("--frames")) return fail("--seconds and --frames exclude each other");
  return parsed;
}

// The platform and voice call names are filled in from code, but the defaults quoted in the text,
// such as 10 seconds or speed 1, are written by hand and must be changed together with AppOptions.
std::string AppUsage() {
  return "usage: qemo-client [options]\n"
         "Runs the client in real time from scene \"Main\"; the log goes to standard error, screen dumps to\n"
         "standard output.\n"
         "  --gate URL        the gate to ask (instead of the built-in addresses)\n"
         "  --data DIR        the data folder (preferences, protected storage); made when missing\n"
         "  --cache DIR       the cache folder (downloaded bundles, cached files); made when missing\n"
         "  --platform NAME   the device to claim (default Android), one of\n"
         "                    " +
         PlatformNames() +
         "\n"
         "  --device-id ID    the device id to claim (letters, digits, '_'; default: from the machine's id)\n"
         "  --location FIX    the location fix the desktop host delivers, a JSON object (\"latitude\",\n"
         "                    \"longitude\", \"city\", \"district\", \"street\", ...); default: no location\n"
         "  --share-code N    the native code the desktop host answers every share with (0 shared,\n"
         "                    -2 cancelled; default: no WeChat on a desktop)\n"
         "  --pay WALLET      what the desktop host does with a payment: approve (confirms the order to\n"
         "                    the server's local notice address), cancel, fail, none (default: no payment app)\n"
         "  --seconds S       run for S seconds (default 10)\n"
         "  --frames N        run for N frames instead\n"
         "  --dump-every S    print the screen every S seconds (it is always printed once at the end)\n"
         "  --dump-paths P,Q  beside every screen dump, the line \"=== store\" and one JSON object of\n"
         "                    those store paths and their values (null when absent), e.g. user,resource.enables\n"
         "  --tap OBJECT      tap that scene object (name or path) once, when it is first shown and\n"
         "                    takes taps; given again, each waits for the step before it\n"
         "  --type OBJECT=TEXT  type TEXT into that object's input field, in order with the taps, when it\n"
         "                    is first shown with its field enabled\n"
         "  --hold OBJECT:SECONDS[:UP]  in order with the taps: press that object, drag it UP units\n"
         "                    upward when given, release it SECONDS real seconds after the press\n"
         "  --drag OBJECT:DX,DY  in order with the taps: one whole drag of that object by DX, DY units,\n"
         "                    when it is first shown\n"
         "  --voice-fail C,D  the voice stand-in's next call of each kind named fails once: " +
         VoiceCallNames() +
         "\n"
         "  --ads OUTCOME     what every advert turns out to be: none (never ready), fail, skip or finish\n"
         "                    (watched to the end); default none\n"
         "  --replay FILE     show the recorded round in FILE (a JSON array of table messages) at the table\n"
         "                    instead of the main road; the screen dumps then show the table too\n"
         "  --target UID      the player whose seat the replay is seen from (default: the first seated)\n"
         "  --play            play the own seat at the table through the input queue: discard the drawn\n"
         "                    tile, take wins, kongs, pungs and half the chows offered, pass the rest,\n"
         "                    continue after each round and return to the lobby after the final result;\n"
         "                    prints \"=== round <n> end ...\" with the board, \"=== final result ...\" and\n"
         "                    \"=== lobby ...\" lines\n"
         "  --play-seed N     with --play: seeds which chows the player takes (default: drawn, and logged)\n"
         "  --speed F         the engine's time scale (default 1); the network and timers keep real time\n"
         "  --patch-key HEX   the publisher's public key (64 hex digits) the patch loader's signature\n"
         "                    is checked against, instead of the built-in one (not in a release build)\n"
         "  --console         open the debug console; its commands are read from standard input, one a\n"
         "                    line (not in a release build)\n"
         "  --help            this text\n";
}

std::string PrepareFolder(const std::string& path) {
  std::error_code error;
  // The error_code overload keeps a missing folder from throwing; it comes back as a status for
  // which exists is false.
  const fs::file_status status = fs::status(path, error);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) return path + " is not a folder";
  } else {
    // Creates missing parent folders as well.
    fs::create_directories(path, error);
    if (error) return "cannot create " + path + ": " + error.message();
  }
  // Permission bits do not tell the whole story (read-only mounts, root): try a file.
  const fs::path probe = fs::path(path) / (".qemo-client-probe-" + std::to_string(::getpid()));
  {
    // The process id in the name keeps two clients that share a folder off each other's probe. The
    // block closes the file before it is removed.
    std::ofstream file(probe);
    // The flush is needed because the text may only sit in the stream's buffer; a write the system
    // refuses shows up once it is pushed out.
    if (!file || !(file << "probe") || !file.flush()) return "cannot write in " + path;
  }
  // Uses the error_code overload so that a failed removal does not throw; writing has already been
  // proven by then.
  fs::remove(probe, error);
  return "";
}

}  // namespace qemo::app
