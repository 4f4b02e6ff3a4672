// Writes a PostScript print job of about the given size, with CR LF line
// ends, shaped like real output: a commented prolog, pages of text and
// graphics (strings with % and parentheses, tabs, comments, some lines of
// more than 80 characters with blanks) and hex image blocks. No run of 80
// non-blank characters, so every line can be cut into records.
// With a third argument `images`, the job is image data as plotting and
// image converters write it, with LF line ends: hex strings (`<...>` over
// many lines), ASCII85 strings (`<~...~>`) and ASCII85 data read through
// a filter, between a few lines of program text.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

std::mt19937 rng(1991);

int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

const char* const words[] = {"The",     "quick", "brown",  "fox",    "jumps",
                             "over",    "lazy",  "dog",    "Ruvek",  "record",
                             "printer", "page",  "column", "figure", "table",
                             "of",      "and",   "in",     "100%",   "(a)"};

std::string text_words(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    const char* w = words[pick(0, std::size(words) - 1)];
    // Parentheses inside a string literal are escaped.
    for (const char* p = w; *p; ++p) {
      if (*p == '(' || *p == ')') s += '\\';
      s += *p;
    }
  }
  return s;
}

void line(std::string& out, const std::string& s) { out += s + "\r\n"; }

void prolog(std::string& out) {
  line(out, "%!PS-Adobe-3.0");
  line(out, "%%Creator: make_corpus");
  line(out, "%%Pages: (atend)");
  line(out, "%%EndComments");
  line(out, "%%BeginProlog");
  line(out, "/M {moveto} bind def /L {lineto} bind def /S {show} bind def");
  line(out, "/F {findfont exch scalefont setfont} bind def  % size name F");
  line(out, "%%EndProlog");
}

void text_block(std::string& out, int y) {
  line(out, "12 /Times-Roman F");
  for (int i = 0; i < pick(8, 30); ++i) {
    int x = pick(36, 90);
    switch (pick(0, 9)) {
      case 0:  // a comment line
        line(out, "% " + text_words(pick(2, 10)));
        break;
      case 1:  // a tab-indented line with a trailing comment
        line(out, "\t" + std::to_string(x) + " " + std::to_string(y) +
                      " M\t(" + text_words(pick(2, 6)) + ") S % drawn");
        break;
      case 2:  // a long line with blanks: cut into records
        line(out, std::to_string(x) + " " + std::to_string(y) + " M (" +
                      text_words(pick(14, 30)) + ") S");
        break;
      default:
        line(out, std::to_string(x) + " " + std::to_string(y) + " M (" +
                      text_words(pick(2, 8)) + ") S");
    }
    y -= 14;
  }
}

void graphics(std::string& out) {
  std::string s = "newpath";
  for (int i = 0; i < pick(6, 24); ++i)
    s += " " + std::to_string(pick(0, 600)) + " " + std::to_string(pick(0, 800)) +
         (i ? " L" : " M");
  line(out, s + " stroke");  // often longer than 80 characters
  line(out, "0.5 setgray 1 setlinewidth");
}

void image(std::string& out) {
  static const char hex[] = "0123456789ABCDEF";
  int rows = pick(20, 60);
  line(out, "gsave 100 100 translate 256 256 scale");
  line(out, "256 " + std::to_string(rows) + " 8 [256 0 0 -" +
                std::to_string(rows) + " 0 " + std::to_string(rows) + "]");
  line(out, "{currentfile picstr readhexstring pop} image");
  for (int r = 0; r < rows * 7; ++r) {
    std::string s(72, '0');
    for (char& c : s) c = hex[rng() & 15];
    line(out, s);
  }
  line(out, "grestore");
}

// Hex image data in one string over many lines, as in `<...> image`.
void hex_string_image(std::string& out) {
  static const char hex[] = "0123456789abcdef";
  int rows = pick(40, 160);
  out += "gsave 72 72 translate 300 200 scale\n";
  out += "128 " + std::to_string(rows) + " 8 [128 0 0 -" + std::to_string(rows) +
         " 0 " + std::to_string(rows) + "]\n<";
  for (int r = 0; r < rows * 4; ++r) {
    std::string s(64, '0');
    for (char& c : s) c = hex[rng() & 15];
    out += s + "\n";
  }
  out += ">\nimage grestore\n";
}

// Four bytes as five ASCII85 digits (`z` for zeros), as an encoder writes.
void a85_group(std::string& s, unsigned v) {
  if (v == 0) {
    s += 'z';
    return;
  }
  char g[5];
  for (int i = 4; i >= 0; --i) {
    g[i] = static_cast<char>('!' + v % 85);
    v /= 85;
  }
  s.append(g, 5);
}

// ASCII85 lines of 75 digits (a few shorter for `z`), ending with `~>`.
void a85_lines(std::string& out, int lines) {
  for (int l = 0; l < lines; ++l) {
    std::string s;
    for (int g = 0; g < 15; ++g) a85_group(s, pick(0, 20) == 0 ? 0 : rng());
    out += s + "\n";
  }
  out += "~>\n";
}

// ASCII85 image data in a string, and again read from the file through
// a filter.
void a85_images(std::string& out) {
  int rows = pick(40, 160);
  out += "gsave 72 400 translate 300 200 scale\n";
  out += "128 " + std::to_string(rows) + " 8 [128 0 0 -" + std::to_string(rows) +
         " 0 " + std::to_string(rows) + "]\n<~";
  a85_lines(out, rows * 128 / 60);
  out += "image grestore\n";
  out += "gsave 320 400 translate 200 200 scale\n";
  out += "/DeviceRGB setcolorspace\n";
  out += "<< /ImageType 1 /Width 64 /Height " + std::to_string(rows) +
         " /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n";
  out += "   /ImageMatrix [64 0 0 -" + std::to_string(rows) + " 0 " +
         std::to_string(rows) + "]\n";
  out += "   /DataSource currentfile /ASCII85Decode filter >> image\n";
  a85_lines(out, rows * 192 / 60);
  out += "grestore\n";
}

int images(std::FILE* f, long long want) {
  std::string out =
      "%!PS-Adobe-3.0\n%%Creator: make_corpus images\n%%Pages: (atend)\n"
      "%%EndComments\n%%BeginProlog\n/picstr 128 string def\n%%EndProlog\n";
  long long written = 0;
  for (int page = 1; written + static_cast<long long>(out.size()) < want; ++page) {
    out += "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n";
    out += "/Helvetica findfont 10 scalefont setfont 72 760 moveto (Figure " +
           std::to_string(page) + ") show\n";
    hex_string_image(out);
    a85_images(out);
    out += "showpage\n";
    if (out.size() > (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), f);
      written += static_cast<long long>(out.size());
      out.clear();
    }
  }
  out += "%%Trailer\n%%EOF\n";
  std::fwrite(out.data(), 1, out.size(), f);
  return std::fclose(f) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "images")) {
    std::fprintf(stderr, "usage: make_corpus bytes output [images]\n");
    return 2;
  }
  const long long want = std::atoll(argv[1]);
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f) return 1;
  if (argc == 4) return images(f, want);
  std::string out;
  prolog(out);
  long long written = 0;
  for (int page = 1; written + static_cast<long long>(out.size()) < want; ++page) {
    line(out, "%%Page: " + std::to_string(page) + " " + std::to_string(page));
    text_block(out, 760);
    graphics(out);
    if (page % 10 == 0) image(out);
    text_block(out, 400);
    line(out, "showpage");
    if (out.size() > (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), f);
      written += static_cast<long long>(out.size());
      out.clear();
    }
  }
  line(out, "%%Trailer");
  line(out, "%%EOF");
  std::fwrite(out.data(), 1, out.size(), f);
  return std::fclose(f) == 0 ? 0 : 1;
}
