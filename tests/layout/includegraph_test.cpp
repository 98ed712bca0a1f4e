// The layers as the includes draw them: no folder's files include each other round in a circle,
// text and files never reach up into the conversion, the settings or the faces, and the core
// knows no Qt. A header and its .cpp count as one module, since either may hold the include.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/tempdir.h"

namespace folimar {
namespace {

namespace fs = std::filesystem;

// "text/codepage" for src/text/codepage.cpp and src/text/codepage.h alike.
using Module = std::string;

struct Tree {
  std::map<Module, std::set<Module>> includes;    // the project's own headers, as modules
  std::map<Module, std::vector<std::string>> qt;  // Qt headers, by the module that names them
};

// "app/gui" for "app/gui/frmsetting": where cycles are looked for.
std::string folderOf(const Module& module) { return module.substr(0, module.rfind('/')); }
// "app" for "app/gui/frmsetting": what the layers are made of.
std::string layerOf(const Module& module) { return module.substr(0, module.find('/')); }

// What an #include line names and how: '"' or '<' and the name between the delimiters; none for
// any other line. Parsed by hand: GCC 12 warns inside std::regex under the sanitizers.
std::pair<char, std::string> includedName(std::string_view line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string_view::npos || line[at] != '#') return {};
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string_view::npos || line.substr(at, 7) != "include") return {};
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string_view::npos || (line[at] != '"' && line[at] != '<')) return {};
  char open = line[at];
  std::size_t end = line.find(open == '"' ? '"' : '>', at + 1);
  if (end == std::string_view::npos) return {};
  return {open, std::string(line.substr(at + 1, end - at - 1))};
}

bool isQtHeader(const std::string& name) {
  return !name.empty() && name.front() == 'Q' &&
         name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz/") == std::string::npos;
}

Tree readTree(const fs::path& root) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    Module module = fs::relative(entry.path(), root).replace_extension().generic_string();
    std::ifstream file(entry.path());
    for (std::string line; std::getline(file, line);) {
      auto [open, name] = includedName(line);
      if (open == '"' && name.size() > 2 && name.ends_with(".h")) {
        Module included = name.substr(0, name.size() - 2);
        if (included != module) tree.includes[module].insert(included);
      }
      if (open == '<' && isQtHeader(name)) tree.qt[module].push_back(name);
    }
  }
  return tree;
}

// Each circle of includes among the modules of one folder, as "a → b → a".
std::vector<std::string> cycles(const Tree& tree) {
  std::vector<std::string> found;
  std::map<Module, int> state;  // 0 unseen, 1 on the path, 2 done
  std::vector<Module> path;
  auto visit = [&](auto& self, const Module& module) -> void {
    state[module] = 1;
    path.push_back(module);
    auto edges = tree.includes.find(module);
    if (edges != tree.includes.end()) {
      for (const Module& next : edges->second) {
        if (folderOf(next) != folderOf(module)) continue;
        if (state[next] == 1) {
          std::string circle;
          for (auto at = std::find(path.begin(), path.end(), next); at != path.end(); ++at) circle += *at + " → ";
          found.push_back(circle + next);
        } else if (state[next] == 0) {
          self(self, next);
        }
      }
    }
    path.pop_back();
    state[module] = 2;
  };
  for (const auto& [module, edges] : tree.includes)
    if (state[module] == 0) visit(visit, module);
  return found;
}

// Includes that break the layers, as "module → included".
std::vector<std::string> layerBreaches(const Tree& tree) {
  const std::map<std::string, std::set<std::string>> kMayInclude = {
      {"text", {"text"}},
      {"files", {"text", "files"}},
  };
  const std::set<std::string> kCore = {"text", "files", "convert", "settings"};
  std::vector<std::string> found;
  for (const auto& [module, edges] : tree.includes) {
    auto allowed = kMayInclude.find(layerOf(module));
    if (allowed == kMayInclude.end()) continue;
    for (const Module& included : edges)
      if (!allowed->second.contains(layerOf(included))) found.push_back(module + " → " + included);
  }
  for (const auto& [module, headers] : tree.qt)
    if (kCore.contains(layerOf(module)))
      for (const std::string& header : headers) found.push_back(module + " → <" + header + ">");
  return found;
}

std::string listed(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

TEST(IncludeGraphTest, SourceTreeHasNoCycleAndKeepsItsLayers) {
  Tree tree = readTree(FOLIMAR_SOURCE_DIR);
  ASSERT_TRUE(tree.includes.contains("files/textreader")) << "not the source tree: " << FOLIMAR_SOURCE_DIR;
  EXPECT_EQ(listed(cycles(tree)), "");
  EXPECT_EQ(listed(layerBreaches(tree)), "");
}

// Small trees with one fault planted each: the checks must name it.
TEST(IncludeGraphTest, PlantedFaultsAreNamed) {
  struct File {
    const char* name;
    const char* text;
  };
  struct Case {
    const char* name;
    std::vector<File> files;
    std::string cycles, breaches;
  };
  const Case cases[] = {
      {"HeaderAndSourceRoundTwoModules",
       {{"text/a.h", "#include \"text/b.h\"\n"}, {"text/b.h", ""}, {"text/b.cpp", "#include \"text/a.h\"\n"}},
       "\n  text/a → text/b → text/a",
       ""},
      {"ThreeModules",
       {{"text/a.cpp", "#include \"text/b.h\"\n"},
        {"text/b.cpp", "#include \"text/c.h\"\n"},
        {"text/c.cpp", "#include \"text/a.h\"\n"}},
       "\n  text/a → text/b → text/c → text/a",
       ""},
      // A module's own header is no cycle, and neither is a circle across folders.
      {"OwnHeaderAndOtherFolders",
       {{"text/a.cpp", "#include \"text/a.h\"\n"},
        {"files/f.cpp", "#include \"text/a.h\"\n"},
        {"convert/c.cpp", "#include \"files/f.h\"\n"}},
       "",
       ""},
      {"TextReachesUp",
       {{"text/a.cpp", "#include \"files/f.h\"\n#include \"convert/c.h\"\n"}},
       "",
       "\n  text/a → convert/c\n  text/a → files/f"},
      {"FilesReachUp",
       {{"files/f.h", "  #  include \"settings/s.h\"\n"}, {"files/g.cpp", "#include \"app/x.h\"\n"}},
       "",
       "\n  files/f → settings/s\n  files/g → app/x"},
      {"QtInTheCore",
       {{"convert/c.cpp", "#include <QString>\n"}, {"app/gui/w.cpp", "#include <QWidget>\n"}},
       "",
       "\n  convert/c → <QString>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    for (const File& file : c.files) {
      fs::create_directories(fs::path(file.name).parent_path());
      std::ofstream(file.name) << file.text;
    }
    Tree tree = readTree(dir.path());
    EXPECT_EQ(listed(cycles(tree)), c.cycles);
    EXPECT_EQ(listed(layerBreaches(tree)), c.breaches);
  }
}

}  // namespace
}  // namespace folimar
