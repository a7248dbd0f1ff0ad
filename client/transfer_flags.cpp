#include "client/transfer_flags.h"

#include "engine/ftp_job.h"
#include "engine/job_kinds.h"

namespace drelm::client {

std::string ExtensionOf(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(fileName.substr(dot));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

bool ExtensionInList(std::string_view extension, std::string_view list) {
  // A name ending in "." has the extension "." alone, which would be found
  // in every list: it names no type, so it is in none.
  if (extension.empty() || extension == ".") return false;
  std::string needle(extension);
  std::string haystack(list);
  if (needle.back() != '.') needle += '.';
  if (haystack.empty() || haystack.back() != '.') haystack += '.';
  return haystack.find(needle) != std::string::npos;
}

std::uint8_t TypeFlagOfName(std::string_view fileName, std::string_view asciiFiles) {
  return ExtensionInList(ExtensionOf(fileName), asciiFiles) ? engine::jfAscii : engine::jfBinary;
}

void SetTransferFlags(engine::TFTPJob& job, const TTransferSwitches& switches) {
  if (switches.NoResume) job.Flags |= engine::jfNoResume;
  switch (switches.Type) {
    case TTransferType::Auto:
      job.Flags |= TypeFlagOfName(job.FileName, switches.ASCIIFiles);
      break;
    case TTransferType::Binary:
      job.Flags |= engine::jfBinary;
      break;
    case TTransferType::ASCII:
      job.Flags |= engine::jfAscii;
      break;
  }
}

}  // namespace drelm::client
