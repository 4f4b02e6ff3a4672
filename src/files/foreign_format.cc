/*
 * Compares the first bytes of an input with one table of signatures, either for a whole match or
 * for a start that could still grow into one.
 */
#include "files/foreign_format.h"

#include "options/run_options.h"

namespace {

struct signature {
  std::string_view bytes;
  const char* format;
};

using namespace std::string_view_literals;

// The sv literals carry their length, so the NUL that ends the xz signature is compared too.
constexpr signature signatures[] = {
    {"\x1F\x8B"sv, "gzip data"},
    {"BZh"sv, "bzip2 data"},
    {"\xFD" "7zXZ\0"sv, "xz data"},
    {"\x28\xB5\x2F\xFD"sv, "zstd data"},
    {"PK\x03\x04"sv, "zip data"},
    {"PK\x05\x06"sv, "zip data"},  // an empty archive
    {"%PDF-"sv, "PDF"},
};

}  // namespace

const char* foreign_format(std::string_view start) {
  for (const signature& s : signatures)
    if (start.substr(0, s.bytes.size()) == s.bytes) return s.format;
  return nullptr;
}

bool may_begin_foreign(std::string_view start) {
  // An empty start gives true, and so does PK; PKx gives false.
  for (const signature& s : signatures)
    if (start.size() < s.bytes.size() && s.bytes.substr(0, start.size()) == start) return true;
  return false;
}

bool foreign_format_refused(int encode) {
  return encode != encode_ascii85 && encode != encode_flate;
}
