#include "run/display.h"

#include <cinttypes>
#include <cstdio>

#include "platform/console_out.h"
#include "support/box_text.h"

namespace {

std::string glyph(char c) { return box_text(std::string(1, c)); }

}  // namespace

void title_box(const std::string& a, const std::string& b) {
  std::FILE* out = console_out();
  const int la = static_cast<int>(a.size()) + 4;
  const int lb = static_cast<int>(b.size()) + 4;
  const std::string bar = glyph(box::vertical);
  std::string text = "\n" + glyph(box::top_left) + box_run(box::horizontal, la);
  if (!b.empty()) {
    text += glyph(box::down_tee) + box_run(box::horizontal, lb) +
            glyph(box::top_right) + "\n" + bar + "  " + a + "  " +
            glyph(box::single_vertical) + "  " + b + "  " + bar + "\n" +
            glyph(box::bottom_left) + box_run(box::horizontal, la) +
            glyph(box::up_tee_single) + box_run(box::horizontal, lb);
  } else {
    text += glyph(box::top_right) + "\n" + bar + "  " + a + "  " + bar +
            "\n" + glyph(box::bottom_left) + box_run(box::horizontal, la);
  }
  text += glyph(box::bottom_right) + "\n";
  std::fwrite(text.data(), 1, text.size(), out);
}

void file_box(const std::string& in_name, const std::string& out_name,
              run_counters& counts) {
  counts = run_counters{};
  std::FILE* out = console_out();
  const std::string bar = glyph(box::vertical);
  std::string top = "\n" + glyph(box::top_left) + box_run(box::horizontal, 31) +
                    glyph(box::top_right) + "\n" + bar + "  Input file:  ";
  std::fwrite(top.data(), 1, top.size(), out);
  std::fprintf(out, "%-15s ", in_name.c_str());
  std::string mid = bar + "\n" + bar + " Output file:  ";
  std::fwrite(mid.data(), 1, mid.size(), out);
  std::fprintf(out, "%-15s ", out_name.c_str());
  std::string bottom = bar + "\n" + glyph(box::left_tee) +
                       box_run(box::horizontal, 31) + glyph(box::up_tee) +
                       box_run(box::horizontal, 27) + glyph(box::top_right) +
                       "\n";
  std::fwrite(bottom.data(), 1, bottom.size(), out);
}

void progress_line(const run_counters& counts, bool trailing_cr) {
  std::FILE* out = console_out();
  const std::string bar = glyph(box::vertical);
  std::fprintf(out,
               "\r%s Input line: %-5" PRId64 "  Output line: %-5" PRId64
               "  Character: %-7" PRId64 " %s",
               bar.c_str(), counts.in_lines, counts.out_lines,
               counts.char_count, bar.c_str());
  if (trailing_cr) std::fputc('\r', out);
}
