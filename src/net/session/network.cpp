/*
 * Sends requests over HTTP or a pomelo socket, tracks them in _requests until they end, and
 * delivers server pushes to registered handlers. Request sends at once where it can; the runner's
 * update sends what still waits and expires what has waited too long. Socket callbacks come on
 * other threads and pass through _handOff, so their effects on the request list and the events
 * happen on the main thread. Connecting and disconnecting raise _generation, which makes the
 * callbacks of earlier attempts stale, while _alive tells queued work whether the transport still
 * exists.
 */
#include "net/session/network.h"

#include <algorithm>
#include <thread>

#include "core/json_util.h"
#include "core/patch_slot.h"
#include "engine/platform/web_request.h"
#include "engine/runtime/log.h"
#include "engine/runtime/routine_patch.h"
#include "engine/runtime/runtime.h"
#include "store/loom.h"

#define PATCH_CLASS Network

namespace qemo {

namespace {

// "HH:mm:ss.fff" of a local date.
std::string ClockText(const std::optional<DateTime>& date) {
  return date ? date->ToClockString() : std::string();
}

std::string NowText() { return ClockText(engine::Runtime::CurrentFor("the transport").Now()); }

bool IsMaskedName(std::string_view name) {
  return std::find(Network::MASKED_MEMBERS.begin(), Network::MASKED_MEMBERS.end(), name) !=
         Network::MASKED_MEMBERS.end();
}

// The transport still exists (callbacks queued from other threads may outlive it).
bool Alive(const std::weak_ptr<std::atomic<bool>>& alive) {
  // The lock fails once the flag is freed, and the flag reads false from the start of the
  // destructor, so both stages of teardown count as gone.
  auto flag = alive.lock();
  return flag && *flag;
}

// One log line from its pieces, with one allocation.
std::string Line(std::initializer_list<std::string_view> pieces) {
  size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  std::string line;
  line.reserve(size);
  for (std::string_view piece : pieces) line += piece;
  return line;
}

// A "pay" command: its "data" (the order and its signature, a bearer secret) is masked too.
bool IsPayCommand(const JsonObject& object) {
  const JsonValue* type = object.Find("type");
  return type && type->String() && *type->String() == "pay";
}

void MaskPayData(JsonObject& command) {
  JsonValue* entries = command.Find("strData");
  JsonArray* list = entries ? entries->ArrayRaw() : nullptr;
  // A missing or non-array strData leaves list null and the loop never starts. In an entry with
  // key "data" only "values" is replaced; the key stays readable in the log.
  for (size_t i = 0; list && i < list->size(); ++i) {
    JsonObject* entry = (*list)[i].ObjectRaw();
    const JsonValue* key = entry ? entry->Find("key") : nullptr;
    if (key && key->String() && *key->String() == "data") entry->Set("values", JsonValue(Network::MASK));
  }
}

bool HasMaskedMember(const JsonValue& root) {
  // An explicit stack instead of recursion, so deep nesting uses heap and not call stack. The
  // first hit ends the search: the result says that a masked copy is needed, not where.
  std::vector<const JsonValue*> pending{&root};
  while (!pending.empty()) {
    const JsonValue* node = pending.back();
    pending.pop_back();
    if (const JsonObject* object = node->ObjectRaw()) {
      if (IsPayCommand(*object)) return true;
      for (const auto& [name, value] : *object) {
        if (IsMaskedName(name)) return true;
        if (value.IsContainer()) pending.push_back(&value);
      }
    } else if (const JsonArray* array = node->ArrayRaw()) {
      for (const JsonValue& item : *array) {
        if (item.IsContainer()) pending.push_back(&item);
      }
    }
  }
  return false;
}

}  // namespace

// One connection attempt: what its callbacks on other threads may look at.
struct Network::Attempt {
  // The value of _generation given to this attempt; it is current only while the two are equal.
  uint64_t number = 0;
  std::string host;
  int port = 0;
  std::string tag;
  std::function<void()> onConnected;
  std::shared_ptr<net::PomeloClient> client;
  // 0 while undecided, then 1 when the handshake won, 2 when the time-out did, 3 when the
  // client failed first.
  std::atomic<int> outcome{0};
  // The id of the queued time-out action, stored by RunAttempt. Whichever callback settles the
  // attempt first cancels the action by it.
  std::atomic<int32_t> timeoutAction{0};
};

Network::Network(ErrorCallback errored, net::PomeloClientFactory clientFactory)
    : _errored(std::move(errored)), _factory(std::move(clientFactory)) {
  PATCHABLE_VOID(Network, _errored, _factory);
  // This subscription drives both delayed sending and time-outs. It captures this, so the
  // destructor has to remove it.
  _updatedSubscription = Loom::Updated([this] { Updated(); });
}

Network::~Network() {
  *_alive = false;
  DisconnectSocket();
  if (Loom::InstanceIfAny()) Loom::RemoveHandler(_updatedSubscription);
  // Destroying a joinable std::thread terminates the process, so finished workers are joined too.
  // Their code also uses this, which must stay valid until they return.
  for (Worker& worker : _workers) worker.thread.join();
}

// ---- Requests

bool Network::Request(const NetworkRequestPtr& request) {
  PATCHABLE(Request, request.get());
  if (!request) return false;
  // Without a session a socket request is refused by the return value alone, and none of its
  // callbacks run. URL requests need no socket.
  if (!request->IsUrl() && !SocketConnected) return false;
  // Forgets an earlier send, so that a request used again is sent afresh instead of being checked
  // against its old time-out.
  request->Refresh();
  // Listed before it is processed: a socket notification completes inside ProcessRequest, and
  // OnRequestResponded ignores a request that is not in the list.
  _requests.push_back(request);
  ProcessRequest(request);
  return true;
}

void Network::CancelRequest(const NetworkRequestPtr& request) {
  PATCHABLE_VOID(CancelRequest, request.get());
  // No callback runs for a cancelled request; an answer that comes later finds it gone from the
  // list and is ignored.
  Remove(request);
}

void Network::CancelAllRequests() {
  PATCHABLE_VOID(CancelAllRequests);
  _requests.clear();
}

void Network::Updated() {
  PATCHABLE_VOID(Updated);
  ProcessRequests();
}

void Network::ProcessRequests() {
  PATCHABLE_VOID(ProcessRequests);
  for (size_t i = 0; i < _requests.size();) {
    // A copy of the pointer, because callbacks run by ProcessRequest may erase the element or make
    // the vector reallocate.
    NetworkRequestPtr request = _requests[i];
    ProcessRequest(request);
    // One that ended while processed left the list: the same index holds the next.
    if (i < _requests.size() && _requests[i] == request) ++i;
  }
}

void Network::ProcessRequest(const NetworkRequestPtr& request) {
  PATCHABLE_VOID(ProcessRequest, request.get());
  engine::Runtime& runtime = engine::Runtime::CurrentFor("the transport");
  if (request->Sent()) {
    if (request->IsTimeout(runtime.SteadySeconds())) OnRequestTimeouted(request);
    return;
  }
  // The message is written once: for the log, and for the wire when nothing in it is masked.
  std::string text;
  // Stays true for HTTP requests and notifications, so their log text comes from MaskedJson, which
  // checks for itself whether anything needs masking.
  bool masked = true;
  if (request->IsUrl()) {
    SendHttp(request);
  } else {
    // The request stays in the list unsent and is tried again at the next update, unless
    // DisconnectSocket drops it first.
    if (!SocketConnected || !_client) return;
    if (request->IsNotification) {
      _client->notify(request->Route, request->Message);
    } else {
      // The answer may come after the transport is gone. The callback therefore keeps the flag
      // weakly and its own reference to the hand-off, and touches members only after the check on
      // the main thread.
      std::weak_ptr<std::atomic<bool>> alive = _alive;
      masked = HasMaskedMember(JsonValue(request->Message));
      if (!masked) text = WriteJson(JsonValue(request->Message));
      _client->requestWritten(request->Route, request->Message, text,
                       [this, alive, handOff = _handOff, request](const JsonObjectPtr& answer) {
                         // On a socket thread: the answer is handled on the main thread only;
                         // the text of its log line is written here, off the main thread.
                         handOff->Post([this, alive, request, answer, text = MaskedJson(JsonValue(answer))] {
                           if (Alive(alive)) OnRequestResponded(request, answer, text);
                         });
                       });
    }
  }
  request->OnSent(runtime.Now(), runtime.SteadySeconds());
  // When nothing is masked, the text written for the wire is reused for the log. It is moved only
  // here, after the send that reads it.
  request->_sentText = masked ? MaskedJson(JsonValue(request->Message)) : std::move(text);
  engine::Log::Info(Line({"Request:   route: ", request->Route, "   date: ", ClockText(request->SendDate), "\r\n",
                          request->_sentText, "\r\n"}));
  // No answer comes for a socket notification, so it completes at once with a null answer. This
  // follows OnSent so that the log line has its send date.
  if (request->IsNotification && !request->IsUrl()) OnRequestResponded(request, nullptr);
}

void Network::SendHttp(const NetworkRequestPtr& request) {
  PATCHABLE_VOID(SendHttp, request.get());
  Loom::Instance()->StartRoutine(HttpRoutine(request));
}

// The request is taken by value: the coroutine frame keeps its own copy, while a reference could
// dangle after the co_await.
engine::Routine Network::HttpRoutine(NetworkRequestPtr request) {
  PATCHABLE_ROUTINE(HttpRoutine, request);
  engine::WebRequestParams params;
  params.url = request->Route;
  if (request->Message) {
    // One form field per member, in member order.
    engine::WebForm form;
    for (const auto& [name, value] : *request->Message) {
      // Strings go in as they are, since WriteJson would put quotes around them. Null becomes an
      // empty field, and the number 5 becomes the text 5.
      if (const std::string* text = value.String()) {
        form.emplace_back(name, *text);
      } else if (value.IsNull()) {
        form.emplace_back(name, "");
      } else {
        form.emplace_back(name, WriteJson(value));
      }
    }
    params.form = std::move(form);
  }
  // Taken before the wait, because this may be destroyed by the time the routine resumes. No
  // member may be used after the co_await until the flag has been checked.
  std::weak_ptr<std::atomic<bool>> alive = _alive;
  auto web = engine::WebRequest::Send(std::move(params));
  co_await web;
  if (!Alive(alive)) co_return;
  const engine::WebResponse& response = web->Response();
  if (!response.error.empty()) {
    OnRequestErrored(request, response.error);
    co_return;
  }
  JsonObjectPtr answer;
  try {
    answer = ParseJsonObject(response.body);
  } catch (const JsonParseError& e) {
    // No answer: the request expires by its time-out.
    engine::Log::Warning("Response of " + request->Route + " is no JSON object: " + e.what());
    co_return;
  }
  OnRequestResponded(request, answer);
}

bool Network::InFlight(const NetworkRequestPtr& request) const {
  PATCHABLE(InFlight, request.get());
  // The gate for all three endings. The first of response, time-out and error removes the request,
  // so a later one finds nothing and does nothing.
  return std::find(_requests.begin(), _requests.end(), request) != _requests.end();
}

void Network::Remove(const NetworkRequestPtr& request) {
  PATCHABLE_VOID(Remove, request.get());
  auto it = std::find(_requests.begin(), _requests.end(), request);
  if (it != _requests.end()) _requests.erase(it);
}

std::string Network::SentText(NetworkRequest& request) {
  PATCHABLE(SentText, &request);
  // _sentText is filled only after a send, so an unsent request may have none, or one from an
  // earlier send; it is written anew from the message.
  if (!request.Sent()) request._sentText = MaskedJson(JsonValue(request.Message));
  return request._sentText;
}

void Network::OnRequestResponded(const NetworkRequestPtr& request, const JsonObjectPtr& answer,
                                 const std::string& answerText) {
  PATCHABLE_VOID(OnRequestResponded, request.get(), answer, answerText);
  if (!InFlight(request)) return;
  // Socket answers bring a text already written off the main thread; the others are masked here.
  // The string needs a name because Line reads it through a view.
  const std::string written = answerText.empty() ? MaskedJson(JsonValue(answer)) : std::string();
  engine::Log::Info(Line({"Response:   route: ", request->Route, "   sendDate: ", ClockText(request->SendDate),
                          "   date: ", NowText(), "\r\n",
                          answerText.empty() ? std::string_view(written) : std::string_view(answerText), "\r\n\r\nrequest:\r\n",
                          SentText(*request), "\r\n"}));
  // Removed before the callback, which may pass the same request to Request again. Removing
  // afterwards would take out that new entry.
  Remove(request);
  NetworkRequest::OnResponded(request, answer);
}

void Network::OnRequestTimeouted(const NetworkRequestPtr& request) {
  PATCHABLE_VOID(OnRequestTimeouted, request.get());
  if (!InFlight(request)) return;
  engine::Log::Warning(Line({"Request Timeout:   route: ", request->Route, "   sendDate: ",
                             ClockText(request->SendDate), "   date: ", NowText(), "\r\n", SentText(*request), "\r\n"}));
  Remove(request);
  NetworkRequest::OnTimeouted(request);
  // The request's own callback comes first, then the one shared by the whole transport, which gets
  // the same request.
  if (_errored) _errored(NetworkError::RequestTimeout, request);
}

void Network::OnRequestErrored(const NetworkRequestPtr& request, const std::string& error) {
  PATCHABLE_VOID(OnRequestErrored, request.get(), error);
  if (!InFlight(request)) return;
  engine::Log::Warning("Request errored: " + error + "\r\nroute: " + request->Route + "   sendDate: " +
                       ClockText(request->SendDate) + "   date: " + NowText() + "\r\n" + SentText(*request) + "\r\n");
  Remove(request);
  NetworkRequest::OnErrored(request);
  if (_errored) _errored(NetworkError::RequestError, request);
}

std::string Network::MaskedJson(const JsonValue& message) {
  PATCHABLE_STATIC(MaskedJson, message);
  // With no masked name and no pay command the message is written directly, without the cost of a
  // copy.
  if (!HasMaskedMember(message)) return WriteJson(message);
  // Credentials are replaced in a copy: the message itself goes out unchanged.
  JsonValue copy = message;
  // The loop below overwrites values in place, so it works on what JsonUtil::Copy returns and not
  // on the containers of the outgoing message.
  if (auto object = message.Object()) copy = JsonValue(JsonUtil::Copy(object));
  if (auto array = message.Array()) copy = JsonValue(JsonUtil::Copy(array));
  std::vector<JsonValue*> pending{&copy};
  while (!pending.empty()) {
    JsonValue* node = pending.back();
    pending.pop_back();
    if (JsonObject* object = node->ObjectRaw()) {
      // Done before the members are walked, so that the walk meets the mask and not the order
      // data.
      if (IsPayCommand(*object)) MaskPayData(*object);
      for (size_t i = 0; i < object->size(); ++i) {
        const std::string& name = object->at(i).first;
        JsonValue* value = object->Find(name);
        // A masked name loses its whole value, container or not, so nothing beneath it needs a
        // visit.
        if (IsMaskedName(name)) {
          *value = JsonValue(MASK);
        } else if (value->IsContainer()) {
          pending.push_back(value);
        }
      }
    } else if (JsonArray* array = node->ArrayRaw()) {
      for (JsonValue& item : *array) {
        if (item.IsContainer()) pending.push_back(&item);
      }
    }
  }
  return WriteJson(copy);
}

// ---- The connection

void Network::ConnectSocket(const std::string& host, int port, const std::string& tag,
                            std::function<void()> onSocketConnected) {
  PATCHABLE_VOID(ConnectSocket, host, port, tag, onSocketConnected);
  // Drops the previous connection together with its socket requests. Requests meant to survive a
  // reconnect have to be taken out first with ExtractRequestsForSocketReconnecting.
  DisconnectSocket();
  if (!_factory) throw std::logic_error("the transport has no socket client factory");
  auto attempt = std::make_shared<Attempt>();
  // DisconnectSocket has already raised the counter once. Starting from 4, it leaves 5, and this
  // attempt becomes number 6.
  attempt->number = ++*_generation;
  attempt->host = host;
  attempt->port = port;
  attempt->tag = tag;
  attempt->onConnected = std::move(onSocketConnected);
  attempt->client = _factory();
  _client = attempt->client;
  _attempt = attempt;
  // The handler is stored in the client, so a strong pointer to the client inside it would keep
  // the client alive forever.
  std::weak_ptr<net::PomeloClient> weakClient = _client;
  std::weak_ptr<Attempt> weakAttempt = attempt;
  std::weak_ptr<std::atomic<bool>> alive = _alive;
  _clientStateHandler = _client->AddStateHandler([this, alive, weakClient, weakAttempt](net::ClientState state) {
    // A failure settles the attempt: its connect time-out must not report a second error.
    if (state == net::ClientState::ERROR || state == net::ClientState::DISCONNECTED) {
      if (auto failed = weakAttempt.lock()) {
        int undecided = 0;
        // The outcome leaves 0 just once. When a connection drops after its handshake won, the
        // exchange fails and nothing is cancelled, but the state is still reported below.
        if (failed->outcome.compare_exchange_strong(undecided, 3)) Loom::CancelInvoke(failed->timeoutAction.load());
      }
    }
    if (Alive(alive)) OnSessionStateChanged(weakClient.lock(), state);
  });
  // Finished workers are collected at each connect. One that still runs is left alone, so a new
  // connect does not wait for an older attempt.
  std::erase_if(_workers, [](Worker& w) {
    if (!w.done->load()) return false;
    w.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, attempt, generation = _generation, alive, done] {
    RunAttempt(attempt, generation, alive);
    done->store(true);
  });
  _workers.push_back({std::move(thread), std::move(done)});
}

void Network::RunAttempt(const std::shared_ptr<Attempt>& attempt, const std::shared_ptr<std::atomic<uint64_t>>& generation,
                         const std::weak_ptr<std::atomic<bool>>& alive) {
  // On a worker thread: only the attempt's own data, the generation and the runner.
  // The client keeps the callbacks it is given, so they hold the attempt weakly: the
  // attempt holds the client.
  auto current = [generation](const Attempt& a) { return generation->load() == a.number; };
  // A disconnect or a newer connect may have come before this thread got to run; the client is
  // then not started at all.
  if (!current(*attempt)) return;
  std::weak_ptr<Attempt> weakAttempt = attempt;
  // Queued before initClient, so one limit covers both the connection and the handshake. The
  // action may hold the attempt strongly, since it belongs to the runner and not to the client.
  attempt->timeoutAction = Loom::InvokeOnMainThread(
      [this, attempt, alive, current] {
        if (!Alive(alive) || !current(*attempt)) return;
        int undecided = 0;
        if (!attempt->outcome.compare_exchange_strong(undecided, 2)) return;
        // Reported like a state of the client, and turned into ConnectTimeout by
        // HandleSessionError. The client is not disconnected here, but outcome 2 makes a later
        // handshake answer count for nothing.
        OnSessionStateChanged(attempt->client, net::ClientState::TIMEOUT);
      },
      SOCKET_CONNECT_TIMEOUT);
  auto client = attempt->client;
  client->initClient(attempt->host, attempt->port, [this, weakAttempt, alive, current, handOff = _handOff] {
    auto connecting = weakAttempt.lock();
    // After a time-out, a failure or a newer attempt the handshake is no longer sent.
    if (!connecting || !current(*connecting) || connecting->outcome.load() != 0) return;
    connecting->client->connect(
        MakeObject({{"tag", connecting->tag}}), [this, weakAttempt, alive, current, handOff](const JsonObjectPtr&) {
          auto answered = weakAttempt.lock();
          if (!answered || !current(*answered)) return;
          int undecided = 0;
          if (!answered->outcome.compare_exchange_strong(undecided, 1)) return;
          Loom::CancelInvoke(answered->timeoutAction.load());
          handOff->Post([this, answered, alive, current] {
            // Checked again on the main thread: a disconnect can come between winning the
            // handshake and running this item.
            if (!Alive(alive) || !current(*answered)) return;
            // Set before onConnected, which may send requests: Request refuses socket requests
            // while this is false. The push events are subscribed before it as well.
            SocketConnected = true;
            UpdateSessionEvents();
            if (answered->onConnected) answered->onConnected();
          });
        });
  });
}

void Network::DisconnectSocket() {
  PATCHABLE_VOID(DisconnectSocket);
  // Socket requests end here without any callback, while URL requests stay listed and go on.
  std::erase_if(_requests, [](const NetworkRequestPtr& r) { return !r->IsUrl(); });
  // Raised even when there is no client, so callbacks of any earlier attempt count as stale from
  // here on.
  ++*_generation;
  _attempt.reset();
  if (!_client) return;
  SocketConnected = false;
  // Removed before disconnect, so that closing on purpose is not reported as ServerDisconnect.
  _client->RemoveStateHandler(_clientStateHandler);
  _client->clearOnEvents();
  _client->disconnect();
  _client.reset();
}

std::vector<NetworkRequestPtr> Network::ExtractRequestsForSocketReconnecting() {
  PATCHABLE(ExtractRequestsForSocketReconnecting);
  std::vector<NetworkRequestPtr> moved;
  std::erase_if(_requests, [&](const NetworkRequestPtr& r) {
    if (!r->RetryWhenErrord) return false;
    // A URL request that needs neither a connection nor a login is not affected by the reconnect
    // and stays. Whatever is moved out keeps its order, and a late answer to it is ignored.
    if (r->IsUrl() && !r->ConnectedOnly && !r->LoginedOnly) return false;
    moved.push_back(r);
    return true;
  });
  return moved;
}

void Network::OnSessionStateChanged(const std::shared_ptr<net::PomeloClient>& client, net::ClientState state) {
  PATCHABLE_VOID(OnSessionStateChanged, client, static_cast<int32_t>(state));
  std::weak_ptr<std::atomic<bool>> alive = _alive;
  // Posted even when the caller is already on the main thread, as with the connect time-out, so
  // the change keeps its place behind answers and pushes handed over before it.
  _handOff->Post([this, alive, client, state] {
    if (!Alive(alive)) return;
    engine::Log::Info(std::string("Socket state: ") + net::ClientStateName(state) + "   date: " + NowText());
    // The client may have been replaced or freed since the post. Only the current one may change
    // SocketConnected or raise an error.
    if (!client || client != _client) return;
    HandleSessionError(state);
  });
}

bool Network::HandleSessionError(net::ClientState state) {
  PATCHABLE(HandleSessionError, static_cast<int32_t>(state));
  NetworkError error;
  switch (state) {
    case net::ClientState::DISCONNECTED: error = NetworkError::ServerDisconnect; break;
    case net::ClientState::TIMEOUT: error = NetworkError::ConnectTimeout; break;
    case net::ClientState::ERROR:
      error = GetErrorWithSessionException(_client ? _client->Error() : nullptr);
      break;
    // States that are no failure are only logged by the caller and change nothing here.
    default: return false;
  }
  // Cleared before _errored, so its handler finds the socket down. Pending socket requests stay
  // listed, which lets the handler still extract them for a retry.
  SocketConnected = false;
  if (_errored) _errored(error, nullptr);
  return true;
}

NetworkError Network::GetErrorWithSessionException(std::exception_ptr exception) {
  PATCHABLE_STATIC(GetErrorWithSessionException, exception);
  if (!exception) return NetworkError::Unknown;
  try {
    // An exception_ptr does not reveal its type, so the exception is thrown again and sorted by
    // the catch clauses.
    std::rethrow_exception(exception);
  } catch (const net::SocketError& e) {
    // By meaning: a server that refuses or does not answer is the server's failure.
    switch (e.kind()) {
      case net::SocketError::Kind::ConnectionRefused:
      case net::SocketError::Kind::TimedOut: return NetworkError::ServerError;
      case net::SocketError::Kind::Other: return NetworkError::DeviceError;
    }
  } catch (...) {
  }
  return NetworkError::Unknown;
}

// ---- Pushes

int Network::RegisterEvent(const void* registrant, const std::string& name, EventHandler handler) {
  PATCHABLE(RegisterEvent, registrant, name, handler);
  auto& registrants = _events[name];
  auto it = std::find_if(registrants.begin(), registrants.end(), [&](const auto& r) { return r.first == registrant; });
  if (it == registrants.end()) {
    registrants.emplace_back(registrant, std::vector<Handler>{});
    // Taken anew because emplace_back may reallocate and invalidate the old iterator.
    it = registrants.end() - 1;
  }
  // One counter serves all events, so two handlers never get the same id while it counts up.
  // UnregisterEvent still needs the registrant and the name to find the handler.
  const int id = _nextHandler++;
  it->second.push_back({id, std::move(handler)});
  UpdateSessionEvents();
  return id;
}

void Network::UnregisterEvent(const void* registrant, const std::string& name, int handler) {
  PATCHABLE_VOID(UnregisterEvent, registrant, name, handler);
  auto entry = _events.find(name);
  if (entry == _events.end()) return;
  auto& registrants = entry->second;
  auto it = std::find_if(registrants.begin(), registrants.end(), [&](const auto& r) { return r.first == registrant; });
  if (it == registrants.end()) return;
  auto h = std::find_if(it->second.begin(), it->second.end(), [&](const Handler& x) { return x.id == handler; });
  if (h == it->second.end()) return;
  it->second.erase(h);
  // Emptied levels are erased from the inside out, so that _events keeps only names with at least
  // one handler, which are the names to subscribe.
  if (it->second.empty()) registrants.erase(it);
  if (registrants.empty()) _events.erase(entry);
  UpdateSessionEvents();
}

void Network::UnregisterEvent(const void* registrant) {
  PATCHABLE_VOID(UnregisterEvent/1, registrant);
  for (auto entry = _events.begin(); entry != _events.end();) {
    std::erase_if(entry->second, [&](const auto& r) { return r.first == registrant; });
    // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
    entry = entry->second.empty() ? _events.erase(entry) : std::next(entry);
  }
  UpdateSessionEvents();
}

void Network::UpdateSessionEvents() {
  PATCHABLE_VOID(UpdateSessionEvents);
  // Without a client the registry simply waits; the next successful handshake calls this again and
  // subscribes everything in it.
  if (!_client) return;
  // The subscriptions are rebuilt from the registry, one for each name however many handlers it
  // has, because Deliver passes the push on to all of them.
  _client->clearOnEvents();
  std::weak_ptr<std::atomic<bool>> alive = _alive;
  for (const auto& [name, registrants] : _events) {
    // The name is copied into the callback, since its registry entry may be erased while the
    // callback still exists.
    _client->on(name, [this, alive, handOff = _handOff, name = name](const JsonObjectPtr& message) {
      // The push's log text is written here, on the socket thread, off the main thread.
      handOff->Post([this, alive, name, message, text = MaskedJson(JsonValue(message))] {
        if (Alive(alive)) Deliver(name, message, text);
      });
    });
  }
}

void Network::Deliver(const std::string& name, const JsonObjectPtr& message, const std::string& text) {
  PATCHABLE_VOID(Deliver, name, message, text);
  const std::string written = text.empty() ? MaskedJson(JsonValue(message)) : std::string();
  engine::Log::Info(Line({"Server Event:   name: ", name, "   date: ", NowText(), "\r\n",
                          text.empty() ? std::string_view(written) : std::string_view(text), "\r\n"}));
  // Looked up at delivery and not at arrival: a push whose handlers have gone meanwhile is only
  // logged, and a handler added meanwhile receives it.
  auto entry = _events.find(name);
  if (entry == _events.end()) return;
  // A copy: handlers may change the registry while the push is delivered.
  auto registrants = entry->second;
  // A failing handler ends this push's delivery, not the runner's pass.
  engine::Log::Guarded("delivery of the push \"" + name + "\"", [&] {
    for (const auto& [registrant, handlers] : registrants) {
      // The copy fixes who is called: a handler removed during this delivery still gets this push,
      // and one added during it starts with the next.
      for (const Handler& handler : handlers) handler.call(message);
    }
  });
}

}  // namespace qemo
