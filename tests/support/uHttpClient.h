// A small HTTP/1.1 client that speaks to a server on 127.0.0.1 over a real socket, as any client
// would: one request on a connection of its own, or many in turn on one kept alive.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

struct THttpAnswer {
  int Status = 0;  // 0: no answer
  std::string ContentType;
  std::string Body;
  nlohmann::json Json() const;
};

using THttpHeaders = std::map<std::string, std::string>;

class THttpConnection {
 public:
  explicit THttpConnection(uint16_t Port);
  ~THttpConnection();
  THttpConnection(const THttpConnection&) = delete;
  THttpConnection& operator=(const THttpConnection&) = delete;

  bool Connected() const { return FSocket >= 0; }
  // Sends the request and reads its answer: the length its head gives, or else all until the
  // server closes. No answer (status 0) when the connection fails.
  THttpAnswer Exchange(const std::string& Method, const std::string& Target,
                       const THttpHeaders& Headers = {}, const std::string& Body = "");

 private:
  int FSocket = -1;
  std::string FReceived;  // what came beyond the answers read so far
};

// One request on a connection of its own, which the server is asked to close after it.
THttpAnswer Http(uint16_t Port, const std::string& Method, const std::string& Target,
                 const THttpHeaders& Headers = {}, const std::string& Body = "");

// A player's upload to arena-server: its bytes under its name, as a multipart/form-data POST.
struct TUpload {
  std::string Token;  // empty: no Authorization header
  std::string Name;
  std::string FileName;
  std::string Bytes;
};
THttpAnswer Upload(uint16_t Port, const TUpload& Upload);
