/*
 * Speaks HTTP/1.1 over a blocking loopback socket. Exchange writes one request, then reads until
 * the head and the body it announces are whole, or until the server closes. Bytes beyond one
 * answer stay in FReceived for the next call on the same connection, so calls must follow one
 * another. Http wraps a single exchange in a connection of its own, and Upload builds a multipart
 * body and sends it through Http.
 */
#include "tests/support/uHttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace {

// The value of the head's field Name ("Content-Type"), if it has one.
std::optional<std::string> Field(const std::string& Head, const std::string& Name) {
  // The leading line break lets the name match only at the start of a line, never inside another
  // field's value. The match is case-sensitive.
  const std::string Key = "\r\n" + Name + ": ";
  const size_t At = Head.find(Key);
  if (At == std::string::npos) return std::nullopt;
  const size_t Start = At + Key.size();
  // The head comes without its closing blank line, so its last field has no line break after it;
  // the count is then huge and substr stops at the end of the text.
  return Head.substr(Start, Head.find("\r\n", Start) - Start);
}

}  // namespace

nlohmann::json THttpAnswer::Json() const {
  // With exceptions off, a body that is no JSON gives a discarded value instead of a throw.
  return nlohmann::json::parse(Body, nullptr, false);
}

THttpConnection::THttpConnection(uint16_t Port)
    : FSocket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_port = htons(Port);
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (FSocket >= 0 &&
      connect(FSocket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0) {
    // A refused connection leaves -1, which Connected, Exchange and the destructor all test.
    close(FSocket);
    FSocket = -1;
  }
  const int One = 1;
  if (FSocket >= 0) setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &One, sizeof One);
}

THttpConnection::~THttpConnection() {
  if (FSocket >= 0) close(FSocket);
}

THttpAnswer THttpConnection::Exchange(const std::string& Method, const std::string& Target,
                                      const THttpHeaders& Headers, const std::string& Body) {
  THttpAnswer Answer;
  if (FSocket < 0) return Answer;
  std::string Request = Method + " " + Target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (const auto& [Name, Value] : Headers)
    Request += Name + ": " + Value + "\r\n";
  Request += "Content-Length: " + std::to_string(Body.size()) + "\r\n\r\n" + Body;
  // A server that answers before the body is whole may stop reading; what it said still counts.
  for (size_t Sent = 0; Sent < Request.size();) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE would
    // end the test program.
    const ssize_t Wrote = send(FSocket, Request.data() + Sent, Request.size() - Sent, MSG_NOSIGNAL);
    if (Wrote <= 0) break;
    Sent += size_t(Wrote);
  }
  std::string& Reply = FReceived;
  char Chunk[65536];
  size_t HeadEnd = std::string::npos;
  std::optional<size_t> Length;
  bool Closed = false;
  while (!Closed) {
    if (HeadEnd == std::string::npos && (HeadEnd = Reply.find("\r\n\r\n")) != std::string::npos)
      if (const auto Given = Field(Reply.substr(0, HeadEnd), "Content-Length"))
        Length = std::stoul(*Given);
    // The 4 is the blank line that ends the head: with HeadEnd 100 and a length of 5, the answer
    // is whole at 109 bytes.
    if (Length && Reply.size() >= HeadEnd + 4 + *Length) break;
    const ssize_t Read = recv(FSocket, Chunk, sizeof Chunk, 0);
    Closed = Read <= 0;
    if (!Closed) Reply.append(Chunk, size_t(Read));
  }
  // A close before the announced length was reached is no answer; without a length, the close is
  // what ends the body.
  if (!Reply.starts_with("HTTP/1.1 ") || HeadEnd == std::string::npos || (Closed && Length)) {
    Reply.clear();
    return Answer;
  }
  const std::string Head = Reply.substr(0, HeadEnd);
  // "HTTP/1.1 " is nine characters long, so the three digits of the status start at index 9.
  Answer.Status = std::stoi(Reply.substr(9, 3));
  Answer.ContentType = Field(Head, "Content-Type").value_or("");
  const size_t BodyLength = Length.value_or(Reply.size() - HeadEnd - 4);
  Answer.Body = Reply.substr(HeadEnd + 4, BodyLength);
  // Removes this answer alone; what follows it belongs to the next exchange.
  Reply.erase(0, HeadEnd + 4 + BodyLength);
  return Answer;
}

THttpAnswer Http(uint16_t Port, const std::string& Method, const std::string& Target,
                 const THttpHeaders& Headers, const std::string& Body) {
  THttpHeaders Closing = Headers;
  Closing["Connection"] = "close";
  return THttpConnection(Port).Exchange(Method, Target, Closing, Body);
}

THttpAnswer Upload(uint16_t Port, const TUpload& Upload) {
  const std::string Boundary = "----arena-test-boundary-7d3f";
  std::string Body = "--" + Boundary + "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\n" +
                     Upload.Name + "\r\n--" + Boundary +
                     "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
                     Upload.FileName + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
                     Upload.Bytes + "\r\n--" + Boundary + "--\r\n";
  THttpHeaders Headers = {{"Content-Type", "multipart/form-data; boundary=" + Boundary}};
  if (!Upload.Token.empty()) Headers["Authorization"] = "Bearer " + Upload.Token;
  return Http(Port, "POST", "/api/players", Headers, Body);
}
