// Setup (.zvc) and motion (.zvm) files: round trips, older versions, line ends, appending,
// and broken files that must leave the slot as it was. The readers and writers show no
// dialog: they answer what they came to.
#include "character_slot.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app_slot_test_support.h"
#include "text_format.h"
#include "zv_model.h"

namespace {

using zv_app_test::ForbidDialogs;
using zv_app_test::MqoObject;

const char* const kTruncated = "ファイルが途中で終わっています。";
const char* const kWrongKind = "違う種類のファイルを読み込もうとしました。";
const char* const kBadData = "データの形式が想定と異なります。";
const char* const kWrongModel = "モデルと関節数の異なるセットアップデータを読み込もうとしました。";
const char* const kOutOfRange = "関節の位置や大きさが扱える値の範囲を超えるため、読み込めません。";
// The far limit of every entry of a joint's or body's world matrix.
const double kLimit = 1e30;

// A slot with the root and `objects` objects (names with Shift-JIS bytes among them).
struct Fixture
{
    ForbidDialogs noDialogs;
    const zv_test::ScratchDir scratch;
    std::string dir = scratch.path();
    CharacterSlot slot;

    explicit Fixture(int objects = 3)
    {
        std::vector<MqoObject> list;
        for (int i = 0; i < objects; ++i)
            list.push_back({i == 1 ? "\x98\x72" : "part" + std::to_string(i), -1, 2.0 * i});
        EXPECT_TRUE(zv_test::writeFile(dir + "m.mqo", zv_app_test::mqoText({}, list)));
        EXPECT_TRUE(slot.loadMQO(dir + "m.mqo"));
    }
    std::string path(const char* name) const { return dir + name; }
    bool write(const char* name, const std::string& text) const
    {
        return static_cast<bool>(zv_test::writeFile(dir + name, text));
    }
};

// Everything of the tracks, for comparing slots.
std::string trackText(const CharacterSlot& slot)
{
    std::string text;
    for (int i = 0; i < slot.getObjectCount(); ++i) {
        const KeyframeTrack* t = slot.getTrack(i);
        text += "[" + std::to_string(i) + "]";
        for (int k = 0; k < t->getKeyCount(); ++k) {
            const zv_Quaternion& q = t->getOrientation(k);
            char line[512];
            snprintf(line, sizeof(line), "%a %a %a %a|%a %a %a|%a %a %a|%d %d;", q.s, q.v.x, q.v.y, q.v.z,
                     t->getPosition(k).x, t->getPosition(k).y, t->getPosition(k).z, t->getScale(k).x,
                     t->getScale(k).y, t->getScale(k).z, t->getLength(k), t->getType(k));
            text += line;
        }
    }
    return text;
}

zv_Quaternion angleQ(double h, double p, double b)
{
    zv_Quaternion q;
    q.setAngle(h, p, b);
    return q;
}

// A motion on every object of a three-object slot.
void fillMotion(CharacterSlot& slot)
{
    const double h[] = {0.3, -2.5, 1.25, 3.0};
    for (int i = 0; i < slot.getObjectCount(); ++i) {
        for (int k = 0; k <= i; ++k) {
            slot.getTrack(i)->insertKey(angleQ(h[k], 0.125 * (i + 1), -0.7 + k),
                                        zv_Vector(1.5 * i, -2.25, 1e6 + k), zv_Vector(0.5, 1.0, 2.0 + i),
                                        k == 0 ? 0 : 10 * k, (i + k) % 6, -1);
        }
    }
}

std::string withoutStamp(std::string text)
{
    const size_t first = text.find('\n');
    const size_t second = text.find('\n', first + 1);
    return text.erase(first + 1, second - first);
}

bool sameRotation(const zv_Quaternion& a, const zv_Quaternion& b)
{
    for (const zv_Vector& v : {zv_Vector(1, 0, 0), zv_Vector(0, 1, 0), zv_Vector(0, 0, 1)}) {
        if (!zv_test::vecNear(a * v, b * v, 1e-12))
            return false;
    }
    return true;
}

TEST(SetupFile, RoundTripRestoresTableAndJointPositions)
{
    Fixture f;
    CharacterSlot& s = f.slot;
    s.getJointModel(1)->glMoveTo(1.0 / 3.0, 2, 3);
    s.getJointModel(2)->glMoveTo(-4, 0.25, 6);
    ASSERT_TRUE(s.setParentOf(3, 2));
    ASSERT_TRUE(s.setParentOf(2, 1));
    ASSERT_TRUE(s.writeSetup(f.path("a.zvc")));

    const std::string text = zv_app_test::readFile(f.path("a.zvc"));
    const std::string head = "ZVC_HEADER_0.2\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string body =
        "TargetMQO=m.mqo\r\n[ENUM OBJECT NAME BEGIN]\r\n<base>\r\npart0\r\n\x98\x72\r\npart2\r\n"
        "[ENUM OBJECT NAME END]\r\n[ENUM PARENT TABLE BEGIN]\r\n1,0\r\n2,1\r\n3,2\r\n"
        "[ENUM PARENT TABLE END]\r\n[ENUM JOINT POSITION BEGIN]\r\n0.0000000000000000,";
    EXPECT_NE(text.find(body), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n-4.0000000000000000,0.2500000000000000,6.0000000000000000\r\n"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 27), "[ENUM JOINT POSITION END]\r\n");

    Fixture g;
    ASSERT_TRUE(g.slot.readSetup(f.path("a.zvc")));
    EXPECT_EQ(g.slot.getParentTable(), s.getParentTable());
    for (int i = 0; i < 4; ++i)
        ZV_EXPECT_VEC_NEAR(g.slot.getJointModel(i)->getPosition(), s.getJointModel(i)->getPosition(), 1e-15);

    // LF line ends read the same.
    std::string lf = text;
    for (size_t at = lf.find('\r'); at != std::string::npos; at = lf.find('\r'))
        lf.erase(at, 1);
    ASSERT_TRUE(g.write("lf.zvc", lf));
    g.slot.getJointModel(1)->glMoveTo(9, 9, 9);
    ASSERT_TRUE(g.slot.readSetup(g.path("lf.zvc")));
    ZV_EXPECT_VEC_NEAR(g.slot.getJointModel(1)->getPosition(), 1.0 / 3.0, 2, 3, 1e-15);
}

TEST(SetupFile, OtherModelSizesAndBlocks)
{
    Fixture f;
    // An empty table, fewer positions than objects, and surplus position lines.
    ASSERT_TRUE(f.write("few.zvc", "ZVC_HEADER_0.2\n1\n[ENUM PARENT TABLE BEGIN]\n[ENUM PARENT TABLE END]\n"
                                   "[ENUM JOINT POSITION BEGIN]\n0,0,0\n5,5,5\n[ENUM JOINT POSITION END]\n"));
    // Objects the file leaves out keep the loader's parent and place: <base>, the origin.
    f.slot.getJointModel(2)->glMoveTo(7, 7, 7);
    ASSERT_TRUE(f.slot.readSetup(f.path("few.zvc")));
    EXPECT_EQ(f.slot.getParentTable(), (std::map<int, int>{{1, 0}, {2, 0}, {3, 0}}));
    ZV_EXPECT_VEC_NEAR(f.slot.getJointModel(1)->getPosition(), 5, 5, 5, 0);
    ZV_EXPECT_VEC_NEAR(f.slot.getJointModel(2)->getPosition(), 0, 0, 0, 0);

    std::string many = "ZVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n2,0\n2,1\n[ENUM PARENT TABLE END]\n"
                       "[ENUM JOINT POSITION BEGIN]\n";
    for (int i = 0; i < 6; ++i)
        many += std::to_string(i) + ",0,0\n";
    // Reading stops at the n-th position: the rest of the file is not looked at.
    ASSERT_TRUE(f.write("many.zvc", many + "garbage"));
    ASSERT_TRUE(f.slot.readSetup(f.path("many.zvc")));
    EXPECT_EQ(f.slot.getParentTable(), (std::map<int, int>{{1, 0}, {2, 1}, {3, 0}}));
    ZV_EXPECT_VEC_NEAR(f.slot.getJointModel(3)->getPosition(), 3, 0, 0, 0);
}

TEST(SetupFile, BrokenFilesLeaveTheSlotAsItWas)
{
    const std::string head = "ZVC_HEADER_0.2\n1\nTargetMQO=m.mqo\n[ENUM PARENT TABLE BEGIN]\n";
    const std::string positions = "[ENUM PARENT TABLE END]\n[ENUM JOINT POSITION BEGIN]\n";
    const std::string end = "[ENUM JOINT POSITION END]\n";
    struct Case
    {
        const char* what;
        std::string text;
        const char* alert;
    } cases[] = {
        {"empty file", "", kTruncated},
        {"other magic", "ZVM_HEADER_0.31\n" + head, kWrongKind},
        {"no table", "ZVC_HEADER_0.2\nTargetMQO=m.mqo\n", kTruncated},
        {"short table line", head + "1\n" + positions, kBadData},
        {"child beyond the model", head + "4,0\n" + positions, kWrongModel},
        {"negative parent", head + "1,-1\n" + positions, kWrongModel},
        {"table without end", head + "1,0\n", kTruncated},
        {"two objects naming each other", head + "1,2\n2,1\n" + positions + "0,0,0\n", kBadData},
        {"object its own parent", head + "3,3\n" + positions, kBadData},
        {"root given a parent", head + "0,1\n" + positions, kBadData},
        {"no position block", head + "1,0\n[ENUM PARENT TABLE END]\n", kTruncated},
        {"short position line", head + positions + "1,2\n", kBadData},
        {"position not finite", head + positions + "0,0,0\nnan,0,0\n", kBadData},
        {"position beyond the double range", head + positions + "0,0,0\n1e309,0,0\n", kBadData},
        // Finite, but linked no renderer holds them.
        {"child 2e308 from its parent", head + "1,2\n" + positions + "0,0,0\n1e308,0,0\n-1e308,0,0\n" + end,
         kOutOfRange},
        {"joint at -1e308", head + positions + "0,0,0\n0,-1e308,0\n" + end, kOutOfRange},
        {"root at 1e39", head + positions + "1e39,0,0\n" + end, kOutOfRange},
        // A turn of the joint swings its body twice as far out.
        {"joint whose body can turn beyond the far limit", head + positions + "0,0,0\n0,0,6e29\n" + end,
         kOutOfRange},
        {"positions cut off", head + "1,0\n" + positions + "1,1,1\n", kTruncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        ASSERT_TRUE(f.slot.setParentOf(2, 1));
        f.slot.getJointModel(1)->glMoveTo(4, 5, 6);
        const std::map<int, int> table = f.slot.getParentTable();
        ASSERT_TRUE(f.write("bad.zvc", c.text));
        // Linked at once, as a scene and the setup command read it.
        const FileResult read = f.slot.readSetup(f.path("bad.zvc"), true);
        EXPECT_FALSE(read);
        EXPECT_STREQ(read.message(), c.alert);
        // From memory the same.
        std::istringstream in(c.text);
        EXPECT_EQ(f.slot.readSetup(in, true).status, read.status);
        EXPECT_EQ(f.slot.getParentTable(), table);
        ZV_EXPECT_VEC_NEAR(f.slot.getJointModel(1)->getPosition(), 4, 5, 6, 0);
        ZV_EXPECT_VEC_NEAR(f.slot.getJointModel(0)->getPosition(), 0, 0, 0, 0);
    }

    Fixture f;
    // Neither a missing file nor a directory can be opened.
    for (const std::string& path : {f.path("absent.zvc"), f.dir}) {
        SCOPED_TRACE(path);
        const FileResult read = f.slot.readSetup(path);
        EXPECT_EQ(read.status, FileStatus::CannotOpen);
        EXPECT_STREQ(read.message(), "ファイルが開けません。");
    }
    const FileResult written = f.slot.writeSetup(f.path("no/such/dir/a.zvc"));
    EXPECT_EQ(written.status, FileStatus::CannotWrite);
    EXPECT_STREQ(written.message(), "ファイルが書き込めません。");
}

TEST(MotionFile, RoundTripAndRewrite)
{
    Fixture f;
    fillMotion(f.slot);
    f.slot.setRecordHistory(true);
    f.slot.getHistory().Open(0);
    f.slot.getHistory().Close();
    ASSERT_TRUE(f.slot.isModified());
    ASSERT_TRUE(f.slot.writeMotion(f.path("a.zvm")));
    EXPECT_FALSE(f.slot.isModified());

    const std::string text = zv_app_test::readFile(f.path("a.zvm"));
    EXPECT_EQ(text.substr(0, 17), "ZVM_HEADER_0.31\r\n");
    EXPECT_NE(text.find("\r\n[PARENT OBJECT KEYFRAME DATA BEGIN]\r\n0.3000000000000000,0.125000000000000"),
              std::string::npos);
    EXPECT_NE(text.find(",0.0000000000000000,-2.2500000000000000,1000000.0000000000000000,0,0,"
                        "0.5000000000000000,1.0000000000000000,2.0000000000000000\r\n"
                        "[PARENT OBJECT KEYFRAME DATA END]\r\n[CHILD OBJECT KEYFRAME DATA BEGIN]\r\n"
                        "[OBJECT 1 BEGIN]\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.substr(text.size() - 34), "[CHILD OBJECT KEYFRAME DATA END]\r\n");
    std::ostringstream memory;
    ASSERT_TRUE(f.slot.writeMotion(memory));
    EXPECT_EQ(withoutStamp(memory.str()), withoutStamp(text));

    Fixture g;
    ASSERT_TRUE(g.slot.readMotion(f.path("a.zvm"), false, false));
    EXPECT_FALSE(g.slot.isModified());
    EXPECT_EQ(g.slot.getHistory().GetComIndex(), -1);
    for (int i = 0; i < 4; ++i) {
        const KeyframeTrack* a = f.slot.getTrack(i);
        const KeyframeTrack* b = g.slot.getTrack(i);
        ASSERT_EQ(a->getKeyCount(), b->getKeyCount());
        for (int k = 0; k < a->getKeyCount(); ++k) {
            EXPECT_TRUE(a->getPosition(k).x == b->getPosition(k).x &&
                        a->getPosition(k).y == b->getPosition(k).y &&
                        a->getPosition(k).z == b->getPosition(k).z);
            EXPECT_TRUE(a->getScale(k).x == b->getScale(k).x && a->getScale(k).z == b->getScale(k).z);
            EXPECT_EQ(a->getLength(k), b->getLength(k));
            EXPECT_EQ(a->getType(k), b->getType(k));
            EXPECT_TRUE(sameRotation(a->getOrientation(k), b->getOrientation(k))) << i << " " << k;
        }
    }
    // Writing what was read gives the same text but for the time stamp. Orientations are kept
    // as quaternions, so their angles may come back one unit off in the sixteenth decimal.
    ASSERT_TRUE(g.slot.writeMotion(g.path("b.zvm")));
    const std::vector<std::string> first = splitText(withoutStamp(text), "\r\n");
    const std::vector<std::string> second =
        splitText(withoutStamp(zv_app_test::readFile(g.path("b.zvm"))), "\r\n");
    ASSERT_EQ(first.size(), second.size());
    for (size_t line = 0; line < first.size(); ++line) {
        const std::vector<std::string> a = splitText(first[line], ",");
        const std::vector<std::string> b = splitText(second[line], ",");
        ASSERT_EQ(a.size(), b.size()) << first[line];
        for (size_t field = 0; field < a.size(); ++field) {
            if (a.size() == 11 && field < 3)
                EXPECT_NEAR(std::atof(a[field].c_str()), std::atof(b[field].c_str()), 1e-14) << first[line];
            else
                EXPECT_EQ(a[field], b[field]) << first[line];
        }
    }

    // LF line ends, and a last line without a break, read the same.
    std::string lf = text;
    for (size_t at = lf.find('\r'); at != std::string::npos; at = lf.find('\r'))
        lf.erase(at, 1);
    lf.pop_back();
    ASSERT_TRUE(g.write("lf.zvm", lf));
    Fixture h;
    ASSERT_TRUE(h.slot.readMotion(g.path("lf.zvm"), false, false));
    EXPECT_EQ(trackText(h.slot), trackText(g.slot));
}

TEST(MotionFile, OlderVersionsReadAndSaveAsCurrent)
{
    Fixture f(1);
    const std::string body = "[PARENT OBJECT KEYFRAME DATA BEGIN]\n";
    ASSERT_TRUE(
        f.write("v03.zvm", "ZVM_HEADER_0.3\n1\nTargetMQO=x\n" + body +
                               "0.5,0,0,1,2,3,10,2\n1,1,1,4,5,6,5,4,99\n[PARENT OBJECT KEYFRAME DATA END]\n"
                               "[CHILD OBJECT KEYFRAME DATA BEGIN]\n[OBJECT 1 BEGIN]\n0,0,0,7,7,7,3,1\n"
                               "[OBJECT 1 END]\n[CHILD OBJECT KEYFRAME DATA END]\n"));
    ASSERT_TRUE(f.slot.readMotion(f.path("v03.zvm"), false, false));
    const KeyframeTrack* root = f.slot.getTrack(0);
    ASSERT_EQ(root->getKeyCount(), 2);
    EXPECT_TRUE(sameRotation(root->getOrientation(0), angleQ(0.5, 0, 0)));
    ZV_EXPECT_VEC_NEAR(root->getPosition(1), 4, 5, 6, 0);
    ZV_EXPECT_VEC_NEAR(root->getScale(1), 1, 1, 1, 0);
    EXPECT_EQ(root->getLength(0), 10);
    EXPECT_EQ(root->getType(1), 4);
    EXPECT_EQ(f.slot.getKeyframeCount(1), 1);

    const double c = std::cos(0.25), s = std::sin(0.25);
    ASSERT_TRUE(
        f.write("v02.zvm", "ZVM_HEADER_0.2\n" + body + formatDouble(c) + ",0," + formatDouble(s) +
                               ",0,1,2,3,8,5\n[PARENT OBJECT KEYFRAME DATA END]\n"
                               "[CHILD OBJECT KEYFRAME DATA BEGIN]\n[CHILD OBJECT KEYFRAME DATA END]\n"));
    ASSERT_TRUE(f.slot.readMotion(f.path("v02.zvm"), false, false));
    root = f.slot.getTrack(0);
    ASSERT_EQ(root->getKeyCount(), 1);
    EXPECT_NEAR(root->getOrientation(0).s, c, 1e-15);
    EXPECT_NEAR(root->getOrientation(0).v.y, s, 1e-15);
    ZV_EXPECT_VEC_NEAR(root->getPosition(0), 1, 2, 3, 0);
    EXPECT_EQ(root->getLength(0), 8);
    EXPECT_EQ(root->getType(0), 5);
    EXPECT_EQ(f.slot.getKeyframeCount(1), 0);

    ASSERT_TRUE(f.slot.writeMotion(f.path("out.zvm")));
    const std::string out = zv_app_test::readFile(f.path("out.zvm"));
    EXPECT_EQ(out.substr(0, 17), "ZVM_HEADER_0.31\r\n");
    EXPECT_NE(out.find(",8,5,1.0000000000000000,1.0000000000000000,1.0000000000000000\r\n"),
              std::string::npos);
}

TEST(MotionFile, BlocksBeyondOrShortOfTheModel)
{
    Fixture f(2);
    fillMotion(f.slot);
    const std::string before = trackText(f.slot);
    // Four object blocks for a slot of two objects; the rest of the file is not read.
    std::string text =
        "ZVM_HEADER_0.31\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n[PARENT OBJECT KEYFRAME DATA END]\n"
        "[CHILD OBJECT KEYFRAME DATA BEGIN]\n";
    for (int i = 1; i <= 4; ++i)
        text += "[OBJECT " + std::to_string(i) + " BEGIN]\n0,0,0," + std::to_string(i) +
                ",0,0,5,0,1,1,1\n[OBJECT " + std::to_string(i) + " END]\n";
    ASSERT_TRUE(f.write("many.zvm", text + "broken"));
    ASSERT_TRUE(f.slot.readMotion(f.path("many.zvm"), false, false));
    EXPECT_EQ(f.slot.getKeyframeCount(0), 0);
    EXPECT_EQ(f.slot.getKeyframeCount(1), 1);
    EXPECT_EQ(f.slot.getKeyframeCount(2), 1);
    ZV_EXPECT_VEC_NEAR(f.slot.getTrack(2)->getPosition(0), 2, 0, 0, 0);

    // One block only: appended to object 1, object 2 unchanged.
    Fixture g(2);
    fillMotion(g.slot);
    ASSERT_TRUE(g.write("one.zvm", "ZVM_HEADER_0.31\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n"
                                   "[PARENT OBJECT KEYFRAME DATA END]\n[CHILD OBJECT KEYFRAME DATA BEGIN]\n"
                                   "[OBJECT 1 BEGIN]\n0,0,0,9,9,9,4,1,2,2,2\n[OBJECT 1 END]\n"
                                   "[CHILD OBJECT KEYFRAME DATA END]\n"));
    ASSERT_TRUE(g.slot.readMotion(g.path("one.zvm"), true, false));
    EXPECT_EQ(g.slot.getKeyframeCount(0), 1);
    EXPECT_EQ(g.slot.getKeyframeCount(1), 3);
    EXPECT_EQ(g.slot.getKeyframeCount(2), 3);
    ZV_EXPECT_VEC_NEAR(g.slot.getTrack(1)->getPosition(2), 9, 9, 9, 0);
    (void)before;
}

TEST(MotionFile, AppendConnectsTheRootToTheEndPose)
{
    Fixture f(1);
    // The current motion ends with the root at (10, 0, 0), turned a quarter about y.
    f.slot.getTrack(0)->insertKey(angleQ(M_PI / 2, 0, 0), zv_Vector(10, 0, 0), zv_Vector(1, 1, 1), 20, 0, -1);
    ASSERT_TRUE(f.write("add.zvm", "ZVM_HEADER_0.31\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n"
                                   "0,0,0,0,0,0,5,0,1,1,1\n0,0,0,0,0,-4,5,0,1,1,1\n"
                                   "[PARENT OBJECT KEYFRAME DATA END]\n[CHILD OBJECT KEYFRAME DATA BEGIN]\n"
                                   "[CHILD OBJECT KEYFRAME DATA END]\n"));
    Fixture plain(1);
    plain.slot.getTrack(0)->insertKey(angleQ(M_PI / 2, 0, 0), zv_Vector(10, 0, 0), zv_Vector(1, 1, 1), 20, 0,
                                      -1);
    ASSERT_TRUE(plain.slot.readMotion(f.path("add.zvm"), true, false));
    ASSERT_EQ(plain.slot.getKeyframeCount(0), 3);
    ZV_EXPECT_VEC_NEAR(plain.slot.getTrack(0)->getPosition(2), 0, 0, -4, 0);

    ASSERT_TRUE(f.slot.readMotion(f.path("add.zvm"), true, true));
    const KeyframeTrack* root = f.slot.getTrack(0);
    ASSERT_EQ(root->getKeyCount(), 3);
    ZV_EXPECT_VEC_NEAR(root->getPosition(1), 10, 0, 0, 1e-9);
    EXPECT_TRUE(sameRotation(root->getOrientation(1), angleQ(M_PI / 2, 0, 0)));
    // Four ahead along the end pose's own axes.
    ZV_EXPECT_VEC_NEAR(root->getPosition(2),
                       zv_Vector(10, 0, 0) + zv_test::turn(M_PI / 2, 0, 0, zv_Vector(0, 0, -4)), 1e-9);
    // An appended motion is in no file.
    EXPECT_TRUE(plain.slot.isModified());
    EXPECT_TRUE(f.slot.isModified());
}

TEST(MotionFile, ConnectedKeysAreRefusedBeyondTheFarLimit)
{
    // A root key joined to an end pose far out lands further out: saved, it reads back.
    Fixture f(1);
    f.slot.getTrack(0)->insertKey(angleQ(0, 0, 0), zv_Vector(9e11, 0, 0), zv_Vector(1, 1, 1), 10, 0, -1);
    ASSERT_TRUE(f.write("far.zvm", "ZVM_HEADER_0.31\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n"
                                   "0,0,0,9e11,0,0,5,0,1,1,1\n[PARENT OBJECT KEYFRAME DATA END]\n"
                                   "[CHILD OBJECT KEYFRAME DATA BEGIN]\n[CHILD OBJECT KEYFRAME DATA END]\n"));
    ASSERT_TRUE(f.slot.readMotion(f.path("far.zvm"), true, true));
    ASSERT_EQ(f.slot.getKeyframeCount(0), 2);
    EXPECT_EQ(f.slot.getTrack(0)->getPosition(1).x, 1.8e12);
    ASSERT_TRUE(f.slot.writeMotion(f.path("saved.zvm")));
    Fixture g(1);
    EXPECT_TRUE(g.slot.readMotion(f.path("saved.zvm"), false, false));
    EXPECT_EQ(trackText(g.slot), trackText(f.slot));

    // Joined, the key lands at 1.2e30, beyond the far limit: refused, the motion as it was.
    Fixture h(1);
    h.slot.linkHierarchy();
    h.slot.getTrack(0)->insertKey(angleQ(0, 0, 0), zv_Vector(6e29, 0, 0), zv_Vector(1, 1, 1), 10, 0, -1);
    const std::string before = trackText(h.slot);
    ASSERT_TRUE(h.write("edge.zvm",
                        "ZVM_HEADER_0.31\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n"
                        "0,0,0,6e29,0,0,5,0,1,1,1\n[PARENT OBJECT KEYFRAME DATA END]\n"
                        "[CHILD OBJECT KEYFRAME DATA BEGIN]\n[CHILD OBJECT KEYFRAME DATA END]\n"));
    const FileResult joined = h.slot.readMotion(h.path("edge.zvm"), true, true);
    EXPECT_EQ(joined.status, FileStatus::OutOfRange);
    EXPECT_STREQ(joined.message(), kOutOfRange);
    EXPECT_EQ(trackText(h.slot), before);
    // Appended as it stands, it stays within the limit, and reads back.
    const std::string reports = zv_test::captureReports([&] {
        ASSERT_TRUE(h.slot.readMotion(h.path("edge.zvm"), true, false));
        ASSERT_TRUE(h.slot.writeMotion(h.path("saved.zvm")));
        Fixture k(1);
        EXPECT_TRUE(k.slot.readMotion(h.path("saved.zvm"), false, false));
        EXPECT_EQ(trackText(k.slot), trackText(h.slot));
    });
    EXPECT_EQ(reports, "");
}

// Every joint's and body's world matrix.
std::vector<zv_Matrix> worldMatrices(const CharacterSlot& slot)
{
    std::vector<zv_Matrix> matrices;
    for (int i = 0; i < slot.getObjectCount(); ++i) {
        matrices.push_back(slot.getJointModel(i)->getWorldMatrix());
        matrices.push_back(slot.getBodyModel(i)->getWorldMatrix());
    }
    return matrices;
}

// Every world place of after is that of before, to the fraction of the slot's size.
void expectPlacesKept(const std::vector<zv_Matrix>& before, const std::vector<zv_Matrix>& after,
                      double fraction)
{
    double size = 1.0;
    for (const zv_Matrix& w : before)
        size = std::max({size, std::fabs(w[0][3]), std::fabs(w[1][3]), std::fabs(w[2][3])});
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(after[i][r][3], before[i][r][3], fraction * size) << i;
    }
}

// The largest magnitude of any entry of every joint's and body's world matrix.
double largestEntry(const CharacterSlot& slot)
{
    double largest = 0.0;
    for (int i = 0; i < slot.getObjectCount(); ++i) {
        for (const zv_Model* m : {slot.getJointModel(i), slot.getBodyModel(i)}) {
            const zv_Matrix w = m->getWorldMatrix();
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c)
                    largest = std::max(largest, std::fabs(w[r][c]));
            }
        }
    }
    return largest;
}

// The largest entry over every frame of the slot's motion.
double largestEntryOverFrames(CharacterSlot& slot)
{
    double largest = largestEntry(slot);
    for (int frame = 0; frame <= slot.updateLastFrame(); ++frame) {
        slot.applyFrame(frame);
        largest = std::max(largest, largestEntry(slot));
    }
    return largest;
}

// A motion read into an unlinked slot is posed there by the frames (the keyframes' places
// taken as world places, a root shrunk to 1e-8), then linked, posed, unlinked and linked
// again: every joint and body stays within the far limit all the way, though the link takes a
// child 1e8 times further out than its keyframes. Ten times as far out, the motion reads, but
// the link is refused and leaves every joint and body where it stood.
TEST(MotionFile, WhatIsReadStaysWithinTheLimitThroughLinksAndFrames)
{
    const std::string head = "ZVM_HEADER_0.31\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n";
    const std::string children = "[PARENT OBJECT KEYFRAME DATA END]\n[CHILD OBJECT KEYFRAME DATA BEGIN]\n";
    const std::string end = "[CHILD OBJECT KEYFRAME DATA END]\n";
    const struct
    {
        const char* what;
        std::string text;
        int shrunk;   // the frame at which the root is smallest
        double reach; // how far out the link takes the child, about
    } motions[] = {
        {"root shrinking to nothing",
         head + "0,0,0,0,0,0,5,0,1e-9,1e-9,1e-9\n0,0,0,0,0,0,5,0,2,2,2\n" + children +
             "[OBJECT 1 BEGIN]\n1,2,3,2e21,0,0,10,2,1,1,1\n" + end,
         5, 2e29},
        {"root scale crossing zero",
         head + "0,0,0,0,0,0,4,0,-1,1,1\n0,0,0,0,0,0,4,1,1,1,1\n" + children +
             "[OBJECT 1 BEGIN]\n0,0,0,-1e21,0,0,8,0,1,1,1\n" + end,
         6, 1e29},
    };
    for (const auto& m : motions) {
        SCOPED_TRACE(m.what);
        {
            Fixture f;
            std::string beyond = m.text;
            beyond.replace(beyond.find("e21"), 3, "e22");
            std::istringstream far(beyond);
            ASSERT_TRUE(f.slot.readMotion(far, false, false));
            f.slot.applyFrame(m.shrunk);
            const std::vector<zv_Matrix> before = worldMatrices(f.slot);
            const std::string reports =
                zv_test::captureReports([&] { EXPECT_FALSE(f.slot.linkHierarchy()); });
            EXPECT_EQ(reports, "");
            EXPECT_FALSE(f.slot.isLinked());
            EXPECT_EQ(worldMatrices(f.slot), before);
            EXPECT_TRUE(f.slot.canHold());
        }
        Fixture f;
        ASSERT_TRUE(f.write("m.zvm", m.text));
        ASSERT_TRUE(f.slot.readMotion(f.path("m.zvm"), false, false));
        double reached = 0.0;
        for (int pass = 0; pass < 4; ++pass) {
            if (pass % 2) {
                // Linked in the pose of the frame whose root is smallest.
                f.slot.applyFrame(m.shrunk);
                const std::vector<zv_Matrix> before = worldMatrices(f.slot);
                ASSERT_TRUE(f.slot.linkHierarchy());
                // Every joint and body stays where it stood, to rounding at the slot's size.
                expectPlacesKept(before, worldMatrices(f.slot), 1e-12);
            } else {
                f.slot.unlinkHierarchy();
            }
            EXPECT_TRUE(f.slot.canHold()) << pass;
            const double largest = largestEntryOverFrames(f.slot);
            EXPECT_LE(largest, kLimit) << pass;
            reached = std::max(reached, largest);
        }
        EXPECT_GT(reached, m.reach / 2);
        // Saved, it reads again.
        std::stringstream written;
        ASSERT_TRUE(f.slot.writeMotion(written));
        EXPECT_TRUE(f.slot.readMotion(written, false, false));
    }
}

// The motion of small and far scales the link tests pose: scales of -1e-8, 1e-8 and 1e-9 on
// one axis of objects 1 to 3, one of -2.8e6, a place 99000 out.
const char* const kSmallScales =
    "ZVM_HEADER_0.31\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n[PARENT OBJECT KEYFRAME DATA END]\n"
    "[CHILD OBJECT KEYFRAME DATA BEGIN]\n"
    "[OBJECT 1 BEGIN]\n0.5,-1,2,0,0,0,4,0,1,-1e-8,1\n0,0,0,1,0,0,8,1,1,1e-8,1\n"
    "[OBJECT 2 BEGIN]\n0,0,0,0,2,0,6,0,1e-9,1,1\n0.5,-1,2,0,0,0,9,2,-2.8e6,1,1\n"
    "[OBJECT 3 BEGIN]\n0.5,-1,2,-99000,0,0,11,3,1,1,1e-9\n"
    "[CHILD OBJECT KEYFRAME DATA END]\n";

// A table that names children before their parents (1 under 3, 3 under 2), read with a motion
// of small and far scales and posed unlinked at every frame: each link leaves every joint and
// body where it stood and reports nothing, and linked the slot stays within the far limit at
// every frame; a link that could not is refused and changes nothing.
TEST(SetupFile, ALinkInAnyTableOrderLeavesEveryJointWhereItStood)
{
    Fixture f;
    ASSERT_TRUE(f.write("order.zvc", "ZVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n1,3\n2,0\n3,2\n"
                                     "[ENUM PARENT TABLE END]\n[ENUM JOINT POSITION BEGIN]\n"
                                     "0,0,0\n0,0,0\n0,0,0\n0,0,0\n[ENUM JOINT POSITION END]\n"));
    ASSERT_TRUE(f.write("small.zvm", kSmallScales));
    ASSERT_TRUE(f.slot.readSetup(f.path("order.zvc")));
    ASSERT_TRUE(f.slot.readMotion(f.path("small.zvm"), false, false));
    int taken = 0;
    for (int frame = 0; frame <= f.slot.updateLastFrame(); ++frame) {
        SCOPED_TRACE(frame);
        f.slot.applyFrame(frame);
        const std::vector<zv_Matrix> before = worldMatrices(f.slot);
        bool linked = false;
        EXPECT_EQ(zv_test::captureReports([&] { linked = f.slot.linkHierarchy(); }), "");
        const std::vector<zv_Matrix> after = worldMatrices(f.slot);
        if (!linked) {
            EXPECT_EQ(after, before);
            continue;
        }
        ++taken;
        // Well within the millionth of the slot's size a link keeps: these chains are not
        // squashed flat.
        expectPlacesKept(before, after, 1e-8);
        EXPECT_TRUE(f.slot.canHold());
        EXPECT_EQ(zv_test::captureReports([&] { EXPECT_LE(largestEntryOverFrames(f.slot), kLimit); }), "");
        f.slot.unlinkHierarchy();
    }
    EXPECT_GT(taken, 0);
}

// Whatever the slot takes, the files it writes of it read back: a motion key far out with a
// scale whose digits the file drops, a place near zero under scales near 1e-8, linked and not.
TEST(MotionFile, WhatTheSlotTakesItWritesAndReadsBack)
{
    const std::string motions[] = {
        "ZVM_HEADER_0.31\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n"
        "0,0,0,9.9999999389999993e21,0,0,5,0,1.0000000049e-8,1,1\n[PARENT OBJECT KEYFRAME DATA END]\n"
        "[CHILD OBJECT KEYFRAME DATA BEGIN]\n[OBJECT 2 BEGIN]\n0,0,0,-2.12e-12,3e29,0,5,0,1,1,1\n"
        "[CHILD OBJECT KEYFRAME DATA END]\n",
        kSmallScales,
    };
    const std::string setup = "ZVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n1,3\n2,0\n3,2\n"
                              "[ENUM PARENT TABLE END]\n[ENUM JOINT POSITION BEGIN]\n"
                              "0,0,0\n-2.12e-12,0,0\n1.0000000049e-8,0,0\n0,-2.12e-12,0\n"
                              "[ENUM JOINT POSITION END]\n";
    for (const std::string& motion : motions) {
        for (bool linked : {false, true}) {
            SCOPED_TRACE(motion.substr(0, 80) + (linked ? " linked" : " unlinked"));
            Fixture f;
            ASSERT_TRUE(f.write("s.zvc", setup));
            ASSERT_TRUE(f.write("m.zvm", motion));
            ASSERT_TRUE(f.slot.readSetup(f.path("s.zvc"), linked));
            ASSERT_TRUE(f.slot.readMotion(f.path("m.zvm"), false, false));
            for (int frame : {0, 3, 5, 9}) {
                f.slot.applyFrame(frame);
                std::stringstream motionText, setupText;
                ASSERT_TRUE(f.slot.writeMotion(motionText));
                ASSERT_TRUE(f.slot.writeSetup(setupText));
                EXPECT_TRUE(f.slot.readMotion(motionText, false, false)) << frame;
                if (!linked) {
                    EXPECT_TRUE(f.slot.readSetup(setupText)) << frame;
                }
            }
        }
    }
}

// A setup that stands within the far limit unlinked but whose link the slot refuses (a joint
// whose body could turn beyond the limit) is refused when it is to be linked at once, and the
// slot is put back exactly as it stood, linked or not: every joint's and body's parent and
// world matrix, the parent table and the link.
TEST(SetupFile, ASetupWhoseLinkIsRefusedPutsTheSlotBack)
{
    const std::string text = "ZVC_HEADER_0.2\n1\nTargetMQO=m.mqo\n[ENUM PARENT TABLE BEGIN]\n2,1\n"
                             "[ENUM PARENT TABLE END]\n[ENUM JOINT POSITION BEGIN]\n0,0,0\n0,0,0\n0,0,6e29\n"
                             "[ENUM JOINT POSITION END]\n";
    struct Stand
    {
        std::map<int, int> table;
        bool linked;
        std::vector<const zv_Model*> parents;
        std::vector<zv_Matrix> worlds;
    };
    auto standOf = [](const CharacterSlot& s) {
        Stand st{s.getParentTable(), s.isLinked(), {}, {}};
        for (int i = 0; i < s.getObjectCount(); ++i) {
            for (const zv_Model* m : {s.getJointModel(i), s.getBodyModel(i)}) {
                st.parents.push_back(m->getParent());
                st.worlds.push_back(m->getWorldMatrix());
            }
        }
        return st;
    };
    for (const bool linkedBefore : {false, true}) {
        SCOPED_TRACE(linkedBefore ? "linked before" : "unlinked before");
        Fixture f;
        ASSERT_TRUE(f.slot.setParentOf(3, 2));
        f.slot.getJointModel(1)->glMoveTo(4, 5, 6);
        f.slot.getJointModel(2)->glMoveTo(-1, 2, 0.5);
        f.slot.getJointModel(3)->glMoveTo(3, 3, 3);
        if (linkedBefore) {
            ASSERT_TRUE(f.slot.linkHierarchy());
            f.slot.getJointModel(2)->glAngle(0.3, -0.2, 0.1);
            f.slot.getJointModel(2)->setScale(2, 0.5, 1.5);
            f.slot.getJointModel(0)->glMoveTo(7, 0, -7);
        }
        ASSERT_TRUE(f.write("far.zvc", text));
        // Unlinked, the same file is read: only its link is refused.
        Fixture g;
        ASSERT_TRUE(g.write("far.zvc", text));
        ASSERT_TRUE(g.slot.readSetup(g.path("far.zvc"))) << "the setup itself is within the limit";
        EXPECT_FALSE(g.slot.linkHierarchy());

        const Stand before = standOf(f.slot);
        const FileResult read = f.slot.readSetup(f.path("far.zvc"), true);
        EXPECT_EQ(read.status, FileStatus::OutOfRange);
        EXPECT_STREQ(read.message(), kOutOfRange);
        const Stand after = standOf(f.slot);
        EXPECT_EQ(after.table, before.table);
        EXPECT_EQ(after.linked, before.linked);
        ASSERT_EQ(after.worlds.size(), before.worlds.size());
        for (size_t k = 0; k < after.worlds.size(); ++k) {
            SCOPED_TRACE(k % 2 ? "body " + std::to_string(k / 2) : "joint " + std::to_string(k / 2));
            EXPECT_EQ(after.parents[k], before.parents[k]);
            for (int e = 0; e < 16; ++e)
                EXPECT_EQ(after.worlds[k].m[e], before.worlds[k].m[e]) << "entry " << e;
        }
        // And the slot goes on as before: unlinked and linked again.
        if (linkedBefore) {
            f.slot.unlinkHierarchy();
            ZV_EXPECT_VEC_NEAR(f.slot.getJointModel(3)->getPosition(), 3, 3, 3, 1e-9);
        }
        EXPECT_TRUE(f.slot.linkHierarchy());
    }
}

// A setup read to be linked is judged with the motion the slot holds: a joint the root's scale
// keys carry out beyond the far limit is refused, one just within it reads, and linked it stays
// within the limit at every frame, turned and scaled.
TEST(SetupFile, ReadAgainstTheMotionTheSlotHolds)
{
    Fixture f;
    // The root turns half round and grows to 1e10 on x; object 1 swings.
    f.slot.getTrack(0)->insertKey(angleQ(0, 0, 0), zv_Vector(0, 0, 0), zv_Vector(1, 1, 1), 0, 0, -1);
    f.slot.getTrack(0)->insertKey(angleQ(M_PI, 0.5, 0), zv_Vector(0, 0, 0), zv_Vector(1e10, 1, 1), 10, 0, -1);
    f.slot.getTrack(1)->insertKey(angleQ(1, 2, 3), zv_Vector(1, 2, 3), zv_Vector(1, 1, 1), 10, 2, -1);
    f.slot.getJointModel(2)->glMoveTo(4, 5, 6);
    const std::string tracks = trackText(f.slot);
    struct Case
    {
        const char* place; // of object 2
        bool read;
    } cases[] = {{"1e21,0,0", false}, {"4.9e19,0,0", true}, {"-1.1e20,0,0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        ASSERT_TRUE(f.write("a.zvc", std::string("ZVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n3,2\n"
                                                 "[ENUM PARENT TABLE END]\n[ENUM JOINT POSITION BEGIN]\n"
                                                 "0,0,0\n0,0,0\n") +
                                         c.place + "\n[ENUM JOINT POSITION END]\n"));
        const std::map<int, int> table = f.slot.getParentTable();
        const zv_Vector place = f.slot.getJointModel(2)->getPosition();
        const FileResult read = f.slot.readSetup(f.path("a.zvc"), true);
        EXPECT_EQ(read.ok(), c.read);
        EXPECT_EQ(trackText(f.slot), tracks);
        if (!c.read) {
            EXPECT_STREQ(read.message(), kOutOfRange);
            EXPECT_EQ(f.slot.getParentTable(), table);
            ZV_EXPECT_VEC_NEAR(f.slot.getJointModel(2)->getPosition(), place, 0);
            continue;
        }
        f.slot.linkHierarchy();
        EXPECT_TRUE(f.slot.canHold());
        const double largest = largestEntryOverFrames(f.slot);
        // Object 2 stands at its place times the root's scale.
        EXPECT_GE(largest, 4.8e29);
        EXPECT_LE(largest, kLimit);
        f.slot.unlinkHierarchy();
    }
}

// Large and tiny values as "%.16lf" writes them: the huge ones as every integer digit, the
// tiny ones as zero (sixteen decimals are all the format carries), up to what the far limit
// lets the fixture's joints and bodies reach.
const double kFarValues[] = {1e12, 1e12 + 0.5, 2e12, 1e13, -3.25e20, 3e29, -3e29};

TEST(SetupFile, JointsFarOutReadBackExactly)
{
    for (double v : kFarValues) {
        SCOPED_TRACE(v);
        Fixture f;
        f.slot.getJointModel(1)->glMoveTo(v, -v, 1.0 / 3.0);
        f.slot.getJointModel(2)->glMoveTo(1e-20, 0.5, v / 7);
        ASSERT_TRUE(f.slot.writeSetup(f.path("far.zvc")));
        Fixture g;
        ASSERT_TRUE(g.slot.readSetup(f.path("far.zvc")));
        for (int i = 0; i < 4; ++i) {
            const zv_Vector expected =
                i == 2 ? zv_Vector(0.0, 0.5, v / 7) : f.slot.getJointModel(i)->getPosition();
            ZV_EXPECT_VEC_NEAR(g.slot.getJointModel(i)->getPosition(), expected, 0);
        }
        // What was read writes the same text again.
        std::ostringstream again;
        ASSERT_TRUE(g.slot.writeSetup(again));
        EXPECT_EQ(withoutStamp(again.str()), withoutStamp(zv_app_test::readFile(f.path("far.zvc"))));
    }
}

TEST(MotionFile, KeysFarOutReadBackExactly)
{
    Fixture f;
    int length = 1;
    // Far places on one joint, far scales on another (a far place under a far scale would
    // leave the limit), tiny scales on a third.
    for (double v : kFarValues) {
        f.slot.getTrack(1)->insertKey(angleQ(0, 0, 0), zv_Vector(v, 1, -v), zv_Vector(1, 1, 1), length++, 0,
                                      -1);
        f.slot.getTrack(2)->insertKey(angleQ(0, 0, 0), zv_Vector(0, 1, 0), zv_Vector(std::fabs(v), 1, 2),
                                      length++, 2, -1);
        f.slot.getTrack(3)->insertKey(angleQ(0, 0, 0), zv_Vector(0, 2, 0), zv_Vector(1, 1e-30, 1), length++,
                                      3, -1);
    }
    ASSERT_TRUE(f.slot.writeMotion(f.path("far.zvm")));
    Fixture g;
    ASSERT_TRUE(g.slot.readMotion(f.path("far.zvm"), false, false));
    for (int k = 0; k < f.slot.getKeyframeCount(1); ++k) {
        SCOPED_TRACE(k);
        for (int i : {1, 2, 3})
            ZV_EXPECT_VEC_NEAR(g.slot.getTrack(i)->getPosition(k), f.slot.getTrack(i)->getPosition(k), 0);
        ZV_EXPECT_VEC_NEAR(g.slot.getTrack(2)->getScale(k), f.slot.getTrack(2)->getScale(k), 0);
        ZV_EXPECT_VEC_NEAR(g.slot.getTrack(3)->getScale(k), 1, 0, 1, 0);
    }
    // Played through, the motion stays what it was: what is read writes the same text.
    for (int frame = 0; frame <= g.slot.updateLastFrame(); ++frame)
        g.slot.applyFrame(frame);
    std::ostringstream again;
    ASSERT_TRUE(g.slot.writeMotion(again));
    EXPECT_EQ(withoutStamp(again.str()), withoutStamp(zv_app_test::readFile(f.path("far.zvm"))));
}

TEST(MotionFile, BrokenFilesLeaveTheMotionAsItWas)
{
    const std::string head = "ZVM_HEADER_0.31\n1\nTargetMQO=m.mqo\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n";
    const std::string key = "0,0,0,1,2,3,5,0,1,1,1\n";
    const std::string children = "[PARENT OBJECT KEYFRAME DATA END]\n[CHILD OBJECT KEYFRAME DATA BEGIN]\n";
    const std::string kEnd = "[CHILD OBJECT KEYFRAME DATA END]\n";
    struct Case
    {
        const char* what;
        std::string text;
        const char* alert;
    } cases[] = {
        {"empty file", "", kTruncated},
        {"setup file", "ZVC_HEADER_0.2\n", kWrongKind},
        {"0.4", "ZVM_HEADER_0.4\n" + head, kWrongKind},
        {"no parent section", "ZVM_HEADER_0.31\n1\n", kTruncated},
        {"parent section cut off", head + key, kTruncated},
        {"short parent line", head + "0,0,0,1,2,3,5,0,1,1\n" + children, kBadData},
        {"empty line", head + "\n" + children, kBadData},
        {"0.3 line short", "ZVM_HEADER_0.3\n" + head.substr(16) + "0,0,0,1,2,3,5\n", kBadData},
        {"0.2 line short", "ZVM_HEADER_0.2\n" + head.substr(16) + "1,0,0,0,1,2,3,5\n", kBadData},
        {"no child section", head + key + "[PARENT OBJECT KEYFRAME DATA END]\n", kTruncated},
        {"child section cut off", head + children + "[OBJECT 1 BEGIN]\n" + key, kTruncated},
        {"short child line", head + children + "[OBJECT 1 BEGIN]\n1,2\n", kBadData},
        {"negative length", head + "0,0,0,1,2,3,-5,0,1,1,1\n" + children, kBadData},
        {"type outside the six", head + "0,0,0,1,2,3,5,6,1,1,1\n" + children, kBadData},
        {"position not finite", head + "0,0,0,inf,2,3,5,0,1,1,1\n" + children, kBadData},
        {"scale beyond the double range", head + "0,0,0,1,2,3,5,0,1,-1e400,1\n" + children, kBadData},
        {"heading not a number", head + "nan,0,0,1,2,3,5,0,1,1,1\n" + children, kBadData},
        {"0.2 orientation whose square overflows",
         "ZVM_HEADER_0.2\n" + head.substr(16) + "1e200,0,0,0,1,2,3,5,0\n" + children, kBadData},
        {"scale keys of 1e308", head + "0,0,0,0,0,0,5,0,1e308,1e308,1e308\n" + children + kEnd, kOutOfRange},
        {"root at 1e39", head + "0,0,0,1e39,0,0,5,0,1,1,1\n" + children + kEnd, kOutOfRange},
        {"root key beyond twice the far limit", head + "0,0,0,3e30,0,0,5,0,1,1,1\n" + children + kEnd,
         kOutOfRange},
        // Linked, the root's scale carries its child.
        {"child carried beyond the far limit by the root's scale",
         head + "0,0,0,0,0,0,5,0,1e20,1e20,1e20\n" + children +
             "[OBJECT 1 BEGIN]\n0,0,0,1e11,0,0,5,0,1,1,1\n" + kEnd,
         kOutOfRange},
        {"motion too long",
         head + "0,0,0,1,2,3,9000000,0,1,1,1\n0,0,0,1,2,3,9000000,0,1,1,1\n" + children +
             "[CHILD OBJECT KEYFRAME DATA END]\n",
         kBadData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        ASSERT_TRUE(f.slot.linkHierarchy());
        fillMotion(f.slot);
        f.slot.setRecordHistory(true);
        f.slot.getHistory().Open(0);
        f.slot.getHistory().Close();
        const std::string before = trackText(f.slot);
        ASSERT_TRUE(f.write("bad.zvm", c.text));
        for (bool append : {false, true}) {
            const FileResult read = f.slot.readMotion(f.path("bad.zvm"), append, append);
            EXPECT_FALSE(read);
            EXPECT_STREQ(read.message(), c.alert);
            std::istringstream in(c.text);
            EXPECT_EQ(f.slot.readMotion(in, append, append).status, read.status);
            EXPECT_EQ(trackText(f.slot), before);
            EXPECT_TRUE(f.slot.isModified());
        }
    }

    Fixture f;
    // Neither a missing file nor a directory can be opened, through the dispatcher or the
    // version readers.
    for (const std::string& path : {f.path("absent.zvm"), f.dir}) {
        SCOPED_TRACE(path);
        for (const FileResult& read :
             {f.slot.readMotion(path, false, false), f.slot.readMotion031(path, false, false),
              f.slot.readMotion03(path, false, false)}) {
            EXPECT_EQ(read.status, FileStatus::CannotOpen);
            EXPECT_STREQ(read.message(), "ファイルが開けません。");
        }
    }
}

TEST(MotionFile, WriteFailuresAreNotSaves)
{
    Fixture f;
    fillMotion(f.slot);
    f.slot.setRecordHistory(true);
    f.slot.getHistory().Open(0);
    f.slot.getHistory().Close();
    ASSERT_TRUE(f.slot.isModified());
    EXPECT_EQ(f.slot.writeMotion(f.path("missing/dir/a.zvm")).status, FileStatus::CannotWrite);
    EXPECT_TRUE(f.slot.isModified());
    // The device takes the open but refuses every byte.
    EXPECT_EQ(f.slot.writeMotion("/dev/full").status, FileStatus::CannotWrite);
    EXPECT_TRUE(f.slot.isModified());
    EXPECT_EQ(f.slot.writeSetup("/dev/full").status, FileStatus::CannotWrite);
}

TEST(MotionFile, SlotWithoutObjects)
{
    ForbidDialogs noDialogs;
    const zv_test::ScratchDir scratch;
    const std::string dir = scratch.path();
    CharacterSlot empty;
    ASSERT_TRUE(zv_test::writeFile(dir + "a.zvm", "ZVM_HEADER_0.31\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n"
                                                  "0,0,0,1,2,3,5,0,1,1,1\n[PARENT OBJECT KEYFRAME DATA END]\n"
                                                  "[CHILD OBJECT KEYFRAME DATA BEGIN]\n"
                                                  "[CHILD OBJECT KEYFRAME DATA END]\n"));
    ASSERT_TRUE(zv_test::writeFile(dir + "a.zvc",
                                   "ZVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n"
                                   "[ENUM PARENT TABLE END]\n[ENUM JOINT POSITION BEGIN]\n1,1,1\n"));
    // Nothing to read into: the commands' own message tells the user.
    for (const FileResult& read :
         {empty.readMotion(dir + "a.zvm", false, false), empty.readMotion(dir + "a.zvm", true, true),
          empty.readSetup(dir + "a.zvc")}) {
        EXPECT_EQ(read.status, FileStatus::NoModel);
        EXPECT_STREQ(read.message(), "");
    }
    EXPECT_EQ(empty.getObjectCount(), 0);
    EXPECT_EQ(empty.getTrack(0), nullptr);

    ASSERT_TRUE(empty.writeMotion(dir + "out.zvm"));
    EXPECT_EQ(withoutStamp(zv_app_test::readFile(dir + "out.zvm")),
              "ZVM_HEADER_0.31\r\nTargetMQO=\r\n[ENUM OBJECT NAME BEGIN]\r\n[ENUM OBJECT NAME END]\r\n"
              "[PARENT OBJECT KEYFRAME DATA BEGIN]\r\n[PARENT OBJECT KEYFRAME DATA END]\r\n"
              "[CHILD OBJECT KEYFRAME DATA BEGIN]\r\n[CHILD OBJECT KEYFRAME DATA END]\r\n");
}

} // namespace
