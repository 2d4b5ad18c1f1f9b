// Round trips of small requests over loopback against the test server (the real Pomelo
// framework), with the client's own CPU time per round trip. Goal: under 20 us.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "goal_line.h"

#include "engine/runtime/log.h"
#include "engine/runtime/runtime.h"
#include "net/commands/register_net_commands_types.h"
#include "net/session/network.h"
#include "store/loom.h"
#include "support/test_server.h"

namespace {

// Both exits of main print the goal under this name, so a run that never connects still gets its
// goal line, with no figure in it.
constexpr const char* kCpuGoalName = "client CPU per round trip";
constexpr qemo::bench::Goal kCpuGoal{qemo::bench::Cmp::Below, 20, "us"};

// Running totals of the process, times in seconds and the rest counts; only the difference of two
// snapshots is a measurement.
struct Cpu {
  double user, system;
  long faults, voluntary, involuntary;
};

// RUSAGE_SELF adds up all threads of this process and leaves out child processes. A timeval of 2 s
// and 500000 us becomes 2.5.
Cpu CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return {seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_minflt, usage.ru_nvcsw, usage.ru_nivcsw};
}

}  // namespace

int main() {
  qemo::RegisterNetCommandsTypes();
  using namespace qemo;
  engine::Log::SetEchoToStderr(false);
  test::TestServer server;
  engine::Runtime runtime;
  Loom::Instantiate();
  Network network([](NetworkError error, const NetworkRequestPtr&) {
    std::fprintf(stderr, "connection error %d\n", static_cast<int>(error));
  }, [] { return net::MakePomeloClient(); });
  network.ConnectSocket("127.0.0.1", server.Port("connector"), "bench", [] {});
  // Frames at about 2 kHz with a short sleep, as an idle client would run them.
  auto frame = [&] {
    runtime.Step(0.0005);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  };
  // Each frame sleeps at least 200 us, so the wait gives up after 4 s at the earliest.
  for (int i = 0; i < 20000 && !network.SocketConnected; ++i) frame();
  if (!network.SocketConnected) {
    std::fprintf(stderr, "no connection to the test server\n");
    bench::PrintGoal(kCpuGoalName, std::nullopt, kCpuGoal);
    return 1;
  }

  constexpr int kTotal = 20000;
  constexpr int kInFlight = 50;
  int sent = 0, answered = 0;
  // Parsed once, ahead of the first snapshot, so the parsing is not charged to the round trips.
  auto message = ParseJsonObject(R"({"type":"discard","action":{"card":211,"seat":2}})");
  auto send = [&] {
    auto request = std::make_shared<NetworkRequest>();
    request->Route = "connector.handler.echo";
    request->Message = message;
    request->Timeout = 0;
    // Each answer counted here makes room for another send and brings the loop below nearer its
    // end.
    request->Responded = [&](const NetworkRequestPtr&, const JsonObjectPtr&) { ++answered; };
    network.Request(request);
    ++sent;
  };
  // Taken once connected, so start-up and connecting stay out of the figures.
  const Cpu cpuStart = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  // The first pass sends 50 requests and runs a frame; if 8 answers came in, the next pass sends
  // 8. Once all 20000 are sent, only frames run until the last answer.
  while (answered < kTotal) {
    while (sent < kTotal && sent - answered < kInFlight) send();
    frame();
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Cpu cpuEnd = CpuSeconds();
  const double user = cpuEnd.user - cpuStart.user;
  const double system = cpuEnd.system - cpuStart.system;
  std::printf("round trips over loopback: %d in %.2f s = %.0f per second (%d in flight)\n", kTotal, wall,
              kTotal / wall, kInFlight);
  // The CPU time includes the frames themselves: 0.3 s in total over 20000 round trips gives 15 us
  // each.
  std::printf("client CPU per round trip: %.1f us, of which %.1f us in the kernel\n", (user + system) / kTotal * 1e6,
              system / kTotal * 1e6);
  std::printf("per round trip: %.2f page faults, %.2f voluntary and %.2f involuntary context switches\n",
              double(cpuEnd.faults - cpuStart.faults) / kTotal, double(cpuEnd.voluntary - cpuStart.voluntary) / kTotal,
              double(cpuEnd.involuntary - cpuStart.involuntary) / kTotal);
  std::printf("\n");
  bench::PrintGoal(kCpuGoalName, (user + system) / kTotal * 1e6, kCpuGoal);
  return 0;
}
