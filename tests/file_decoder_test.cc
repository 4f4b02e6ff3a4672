// The reading of encoded files: both forms given back, and every kind of
// file that is not one, or whose data is cut short or damaged, refused
// with what is wrong and the record where it shows.
#include "encode/file_decoder.h"

#include "encode/file_encoder.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// ok can become true only through decoder_finish; a record refused on the way returns early and
// leaves it false. bytes keeps what the sink received up to then, so a refused file may still have
// some.
struct decoded {
  bool ok = false;
  std::string bytes, fault;
  decode_check check = decode_check::none_found;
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
    // Text after the last LF still counts as a record, while a final LF makes no empty record
    // after it. The CR before an LF stays in the record and is left to the decoder.
    if (lf == std::string::npos) lf = text.size();
    if (!decoder_record(d, text.data() + at, lf - at, sink)) {
      r.fault = d.fault;
      r.check = d.check;
      return r;
    }
    at = lf + 1;
  }
  // Empty text never enters the loop, so the verdict on it comes from here alone.
  r.ok = decoder_finish(d);
  r.fault = d.fault;
  r.check = d.check;
  return r;
}

// Decodes text as the run does when its blocks cut records anywhere: in
// pieces of piece characters, each record ended at its LF.
decoded decode_in_pieces(const std::string& text, std::size_t piece) {
  file_decoder d;
  decoded r;
  auto sink = [&](const unsigned char* b, std::size_t n) {
    r.bytes.append(reinterpret_cast<const char*>(b), n);
  };
  // piece must be at least 1, or at would never move on inside a record. A last record without its
  // LF gets no decoder_end_record and is left to decoder_finish.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t lf = text.find('\n', at);
    // npos is the largest size_t, so a missing LF never wins the minimum. With pieces of 2,
    // "abcde\n" goes in as ab, cd and e, and only the step that reaches the LF also ends the
    // record. An empty record gives a piece of length 0 and then its end.
    const std::size_t end = std::min({lf, text.size(), at + piece});
    if (!decoder_piece(d, text.data() + at, end - at, sink) ||
        (end == lf && !decoder_end_record(d))) {
      r.fault = d.fault;
      r.check = d.check;
      return r;
    }
    at = end == lf ? end + 1 : end;
  }
  r.ok = decoder_finish(d);
  r.fault = d.fault;
  r.check = d.check;
  return r;
}

// The file that --encode makes of bytes.
std::string encoded(const std::string& bytes, int method, std::size_t width) {
  file_encoder e;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  // The encoder gets up to 64 KiB at its start, with a flag telling whether that is all, and the
  // rest through encoder_put. The inputs of these tests all fit in the first part, so encoder_put
  // is called with no bytes.
  const std::size_t first = std::min<std::size_t>(bytes.size(), 64 * 1024);
  EXPECT_TRUE(encoder_start(e, method, width, b, first, first == bytes.size()));
  std::string out(e.text.data, e.text.size);
  // This text is already copied to out; without emptying it here the first part would stand twice
  // in the result.
  e.text.size = 0;
  EXPECT_TRUE(encoder_put(e, b + first, bytes.size() - first));
  EXPECT_TRUE(encoder_finish(e));
  return out + std::string(e.text.data, e.text.size);
}

std::string deflated(const std::string& s) {
  // compressBound allows for the worst case and compress2 then lowers n to the true size. Without
  // the resize, the unused tail would follow the stream as extra data.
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
    // A short last group is filled up with zero bytes, and k + 1 of its five characters are kept:
    // one byte takes two characters, three bytes take four.
    unsigned char b[4] = {};
    const std::size_t k = std::min<std::size_t>(4, s.size() - i);
    for (std::size_t j = 0; j < k; ++j) b[j] = static_cast<unsigned char>(s[i + j]);
    // Four bytes make one big-endian number, whose base 85 digits are found from the lowest up and
    // so stored from the back. "abcd" is 1633837924, digits 31 25 36 62 54, written @:E_W. Four
    // zero bytes come out as !!!!!, since this encoder never writes z.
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

// The record numbers in the expected faults rest on these strings: head is two records and a
// loader one, so data begins on record 4 after both and on record 2 after a loader alone.
const std::string head = "%!PS-Adobe-3.0\r\n%%EndComments\r\n";
const std::string loader = "currentfile /ASCII85Decode filter cvx exec\r\n";
const std::string flate_loader =
    "currentfile /ASCII85Decode filter /FlateDecode filter cvx exec\r\n";

}  // namespace

TEST(FileDecoder, BothFormsGiveBackTheirBytes) {
  // The length 11 takes in the literal's own closing NUL, so nine zero bytes stand in a row and
  // fill one whole group. The 22 bytes in all end in a short group of two.
  const std::string bytes = std::string("binary \0\x01\xFF", 11) + std::string(8, '\0') + "end";
  struct row {
    std::string label, text;
  };
  // In the last row the data is cut after 7 characters, inside its second group, so a group has to
  // carry on over blanks and the end of a record.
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
    // This row has bytes of its own: the z between two full groups stands for four zero bytes.
    if (r.label == "LF records, a z")
      EXPECT_EQ(d.bytes, std::string("abcd\0\0\0\0efgh", 12)) << r.label;
    else
      EXPECT_EQ(d.bytes, bytes) << r.label;
  }
}

TEST(FileDecoder, FilesThatCannotBeGivenBackAreRefusedAtTheirRecord) {
  // Cut to half its length, this lacks the end of its Flate stream while ~> still closes the
  // ASCII85 data, so the fault has to come from the Flate side.
  const std::string z = a85(deflated(std::string(5000, 'q') + "tail"));
  struct row {
    std::string label, text, fault;
  };
  // s8W-! is 4294967295, the largest value 32 bits hold, so the s8W-" after it is one too many. In
  // s8X the three digits 82, 23 and 55 alone already come to 4294973500. A last group of one
  // character is refused because even a single byte takes two.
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
    // The whole text is compared, so the record number counts too, and so does zlib's own message
    // in the row that is not Flate data.
    EXPECT_EQ(d.fault, r.fault) << r.label;
  }
}

TEST(FileDecoder, OnlyCommentsAndWhiteSpaceMayFollowTheData) {
  const std::string file = encoded("%!PS\n/a 1 def\n%%EOF\n", encode_ascii85, 79);
  const std::string other = encoded("%!PS\n/b 2 def\n", encode_flate, 79);
  // The number of records in file, which ends with an LF. A program line right after it is
  // therefore record lines + 1. The second of two files opens with a header comment, which may
  // follow the data, so the refusal comes one record later, at lines + 2.
  const std::size_t lines = static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n'));
  struct row {
    std::string label, text, fault;
  };
  const row rows[] = {
      {"comments and blanks", file + "\r\n   \r\n% a note\r\n\t%%EOF\r\n", ""},
      {"a comment after ~> on its record",
       head + loader + a85("abc") + "~> % the end\r\n", ""},
      {"two files one after the other", file + other,
       "record " + std::to_string(lines + 2) +
           " holds text after the end of data (~>) and its comments, which the "
           "interpreter would run"},
      {"a program line after the data", file + "showpage\r\n",
       "record " + std::to_string(lines + 1) +
           " holds text after the end of data (~>) and its comments, which the "
           "interpreter would run"},
      {"text after ~> on its record", head + loader + a85("abc") + "~> showpage\r\n",
       "record 4 holds text after the end of data (~>) and its comments, which the "
       "interpreter would run"},
      {"a last record without its LF", head + loader + a85("abc") + "~>\r\n(x) =",
       "record 5 holds text after the end of data (~>) and its comments, which the "
       "interpreter would run"},
  };
  for (const row& r : rows) {
    const decoded d = decode(r.text);
    // An empty fault in a row means that its text must decode.
    EXPECT_EQ(d.ok, r.fault.empty()) << r.label;
    EXPECT_EQ(d.fault, r.fault) << r.label;
  }
}

TEST(FileDecoder, TheCheckLineMustAgreeWithTheBytesGivenBack) {
  std::string bytes;
  // About 1600 bytes make some 2000 data characters, so the places 100 and 200 characters before
  // ~> used below lie well inside the data.
  for (int i = 0; bytes.size() < 1600; ++i) bytes += std::to_string(i * 7919) + " pop\n";
  const std::string at75 = encoded(bytes, encode_ascii85, 75);
  const std::size_t tail = at75.find("~>");
  // One data character changed; one record of data lost in transit.
  std::string changed = at75;
  std::size_t at = tail - 100;
  while (changed[at] == '\r' || changed[at] == '\n') --at;
  // Both replacements are ASCII85 characters, and ! is the lowest digit, so the group stays valid.
  // Only the check line can then tell that the data has changed.
  changed[at] = changed[at] == '!' ? '"' : '!';
  // Finds the end of a record well before ~>. The 77 characters erased after it are one record of
  // 75 and its CR LF. As 75 is 15 groups of five, the data that follows still falls into whole
  // groups, and again only the check shows the loss.
  const std::size_t record = at75.rfind("\r\n", tail - 200);
  std::string lost = at75;
  lost.erase(record + 2, 77);
  // The check's record: the one after the record of "~>".
  const long before = std::count(at75.begin(), at75.begin() + static_cast<long>(tail), '\n');
  const std::string check_at = "record " + std::to_string(before + 2);
  // With one record gone, the check line moves up by one.
  const std::string lost_at = "record " + std::to_string(before + 1);
  // Stops before the sum, which the test does not work out; the rows that use it are compared by
  // their beginning only. The size is the one the check line claims, so it stays that of the full
  // bytes even where a record is lost.
  const std::string says = " checks the data as " + std::to_string(bytes.size()) + " bytes, crc32 ";
  // Four records holding the data "abcd", whose crc32 is ed82cd11. A check line added to it is
  // record 5.
  const std::string bare = head + loader + a85("abcd") + "~>\r\n";
  struct row {
    std::string label, text, fault;
    decode_check check;
  };
  // checked means that a check line was read to its end, whether or not it agrees with the data;
  // going means that one was begun but is damaged or unfinished. A check may run on over records
  // that each begin with %, which is dropped when they are joined: "% 4 byt" and "%es, crc32 ed8"
  // read on as one line. A %% comment does not continue it.
  const row rows[] = {
      {"ascii85", at75, "", decode_check::checked},
      {"flate", encoded(bytes, encode_flate, 79), "", decode_check::checked},
      {"at the narrowest width", encoded(bytes, encode_ascii85, 14), "", decode_check::checked},
      {"an empty file", encoded("", encode_ascii85, 14), "", decode_check::checked},
      {"blanks padding its records", bare + "%ruvek-check: 4 bytes, crc32 ed82cd11   \r\n", "",
       decode_check::checked},
      {"cut over records", bare + "%ruvek-check:\r\n% 4 byt\r\n%es, crc32 ed8\r\n%2cd11\r\n", "",
       decode_check::checked},
      {"no check: an earlier encoding", bare, "", decode_check::none_found},
      {"a changed data character", changed, check_at + says, decode_check::checked},
      {"a record lost", lost, lost_at + says, decode_check::checked},
      {"the wrong length", bare + "%ruvek-check: 5 bytes, crc32 ed82cd11\r\n",
       "record 5 checks the data as 5 bytes, crc32 ed82cd11, but it gives 4 bytes, crc32 "
       "ed82cd11: the data is damaged or part of it lost",
       decode_check::checked},
      {"a damaged check", bare + "%ruvek-check: 4 bytes, crc32 ed82xd11\r\n",
       "record 5 holds a check of the data that is damaged", decode_check::going},
      {"a check cut short", bare + "%ruvek-check: 4 bytes, crc32 ed8\r\n",
       "record 5 begins a check of the data that is cut short or damaged", decode_check::going},
      {"a check broken by a DSC comment", bare + "%ruvek-check: 4 bytes,\r\n%%EOF\r\n",
       "record 5 begins a check of the data that is cut short or damaged", decode_check::going},
  };
  for (const row& r : rows) {
    const decoded d = decode(r.text);
    EXPECT_EQ(d.ok, r.fault.empty()) << r.label << ": " << d.fault;
    // Only as much of the fault is compared as the row gives. For a row without a fault this
    // compares two empty strings, and the test of ok above is what catches an unexpected one.
    EXPECT_EQ(d.fault.substr(0, r.fault.size()), r.fault) << r.label;
    EXPECT_EQ(d.check, r.check) << r.label;
  }
  // The table looks at ok, fault and check but not at the bytes, so both forms and the narrow
  // width are compared here.
  EXPECT_EQ(decode(at75).bytes, bytes);
  EXPECT_EQ(decode(encoded(bytes, encode_flate, 79)).bytes, bytes);
  EXPECT_EQ(decode(encoded(bytes, encode_ascii85, 14)).bytes, bytes);
}

TEST(FileDecoder, PiecesOfAnySizeReadAsWholeRecords) {
  std::string bytes;
  // 131 is odd, so its multiples run through all 256 byte values before they repeat, and 3000
  // bytes hold each of them several times.
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 131 % 256);
  // Files that are refused belong here as much as good ones: text or a second check after the data
  // must give the same fault, at the same record, however the records are cut.
  const std::string files[] = {
      encoded(bytes, encode_ascii85, 79), encoded(bytes, encode_flate, 14),
      // One record of all the data: a piece is all a step takes of it.
      head + "currentfile /ASCII85Decode filter cvx exec " + a85(bytes) + "~> %c\r\n",
      head + loader + a85(bytes) + "~>\r\nshowpage\r\n",
      encoded(bytes, encode_ascii85, 79) + "%ruvek-check: 1 bytes, crc32 00000000\r\n",
  };
  for (const std::string& file : files) {
    const decoded whole = decode(file);
    // Pieces of 1 split ~>, the loader's words and each CR LF; 100000 is longer than any record
    // here, so each record then goes in as one piece.
    for (const std::size_t piece : {1u, 2u, 3u, 7u, 64u, 100000u}) {
      const decoded cut = decode_in_pieces(file, piece);
      EXPECT_EQ(cut.ok, whole.ok) << piece;
      EXPECT_EQ(cut.fault, whole.fault) << piece;
      // Compared as a bool, so that a failure does not print thousands of binary bytes.
      EXPECT_EQ(cut.bytes == whole.bytes, true) << piece;
      EXPECT_EQ(cut.check, whole.check) << piece;
    }
  }
}
