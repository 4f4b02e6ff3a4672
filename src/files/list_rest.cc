/*
 * Counts what is left of a list by running read_list_entry to the end, then words the result as
 * one line.
 */
#include "files/list_rest.h"

#include "files/listed_name.h"
#include "platform/console_out.h"
#include "support/bell_message.h"
#include "support/run_report.h"
#include "support/visible_text.h"

list_rest rest_of_list(dir_list& list, std::size_t at, const std::string& ext) {
  const std::size_t was = list.at;
  list.at = at;
  list_rest rest;
  list_entry e;
  // Only the first entry is looked up in the folder; later ones are just counted, which keeps the
  // pass cheap.
  while (read_list_entry(list, ext, e))
    if (rest.count++ == 0) rest.first = listed_file_name(e.name, e.written);
  // The position goes back, so that counting uses up no entry of the list.
  list.at = was;
  return rest;
}

void report_list_rest(const list_rest& rest) {
  if (rest.count == 0) return;
  const std::string name = visible_text(rest.first);
  const std::string text =
      rest.count == 1 ? "1 listed file was not converted: " + name
                      : std::to_string(rest.count) +
                            " listed files were not converted, from " + name + " on";
  // Said in a quiet run as well: the run's one line on what it left.
  if (!report_quiet_line("", no_line, text))
    bell_message(0, console_out(), "\n" + text + "\n");
}
