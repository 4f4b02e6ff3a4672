// The loader line of each form that carries a file: written by the
// encoder as the record after the header, and read back by the decoder as
// that form, with the bytes given back.
#include "encode/encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "encode/file_decoder.h"
#include "encode/file_encoder.h"

namespace {

std::string encode(const std::string& bytes, int form) {
  file_encoder e;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  EXPECT_TRUE(encoder_start(e, form, 79, data, bytes.size(), true));
  EXPECT_TRUE(encoder_finish(e));
  return std::string(e.text.data, e.text.size);
}

}  // namespace

TEST(Encoding, EachLoaderLineIsWrittenAndReadBackAsItsForm) {
  const std::string bytes = "%!PS-Adobe-3.0\n%%Title: t\n%%EndComments\n/a 1 def\n";
  for (const encoding_row& row : encodings) {
    if (!row.loader) continue;
    SCOPED_TRACE(row.word);
    EXPECT_STREQ(loader_line(row.form), row.loader);
    EXPECT_EQ(form_deflated(row.form), has_filter(row, data_filter::flate));
    const std::string text = encode(bytes, row.form);
    // The header's comments, then the loader as a record of its own.
    EXPECT_NE(text.find("\r\n" + std::string(row.loader) + "\r\n"), std::string::npos) << text;
    file_decoder d;
    std::string back;
    auto sink = [&](const unsigned char* b, std::size_t n) {
      back.append(reinterpret_cast<const char*>(b), n);
    };
    for (std::size_t at = 0, lf; (lf = text.find('\n', at)) != std::string::npos; at = lf + 1)
      ASSERT_TRUE(decoder_record(d, text.data() + at, lf - at, sink)) << d.fault;
    ASSERT_TRUE(decoder_finish(d)) << d.fault;
    EXPECT_EQ(d.method, row.form);
    EXPECT_EQ(back, bytes);
  }
  // A form that carries nothing has the plain loader's line.
  EXPECT_STREQ(loader_line(encode_none), encoding_of(encode_ascii85).loader);
}

TEST(Encoding, ALoaderWithAFilterMissingOrAddedIsRefused) {
  for (const char* line : {"currentfile cvx exec",
                           "currentfile /FlateDecode filter cvx exec",
                           "currentfile /ASCII85Decode filter /ASCII85Decode filter cvx exec",
                           "currentfile /ASCII85Decodefilter cvx exec"}) {
    file_decoder d;
    const std::string text = std::string(line) + "\r";
    const bool taken = decoder_record(d, text.data(), text.size(),
                                      [](const unsigned char*, std::size_t) {}) &&
                       decoder_finish(d);
    EXPECT_FALSE(taken) << line;
    EXPECT_NE(d.fault.find("not an encoded file"), std::string::npos) << line << ": " << d.fault;
  }
}
