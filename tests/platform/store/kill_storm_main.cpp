// store_kill_storm [RUNS]: kills a writing process RUNS times (default 100)
// at random moments and checks the database after each kill. Exit 0 when
// every run held.

#include <iostream>
#include <random>
#include <string>

#include "kill_storm.h"
#include "support/temp_folder.h"

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::stoi(argv[1]) : 100;
  std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> delay(20, 600);
  int failed = 0;
  long saves = 0;
  for (int run = 1; run <= runs; ++run) {
    geno::test::TempFolder folder;
    const auto killAfter = std::chrono::milliseconds(delay(random));
    const auto outcome = geno::test::runKillStorm(folder.path(), killAfter);
    saves += outcome.savesReturned;
    if (!outcome.problem.empty()) {
      ++failed;
      std::cout << "run " << run << " (killed after " << killAfter.count() << " ms): " << outcome.problem << "\n";
    }
  }
  std::cout << runs << " runs, " << saves << " saves returned before the kills, " << failed << " failed\n";
  return failed == 0 ? 0 : 1;
}
