// The setup file (.zvc): the parent table of a character's objects and the world position of
// every joint. Read into temporaries and applied only when the whole file is good.

#include <fstream>

#include "character_slot.h"
#include "slot_file_texts.h"
#include "text_format.h"
#include "zv_model.h"
#include "zv_platform_time.h"

namespace {

const char* const kSetupMagic = "ZVC_HEADER_0.2";

} // namespace

FileResult CharacterSlot::writeSetup(const std::string& fileName)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out || !writeSetup(out) || !closeWrittenFile(out))
        return FileStatus::CannotWrite;
    return FileStatus::Done;
}

FileResult CharacterSlot::writeSetup(std::ostream& out)
{
    LineWriter w(out);
    w.line(kSetupMagic);
    w.line(std::to_string(zv_TimeMs()));
    w.line("TargetMQO=" + targetMQO);
    w.line("[ENUM OBJECT NAME BEGIN]");
    for (int i = 0; i < objectCount; ++i)
        w.line(objectNames[static_cast<size_t>(i)]);
    w.line("[ENUM OBJECT NAME END]");
    w.line("[ENUM PARENT TABLE BEGIN]");
    for (const auto& [child, parent] : parentTable)
        w.line(formatInt(child) + "," + formatInt(parent));
    w.line("[ENUM PARENT TABLE END]");
    w.line("[ENUM JOINT POSITION BEGIN]");
    for (int i = 0; i < objectCount; ++i) {
        const zv_HVector p = jointModels[static_cast<size_t>(i)]->getWorldPosition();
        w.line(formatDouble(p.x) + "," + formatDouble(p.y) + "," + formatDouble(p.z));
    }
    w.line("[ENUM JOINT POSITION END]");
    return w.finish() ? FileStatus::Done : FileStatus::CannotWrite;
}

void CharacterSlot::resetPlacements()
{
    // Joints that an earlier setup left out of its table are not restored by unlinking, and
    // keep the pose and scale playback gave them; bodies keep their links. Take everything
    // back to what the loader made: joints unlinked at the origin, bodies unlinked in the
    // model file's placement and shown.
    for (int i = 0; i < objectCount; ++i) {
        zv_Model* joint = jointModels[static_cast<size_t>(i)];
        zv_Model* body = bodyModels[static_cast<size_t>(i)];
        body->removeParent(false);
        body->glAngle(0.0, 0.0, 0.0);
        body->glMoveTo(0.0, 0.0, 0.0);
        joint->removeParent(false);
        joint->glAngle(0.0, 0.0, 0.0);
        joint->glMoveTo(0.0, 0.0, 0.0);
        joint->setScale(1.0, 1.0, 1.0);
        if (i > 0 && !bodyShown[static_cast<size_t>(i)]) {
            showBody(i);
            bodyShown[static_cast<size_t>(i)] = true;
        }
    }
    restPositions.clear();
    linked = false;
}

FileResult CharacterSlot::readSetup(const std::string& fileName, bool link)
{
    std::ifstream in;
    if (!openForReading(in, fileName))
        return FileStatus::CannotOpen;
    return readSetup(in, link);
}

FileResult CharacterSlot::readSetup(std::istream& in, bool link)
{
    // Without a model there are no joints to place.
    if (objectCount == 0)
        return FileStatus::NoModel;
    LineReader r(in);
    std::string line;
    if (!r.next(line))
        return FileStatus::Truncated;
    if (line.find(kSetupMagic) == std::string::npos)
        return FileStatus::WrongKind;
    if (!r.skipTo("[ENUM PARENT TABLE BEGIN]"))
        return FileStatus::Truncated;

    // Objects the file gives no parent keep the loader's: <base>.
    std::map<int, int> table;
    for (int i = 1; i < objectCount; ++i)
        table[i] = 0;
    for (;;) {
        if (!r.next(line))
            return FileStatus::Truncated;
        if (line.find("[ENUM PARENT TABLE END]") != std::string::npos)
            break;
        const std::vector<std::string> fields = splitText(line, ",");
        if (fields.size() < 2)
            return FileStatus::BadData;
        const int child = parseFieldInt(fields[0]);
        const int parent = parseFieldInt(fields[1]);
        if (child < 0 || child >= objectCount || parent < 0 || parent >= objectCount)
            return FileStatus::WrongModel;
        table[child] = parent;
    }
    // A table whose chains do not all end (a cycle, an object its own parent) or that gives
    // the root a parent cannot be built.
    if (!isParentTableSound(table, objectCount))
        return FileStatus::BadData;

    if (!r.skipTo("[ENUM JOINT POSITION BEGIN]"))
        return FileStatus::Truncated;
    std::vector<zv_Vector> positions;
    while (static_cast<int>(positions.size()) < objectCount) {
        if (!r.next(line))
            return FileStatus::Truncated;
        if (line.find("[ENUM JOINT POSITION END]") != std::string::npos)
            break;
        const std::vector<std::string> fields = splitText(line, ",");
        if (fields.size() < 3)
            return FileStatus::BadData;
        zv_Vector p;
        if (!parseFiniteField(fields[0], p.x) || !parseFiniteField(fields[1], p.y) ||
            !parseFiniteField(fields[2], p.z))
            return FileStatus::BadData;
        positions.push_back(p);
    }

    // Posed with the slot's motion, the joints must stay within the far limit.
    if (!canHoldSetup(table, positions))
        return FileStatus::OutOfRange;
    Placements kept;
    if (link)
        kept = keepPlacements();
    parentTable.swap(table);
    resetPlacements();
    for (size_t i = 0; i < positions.size(); ++i)
        jointModels[i]->glMoveTo(positions[i]);
    // A link refused (beyond the far limit, or a place it cannot keep) refuses the setup.
    if (link && !linkHierarchy()) {
        restorePlacements(kept);
        return FileStatus::OutOfRange;
    }
    return FileStatus::Done;
}

CharacterSlot::Placements CharacterSlot::keepPlacements() const
{
    auto placementOf = [](const zv_Model* m) {
        return Placement{m->getParent(), m->getAngle(), m->getPosition(),
                         zv_Vector(m->getScale(0), m->getScale(1), m->getScale(2))};
    };
    Placements kept;
    kept.parentTable = parentTable;
    kept.restPositions = restPositions;
    kept.linked = linked;
    kept.bodyShown = bodyShown;
    for (int i = 0; i < objectCount; ++i) {
        kept.joints.push_back(placementOf(jointModels[static_cast<size_t>(i)]));
        kept.bodies.push_back(placementOf(bodyModels[static_cast<size_t>(i)]));
    }
    return kept;
}

void CharacterSlot::restorePlacements(const Placements& kept)
{
    parentTable = kept.parentTable;
    restPositions = kept.restPositions;
    linked = kept.linked;
    std::vector<zv_Model*> models;
    std::vector<const Placement*> places;
    for (int i = 0; i < objectCount; ++i) {
        const size_t at = static_cast<size_t>(i);
        models.push_back(jointModels[at]);
        places.push_back(&kept.joints[at]);
        models.push_back(bodyModels[at]);
        places.push_back(&kept.bodies[at]);
    }
    // Every link taken down first: hung again in any order, no link can close a cycle.
    for (zv_Model* m : models)
        m->removeParent(false);
    for (size_t k = 0; k < models.size(); ++k) {
        zv_Model* m = models[k];
        const Placement& p = *places[k];
        if (p.parent)
            m->setParent(p.parent, false);
        m->glAngle(p.angle);
        m->glMoveTo(p.position);
        m->setScale(p.scale.x, p.scale.y, p.scale.z);
    }
    for (int i = 1; i < objectCount; ++i) {
        const size_t at = static_cast<size_t>(i);
        if (bodyShown[at] == kept.bodyShown[at])
            continue;
        if (kept.bodyShown[at])
            showBody(i);
        else
            bodyModels[at]->setDrawMode(0);
        bodyShown[at] = kept.bodyShown[at];
    }
}
