#include "help/help_request.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "help/help_texts.h"
#include "support/memory_console.h"
#include "support/console_capture.h"

namespace {

// Runs each test in a fresh directory of its own, so that the file "help"
// lands there.
class HelpRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    home_ = here;
    dir_ = temp_path("help_request");
    ASSERT_EQ(mkdir(dir_.c_str(), 0700), 0);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    set_console(&con);
  }
  void TearDown() override {
    set_console(nullptr);
    // A test may leave "help" as a file or as a directory, so both removals are tried and the one
    // that does not apply simply fails. The name is relative, so this has to come before the
    // change back to the old directory.
    unlink("help");
    rmdir("help");
    EXPECT_EQ(chdir(home_.c_str()), 0);
    rmdir(dir_.c_str());
  }
  std::string home_, dir_;
  memory_console con{25, 80};
};

TEST_F(HelpRequest, DoubleQuestionMarkWritesTheHelpFile) {
  write_file("help", "an older file that is longer than nothing");
  console_capture out;
  EXPECT_EQ(answer_help_request("??", help_text), help_answered);
  EXPECT_EQ(read_file("help"), help_text);
  // Both messages are padded to 79 columns: 22 characters and 57 blanks, then 4 characters and 75
  // blanks.
  EXPECT_EQ(out.text(), "\n\rWriting file \"help\"..." + std::string(57, ' ') +
                            "\r\n\rDone" + std::string(75, ' ') + "\r\n");
  EXPECT_EQ(con.stream_log, "");
}

TEST_F(HelpRequest, AHelpFileThatCannotBeOpenedEndsTheRequestWithoutDone) {
  ASSERT_EQ(mkdir("help", 0700), 0);
  console_capture out;
  EXPECT_EQ(answer_help_request("??", help_text), help_failed);
  EXPECT_EQ(out.text(), "\n\rWriting file \"help\"..." + std::string(57, ' ') +
                            "\r\n\a\n* * * openfile: Unable to open help: Is a directory * * * \n\n");
}

TEST_F(HelpRequest, QuestionMarkShowsTheHelpInTheViewer) {
  con.press_extended(79);  // End
  con.press('Q');
  console_capture out;
  EXPECT_EQ(answer_help_request("?", help_text), help_answered);
  // End takes two reads and Q one, so snapshot 0 comes before End and snapshot 2 after it.
  ASSERT_EQ(con.at_read.size(), 3u);
  EXPECT_EQ(model_row_text(con.at_read[0].screen, 1).substr(34, 12), "*   Help   *");
  // The last line of the help text on the last text row after End.
  const std::string closing = "               *  *  *  *  *  End of Help  *  *  *  *  *";
  EXPECT_EQ(model_row_text(con.at_read[2].screen, 24).substr(1, closing.size()), closing);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(access("help", F_OK), -1);
}

TEST_F(HelpRequest, QuestionMarkPagesTheHelpWhenTheScreenCannotBeSaved) {
  con.can_interact = 0;
  console_capture out;
  EXPECT_EQ(answer_help_request("?", help_text), help_answered);
  EXPECT_EQ(out.text(), help_text);
}

TEST_F(HelpRequest, OtherArgumentsAreNoRequest) {
  console_capture out;
  for (const char* arg : {"???", "", "? ", " ?", "?x", "help", "-?"})
    EXPECT_EQ(answer_help_request(arg, help_text), help_not_asked) << '"' << arg << '"';
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(con.stream_log, "");
  EXPECT_EQ(access("help", F_OK), -1);
}

}  // namespace
