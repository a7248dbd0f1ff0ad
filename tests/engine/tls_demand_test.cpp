// Which refusals of a log-on in clear text say that the server takes only
// FTP over TLS: the worker gives up on those at once instead of trying again.
#include <gtest/gtest.h>

#include "engine/tls_texts.h"

namespace {

struct TDemandCase {
  const char* reply;
  bool demandsTls;
};

// Replies of real servers, and refusals that only look alike.
const TDemandCase kCases[] = {
    {"550 SSL/TLS required on the control channel.", true},     // pyftpdlib, ProFTPD
    {"530 Non-anonymous sessions must use encryption.", true},  // vsftpd
    {"530 This server does not allow plain FTP. You have to use FTP over TLS.", true},
    {"421 Sorry, cleartext sessions and weak ciphers are not accepted on this server. Please reconnect "
     "using TLS security mechanisms.",
     true},  // Pure-FTPd
    {"534 Policy requires SSL.", true},
    {"534 Request denied for policy reasons.", true},
    {"530 Login incorrect.", false},
    {"530 User classless unknown.", false},  // "ssl" inside a word
    {"530 User tlsadmin cannot log in.", false},
    {"331 Please use TLS next time.", false},  // not a refusal
    {"230 Logged on", false},
    {"55", false},
    {"", false},
};

TEST(TlsDemand, RefusalsThatNameTlsAsAWordOrCode534) {
  for (const TDemandCase& c : kCases)
    EXPECT_EQ(drelm::engine::ReplyDemandsTls(c.reply), c.demandsTls) << c.reply;
}

}  // namespace
