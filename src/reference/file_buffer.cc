#include "reference/file_buffer.h"

#include <cstring>

#include "support/checks.h"
#include "support/file_rec.h"

namespace {

// The run passes ftype_text or ftype_binary alone; anything else is a
// fault of the caller's, stopped in debug builds and read as no input.
bool valid_ftype(int ftype) {
  return RUVEK_ALWAYS(ftype == ftype_text || ftype == ftype_binary);
}

void store(file_buff& buff, std::size_t& pos, int c, int cls = psc_code) {
  if (buff.cls) buff.cls[pos] = static_cast<unsigned char>(cls);
  buff.data[pos++] = static_cast<char>(c);
}

// The next input character: a byte read ahead, else the stream's next.
int next_char(std::FILE* in, fill_state& st) {
  if (st.ahead_pos < st.ahead_len) return st.ahead[st.ahead_pos++];
  return std::getc(in);
}

// Lets the scanner judge the line that begins at the next character.
void judge_line(std::FILE* in, fill_state& st) {
  const unsigned char* bytes = nullptr;
  std::size_t n = peek_input(in, st, ps_line_lookahead, &bytes);
  ps_judge_line(st.scan, bytes, n);
}

constexpr int input_end = -2;  // unlike ps_dropped and every class

// The next character through the scanner, into c: its class, ps_dropped,
// or input_end.
int scan_next(std::FILE* in, fill_state& st, int& c) {
  if (st.scan.judge) judge_line(in, st);
  c = next_char(in, st);
  watch_read_byte(st.read_watch, c, st.scan.found_read_data);
  if (c == EOF) return input_end;
  return ps_step(st.scan, static_cast<unsigned char>(c));
}

// The top-up shared by both fills. fill() makes one fill of buff from its
// start and returns the characters it took from the input; ended() tells
// whether the input is used up.
template <class Fill, class Ended>
void top_up(file_buff& buff, std::size_t need, line_buff& line,
            const reading_notice* notice, int& end_flag, Fill fill, Ended ended) {
  auto take = [&](std::size_t wanted) {
    std::string_view rest(buff.data + buff.cursor, buff.length - buff.cursor);
    std::size_t got = ::copy_n(rest, wanted, line.text + line.length);
    if (line.cls) {
      if (buff.cls)
        std::memcpy(line.cls + line.length, buff.cls + buff.cursor, got);
      else
        std::memset(line.cls + line.length, psc_code, got);
    }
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
    if (ended()) {
      end_flag = 1;
      return;
    }
    if (notice) notice->show(notice->context);
    std::uint64_t taken = fill();
    if (notice) notice->clear(notice->context);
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
                             std::int64_t& comment_count, fill_state& st) {
  if (!valid_ftype(ftype)) {
    end_flag = 1;
    return 0;
  }
  end_flag = 0;
  comment_count = 0;
  std::uint64_t count = 0;
  std::size_t pos = 0;
  while (count < maximum) {
    int c;
    int cls = scan_next(in, st, c);
    // A comment runs to the next CR or LF, which is kept.
    while (cls == ps_dropped) {
      ++count;
      ++comment_count;
      cls = scan_next(in, st, c);
    }
    if (cls == input_end) {
      end_flag = 1;
      break;
    }
    ++count;
    store(buff, pos, c, cls);
  }
  buff.data[pos] = '\0';
  buff.length = pos;
  return count;
}

int fill_next_character(std::FILE* in, file_buff& buff, fill_state& st,
                        std::int64_t& dropped) {
  dropped = 0;
  buff.length = 0;
  buff.cursor = 0;
  buff.data[0] = '\0';
  int c;
  int cls = scan_next(in, st, c);
  while (cls == ps_dropped) {
    ++dropped;
    cls = scan_next(in, st, c);
  }
  if (cls == input_end) return 0;
  std::size_t pos = 0;
  store(buff, pos, c, cls);
  buff.data[pos] = '\0';
  buff.length = pos;
  return 1;
}

std::size_t peek_input(std::FILE* in, fill_state& st, std::size_t n,
                       const unsigned char** bytes) {
  if (n > ps_line_lookahead) n = ps_line_lookahead;
  if (st.ahead_len - st.ahead_pos < n) {
    std::size_t left = st.ahead_len - st.ahead_pos;
    std::memmove(st.ahead, st.ahead + st.ahead_pos, left);
    st.ahead_pos = 0;
    st.ahead_len = left;
    while (st.ahead_len < n) {
      int c = std::getc(in);
      if (c == EOF) break;
      st.ahead[st.ahead_len++] = static_cast<unsigned char>(c);
    }
  }
  *bytes = st.ahead + st.ahead_pos;
  std::size_t have = st.ahead_len - st.ahead_pos;
  return have < n ? have : n;
}

void start_fill_state(fill_state& st) {
  ps_start_file(st.scan);
  st.ahead_pos = st.ahead_len = 0;
  st.read_watch.len = 0;
}

bool fill_input_ended(std::FILE* in, const fill_state& st) {
  return st.ahead_pos == st.ahead_len && (std::feof(in) || std::ferror(in));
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
                      const reading_notice* notice, int& end_flag,
                      std::int64_t& comment_count, fill_state& st) {
  comment_count = 0;
  top_up(
      buff, need, line, notice, end_flag,
      [&] {
        std::int64_t dropped = 0;
        std::uint64_t taken =
            fill_file_buff(in, ftype, maximum, buff, end_flag, dropped, st);
        comment_count += dropped;
        return taken;
      },
      [&] { return fill_input_ended(in, st); });
}

void refill_line_buff_plain(std::FILE* in, int ftype, file_buff& buff,
                            std::uint32_t maximum, std::size_t need,
                            line_buff& line, const reading_notice* notice,
                            int& end_flag) {
  top_up(
      buff, need, line, notice, end_flag,
      [&] { return fill_file_buff_plain(in, ftype, maximum, buff, end_flag); },
      [&] { return std::feof(in) || std::ferror(in); });
}

std::size_t copy_n(std::string_view source, std::size_t n, char* destination) {
  std::size_t count = source.size() < n ? source.size() : n;
  std::memcpy(destination, source.data(), count);
  destination[count] = '\0';
  return count;
}
