#pragma once

// Runs genogramme-cli as a script would: a shell command line in, standard
// output and exit code out (standard error is dropped).

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace geno::testing {

struct CliRun {
  std::string out;
  int code = -1;
};

// Runs a shell command line; standard error is dropped.
inline CliRun runCommand(const std::string& commandLine) {
  const std::string command = commandLine + " 2>/dev/null";
  CliRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (const std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) run.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline CliRun runCliCommand(const std::string& arguments) {
  return runCommand(std::string(GENOGRAMME_CLI) + " " + arguments);
}

}  // namespace geno::testing
