// The operator history of a solid: undo and redo of single commands and of
// user steps closed by marks.

#include "zv_operation.h"

// Replays the solid's operator history. Each recorded command keeps its values as offsets into the
// history's int, bool and vector pools. undoCommand runs the inverse operator and redoCommand runs
// the same operator under the recorded IDs, so revived elements take back their old records.
// undoOperation and redoOperation walk back or forth as far as the next mark, with the history
// switch held off so that replay adds no commands. Turning the switch off empties the history, so
// a later undo finds nothing.
void zv_Operation::setHistoryMode(bool on)
{
    if (!on)
        history.Clear();
    historyMode = on;
}

void zv_Operation::setHistoryMark()
{
    history.SetMark(true);
}

void zv_Operation::printHistorySize() const
{
    history.PrintSize();
}

namespace {

// The values of one recorded command.
struct CommandValues
{
    const zv_History& history;
    const zv_HistoryCommand& com;

    // Reads the k-th value of this command, counted from the command's first entry in that pool,
    // so the same k gives the same recorded value in undo and redo.
    int i(int k) const { return history.GetInt(com.GetIntIndex() + k); }
    bool b(int k) const { return history.GetBool(com.GetBoolIndex() + k); }
    zv_Vector v(int k) const { return history.GetVec(com.GetVecIndex() + k); }
};

zv_Half* nextOf(zv_Half* h)
{
    return h ? h->getNextHalf() : nullptr;
}

zv_Vertex* startOf(zv_Half* h)
{
    return h ? h->getVertex() : nullptr;
}

} // namespace

void zv_Operation::undoCommand(const zv_HistoryCommand& com)
{
    const CommandValues c{history, com};
    // Each lambda turns the k-th recorded int into the element record of that ID, so replay works
    // on IDs, not on pointers kept from the first run.
    auto V = [&](int k) { return getVData(c.i(k)); };
    auto H = [&](int k) { return getHData(c.i(k)); };
    auto E = [&](int k) { return getEData(c.i(k)); };
    auto L = [&](int k) { return getLData(c.i(k)); };
    // A recorded -1 stands for a half that was not given, and it is passed on as null.
    auto Hopt = [&](int k) { return c.i(k) == -1 ? nullptr : H(k); };
    switch (com.GetCom()) {
    case zv_OC_MakeVertex:
        DeleteVertex(V(0));
        break;
    case zv_OC_DeleteVertex:
        makeVertex(c.v(0), c.i(0));
        break;
    case zv_OC_MoveVertex:
        // The move stores the old position first and the new one second, so undo goes back to v(0)
        // and redo goes on to v(1).
        moveVertex(V(0), c.v(0));
        break;
    case zv_OC_MakeEdge1:
        DeleteEdge1(E(2));
        break;
    case zv_OC_MakeEdge2:
        DeleteEdge2(H(3));
        break;
    case zv_OC_MakeEdge3:
        DeleteEdge3(E(2));
        break;
    case zv_OC_DeleteEdge1:
        MakeEdge1(V(0), V(1), c.i(2), c.i(3), c.i(4));
        break;
    case zv_OC_DeleteEdge2:
        // H(1) ends at the connected vertex, so the start of its next half is that vertex, and the
        // edge re-enters the ring between the two halves.
        MakeEdge2(startOf(nextOf(H(1))), V(0), H(1), nextOf(H(1)), c.b(0), c.b(1), c.i(2), c.i(3), c.i(4));
        break;
    case zv_OC_DeleteEdge3:
        MakeEdge3(startOf(nextOf(H(0))), startOf(nextOf(H(1))), H(0), nextOf(H(0)), H(1), nextOf(H(1)),
                  c.b(0), c.b(1), c.i(2), c.i(3), c.i(4));
        break;
    case zv_OC_MakeLoop:
        deleteLoop(L(0));
        break;
    case zv_OC_DeleteLoop:
        makeLoop(H(1), c.i(0));
        break;
    case zv_OC_SeparateLoop:
        uniteLoop(E(2), H(8));
        break;
    case zv_OC_UniteLoop:
        separateLoop(H(0), H(1), Hopt(6), Hopt(7), c.b(0), c.b(1), c.i(2), c.i(3), c.i(4), c.i(5));
        break;
    case zv_OC_SeparateEdge:
        uniteEdge(V(1));
        break;
    case zv_OC_UniteEdge: {
        const zv_Vector p = c.v(0);
        // The position is copied into a local so that the pointer handed to separateEdge stays
        // valid for the call.
        separateEdge(E(0), c.b(0), c.b(1), c.b(2), c.b(3), &p, c.i(1), c.i(2), c.i(3), c.i(4));
        break;
    }
    case zv_OC_ReverseLoops:
        reverseLoops();
        break;
    default:
        break;
    }
}

void zv_Operation::redoCommand(const zv_HistoryCommand& com)
{
    const CommandValues c{history, com};
    auto V = [&](int k) { return getVData(c.i(k)); };
    auto H = [&](int k) { return getHData(c.i(k)); };
    auto E = [&](int k) { return getEData(c.i(k)); };
    auto L = [&](int k) { return getLData(c.i(k)); };
    auto Hopt = [&](int k) { return c.i(k) == -1 ? nullptr : H(k); };
    switch (com.GetCom()) {
    case zv_OC_MakeVertex:
        makeVertex(c.v(0), c.i(0));
        break;
    case zv_OC_DeleteVertex:
        DeleteVertex(V(0));
        break;
    case zv_OC_MoveVertex:
        moveVertex(V(0), c.v(1));
        break;
    case zv_OC_MakeEdge1:
        MakeEdge1(V(0), V(1), c.i(2), c.i(3), c.i(4));
        break;
    case zv_OC_MakeEdge2:
        MakeEdge2(startOf(nextOf(H(1))), V(0), H(1), nextOf(H(1)), c.b(0), c.b(1), c.i(2), c.i(3), c.i(4));
        break;
    case zv_OC_MakeEdge3:
        MakeEdge3(startOf(nextOf(H(0))), startOf(nextOf(H(1))), H(0), nextOf(H(0)), H(1), nextOf(H(1)),
                  c.b(0), c.b(1), c.i(2), c.i(3), c.i(4));
        break;
    case zv_OC_DeleteEdge1:
        DeleteEdge1(E(2));
        break;
    case zv_OC_DeleteEdge2:
        DeleteEdge2(H(3));
        break;
    case zv_OC_DeleteEdge3:
        DeleteEdge3(E(2));
        break;
    case zv_OC_MakeLoop:
        makeLoop(H(1), c.i(0));
        break;
    case zv_OC_DeleteLoop:
        deleteLoop(L(0));
        break;
    case zv_OC_SeparateLoop:
        separateLoop(H(0), H(1), Hopt(6), Hopt(7), c.b(0), c.b(1), c.i(2), c.i(3), c.i(4), c.i(5));
        break;
    case zv_OC_UniteLoop:
        uniteLoop(E(2), H(8));
        break;
    case zv_OC_SeparateEdge: {
        const zv_Vector p = c.v(0);
        separateEdge(E(0), c.b(0), c.b(1), c.b(2), c.b(3), &p, c.i(1), c.i(2), c.i(3), c.i(4));
        break;
    }
    case zv_OC_UniteEdge:
        uniteEdge(V(1));
        break;
    case zv_OC_ReverseLoops:
        reverseLoops();
        break;
    default:
        break;
    }
}

bool zv_Operation::undoOperation()
{
    // Index -1 means every command is already undone.
    if (history.GetComIndex() == -1)
        return false;
    const bool mode = historyMode;
    // The switch is held off so that the operators run by replay record nothing, and it is
    // restored afterwards.
    historyMode = false;
    zv_HistoryCommand com = history.GetCom();
    for (;;) {
        // The current command is undone even when it carries a mark, since that mark closes the
        // step being undone. The loop then stops before the next earlier marked command, which
        // ends the step before this one.
        undoCommand(com);
        history.Undo();
        if (history.GetComIndex() == -1)
            break;
        com = history.GetCom();
        if (com.GetMarkStatus())
            break;
    }
    historyMode = mode;
    return true;
}

bool zv_Operation::redoOperation()
{
    // Redo steps to the next command, and a false result means there is none to redo.
    if (!history.Redo())
        return false;
    const bool mode = historyMode;
    historyMode = false;
    for (;;) {
        zv_HistoryCommand com = history.GetCom();
        redoCommand(com);
        // A marked command ends a user step, so redo stops after replaying it, or when no later
        // command exists.
        if (com.GetMarkStatus() || !history.Redo())
            break;
    }
    historyMode = mode;
    return true;
}
