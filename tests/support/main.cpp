// The test program's entry. ctest runs every test in a process of its own;
// the program run whole runs them all in one, in any order. Every test
// starts in the folder the run started in, whatever folder the test before
// it moved into (start_in and the readers' tests move into their temporary
// folder, which is gone once they end).
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

namespace {

int started = 0;

class BackToTheStartFolder : public testing::EmptyTestEventListener {
public:
  explicit BackToTheStartFolder(const std::string& folder) : folder_(folder) {}
  void OnTestStart(const testing::TestInfo&) override { started++; }
  void OnTestEnd(const testing::TestInfo& test) override {
    if (chdir(folder_.c_str()) != 0) fprintf(stderr, "after %s: cannot go back to %s\n", test.name(), folder_.c_str());
  }

private:
  std::string folder_;
};

} // namespace

int tests_started() { return started; }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  char here[4096];
  if (getcwd(here, sizeof here)) testing::UnitTest::GetInstance()->listeners().Append(new BackToTheStartFolder(here));
  return RUN_ALL_TESTS();
}
