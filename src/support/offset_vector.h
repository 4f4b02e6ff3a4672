// Offset vectors: heap arrays addressed over an inclusive index range
// [low, high] of the caller's choosing, with a failure report of their own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The vector as handed out. Element [i], low <= i <= high, lies at
// block[i - low]; a failed allocation leaves block null. Holding the block
// and low instead of a pointer biased by low keeps the address arithmetic
// inside the block.
template <class T>
struct offset_vector {
  T* block = nullptr;
  long low = 0;
  long high = -1;

  explicit operator bool() const { return block != nullptr; }
  T& operator[](long i) const { return block[i - low]; }
  // The address of element [low]; with low = 0 that is the block itself.
  T* data() const { return block; }
};

// Writes one BEL when bell is nonzero, then text unchanged, to standard
// output (the console stream). Nothing else: no line feed, no flush.
void report_vector_failure(int bell, const char* text);

// The one mechanism behind every allocator: (high - low + 1) elements from
// the heap (malloc, which says when it has none, where operator new would
// call the run's new handler), uninitialised. An empty or inverted range, a byte count that
// does not fit, or a heap that has no block gives the type's message with a
// BEL and a vector whose block is null; the program goes on.
template <class T>
offset_vector<T> allocate_vector(long low, long high, const char* message) {
  offset_vector<T> v;
  v.low = low;
  v.high = high;
  const long long count = static_cast<long long>(high) - low + 1;
  if (count > 0 && static_cast<unsigned long long>(count) <=
                       SIZE_MAX / sizeof(T))
    v.block = static_cast<T*>(std::malloc(static_cast<std::size_t>(count) * sizeof(T)));
  if (!v.block) report_vector_failure(1, message);
  return v;
}

// Returns the block to the heap. low must be the lower bound the vector was
// allocated with: the block's start is recovered from the two.
template <class T>
void release_vector(const offset_vector<T>& v, long low) {
  if (!v.block) return;
  std::free(&v[low]);
}

// The twelve element types of the library. The integer widths are those of
// the types' names; a pointer element is this platform's address width.
#define RUVEK_OFFSET_VECTOR(name, type)                             \
  offset_vector<type> name##_vector(long low, long high);           \
  void free_##name##_vector(const offset_vector<type>& v, long low);

RUVEK_OFFSET_VECTOR(float, float)
RUVEK_OFFSET_VECTOR(double, double)
RUVEK_OFFSET_VECTOR(char, char)
RUVEK_OFFSET_VECTOR(unsigned_char, unsigned char)
RUVEK_OFFSET_VECTOR(integer, std::int16_t)
RUVEK_OFFSET_VECTOR(short_integer, std::int16_t)
RUVEK_OFFSET_VECTOR(unsigned_short_integer, std::uint16_t)
RUVEK_OFFSET_VECTOR(long, std::int32_t)
RUVEK_OFFSET_VECTOR(unsigned, std::uint16_t)
RUVEK_OFFSET_VECTOR(unsigned_long, std::uint32_t)
RUVEK_OFFSET_VECTOR(flag, std::int16_t)
RUVEK_OFFSET_VECTOR(pointer, void*)

#undef RUVEK_OFFSET_VECTOR
