// The command line of qemo-client: which gate to ask, where the client keeps its files,
// which device it claims to be, how long it runs, how often it prints the screen and which
// store paths beside it, what it taps, types and holds, whether it plays its seat and how fast.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/local_voice_sdk.h"
#include "services/local_ads_sdk.h"
#include "core/json.h"
#include "engine/runtime/application.h"
#include "services/desktop_host.h"

namespace qemo::app {

// One step of the player's input: a tap on the object, the text typed into its input field,
// or a hold: pressed, dragged `up` units upward (none when 0), released `seconds` real
// seconds after the press; or one whole drag by `drag` units.
struct InputStep {
  struct Hold {
    double seconds = 0;
    double up = 0;
  };
  std::string object;
  std::optional<std::string> text;
  struct Drag {
    double dx = 0;
    double dy = 0;
  };
  std::optional<Hold> hold;
  std::optional<Drag> drag;
};

struct AppOptions {
  // Replaces the built-in gate addresses when given.
  std::optional<std::string> gate;
  // Empty: the engine's default folders.
  std::string data;
  std::string cache;
  std::optional<engine::RuntimePlatform> platform;
  // How long the run lasts: the frame count when given, else the seconds.
  double seconds = 10;
  std::optional<int64_t> frames;
  // Seconds between screen dumps; none: one dump at the end only.
  std::optional<double> dumpEvery;
  // Store paths printed as one JSON object beside every screen dump.
  std::vector<std::string> dumpPaths;
  // Scene objects (names or paths) tapped, typed into, held or dragged in order, each once,
  // in the first frame after the step before it (a hold: its release) in which it is shown
  // and takes taps (a tap or a hold), is shown (a drag) or holds an enabled input field
  // (typing).
  std::vector<InputStep> inputs;
  // A recorded round (a JSON array of table messages) shown at the table scene instead of
  // the main road, seen from the player with uid `target`.
  std::optional<std::string> replay;
  std::optional<int32_t> target;
  // The scripted player plays the client's own seat (ScriptedPlayer), its choices seeded by
  // playSeed when given, else by a draw from the engine's random source.
  bool play = false;
  std::optional<uint32_t> playSeed;
  // Calls of the voice stand-in that fail once each, in the order given (a name twice: twice).
  std::vector<LocalVoiceSdk::Call> voiceFailures;
  // The engine's time scale for the whole run; real time (network, timers) is not scaled.
  double speed = 1;
  // The device id the client claims (default: the digest of the machine's own), so that two
  // clients on one machine are two guests.
  std::optional<std::string> deviceId;
  // The location fix the desktop host delivers (a JSON object); none: no location.
  JsonObjectPtr location;
  // What the desktop host answers every share with (the native code: 0 shared, -2
  // cancelled); none: as a desktop without WeChat.
  std::optional<int32_t> shareCode;
  // What the advert stand-in's every show turns out to be (none: never ready); unset: none.
  std::optional<LocalAdsSdk::Availability> ads;
  // What the desktop host's wallet does with a payment (default: no payment app).
  DesktopPay pay = DesktopPay::None;
  // The publisher's public key the patch loader's signature is checked against (64 hex
  // digits) instead of the built-in one; refused by a release build.
  std::optional<std::string> patchKey;
  // Opens the debug console, whose commands are read from standard input, one a line;
  // refused by a release build.
  bool console = false;
  bool help = false;
};

struct ParsedOptions {
  AppOptions options;
  // One line saying what is wrong; empty when the command line is good.
  std::string error;
};

// The arguments after the program name.
ParsedOptions ParseAppOptions(const std::vector<std::string>& arguments);
std::string AppUsage();

// Makes the folder when missing and checks that files can be written in it. The reason
// when it cannot be used (a file in the way, no permission); empty when it can.
std::string PrepareFolder(const std::string& path);

}  // namespace qemo::app
