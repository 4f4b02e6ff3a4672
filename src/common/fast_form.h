// The forms of the fast path's fill and record emission: one byte at a
// time, 16-byte vectors (SSE2) and 32-byte vectors (AVX2), all built into
// the program; one is chosen at start from the processor and RUVEK_FORM.
#pragma once

enum class fast_form { bytes, sse2, avx2 };

// Every form, in order of speed.
inline constexpr fast_form every_fast_form[] = {fast_form::bytes, fast_form::sse2,
                                                fast_form::avx2};

// The form's name, as RUVEK_FORM takes it: "bytes", "sse2" or "avx2".
const char* fast_form_name(fast_form f);

// Whether this processor (and this build's target) runs the form.
bool fast_form_supported(fast_form f);

// The form a run takes for the value of RUVEK_FORM (null: unset): the one
// it names when the processor runs it; else, for no name, an unknown one or
// one the processor lacks, the fastest the processor runs.
fast_form fast_form_for(const char* name);

// The form in use: at first fast_form_for(getenv("RUVEK_FORM")). Every form
// gives the same results.
fast_form fast_form_now();

// Makes f the form in use, or the fastest supported when f is not; returns
// the form now in use.
fast_form set_fast_form(fast_form f);
