#pragma once
// Reading the language file ("language.dat"): 8-bit text made of sections.
// A section starts with a line "<Name>" and ends with a line "</Name>"; both
// tag lines are compared as whole lines without regard to ASCII letter case.
// Inside a section empty lines and lines starting with ";" are skipped, and in
// every other line the first "#13#10" becomes a carriage return and line feed.
// Lines end with a line feed; a carriage return before it is dropped.
//
// A keyed section holds "key=value" lines (the key ends at the first "="); a
// listed section is just its lines in order. Pure functions; safe from any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drelm::language {

// The lines of the first section called `name` in `content`; nothing when no
// start tag is found or the start tag is the file's last line. A section
// without an end tag runs to the end of the content.
std::optional<std::vector<std::string>> ReadLanguageSection(std::string_view content, std::string_view name);

// The value of the first line whose key equals `key` without regard to
// letter case; empty when there is none.
std::string SectionValue(const std::vector<std::string>& lines, std::string_view key);

// Field n (from 1) of a value whose fields are split by `separator`: the
// value is given a leading and a trailing separator where it lacks one, n
// separators and what lies before them are dropped, and the field is the text
// up to the next separator. A field beyond the last, and every field of an
// empty value, is empty.
std::string ValueField(std::string_view value, char separator, int n);

}  // namespace drelm::language
