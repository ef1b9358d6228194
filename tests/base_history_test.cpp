/*
 * Checks zv_History as a command log. Open starts a command, the Push calls add its values to one
 * stack per type, and Close ends it, storing in the command where each stack stood when it began.
 * Undo and Redo move the current command index, and undone values stay readable until a new Open
 * drops every later command along with its values. Misuse is reported through the error channel,
 * with a code per method and case, and zv_test::captureReports collects that text for comparison.
 */
#include "zv_history.h"

#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The text the channel writes in mode 5 for one located report.
std::string report(const std::string& method, int code, const std::string& message)
{
    return zv_test::reportText("zv_History", method, code, message);
}

const std::string openError = "Command Open Error.";
const std::string overflowError = "Stack OverFlow Error.";

// One command per type: 10 + k with int 100 + k and double k / 2.
void pushCommands(zv_History& h, int count)
{
    // A failed ASSERT leaves only this helper, and the calling test goes on. After three commands
    // the int stack holds 100 to 102 and the current index is 2.
    for (int k = 0; k < count; ++k) {
        ASSERT_TRUE(h.Open(10 + k));
        h.PushInt(100 + k);
        h.PushDouble(k / 2.0);
        ASSERT_TRUE(h.Close());
    }
}

} // namespace

TEST(History, OpenPushCloseAndReadBack)
{
    zv_History h;
    // An empty history has current index -1 and nothing to close.
    EXPECT_EQ(h.GetComIndex(), -1);
    EXPECT_FALSE(h.Close());

    EXPECT_TRUE(h.Open(5));
    EXPECT_FALSE(h.Open(6)); // already open: refused without a report
    h.PushInt(7);
    h.PushVec(zv_Vector(1, 2, 3));
    EXPECT_TRUE(h.Close());
    EXPECT_FALSE(h.Close());

    // The first command is index 0, and its int and vector values start at 0 on their stacks.
    EXPECT_EQ(h.GetComIndex(), 0);
    zv_HistoryCommand c = h.GetCom();
    EXPECT_EQ(c.GetCom(), 5);
    EXPECT_EQ(c.GetIntIndex(), 0);
    EXPECT_EQ(c.GetVecIndex(), 0);
    EXPECT_FALSE(c.GetMarkStatus());
    EXPECT_EQ(h.GetInt(0), 7);
    EXPECT_TRUE(h.GetVec(0) == zv_Vector(1, 2, 3));

    // Every type, with starts that follow the earlier commands' values.
    ASSERT_TRUE(h.Open(8));
    h.PushBool(false);
    h.PushBool(true);
    h.PushInt(-4);
    h.PushVec(zv_Vector(-1, 0.5, 9));
    h.PushDouble(2.25);
    h.PushStr("abc");
    h.PushStr("");
    ASSERT_TRUE(h.Close());
    c = h.GetCom();
    EXPECT_EQ(c.GetCom(), 8);
    // Command 5 pushed one int and one vector, so command 8's ints and vectors start at 1 on their
    // stacks. Its bools, doubles and strings start at 0.
    EXPECT_EQ(c.GetBoolIndex(), 0);
    EXPECT_EQ(c.GetIntIndex(), 1);
    EXPECT_EQ(c.GetVecIndex(), 1);
    EXPECT_EQ(c.GetDoubleIndex(), 0);
    EXPECT_EQ(c.GetStrIndex(), 0);
    EXPECT_FALSE(h.GetBool(c.GetBoolIndex()));
    EXPECT_TRUE(h.GetBool(c.GetBoolIndex() + 1));
    EXPECT_EQ(h.GetInt(c.GetIntIndex()), -4);
    EXPECT_TRUE(h.GetVec(c.GetVecIndex()) == zv_Vector(-1, 0.5, 9));
    EXPECT_EQ(h.GetDouble(c.GetDoubleIndex()), 2.25);
    // GetStr takes absolute stack indices: 0 and 1 are this command's two strings, the empty one
    // included.
    EXPECT_EQ(h.GetStr(0), "abc");
    EXPECT_EQ(h.GetStr(1), "");
    EXPECT_EQ(h.GetCom(0).GetCom(), 5);

    // Copies of a command are independent values.
    zv_HistoryCommand d(c);
    d.SetCom(99);
    d.SetMark(true);
    EXPECT_EQ(h.GetCom().GetCom(), 8);
    EXPECT_FALSE(h.GetCom().GetMarkStatus());
    c = d;
    EXPECT_EQ(c.GetCom(), 99);
    EXPECT_TRUE(c.GetMarkStatus());

    // Clear empties everything: the index is -1 again, nothing is open, and PrintSize reports zero
    // for the four stacks it lists.
    h.Clear();
    EXPECT_EQ(h.GetComIndex(), -1);
    EXPECT_FALSE(h.Close());
    std::string out = zv_test::captureReports([&] { h.PrintSize(); });
    EXPECT_EQ(out, "ComSize = 0\nboolSize = 0\nintSize = 0\nvecSize = 0\n");
}

TEST(History, MisuseIsReportedWithItsCode)
{
    struct Case
    {
        const char* what;
        bool openFirst;
        std::function<void(zv_History&)> call;
        std::string expected;
    };
    // A closed history holding one command with one value of each type.
    const Case cases[] = {
        {"PushBool closed", false, [](zv_History& h) { h.PushBool(true); }, report("PushBool", 1, openError)},
        {"PushInt closed", false, [](zv_History& h) { h.PushInt(1); }, report("PushInt", 1, openError)},
        {"PushVec closed", false, [](zv_History& h) { h.PushVec(zv_Vector()); },
         report("PushVec", 1, openError)},
        {"PushDouble closed", false, [](zv_History& h) { h.PushDouble(1); },
         report("PushDouble", 1, openError)},
        {"PushStr closed", false, [](zv_History& h) { h.PushStr("s"); }, report("PushStr", 1, openError)},
        {"GetComIndex open", true, [](zv_History& h) { EXPECT_EQ(h.GetComIndex(), -1); },
         report("GetComIndex", 1, openError)},
        {"GetCom open", true, [](zv_History& h) { EXPECT_EQ(h.GetCom().GetCom(), -1); },
         report("GetCom", 1, openError)},
        {"GetCom(n) open", true, [](zv_History& h) { EXPECT_EQ(h.GetCom(0).GetCom(), -1); },
         report("GetCom", 3, openError)},
        {"GetCom(-1)", false, [](zv_History& h) { EXPECT_EQ(h.GetCom(-1).GetCom(), -1); },
         report("GetCom", 4, overflowError)},
        {"GetCom(1)", false, [](zv_History& h) { EXPECT_EQ(h.GetCom(1).GetCom(), -1); },
         report("GetCom", 4, overflowError)},
        {"GetBool open", true, [](zv_History& h) { EXPECT_TRUE(h.GetBool(0)); },
         report("GetBool", 1, openError)},
        {"GetBool(99)", false, [](zv_History& h) { EXPECT_TRUE(h.GetBool(99)); },
         report("GetBool", 2, overflowError)},
        {"GetInt open", true, [](zv_History& h) { EXPECT_EQ(h.GetInt(0), -1); },
         report("GetInt", 1, openError)},
        {"GetInt(-1)", false, [](zv_History& h) { EXPECT_EQ(h.GetInt(-1), -1); },
         report("GetInt", 2, overflowError)},
        {"GetVec open", true, [](zv_History& h) { EXPECT_TRUE(h.GetVec(0).isZero()); },
         report("GetVec", 1, openError)},
        {"GetVec(1)", false, [](zv_History& h) { EXPECT_TRUE(h.GetVec(1).isZero()); },
         report("GetVec", 2, overflowError)},
        {"GetDouble open", true, [](zv_History& h) { EXPECT_EQ(h.GetDouble(0), 0); },
         report("GetDouble", 1, openError)},
        {"GetDouble(1)", false, [](zv_History& h) { EXPECT_EQ(h.GetDouble(1), 0); },
         report("GetDouble", 2, overflowError)},
        {"GetStr open", true, [](zv_History& h) { EXPECT_EQ(h.GetStr(0), ""); },
         report("GetStr", 1, openError)},
        {"GetStr(1)", false, [](zv_History& h) { EXPECT_EQ(h.GetStr(1), ""); },
         report("GetStr", 2, overflowError)},
        {"SetMark open", true, [](zv_History& h) { h.SetMark(true); }, report("SetMark", 1, openError)},
        {"GetMarkStatus open", true, [](zv_History& h) { EXPECT_FALSE(h.GetMarkStatus()); },
         report("GetMarkStatus", 1, openError)},
        {"Undo open", true, [](zv_History& h) { EXPECT_FALSE(h.Undo()); }, report("Undo", 1, openError)},
        {"Redo open", true, [](zv_History& h) { EXPECT_FALSE(h.Redo()); }, report("Redo", 1, openError)},
        {"Undo(n) open", true, [](zv_History& h) { EXPECT_FALSE(h.Undo(1)); }, report("Undo", 2, openError)},
        {"Redo(n) open", true, [](zv_History& h) { EXPECT_FALSE(h.Redo(1)); }, report("Redo", 2, openError)},
    };
    // A fresh history for each case. With openFirst, command 4 is left open so the call runs
    // against an open history.
    for (const Case& t : cases) {
        zv_History h;
        h.Open(3);
        h.PushBool(false);
        h.PushInt(42);
        h.PushVec(zv_Vector(4, 5, 6));
        h.PushDouble(1.5);
        h.PushStr("x");
        h.Close();
        if (t.openFirst)
            h.Open(4);
        // Codes in the table: 1 for a call made in the wrong open state, 2 for a value index out
        // of range and for Undo(n)/Redo(n) while open, 3 for GetCom(n) while open, and 4 for
        // GetCom(n) out of range. The failing getters return -1, true, a zero vector, 0 or an
        // empty string.
        std::string out = zv_test::captureReports([&] { t.call(h); });
        EXPECT_EQ(out, t.expected) << t.what;

        // Nothing changed: the stacks hold what they held, and the open
        // command (if any) is still current once closed.
        if (t.openFirst) {
            EXPECT_TRUE(h.Close()) << t.what;
            EXPECT_EQ(h.GetComIndex(), 1) << t.what;
            EXPECT_FALSE(h.GetCom().GetMarkStatus()) << t.what;
        } else {
            EXPECT_EQ(h.GetComIndex(), 0) << t.what;
        }
        EXPECT_FALSE(h.GetBool(0)) << t.what;
        EXPECT_EQ(h.GetInt(0), 42) << t.what;
        EXPECT_EQ(h.GetDouble(0), 1.5) << t.what;
        EXPECT_EQ(h.GetStr(0), "x") << t.what;
        // ComSize counts the command left open too: 2 with openFirst, 1 without.
        out = zv_test::captureReports([&] { h.PrintSize(); });
        EXPECT_EQ(out, "ComSize = " + std::to_string(t.openFirst ? 2 : 1) +
                           "\nboolSize = 1\nintSize = 1\nvecSize = 1\n")
            << t.what;
    }

    // An empty history has no current command.
    zv_History empty;
    // On an empty history only the two GetCom() calls report. The mark calls stay silent, Undo()
    // and Redo() return false, and Undo(3) and Redo(3) return true with the index left at -1.
    std::string out = zv_test::captureReports([&] {
        EXPECT_EQ(empty.GetCom().GetCom(), -1);
        EXPECT_EQ(empty.GetCom().GetIntIndex(), 0);
        EXPECT_FALSE(empty.GetMarkStatus());
        empty.SetMark(true);
        EXPECT_FALSE(empty.Undo());
        EXPECT_FALSE(empty.Redo());
        EXPECT_TRUE(empty.Undo(3));
        EXPECT_TRUE(empty.Redo(3));
        EXPECT_EQ(empty.GetComIndex(), -1);
    });
    EXPECT_EQ(out, report("GetCom", 2, "Stack Empty Error.") + report("GetCom", 2, "Stack Empty Error."));
}

TEST(History, UndoAndRedoOneAndManySteps)
{
    zv_History h;
    pushCommands(h, 3);
    EXPECT_EQ(h.GetComIndex(), 2);
    EXPECT_FALSE(h.Redo());

    EXPECT_TRUE(h.Undo());
    EXPECT_EQ(h.GetComIndex(), 1);
    EXPECT_EQ(h.GetCom().GetCom(), 11);
    // Values of undone commands stay readable by absolute index.
    EXPECT_EQ(h.GetInt(2), 102);
    // GetCom(n) refuses an index beyond the current one, 1 after one Undo, and returns command -1.
    EXPECT_EQ(h.GetCom(2).GetCom(), -1); // beyond the current index
    EXPECT_TRUE(h.Redo());
    EXPECT_EQ(h.GetCom().GetCom(), 12);
    EXPECT_EQ(h.GetCom().GetIntIndex(), 2);

    // A count larger than the distance to an end stops at that end: Undo(10) reaches -1 and
    // Redo(10) reaches 2. Undo(0) moves nothing and returns true.
    EXPECT_TRUE(h.Undo(10));
    EXPECT_EQ(h.GetComIndex(), -1);
    EXPECT_FALSE(h.Undo());
    EXPECT_TRUE(h.Redo(10));
    EXPECT_EQ(h.GetComIndex(), 2);
    EXPECT_TRUE(h.Undo(2));
    EXPECT_EQ(h.GetComIndex(), 0);
    EXPECT_TRUE(h.Redo(1));
    EXPECT_EQ(h.GetComIndex(), 1);
    EXPECT_TRUE(h.Undo(0));
    EXPECT_EQ(h.GetComIndex(), 1);

    // Negative counts step the other way and still stop at the ends.
    struct Step
    {
        bool undo;
        int n;
        int expected;
    };
    // Traced from index 1: Undo(-1) goes to 2, Undo(-5) stops at 2, Redo(-2) goes to 0, and
    // Redo(-9) stops at -1. The int minimum, written as -2147483647 - 1 because 2147483648 is not
    // an int, has no int negation, yet Undo and Redo with it must still end at 2 and -1. The int
    // maximum must do the same the other way.
    const Step steps[] = {
        {true, -1, 2},
        {true, -5, 2},
        {false, -2, 0},
        {false, -9, -1},
        {true, -2147483647 - 1, 2},
        {false, -2147483647 - 1, -1},
        {false, 2147483647, 2},
        {true, 2147483647, -1},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(s.undo ? h.Undo(s.n) : h.Redo(s.n));
        EXPECT_EQ(h.GetComIndex(), s.expected) << (s.undo ? "Undo " : "Redo ") << s.n;
    }
}

TEST(History, NewCommandCutsTheRedoTail)
{
    zv_History h;
    h.Open(1);
    h.PushInt(1);
    h.PushStr("one");
    h.Close();
    h.Open(2);
    h.PushInt(2);
    h.PushInt(3);
    h.PushBool(true);
    h.PushVec(zv_Vector(1, 1, 1));
    h.PushDouble(0.5);
    h.PushStr("two");
    h.Close();
    h.SetMark(true);
    EXPECT_TRUE(h.GetMarkStatus());

    EXPECT_TRUE(h.Undo());
    // Opening after an Undo drops command 2 and its values. The int stack goes back to one value
    // before 4 is pushed, so the new command's ints and strings start at 1, and its bools, vectors
    // and doubles start at 0.
    EXPECT_TRUE(h.Open(9));
    h.PushInt(4);
    h.Close();
    EXPECT_EQ(h.GetComIndex(), 1);
    zv_HistoryCommand c = h.GetCom();
    EXPECT_EQ(c.GetCom(), 9);
    EXPECT_FALSE(c.GetMarkStatus());
    EXPECT_EQ(c.GetIntIndex(), 1);
    EXPECT_EQ(c.GetStrIndex(), 1);
    EXPECT_EQ(c.GetBoolIndex(), 0);
    EXPECT_EQ(c.GetVecIndex(), 0);
    EXPECT_EQ(c.GetDoubleIndex(), 0);
    EXPECT_EQ(h.GetInt(1), 4);
    EXPECT_FALSE(h.Redo());

    // The dropped values are gone from every stack.
    std::string out = zv_test::captureReports([&] {
        // Each failing getter reports code 2 and returns -1, an empty string or true.
        EXPECT_EQ(h.GetInt(2), -1);
        EXPECT_EQ(h.GetStr(1), "");
        EXPECT_TRUE(h.GetBool(0));
        h.PrintSize();
    });
    EXPECT_EQ(out, report("GetInt", 2, overflowError) + report("GetStr", 2, overflowError) +
                       report("GetBool", 2, overflowError) +
                       "ComSize = 2\nboolSize = 0\nintSize = 2\nvecSize = 0\n");

    // Undoing everything and opening again starts from empty stacks.
    h.Undo(5);
    // With the index at -1, a new Open drops every command, so all stacks start again from empty.
    h.Open(7);
    h.Close();
    c = h.GetCom();
    EXPECT_EQ(h.GetComIndex(), 0);
    EXPECT_EQ(c.GetIntIndex(), 0);
    EXPECT_EQ(c.GetStrIndex(), 0);
    out = zv_test::captureReports([&] { h.PrintSize(); });
    EXPECT_EQ(out, "ComSize = 1\nboolSize = 0\nintSize = 0\nvecSize = 0\n");
}

TEST(History, MarksBelongToTheCurrentCommand)
{
    zv_History h;
    pushCommands(h, 3);
    // SetMark acts on the current command. Command 2 is marked; after one Undo, command 1 shows
    // its own unmarked state and is then marked; after another Undo, command 0 is set false.
    h.SetMark(true);
    h.Undo();
    EXPECT_FALSE(h.GetMarkStatus());
    h.SetMark(true);
    h.Undo();
    h.SetMark(false);
    EXPECT_FALSE(h.GetCom(0).GetMarkStatus());
    // Redo(5) stops at 2, and the marks set before the undos are still in place.
    h.Redo(5);
    EXPECT_TRUE(h.GetMarkStatus());
    EXPECT_TRUE(h.GetCom(1).GetMarkStatus());
    EXPECT_FALSE(h.GetCom(0).GetMarkStatus());
    // Undo to the previous marked command, as the solid's operators do.
    h.Undo();
    // From index 2, one Undo reaches the marked command 1 and the loop stops there. Without any
    // mark it would stop at -1.
    while (h.GetComIndex() >= 0 && !h.GetMarkStatus())
        h.Undo();
    EXPECT_EQ(h.GetComIndex(), 1);
}

TEST(History, PrintDumpsTheDoneCommands)
{
    zv_History h;
    std::string out = zv_test::captureReports([&] { h.Print(); });
    EXPECT_EQ(out, "");

    h.Open(5);
    h.PushBool(true);
    h.PushBool(false);
    h.PushInt(7);
    h.PushInt(-2);
    h.PushVec(zv_Vector(1, 2.5, -3));
    h.PushVec(zv_Vector(0, 0, 1e-7));
    h.PushDouble(0.5);
    h.PushStr("a b");
    h.PushStr("c");
    h.Close();
    h.Open(6);
    h.Close();
    h.Open(8);
    h.PushInt(1);
    h.Close();
    // Print lists only commands 0 to the current index, so the undone command 8 is left out. Bools
    // print as t and f, doubles with six decimals, and values are separated by ", ".
    h.Undo();
    out = zv_test::captureReports([&] { h.Print(); });
    EXPECT_EQ(out, "Com[0] (5) = \n"
                   "\tBool = (t, f)\n"
                   "\tInt = (7, -2)\n"
                   "\tVec = ((1, 2.5, -3), (0, 0, 1e-07));\n"
                   "\tdouble = (0.500000);\n"
                   "\tString = (a b, c);\n"
                   "Com[1] (6) = \n"
                   "\tBool = ()\n"
                   "\tInt = ()\n"
                   "\tVec = ();\n"
                   "\tdouble = ();\n"
                   "\tString = ();\n");

    // After Undo(2) the index is -1, so nothing is printed although the values are still stored.
    h.Undo(2);
    out = zv_test::captureReports([&] { h.Print(); });
    EXPECT_EQ(out, "");
}
