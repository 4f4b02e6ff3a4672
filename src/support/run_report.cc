/*
 * Keeps the run's reporting state in three file-wide variables and sends each problem either to
 * one quiet line or to the framed console. The setters must run before the reports they are to
 * affect.
 */
#include "support/run_report.h"

#include "platform/console_out.h"
#include "support/bell_message.h"
#include "support/visible_text.h"

namespace {

std::FILE* quiet_stream = nullptr;
std::FILE* copy_stream = nullptr;
std::string current_file;

}  // namespace

void set_quiet_reports(std::FILE* stream) { quiet_stream = stream; }

bool quiet_run() { return quiet_stream != nullptr; }

void set_report_copies(std::FILE* stream) { copy_stream = stream; }

void set_report_file(const std::string& name) { current_file = name; }

const std::string& report_file() { return current_file; }

bool report_quiet_line(std::string_view name, std::int64_t line, std::string_view text) {
  // The quiet stream wins when both are set, so a problem is never written twice here.
  std::FILE* to = quiet_stream ? quiet_stream : copy_stream;
  if (!to) return false;
  std::string out = "ruvek: ";
  if (!name.empty()) out += visible_text(name) + ": ";
  if (line != no_line) out += "line " + std::to_string(line) + ": ";
  out += text;
  out += '\n';
  // One write, so that lines of runs that share standard error stay whole.
  std::fwrite(out.data(), 1, out.size(), to);
  if (!quiet_stream) std::fflush(to);
  return quiet_stream ? 1 : 0;
}

void report_problem(std::string_view name, std::int64_t line,
                    std::string_view text, std::string_view framed) {
  if (!report_quiet_line(name, line, text)) bell_message(1, console_out(), framed);
}

void report_warning(std::string_view name, std::string_view text,
                    std::string_view framed) {
  if (!report_quiet_line(name, no_line, "warning: " + std::string(text)))
    bell_message(0, console_out(), framed);
}

std::FILE* discarding_stream() {
  // Opened on the first call and shared by every later one, a failed open included; a caller that
  // closed it would leave the others a dead stream.
  static std::FILE* stream = std::fopen("/dev/null", "w");
  return stream;
}
