// Hostile files through every command that reads a genogram: one verdict for
// each file whatever the command, and the deepest and widest families the
// limits allow go through every command on a call stack of 256 KiB, so that
// any recursion whose depth follows the family shows up as a crash here.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

// Builds genogram files as raw text, runs the program on them under a small stack, and compares
// exit code and standard error together as one value. The text builders nest: people and edges are
// joined into a record, and a couple is a record whose patient can carry extra metadata. The test
// fixture writes each text to its own file and passes the path to the whole list of commands.
// Because the error text is part of the comparison, a success must also be silent on standard
// error.
struct Outcome {
  int code = -1;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

// Runs one command on a small stack; standard output is dropped.
Outcome run(const std::string& arguments, const std::string& input = "") {
  // The limit is set in the shell that popen starts, and the program inherits it. `input` is the
  // front of a pipeline, such as "printf ... | ", and so has to end with the bar. Standard error
  // goes to the pipe before standard output is dropped.
  const std::string command = "ulimit -s 256 && " + input + std::string(GENOGRAMME_CLI) + " " + arguments +
                              " 2>&1 >/dev/null";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) outcome.error.append(buffer, n);
  const int status = pclose(pipe);
  // A death by signal becomes 128 plus its number, the value a shell reports too. A stack overflow
  // ending in signal 11 therefore reads as 139, whether or not the shell stood in between, and
  // cannot pass for a refusal with 1.
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

// Person 3 has the id "p3" and the first name "P3". The text must end with the three braces that
// close metadata, data and node, because couple() looks for them to insert its extra members.
std::string person(int i, bool patient = false) {
  return R"({"id":"p)" + std::to_string(i) +
         R"(","type":"genogram","position":{"x":0,"y":0},"data":{"metadata":{"identity":{"firstName":"P)" +
         std::to_string(i) + R"("},"isPatient":)" + (patient ? "true" : "false") + "}}}";
}

// The arguments are pasted in without escaping, so they must hold no quotes or backslashes.
std::string edge(const std::string& id, const std::string& source, const std::string& target,
                 const std::string& handle, const std::string& type) {
  return R"({"id":")" + id + R"(","source":")" + source + R"(","target":")" + target + R"(","targetHandle":")" +
         handle + R"(","type":"relation","data":{"structuralType":")" + type + R"("}})";
}

std::string join(const std::vector<std::string>& items) {
  std::string out;
  // The comma depends on what is already written, so an empty list gives an empty string and
  // record() then prints "[]".
  for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
  return out;
}

std::string record(const std::vector<std::string>& nodes, const std::vector<std::string>& edges) {
  return R"({"nodes":[)" + join(nodes) + R"(],"edges":[)" + join(edges) + "]}";
}

// 1,999 nodes: the patient and 999 generations below, each through a union.
std::string longestLine() {
  std::vector<std::string> nodes{person(0, true)};
  std::vector<std::string> edges;
  // g runs from 1 to 999 and adds two nodes each time: 1 + 2 × 999 = 1,999. Person g - 1 is a
  // partner in union g, and person g is its child, which makes one unbroken chain.
  for (int g = 1; g < 1000; ++g) {
    const std::string u = "u" + std::to_string(g);
    nodes.push_back(R"({"id":")" + u + R"(","type":"union","position":{"x":0,"y":0},"data":{}})");
    nodes.push_back(person(g));
    edges.push_back(edge("c" + std::to_string(g), "p" + std::to_string(g - 1), u, "union-left", "mariage"));
    edges.push_back(edge("f" + std::to_string(g), u, "p" + std::to_string(g), "top", "filiation"));
  }
  return record(nodes, edges);
}

// 2,000 nodes: one couple and 1,997 children.
std::string widestSibship() {
  std::vector<std::string> nodes{person(0, true), person(1),
                                 R"({"id":"u","type":"union","position":{"x":0,"y":0},"data":{}})"};
  std::vector<std::string> edges{edge("c0", "p0", "u", "union-left", "mariage"),
                                 edge("c1", "p1", "u", "union-right", "mariage")};
  // i starts at 2 because p0 and p1 are the couple, and stops at 1998: 1,997 children and the
  // three nodes above make 2,000.
  for (int i = 2; i < 1999; ++i) {
    nodes.push_back(person(i));
    edges.push_back(edge("f" + std::to_string(i), "u", "p" + std::to_string(i), "top", "filiation"));
  }
  return record(nodes, edges);
}

// The patient and its partner, with `extra` written into the patient's metadata.
std::string couple(const std::string& extra) {
  std::string patient = person(0, true);
  // The last "}}}" closes the metadata first, so text put just before it lands inside the
  // metadata, after isPatient. `extra` must therefore start with a comma or be empty.
  patient.insert(patient.rfind("}}}"), extra);
  return record({patient, person(1)}, {});
}

// nested(2) is "[[]]": each level is one array inside the previous one.
std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// GoogleTest builds a new fixture object for each test, so each test has its own folder and its
// file numbers start again at 1.
class CliHostile : public ::testing::Test {
 protected:
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before a command reads it.
  std::string file(const std::string& text) {
    const auto path = folder_ / ("f" + std::to_string(++count_) + ".json");
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // Every command that reads a genogram, on FILE.
  std::vector<std::pair<std::string, Outcome>> everyCommand(const std::string& path) {
    const std::string svg = (folder_ / "out.svg").string();
    std::vector<std::pair<std::string, Outcome>> outcomes;
    // The kinship command names p0 and p1, so a file meant to succeed must contain both people.
    for (const std::string& command :
         {"validate " + path, "normalise " + path, "layout " + path, "analyse " + path, "layers " + path,
          "kinship " + path + " p0 p1", "anonymise " + path + " codes", "export " + path, "events " + path,
          "render " + path + " --svg " + svg}) {
      outcomes.emplace_back(command, run(command));
    }
    // Seal needs a password, which printf feeds through the pipe; the doubled backslash leaves \n
    // for printf to turn into the end of the line.
    outcomes.emplace_back("seal", run("seal " + path + " --password-stdin", "printf 'mot de passe\\n' | "));
    return outcomes;
  }

 private:
  geno::test::TempFolder folder_;
  int count_ = 0;
};

TEST_F(CliHostile, EveryCommandGivesTheVerdictOfValidate) {
  const std::string deep = "la structure du fichier est trop profondément imbriquée.\n";
  const std::string notGenogram = "Erreur : le fichier sélectionné n’est pas un génogramme valide.\n";
  // The first array sits at depth 5, so 8 arrays reach depth 12, which is accepted, and 9 reach
  // 13, which is refused. Numbers out of range, a lone surrogate and a stray byte are accepted
  // without a message. The NUL case gives its length, 5, because a plain C string would stop at
  // the NUL and lose the junk.
  const struct {
    const char* name;
    std::string text;
    Outcome verdict;
  } cases[] = {
      // The record is depth 0 and the metadata's members depth 5.
      {"12 levels", couple(R"(,"n":)" + nested(8)), {0, ""}},
      {"13 levels", couple(R"(,"n":)" + nested(9)), {1, deep}},
      {"100,000 levels in a node", couple(R"(,"n":)" + nested(100'000)), {1, deep}},
      {"100,000 levels in an edge",
       record({person(0, true), person(1)},
              {R"({"id":"e","source":"p0","target":"p1","data":{"n":)" + nested(100'000) + "}}"}),
       {1, deep}},
      {"1e400", couple(R"(,"x":1e400,"y":-1e-400)"), {0, ""}},
      {"a lone surrogate", couple(R"(,"nom":"\ud800")"), {0, ""}},
      {"a byte that is not UTF-8", couple(",\"nom\":\"\xff\""), {0, ""}},
      {"a NUL then junk", couple("") + std::string("\0junk", 5), {1, notGenogram}},
      {"a reserved name", couple(R"(,"n":{"__proto__":1})"), {1, "le fichier contient une clé réservée non autorisée.\n"}},
  };
  for (const auto& c : cases) {
    for (const auto& [command, outcome] : everyCommand(file(c.text))) {
      // The same verdict is expected from all eleven commands, so one that reads files in its own
      // way fails here by name.
      EXPECT_EQ(outcome, c.verdict) << c.name << ": " << command << "\n" << outcome.error;
    }
  }
}

TEST_F(CliHostile, TheLongestAndWidestFamiliesGoThroughEveryCommand) {
  for (const std::string& text : {longestLine(), widestSibship()}) {
    for (const auto& [command, outcome] : everyCommand(file(text))) {
      // Both shapes are needed: one is deep with few links at each person, the other is shallow
      // with nearly every edge on one union.
      EXPECT_EQ(outcome, (Outcome{0, ""})) << command << "\n" << outcome.error;
    }
  }
}

TEST_F(CliHostile, EndlessOrOversizedInputIsRefusedByItsSize) {
  // /dev/zero has no end, so the command can only finish if it stops reading at the limit.
  const Outcome endless = run("validate /dev/zero");
  EXPECT_EQ(endless.code, 1);
  // rfind from position 0 tests for a prefix; the size that follows in the message is left open.
  EXPECT_EQ(endless.error.rfind("Import impossible : fichier trop volumineux (", 0), 0u) << endless.error;
  // 9 × 1024 × 1024 spaces are above the limit of 8, so the size is reported before the content is
  // judged.
  const Outcome large = run("layout " + file(std::string(9 * 1024 * 1024, ' ')));
  EXPECT_EQ(large, (Outcome{1, "Import impossible : fichier trop volumineux (9 Mo). Taille maximale : 8 Mo.\n"}));
  EXPECT_EQ(run("checksum /dev/zero").code, 1);
  EXPECT_EQ(run("--lang en layout /nonexistent/f.json"), (Outcome{1, "Cannot read the file “/nonexistent/f.json”.\n"}));
}

}  // namespace
