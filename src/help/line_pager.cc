#include "help/line_pager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/console_out.h"

const char pager_prompt_text[] = "<*>Press any key (q to quit)";

namespace {

constexpr int page_lines = 24;
constexpr int prompt_row = 25;
constexpr int blink_ms = 100;

bool quit_key(char key) { return key == 'q' || key == 'Q'; }

// Pages need a console that shows them and a key to go on.
bool can_page(console& con) { return con.interactive() && con.keys_possible(); }

void write_plainly(console& con, const char* rest) {
  con.release();
  std::FILE* out = console_out();
  std::fputs(rest, out);
  std::fflush(out);
}

}  // namespace

int pager_print_line(int flag, const char*& position) {
  console& con = the_console();
  const char* end = position;
  while (*end && *end != '\n') ++end;
  con.write_text(std::string_view(position, static_cast<std::size_t>(end - position)));
  if (*end == '\n') {
    ++end;
    if (flag) con.write_text("\r\n");
  }
  position = end;
  return 1;
}

char pager_prompt(const char* prompt) {
  console& con = the_console();
  con.write_text(prompt);
  con.write_text("\r");
  const char* star = std::strchr(prompt, '*');
  const int star_col = star ? static_cast<int>(star - prompt) + 1 : 0;
  // A screen shorter than a page has scrolled the prompt onto its bottom row.
  const int star_row = std::min(prompt_row, con.query_screen().rows);
  con.set_cursor_shape(cursor_hidden);
  // Without a keyboard no key will come: nothing to wait for.
  while (!con.key_waiting() && con.keys_possible()) {
    if (star_col) {
      con.place_cursor(star_col, star_row);
      con.write_text(" ");
    }
    con.delay(blink_ms);
    if (star_col) {
      con.place_cursor(star_col, star_row);
      con.write_text("*");
    }
    con.delay(blink_ms);
  }
  con.write_text("\r" + std::string(std::strlen(prompt), ' ') + "\r");
  int key = con.read_key();
  if (key < 0) key = 0;
  while (con.key_waiting()) con.read_key();
  con.set_cursor_shape(cursor_normal);
  const char result = static_cast<char>(key);
  if (quit_key(result)) con.write_text("\n");
  return result;
}

void line_pager(const char* text) {
  console& con = the_console();
  const char* position = text;
  int count = 0;
  if (!can_page(con)) {
    write_plainly(con, position);
    return;
  }
  while (*position) {
    con.clear_window();
    count = 0;
    while (*position && count < page_lines) {
      pager_print_line(1, position);
      ++count;
    }
    if (count == page_lines && *position) {
      if (quit_key(pager_prompt(pager_prompt_text))) {
        con.write_text("\n");
        con.release();
        return;
      }
      if (!can_page(con)) {
        write_plainly(con, position);
        return;
      }
    }
  }
  while (count < page_lines) {
    con.write_text("\n");
    ++count;
  }
  pager_prompt(pager_prompt_text);
  con.release();
}
