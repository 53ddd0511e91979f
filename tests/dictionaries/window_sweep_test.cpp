// Changes made through the dictionary window under every failure and crash
// of the file services: whatever happens, the window ends or goes on in good
// order, and the next opening finds the old entries or the new ones, nothing
// else.
#include <functional>
#include <string>
#include <vector>

#include "dictionaries/dictionary_file.h"
#include "files/file_services.h"
#include "support/sweep.h"
#include "window_fixture.h"

namespace debitor::test {
namespace {

using namespace debitor::keys;

// The entries as the next opening of the file finds them.
std::vector<std::string> EntriesAtNextOpening() {
  DictionaryFile dict;
  std::vector<std::string> out;
  if (OpenDictionaryFile(dict, CustomersDictionary()) != kDictionaryOk) return {"<cannot open>"};
  const int32_t count = static_cast<int32_t>(FileSize(dict.Handle) / 15);
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadDictionaryEntry(dict, i)) return {"<cannot read>"};
    std::string w = U(std::string(dict.ReadEntry.begin(), dict.ReadEntry.end()));
    while (!w.empty() && w.back() == ' ') w.pop_back();
    out.push_back(w);
  }
  CloseDictionaryFile(dict);
  return out;
}

class WindowSweepTest : public DictionaryWindowTest {
 protected:
  // Sweeps the change that the script makes in the window over the three
  // entries below; after it the window is left with Esc, or a message it
  // shows is closed.
  void SweepChange(const std::function<void()>& script, const std::vector<std::string>& after) {
    const std::vector<std::string> before = {"Алексеев", "Волков", "Яшин"};
    auto counts = Sweep(
        [&] {
          term.DropScript();
          FileDelete("salesmen.dic.undo");
          Given(before);
        },
        [&] {
          script();
          term.Action([this] { term.Key(BoxText().empty() ? kEsc : kEnter); });
          Run();
          return true;
        },
        [&](const SweepRun& run) {
          term.DropScript();
          EXPECT_EQ(ScreenSaveDepth(), 1);
          std::vector<std::string> found = EntriesAtNextOpening();
          if (!run.reached) {
            EXPECT_EQ(found, after);
          } else if (found != before) {
            EXPECT_EQ(found, after);
          }
          EXPECT_FALSE(FileExists("salesmen.dic.undo"));
        });
    EXPECT_GT(counts.faulted, 20);
    EXPECT_GT(counts.writes, 0);
  }
};

TEST_F(WindowSweepTest, Add) {
  SweepChange(
      [this] {
        Press(4);
        TypeEntry("Борисов");
      },
      {"Алексеев", "Борисов", "Волков", "Яшин"});
}

TEST_F(WindowSweepTest, Edit) {
  SweepChange(
      [this] {
        term.Key(kDown);
        Press(3);
        TypeEntry("Борисов");
      },
      {"Алексеев", "Борисов", "Яшин"});
}

TEST_F(WindowSweepTest, Delete) {
  SweepChange(
      [this] {
        term.Key(kDown);
        Press(2);
        Yes();
      },
      {"Алексеев", "Яшин"});
}

}  // namespace
}  // namespace debitor::test
