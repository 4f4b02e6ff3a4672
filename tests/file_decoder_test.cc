// The reading of encoded files: both forms given back, and every kind of
// file that is not one, or whose data is cut short or damaged, refused
// with what is wrong and the record where it shows.
#include "encode/file_decoder.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

namespace {

struct decoded {
  bool ok = false;
  std::string bytes, fault;
};

// Decodes text record by record (split at each LF), as the run does.
decoded decode(const std::string& text) {
  file_decoder d;
  decoded r;
  auto sink = [&](const unsigned char* b, std::size_t n) {
    r.bytes.append(reinterpret_cast<const char*>(b), n);
  };
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t lf = text.find('\n', at);
    if (lf == std::string::npos) lf = text.size();
    if (!decoder_record(d, text.data() + at, lf - at, sink)) {
      r.fault = d.fault;
      return r;
    }
    at = lf + 1;
  }
  r.ok = decoder_finish(d);
  r.fault = d.fault;
  return r;
}

std::string deflated(const std::string& s) {
  uLongf n = compressBound(static_cast<uLong>(s.size()));
  std::string z(n, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &n,
            reinterpret_cast<const Bytef*>(s.data()), static_cast<uLong>(s.size()), 6);
  z.resize(n);
  return z;
}

// A bare ASCII85 encoding of s, all in one line.
std::string a85(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); i += 4) {
    unsigned char b[4] = {};
    const std::size_t k = std::min<std::size_t>(4, s.size() - i);
    for (std::size_t j = 0; j < k; ++j) b[j] = static_cast<unsigned char>(s[i + j]);
    std::uint32_t v = (std::uint32_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    char c[5];
    for (int j = 4; j >= 0; --j) {
      c[j] = static_cast<char>('!' + v % 85);
      v /= 85;
    }
    out.append(c, k + 1);
  }
  return out;
}

const std::string head = "%!PS-Adobe-3.0\r\n%%EndComments\r\n";
const std::string loader = "currentfile /ASCII85Decode filter cvx exec\r\n";
const std::string flate_loader =
    "currentfile /ASCII85Decode filter /FlateDecode filter cvx exec\r\n";

}  // namespace

TEST(FileDecoder, BothFormsGiveBackTheirBytes) {
  const std::string bytes = std::string("binary \0\x01\xFF", 11) + std::string(8, '\0') + "end";
  struct row {
    std::string label, text;
  };
  const row rows[] = {
      {"ascii85", head + loader + a85(bytes) + "~>\r\n%%EOF\r\n"},
      {"flate", head + flate_loader + a85(deflated(bytes)) + "~>\r\n"},
      {"no header", loader + a85(bytes) + "~>\r\n"},
      {"LF records, a z", "currentfile /ASCII85Decode filter cvx exec\n" + a85("abcd") +
                              "\nz" + a85("efgh") + "\n~>\n"},
      {"the loader cut at blanks", "currentfile\r\n/ASCII85Decode filter\r\ncvx exec\r\n" +
                                       a85(bytes) + "~>\r\n"},
      {"data on the loader's record", "currentfile /ASCII85Decode filter cvx exec " +
                                          a85(bytes) + "~>"},
      {"blanks and tabs everywhere", "  \r\n" + head + loader + " " + a85(bytes).substr(0, 7) +
                                         "   \t\r\n" + a85(bytes).substr(7) + " ~>   \r\n"},
  };
  for (const row& r : rows) {
    const decoded d = decode(r.text);
    EXPECT_TRUE(d.ok) << r.label << ": " << d.fault;
    if (r.label == "LF records, a z")
      EXPECT_EQ(d.bytes, std::string("abcd\0\0\0\0efgh", 12)) << r.label;
    else
      EXPECT_EQ(d.bytes, bytes) << r.label;
  }
}

TEST(FileDecoder, FilesThatCannotBeGivenBackAreRefusedAtTheirRecord) {
  const std::string z = a85(deflated(std::string(5000, 'q') + "tail"));
  struct row {
    std::string label, text, fault;
  };
  const row rows[] = {
      {"a PostScript file", head + "/a 1 def\r\n",
       "it is not an encoded file: record 3 is neither a header comment nor the line "
       "currentfile /ASCII85Decode filter cvx exec (or its Flate form)"},
      {"another filter", "currentfile /ASCIIHexDecode filter cvx exec\r\n",
       "it is not an encoded file: record 1 is neither a header comment nor the line "
       "currentfile /ASCII85Decode filter cvx exec (or its Flate form)"},
      {"comments alone", head,
       "it is not an encoded file: no line currentfile /ASCII85Decode filter cvx exec "
       "(or its Flate form) after its header"},
      {"an empty file", "",
       "it is not an encoded file: no line currentfile /ASCII85Decode filter cvx exec "
       "(or its Flate form) after its header"},
      {"a loader cut short", "currentfile /ASCII85Decode filter\r\n",
       "it is not an encoded file: no line currentfile /ASCII85Decode filter cvx exec "
       "(or its Flate form) after its header"},
      {"no end of data", loader + "87cURD]i,\r\n",
       "the data is cut short: the file ends after record 2 before the end of data (~>)"},
      {"a character outside the data", loader + "87cUR\r\nD]i,{~>\r\n",
       "record 3 holds a character that is not ASCII85 data"},
      {"a z inside a group", loader + "87cz~>\r\n", "record 2 holds a z inside a group of ASCII85 data"},
      {"a group beyond 32 bits", loader + "s8W-!s8W-\"~>\r\n",
       "record 2 holds a group of ASCII85 data whose value is beyond 32 bits"},
      {"a short group beyond 32 bits", loader + "s8X~>\r\n",
       "record 2 holds a group of ASCII85 data whose value is beyond 32 bits"},
      {"a last group of one character", loader + "87cUR8~>\r\n",
       "record 2 holds a last group of one character"},
      {"a ~ alone", loader + "87cUR~ >\r\n",
       "record 2 holds a ~ that does not begin the end of data ~>"},
      {"Flate cut short", flate_loader + z.substr(0, z.size() / 2) + "~>\r\n",
       "record 2 ends the data before the end of its Flate stream: the data is cut "
       "short or damaged"},
      {"not Flate data", flate_loader + a85("plain text, not zlib") + "~>\r\n",
       "record 2 holds Flate data that is not valid (incorrect header check)"},
      {"data after the Flate stream", flate_loader + a85(deflated("x") + "more") + "~>\r\n",
       "record 2 holds data after the end of its Flate stream"},
  };
  for (const row& r : rows) {
    const decoded d = decode(r.text);
    EXPECT_FALSE(d.ok) << r.label;
    EXPECT_EQ(d.fault, r.fault) << r.label;
  }
}
