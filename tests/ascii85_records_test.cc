// The ASCII85 record encoder against the tests' own decoder: every byte
// value, short and zero groups at every alignment, records of every width,
// in every form.
#include "encode/ascii85_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/fast_form.h"
#include "support/encoded_reading.h"

namespace {

// The encoding of data fed in pieces of the given sizes (the rest at once).
std::string encode(const std::string& data, std::size_t width,
                   const std::vector<std::size_t>& pieces = {}) {
  a85_records w;
  w.width = width;
  std::string out;
  std::size_t at = 0;
  auto put = [&](std::size_t n) {
    std::vector<char> buf(a85_put_bound(n, width));
    const std::size_t m =
        a85_put(w, reinterpret_cast<const unsigned char*>(data.data()) + at, n, buf.data(),
                buf.size());
    EXPECT_LE(m, buf.size());
    out.append(buf.data(), m);
    at += n;
  };
  for (std::size_t p : pieces) put(std::min(p, data.size() - at));
  put(data.size() - at);
  char end[a85_finish_bound];
  out.append(end, a85_finish(w, end, sizeof end));
  // Every record counted, none left open.
  std::size_t ends = 0;
  for (std::size_t i = 0; (i = out.find("\r\n", i)) != std::string::npos; i += 2) ++ends;
  EXPECT_EQ(static_cast<std::size_t>(w.records), ends);
  EXPECT_EQ(w.column, 0u);
  return out;
}

// The records: at most width characters, each ended by CR LF, the end of
// data "~>" last and whole in its record; the data decodes to data.
void expect_encodes(const std::string& data, std::size_t width,
                    const std::string& text, const std::string& label) {
  SCOPED_TRACE(label + " width " + std::to_string(width) + " size " +
               std::to_string(data.size()));
  ASSERT_GE(text.size(), 4u);
  EXPECT_EQ(text.substr(text.size() - 4), "~>\r\n");
  const encoded_reading r = read_encoded(
      "currentfile /ASCII85Decode filter cvx exec\r\n" + text, width < 43 ? 255 : width);
  ASSERT_TRUE(r.ok) << r.fault;
  for (const std::string& record : r.records) {
    if (record.rfind("currentfile", 0) == 0) continue;
    EXPECT_LE(record.size(), width);
  }
  EXPECT_EQ(r.data, data);
}

std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(g() & 0xFF);
  return s;
}

}  // namespace

TEST(Ascii85Records, EverySizeUpToAFewGroupsRoundTrips) {
  for (std::size_t width : {2u, 3u, 5u, 14u, 79u, 255u})
    for (std::size_t n = 0; n <= 40; ++n)
      for (unsigned seed : {1u, 2u}) {
        const std::string data = random_bytes(n, seed * 100 + static_cast<unsigned>(n));
        expect_encodes(data, width, encode(data, width), "random");
      }
}

TEST(Ascii85Records, EveryByteValueAndTheHighestGroups) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (int i = 255; i >= 0; --i) all += static_cast<char>(i);
  expect_encodes(all, 79, encode(all, 79), "every byte");
  // The largest value, s8W-!, and short groups whose padding is highest.
  for (std::size_t n = 1; n <= 8; ++n) {
    const std::string ff(n, '\xFF');
    expect_encodes(ff, 79, encode(ff, 79), "all ones");
  }
  EXPECT_EQ(encode(std::string(4, '\xFF'), 79), "s8W-!~>\r\n");
}

TEST(Ascii85Records, ZeroGroupsAreZOnlyWhenWholeAndAligned) {
  // Four zero bytes at every alignment: a "z" only for an aligned group.
  for (std::size_t offset = 0; offset < 4; ++offset)
    for (std::size_t run = 1; run <= 13; ++run) {
      std::string data = std::string(offset, 'a') + std::string(run, '\0') + "b";
      const std::string text = encode(data, 79);
      expect_encodes(data, 79, text, "zeros");
      std::size_t whole_groups = 0;
      for (std::size_t g = 0; g + 4 <= data.size(); g += 4)
        whole_groups += data.compare(g, 4, std::string(4, '\0')) == 0;
      EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), 'z')),
                whole_groups)
          << offset << " " << run;
    }
  EXPECT_EQ(encode(std::string(8, '\0'), 79), "zz~>\r\n");
  // A short last group of zeros is never a z: "!!" is one zero byte.
  EXPECT_EQ(encode(std::string(1, '\0'), 79), "!!~>\r\n");
  EXPECT_EQ(encode("", 79), "~>\r\n");
}

TEST(Ascii85Records, PiecesOfAnySizeGiveTheSameRecords) {
  const std::string data = random_bytes(5000, 7) + std::string(400, '\0') + random_bytes(77, 8);
  for (std::size_t width : {2u, 14u, 79u, 80u, 255u}) {
    const std::string whole = encode(data, width);
    expect_encodes(data, width, whole, "whole");
    for (std::vector<std::size_t> pieces :
         {std::vector<std::size_t>{1, 2, 3, 4, 5}, {3, 3, 3, 3, 3, 3, 3}, {4093, 1, 1, 1},
          {0, 0, 7, 0, 1}})
      EXPECT_EQ(encode(data, width, pieces), whole) << width;
  }
}

TEST(Ascii85Records, RecordsAreFilledToTheWidthAndTheEndOfDataKeptWhole) {
  // 63 groups of five characters: 315 = 3 * 79 + 78, so "~>" takes a
  // record of its own rather than being split.
  const std::string data = random_bytes(63 * 4, 3);
  std::string text = encode(data, 79);
  std::vector<std::string> records;
  for (std::size_t at = 0, e; (e = text.find("\r\n", at)) != std::string::npos; at = e + 2)
    records.push_back(text.substr(at, e - at));
  ASSERT_EQ(records.size(), 5u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(records[i].size(), 79u);
  EXPECT_EQ(records[3].size(), 78u);
  EXPECT_EQ(records[4], "~>");
}

TEST(Ascii85Records, EveryFormGivesTheSameRecords) {
  // The eight-group form beside the one-group form: zero groups among the
  // eight at every place, the highest groups, groups across record ends.
  std::string data = random_bytes(3001, 11);
  for (std::size_t k = 0; k < 8; ++k) data += random_bytes(4 * k, 12 + k) + std::string(4, '\0');
  data += std::string(64, '\xFF') + random_bytes(517, 30);
  const fast_form was = fast_form_now();
  for (std::size_t width : {2u, 14u, 39u, 40u, 41u, 79u, 255u}) {
    set_fast_form(fast_form::bytes);
    const std::string one = encode(data, width, {5, 31, 33});
    expect_encodes(data, width, one, "bytes");
    for (fast_form f : every_fast_form) {
      if (!fast_form_supported(f)) continue;
      set_fast_form(f);
      EXPECT_EQ(encode(data, width, {5, 31, 33}), one) << fast_form_name(f) << " width " << width;
      EXPECT_EQ(encode(data, width), one) << fast_form_name(f) << " width " << width;
    }
  }
  set_fast_form(was);
}

// Too little room, or a width below 2, is a fault of the caller's: a
// debug build stops there; a release build writes nothing and leaves the
// encoder as it was rather than write past the room.
TEST(Ascii85RecordsDeathTest, ShortRoomOrWidthWritesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const unsigned char data[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct row {
    std::size_t width;
    std::size_t put_room;     // room given to a85_put
    std::size_t finish_room;  // room given to a85_finish
  };
  const std::size_t enough = a85_put_bound(sizeof data, 79);
  const row rows[] = {{79, enough - 1, a85_finish_bound - 1},
                      {1, a85_put_bound(sizeof data, 1), a85_finish_bound},
                      {0, enough, a85_finish_bound}};
  for (const row& r : rows) {
    SCOPED_TRACE("width " + std::to_string(r.width));
    a85_records w;
    w.width = r.width;
    std::vector<char> out(std::max(r.put_room, r.finish_room) + 64, '#');
    [[maybe_unused]] std::size_t put = 99, finished = 99;
    EXPECT_DEBUG_DEATH(put = a85_put(w, data, sizeof data, out.data(), r.put_room),
                       "check failed: never");
    EXPECT_DEBUG_DEATH(finished = a85_finish(w, out.data(), r.finish_room),
                       "check failed: never");
#ifdef NDEBUG
    EXPECT_EQ(put, 0u);
    EXPECT_EQ(finished, 0u);
    EXPECT_EQ(w.held, 0u);
    EXPECT_EQ(w.column, 0u);
    EXPECT_EQ(w.records, 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), '#'), static_cast<long>(out.size()));
#endif
  }
}
