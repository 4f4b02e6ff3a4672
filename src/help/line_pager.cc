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

// The rows a page fills: the screen's but for the prompt's, 24 of 25.
int page_rows(const screen_query& screen) { return std::max(1, screen.rows - 1); }

// The rows the line at position takes on the screen: a line wider than
// the screen goes on in the rows below it.
int rows_of_line(const char* position, const screen_query& screen) {
  const char* end = std::strchr(position, '\n');
  const long length = end ? end - position : static_cast<long>(std::strlen(position));
  const long cols = std::max(1, screen.cols);
  return static_cast<int>(std::max(1L, (length + cols - 1) / cols));
}

void write_unpaged(console& con, const char* rest) {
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

char pager_prompt(const char* prompt_text) {
  console& con = the_console();
  // On a screen narrower than the prompt it is cut short of the last
  // column, so that it never runs on into the next row.
  const std::size_t room = static_cast<std::size_t>(std::max(1, con.screen_size().cols - 1));
  const std::string prompt(prompt_text, std::min(std::strlen(prompt_text), room));
  const std::size_t star = prompt.find('*');
  // The star blinks as the prompt is written again up to it after a CR:
  // that needs no cursor addressing, so it works on any terminal.
  const std::string to_star = prompt.substr(0, star);
  const std::string erase = "\r" + std::string(prompt.size(), ' ') + "\r";
  int key;
  do {
    con.write_text(prompt);
    con.write_text("\r");
    con.set_cursor_shape(cursor_hidden);
    // Without a keyboard no key will come: nothing to wait for.
    while (!con.key_waiting() && con.keys_possible()) {
      if (star != std::string::npos) con.write_text("\r" + to_star + " ");
      con.delay(blink_ms);
      if (star != std::string::npos) con.write_text("\r" + to_star + "*");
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
    write_unpaged(con, position);
    return;
  }
  // The lines go out as a stream, so that every page scrolls the last one
  // up into the terminal's history and stands above the prompt row. A
  // page holds the lines that fit its rows, at least one; a page with
  // rows to spare (the last, or one that the next line would overflow) is
  // filled up with empty ones, so that its lines stand at the top.
  int rows = page_rows(con.screen_size());
  int count = 0;  // the rows filled
  while (*position) {
    const screen_query screen = con.screen_size();
    rows = page_rows(screen);
    count = 0;
    while (*position &&
           (count == 0 || count + rows_of_line(position, screen) <= rows)) {
      count += rows_of_line(position, screen);
      pager_print_line(1, position);
    }
    if (*position) {
      for (; count < rows; ++count) con.write_text("\n");
      if (quit_key(pager_prompt(pager_prompt_text))) {
        con.write_text("\n");
        con.release();
        return;
      }
      if (!can_page(con)) {
        write_unpaged(con, position);
        return;
      }
    }
  }
  for (; count < rows; ++count) con.write_text("\n");
  pager_prompt(pager_prompt_text);
  con.release();
}
