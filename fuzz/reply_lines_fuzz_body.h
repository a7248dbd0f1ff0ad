#pragma once
// Properties of reply gathering for any stream of bytes from a server: the
// stream is cut into lines as the line reader cuts them and fed to reply
// assemblers one reply after the other. Shared by the libFuzzer target and
// the bounded random-input test.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/ftp_strings.h"
#include "engine/reply_text.h"
#include "transport/line_cut.h"

namespace drelm::fuzz {

// Returns the name of a broken property, or null.
inline const char* CheckReplyLines(std::string_view stream) {
  engine::TReplyAssembler reply;
  bool fresh = true;
  while (!stream.empty()) {
    const transport::TCutLine cut = transport::CutLine(stream);
    const std::string_view line = cut.Line;
    stream = cut.Rest;
    try {
      const int before = reply.Code();
      const bool complete = reply.Add(line);
      if (!fresh && reply.Code() != before) return "a continuation line changed the reply's code";
      fresh = false;
      if (complete) {
        if (reply.Code() < -99 || reply.Code() > 999) return "a code of more than three characters";
        const bool looksContinued = line.size() > 3 && line[3] == '-';
        if (looksContinued && line.size() > 3 && engine::ContinuationCode(line) == reply.Code())
          return "a line with a hyphen after the code ended the reply";
        reply = engine::TReplyAssembler();
        fresh = true;
      }
    } catch (const engine::EConvertError&) {
      if (!fresh) return "a continuation line threw";
      reply = engine::TReplyAssembler();
    }
  }
  return nullptr;
}

}  // namespace drelm::fuzz
