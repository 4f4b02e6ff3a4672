#include "help/line_pager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/console_out.h"

const char pager_prompt_text[] = "<*>Press any key (q to quit)";

namespace {

constexpr int blink_ms = 100;

bool quit_key(char key) { return key == 'q' || key == 'Q'; }

// Pages need a console that shows them and a key to go on.
bool can_page(console& con) { return con.interactive() && con.keys_possible(); }

// A page fills the screen but for the prompt's row: 24 lines on 25 rows.
int page_lines(console& con) { return std::max(1, con.screen_rows() - 1); }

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
  const char* star = std::strchr(prompt, '*');
  // The star blinks as the prompt is written again up to it after a CR:
  // that needs no cursor addressing, so it works on any terminal.
  const std::string to_star = star ? std::string(prompt, star) : std::string();
  const std::string erase = "\r" + std::string(std::strlen(prompt), ' ') + "\r";
  int key;
  do {
    con.write_text(prompt);
    con.write_text("\r");
    con.set_cursor_shape(cursor_hidden);
    // Without a keyboard no key will come: nothing to wait for.
    while (!con.key_waiting() && con.keys_possible()) {
      if (star) con.write_text("\r" + to_star + " ");
      con.delay(blink_ms);
      if (star) con.write_text("\r" + to_star + "*");
      con.delay(blink_ms);
    }
    con.write_text(erase);
    key = con.read_key();
    // A new window size or the return from a stop: the prompt again.
  } while (key == key_redraw);
  if (key < 0) key = 0;
  // An extended key's scan code is part of it; a key typed ahead of it is
  // left for the next prompt.
  if (key == 0 && con.key_waiting()) con.read_key();
  con.set_cursor_shape(cursor_normal);
  const char result = static_cast<char>(key);
  if (quit_key(result)) con.write_text("\n");
  return result;
}

void line_pager(const char* text) {
  console& con = the_console();
  const char* position = text;
  if (!can_page(con)) {
    write_plainly(con, position);
    return;
  }
  // The lines go out as a stream, so that every page scrolls the last one
  // up into the terminal's history and stands above the prompt row.
  int lines = page_lines(con);
  int count = 0;
  while (*position) {
    lines = page_lines(con);
    count = 0;
    while (*position && count < lines) {
      pager_print_line(1, position);
      ++count;
    }
    if (count == lines && *position) {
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
  while (count < lines) {
    con.write_text("\n");
    ++count;
  }
  pager_prompt(pager_prompt_text);
  con.release();
}
