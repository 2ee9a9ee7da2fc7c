// The include lines of the source folders keep the layering: numerics/ includes nothing above it
// but the log (run/log.h, for its error lines and fatal exit), and no circle of includes joins
// files of different folders once the ground of run/ that every folder reads (records,
// parameters, log, run state, history) is set aside. A file's .h and .cpp count as one node.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> folders = {"run", "numerics", "star", "binary", "fits"};
const std::set<std::string> ground = {"run/records", "run/params", "run/param_table", "run/log", "run/runstate",
                                      "run/history"};

std::string folder_of(const std::string& node) { return node.substr(0, node.find('/')); }

// node ("star/giant") -> the nodes its files include, and the include lines themselves.
struct Includes {
  std::map<std::string, std::set<std::string>> edges;
  std::vector<std::pair<std::string, std::string>> lines;  // (file, included path)
};

Includes read_includes(const std::string& top) {
  Includes inc;
  const std::regex line(R"(^\s*#\s*include\s*"([a-z_]+)/([A-Za-z0-9_]+)\.h")");
  for (const std::string& folder : folders) {
    for (const auto& entry : fs::directory_iterator(top + "/" + folder)) {
      const std::string name = entry.path().filename().string();
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      const std::string node = folder + "/" + entry.path().stem().string();
      inc.edges[node];
      std::ifstream f(entry.path());
      std::string text;
      while (std::getline(f, text)) {
        std::smatch m;
        if (!std::regex_search(text, m, line)) continue;
        if (std::find(folders.begin(), folders.end(), m[1].str()) == folders.end()) continue;
        const std::string to = m[1].str() + "/" + m[2].str();
        inc.lines.emplace_back(folder + "/" + name, to + ".h");
        if (to != node) inc.edges[node].insert(to);
      }
    }
  }
  return inc;
}

// Strongly connected groups of the graph without the ground nodes, of two nodes or more.
std::vector<std::vector<std::string>> circles(const std::map<std::string, std::set<std::string>>& g) {
  std::map<std::string, int> index, low;
  std::set<std::string> on;
  std::vector<std::string> stack;
  std::vector<std::vector<std::string>> out;
  int counter = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = counter++;
    stack.push_back(v);
    on.insert(v);
    for (const std::string& w : g.at(v)) {
      if (ground.count(w) || !g.count(w)) continue;
      if (!index.count(w)) {
        visit(w);
        low[v] = std::min(low[v], low[w]);
      } else if (on.count(w)) {
        low[v] = std::min(low[v], index[w]);
      }
    }
    if (low[v] != index[v]) return;
    std::vector<std::string> group;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      on.erase(w);
      group.push_back(w);
    } while (w != v);
    if (group.size() > 1) out.push_back(group);
  };
  for (const auto& kv : g)
    if (!ground.count(kv.first) && !index.count(kv.first)) visit(kv.first);
  return out;
}

}  // namespace

TEST(Layering, NumericsIncludesNothingAboveItButTheLog) {
  const Includes inc = read_includes(BINPOP_SOURCE_DIR);
  ASSERT_GT(inc.edges.size(), 50u);  // the folders were found
  for (const auto& l : inc.lines) {
    if (folder_of(l.first) != "numerics") continue;
    const std::string to = folder_of(l.second);
    EXPECT_TRUE(to == "numerics" || l.second == "run/log.h") << l.first << " includes " << l.second;
  }
}

TEST(Layering, NoCircleOfIncludesAcrossFolders) {
  const Includes inc = read_includes(BINPOP_SOURCE_DIR);
  for (const std::vector<std::string>& group : circles(inc.edges)) {
    std::set<std::string> in;
    std::string names;
    for (const std::string& n : group) {
      in.insert(folder_of(n));
      names += " " + n;
    }
    EXPECT_EQ(in.size(), 1u) << "a circle of includes across folders:" << names;
  }
}

// The check itself: a circle through two folders is found, one inside a folder or through the
// ground is not reported.
TEST(Layering, TheCircleCheckFindsACrossFolderCircle) {
  const std::map<std::string, std::set<std::string>> g = {
      {"binary/a", {"run/xray"}}, {"run/xray", {"binary/a"}},    // across folders
      {"star/b", {"star/c"}},     {"star/c", {"star/b", "run/records"}},  // inside star/
      {"run/records", {"star/d"}}, {"star/d", {"run/records"}}, // through the ground
  };
  const auto found = circles(g);
  ASSERT_EQ(found.size(), 2u);
  int across = 0;
  for (const auto& group : found) {
    std::set<std::string> in;
    for (const std::string& n : group) in.insert(folder_of(n));
    across += in.size() > 1 ? 1 : 0;
  }
  EXPECT_EQ(across, 1);
}
