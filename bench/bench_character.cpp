// Loading a character into a slot: the document is read and indexed once, every object is
// read from it. The runs, at growing face counts:
//   LoadCharacter      CharacterSlot::loadMQO of a generated 30-object character
//   ReadOneObject      one index-face-set read of a file holding the same faces as one object
//   ReadFilePerObject  the 30 objects read from the file one by one (the file parsed 30 times)
//   FirstPassTextures  the loader's first pass over a material chunk whose every line names
//                      a texture of its own (the argument is the number of materials)
//   LoadManyObjects    CharacterSlot::loadMQO of a character of many one-quad objects beside
//                      many materials (arguments: objects, materials); the time per object and
//                      material (items) stays flat when the load grows with objects + materials
//   LinkChain          linkHierarchy and unlinkHierarchy of such a character whose objects hang
//                      in one chain, each joint posed turned and scaled: the link plans every
//                      place, checks it against the matrices the models compose and judges the
//                      far limit before it hangs the joints
//   LinkChainBare      the baseline, in the same process on the same character: the same joints
//                      and bodies hung on their parents and placed with no plan and no check,
//                      and taken down again; the time per object (items) of both stays flat
// The character's quads carry material and UV items, lines end in CR LF. The files are written
// to a folder of the system's temporary folder, removed at the end.

#include "character_slot.h"
#include "zv_bench_main.h"
#include "zv_index_face_set.h"
#include "zv_material.h"
#include "zv_model.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

const int kObjects = 30;

zv_BenchTempDir& tempDir()
{
    static zv_BenchTempDir dir("character");
    return dir;
}

// A document of `objects` objects sharing `faces` quads between them.
std::string makeDocument(int objects, int faces)
{
    std::string text =
        "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n"
        "Material 1 {\r\n\t\"skin\" shader(3) col(1.000 0.800 0.700 1.000) dif(0.800) amb(0.600) "
        "emi(0.000) spc(0.000) power(5.00)\r\n}\r\n";
    const int perObject = faces / objects;
    int side = 1;
    while ((side - 1) * (side - 1) < perObject)
        ++side;
    char line[256];
    for (int o = 0; o < objects; ++o) {
        text += "Object \"part" + std::to_string(o) + "\" {\r\n\tvertex " + std::to_string(side * side) +
                " {\r\n";
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                std::snprintf(line, sizeof line, "\t\t%.4f %.4f %.4f\r\n", x * 1.5 + o * 100.0, y * 1.5,
                              (x * y) % 7 * 0.25);
                text += line;
            }
        }
        text += "\t}\r\n\tface " + std::to_string(perObject) + " {\r\n";
        int written = 0;
        for (int y = 0; y + 1 < side && written < perObject; ++y) {
            for (int x = 0; x + 1 < side && written < perObject; ++x, ++written) {
                const int a = y * side + x;
                const double u = double(x) / side, v = double(y) / side, d = 1.0 / side;
                std::snprintf(line, sizeof line,
                              "\t\t4 V(%d %d %d %d) M(0) UV(%.5f %.5f %.5f %.5f %.5f %.5f %.5f %.5f)\r\n", a,
                              a + 1, a + side + 1, a + side, u, v, u + d, v, u + d, v + d, u, v + d);
                text += line;
            }
        }
        text += "\t}\r\n}\r\n";
    }
    return text + "Eof\r\n";
}

// The generated files, written once per size.
const std::string& documentFile(int objects, int faces)
{
    static std::map<std::pair<int, int>, std::string> files;
    std::string& name = files[{objects, faces}];
    if (name.empty()) {
        name = tempDir().path("character_" + std::to_string(objects) + "_" + std::to_string(faces) + ".mqo");
        const std::string text = makeDocument(objects, faces);
        FILE* f = std::fopen(name.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return name;
}

void LoadCharacter(benchmark::State& state)
{
    zv_InitMaterials();
    const std::string& file = documentFile(kObjects, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CharacterSlot slot;
        if (!slot.loadMQO(file))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(slot.getObjectCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ReadOneObject(benchmark::State& state)
{
    const std::string& file = documentFile(1, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        zv_IndexFaceSet set;
        if (!set.readMQOFile(file, "part0", true, true, false))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(set.getFaceSize());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ReadFilePerObject(benchmark::State& state)
{
    const std::string& file = documentFile(kObjects, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (int o = 0; o < kObjects; ++o) {
            zv_IndexFaceSet set;
            if (!set.readMQOFile(file, "part" + std::to_string(o), true, true, false))
                state.SkipWithError("read failed");
            benchmark::DoNotOptimize(set.getFaceSize());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A document of `materials` material lines, each with a texture name of its own, and one
// object.
const std::string& textureDocumentFile(int materials)
{
    static std::map<int, std::string> files;
    std::string& name = files[materials];
    if (name.empty()) {
        name = tempDir().path("textures_" + std::to_string(materials) + ".mqo");
        std::string text = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nMaterial " +
                           std::to_string(materials) + " {\r\n";
        char line[256];
        for (int m = 0; m < materials; ++m) {
            std::snprintf(line, sizeof line,
                          "\t\"m%d\" shader(3) col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600) "
                          "emi(0.000) spc(0.000) power(5.00) tex(\"texture_%07d.png\")\r\n",
                          m, m);
            text += line;
        }
        text += "}\r\nObject \"part\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t0 1 0\r\n\t}\r\n"
                "\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n}\r\nEof\r\n";
        FILE* f = std::fopen(name.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return name;
}

void FirstPassTextures(benchmark::State& state)
{
    const std::string& file = textureDocumentFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CharacterSlot slot;
        if (!slot.readMQOMaterials(file))
            state.SkipWithError("first pass failed");
        benchmark::DoNotOptimize(slot.getTextureFileNames().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A character of `objects` one-quad objects and `materials` materials without textures,
// each object's quad in a material of its own.
const std::string& manyObjectsFile(int objects, int materials)
{
    static std::map<std::pair<int, int>, std::string> files;
    std::string& name = files[{objects, materials}];
    if (name.empty()) {
        name =
            tempDir().path("objects_" + std::to_string(objects) + "_" + std::to_string(materials) + ".mqo");
        std::string text = "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\nMaterial " +
                           std::to_string(materials) + " {\r\n";
        char line[256];
        for (int m = 0; m < materials; ++m) {
            std::snprintf(line, sizeof line,
                          "\t\"m%d\" shader(3) col(%.3f 0.500 0.500 1.000) dif(0.800) amb(0.600) "
                          "emi(0.000) spc(0.000) power(5.00)\r\n",
                          m, (m % 1000) / 1000.0);
            text += line;
        }
        text += "}\r\n";
        for (int o = 0; o < objects; ++o) {
            const double x = o * 2.0;
            std::snprintf(line, sizeof line,
                          "Object \"part%d\" {\r\n\tvertex 4 {\r\n\t\t%.1f 0 0\r\n\t\t%.1f 0 0\r\n"
                          "\t\t%.1f 1 0\r\n\t\t%.1f 1 0\r\n\t}\r\n\tface 1 {\r\n\t\t4 V(0 1 2 3) M(%d)\r\n"
                          "\t}\r\n}\r\n",
                          o, x, x + 1.0, x + 1.0, x, o % materials);
            text += line;
        }
        text += "Eof\r\n";
        FILE* f = std::fopen(name.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    return name;
}

void LoadManyObjects(benchmark::State& state)
{
    zv_InitMaterials();
    const int objects = static_cast<int>(state.range(0));
    const int materials = static_cast<int>(state.range(1));
    const std::string& file = manyObjectsFile(objects, materials);
    for (auto _ : state) {
        CharacterSlot slot;
        if (!slot.loadMQO(file))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(slot.getObjectCount());
    }
    state.SetItemsProcessed(state.iterations() * (objects + materials));
}

// The character of `objects` one-quad objects, every object hung on the one before it, each
// joint a step further out, turned, and grown or shrunk a little.
CharacterSlot& chainCharacter(int objects)
{
    static std::map<int, CharacterSlot*> slots;
    CharacterSlot*& slot = slots[objects];
    if (!slot) {
        zv_InitMaterials();
        slot = new CharacterSlot;
        if (!slot->loadMQO(manyObjectsFile(objects, 1)))
            return *slot;
        std::string setup = "ZVC_HEADER_0.2\n[ENUM PARENT TABLE BEGIN]\n";
        for (int i = 1; i < slot->getObjectCount(); ++i)
            setup += std::to_string(i) + "," + std::to_string(i - 1) + "\n";
        setup += "[ENUM PARENT TABLE END]\n[ENUM JOINT POSITION BEGIN]\n[ENUM JOINT POSITION END]\n";
        std::istringstream in(setup);
        if (!slot->readSetup(in))
            return *slot;
        for (int i = 1; i < slot->getObjectCount(); ++i) {
            zv_Model* joint = slot->getJointModel(i);
            joint->glMoveTo(i * 1.5, 0.25 * (i % 7), 0.0);
            joint->glAngle(0.01 * (i % 13), 0.02 * (i % 5), 0.0);
            joint->setScale(i % 2 ? 1.001 : 1.0 / 1.001);
        }
    }
    return *slot;
}

void LinkChain(benchmark::State& state)
{
    CharacterSlot& slot = chainCharacter(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!slot.linkHierarchy())
            state.SkipWithError("link refused");
        slot.unlinkHierarchy();
    }
    state.SetItemsProcessed(state.iterations() * slot.getObjectCount());
}

void LinkChainBare(benchmark::State& state)
{
    CharacterSlot& slot = chainCharacter(static_cast<int>(state.range(0)));
    const int n = slot.getObjectCount();
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            zv_Model* joint = slot.getJointModel(i);
            if (i > 0) {
                joint->setParent(slot.getJointModel(i - 1), false);
                joint->glAngle(joint->getAngle());
                joint->glMoveTo(joint->getPosition());
            }
            zv_Model* body = slot.getBodyModel(i);
            body->setParent(joint, false);
            body->glAngle(body->getAngle());
            body->glMoveTo(body->getPosition());
        }
        // Children first: nothing hangs on a joint taken down.
        for (int i = n - 1; i >= 0; --i) {
            slot.getBodyModel(i)->removeParent(false);
            slot.getJointModel(i)->removeParent(false);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(LoadCharacter)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadOneObject)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFilePerObject)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstPassTextures)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadManyObjects)
    ->Args({500, 1000})
    ->Args({1999, 250})
    ->Args({1999, 1000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LinkChain)->Arg(500)->Arg(4000)->Arg(32000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LinkChainBare)->Arg(500)->Arg(4000)->Arg(32000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    tempDir();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
