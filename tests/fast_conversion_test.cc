// The fast path against the reference one: the same inputs through both must
// give the same output bytes, console text, counts and ending, including
// the errors that end the run. Every case runs once for each form of the
// fast path the processor runs.
#include "records/fast_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/box_text.h"
#include "platform/console_out.h"
#include "common/fast_form.h"
#include "fast/fast_layout.h"
#include "run/conversion_setup.h"
#include "run/convert_file.h"
#include "run/display.h"
#include "support/console_capture.h"

// The form's name in the test's messages.
inline void PrintTo(fast_form f, std::ostream* os) { *os << fast_form_name(f); }

namespace {

// The fast path reads its input in blocks of this size.
constexpr std::size_t block = fast_layout::block_size;

// One input file: its bytes, and how the stream gives them.
struct source {
  std::string bytes;
  std::size_t fail_at = std::string::npos;  // a read error at this offset
  std::size_t piece = 0;  // at most this many bytes per read (0: a real file)
  // The fast path is given this many first bytes as read ahead of the
  // conversion, and the stream holds the rest; the reference path reads all.
  std::size_t ahead = 0;
};

struct outcome {
  int status = -1;  // 0 done, 1 the run ends (break error, failed write), 3 a read error, 4 empty
  std::string console;
  std::vector<std::string> outputs;
  std::string counts;  // per file: taken by the first fill, then the counters
};

struct cookie_source {
  source src;
  std::size_t at = 0;
};

ssize_t cookie_read(void* cookie, char* buf, std::size_t size) {
  auto* c = static_cast<cookie_source*>(cookie);
  std::size_t limit = std::min(c->src.bytes.size(), c->src.fail_at);
  if (c->at >= limit) {
    if (c->at < c->src.bytes.size()) {
      errno = EIO;
      return -1;
    }
    return 0;
  }
  std::size_t n = std::min(size, limit - c->at);
  if (c->src.piece) n = std::min(n, c->src.piece);
  std::memcpy(buf, c->src.bytes.data() + c->at, n);
  c->at += n;
  return static_cast<ssize_t>(n);
}

int cookie_close(void* cookie) {
  delete static_cast<cookie_source*>(cookie);
  return 0;
}

std::FILE* open_source(const source& s, const std::string& path) {
  if (s.piece == 0 && s.fail_at == std::string::npos) {
    write_file(path, s.bytes);
    return std::fopen(path.c_str(), "rb");
  }
  cookie_io_functions_t io{cookie_read, nullptr, nullptr, cookie_close};
  return fopencookie(new cookie_source{s, 0}, "r", io);
}

conversion_path path_of(bool reference) {
  return reference ? conversion_path::reference : conversion_path::fastest;
}

// Converts the files one after the other in one conversion state, as a run
// does: the first file's first fill is made on its own, a later file's by
// its first top-up. An error that ends the run ends the files. A stale_byte
// of 0 to 255 fills the fast path's storage before the first file, as bytes
// left there by an earlier use of the memory.
outcome convert_files(const std::vector<source>& files, bool reference,
                      bool first_fill_apart = true, int keep_comments = 0,
                      std::size_t window = default_window, int stale_byte = -1) {
  const std::string console_path = temp_path("diff_console");
  std::vector<std::string> out_paths, in_paths;
  for (std::size_t i = 0; i < files.size(); ++i) {
    out_paths.push_back(temp_path("diff_out"));
    in_paths.push_back(temp_path("diff_in"));
  }
  outcome r;
  std::FILE* console = std::fopen(console_path.c_str(), "wb");
  set_console_out(console);
  conversion c;
  run_options options;
  options.keep_comments = keep_comments;
  options.record_length = static_cast<int>(window) - 1;
  EXPECT_EQ(set_up_conversion(c, options), setup_done);
  if (stale_byte >= 0 && c.fast.storage)
    std::memset(c.fast.storage.get(), stale_byte, fast_layout::total_size);
  int status = 0;
  for (std::size_t i = 0; i < files.size() && status == 0; ++i) {
    source from = files[i];
    const std::size_t ahead = reference ? 0 : std::min(from.ahead, from.bytes.size());
    if (ahead > 0) {
      from.bytes.erase(0, ahead);
      if (from.fail_at != std::string::npos) from.fail_at -= std::min(from.fail_at, ahead);
    }
    file_rec in{open_source(from, in_paths[i]), "in.ps"};
    file_rec out{std::fopen(out_paths[i].c_str(), "wb"), "out.out"};
    c.counts = run_counters{};
    start_file(c);
    c.fast.in.ahead = std::string_view(files[i].bytes.data(), ahead);
    bool empty = false;
    if (i == 0 && first_fill_apart) {
      std::uint64_t taken = read_first_fill(c, in, console_display(), path_of(reference));
      r.counts += "taken " + std::to_string(taken) + " ";
      empty = taken == 0 && !std::ferror(in.stream);
    }
    if (empty) {
      status = 4;
    } else if (convert_file(c, in, out, path_of(reference)) != file_outcome::converted) {
      // The counts of a file that ends the run are not shown.
      status = c.error.kind != conversion_ok ? 1 : 3;
    }
    if (status == 0 || status == 3)
      r.counts += "file " + std::to_string(i) + ": " + std::to_string(c.counts.in_lines) +
                  " " + std::to_string(c.counts.out_lines) + " " +
                  std::to_string(c.counts.char_count) + "\n";
    // What the readers found for --encode auto, once the file has been read.
    if (status == 0)
      r.counts += "reads data " + std::to_string(c.fill.scan.found_read_data) + "\n";
    if (in.stream) std::fclose(in.stream);
    if (out.stream) std::fclose(out.stream);
  }
  r.status = status;
  set_console_out(nullptr);
  std::fclose(console);
  r.console = read_file(console_path);
  std::remove(console_path.c_str());
  for (std::size_t i = 0; i < files.size(); ++i) {
    r.outputs.push_back(read_file(out_paths[i]));
    std::remove(out_paths[i].c_str());
    std::remove(in_paths[i].c_str());
  }
  return r;
}

// Where two texts first differ, for the failure message.
std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return "none";
  return "at " + std::to_string(i) + " of " + std::to_string(a.size()) +
         " and " + std::to_string(b.size());
}

// Both paths over the files; returns whether they agreed.
bool both_agree(const std::vector<source>& files, const std::string& name,
                bool first_fill_apart = true, int keep_comments = 0,
                std::size_t window = default_window, int stale_byte = -1) {
  outcome reference = convert_files(files, true, first_fill_apart, keep_comments, window);
  const std::string what = name + " (" + fast_form_name(fast_form_now()) + ")";
  outcome fast =
      convert_files(files, false, first_fill_apart, keep_comments, window, stale_byte);
  EXPECT_EQ(reference.status, fast.status) << what;
  EXPECT_EQ(reference.counts, fast.counts) << what;
  EXPECT_TRUE(reference.console == fast.console)
      << what << ": console differs " << first_difference(reference.console, fast.console);
  for (std::size_t i = 0; i < files.size(); ++i)
    EXPECT_TRUE(reference.outputs[i] == fast.outputs[i])
        << what << ": output " << i << " differs "
        << first_difference(reference.outputs[i], fast.outputs[i]);
  const bool agreed = reference.status == fast.status && reference.counts == fast.counts &&
                      reference.console == fast.console && reference.outputs == fast.outputs;
  // RUVEK_DIFF_KEEP=dir keeps the inputs and outputs of a disagreement there.
  if (const char* keep = std::getenv("RUVEK_DIFF_KEEP"); keep && !agreed) {
    const std::string dir = keep;
    for (std::size_t i = 0; i < files.size(); ++i) {
      write_file(dir + "/input" + std::to_string(i), files[i].bytes);
      write_file(dir + "/reference" + std::to_string(i), reference.outputs[i]);
      write_file(dir + "/fast" + std::to_string(i), fast.outputs[i]);
    }
  }
  return agreed;
}

bool agree(const std::string& input, const std::string& name, int keep_comments = 0,
           std::size_t window = default_window) {
  return both_agree({source{input}}, name, true, keep_comments, window);
}

// The record windows the random comparisons take in turn: the default's
// most often, then small ones, ones about the 64 bytes the fast path
// searches at once, and the widest.
std::size_t window_of(std::size_t i) {
  static const std::size_t windows[] = {80, 3, 80, 17, 64, 80, 65, 256, 80, 41};
  return windows[i % std::size(windows)];
}


// Blank-separated words of 1 to 12 characters, CR LF line ends, up to size.
std::string words(std::mt19937& rng, std::size_t size) {
  std::string s;
  std::uniform_int_distribution<int> len(1, 12), letter('a', 'z'), end(0, 9);
  while (s.size() < size) {
    for (int n = len(rng); n > 0; --n) s += static_cast<char>(letter(rng));
    s += end(rng) == 0 ? "\r\n" : " ";
  }
  s.resize(size);
  return s;
}

// A piece of PostScript of one kind the scanner tells apart, with the line
// ends of the file (LF or CR LF) and a tab now and then.
std::string postscript_piece(std::mt19937& rng, const std::string& eol) {
  auto n = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto run_of = [&](const char* set, int len) {
    std::string r;
    const std::size_t k = std::strlen(set);
    for (int i = 0; i < len; ++i) r += set[n(0, static_cast<int>(k) - 1)];
    return r;
  };
  static const char* const escapes[] = {"\\\\", "\\(", "\\)", "\\n", "\\t", "\\1",
                                        "\\12", "\\123", "\\1234", "\\\t", "\\\r\n",
                                        "\\\n", "\\\\)", "\\%", "\t", "\r"};
  const char* hex = "0123456789abcdefABCDEF";
  const char* a85 = "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuz";
  switch (n(0, 14)) {
    case 0: {  // a string, often longer than a record, with escapes and nesting
      std::string r = "(";
      for (int i = n(0, 40); i > 0; --i) {
        int k = n(0, 9);
        if (k < 5) r += run_of("abcdefgh", n(1, 9)) + " ";
        else if (k < 8) r += escapes[n(0, std::size(escapes) - 1)];
        else if (k == 8) r += "(in % nested)";
        else r += eol;
      }
      return r + ") show" + eol;
    }
    case 1:  // a hex string, with white space or without
      return "<" + run_of(n(0, 1) ? hex : "0123456789abcdef \t\n", n(0, 200)) + "> " + eol;
    case 2:  // an ASCII85 string
      return "<~" + run_of(a85, n(0, 200)) + "~>" + eol;
    case 3: {  // ASCII85 data read through a filter, between comment lines;
               // run at once, its lines may hold blanks
      const int form = n(0, 4);
      std::string r = form == 4   ? "currentfile /ASCII85Decode filter cvx exec" + eol
                      : form != 0 ? "currentfile /ASCII85Decode filter" + eol
                                  : "%%BeginData: 6 ASCII Lines" + eol;
      if (n(0, 1)) r += "%-----------------------------------" + eol;
      const std::string a85_blanks = std::string(a85) + "    \t";
      for (int i = n(0, 6); i > 0; --i)
        r += std::string(n(0, 3) ? "" : "  ") +
             run_of(form == 4 ? a85_blanks.c_str() : a85, n(1, 100)) +
             (n(0, 5) ? eol : "\r");
      if (n(0, 2)) r += run_of(a85, n(0, 30)) + "~>" + eol;
      return r + "%%EndData" + eol;
    }
    case 4: {  // image data as lines of hex digits, after a token or not,
               // the last ended by the '>' of an ASCIIHexDecode filter or not
      std::string r = n(0, 2) ? "" : "x ";
      const int len = n(0, 1) ? 80 : n(60, 140);
      for (int i = n(1, 5); i > 0; --i) r += run_of(hex, len) + eol;
      if (n(0, 1)) r.insert(r.size() - eol.size(), ">");
      return r;
    }
    case 5: {  // a packed list of names
      std::string r = "[";
      for (int i = n(1, 30); i > 0; --i) r += "/" + run_of("abcdefgh.", n(1, 14));
      return r + "]" + (n(0, 1) ? "" : "/x//y<<>>{}") + eol;
    }
    case 6:  // the comments a file reads or that its first line must keep
      return n(0, 1) ? "%!PS-Adobe-3.0 EPSF-3.0" + eol
                     : "%%BoundingBox: 0 0 " + std::to_string(n(0, 999)) + eol;
    case 7:  // a comment longer than a record, DSC or not, at a line start or not
      return std::string(n(0, 1) ? "" : "x ") + (n(0, 1) ? "%%Title: " : "% ") +
             run_of("abc de", n(60, 200)) + (n(0, 4) ? "" : "\f(after) ") + eol;
    case 8:  // a dictionary with a byte-counted stream
      return "<< /Length 12 >> stream" + eol + "\x01\x02" "binary" + eol + "endstream" + eol;
    case 9:  // a line of blanks longer than a record
      return std::string(n(78, 170), ' ') + "x" + eol;
    case 10:  // tokens glued to brackets, no blanks
      return run_of("ab/()<>[]{}", n(60, 200)) + eol;
    case 13: {  // a mark a program reads lines up to, and lines that begin
                // with it or with another
      static const char* const marks[] = {"(%-EOD-)", "(%END)", "(%%EOF)", "(%ab)",
                                          "(%a\\)x)", "(%abcdefghijklmnopq)"};
      std::string r = std::string(n(0, 3) ? "" : "x ") + marks[n(0, 5)] + " eq" + eol;
      for (int i = n(0, 4); i > 0; --i)
        r += std::string(n(0, 1) ? "%-EOD-" : n(0, 1) ? "%END x" : "%ab") +
             run_of("ab %", n(0, 90)) + eol;
      return r;
    }
    case 11:  // a lone CR or LF among tokens
      return "a" + std::string(n(0, 1) ? "\r" : "\n") + "b ";
    default:  // program lines
      return run_of("abc 123 ", n(1, 120)) + eol;
  }
}

// A random mix of the bytes that matter and ordinary ones, with stretches
// that make fills nearly all comment and runs too long to be broken.
std::string random_input(std::mt19937& rng) {
  static const std::string alphabet[] = {
      "a", "b", " ", " ", "  ", "\r\n", "\r\n", "\r", "\n", "\t", "%", "(", ")",
      "\\", "\\(", "\\)", std::string(1, '\0'), "\xff", "\x80", "\r%x\n"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
  std::uniform_int_distribution<int> kind(0, 19), small(0, 120);
  const bool lf_lines = kind(rng) < 8;
  std::size_t size = 0;
  switch (kind(rng) % 4) {
    case 0: size = small(rng); break;
    case 1: size = std::uniform_int_distribution<std::size_t>(0, 4000)(rng); break;
    case 2: size = std::uniform_int_distribution<std::size_t>(53900, 54100)(rng); break;
    default: size = std::uniform_int_distribution<std::size_t>(60000, 240000)(rng);
  }
  std::string s;
  while (s.size() < size) {
    int k = kind(rng);
    if (k == 0) {
      // A long comment, sometimes longer than a fill.
      std::size_t n = std::uniform_int_distribution<std::size_t>(0, 70000)(rng);
      s += "%" + std::string(n, 'c') + (kind(rng) < 10 ? "\r\n" : "\n");
    } else if (k == 1) {
      // A run of non-blanks around the length of a record.
      s += " " + std::string(std::uniform_int_distribution<std::size_t>(70, 85)(rng), 'w');
    } else if (k < 5) {
      s += words(rng, std::uniform_int_distribution<std::size_t>(1, 300)(rng));
    } else if (k < 8) {
      s += postscript_piece(rng, lf_lines ? "\n" : "\r\n");
    } else {
      for (int n = small(rng); n > 0; --n) s += alphabet[pick(rng)];
    }
  }
  return s;
}

std::size_t iterations(std::size_t ci_default) {
  const char* v = std::getenv("RUVEK_DIFF_ITERATIONS");
  return v ? std::strtoul(v, nullptr, 10) : ci_default;
}

// Each case once per form: the fast path in that form against the reference
// path; a form this processor lacks is skipped.
class FastConversion : public ::testing::TestWithParam<fast_form> {
 protected:
  void SetUp() override {
    if (!fast_form_supported(GetParam()))
      GTEST_SKIP() << fast_form_name(GetParam()) << " is not run by this processor";
    before_ = fast_form_now();
    set_fast_form(GetParam());
  }
  void TearDown() override { set_fast_form(before_); }

 private:
  fast_form before_ = fast_form::bytes;
};

INSTANTIATE_TEST_SUITE_P(EveryForm, FastConversion, ::testing::ValuesIn(every_fast_form),
                         [](const ::testing::TestParamInfo<fast_form>& info) {
                           return std::string(fast_form_name(info.param));
                         });

}  // namespace

TEST_P(FastConversion, AgreesOnRandomInputs) {
  const char* seed_text = std::getenv("RUVEK_DIFF_SEED");
  const unsigned seed = seed_text ? std::strtoul(seed_text, nullptr, 10) : 20261222;
  std::mt19937 rng(seed);
  const std::size_t n = iterations(150);
  for (std::size_t i = 0; i < n; ++i) {
    std::string input = random_input(rng);
    const int keep_comments = i % 3 == 1;
    const std::size_t window = window_of(i);
    if (!agree(input, "seed " + std::to_string(seed) + ", input " +
                          std::to_string(i) + " of " + std::to_string(input.size()) +
                          (keep_comments ? ", comments kept" : "") + ", window " +
                          std::to_string(window),
               keep_comments, window))
      break;
  }
}

TEST_P(FastConversion, AgreesOnRandomPostScript) {
  // Files made of the pieces the scanner tells apart, with LF or CR LF line
  // ends, comments kept or not: most of them convert to the end.
  const char* seed_text = std::getenv("RUVEK_DIFF_SEED");
  const unsigned seed = seed_text ? std::strtoul(seed_text, nullptr, 10) : 20261223;
  std::mt19937 rng(seed);
  const std::size_t n = iterations(150);
  std::size_t completed = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string eol = i % 2 ? "\n" : "\r\n";
    const std::size_t size = i % 10 == 0 ? 130000 : std::uniform_int_distribution<std::size_t>(0, 6000)(rng);
    // A header the conversion keeps: a %! line alone, or an EPS header.
    std::string input = i % 3 ? "%!PS-Adobe-3.0" + eol
                              : "%!PS-Adobe-3.0 EPSF-3.0" + eol + "%%BoundingBox: 0 0 9 9" + eol +
                                    (i % 6 ? "%%EndComments" + eol : "");
    while (input.size() < size) input += postscript_piece(rng, eol);
    const int keep_comments = i % 4 >= 2;
    const std::size_t window = window_of(i);
    const std::string name = "seed " + std::to_string(seed) + ", file " + std::to_string(i) +
                             (keep_comments ? ", comments kept" : "") + ", window " +
                             std::to_string(window);
    if (!agree(input, name, keep_comments, window)) break;
    completed += convert_files({source{input}}, true, true, keep_comments,
                                  window).status == 0;
  }
  EXPECT_GT(completed, n / 2);
}

TEST_P(FastConversion, AgreesOnStreamsGivingFewBytesAtATime) {
  std::mt19937 rng(7);
  for (std::size_t piece : {1u, 7u, 4096u, 65535u}) {
    std::string input = random_input(rng) + words(rng, 130000);
    both_agree({source{input, std::string::npos, piece}},
               "pieces of " + std::to_string(piece));
  }
}

TEST_P(FastConversion, AgreesWhereACrLfMeetsTheEndOfALineBufferOrAFill) {
  // A line whose CR lands on each position around the end of the first
  // fill, after lines that put a record start at each place before it; the
  // LF, a %, text or the end of the input follows.
  std::mt19937 rng(3);
  // Every other time the text begins with a comment, so that the stored
  // text and the input no longer line up.
  const std::string uncommented_prefix = words(rng, 54100);
  const std::string commented_prefix = "%!PS\r\n" + uncommented_prefix.substr(6);
  for (std::size_t line : {77u, 78u, 79u, 80u, 81u}) {
    for (std::size_t cr = 53995; cr <= 54005; ++cr) {
      const std::string& prefix = cr % 2 ? commented_prefix : uncommented_prefix;
      std::string s = prefix.substr(0, cr - line);
      // The line before ends the record just before the long line.
      s[s.size() - 2] = '\r';
      s[s.size() - 1] = '\n';
      s += std::string(line - 1, 'x').replace(line / 2, 1, " ");
      s += "y";
      for (const char* after : {"\r\n", "\r%c\nz", "\rq", "\r", "\r."}) {
        // "\r." is a CR that ends the input.
        std::string input = s + after;
        if (input.back() == '.')
          input.pop_back();
        else
          input += "tail words";
        if (!agree(input, "line " + std::to_string(line) + ", CR at " +
                              std::to_string(cr) + ", then " +
                              std::to_string(std::strlen(after))))
          return;
      }
    }
  }
}

TEST_P(FastConversion, AgreesWhereAFillEndsInsideTheInputsBuffering) {
  // A comment begun in the first fill runs on past its maximum; the CR that
  // ends it, last in the line buffer and last in the fill, lands on each
  // offset near a multiple of the input's block size, where the reader has
  // to look into its next block for the LF.
  std::mt19937 rng(19);
  std::string lines = words(rng, 50000);
  lines.resize(lines.rfind("\r\n") + 2);
  const std::string line79 = std::string(40, 'l') + " " + std::string(38, 'm');
  const std::size_t crs[] = {block - 2, block - 1, block, block + 1, 2 * block - 1, 2 * block};
  for (std::size_t cr : crs) {
    std::string s = lines + line79 + "%";
    s += std::string(cr - s.size(), 'c');
    for (const char* after : {"\r\nnext\r\n", "\r%\n", "\rq", "\r"}) {
      std::string input = s + after;
      agree(input, "CR at " + std::to_string(cr));
      both_agree({source{input, std::string::npos, 4096}}, "CR at " + std::to_string(cr));
    }
  }
}

TEST_P(FastConversion, AgreesWhereLfLinesMeetTheEndOfAFill) {
  // Lines that end in LF alone, of lengths around a record, so that the
  // last 80 characters before a fill hold a few line ends or many, and one
  // whose LF lands on each position around the end of the first fill.
  // Fills of nothing but line ends, the most a fill stores, with a comment
  // that runs past the end of one.
  agree(std::string(110000, '\n'), "only LFs");
  agree(std::string(53999, '\n') + "%" + std::string(300, 'c') + "\n" + std::string(500, '\n'),
        "only LFs, and a comment past the fill's end");
  // Records of one or two characters put the fill among different
  // progress rows as the lines before them shift it.
  for (std::size_t line : {1u, 2u, 9u, 78u, 79u, 80u}) {
    for (std::size_t shift : {0u, 7u, 19u, 33u, 46u}) {
      std::string text = "%!PS\n";
      for (std::size_t i = 0; i < shift; ++i) text += "z\r\n";
      while (text.size() < 54100)
        text += std::string(line, 'q').replace(line / 2, 1, line > 2 ? " " : "q") + "\n";
      for (std::size_t lf = 53994; lf <= 54001; ++lf) {
        std::string input = text.substr(0, lf) + "\n" + text.substr(lf, 300);
        if (!agree(input, "lines of " + std::to_string(line) + " after " +
                              std::to_string(shift) + ", LF at " + std::to_string(lf)))
          return;
      }
    }
  }
}

TEST_P(FastConversion, AgreesWhenItsFirstBytesWereReadAhead) {
  // The first bytes of a file already read (from a pipe, to tell what it
  // holds) and given back: the fills, the scanner's looks ahead and the
  // cut's look past the text take them before the stream's.
  std::mt19937 rng(23);
  const std::string eol = "\n";
  std::string data = "%!PS\ncurrentfile /ASCII85Decode filter\n";
  while (data.size() < block + 4464) data += postscript_piece(rng, eol);
  const std::size_t aheads[] = {1, 60, 127, 128, 129, 4096, block, block + 1, block + 3464};
  for (std::size_t ahead : aheads) {
    for (std::size_t piece : {0u, 100u}) {
      source s{data};
      s.ahead = ahead;
      s.piece = piece;
      if (!both_agree({s}, "read ahead " + std::to_string(ahead) + ", pieces of " +
                               std::to_string(piece)))
        return;
    }
  }
  // More bytes given back than a block holds, and lines judged as ASCII85
  // data near the block's end, whose look ahead runs across the bytes given
  // back and the stream.
  std::string hex = "%!PS\n" + words(rng, block - 116);
  hex.resize(hex.rfind("\r\n") + 2);
  hex += "currentfile /ASCII85Decode filter\n";
  for (int i = 0; i < 40; ++i) hex += std::string(1 + i % 7, 'a') + (i % 9 ? "\n" : "%c\n");
  hex += words(rng, 3000);
  for (std::size_t ahead = block + 1; ahead <= block + 364; ahead += 11) {
    source s{hex};
    s.ahead = ahead;
    if (!both_agree({s}, "data lines, read ahead " + std::to_string(ahead))) return;
  }
}

TEST_P(FastConversion, AgreesAroundLineBufferEnds) {
  // CR LF split at every position of a record's 80-character window, and
  // lines of every length near 80, with and without blanks.
  for (std::size_t len = 70; len <= 90; ++len) {
    std::string with_blank = std::string(len, 'k');
    with_blank[len / 3] = ' ';
    agree("ab\r\n" + with_blank + "\r\nc\r\n", "line of " + std::to_string(len));
    agree(std::string(len, 'n') + "\r\n", "solid line of " + std::to_string(len));
    agree("a " + std::string(len, 't') + "\r\n", "a, then a run of " + std::to_string(len));
    agree(std::string(len, ' ') + "\r\n" + std::string(len, '\t'), "blanks and tabs");
  }
}

TEST_P(FastConversion, AgreesOnRunsOfLinesOfEachLength) {
  // Many lines of one length, so that their CRs fall at every offset of the
  // blocks the fast path searches them in; then lone CRs among them, and
  // records cut at 80 with lone CRs after the cut.
  for (std::size_t len = 0; len <= 100; ++len) {
    std::string line(len, 'q');
    if (len > 4) line[len / 2] = ' ';
    std::string crlf, lone;
    for (int i = 0; i < 300; ++i) {
      crlf += line + "\r\n";
      lone += line + (i % 7 == 3 ? "\r" : "\r\n");
    }
    agree(crlf, "lines of " + std::to_string(len));
    agree(lone, "lone CRs among lines of " + std::to_string(len));
  }
  std::string cut = "w " + std::string(78, 'x') + "\ry\rz\r\n";
  std::string cuts;
  for (int i = 0; i < 200; ++i) cuts += cut.substr(0, 40 + i % 45) + "\r\n" + cut;
  agree(cuts, "lone CRs after cuts");
}

TEST_P(FastConversion, AgreesWhereTokensMeetTheEdgeOfAWindow) {
  // The fill takes 64 bytes at once: each of these, shifted by every
  // offset, lies across the edge of two such windows somewhere, with LF
  // and with CR LF line ends, in records that are cut inside strings and
  // escapes or not.
  static const char* const pieces[] = {
      "(a\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\) b",  // an odd run of backslashes: the ) is escaped
      "(a\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\) b) c",  // an even run
      "(x\\(y\\)z) (\\101\\7x\\\n) (q\\",  // escapes, a continued line
      "(nest (in) here) ) x",  // a nested string, a ')' in program text
      "%%BeginData: 1 ASCII Lines\nab~>\n", "%%BeginDat\n", "%%BeginData\n",
      "/Length 5 /ASCII85Decode /Lengthy //imm /a/b/c",
      "(\t tab) \t x % c \t\ny", "x\r% c\ny", "x % c\r\ny", "(a\nb\rc\r\n)",
      "%c\f(after) <41> <~a~> >> q", "(\x80\xff) \xe9 x",
      // Control-D is text: it goes on with a name, a string or a comment.
      "/ASCII85Decode\x04\nab~>\n", "<< /Length 2 >> stream\x04 x",
      "(a\x04b) x\x04y %c\x04d\n",
  };
  for (const char* piece : pieces) {
    for (const std::string eol : {"\n", "\r\n"}) {
      std::string body;
      for (std::size_t k = 0; k < 70; ++k)
        body += std::string(k, ' ') + piece + eol + std::string(k % 7, 'w') + eol;
      for (std::size_t window : {80u, 16u})
        agree(body, std::string("around the edges: ") + piece, 0, window);
    }
  }
}

TEST_P(FastConversion, AgreesThatControlDGoesOnWithAName) {
  // /Length followed by Control-D is another name, so the stream after it
  // is not one read by byte count; each shift puts the name at another
  // place in a window of its own.
  for (std::size_t k = 0; k < 64; ++k) {
    const std::string name = std::string(k, ' ') + "/Length\x04 2" + std::string(64, ' ');
    if (!agree(name + "<< >> stream\r\n", "Control-D after /Length, shift " + std::to_string(k)))
      return;
  }
}

TEST_P(FastConversion, AgreesOnCommentsAcrossFills) {
  std::mt19937 rng(11);
  for (std::size_t at : {53990u, 53999u, 54000u, 54001u, 107995u}) {
    std::string s = words(rng, at);
    for (std::size_t len : {5u, 54000u, 54100u, 120000u}) {
      agree(s + "%" + std::string(len, 'c') + "\r\nafter\r\n", "comment at " + std::to_string(at));
      agree(s + "(in %string) %" + std::string(len, 'c'), "comment to the end");
      agree(s + "%" + std::string(len, '(') + "\n)%x\r\n", "parentheses in comments");
    }
  }
  // An escaped parenthesis whose backslash ends one piece of reading and
  // whose parenthesis begins the next.
  const std::size_t ats[] = {53999, 54000, block - 1, block, 2 * block - 1};
  for (std::size_t at : ats) {
    for (char paren : {'(', ')'}) {
      std::string s = "(" + words(rng, at - 2) + "\\" + paren + " %kept\r\n) %x\r\n";
      s[at - 2] = 'w';  // no line end just before the backslash
      agree(s, std::string("escaped ") + paren + " at " + std::to_string(at));
    }
  }
  // Thousands of open strings before a %, and as many closes.
  std::string opens, closes;
  for (int i = 0; i < 3000; ++i) opens += "( ";
  for (int i = 0; i < 2999; ++i) closes += ")  ";
  agree(opens + "%kept\r\n" + closes + "%kept\r\n) %gone\r\n", "deep strings");
  agree(std::string(700, '(') + std::string(699, ')') + " ) %gone\r\n", "dense parentheses");
  agree(words(rng, 54000), "exactly one fill");
  agree(words(rng, 108000), "exactly two fills");
  agree("%" + std::string(200000, 'c'), "all comment");
}

TEST_P(FastConversion, AgreesOnKeptHeaders) {
  // The header kept without --keep-comments: its comments longer than a
  // record, longer than a window or a fill, ended in each way, and what
  // follows it.
  const std::string long_dsc = "%%DocumentFonts: " + std::string(150, 'F') + " x";
  const std::string headers[] = {
      "%!PS-Adobe-3.0\r\n",
      "%!\n",
      "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 9 9\r\n%%EndComments\r\n",
      "%!PS-Adobe-3.0 EPSF-3.0\n" + long_dsc + "\n%%EndComments\n%%Page: 1 1\n",
      "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 9 9\r",
      "%!PS-Adobe-3.0 EPSF-3.0\f%%BoundingBox: 0 0 9 9\n",
      "%!PS-Adobe-3.0 EPSF-3.0\n\n%%BoundingBox: 0 0 9 9\n",
      "%!PS-Adobe-3.0 EPSF-3.0 " + std::string(54100, 'c') + "\r\n%%A\r\n",
      "%!PS-Adobe-3.0 EPSF-3.0\n%%A " + std::string(300, '(') + "\n%%B\n",
      "%!PS " + std::string(200, 'x') + " EPSF-3.0\n%%A\n",  // EPSF- past the look
      "%!PS-Adobe-3.0 EPSF-3.0",
      "%!PS-Adobe-3.0 EPSF-3.0\n%%EndComments",
  };
  const std::string bodies[] = {"", "1 2 add pop % a note\r\n%%Trailer\r\n",
                                "%%Title: after\n" + std::string(200, 'w') + " x\n",
                                "/ASCII85Decode filter\n%a85~>\n%x\n"};
  for (std::size_t h = 0; h < std::size(headers); ++h)
    for (std::size_t b = 0; b < std::size(bodies); ++b)
      for (int keep : {0, 1})
        if (!agree(headers[h] + bodies[b],
                   "header " + std::to_string(h) + ", body " + std::to_string(b), keep))
          return;
}

TEST_P(FastConversion, AgreesOnMarksAtEachPlaceOfAWindow) {
  // A string that begins with '%' at each place of a window, across its
  // edge too, and comment lines that begin with the mark after it.
  for (std::size_t k = 0; k < 70; ++k) {
    const std::string lead(k, ' ');
    const std::string lines = "%-EOD-\r\n% other\r\n" + std::string(60, 'w') + " %c\r\n";
    std::string input = lead + "(%-EOD-) eq\r\n";
    for (int i = 0; i < 4; ++i) input += std::string(i * 7, ' ') + lines;
    if (!agree(input, "mark after " + std::to_string(k) + " blanks")) return;
    if (!agree(lead + "(x %-EOD-) (%-EO) (%%EOF) eq\r\n" + lines + lines,
               "no mark after " + std::to_string(k) + " blanks"))
      return;
  }
}

TEST_P(FastConversion, AgreesOnLinesThatReadDataAcrossBlocks) {
  // A line that reads data, or one that does not, placed so that each of
  // its bytes in turn meets the end of a block, after lines of filler.
  struct row {
    const char* line;
    bool reads;
  };
  const row rows[] = {
      {"{ currentfile 3 string readstring pop == } exec", true},
      {"currentfile buf readline", true},
      {"/f { currentfile imagebuf readstring pop } def", false},
      {"% { currentfile 3 string readstring pop == } exec", false},
  };
  std::mt19937 rng(11);
  const std::string filler = words(rng, block - 200);
  for (const row& r : rows) {
    const std::string line = r.line;
    const std::size_t half = line.size() / 2;
    for (const char* eol : {"\n", "\r\n"}) {
      for (std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{11}, half,
                            line.size() - 1, line.size(), line.size() + 1}) {
        // The filler's last line ends so that the block ends k bytes into the line.
        std::string input = filler;
        input.resize(input.find_last_of('\n') + 1);
        input += std::string(block - k - input.size() - 1, ' ') + "\n";
        input += line + eol + "a\tb\n";
        const std::string name = line + ", block end at " + std::to_string(k);
        if (!agree(input, name)) return;
        const outcome o = convert_files({source{input}}, true);
        EXPECT_NE(o.counts.find(std::string("reads data ") + (r.reads ? "1" : "0")),
                  std::string::npos)
            << name;
      }
    }
  }
}

TEST_P(FastConversion, AgreesOnEveryEndingOfARun) {
  // Empty input, text that cannot be broken, and a later file that is
  // empty or ends inside a string literal.
  agree("", "empty");
  std::mt19937 rng(5);
  std::string lines = words(rng, 70000);
  agree(lines + std::string(80, '#') + "\r\nmore", "break error after a fill");
  agree(lines.substr(0, 300) + " " + std::string(79, '#') + "#", "break error late");
  both_agree({source{lines + "(open"}, source{""}, source{"%c\r\n)x %y"}},
             "directory of three");
  both_agree({source{"ab\r\n"}, source{lines}}, "no first fill", false);
}

TEST_P(FastConversion, AgreesWhateverItsStorageHeldBefore) {
  // The storage is not cleared when it is taken, so that a small file
  // touches few of its pages: bytes of every kind the fills, the windows
  // and the cuts look for, left in it before, change nothing, in short
  // files (whose vector loads run past their ends into the stale bytes) and
  // in longer ones, in a record window of each size.
  std::mt19937 rng(29);
  std::vector<std::string> inputs = {"", "x", "%!PS\n", "a\r", "(open \\", "<~9jqo~>\n",
                                     "%!PS\r\n" + words(rng, 1000), words(rng, 60000)};
  for (const char* eol : {"\n", "\r\n"}) {
    std::string ps = "%!PS-Adobe-3.0" + std::string(eol);
    while (ps.size() < 3000) ps += postscript_piece(rng, eol);
    inputs.push_back(ps);
  }
  const int stale_bytes[] = {0x00, 0xff, 0x80, ' ', '\t', '\n', '\r', '%', '(', ')',
                             '\\', '<', '~', 'a', '0'};
  for (const int stale : stale_bytes) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const std::size_t window = window_of(i);
      if (!both_agree({source{inputs[i]}, source{inputs[(i + 1) % inputs.size()]}},
                      "stale byte " + std::to_string(stale) + ", input " + std::to_string(i) +
                          ", window " + std::to_string(window),
                      true, static_cast<int>(i % 2), window, stale))
        return;
    }
  }
}

TEST_P(FastConversion, AgreesOnAReadErrorMidFile) {
  std::mt19937 rng(13);
  std::string text = words(rng, block + 60000);
  text.replace(54000 - 3, 3, "\r\n\r");  // a CR at the first fill's end
  const std::size_t ats[] = {0, 1, 100, 53999, 54000, 54001, 108000, block, block + 1,
                             block + 59999};
  for (std::size_t at : ats) {
    both_agree({source{text, at}}, "read error at " + std::to_string(at));
    both_agree({source{text, at, 100}}, "read error at " + std::to_string(at));
  }
}

namespace {

// An output stream that takes `room` bytes and then fails.
struct failing_sink {
  std::string* written;
  std::size_t room;
};

ssize_t sink_write(void* cookie, const char* buf, std::size_t size) {
  auto* s = static_cast<failing_sink*>(cookie);
  if (s->written->size() >= s->room) {
    errno = ENOSPC;
    return -1;
  }
  std::size_t n = std::min(size, s->room - s->written->size());
  s->written->append(buf, n);
  // The C library takes a short write of a cookie for a failed one, with
  // the errno it finds: the disk is full.
  if (n < size) errno = ENOSPC;
  return static_cast<ssize_t>(n);
}

// Runs one path with an output that fails after room bytes; hands back the
// console, the bytes the output took (as its only output) and the status.
outcome convert_to_failing_output(const std::string& input, std::size_t room,
                                  bool reference) {
  const std::string console_path = temp_path("fail_console");
  const std::string in_path = temp_path("fail_in");
  write_file(in_path, input);
  std::FILE* console = std::fopen(console_path.c_str(), "wb");
  set_console_out(console);
  conversion c;
  EXPECT_EQ(set_up_conversion(c, run_options{}), setup_done);
  std::string taken;
  failing_sink sink{&taken, room};
  cookie_io_functions_t io{nullptr, sink_write, nullptr, nullptr};
  file_rec in{std::fopen(in_path.c_str(), "rb"), "in.ps"};
  file_rec out{fopencookie(&sink, "w", io), "full.out"};
  start_file(c);
  read_first_fill(c, in, console_display(), path_of(reference));
  const bool done = convert_file(c, in, out, path_of(reference)) == file_outcome::converted;
  outcome r;
  r.status = done ? 0 : c.error.kind != conversion_ok ? 1 : 3;
  if (in.stream) std::fclose(in.stream);
  if (out.stream) std::fclose(out.stream);
  set_console_out(nullptr);
  std::fclose(console);
  r.console = read_file(console_path);
  r.outputs.push_back(taken);
  std::remove(console_path.c_str());
  std::remove(in_path.c_str());
  return r;
}

}  // namespace

TEST_P(FastConversion, AFailedWriteEndsBothPathsAlike) {
  // Where the failure shows depends on the buffering, so the console is
  // compared up to the report, which both give last.
  std::mt19937 rng(17);
  const std::string input = words(rng, 300000);
  const std::string report = "\a\nError writing to full.out!  Disk full?\n";
  const outcome whole = convert_files({source{input}}, true);
  for (std::size_t room : {0u, 1000u, 100000u, 290000u}) {
    for (bool reference : {true, false}) {
      outcome r = convert_to_failing_output(input, room, reference);
      const std::string name = (reference ? "reference, room " : "fast, room ") + std::to_string(room);
      EXPECT_EQ(r.status, 1) << name;
      ASSERT_GE(r.console.size(), report.size() + closing_line().size()) << name;
      EXPECT_EQ(r.console.substr(r.console.size() - report.size()), report) << name;
      // Before the closing line and the report: what the whole run shows.
      const std::size_t shown = r.console.size() - report.size() - closing_line().size();
      EXPECT_EQ(whole.console.compare(0, shown, r.console, 0, shown), 0) << name;
      // The output keeps a beginning of the records.
      EXPECT_EQ(whole.outputs[0].compare(0, r.outputs[0].size(), r.outputs[0]), 0) << name;
      EXPECT_LE(r.outputs[0].size(), room) << name;
    }
  }
}
