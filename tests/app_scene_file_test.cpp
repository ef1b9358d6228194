// The scene file, the settings file and the picture-sequence helpers: round
// trips, short and broken files, names that cannot be stored, snapshot modes,
// sequence names, the 4:3 crop and failure counting.
#include "picture_output.h"
#include "scene_file.h"

#include <fstream>
#include <sstream>

#include "app_slot_test_support.h"
#include "zv_platform_file.h"

namespace {

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

SceneNames sampleNames()
{
    SceneNames names;
    for (int k = 1; k <= 8; ++k) {
        if (k == 4)
            continue; // an empty slot between others
        names[3 * (k - 1)] = "/data/chara" + std::to_string(k) + ".mqo";
        names[3 * (k - 1) + 1] = k == 2 ? "" : "/data/chara" + std::to_string(k) + ".zvc";
        names[3 * (k - 1) + 2] =
            "/data/\x95\x5c walk " + std::to_string(k) + ".zvm"; // Shift-JIS bytes, blank
    }
    names[kSceneCameraRow] = "/data/camera work.zvm";
    return names;
}

// The expected text is built from the same rows that were written: the magic line, the number,
// then each row in order, every line ended by CR LF and empty rows kept as empty lines, so the row
// positions survive the round trip.
TEST(SceneFileTest, RoundTripWritesTwentySevenLines)
{
    const zv_test::ScratchDir scratch;
    std::string dir = scratch.path();
    SceneNames names = sampleNames();
    ASSERT_TRUE(writeSceneFile(dir + "a.zvs", names, 123456u));

    std::string expected = "ZVS Type-1\r\n123456\r\n";
    for (const std::string& n : names)
        expected += n + "\r\n";
    EXPECT_EQ(fileText(dir + "a.zvs"), expected);

    SceneNames read;
    // Filling with "old" first shows that a successful read overwrites every row, including the
    // rows that come back empty.
    read.fill("old");
    ASSERT_EQ(readSceneFile(dir + "a.zvs", read).status, FileStatus::Done);
    EXPECT_EQ(read, names);
}

TEST(SceneFileTest, ShortAndBrokenFiles)
{
    const zv_test::ScratchDir scratch;
    std::string dir = scratch.path();
    // One file text per case, with the status it must give and the rows it must yield.
    struct Case
    {
        const char* what;
        std::string text;
        FileStatus result;
        std::vector<std::string> firstRows; // the rest must be empty
    };
    // Taken together: LF, CR LF and a missing final break all read the same; the magic alone is a
    // valid, empty scene; the magic must be the whole first line; an empty file is WrongKind, not
    // Done.
    const Case cases[] = {
        {"ends with a line break", "ZVS Type-1\n1\na.mqo\na.zvc\n", FileStatus::Done, {"a.mqo", "a.zvc"}},
        {"no final line break", "ZVS Type-1\n1\na.mqo\na.zvc", FileStatus::Done, {"a.mqo", "a.zvc"}},
        {"CR LF, last line unbroken",
         "ZVS Type-1\r\n1\r\na.mqo\r\n\r\nm.zvm",
         FileStatus::Done,
         {"a.mqo", "", "m.zvm"}},
        {"magic only", "ZVS Type-1", FileStatus::Done, {}},
        {"empty file", "", FileStatus::WrongKind, {}},
        {"other magic", "ZVM Type-1\n1\na.mqo\n", FileStatus::WrongKind, {}},
        {"magic with more on the line", "ZVS Type-1 x\n1\na.mqo\n", FileStatus::WrongKind, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(zv_test::writeFile(dir + "s.zvs", c.text));
        SceneNames names;
        names.fill("previous");
        ASSERT_EQ(readSceneFile(dir + "s.zvs", names).status, c.result);
        for (size_t i = 0; i < names.size(); ++i) {
            // When a read fails, not one row may change, so a broken file never half-replaces the
            // names already held.
            if (c.result != FileStatus::Done)
                EXPECT_EQ(names[i], "previous") << "row " << i;
            else
                EXPECT_EQ(names[i], i < c.firstRows.size() ? c.firstRows[i] : "") << "row " << i;
        }
    }

    SceneNames names;
    names.fill("previous");
    EXPECT_EQ(readSceneFile(dir + "missing.zvs", names).status, FileStatus::CannotOpen);
    // A folder opened as a file fails the same way as a missing file, and the earlier names stay
    // as they were.
    EXPECT_EQ(readSceneFile(dir, names).status, FileStatus::CannotOpen) << "a folder";
    EXPECT_EQ(names[0], "previous");
}

TEST(SceneFileTest, HostileLinesAreCut)
{
    const zv_test::ScratchDir scratch;
    std::string dir = scratch.path();
    // A 200000-byte first name must be cut to kSceneLineLimit, and the rest of that line dropped
    // rather than read as the next row, so "b.zvc" still lands in row 1.
    std::string text = "ZVS Type-1\n1\n" + std::string(200000, 'x') + "\nb.zvc\n";
    ASSERT_TRUE(zv_test::writeFile(dir + "long.zvs", text));
    SceneNames names;
    ASSERT_EQ(readSceneFile(dir + "long.zvs", names).status, FileStatus::Done);
    EXPECT_EQ(names[0].size(), kSceneLineLimit);
    EXPECT_EQ(names[1], "b.zvc");
}

TEST(SceneFileTest, NamesWithLineBreaksAreRefused)
{
    const zv_test::ScratchDir scratch;
    std::string dir = scratch.path();
    // A carriage return or line feed in a name would split it into extra rows on the next read and
    // shift every row after it, so such names are refused.
    for (const char* bad : {"a\nb.zvm", "a\rb.zvm", "a.zvm\r\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(isSceneNameStorable(bad));
        SceneNames names = sampleNames();
        names[7] = bad;
        EXPECT_FALSE(writeSceneFile(dir + "bad.zvs", names, 1));
        // The refusal must come before the file is created, leaving no partly written scene
        // behind.
        EXPECT_FALSE(zv_FileExists(dir + "bad.zvs")) << "nothing may be written";
    }
    // Only line breaks are refused: spaces, tabs and non-ASCII bytes are storable.
    EXPECT_TRUE(isSceneNameStorable("/data/a b\t\x95\x5c.zvm"));
    EXPECT_FALSE(writeSceneFile(dir + "no/such/dir/x.zvs", sampleNames(), 1));
}

TEST(SettingsFileTest, FirstLineChoosesTheSnapshotMode)
{
    const zv_test::ScratchDir scratch;
    std::string dir = scratch.path();
    const struct
    {
        const char* text;
        int mode;
        FileStatus status;
    } cases[] = {
        {"SnapMode=GL_FRONT\n", SnapFrontBuffer, FileStatus::Done},
        {"SnapMode=GL_BACK", SnapBackBuffer, FileStatus::Done},
        {"SnapMode=WIN32_GDI\r\n", SnapScreenCopy, FileStatus::Done},
        {"; settings  SnapMode=WIN32_GDI  (screen copy)\n", SnapScreenCopy, FileStatus::Done},
        {"SnapMode=WIN32_GDI SnapMode=GL_FRONT\n", SnapFrontBuffer, FileStatus::Done}, // table order wins
        {"\nSnapMode=WIN32_GDI\n", -1, FileStatus::BadData},                           // second line ignored
        {"SnapMode=gl_front\n", -1, FileStatus::BadData},
        {"", -1, FileStatus::Truncated},
    };
    // Each case runs twice, once from a file and once from an istringstream, so both
    // readSettingsFile overloads must agree on status and mode.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(zv_test::writeFile(dir + "ZV_Pantomo.ini", c.text));
        int mode = -1;
        EXPECT_EQ(readSettingsFile(dir + "ZV_Pantomo.ini", mode).status, c.status);
        // On BadData and Truncated the mode keeps the -1 it had; only a recognised token sets it.
        EXPECT_EQ(mode, c.mode);
        // The same from memory.
        std::istringstream in(c.text);
        mode = -1;
        EXPECT_EQ(readSettingsFile(in, mode).status, c.status);
        EXPECT_EQ(mode, c.mode);
    }
    // A missing file and a folder both give CannotOpen and leave the caller's mode untouched.
    for (const std::string& path : {dir + "absent.ini", dir}) {
        int mode = SnapBackBuffer;
        EXPECT_EQ(readSettingsFile(path, mode).status, FileStatus::CannotOpen) << path;
        EXPECT_EQ(mode, SnapBackBuffer);
    }
}

TEST(PictureSequenceTest, NamesAndCropSizes)
{
    const struct
    {
        const char* chosen;
        const char* base;
    } names[] = {
        {"walk", "walk"},
        {"walk.jpg", "walk"},
        {"take.001.jpg", "take.001"},
        {"/data/shots.v2/walk", "/data/shots.v2/walk"},
        {"/data/shots.v2/walk.jpg", "/data/shots.v2/walk"},
        {"./walk", "./walk"},
    };
    // Only a final ".jpg" is stripped; dots in "take.001" or in a directory such as "shots.v2"
    // stay part of the base name.
    for (const auto& n : names)
        EXPECT_EQ(captureBaseName(n.chosen), n.base) << n.chosen;
    // The number is padded to at least four digits, and a wider number such as 12345 is written in
    // full.
    EXPECT_EQ(capturePictureName("take.001", 0), "take.001_0000.jpg");
    EXPECT_EQ(capturePictureName("w", 12345), "w_12345.jpg");

    // Worked cases: 1000x600 is too wide, so the height stays 600 and the width becomes 600*4/3 =
    // 800. 600x600 is too tall, so the width stays 600 and the height becomes 600*3/4 = 450.
    // 701x10 gives 10*4/3 = 13.33, cut to 13, and 3x1 gives 1x1.
    const struct
    {
        int w, h, cw, ch;
    } crops[] = {{1000, 600, 800, 600}, {600, 600, 600, 450}, {800, 600, 800, 600},
                 {704, 672, 704, 528},  {701, 10, 13, 10},    {3, 1, 1, 1}};
    for (const auto& c : crops) {
        PictureSize s = cropTo4by3(c.w, c.h);
        EXPECT_EQ(s.w, c.cw) << c.w << "x" << c.h;
        EXPECT_EQ(s.h, c.ch) << c.w << "x" << c.h;
    }
}

// A test image whose red channel is 255 in the left half and whose blue channel is 255 in the top
// half, with alpha 255 everywhere, so the columns a crop keeps can be read back from the pixels.
zv_Image stripes(int w, int h)
{
    zv_Image image;
    image.create(w, h, true);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setRGBA(x, y, x < w / 2 ? 255 : 0, 0, y < h / 2 ? 255 : 0, 255);
    }
    return image;
}

TEST(PictureSequenceTest, WritesNumberedCroppedPicturesAndCountsFailures)
{
    const zv_test::ScratchDir scratch;
    std::string dir = scratch.path();
    PictureSequence seq(dir + "take.001");
    // cropTo4by3(100, 60) gives 80x60, so each write keeps an 80-column band of the 100-column
    // view.
    seq.setCrop(cropTo4by3(100, 60));
    zv_Image view = stripes(100, 60);
    EXPECT_TRUE(seq.write(view));
    EXPECT_TRUE(seq.write(view));
    zv_Image smaller = stripes(60, 60); // the view shrank below the crop size
    // The third write fails but still uses a number: count() counts every attempt, and failures()
    // counts only the failed ones.
    EXPECT_FALSE(seq.write(smaller));
    EXPECT_EQ(seq.count(), 3);
    EXPECT_EQ(seq.failures(), 1);

    zv_Image read;
    // Numbering starts at 0, so the second good picture is _0001. The failed third write, numbered
    // _0002, must leave no file.
    ASSERT_TRUE(read.readJPG(dir + "take.001_0001.jpg"));
    EXPECT_EQ(read.getWidth(), 80);
    EXPECT_EQ(read.getHeight(), 60);
    // Centred: x 10..89 of the view, so the red half ends at column 40.
    EXPECT_GT(read.getR(35, 5), 200);
    EXPECT_LT(read.getR(45, 5), 60);
    EXPECT_FALSE(zv_FileExists(dir + "take.001_0002.jpg"));

    // Every write into a directory that does not exist fails and is counted; the sequence keeps
    // going rather than stopping after the first failure.
    PictureSequence full(dir + "no/such/dir/x");
    EXPECT_FALSE(full.write(view));
    EXPECT_FALSE(full.write(view));
    EXPECT_EQ(full.failures(), 2);

    // With no crop set, the picture is written at the view's full 100x60 size.
    PictureSequence plain(dir + "p");
    EXPECT_TRUE(plain.write(view));
    ASSERT_TRUE(read.readJPG(dir + "p_0000.jpg"));
    EXPECT_EQ(read.getWidth(), 100);
    EXPECT_EQ(read.getHeight(), 60);
}

} // namespace
