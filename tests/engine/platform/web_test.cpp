/*
 * Exercises web requests end to end against a local HTTP server that can also stall or drop a
 * connection. A request is sent from the test thread, transferred elsewhere, and its result is
 * delivered by a runtime frame, so the tests step frames until a callback has filled an outcome.
 * They then compare that outcome with what the server received, what was logged and what lies in a
 * temporary folder. The fixture keeps server, folder, log and runtime together; the shutdown tests
 * build their own so they can control when the runtime ends.
 */
#include "engine/platform/web_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/game_object.h"
#include "engine/runtime/log_capture.h"
#include "engine/runtime/routine.h"
#include "engine/runtime/runtime.h"
#include "support/step_until.h"
#include "support/temp_folder.h"
#include "support/test_http_server.h"

namespace qemo::engine::test {
namespace {

namespace fs = std::filesystem;
using Fault = TestHttpServer::Fault;
using Reply = TestHttpServer::Reply;
using ::testing::HasSubstr;

// What the done callback saw.
struct Outcome {
  // A count rather than a flag, so that a callback delivered twice is noticed.
  int calls = 0;
  WebResponse response;
  bool onMainThread = false;
};

// Results come from a real thread, so tests poll with frames of the manual clock.
using qemo::test::StepUntil;

// Sends with a callback that fills the outcome.
std::shared_ptr<WebRequest> SendInto(WebRequestParams params, Outcome& outcome) {
  // The sender's thread id is captured by value here and compared when the callback runs. The
  // outcome is captured by reference, so it must outlive the callback. Any onDone already in the
  // params is replaced.
  params.onDone = [&outcome, main = std::this_thread::get_id()](const WebResponse& response) {
    ++outcome.calls;
    outcome.response = response;
    outcome.onMainThread = std::this_thread::get_id() == main;
  };
  return WebRequest::Send(std::move(params));
}

// Binary mode keeps the bytes unchanged. A file that can't be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Lists one level only, in whatever order the file system gives, which is why callers expect at
// most one name.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// Not text, and long enough to come in several reads.
std::string Bytes(size_t size) {
  // The i / 7 term keeps the pattern from repeating every 256 bytes, so a lost or swapped block
  // shows up. For example, byte 0 is 0, byte 7 is (917 + 1) & 0xFF = 150, and byte 256 is 36
  // rather than 0 again.
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return bytes;
}

// Linux lists each thread of the process as one entry in this folder.
size_t ThreadCount() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++count;
  return count;
}

class WebTest : public ::testing::Test {
 protected:
  // Hides the imported function of the same name, so tests in the fixture needn't pass the
  // runtime.
  bool StepUntil(const std::function<bool()>& condition) { return qemo::test::StepUntil(*runtime, condition); }
  // Sends and waits for the callback.
  Outcome Fetch(WebRequestParams params) {
    Outcome outcome;
    SendInto(std::move(params), outcome);
    EXPECT_TRUE(StepUntil([&] { return outcome.calls > 0; }));
    return outcome;
  }

  TestHttpServer server;
  qemo::test::TempFolder folder{"web"};
  LogCapture log;
  std::optional<Runtime> runtime{std::in_place};  // destroyed first: the worker stops before the server
};

TEST_F(WebTest, AnswersArriveWithTheirStatusAndBodyInALaterFrameOnTheMainThread) {
  const std::string bytes = Bytes(100000);
  server.Answer("/bytes", {.body = bytes});
  server.Answer("/broken", {.status = 500, .body = R"({"code":500})"});
  // The redirect is followed: the caller sees status 200 and the body of the target, not the 302.
  server.Answer("/moved", {.status = 302, .headers = {{"Location", "/bytes"}}});
  struct Case {
    const char* path;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"/bytes", 200, bytes},
      {"/nowhere", 404, "not found"},  // a status, not a failure
      {"/broken", 500, R"({"code":500})"},
      {"/moved", 200, bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Outcome outcome;
    std::shared_ptr<WebRequest> request = SendInto({.url = server.Url(c.path)}, outcome);
    // No frame has run since Send, so even a transfer that has already finished must not show yet.
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_FALSE(request->Done());
    ASSERT_TRUE(StepUntil([&] { return outcome.calls > 0; }));
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_EQ(outcome.response.error, "");
    EXPECT_EQ(outcome.response.status, c.status);
    EXPECT_EQ(outcome.response.body, c.body);
    EXPECT_TRUE(outcome.response.done);
    EXPECT_TRUE(request->Done());
    EXPECT_EQ(request->Response().body, c.body);
    // One more frame would bring out a second delivery of the same result.
    runtime->Step(0.01);
    EXPECT_EQ(outcome.calls, 1);
  }
  ASSERT_FALSE(server.Requests().empty());
  // The first request was for /bytes; with neither form nor body given, the method is GET.
  EXPECT_EQ(server.Requests().front().method, "GET");
  EXPECT_EQ(server.Requests().front().body, "");
}

TEST(WebFormTest, OnlyLettersDigitsAndStarDashDotUnderscoreStayUnencoded) {
  struct Case {
    WebForm form;
    const char* text;
  };
  // A space becomes a plus sign and other characters become a percent sign with two upper-case hex
  // digits for each byte, so the two-byte UTF-8 letter gives %C3%BC. Empty names and values keep
  // their equals sign. The string with an explicit length of 2 carries a zero byte, which must
  // come out as %00.
  const Case cases[] = {
      {{}, ""},
      {{{"a", "1"}}, "a=1"},
      {{{"a b&c", "d=e+f"}}, "a+b%26c=d%3De%2Bf"},
      {{{"*-._~", " /?#%"}}, "*-._%7E=+%2F%3F%23%25"},
      {{{"", ""}, {"k", ""}}, "=&k="},
      {{{"\xC3\xBC", std::string("\n\0", 2)}}, "%C3%BC=%0A%00"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeWebForm(c.form), c.text);
}

TEST_F(WebTest, AFormPostSendsItsMembersInOrderUrlEncoded) {
  server.Answer("/form", {.body = "ok"});
  struct Case {
    WebForm form;
    const char* body;
  };
  // The names are deliberately not in alphabetical order, so sorting them would fail the
  // comparison. The empty form shows that a form being present, not its content, makes the request
  // a POST.
  const Case cases[] = {
      {{{"z", "1"}, {"a b&c", "x=y"}, {"name", "\xE5\xBC\xA0"}, {"empty", ""}, {"a", "2"}},
       "z=1&a+b%26c=x%3Dy&name=%E5%BC%A0&empty=&a=2"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const Outcome outcome = Fetch({.url = server.Url("/form"), .form = c.form});
    EXPECT_EQ(outcome.response.status, 200);
    ASSERT_FALSE(server.Requests().empty());
    TestHttpServer::Received got = server.Requests().back();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.body, c.body);
    EXPECT_EQ(got.headers["content-type"], "application/x-www-form-urlencoded");
    // An Expect header would ask the server for an interim answer before the body is sent.
    EXPECT_EQ(got.headers.count("expect"), 0u);
  }
}

TEST_F(WebTest, ABodyPostSendsItsBytesAsTheyAreWithItsOwnTypeAndAFormWinsOverIt) {
  server.Answer("/upload", {.body = "ok"});
  // The explicit length carries the bytes past the embedded zero, where converting a plain literal
  // would stop.
  const std::string bytes("#!AMR\n\x7C\0\x7C\r\n", 10);
  const Outcome sent =
      Fetch({.url = server.Url("/upload"), .body = bytes, .headers = {{"Content-Type", "audio/amr"}}});
  EXPECT_EQ(sent.response.status, 200);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].method, "POST");
  EXPECT_EQ(server.Requests()[0].body, bytes);
  EXPECT_EQ(server.Requests()[0].headers["content-type"], "audio/amr");

  // With both given, the form is what gets sent and the body is ignored.
  Fetch({.url = server.Url("/upload"), .form = WebForm{{"a", "1"}}, .body = bytes});
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[1].body, "a=1");
}

TEST_F(WebTest, HeadersGoOutAndOnesThatWouldSmuggleInMoreAreRefused) {
  server.Answer("/h", {.body = "ok"});
  const Outcome sent = Fetch({.url = server.Url("/h"), .headers = {{"X-Token", "abc 1"}}});
  EXPECT_EQ(sent.response.status, 200);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].headers["x-token"], "abc 1");

  struct Case {
    std::string url;
    WebHeaders headers;
  };
  // Line breaks would end a header or request line early, and a space, a colon or nothing at all
  // can't be a header name. The last case has no headers, which is how the checks below tell the
  // URL refusal from the header ones.
  const Case refused[] = {
      {server.Url("/h"), {{"X-Bad", "a\r\nInjected: 1"}}},
      {server.Url("/h"), {{"X-Bad", "a\nb"}}},
      {server.Url("/h"), {{"Bad Name", "v"}}},
      {server.Url("/h"), {{"X:Y", "v"}}},
      {server.Url("/h"), {{"", "v"}}},
      {server.Url("/h\r\nX-Injected: 1"), {}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.url + (c.headers.empty() ? "" : c.headers[0].first + ": " + c.headers[0].second));
    // Cleared for each case so that the count of one below belongs to this case alone.
    log.Clear();
    Outcome outcome;
    std::shared_ptr<WebRequest> request = SendInto({.url = c.url, .headers = c.headers}, outcome);
    // The refusal is decided inside Send, so the request is done before any frame, while its
    // callback still waits for one.
    EXPECT_TRUE(request->Done());
    EXPECT_EQ(outcome.calls, 0);  // like every result: in the next frame
    runtime->Step(0.01);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_THAT(outcome.response.error, HasSubstr(c.headers.empty() ? "URL" : "header"));
    EXPECT_EQ(outcome.response.status, 0);
    EXPECT_EQ(log.Count(LogLevel::Error, "refused"), 1u);
  }
  // Still the one request from the start of the test: none of the refused ones reached the server.
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(WebTest, FailuresToReachAServerAreErrorTextsNotStatuses) {
  RefusingPort refusing;
  const std::string cases[] = {
      refusing.Url("/x"),                                    // connection refused
      "ftp://127.0.0.1:" + std::to_string(server.Port()),    // a scheme we do not speak
      "not a url",
      "file:///nonexistent/qemo/file",
  };
  for (const std::string& url : cases) {
    SCOPED_TRACE(url);
    const Outcome outcome = Fetch({.url = url});
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_NE(outcome.response.error, "");
    EXPECT_EQ(outcome.response.status, 0);
  }
  // The ftp address names this server's own port, so an empty list shows that no HTTP request was
  // made in its place.
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(WebTest, AStalledServerTimesOut) {
  server.Answer("/silent", {.fault = Fault::Stall});
  // Here headers and part of the body may arrive before the silence, so the timeout must also
  // cover a transfer that has started.
  server.Answer("/half", {.body = Bytes(4000), .fault = Fault::StallInBody});
  for (const char* path : {"/silent", "/half"}) {
    SCOPED_TRACE(path);
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = Fetch({.url = server.Url(path), .timeoutSeconds = 0.3});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_THAT(outcome.response.error, HasSubstr("timed out"));
    // The bound lies 0.05 seconds under the timeout of 0.3, which tolerates coarse timers but
    // catches a request that gives up straight away.
    EXPECT_GE(seconds, 0.25);
  }
}

TEST_F(WebTest, ADownloadReportsRisingProgressAndSavesTheFileOnlyWhenComplete) {
  const std::string bytes = Bytes(256 * 1024);
  server.Answer("/data", {.body = bytes, .parts = 4});
  const fs::path target = folder.path() / "data.bin";
  // One progress call, along with whether the target file existed at that moment.
  struct Report {
    uint64_t received;
    uint64_t total;
    bool fileThere;
  };
  std::vector<Report> reports;
  Outcome outcome;
  std::shared_ptr<WebRequest> request = SendInto(
      {.url = server.Url("/data"),
       .downloadPath = target.string(),
       .onProgress = [&](uint64_t received, uint64_t total) { reports.push_back({received, total, fs::exists(target)}); }},
      outcome);
  ASSERT_TRUE(StepUntil([&] { return outcome.calls > 0; }));

  EXPECT_EQ(outcome.response.error, "");
  EXPECT_EQ(outcome.response.status, 200);
  EXPECT_EQ(outcome.response.body, "");  // it is in the file
  // At least one report on the way and one at the end; how many lie between depends on how the
  // reads fall.
  ASSERT_GE(reports.size(), 2u);
  // Equal neighbours are allowed, since a report need not mean that new bytes came in.
  for (size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i].received, reports[i - 1].received);
  EXPECT_LT(reports.front().received, bytes.size());
  EXPECT_EQ(reports.back().received, bytes.size());
  EXPECT_EQ(reports.back().total, bytes.size());
  for (const Report& r : reports) {
    if (r.received < bytes.size()) {
      EXPECT_FALSE(r.fileThere);  // the last report comes with the result
    }
  }
  EXPECT_EQ(request->Progress(), 1.0);
  EXPECT_EQ(ReadFile(target), bytes);
  // The target is the sole entry, so the temporary file used during the transfer is gone.
  EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"data.bin"});
}

TEST_F(WebTest, AFailedDownloadLeavesNoFileAndKeepsAnEarlierOne) {
  server.Answer("/dropped", {.body = Bytes(64 * 1024), .fault = Fault::Drop});
  struct Case {
    const char* path;
    bool earlierFile;
    bool targetFolderExists;
    int status;
    const char* error;  // a fragment; empty: no error
  };
  // A dropped connection keeps status 200, because the headers had arrived, but adds an error. A
  // 404 is a complete answer and so has no error, yet its body must not be saved as the file. With
  // no target folder the request fails with status 0.
  const Case cases[] = {
      {"/dropped", false, true, 200, "closed"}, {"/dropped", true, true, 200, "closed"},
      {"/nowhere", false, true, 404, ""},       {"/nowhere", true, true, 404, ""},
      {"/dropped", false, false, 0, "cannot write"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " earlier file " << c.earlierFile << " folder " << c.targetFolderExists);
    // A folder for each case, so leftovers of one can't be taken for those of another.
    const fs::path dir = folder.path() / ("case" + std::to_string(index++));
    if (c.targetFolderExists) fs::create_directories(dir);
    const fs::path target = dir / "file.bin";
    if (c.earlierFile) WriteFile(target, "earlier");

    const Outcome outcome = Fetch({.url = server.Url(c.path), .downloadPath = target.string()});
    EXPECT_EQ(outcome.response.status, c.status);
    if (*c.error) {
      EXPECT_THAT(outcome.response.error, HasSubstr(c.error));
    } else {
      EXPECT_EQ(outcome.response.error, "");
    }
    // The earlier content must survive unchanged with nothing beside it, so a failed transfer may
    // neither truncate the target nor leave its temporary file.
    if (c.earlierFile) {
      EXPECT_EQ(ReadFile(target), "earlier");
      EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"file.bin"});
    } else if (c.targetFolderExists) {
      EXPECT_TRUE(FolderEntries(dir).empty());
    }
  }
}

TEST_F(WebTest, AbortEndsTheTransferAtOnceAndReportsAbortedInTheNextFrame) {
  server.Answer("/half", {.body = Bytes(64 * 1024), .fault = Fault::StallInBody});
  server.Answer("/silent", {.fault = Fault::Stall});
  const fs::path target = folder.path() / "half.bin";

  // A download that has begun to write its temporary file.
  Outcome download;
  std::shared_ptr<WebRequest> first = SendInto({.url = server.Url("/half"), .downloadPath = target.string()}, download);
  ASSERT_TRUE(StepUntil([&] { return first->BytesReceived() > 0; }));
  // A request aborted before the worker has even seen it.
  Outcome early;
  std::shared_ptr<WebRequest> second = SendInto({.url = server.Url("/silent")}, early);

  // Abort settles the request on the calling thread: done state and error text are there before
  // any frame, and only the callbacks wait for the next one.
  for (WebRequest* request : {first.get(), second.get()}) {
    request->Abort();
    EXPECT_TRUE(request->Done());
    EXPECT_EQ(request->Response().error, "aborted");
  }
  EXPECT_EQ(download.calls + early.calls, 0);
  runtime->Step(0.01);
  for (const Outcome* outcome : {&download, &early}) {
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->response.error, "aborted");
    EXPECT_EQ(outcome->response.status, 0);
  }
  // The download's connection is closed and its temporary file removed.
  EXPECT_TRUE(StepUntil([&] { return server.Hangups() >= 1 && FolderEntries(folder.path()).empty(); }));
  // Aborting again must not queue a second callback; ten frames give one the chance to appear.
  first->Abort();
  for (int i = 0; i < 10; ++i) runtime->Step(0.01);
  EXPECT_EQ(download.calls, 1);
  EXPECT_EQ(early.calls, 1);

  // Once done, Abort changes nothing.
  server.Answer("/ok", {.body = "ok"});
  Outcome finished;
  std::shared_ptr<WebRequest> third = SendInto({.url = server.Url("/ok")}, finished);
  ASSERT_TRUE(StepUntil([&] { return finished.calls > 0; }));
  // The result was already delivered, so it must keep its body and not turn into an aborted one.
  third->Abort();
  runtime->Step(0.01);
  EXPECT_EQ(finished.calls, 1);
  EXPECT_EQ(third->Response().error, "");
  EXPECT_EQ(third->Response().body, "ok");
}

TEST_F(WebTest, ManyRequestsRunAtOnceAndAStalledOneHoldsUpNoOther) {
  server.Answer("/silent", {.fault = Fault::Stall});
  Outcome stalled;
  std::shared_ptr<WebRequest> blocker = SendInto({.url = server.Url("/silent")}, stalled);
  constexpr int kCount = 40;
  // Sized up front because each callback holds a reference to its element; growing the vector
  // later would move them.
  std::vector<Outcome> outcomes(kCount);
  for (int i = 0; i < kCount; ++i) {
    server.Answer("/n/" + std::to_string(i), {.body = "body " + std::to_string(i)});
    SendInto({.url = server.Url("/n/" + std::to_string(i))}, outcomes[i]);
  }
  ASSERT_TRUE(StepUntil([&] {
    for (const Outcome& o : outcomes) {
      if (o.calls == 0) return false;
    }
    return true;
  }));
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(outcomes[i].calls, 1);
    // Each body carries its own index, so answers handed to the wrong request would be seen.
    EXPECT_EQ(outcomes[i].response.body, "body " + std::to_string(i));
  }
  // The stalled request is still open after the other 40 have finished, which shows that they did
  // not queue behind it.
  EXPECT_EQ(stalled.calls, 0);
  blocker->Abort();
}

// The request is taken by value so that the suspended routine keeps it alive. The body pointer is
// not owned and must stay valid until the routine has finished, since it is written after the
// await.
Routine AwaitBody(std::shared_ptr<WebRequest> request, std::string* body) {
  co_await request;
  *body = request->Response().body;
}

TEST_F(WebTest, ARoutineAwaitsARequest) {
  server.Answer("/hi", {.body = "hi"});
  Component* host = runtime->CreateObject("host")->AddComponent<Component>();
  std::string body;
  RoutineHandle routine = host->StartRoutine(AwaitBody(WebRequest::Send({.url = server.Url("/hi")}), &body));
  // The routine has started but is suspended on the request, as no frame has run to bring in the
  // result.
  EXPECT_FALSE(routine.Done());
  ASSERT_TRUE(StepUntil([&] { return routine.Done(); }));
  EXPECT_EQ(routine.State(), RoutineState::Finished);
  EXPECT_EQ(body, "hi");
}

TEST_F(WebTest, ResultsComeInBeforeThePreUpdateHooksOfTheSameFrame) {
  server.Answer("/hi", {.body = "hi"});
  std::shared_ptr<WebRequest> request;
  int64_t callbackFrame = -1;
  int64_t doneSeenFrame = -1;
  // Notes the first frame in which a PreUpdate hook finds the request done; the check for a
  // negative value keeps later frames from overwriting it.
  runtime->AddFrameHook(FrameHook::PreUpdate, [&] {
    if (request && request->Done() && doneSeenFrame < 0) doneSeenFrame = runtime->FrameCount();
  });
  request = WebRequest::Send(
      {.url = server.Url("/hi"), .onDone = [&](const WebResponse&) { callbackFrame = runtime->FrameCount(); }});
  ASSERT_TRUE(StepUntil([&] { return doneSeenFrame >= 0; }));
  // If results came in after the hooks, a callback in frame 5 would be followed by a hook that
  // first sees the request done in frame 6, and the numbers would differ.
  EXPECT_EQ(callbackFrame, doneSeenFrame);
}

TEST_F(WebTest, AFailingCallbackIsLoggedAndTheOthersStillRun) {
  server.Answer("/hi", {.body = "hi"});
  // The returned handle is dropped at once, so the request has to stay alive without the caller.
  WebRequest::Send({.url = server.Url("/hi"), .onDone = [](const WebResponse&) { throw std::runtime_error("no use"); }});
  const Outcome outcome = Fetch({.url = server.Url("/hi")});
  // The two transfers may finish in either order, so the failing callback may still be outstanding
  // when Fetch returns.
  EXPECT_TRUE(StepUntil([&] { return log.Count(LogLevel::Exception, "no use") == 1; }));
  EXPECT_EQ(outcome.response.body, "hi");
}

TEST(WebShutdownTest, ShuttingDownWithRequestsInFlightDropsTheirCallbacksAndLeavesNoThread) {
  // Taken before the server exists, so that the count at the end, after server and runtime are
  // gone, can be compared with it directly.
  const size_t threadsBefore = ThreadCount();
  {
    TestHttpServer server;
    qemo::test::TempFolder folder("web");
    server.Answer("/silent", {.fault = Fault::Stall});
    server.Answer("/half", {.body = Bytes(64 * 1024), .fault = Fault::StallInBody});
    server.Answer("/hi", {.body = "hi"});
    int calls = 0;
    std::shared_ptr<WebRequest> silent;
    std::shared_ptr<WebRequest> half;
    {
      Runtime runtime;
      silent = WebRequest::Send({.url = server.Url("/silent"), .onDone = [&](const WebResponse&) { ++calls; }});
      half = WebRequest::Send({.url = server.Url("/half"),
                               .downloadPath = (folder.path() / "half.bin").string(),
                               .onDone = [&](const WebResponse&) { ++calls; }});
      // Waits until both requests have reached the server and the download has received data, so
      // that the runtime's end meets transfers really under way.
      ASSERT_TRUE(StepUntil(runtime, [&] { return server.Requests().size() == 2 && half->BytesReceived() > 0; }));
    }
    // The handles outlive the runtime and still answer: shutdown settles them as aborted but,
    // unlike Abort followed by a frame, runs no callback.
    for (const auto& request : {silent, half}) {
      EXPECT_TRUE(request->Done());
      EXPECT_EQ(request->Response().error, "aborted");
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(FolderEntries(folder.path()).empty());

    // The next runtime starts the worker again.
    Runtime runtime;
    Outcome outcome;
    SendInto({.url = server.Url("/hi")}, outcome);
    ASSERT_TRUE(StepUntil(runtime, [&] { return outcome.calls > 0; }));
    EXPECT_EQ(outcome.response.body, "hi");
  }
  EXPECT_EQ(ThreadCount(), threadsBefore);
}

TEST(WebShutdownTest, WithoutARuntimeARequestIsRefused) {
  LogCapture log;
  bool called = false;
  // Send still returns a request, already done and carrying the error, so callers needn't check
  // for null.
  std::shared_ptr<WebRequest> request =
      WebRequest::Send({.url = "http://127.0.0.1:1/", .onDone = [&](const WebResponse&) { called = true; }});
  EXPECT_TRUE(request->Done());
  EXPECT_EQ(request->Response().error, "no engine runtime");
  EXPECT_EQ(log.Count(LogLevel::Error, "no engine runtime"), 1u);
  // A runtime created afterwards must not pick up the callback of the request refused earlier.
  Runtime runtime;
  runtime.Step(0.01);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace qemo::engine::test
