/*
 * Serves HTTP/1.1 on Asio and Beast: an accept loop gives each admitted connection a session,
 * which reads a request, passes it to the handler, writes the reply and reads again while the
 * connection is kept alive. All threads run one io_context, but a session's steps run on its own
 * strand, so its fields need no lock. Pending callbacks hold the session by shared pointer and so
 * decide how long it lives. The constructor binds the port, Start begins accepting, and Stop
 * abandons what is pending and joins the threads.
 */
#include "server/uHttpServer.h"

#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr size_t HeaderBytes = 16 << 10;
// After refusing a request that is too large, what the client still sends is read and dropped
// for a while, so that it sees the answer rather than a reset connection.
constexpr auto DrainTime = std::chrono::seconds(5);
// Bounds the dropping by volume, 67108864 bytes, as the time above bounds it by duration;
// whichever is reached first ends it.
constexpr size_t DrainBytes = 64 << 20;

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Decodes once, left to right: "%2F" gives 2 * 16 + 15 = 47, a slash. A percent sign without two
// hex digits after it, as in "100%" or "%G1", stays as it is. The plus sign means a blank in
// queries but not in paths.
std::string Decoded(std::string_view Text, bool PlusIsSpace) {
  std::string Out;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '%' && I + 2 < Text.size() && HexValue(Text[I + 1]) >= 0 &&
        HexValue(Text[I + 2]) >= 0) {
      Out += char(HexValue(Text[I + 1]) * 16 + HexValue(Text[I + 2]));
      I += 2;
    } else {
      Out += PlusIsSpace && Text[I] == '+' ? ' ' : Text[I];
    }
  }
  return Out;
}

// Splits before decoding, so that an encoded "&" or "=" stays inside its name or value. For a
// repeated name the last value wins: "a=1&b&a=2" gives a as "2" and b as empty.
std::map<std::string, std::string> QueryOf(std::string_view Query) {
  std::map<std::string, std::string> Fields;
  while (!Query.empty()) {
    const size_t End = std::min(Query.find('&'), Query.size());
    const std::string_view Pair = Query.substr(0, End);
    const size_t Equals = Pair.find('=');
    if (Equals != std::string_view::npos)
      Fields[Decoded(Pair.substr(0, Equals), true)] = Decoded(Pair.substr(Equals + 1), true);
    else if (!Pair.empty())
      Fields[Decoded(Pair, true)] = "";
    Query.remove_prefix(std::min(End + 1, Query.size()));
  }
  return Fields;
}

// Used by all sessions on all threads. Limits and Handler are set before the threads start and
// then just read; Connections changes while they run and is therefore atomic. The handler can be
// called on several threads at once.
struct TShared {
  THttpLimits Limits;
  THttpHandler Handler;
  std::atomic<size_t> Connections = 0;
};

class TSession : public std::enable_shared_from_this<TSession> {
 public:
  TSession(tcp::socket&& Socket, TShared& Shared) : FStream(std::move(Socket)), FShared(Shared) {}
  // Undoes the increment made in Accept. It runs when the last callback or reply lets go of the
  // session, so a closed connection still counts while a handler holds its reply.
  ~TSession() { --FShared.Connections; }

  void Start() {
    // Accept's callback runs outside this session's strand; dispatch moves the first read onto it.
    net::dispatch(FStream.get_executor(),
                  beast::bind_front_handler(&TSession::Read, shared_from_this()));
  }

 private:
  void Read() {
    // A Beast parser takes a single message, so each request needs a new one. FBuffer is kept,
    // since it may already hold the start of the next request.
    FParser.emplace();
    FParser->header_limit(HeaderBytes);
    FParser->body_limit(FShared.Limits.BodyBytes);
    // One deadline for the whole request, header and body. On a kept connection it also covers the
    // idle wait before the next request.
    FStream.expires_after(FShared.Limits.RequestTime);
    http::async_read(FStream, FBuffer, *FParser,
                     beast::bind_front_handler(&TSession::OnRead, shared_from_this()));
  }

  void OnRead(beast::error_code Error, size_t) {
    if (Error == http::error::body_limit)
      return Refuse(ErrorResponse(413, FShared.Limits.TooLarge));
    if (Error == http::error::header_limit)
      return Refuse(ErrorResponse(431, "the request's header is too large"));
    // The client's ordinary hang-up and a timeout end here too, without an answer.
    if (Error) return Close();
    http::request<http::string_body> Message = FParser->release();
    FKeepAlive = Message.keep_alive();
    THttpRequest Request;
    Request.Method = std::string(Message.method_string());
    const std::string_view Target(Message.target().data(), Message.target().size());
    // The path ends at the first raw question mark, found before decoding: "/a%3Fb?x=1" gives the
    // path "/a?b" and the query x=1.
    const size_t Question = std::min(Target.find('?'), Target.size());
    Request.Path = Decoded(Target.substr(0, Question), false);
    if (Question < Target.size()) Request.Query = QueryOf(Target.substr(Question + 1));
    Request.Authorization = std::string(Message[http::field::authorization]);
    Request.ContentType = std::string(Message[http::field::content_type]);
    Request.Body = std::move(Message.body());
    auto Self = shared_from_this();
    try {
      FShared.Handler(std::move(Request), [Self](THttpResponse Response) {
        // The handler may reply later and from another thread; posting brings the write back onto
        // the strand. It must reply once per request, as a second reply would start a write beside
        // the first.
        net::post(Self->FStream.get_executor(), [Self, Response = std::move(Response)]() mutable {
          Self->Write(std::move(Response));
        });
      });
    } catch (const std::exception& Problem) {
      Write(ErrorResponse(500, Problem.what()));
    }
  }

  void Write(THttpResponse Response) {
    // Shared because async_write needs the message alive until it completes; the callback below
    // holds it.
    auto Message = std::make_shared<http::response<http::string_body>>(
        http::status(unsigned(Response.Status)), 11);
    Message->set(http::field::server, "arena-server");
    Message->set(http::field::content_type, Response.ContentType);
    Message->set(http::field::cache_control, "no-store");
    Message->set("X-Content-Type-Options", "nosniff");
    Message->body() = std::move(Response.Body);
    Message->keep_alive(FKeepAlive && !FDraining);
    // Must follow the body, from whose size it sets Content-Length.
    Message->prepare_payload();
    // Renewed because the deadline set before the read has gone on running while the handler
    // worked.
    FStream.expires_after(FShared.Limits.RequestTime);
    http::async_write(FStream, *Message,
                      [Self = shared_from_this(), Message](beast::error_code Error, size_t) {
                        if (Error) return Self->Close();
                        if (Self->FDraining) return Self->Drain();
                        if (!Message->keep_alive()) return Self->Close();
                        Self->Read();
                      });
  }

  void Refuse(THttpResponse Response) {
    FDraining = true;
    Write(std::move(Response));
  }

  void Drain() {
    beast::error_code Ignored;
    // Ends the sending side alone: the client learns that the answer is complete while its
    // remaining bytes can still be read.
    FStream.socket().shutdown(tcp::socket::shutdown_send, Ignored);
    FStream.expires_after(DrainTime);
    DrainSome();
  }

  void DrainSome() {
    FStream.async_read_some(net::buffer(FDiscard),
                            [Self = shared_from_this()](beast::error_code Error, size_t Read) {
                              // Every chunk overwrites the same buffer, and its size is all that
                              // is kept. The deadline set in Drain is not renewed here, so a slow
                              // sender cannot prolong it.
                              Self->FDrained += Read;
                              if (Error || Self->FDrained > DrainBytes) return Self->Close();
                              Self->DrainSome();
                            });
  }

  void Close() {
    beast::error_code Ignored;
    FStream.socket().shutdown(tcp::socket::shutdown_both, Ignored);
    FStream.close();
  }

  beast::tcp_stream FStream;
  beast::flat_buffer FBuffer;
  std::optional<http::request_parser<http::string_body>> FParser;
  TShared& FShared;
  bool FKeepAlive = false;
  bool FDraining = false;
  size_t FDrained = 0;
  std::array<char, 16384> FDiscard{};
};

}  // namespace

struct THttpServer::TImpl {
  // Declared first, so that it outlives the sessions the context still holds when it goes.
  TShared Shared;
  net::io_context Context;
  tcp::acceptor Acceptor{Context};
  std::vector<std::thread> Threads;

  void Accept() {
    Acceptor.async_accept(net::make_strand(Context),
                          [this](beast::error_code Error, tcp::socket Socket) {
                            if (Error == net::error::operation_aborted) return;
                            if (!Error) {
                              // Counts first and compares after: with a limit of 100 the 101st is
                              // counted, taken off again and closed unanswered. No session exists
                              // for it, so no destructor would lower the count.
                              if (++Shared.Connections > Shared.Limits.Connections) {
                                --Shared.Connections;
                                beast::error_code Ignored;
                                Socket.close(Ignored);
                              } else {
                                std::make_shared<TSession>(std::move(Socket), Shared)->Start();
                              }
                            }
                            // One accept is pending at a time. Errors other than an abort also
                            // lead here, so a failed connection does not end the loop.
                            Accept();
                          });
  }
};

THttpServer::THttpServer(const std::string& Address, uint16_t Port, const THttpLimits& Limits,
                         THttpHandler Handler)
    : FImpl(std::make_unique<TImpl>()) {
  FImpl->Shared.Limits = Limits;
  FImpl->Shared.Handler = std::move(Handler);
  beast::error_code Error;
  // Takes numeric addresses only; a host name such as "localhost" is refused.
  const net::ip::address Ip = net::ip::make_address(Address, Error);
  if (Error) throw std::runtime_error("no IP address: '" + Address + "'");
  const tcp::endpoint Endpoint(Ip, Port);
  FImpl->Acceptor.open(Endpoint.protocol(), Error);
  // Has to precede bind to have effect; it lets a restarted server take the port while old
  // connections linger. After a first error the later steps are skipped, and the check below
  // reports it.
  if (!Error) FImpl->Acceptor.set_option(net::socket_base::reuse_address(true), Error);
  if (!Error) FImpl->Acceptor.bind(Endpoint, Error);
  if (!Error) FImpl->Acceptor.listen(net::socket_base::max_listen_connections, Error);
  if (Error)
    throw std::runtime_error("cannot listen on " + Address + " port " + std::to_string(Port) +
                             ": " + Error.message());
}

THttpServer::~THttpServer() {
  Stop();
}

uint16_t THttpServer::Port() const {
  return FImpl->Acceptor.local_endpoint().port();
}

void THttpServer::Start(unsigned Threads) {
  // Comes before the threads, because run returns as soon as the context has no work; the pending
  // accept keeps it busy.
  FImpl->Accept();
  for (unsigned I = 0; I < std::max(1u, Threads); ++I)
    FImpl->Threads.emplace_back([this] { FImpl->Context.run(); });
}

void THttpServer::Stop() {
  // Queued callbacks are dropped and running ones finish before the join, so this must not be
  // called from a server thread. A second call, as from the destructor, finds no threads and does
  // nothing more.
  FImpl->Context.stop();
  for (std::thread& Thread : FImpl->Threads)
    Thread.join();
  FImpl->Threads.clear();
}

THttpResponse ErrorResponse(int Status, const std::string& Message) {
  // Bytes that are not valid UTF-8, which a message may echo from a request, are replaced; by
  // default dump would throw on them.
  return {Status, "application/json",
          nlohmann::json{{"error", Message}}.dump(-1, ' ', false,
                                                  nlohmann::json::error_handler_t::replace)};
}
