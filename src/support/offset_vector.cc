/*
 * Defines the named allocate and free pairs by expanding one macro per element kind over the
 * shared templates, and reports an allocation that failed. A failure goes through the run's quiet
 * line first and reaches the console in its framed form only when that line did not replace it.
 */
#include "support/offset_vector.h"

#include "platform/console_out.h"
#include "support/bell_message.h"
#include "support/run_report.h"

void report_vector_failure(int bell, const char* text) {
  // The quiet line is the text without its line feeds at either end.
  std::string line = text;
  while (!line.empty() && line.front() == '\n') line.erase(0, 1);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  // False also comes back when just a copy was written, so the console still gets text with its
  // line feeds. In a quiet run the float message reads "ruvek: float vector allocation failure!".
  if (!report_quiet_line("", no_line, line)) bell_message(bell, console_out(), text);
}

// The name is only ever pasted into a longer one, so keywords such as float and long can serve.
// Freeing takes the address of v[low], which is block[0] only if low equals v.low.
#define RUVEK_OFFSET_VECTOR(name, type, message)                      \
  offset_vector<type> name##_vector(long low, long high) {            \
    return allocate_vector<type>(low, high, message);                 \
  }                                                                   \
  void free_##name##_vector(const offset_vector<type>& v, long low) { \
    release_vector(v, low);                                           \
  }

RUVEK_OFFSET_VECTOR(float, float, "\nfloat vector allocation failure!\n")
RUVEK_OFFSET_VECTOR(double, double, "\ndouble vector allocation failure!\n")
RUVEK_OFFSET_VECTOR(char, char, "\nchar vector allocation failure!\n")
RUVEK_OFFSET_VECTOR(unsigned_char, unsigned char,
                    "\nunsigned char vector allocation failure!\n")
RUVEK_OFFSET_VECTOR(integer, std::int16_t,
                    "\ninteger vector allocation failure!\n")
RUVEK_OFFSET_VECTOR(short_integer, std::int16_t,
                    "\nshort integer vector allocation failure!\n")
RUVEK_OFFSET_VECTOR(unsigned_short_integer, std::uint16_t,
                    "\nunsigned short integer vector allocation failure!\n")
RUVEK_OFFSET_VECTOR(long, std::int32_t, "\nlong vector allocation failure!\n")
RUVEK_OFFSET_VECTOR(unsigned, std::uint16_t,
                    "\nunsigned vector allocation failure!\n")
RUVEK_OFFSET_VECTOR(unsigned_long, std::uint32_t,
                    "\nunsigned long vector allocation failure!\n")
RUVEK_OFFSET_VECTOR(flag, std::int16_t, "\nflag vector allocation failure!\n")
RUVEK_OFFSET_VECTOR(pointer, void*, "\npointer vector allocation failure!\n")
