// Error channel: queueing by mode, report texts, cuts, log file and the window modes' hook.

#include "zv_error.h"
#include "zv_object.h"
#include "zv_test_support.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Empties the queue without writing anything, whatever the mode.
void drainQueue()
{
    int old = zv_GetErrorMode();
    // Mode 12 takes reports off the queue without writing to standard output or standard error
    // (see UnknownModeQueuesAndShowsNothing), so this loop empties the queue silently; the
    // caller's mode is put back after it.
    zv_SetErrorMode(12);
    while (zv_ShowNextError()) {
    }
    zv_SetErrorMode(old);
}

// Each test starts and ends with an empty queue and mode 0, so a report left by one test cannot
// appear in another test's capture. The drain runs before the mode is set because drainQueue
// restores the mode it found.
class ErrorChannel : public testing::Test
{
protected:
    void SetUp() override
    {
        drainQueue();
        zv_SetErrorMode(0);
    }
    void TearDown() override
    {
        drainQueue();
        zv_SetErrorMode(0);
    }
};

// Reads the file in binary mode so the text is compared byte for byte as the channel wrote it.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(BaseObject, TypeIsSetAndOverwritten)
{
    zv_BaseObject a;
    EXPECT_EQ(a.getObjectType(), 0);
    zv_BaseObject b(zv_OT_Model);
    EXPECT_EQ(b.getObjectType(), 2);
    b.setObjectType(zv_OT_Solid);
    EXPECT_EQ(b.getObjectType(), 46);
}

TEST_F(ErrorChannel, ReportTextsInModeFive)
{
    struct Case
    {
        const char* name;
        void (*report)();
        const char* expected;
    };
    // Each case runs one report call through zv_test::captureReports and compares the whole text.
    // A located report is a head line and then the message line, so a report without a message
    // ends in an empty line. Text passed as a %s argument comes out as written, % signs included.
    const Case cases[] = {
        {"located with message",
         [] { zv_PutError("zv_Material", "setShininess", 1, "Shininess Value Error."); },
         "zv_Material::setShininess -- ErrorCode 1\nShininess Value Error.\n"},
        {"located without message", [] { zv_PutError("zv_Vector", "normalize", 2); },
         "zv_Vector::normalize -- ErrorCode 2\n\n"},
        {"message only", [] { zv_PutMessage("Vector = (1, 2, 3)"); }, "Vector = (1, 2, 3)\n"},
        {"printf", [] { zv_Printf("%d-%s-%.2f", 7, "x", 0.5); }, "7-x-0.50\n"},
        {"printf text is not a format", [] { zv_Printf("%s", "100% %d"); }, "100% %d\n"},
        {"long names cut to 63 characters",
         [] { zv_PutError(std::string(40, 'C'), std::string(40, 'M'), 3, "m"); },
         // 40 + 2 + 21 = 63 characters of the head survive, the newline is lost.
         "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC::MMMMMMMMMMMMMMMMMMMMM"
         "m\n"},
    };
    for (const Case& c : cases) {
        std::string out = zv_test::captureReports(c.report);
        EXPECT_EQ(out, c.expected) << c.name;
        // The queue must be empty after every capture, so no case leaves a report for the next one
        // to write.
        EXPECT_TRUE(zv_errorQueue.isEmpty()) << c.name;
    }
}

TEST_F(ErrorChannel, ModeZeroDropsReports)
{
    zv_SetErrorMode(0);
    zv_PutError("A", "b", 1, "x");
    zv_PutMessage("y");
    // Mode 0 neither writes nor queues, so zv_ShowNextError has nothing to take and returns false.
    EXPECT_TRUE(zv_errorQueue.isEmpty());
    EXPECT_FALSE(zv_ShowNextError());
}

TEST_F(ErrorChannel, EvenModeQueuesUntilShown)
{
    zv_SetErrorMode(6);
    zv_PutMessage("first");
    zv_PutMessage("second");
    zv_PutMessage("third");
    EXPECT_EQ(zv_errorQueue.size(), 3u);

    // zv_ShowNextError writes the oldest report, "first", to standard output and takes it off,
    // which leaves two. The flush moves buffered text into the capture before it is read.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(zv_ShowNextError());
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "first\n");
    EXPECT_EQ(zv_errorQueue.size(), 2u);

    drainQueue();
    EXPECT_FALSE(zv_ShowNextError());
}

TEST_F(ErrorChannel, OddModeWritesOldestQueuedReportFirst)
{
    zv_SetErrorMode(2);
    zv_PutMessage("one");
    zv_PutMessage("two");
    // Mode 2 keeps the two earlier reports queued. During the capture only the oldest, "one", is
    // written, and two reports stay queued.
    std::string out = zv_test::captureReports([] { zv_PutMessage("three"); });
    EXPECT_EQ(out, "one\n");
    EXPECT_EQ(zv_errorQueue.size(), 2u);
}

TEST_F(ErrorChannel, UnknownModeQueuesAndShowsNothing)
{
    zv_SetErrorMode(12);
    EXPECT_EQ(zv_GetErrorMode(), 12);
    zv_PutMessage("a");
    zv_PutMessage("b");
    EXPECT_EQ(zv_errorQueue.size(), 2u);
    fflush(stdout);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // In mode 12 each call takes one report off and returns true, and the third call finds the
    // queue empty. Both captures must stay empty.
    EXPECT_TRUE(zv_ShowNextError());
    EXPECT_EQ(zv_errorQueue.size(), 1u);
    EXPECT_TRUE(zv_ShowNextError());
    EXPECT_FALSE(zv_ShowNextError());
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ErrorChannel, StandardErrorModeAddsEmptyLineAfterBareReport)
{
    // Capture starts before mode 3 is set, and mode 0 is set again before reading. The capture
    // therefore holds only this report, written at once to standard error.
    testing::internal::CaptureStderr();
    zv_SetErrorMode(3);
    zv_PutError("zv_Matrix", "getInverse", 1);
    zv_SetErrorMode(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zv_Matrix::getInverse -- ErrorCode 1\n\n");
}

TEST_F(ErrorChannel, FormattedTextIsCutAt1023Characters)
{
    std::string longText(2000, 'q');
    // zv_StrPrintf keeps the first 1023 characters of a longer result and leaves a shorter one
    // whole.
    EXPECT_EQ(zv_StrPrintf("%s", longText.c_str()).size(), 1023u);
    EXPECT_EQ(zv_StrPrintf("%s", "short"), "short");

    // The report is stored already cut while in mode 6. Showing it after switching to mode 5
    // writes those 1023 characters with one newline added.
    zv_SetErrorMode(6);
    zv_Printf("%s", longText.c_str());
    zv_SetErrorMode(5);
    std::string out = zv_test::captureReports([] { zv_ShowNextError(); });
    EXPECT_EQ(out, std::string(1023, 'q') + "\n");
}

TEST_F(ErrorChannel, LogFileMode)
{
    // Without a log file, reports are taken off the queue and written nowhere.
    zv_SetErrorMode(9);
    zv_PutMessage("lost");
    EXPECT_TRUE(zv_errorQueue.isEmpty());

    // A file in a folder that does not exist cannot be set. The mode stays 9, so reports are still
    // dropped.
    EXPECT_FALSE(zv_SetErrorFile("/nonexistent-dir/zv.log"));
    zv_PutMessage("lost too");
    EXPECT_TRUE(zv_errorQueue.isEmpty());

    std::string pattern = testing::TempDir() + "zv_error_logXXXXXX";
    // mkstemp rewrites the trailing XXXXXX in place, so the pattern is copied into a writable
    // buffer ending in a NUL.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    ASSERT_GE(fd, 0);
    // The file starts with a line of its own; the check below shows reports are added after it and
    // the file is not emptied.
    ASSERT_EQ(write(fd, "old\n", 4), 4);
    close(fd);
    const std::string path = name.data();
    ASSERT_TRUE(zv_SetErrorFile(path));
    zv_PutError("zv_Angle", "Print", 1, "Angle = (1, 2, 3)");
    zv_PutMessage("second");
    EXPECT_EQ(readFile(path), "old\nzv_Angle::Print -- ErrorCode 1\nAngle = (1, 2, 3)\nsecond\n");
    // Mode 0 is set before the file is removed, so later reports are not sent to it.
    zv_SetErrorMode(0);
    unlink(path.c_str());
}

namespace {

std::vector<std::pair<bool, std::string>> windowReports;

void recordReport(bool alert, const std::string& text)
{
    windowReports.emplace_back(alert, text);
}

} // namespace

// The window modes go through the hook a GUI library installs: alerts for 1 and 2, the
// error window for 7 and 8, each report once, queued by the even modes as any other.
TEST_F(ErrorChannel, WindowModesGoThroughTheInstalledHook)
{
    zv_ErrorWindowHook hook;
    hook.show = &recordReport;
    zv_SetErrorWindowHook(hook);
    const struct
    {
        int mode;
        bool alert;
    } cases[] = {{1, true}, {2, true}, {7, false}, {8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        windowReports.clear();
        zv_SetErrorMode(c.mode);
        zv_PutError("zv_Model", "setParent", 2, "@b not bold");
        // Whether the hook receives the report when it is put or when it is shown, it must see the
        // report once in total.
        zv_ShowNextError();
        ASSERT_EQ(windowReports.size(), 1u);
        EXPECT_EQ(windowReports[0].first, c.alert);
        EXPECT_EQ(windowReports[0].second, "zv_Model::setParent -- ErrorCode 2\n@b not bold");
    }
    zv_SetErrorMode(0);
    // A default hook is installed again so later tests get the standard error path.
    zv_SetErrorWindowHook(zv_ErrorWindowHook());
}

// Without a GUI library the window modes write to standard error: no report is lost.
TEST_F(ErrorChannel, WindowModesWithoutAWindowWriteToStandardError)
{
    for (int mode : {1, 7}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        testing::internal::CaptureStderr();
        zv_SetErrorMode(mode);
        zv_PutError("zv_Model", "setParent", 2, "text");
        zv_PutMessage("bare");
        zv_SetErrorMode(0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "zv_Model::setParent -- ErrorCode 2\ntext\nbare\n");
    }
}
