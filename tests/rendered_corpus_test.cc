// The rendering test on real producers' files: the corpus that
// tests/corpus/make_corpus.sh makes, each document as produced and in CR LF,
// converted and drawn by Ghostscript against the document as produced (the
// CR LF twin of a file with binary or byte-counted data against its own
// drawing: it is another file). Encoded whole (--encode), every document
// draws the same, with no limitation. By default (--encode auto) a document
// whose text would not draw the same is carried whole: each such one is
// listed with its reason and must decode to its bytes, and none that draws
// the same as text (--encode none) may be carried. Both hold by default and
// with --keep-comments.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

#include "support/console_capture.h"
#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;

constexpr int gs_limit = 60;  // seconds for one drawing; a converted file may loop

// A document that does not draw the same after conversion, and why. The
// variant is "lf" (as produced), "crlf" or "both". A remedy is an option
// with which the document does draw the same; a warning, what the run says
// after the file's closing line when it ends with status 0.
struct limitation {
  const char* document;
  const char* variant;
  const char* cause;
  const char* remedy = nullptr;
  const char* warning = nullptr;
};

// Causes, in the words of the known limitations in docs/rules.md.
constexpr const char* binary_data = "binary data";
constexpr const char* byte_count = "a stream read by its byte count";

// The default carries whole the files with binary data or byte-counted
// streams (ps2write, eps2write, ps2epsi, lilypond's CFF fonts, ImageMagick's
// level 2 EPS); those that stay are text the rules misread. None now.
const std::vector<limitation> known_limitations = {};

// Documents the default must carry whole, with the reason its note names,
// beyond those with binary data or byte-counted streams.
struct carried_document {
  const char* document;
  const char* reason;
};

const carried_document carried_documents[] = {
    {"readstring-reader.ps", "data read from currentfile by readstring or readline"},
};

const carried_document* carried_listing(const std::string& document) {
  for (const carried_document& c : carried_documents)
    if (document == c.document) return &c;
  return nullptr;
}

// The forms of --encode: each carries every byte, so nothing is left out.
const char* const encodings[] = {"ascii85", "flate"};

const limitation* limitation_of(const std::string& document, const std::string& variant) {
  for (const limitation& l : known_limitations)
    if (document == l.document && (variant == l.variant || std::string(l.variant) == "both"))
      return &l;
  return nullptr;
}

// What is wrong with the records of a converted file, or "" when every
// record holds at most 79 characters and ends in CR LF.
std::string record_fault(const std::string& out) {
  std::size_t start = 0, number = 1;
  while (start < out.size()) {
    const std::size_t end = out.find_first_of("\r\n", start);
    const std::string where = "record " + std::to_string(number);
    if (end == std::string::npos) return where + " does not end in CR LF";
    if (end - start > 79)
      return where + " holds " + std::to_string(end - start) + " characters";
    if (out[end] == '\n' || end + 1 == out.size() || out[end + 1] != '\n')
      return where + " ends in a bare " + (out[end] == '\n' ? "LF" : "CR");
    start = end + 2;
    ++number;
  }
  return "";
}

// Text for a one-line message: control characters shown as blanks, other
// bytes outside ASCII as '?'.
std::string one_line(const std::string& text, std::size_t limit) {
  std::string s = text.substr(0, limit);
  for (char& c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < ' ') c = ' ';
    else if (u > '~') c = '?';
  }
  return s;
}

struct drawing {
  std::vector<std::string> pages;  // the PNG files' bytes, in page order
  std::string fault;               // "" when Ghostscript drew without an error
};

drawing draw(const std::string& file, const std::string& dir, const std::string& stem) {
  command_result r = run_command(
      {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r50",
       "-sOutputFile=" + dir + "/" + stem + "-%04d.png", file},
      gs_limit);
  drawing d;
  if (r.timed_out)
    d.fault = "Ghostscript did not finish within " + std::to_string(gs_limit) + " s";
  else if (r.status != 0 || r.output.find("Error") != std::string::npos)
    d.fault = "Ghostscript: " + one_line(r.output, 200);
  for (int page = 1;; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "-%04d.png", page);
    const std::string path = dir + "/" + stem + name;
    if (!fs::exists(path)) break;
    d.pages.push_back(read_file(path));
    fs::remove(path);
  }
  return d;
}

// How one conversion came out.
struct outcome {
  std::string result;  // identical, different, refused, error, gs-error
  std::string detail;
  std::string records;  // record_fault of an output made with status 0
  std::string warning;  // the run's Warning line, if any
  std::string carried;  // why the run carried the file whole, if it did
  bool decoded_same = false;  // --decode gave the input's bytes back
};

// The reason of the run's note "Note: in.ps holds WHY: carried whole ...".
std::string carried_reason(const std::string& console) {
  const std::string head = "Note: in.ps holds ", tail = ": carried whole as ASCII85 data.";
  const std::size_t at = console.find(head);
  if (at == std::string::npos) return "";
  const std::size_t end = console.find(tail, at);
  return end == std::string::npos ? "" : console.substr(at + head.size(), end - at - head.size());
}

outcome convert_and_draw(const std::string& input, const drawing& original,
                         const std::string& dir, const std::vector<std::string>& options) {
  outcome o;
  write_file(dir + "/in.ps", input);
  fs::remove(dir + "/in.out");
  std::vector<std::string> args = options;
  args.insert(args.end(), {"in.ps", "in.out"});
  run_result conv = run_ruvek(dir, args);
  if (conv.status != 0) {
    const bool refused = conv.console.find("Unable to break") != std::string::npos;
    o.result = refused ? "refused" : "error";
    const std::size_t error = conv.console.find("Error!");
    o.detail = "status " + std::to_string(conv.status) + ": " +
               one_line(conv.console.substr(error == std::string::npos ? 0 : error), 200);
    return o;
  }
  o.records = record_fault(read_file(dir + "/in.out"));
  if (const std::size_t w = conv.console.find("Warning: "); w != std::string::npos)
    o.warning = conv.console.substr(w, conv.console.find('\n', w) - w);
  o.carried = carried_reason(conv.console);
  if (!o.carried.empty()) {
    fs::remove(dir + "/back.ps");
    o.decoded_same = run_ruvek(dir, {"--decode", "in.out", "back.ps"}).status == 0 &&
                     read_file(dir + "/back.ps") == input;
  }
  const drawing after = draw(dir + "/in.out", dir, "conv");
  if (!after.fault.empty()) {
    o.result = "gs-error";
    o.detail = after.fault;
  } else if (after.pages.size() != original.pages.size()) {
    o.result = "different";
    o.detail = std::to_string(after.pages.size()) + " pages instead of " +
               std::to_string(original.pages.size());
  } else {
    o.result = "identical";
    for (std::size_t p = 0; p < after.pages.size(); ++p)
      if (after.pages[p] != original.pages[p]) {
        o.result = "different";
        o.detail = "page " + std::to_string(p + 1) + " of " +
                   std::to_string(after.pages.size()) + " differs first";
        break;
      }
  }
  return o;
}

// Everything found for one document.
struct document_report {
  std::string name;
  std::string original_fault;          // Ghostscript on the document as produced
  std::map<std::string, outcome> variants;  // "lf", "crlf", "lf keep-comments", ...
  std::map<std::string, outcome> as_text;   // the same with --encode none
  std::map<std::string, outcome> remedied;  // the same with a limitation's remedy
  std::map<std::string, outcome> encoded;   // "lf ascii85", "crlf flate", ...
  std::string twin_left_out;  // why the CR LF twin was not converted, if so
};

bool same_drawing(const drawing& a, const drawing& b) {
  return a.fault.empty() && b.fault.empty() && a.pages == b.pages;
}

document_report examine(const std::string& corpus, const std::string& name,
                        const std::string& dir) {
  document_report rep;
  rep.name = name;
  fs::create_directories(dir);
  const std::string produced = read_file(corpus + "/" + name);
  const drawing original = draw(corpus + "/" + name, dir, "orig");
  if (!original.fault.empty() || original.pages.empty()) {
    rep.original_fault = original.pages.empty() ? "no page drawn " + original.fault
                                                 : original.fault;
    return rep;
  }
  // The twin is drawn as the document is (CR LF changes nothing), drawn as
  // it draws itself (byte counts now count other bytes), or not at all (a
  // DOS EPS header's offsets point elsewhere): then it is left out.
  const std::string twin = with_crlf(produced);
  drawing twin_drawing;
  if (twin != produced) {
    write_file(dir + "/twin.ps", twin);
    twin_drawing = draw(dir + "/twin.ps", dir, "twin");
    if (!twin_drawing.fault.empty() || twin_drawing.pages.empty())
      rep.twin_left_out = twin_drawing.pages.empty() ? "no page drawn " + twin_drawing.fault
                                                     : twin_drawing.fault;
  }
  const drawing& twin_reference =
      twin == produced || same_drawing(twin_drawing, original) ? original : twin_drawing;
  for (const std::string variant : {"lf", "crlf"}) {
    if (variant == "crlf" && !rep.twin_left_out.empty()) continue;
    const std::string input = variant == "lf" ? produced : twin;
    const drawing& reference = variant == "lf" ? original : twin_reference;
    // By default and with --keep-comments, each against the text alone.
    for (const bool keep : {false, true}) {
      const std::string key = keep ? variant + " keep-comments" : variant;
      std::vector<std::string> options;
      if (keep) options.push_back("--keep-comments");
      rep.variants[key] = convert_and_draw(input, reference, dir, options);
      options.insert(options.end(), {"--encode", "none"});
      rep.as_text[key] = convert_and_draw(input, reference, dir, options);
    }
    const limitation* l = limitation_of(name, variant);
    if (l && l->remedy)
      rep.remedied[variant] = convert_and_draw(input, reference, dir, {l->remedy});
    for (const std::string encoding : encodings)
      rep.encoded[variant + " " + encoding] =
          convert_and_draw(input, reference, dir, {"--encode", encoding});
  }
  fs::remove_all(dir);
  return rep;
}

std::vector<std::string> lines_in(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

}  // namespace

TEST(RenderedCorpus, ProducersDocumentsDrawTheSameOrAreKnownLimitations) {
  if (find_program("gs").empty())
    GTEST_SKIP() << "Ghostscript (gs) is not installed: no page was drawn "
                    "(bash tests/corpus/make_corpus.sh --install installs it)";
  temp_dir dir;
  const std::string corpus = dir / "corpus";
  command_result made = run_command(
      {"bash", std::string(RUVEK_SOURCE_DIR) + "/tests/corpus/make_corpus.sh", corpus}, 300);
  ASSERT_EQ(made.status, 0) << made.output;
  const std::vector<std::string> missing = lines_in(read_file(corpus + "/MISSING"));
  for (const std::string& m : missing)
    std::cout << "[ skipped  ] not made on this machine: " << m << "\n";

  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(corpus))
    if (f.path().filename() != "MISSING") names.push_back(f.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty()) << "no document could be made";

  // The documents are independent: a few at a time.
  std::vector<document_report> reports(names.size());
  std::atomic<std::size_t> next{0};
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w)
    threads.emplace_back([&] {
      for (std::size_t i; (i = next++) < names.size();)
        reports[i] = examine(corpus, names[i], dir / ("work-" + std::to_string(i)));
    });
  for (std::thread& t : threads) t.join();

  std::map<std::string, int> tally;
  for (const document_report& rep : reports) {
    EXPECT_EQ(rep.original_fault, "") << rep.name << " as produced";
    if (!rep.twin_left_out.empty())
      std::cout << "[ left out ] " << rep.name << " (crlf): the CR LF twin does not draw ("
                << one_line(rep.twin_left_out, 100) << ")\n";
    for (const auto& [key, o] : rep.variants) {
      const std::string label = rep.name + " (" + key + ")";
      ++tally[key + " " + o.result];
      EXPECT_EQ(o.records, "") << label << ": ruvek ended with status 0";
      // A limitation holds for the line ends it names, in both modes.
      const std::string variant = key.substr(0, key.find(' '));
      const limitation* l = limitation_of(rep.name, variant);
      if (const carried_document* listed = carried_listing(rep.name)) {
        EXPECT_EQ(o.carried, listed->reason) << label << " is to be carried whole";
      }
      if (!o.carried.empty()) {
        ++tally[key + " carried whole"];
        std::cout << "[ carried  ] " << label << ": holds " << o.carried << "\n";
        EXPECT_TRUE(o.decoded_same) << label << ": --decode does not give its bytes back";
        EXPECT_NE(rep.as_text.at(key).result, "identical")
            << label << " draws the same as text, yet is carried whole";
      }
      const bool warned = o.result != "refused" && o.result != "error" && l && l->warning;
      if (warned)
        EXPECT_NE(o.warning.find(std::string("Warning: in.ps holds ") + l->warning),
                  std::string::npos)
            << label << ": " << (o.warning.empty() ? "no warning" : o.warning);
      else
        EXPECT_EQ(o.warning, "") << label;
      if (!l) {
        EXPECT_EQ(o.result, "identical") << label << ": " << o.detail;
        continue;
      }
      EXPECT_NE(o.result, "identical")
          << label << " draws the same now: take it off the known limitations ("
          << l->cause << ")";
      std::cout << "[ known    ] " << label << ": " << o.result << ", " << l->cause
                << (o.detail.empty() ? "" : " (" + o.detail + ")") << "\n";
      if (l->remedy) {
        const outcome& r = rep.remedied.at(variant);
        EXPECT_EQ(r.result, "identical") << label << " with " << l->remedy << ": " << r.detail;
        EXPECT_EQ(r.records, "") << label << " with " << l->remedy;
      }
    }
  }
  for (const document_report& rep : reports)
    for (const auto& [form, o] : rep.encoded) {
      const std::string label = rep.name + " (" + form + ")";
      ++tally[form + " " + o.result];
      EXPECT_EQ(o.result, "identical") << label << ": " << o.detail;
      EXPECT_EQ(o.records, "") << label;
      EXPECT_EQ(o.warning, "") << label;
    }
  // Every listed document was made, or its producer is missing here.
  for (const limitation& l : known_limitations) {
    const bool made_here = std::find(names.begin(), names.end(), l.document) != names.end();
    const bool reported_missing =
        std::any_of(missing.begin(), missing.end(),
                    [&](const std::string& m) { return m.starts_with(std::string(l.document) + " "); });
    EXPECT_TRUE(made_here || reported_missing)
        << l.document << " is listed as a known limitation but no such document is made";
  }
  std::cout << "[ corpus   ] " << names.size() << " documents:";
  for (const auto& [key, n] : tally) std::cout << " " << key << " " << n << ";";
  std::cout << "\n";
}
