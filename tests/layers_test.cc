// The layers of src/: an include never reaches a layer above its own, and
// no two files include each other. The order is the build's (RUVEK_LAYERS).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layers from lowest to highest, split at white space; a layer's place in the list is its
// rank.
std::vector<std::string> layer_order() {
  std::istringstream words(RUVEK_LAYERS);
  std::vector<std::string> layers;
  for (std::string w; words >> w;) layers.push_back(w);
  return layers;
}

// The project headers a file includes, as "folder/name.h".
std::vector<std::string> includes_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> found;
  const std::string mark = "#include \"";
  for (std::string line; std::getline(in, line);) {
    // Only a line that begins with the mark counts, so includes in angle brackets are passed over.
    if (line.rfind(mark, 0) != 0) continue;
    const std::size_t end = line.find('"', mark.size());
    if (end != std::string::npos) found.push_back(line.substr(mark.size(), end - mark.size()));
  }
  return found;
}

// "records/fast_fill.cc" -> "records/fast_fill": a header and its source
// are one module.
std::string module_of(const std::string& path) {
  return path.substr(0, path.rfind('.'));
}

struct source_tree {
  // Each module's files' includes, by module.
  std::map<std::string, std::set<std::string>> includes;
};

source_tree read_tree() {
  source_tree t;
  const fs::path src = fs::path(RUVEK_SOURCE_DIR) / "src";
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const std::string ext = e.path().extension().string();
    if (ext != ".h" && ext != ".cc") continue;
    const std::string rel = fs::relative(e.path(), src).generic_string();
    // A header and its source add to the same set, so what either includes counts for the module.
    std::set<std::string>& into = t.includes[module_of(rel)];
    for (const std::string& inc : includes_of(e.path())) into.insert(module_of(inc));
  }
  return t;
}

// Only the first folder counts: "a/b/c" gives "a". A module directly in src/ gives an empty name.
std::string folder_of(const std::string& module) {
  const std::size_t slash = module.find('/');
  return slash == std::string::npos ? "" : module.substr(0, slash);
}

TEST(Layers, NoIncludeReachesALayerAbove) {
  const std::vector<std::string> layers = layer_order();
  ASSERT_FALSE(layers.empty());
  // A folder that is not in the list ranks as layers.size(), above every real layer. With five
  // layers the ranks are 0 to 4 and an unknown folder gets 5, so it fails both as the includer and
  // as the included.
  auto rank = [&](const std::string& folder) {
    return std::find(layers.begin(), layers.end(), folder) - layers.begin();
  };
  const source_tree t = read_tree();
  std::size_t looked = 0;
  for (const auto& [module, includes] : t.includes) {
    const std::string from = folder_of(module);
    if (from.empty()) continue;  // the layer check's own program
    EXPECT_LT(rank(from), static_cast<long>(layers.size()))
        << module << " lies in a folder that is no layer";
    for (const std::string& inc : includes) {
      ++looked;
      // An equal rank passes: modules of one layer may include each other's headers, within the
      // limit the next test sets.
      EXPECT_LE(rank(folder_of(inc)), rank(from)) << module << " includes " << inc;
    }
  }
  // Keeps the test from passing because hardly any includes were found.
  EXPECT_GT(looked, 100u);
}

// Looks at direct pairs: for each include of a module, whether that module's own set names the
// first one back.
TEST(Layers, NoTwoModulesIncludeEachOther) {
  const source_tree t = read_tree();
  for (const auto& [module, includes] : t.includes) {
    for (const std::string& inc : includes) {
      // A source that includes its own header gives its own module name, which is no circle.
      if (inc == module) continue;
      const auto other = t.includes.find(inc);
      // An include with no module of its own under src/ has no set to look in.
      if (other == t.includes.end()) continue;
      EXPECT_EQ(other->second.count(module), 0u) << module << " and " << inc
                                                 << " include each other";
    }
  }
}

}  // namespace
