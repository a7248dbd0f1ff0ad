// TBlockingClientSocket over TLS against a loopback OpenSSL server in a thread
// of the test: the handshake and what it reports of the server, bytes both
// ways, certificate checks against a CA file and the host name, session
// resumption, and the failures: a peer that drops the handshake, a cancel
// and a time-out while the handshake waits.
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "loopback.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_certificate.h"
#include "transport/blocking_client_socket.h"
#include "transport/tls_certificate.h"
#include "transport/tls_context.h"
#include "transport/tls_session_pool.h"

using namespace drelm::transport;
using namespace drelm::transport::testing;
using drelm::testing::MakeTestCertificate;
using drelm::testing::OpenSslToolAvailable;
using drelm::testing::TTempFolder;
using drelm::testing::TTestCertificate;
using drelm::testing::WriteFile;

namespace {

// Each byte depends on its position, so a lost, doubled or shifted block changes every byte after
// it and fails the comparison.
std::string Pattern(std::size_t size) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return data;
}

// Hex SHA-256 digest of the certificate in lowercase without separators, the form the test turns
// the socket's fingerprint into; empty when the file cannot be opened.
std::string FingerprintOfFile(const std::filesystem::path& file) {
  FILE* in = std::fopen(file.c_str(), "r");
  if (!in) return {};
  X509* certificate = PEM_read_X509(in, nullptr, nullptr, nullptr);
  std::fclose(in);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  X509_digest(certificate, EVP_sha256(), digest, &length);
  X509_free(certificate);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

// A TLS server on a loopback port; each accepted connection is handed, after
// the handshake, to the test's session function in the server's thread.
class TTlsLoopbackServer {
 public:
  using TSession = std::function<void(SSL*)>;

  // Loads the test certificate and its key into one server context that every accepted connection
  // shares.
  explicit TTlsLoopbackServer(const TTestCertificate& certificate)
      : context_(SSL_CTX_new(TLS_server_method())) {
    SSL_CTX_use_certificate_file(context_, certificate.CertFile.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(context_, certificate.KeyFile.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_set_session_id_context(context_, reinterpret_cast<const unsigned char*>("t"), 1);
  }
  // The thread is joined before the context is freed because session threads still call SSL_new on
  // it.
  ~TTlsLoopbackServer() {
    if (thread_.joinable()) thread_.join();
    SSL_CTX_free(context_);
  }
  std::uint16_t Port() const { return listener_.Port(); }

  // Serves `connections` connections, each in a thread of its own, so that
  // a control connection and its data connections are served at once.
  void Serve(TSession session, int connections = 1) {
    thread_ = std::thread([this, session, connections] {
      std::vector<std::thread> sessions;
      for (int i = 0; i < connections; ++i) {
        // Shared so that the copy captured by the session thread keeps the descriptor alive until
        // that thread ends.
        auto peer = std::make_shared<TUniqueFd>(listener_.AcceptPeer());
        // A failed accept stops accepting; sessions already started are still joined below.
        if (peer->Get() < 0) break;
        sessions.emplace_back([this, session, peer] {
          SSL* ssl = SSL_new(context_);
          SSL_set_fd(ssl, peer->Get());
          // The session function runs only after a completed handshake; a failed one just frees
          // the connection.
          if (SSL_accept(ssl) == 1) session(ssl);
          SSL_free(ssl);
        });
      }
      // The serving thread ends only after every session has ended, so the destructor's join waits
      // for all of them.
      for (std::thread& running : sessions) running.join();
    });
  }
  // Accepts one connection and hands the plain descriptor to `body`.
  void ServePlain(std::function<void(int)> body) {
    thread_ = std::thread([this, body] {
      TUniqueFd peer = listener_.AcceptPeer();
      if (peer.Get() >= 0) body(peer.Get());
    });
  }

 private:
  TLoopbackListener listener_;
  SSL_CTX* context_;
  std::thread thread_;
};

// Collects everything until SSL_read returns 0 or less, that is until the client's close_notify,
// an error or a dropped connection.
std::string ReadAllTls(SSL* ssl) {
  std::string all;
  char block[65536];
  for (;;) {
    const int n = SSL_read(ssl, block, sizeof block);
    if (n <= 0) return all;
    all.append(block, static_cast<std::size_t>(n));
  }
}

// Writes in pieces of at most 1 MiB so the length fits SSL_write's int, looping over partial
// writes; false on the first failed write.
bool WriteAllTls(SSL* ssl, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const int n = SSL_write(ssl, data.data() + done,
                            static_cast<int>(std::min<std::size_t>(data.size() - done, 1 << 20)));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Waits (at most 5 s) until the client has sent something: its hello.
void AwaitHello(int fd) {
  pollfd p{fd, POLLIN, 0};
  poll(&p, 1, 5000);
}

class TlsSocketTest : public TSocketTest {
 protected:
  // MakeTestCertificate needs the openssl program, so without it the test is skipped rather than
  // failed.
  void SetUp() override {
    if (!OpenSslToolAvailable())
      GTEST_SKIP() << "the openssl program is not installed (Debian package openssl)";
    certificate_ = MakeTestCertificate(folder_.Path(), "server", "localhost");
  }
  void Connect(TBlockingClientSocket& socket, std::uint16_t port, const std::string& host = "127.0.0.1") {
    socket.Host = host;
    socket.Port = port;
    // Five seconds bounds each wait, so a broken server fails the test instead of hanging it.
    socket.Timeout = 5;
    socket.Open();
  }

  TTempFolder folder_{"drelm-tls-socket"};
  TTestCertificate certificate_;
};

TEST_F(TlsSocketTest, CarriesLinesAndBlocksBothWaysAndReportsTheServer) {
  const std::string download = Pattern(3 * 1024 * 1024 + 17);
  const std::string upload = Pattern(2 * 1024 * 1024 + 5);
  std::string uploaded;
  TTlsLoopbackServer server(certificate_);
  server.Serve([&](SSL* ssl) {
    char line[16] = {};
    // Reads exactly the seven bytes of the expected line; anything else ends the session without a
    // reply.
    if (SSL_read(ssl, line, 7) != 7 || std::string(line) != "HELLO\r\n") return;
    // Both lines go in one write, so ReadLn has to split them out of one buffered read.
    WriteAllTls(ssl, "220 first\r\n220 second\r\n");
    WriteAllTls(ssl, download);
    // The close_notify after the download is what makes ReceiveBuf return 0 and leaves the socket
    // no longer connected.
    SSL_shutdown(ssl);
  });

  TTlsContext context;
  TBlockingClientSocket socket;
  Connect(socket, server.Port());
  socket.StartTls(context);
  ASSERT_TRUE(socket.TlsActive());
  const TTlsPeer& peer = socket.TlsPeer();
  EXPECT_EQ(peer.Version, "TLSv1.3");
  EXPECT_FALSE(peer.Cipher.empty());
  EXPECT_FALSE(peer.Resumed);
  // Self-signed: not verified against the system's store, yet fully described.
  EXPECT_FALSE(peer.Verified);
  EXPECT_NE(peer.VerifyError.find("self-signed"), std::string::npos) << peer.VerifyError;
  EXPECT_NE(peer.Certificate.Subject.find("CN=localhost"), std::string::npos) << peer.Certificate.Subject;
  EXPECT_EQ(peer.Certificate.Issuer, peer.Certificate.Subject);
  // Only the length of the text form is compared, since the actual dates depend on when the
  // certificate was made.
  EXPECT_EQ(peer.Certificate.NotBefore.size(), std::string("2026-01-01 00:00:00 UTC").size());
  EXPECT_NE(peer.Certificate.NotBefore, peer.Certificate.NotAfter);
  // Drops the seven-character "SHA256:" prefix, then the colons and the upper case, to match
  // FingerprintOfFile's bare lowercase hex.
  std::string digits = peer.Certificate.Fingerprint.substr(7);
  std::erase(digits, ':');
  for (char& c : digits) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(digits, FingerprintOfFile(certificate_.CertFile));

  socket.SendText("HELLO\r\n");
  EXPECT_EQ(socket.ReadLn(), "220 first");
  EXPECT_EQ(socket.ReadLn(), "220 second");
  std::string received;
  // The block is larger than one 16 KiB record, so ReceiveBuf's filling from records that have
  // already arrived is exercised.
  char block[40000];
  for (;;) {
    const int n = socket.ReceiveBuf(block, sizeof block);
    if (n <= 0) break;
    received.append(block, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(received.size(), download.size());
  // EXPECT_TRUE on the comparison keeps a failure from printing megabytes of data.
  EXPECT_TRUE(received == download);
  EXPECT_FALSE(socket.Connected());

  // Upload: the server reads until our close_notify.
  {
    // The scope matters: the sink's destructor joins its thread, so uploaded is complete once the
    // block ends.
    TTlsLoopbackServer sink(certificate_);
    sink.Serve([&](SSL* ssl) { uploaded = ReadAllTls(ssl); });
    TBlockingClientSocket sender;
    Connect(sender, sink.Port());
    sender.StartTls(context);
    sender.SendBuf(upload.data(), static_cast<int>(upload.size()));
    // Close sends the close_notify that ends ReadAllTls in the server.
    sender.Close();
  }  // the server's thread has ended
  EXPECT_EQ(uploaded.size(), upload.size());
  EXPECT_TRUE(uploaded == upload);
}

TEST_F(TlsSocketTest, VerifiesTheChainAndTheHostNameAgainstACaFile) {
  const TTestCertificate otherName = MakeTestCertificate(folder_.Path(), "other", "elsewhere.invalid", false);
  struct TCase {
    const TTestCertificate* served;
    std::string host;
    bool verified;
    std::string error;
  };
  const TCase cases[] = {
      {&certificate_, "localhost", true, ""},
      {&certificate_, "127.0.0.1", true, ""},
      {&otherName, "localhost", false, "mismatch"},
      {&otherName, "127.0.0.1", false, "mismatch"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.served->CertFile.filename().string() + " as " + c.host);
    TTlsLoopbackServer server(*c.served);
    server.Serve([](SSL* ssl) { SSL_shutdown(ssl); });
    TTlsContext context(c.served->CertFile.string());
    TBlockingClientSocket socket;
    Connect(socket, server.Port(), c.host);
    socket.StartTls(context);
    EXPECT_EQ(socket.TlsPeer().Verified, c.verified);
    // find of an empty string returns 0, so cases without an expected error only check Verified.
    EXPECT_NE(socket.TlsPeer().VerifyError.find(c.error), std::string::npos) << socket.TlsPeer().VerifyError;
    socket.Close();
  }
}

TEST_F(TlsSocketTest, ACaFileThatCannotBeReadIsRefused) {
  // A missing file and a file without a certificate must both be refused when the context is
  // built, before any connection.
  WriteFile(folder_.Path() / "junk.pem", "not a certificate");
  for (const std::string& file :
       {(folder_.Path() / "missing.pem").string(), (folder_.Path() / "junk.pem").string()}) {
    SCOPED_TRACE(file);
    try {
      TTlsContext context(file);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("cannot read the certificate file"), std::string::npos)
          << e.what();
    }
  }
}

TEST_F(TlsSocketTest, ASecondConnectionResumesTheFirstOnesSession) {
  TTlsLoopbackServer server(certificate_);
  // Each session greets, then reads until the client closes, so the server side stays open while
  // the client works.
  server.Serve(
      [](SSL* ssl) {
        WriteAllTls(ssl, "220 ready\r\n");
        ReadAllTls(ssl);
        SSL_shutdown(ssl);
      },
      3);
  TTlsContext context;
  TBlockingClientSocket control;
  Connect(control, server.Port());
  control.StartTls(context);
  // The server's session tickets come with its first record.
  EXPECT_EQ(control.ReadLn(), "220 ready");
  for (int data = 0; data < 2; ++data) {
    SCOPED_TRACE(data);
    TBlockingClientSocket dataSocket;
    Connect(dataSocket, server.Port());
    // Each data connection offers the session obtained from the shared context after the control
    // connection's handshake and first record; both must be resumed.
    dataSocket.StartTls(context, SessionToResume(context));
    EXPECT_TRUE(dataSocket.TlsPeer().Resumed);
    // A resumed handshake still reports the server certificate of the full handshake.
    EXPECT_EQ(dataSocket.TlsPeer().Certificate.Fingerprint, control.TlsPeer().Certificate.Fingerprint);
    EXPECT_EQ(dataSocket.ReadLn(), "220 ready");
    dataSocket.Close();
  }
  control.Close();
}

TEST_F(TlsSocketTest, APeerThatDropsTheHandshakeFailsItWithAClearMessage) {
  struct TCase {
    const char* name;
    std::function<void(int)> server;
  };
  const TCase cases[] = {
      // Each waits for the client's hello, so that it acts during the
      // handshake and not while the client is still connecting.
      {"closes", [](int fd) { AwaitHello(fd); }},
      {"answers in plain text",
       [](int fd) {
         AwaitHello(fd);
         // Plain text where a TLS server's answer is expected.
         SendAll(fd, "220 plain FTP here\r\n");
       }},
      {"resets",
       [](int fd) {
         AwaitHello(fd);
         ResetOnClose(fd);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTlsLoopbackServer server(certificate_);
    server.ServePlain(c.server);
    TTlsContext context;
    TBlockingClientSocket socket;
    Connect(socket, server.Port());
    try {
      socket.StartTls(context);
      ADD_FAILURE() << "the handshake succeeded";
    } catch (const ESocketException& e) {
      const std::string message = e.what();
      // Either message is accepted, since a reset peer can surface as the reset text or as a
      // failed handshake.
      EXPECT_TRUE(message.starts_with("TLS handshake failed: ") || message == "connection reset by peer")
          << message;
    }
    // Any handshake failure leaves the socket fully reset, neither connected nor in TLS.
    EXPECT_FALSE(socket.Connected());
    EXPECT_FALSE(socket.TlsActive());
  }
}

TEST_F(TlsSocketTest, ACancelOrATimeOutEndsAHandshakeThatGetsNoAnswer) {
  // Holds the plain server threads in their loops; it is set before each server's destructor
  // joins, so that join can end.
  std::atomic<bool> release{false};
  TTlsLoopbackServer server(certificate_);
  std::uint16_t port = server.Port();
  server.ServePlain([&](int) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  const TAbortOutcome outcome = AbortWhileBlocked([&](const std::function<void()>& aboutToBlock) {
    TTlsContext context;
    TBlockingClientSocket socket;
    Connect(socket, port);
    // A bound of 60 s is far longer than the abort takes, so only the abort can end this wait
    // within a second.
    socket.Timeout = 60;
    aboutToBlock();
    socket.StartTls(context);
  });
  // Lets the first silent server's thread end; the second server reuses the flag.
  release = true;
  EXPECT_TRUE(outcome.threw);
  EXPECT_FALSE(outcome.endedBeforePost);
  EXPECT_EQ(outcome.message, "operation timed out or aborted");
  EXPECT_LT(outcome.msAfterPost, 1000);

  // Time-out 0: the handshake only looks whether the answer is there.
  release = false;
  TTlsLoopbackServer silent(certificate_);
  silent.ServePlain([&](int) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  TTlsContext context;
  TBlockingClientSocket socket;
  Connect(socket, silent.Port());
  // TimeoutMs turns 0 seconds into a 0 ms wait, so the wait for the server's answer ends at once
  // with the timed-out text.
  socket.Timeout = 0;
  try {
    socket.StartTls(context);
    ADD_FAILURE() << "the handshake succeeded";
  } catch (const ESocketException& e) {
    EXPECT_STREQ(e.what(), "operation timed out or aborted");
  }
  // Set before the silent servers' destructors join their threads.
  release = true;
}

// The normalised form is "SHA256:" and 32 colon-separated upper-case hex pairs; a prefix in any
// case, no prefix, and colons or none are all accepted, and anything else gives an empty string.
TEST(TlsFingerprint, NormalizesWhatAUserTypes) {
  const std::string canonical =
      "SHA256:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:"
      "FF";
  const std::string digits = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
  struct TCase {
    std::string text;
    std::string expected;
  };
  // The failing inputs: 62 and 66 digits, another digest name, a non-hex character at the right
  // length, an empty text, a bare prefix, and CR LF inside the digits.
  const TCase cases[] = {
      {canonical, canonical},
      {"sha256:" + digits, canonical},
      {digits, canonical},
      {canonical.substr(7), canonical},
      {digits.substr(2), ""},        // too short
      {digits + "00", ""},           // too long
      {"SHA1:" + digits, ""},        // another digest
      {digits.substr(1) + "g", ""},  // not hex
      {"", ""},
      {"SHA256:", ""},
      {digits.substr(0, 10) + "\r\n" + digits.substr(10), ""},
  };
  // The input is streamed with any failure so the failing case can be told apart.
  for (const TCase& c : cases) EXPECT_EQ(NormalizeFingerprint(c.text), c.expected) << c.text;
}

}  // namespace
