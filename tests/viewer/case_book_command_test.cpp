// File > Case Book... through the headless platform: the companion's arguments, a book written
// in the background from the dialog's answer, and the answers and failures it refuses.
#include <gtest/gtest.h>

#include "viewer/case_book_command.h"
#include "viewer_fixture.h"

namespace vrd::test {
namespace {

namespace fs = std::filesystem;

TEST(CaseBookCommand, ArgumentsForTheCompanion) {
  const struct {
    platform::CaseBookChoice choice;
    std::vector<std::string> args;
  } cases[] = {
      {{"/runs", "", "", "", ""}, {"vrdtool", "case-book", "/runs", "/runs/Cases.pdf"}},
      {{" /runs ", "book.pdf", "Sea trials", " ", "The yard"},
       {"vrdtool", "case-book", "/runs", "/runs/book.pdf", "--title", "Sea trials", "--client",
        "The yard"}},
      // Fields are arguments, never a command line: quotes and semicolons stay text.
      {{"/runs", "/out/b.pdf", "", "A; rm -rf / 'x'", ""},
       {"vrdtool", "case-book", "/runs", "/out/b.pdf", "--project", "A; rm -rf / 'x'"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CaseBookArguments(c.choice), c.args);
  }
}

class CaseBookMenu : public ViewerTest {
 protected:
  CaseBookMenu() { app.Tools.Companion = VRDTOOL; }
};

TEST_F(CaseBookMenu, WritesTheBookOfTheRunsFolderAndSaysWhere) {
  OpenSample(SteadySteps(40, 0.05));
  platform.caseBookAnswers.push_back(
      platform::CaseBookChoice{dir.Path().string(), "", "Sea trials", "PB-40", ""});
  platform.main.Choose(platform::Command::CaseBook);
  // The dialog starts in the folder of the run shown.
  ASSERT_EQ(platform.caseBookShown.size(), 1u);
  EXPECT_EQ(platform.caseBookShown[0].Folder, dir.Path().string());
  platform.workers.RunPending();
  ASSERT_FALSE(platform.messages.empty());
  EXPECT_EQ(platform.messages.back(), "Wrote the case book " + (dir.Path() / "Cases.pdf").string());
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / "Cases.pdf"));
  EXPECT_FALSE(app.CaseBook.Job.Running());
  // The next time the dialog offers the last answer.
  platform.main.Choose(platform::Command::CaseBook);
  EXPECT_EQ(platform.caseBookShown.back().Title, "Sea trials");
}

TEST_F(CaseBookMenu, AFolderThatIsNoneOrACompanionThatFailsIsSaid) {
  platform.caseBookAnswers.push_back(
      platform::CaseBookChoice{(dir.Path() / "missing").string(), "", "", "", ""});
  platform.main.Choose(platform::Command::CaseBook);
  EXPECT_EQ(platform.messages.back(),
            "Case book: " + (dir.Path() / "missing").string() + " is not a folder.");
  // The book cannot be written where no folder is: the companion's own line says why.
  platform.caseBookAnswers.push_back(platform::CaseBookChoice{
      dir.Path().string(), (dir.Path() / "no" / "such" / "b.pdf").string(), "", "", ""});
  platform.main.Choose(platform::Command::CaseBook);
  platform.workers.RunPending();
  EXPECT_EQ(platform.messages.back().rfind("The case book could not be written: ", 0), 0u)
      << platform.messages.back();
  EXPECT_GT(platform.messages.back().size(),
            std::string("The case book could not be written: ").size() + 5);
  app.Tools.Companion = dir.Path() / "no-such-program";
  platform.caseBookAnswers.push_back(platform::CaseBookChoice{dir.Path().string(), "", "", "", ""});
  platform.main.Choose(platform::Command::CaseBook);
  platform.workers.RunPending();
  EXPECT_NE(platform.messages.back().find("no-such-program"), std::string::npos)
      << platform.messages.back();
  EXPECT_FALSE(fs::exists(dir.Path() / "Cases.pdf"));
}

}  // namespace
}  // namespace vrd::test
