// The server's HTTP side, on Boost.Beast's event loop: every connection waits for its bytes
// without holding a thread, so clients that send slowly, or not at all, only cost their memory
// until their time runs out, and never delay anyone else. Requests have a size limit (413 past
// it) and a time limit to arrive whole; connections have a limit in number.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct THttpRequest {
  std::string Method;
  std::string Path;                          // without the query, percent-decoded
  std::map<std::string, std::string> Query;  // percent-decoded
  std::string Authorization;
  std::string ContentType;
  std::string Body;
};

struct THttpResponse {
  int Status = 200;
  std::string ContentType = "application/json";
  std::string Body;
};

// Answers a request; may be called later and from any thread, exactly once.
using THttpReply = std::function<void(THttpResponse)>;
// Called on one of the server's threads for each request; it must not wait long there (hand
// slow work to a thread of its own and reply from there).
using THttpHandler = std::function<void(THttpRequest, THttpReply)>;

struct THttpLimits {
  size_t BodyBytes = (16 << 20) + (64 << 10);
  std::chrono::seconds RequestTime{30};  // for a request to arrive whole, or for a response to go
  size_t Connections = 2048;
  std::string TooLarge = "the request is larger than the server takes";
};

class THttpServer {
 public:
  // Listens on Address ("127.0.0.1", "::1", "0.0.0.0", ...) and Port (0: any free port). Raises
  // std::runtime_error when it cannot.
  THttpServer(const std::string& Address, uint16_t Port, const THttpLimits& Limits,
              THttpHandler Handler);
  ~THttpServer();
  THttpServer(const THttpServer&) = delete;
  THttpServer& operator=(const THttpServer&) = delete;

  uint16_t Port() const;
  // Serves on Threads threads until Stop; returns at once.
  void Start(unsigned Threads);
  // Stops serving and waits for the threads; connections are closed.
  void Stop();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// An error as every answer of the API gives it: {"error": Message}.
THttpResponse ErrorResponse(int Status, const std::string& Message);
