#include "records/file_buffer.h"

#include <cstring>

#include "platform/console_out.h"
#include "support/bell_message.h"
#include "support/file_rec.h"

namespace {

bool valid_ftype(int ftype) {
  if (ftype == ftype_text || ftype == ftype_binary) return true;
  bell_message(1, console_out(), "\nfill_file_buff:  Invalid ftype!\n\n");
  return false;
}

void store(file_buff& buff, std::size_t& pos, int c) {
  buff.data[pos++] = static_cast<char>(c);
}

// The top-up shared by both fills. fill() makes one fill of buff from its
// start and returns the characters it took from the input.
template <class Fill>
void top_up(std::FILE* in, file_buff& buff, std::size_t need, line_buff& line,
            int notice, int& end_flag, Fill fill) {
  auto take = [&](std::size_t wanted) {
    std::string_view rest(buff.data + buff.cursor, buff.length - buff.cursor);
    std::size_t got = ::copy_n(rest, wanted, line.text + line.length);
    buff.cursor += got;
    line.length += got;
    return got;
  };
  std::size_t got = take(need);
  while (got < need) {
    // The file buffer is used up.
    buff.length = 0;
    buff.data[0] = '\0';
    buff.cursor = 0;
    // A read error stops the input as its end does; the run reports it.
    if (std::feof(in) || std::ferror(in)) {
      end_flag = 1;
      return;
    }
    if (notice) show_reading_notice();
    std::uint64_t taken = fill();
    if (notice) clear_reading_notice();
    got += take(need - got);
    // One fill is not always enough: a fill that is nearly all comment
    // stores less than the top-up needs, and stopping short would end a
    // record in the middle of a line, perhaps in the middle of a token. So
    // the top-up fills again until it has what it needs or the input ends.
    if (end_flag || taken == 0) return;
  }
}

}  // namespace

std::uint64_t fill_file_buff(std::FILE* in, int ftype, std::uint32_t maximum,
                             file_buff& buff, int& end_flag,
                             std::int64_t& comment_count, paren_state& parens) {
  if (!valid_ftype(ftype)) {
    end_flag = 1;
    return 0;
  }
  end_flag = 0;
  comment_count = 0;
  std::uint64_t count = 0;
  std::size_t pos = 0;
  while (count < maximum) {
    int c = std::getc(in);
    if (c == EOF) {
      end_flag = 1;
      break;
    }
    ++count;
    // An escaped parenthesis is one whose stored predecessor is a backslash.
    if ((c == '(' || c == ')') && parens.prev_stored != '\\')
      parens.depth += c == '(' ? 1 : -1;
    if (c == '%' && parens.depth == 0) {
      // The comment runs to the next CR or LF, which is kept.
      ++comment_count;
      for (;;) {
        c = std::getc(in);
        if (c == EOF) break;
        ++count;
        if (c == '\r' || c == '\n') break;
        ++comment_count;
      }
      if (c == EOF) {
        end_flag = 1;
        break;
      }
    }
    store(buff, pos, c);
    parens.prev_stored = c;
  }
  buff.data[pos] = '\0';
  buff.length = pos;
  return count;
}

std::uint64_t fill_file_buff_plain(std::FILE* in, int ftype,
                                   std::uint32_t maximum, file_buff& buff,
                                   int& end_flag) {
  if (!valid_ftype(ftype)) {
    end_flag = 1;
    return 0;
  }
  end_flag = 0;
  std::uint64_t count = 0;
  std::size_t pos = 0;
  while (count < maximum) {
    int c = std::getc(in);
    if (c == EOF) {
      end_flag = 1;
      break;
    }
    count += (ftype == ftype_text && c == '\n') ? 2 : 1;
    store(buff, pos, c);
  }
  buff.data[pos] = '\0';
  buff.length = pos;
  return count;
}

void refill_line_buff(std::FILE* in, int ftype, file_buff& buff,
                      std::uint32_t maximum, std::size_t need, line_buff& line,
                      int notice, int& end_flag, std::int64_t& comment_count,
                      paren_state& parens) {
  comment_count = 0;
  top_up(in, buff, need, line, notice, end_flag, [&] {
    std::int64_t dropped = 0;
    std::uint64_t taken = fill_file_buff(in, ftype, maximum, buff, end_flag,
                                         dropped, parens);
    comment_count += dropped;
    return taken;
  });
}

void refill_line_buff_plain(std::FILE* in, int ftype, file_buff& buff,
                            std::uint32_t maximum, std::size_t need,
                            line_buff& line, int notice, int& end_flag) {
  top_up(in, buff, need, line, notice, end_flag, [&] {
    return fill_file_buff_plain(in, ftype, maximum, buff, end_flag);
  });
}

std::size_t copy_n(std::string_view source, std::size_t n, char* destination) {
  std::size_t count = source.size() < n ? source.size() : n;
  std::memcpy(destination, source.data(), count);
  destination[count] = '\0';
  return count;
}

void show_reading_notice() {
  std::fputs("\r % % % % % Reading input file % % % % %"
             "                    \r", console_out());
}

void clear_reading_notice() {
  std::fputs("\r                                                           \r",
             console_out());
}
