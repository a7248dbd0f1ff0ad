/*
 * Works out a job's transfer-type flag from the tool bar switches. A forced Binary or ASCII choice
 * wins; otherwise the name's lower-cased extension is looked up in the dot-separated ASCII list.
 * SetTransferFlags ORs that flag, and the no-resume flag when it is set, into the job's flags
 * without clearing any.
 */
#include "client/transfer_flags.h"

#include "engine/ftp_job.h"
#include "engine/job_kinds.h"
#include "engine/text_tools.h"

namespace drelm::client {

std::string ExtensionOf(std::string_view fileName) {
  // The last dot counts, so "a.tar.GZ" gives ".gz".
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return {};
  return engine::AsciiLowerCopy(fileName.substr(dot));
}

bool ExtensionInList(std::string_view extension, std::string_view list) {
  // A name ending in "." has the extension "." alone, which would be found
  // in every list: it names no type, so it is in none.
  if (extension.empty() || extension == ".") return false;
  std::string needle(extension);
  std::string haystack(list);
  if (needle.back() != '.') needle += '.';
  // An empty list becomes ".", which no extension can match, since "." alone was refused above.
  if (haystack.empty() || haystack.back() != '.') haystack += '.';
  return haystack.find(needle) != std::string::npos;
}

std::uint8_t TypeFlagOfName(std::string_view fileName, std::string_view asciiFiles) {
  return ExtensionInList(ExtensionOf(fileName), asciiFiles) ? engine::jfAscii : engine::jfBinary;
}

std::uint8_t TypeFlagOf(std::string_view fileName, const TTransferSwitches& switches) {
  switch (switches.Type) {
    case TTransferType::Binary:
      return engine::jfBinary;
    case TTransferType::ASCII:
      return engine::jfAscii;
    case TTransferType::Auto:
      break;
  }
  return TypeFlagOfName(fileName, switches.ASCIIFiles);
}

void SetTransferFlags(engine::TFTPJob& job, const TTransferSwitches& switches) {
  if (switches.NoResume) job.Flags |= engine::jfNoResume;
  job.Flags |= TypeFlagOf(job.FileName, switches);
}

}  // namespace drelm::client
