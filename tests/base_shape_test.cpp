// Attribute tables of toolkit objects and the shape base with its palette.

#include "zv_attribute.h"
#include "zv_palette.h"
#include "zv_shape.h"
#include "zv_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The slot layout of the six tables.
struct zv_AttributeInspector
{
    // Gives tests the private store so they can read the key and value vectors directly.
    static const zv_AttributeStore* store(const zv_Attribute& a) { return a.store; }
};

namespace {

// One of the six tables driven through the public interface with keys made from small
// numbers (int tables use the number, string tables "k" + number) and values made from
// numbers (ints as is, doubles halved, strings "v" + number).
struct Table
{
    // Used as the test-name suffix and inside the expected error report text.
    const char* name;
    // Returns true when the key was already present and false when a new entry was made.
    std::function<bool(zv_Attribute&, int, int)> set;
    std::function<bool(const zv_Attribute&, int)> exist;
    std::function<bool(zv_Attribute&, int)> erase;
    // The stored value rendered back to the number it was made from; -1000 for the neutral
    // value of the table (0, 0.0 or "").
    std::function<int(const zv_Attribute&, int)> get;
    // Sets an invalid key (-1 or "").
    std::function<bool(zv_Attribute&)> setInvalid;
    // Number of slots (free ones included) of the key vector; the value vector must match.
    std::function<size_t(const zv_Attribute&)> slots;
};

// Both vectors missing gives 0; one missing, or the two lengths differing, gives 999, a count no
// test expects, so the check fails.
template <class K, class V> size_t slotCount(const std::vector<K>* keys, const std::vector<V>* values)
{
    if (!keys || !values)
        return keys || values ? 999 : 0;
    return keys->size() == values->size() ? keys->size() : 999;
}

// Dereferenced without a check; callers use it only once the store exists.
const zv_AttributeStore& storeOf(const zv_Attribute& a)
{
    return *zv_AttributeInspector::store(a);
}

std::string skey(int k)
{
    return "k" + std::to_string(k);
}

int fromString(const std::string& s)
{
    // "v14" gives 14; the empty string gives the neutral marker.
    return s.empty() ? -1000 : std::stoi(s.substr(1));
}

const Table kTables[] = {
    {"setAttrII", [](zv_Attribute& a, int k, int v) { return a.setAttrII(k, v); },
     [](const zv_Attribute& a, int k) { return a.existAttrII(k); },
     [](zv_Attribute& a, int k) { return a.deleteAttrII(k); },
     [](const zv_Attribute& a, int k) {
         int v = a.getAttrII(k);
         // A stored 0 would read back as absent; the tests store only non-zero values.
         return v == 0 ? -1000 : v;
     },
     [](zv_Attribute& a) { return a.setAttrII(-1, 5); },
     [](const zv_Attribute& a) { return slotCount(storeOf(a).iiKeys, storeOf(a).iiValues); }},
    {"setAttrID", [](zv_Attribute& a, int k, int v) { return a.setAttrID(k, v / 2.0); },
     [](const zv_Attribute& a, int k) { return a.existAttrID(k); },
     [](zv_Attribute& a, int k) { return a.deleteAttrID(k); },
     [](const zv_Attribute& a, int k) {
         double v = a.getAttrID(k);
         // Doubles are stored halved: 7 is stored as 3.5 and 3.5 · 2 reads back as 7.
         return v == 0.0 ? -1000 : static_cast<int>(v * 2.0);
     },
     [](zv_Attribute& a) { return a.setAttrID(-3, 1.0); },
     [](const zv_Attribute& a) { return slotCount(storeOf(a).idKeys, storeOf(a).idValues); }},
    {"setAttrIS", [](zv_Attribute& a, int k, int v) { return a.setAttrIS(k, "v" + std::to_string(v)); },
     [](const zv_Attribute& a, int k) { return a.existAttrIS(k); },
     [](zv_Attribute& a, int k) { return a.deleteAttrIS(k); },
     [](const zv_Attribute& a, int k) { return fromString(a.getAttrIS(k)); },
     [](zv_Attribute& a) { return a.setAttrIS(-1, "x"); },
     [](const zv_Attribute& a) { return slotCount(storeOf(a).isKeys, storeOf(a).isValues); }},
    {"setAttrSI", [](zv_Attribute& a, int k, int v) { return a.setAttrSI(skey(k), v); },
     [](const zv_Attribute& a, int k) { return a.existAttrSI(skey(k)); },
     [](zv_Attribute& a, int k) { return a.deleteAttrSI(skey(k)); },
     [](const zv_Attribute& a, int k) {
         int v = a.getAttrSI(skey(k));
         return v == 0 ? -1000 : v;
     },
     [](zv_Attribute& a) { return a.setAttrSI("", 5); },
     [](const zv_Attribute& a) { return slotCount(storeOf(a).siKeys, storeOf(a).siValues); }},
    {"setAttrSD", [](zv_Attribute& a, int k, int v) { return a.setAttrSD(skey(k), v / 2.0); },
     [](const zv_Attribute& a, int k) { return a.existAttrSD(skey(k)); },
     [](zv_Attribute& a, int k) { return a.deleteAttrSD(skey(k)); },
     [](const zv_Attribute& a, int k) {
         double v = a.getAttrSD(skey(k));
         return v == 0.0 ? -1000 : static_cast<int>(v * 2.0);
     },
     [](zv_Attribute& a) { return a.setAttrSD("", 1.0); },
     [](const zv_Attribute& a) { return slotCount(storeOf(a).sdKeys, storeOf(a).sdValues); }},
    {"setAttrSS", [](zv_Attribute& a, int k, int v) { return a.setAttrSS(skey(k), "v" + std::to_string(v)); },
     [](const zv_Attribute& a, int k) { return a.existAttrSS(skey(k)); },
     [](zv_Attribute& a, int k) { return a.deleteAttrSS(skey(k)); },
     [](const zv_Attribute& a, int k) { return fromString(a.getAttrSS(skey(k))); },
     [](zv_Attribute& a) { return a.setAttrSS("", "x"); },
     [](const zv_Attribute& a) { return slotCount(storeOf(a).ssKeys, storeOf(a).ssValues); }},
};

class AttributeTable : public testing::TestWithParam<Table>
{
};

// The first set creates the store and answers false; overwriting the same key answers true.
TEST_P(AttributeTable, NewKeyAnswersFalseExistingKeyTrue)
{
    const Table& t = GetParam();
    zv_Attribute a;
    EXPECT_FALSE(a.hasAttrTable());
    EXPECT_FALSE(t.set(a, 3, 10));
    EXPECT_TRUE(a.hasAttrTable());
    EXPECT_TRUE(t.set(a, 3, 20));
    EXPECT_EQ(t.get(a, 3), 20);
    EXPECT_TRUE(t.exist(a, 3));
}

TEST_P(AttributeTable, AbsentKeysGiveNeutralValues)
{
    const Table& t = GetParam();
    zv_Attribute fresh;
    EXPECT_FALSE(t.exist(fresh, 1));
    // A missing key reads back as the table's neutral value.
    EXPECT_EQ(t.get(fresh, 1), -1000);
    EXPECT_FALSE(t.erase(fresh, 1));
    EXPECT_FALSE(fresh.hasAttrTable()); // reading and deleting create nothing

    zv_Attribute a;
    t.set(a, 1, 7);
    EXPECT_FALSE(t.exist(a, 2));
    // A table that exists still gives the neutral value for a key it lacks.
    EXPECT_EQ(t.get(a, 2), -1000);
}

TEST_P(AttributeTable, InvalidKeyIsReportedAndStillCreatesTheStore)
{
    const Table& t = GetParam();
    zv_Attribute a;
    bool result = true;
    // The report is captured, so its exact text can be compared.
    std::string out = zv_test::captureReports([&] { result = t.setInvalid(a); });
    EXPECT_FALSE(result);
    EXPECT_EQ(out, std::string("zv_Attribute::") + t.name + " -- ErrorCode 1\nKey Value Error.\n");
    EXPECT_TRUE(a.hasAttrTable());
    EXPECT_EQ(t.slots(a), 0u); // no entry made
}

TEST_P(AttributeTable, DeletedSlotIsReusedByTheNextNewKey)
{
    const Table& t = GetParam();
    zv_Attribute a;
    t.set(a, 1, 11);
    t.set(a, 2, 12);
    t.set(a, 3, 13);
    // The second delete of the same key answers false.
    EXPECT_TRUE(t.erase(a, 2));
    EXPECT_FALSE(t.erase(a, 2));
    EXPECT_FALSE(t.exist(a, 2));
    EXPECT_EQ(t.get(a, 2), -1000);

    // Key 4 takes the freed middle slot.
    EXPECT_FALSE(t.set(a, 4, 14));
    EXPECT_EQ(t.slots(a), 3u);
    EXPECT_EQ(t.get(a, 4), 14);
    EXPECT_EQ(t.get(a, 1), 11);
    EXPECT_EQ(t.get(a, 3), 13);
    // Deleting and re-adding the same key: new entry, fresh value.
    EXPECT_TRUE(t.erase(a, 4));
    // After deletion the key counts as new again, so set answers false.
    EXPECT_FALSE(t.set(a, 4, 24));
    EXPECT_EQ(t.get(a, 4), 24);
}

TEST_P(AttributeTable, ClearAllKeepsTheStoreAndAcceptsNewEntries)
{
    const Table& t = GetParam();
    zv_Attribute a;
    t.set(a, 1, 1);
    t.set(a, 2, 2);
    a.clearAllAttr();
    // Clearing empties the vectors but keeps the store itself.
    EXPECT_TRUE(a.hasAttrTable());
    EXPECT_EQ(t.slots(a), 0u);
    EXPECT_FALSE(t.exist(a, 1));
    EXPECT_FALSE(t.exist(a, 2));
    EXPECT_FALSE(t.set(a, 2, 5));
    EXPECT_EQ(t.get(a, 2), 5);
}

TEST_P(AttributeTable, CopiesAreIndependent)
{
    const Table& t = GetParam();
    zv_Attribute* a = new zv_Attribute;
    t.set(*a, 1, 1);
    zv_Attribute copy(*a);
    zv_Attribute assigned;
    t.set(assigned, 9, 9);
    // Assignment replaces the target's own entries, so key 9 disappears.
    assigned = *a;
    t.set(*a, 1, 100);
    delete a; // the copies must not share the store
    EXPECT_EQ(t.get(copy, 1), 1);
    EXPECT_EQ(t.get(assigned, 1), 1);
    EXPECT_FALSE(t.exist(assigned, 9));
    t.set(copy, 2, 2);
    // A later set on one copy does not show in the other.
    EXPECT_FALSE(t.exist(assigned, 2));

    const zv_Attribute& same = assigned;
    assigned = same; // self-assignment keeps the contents
    EXPECT_EQ(t.get(assigned, 1), 1);
}

// Runs each parameterised test once per table, named after the table's setter.
INSTANTIATE_TEST_SUITE_P(AllTables, AttributeTable, testing::ValuesIn(kTables),
                         [](const testing::TestParamInfo<Table>& info) {
                             return std::string(info.param.name);
                         });

TEST(Attribute, MovedObjectsTakeTheStore)
{
    std::vector<zv_Attribute> list(1);
    list[0].setAttrSS("name", "first");
    for (int i = 0; i < 20; ++i) // reallocations move the elements
        list.emplace_back();
    // The entry survives the moves made while the vector grows.
    EXPECT_EQ(list[0].getAttrSS("name"), "first");

    zv_Attribute moved(std::move(list[0]));
    EXPECT_EQ(moved.getAttrSS("name"), "first");
    zv_Attribute target;
    target.setAttrII(1, 1);
    target = std::move(moved);
    EXPECT_EQ(target.getAttrSS("name"), "first");
    // Move assignment replaces the target's store, so its old int entry is gone.
    EXPECT_FALSE(target.existAttrII(1));
}

TEST(Attribute, NewKeysFillTheLowestFreeSlotFirst)
{
    // Keys 1 to 4, then 3 and 1 freed in that order: new keys go to slot 0, then slot 2, and
    // only then to the end. A freed slot keeps its stale value until it is reused.
    zv_Attribute a;
    for (int k = 1; k <= 4; ++k) {
        a.setAttrII(k, 10 * k);
        a.setAttrSS(skey(k), "v" + std::to_string(k));
    }
    EXPECT_TRUE(a.deleteAttrII(3));
    EXPECT_TRUE(a.deleteAttrII(1));
    EXPECT_TRUE(a.deleteAttrSS(skey(3)));
    EXPECT_TRUE(a.deleteAttrSS(skey(1)));
    const zv_AttributeStore& s = storeOf(a);
    // A freed int key is marked −1 and a freed string key "", while the values stay in place.
    EXPECT_EQ(*s.iiKeys, (std::vector<int>{-1, 2, -1, 4}));
    EXPECT_EQ(*s.iiValues, (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(*s.ssKeys, (std::vector<std::string>{"", "k2", "", "k4"}));

    EXPECT_FALSE(a.setAttrII(7, 70));
    EXPECT_FALSE(a.setAttrSS("k7", "v7"));
    // Key 7 takes slot 0, the lowest free slot.
    EXPECT_EQ(*s.iiKeys, (std::vector<int>{7, 2, -1, 4}));
    EXPECT_EQ(*s.iiValues, (std::vector<int>{70, 20, 30, 40}));
    EXPECT_EQ(*s.ssKeys, (std::vector<std::string>{"k7", "k2", "", "k4"}));
    EXPECT_EQ(*s.ssValues, (std::vector<std::string>{"v7", "v2", "v3", "v4"}));

    EXPECT_FALSE(a.setAttrII(8, 80));
    EXPECT_FALSE(a.setAttrII(9, 90));
    // Key 8 fills slot 2; with no free slot left, key 9 is appended.
    EXPECT_EQ(*s.iiKeys, (std::vector<int>{7, 2, 8, 4, 9}));
    EXPECT_EQ(*s.iiValues, (std::vector<int>{70, 20, 80, 40, 90}));
}

TEST(Attribute, TablesAreSeparate)
{
    zv_Attribute a;
    a.setAttrII(1, 5);
    a.setAttrSS("name", "value");
    EXPECT_FALSE(a.existAttrID(1));
    EXPECT_FALSE(a.existAttrIS(1));
    EXPECT_FALSE(a.existAttrSI("name"));
    // The "name" key exists only in the string-string table, so the string-double table still
    // gives 0.0.
    EXPECT_EQ(a.getAttrSD("name"), 0.0);
    EXPECT_EQ(a.getAttrII(1), 5);
    EXPECT_EQ(a.getAttrSS("name"), "value");
}

TEST(Attribute, StringKeysCompareByExactContent)
{
    zv_Attribute a;
    a.setAttrSI("Key", 1);
    EXPECT_FALSE(a.existAttrSI("key"));
    EXPECT_FALSE(a.existAttrSI("Key "));
    // "key" differs from "Key", so it is a new entry and set answers false.
    EXPECT_FALSE(a.setAttrSI("key", 2));
    EXPECT_EQ(a.getAttrSI("Key"), 1);
    EXPECT_EQ(a.getAttrSI("key"), 2);
}

TEST(Attribute, CopyOfAnObjectWithoutStoreHasNone)
{
    zv_Attribute a;
    zv_Attribute b(a);
    EXPECT_FALSE(b.hasAttrTable());
    zv_Attribute c;
    c.setAttrII(1, 1);
    // Assigning from an object without a store removes the target's store as well.
    c = a;
    EXPECT_FALSE(c.hasAttrTable());
    EXPECT_FALSE(c.existAttrII(1));
}

// A concrete shape as the derived classes make one: it embeds its palette and installs it.
class TestShape : public zv_Shape
{
public:
    // The shape keeps a pointer to the palette installed here.
    TestShape() : zv_Shape(zv_OT_Shape) { setPaletteObject(&ownPalette); }
    TestShape(const TestShape& other) : zv_Shape(other), ownPalette(other.ownPalette)
    {
        // Re-points the copy at its own palette; without this it would keep pointing at the
        // source's palette, which the copy test deletes.
        setPaletteObject(&ownPalette);
    }

    zv_Palette ownPalette;
};

// Red diffuse values of 0.1 to 0.6 tell the materials apart.
zv_Material diffuseMaterial(float r)
{
    zv_Material m;
    m.setDiffuse(r, 0.0f, 0.0f);
    return m;
}

TEST(Shape, ConstructionState)
{
    zv_Shape bare(7);
    // A bare shape has the given type, no palette, material mode 0 and no attribute table.
    EXPECT_EQ(bare.getObjectType(), 7);
    EXPECT_EQ(bare.getPaletteObject(), nullptr);
    EXPECT_EQ(bare.getMaterialMode(), 0);
    EXPECT_FALSE(bare.hasAttrTable());

    zv_Shape plain;
    // The default constructor gives object type 5.
    EXPECT_EQ(plain.getObjectType(), 5);

    TestShape s;
    EXPECT_EQ(s.getPaletteObject(), &s.ownPalette);
    EXPECT_EQ(s.getPaletteSize(), 0);
    // An empty palette reports material ID −1.
    EXPECT_EQ(s.getMaterialID(), -1);
}

TEST(Shape, MaterialOperationsSetTheMaterialMode)
{
    TestShape s;
    s.pushPalette(diffuseMaterial(0.1f));
    // Pushing a material switches the mode to 2.
    EXPECT_EQ(s.getMaterialMode(), 2);
    s.pushPalette(diffuseMaterial(0.2f));
    EXPECT_EQ(s.getPaletteSize(), 2);

    s.setMaterialID(7); // no range check
    EXPECT_EQ(s.getMaterialID(), 7);
    EXPECT_EQ(s.ownPalette.getColorID(), 7);
    // Setting an ID writes it into the palette's colour ID and switches the mode to 1.
    EXPECT_EQ(s.getMaterialMode(), 1);

    s.setPalette(diffuseMaterial(0.5f), 3);
    EXPECT_EQ(s.getMaterialMode(), 2);
    ASSERT_EQ(s.getPaletteSize(), 4);
    EXPECT_FLOAT_EQ(s.getMaterial(3)->getDiffuse()->getR(), 0.5f);
    // Setting index 3 grows the palette to four entries; the gap at index 2 holds a default
    // material.
    EXPECT_TRUE(*s.getMaterial(2) == zv_Material());

    s.setMaterialMode(1);
    s.clearMaterial();
    EXPECT_EQ(s.getPaletteSize(), 0);
    EXPECT_EQ(s.getMaterialID(), -1);
    EXPECT_EQ(s.getMaterialMode(), 1); // unchanged by clearing
}

TEST(Shape, GetMaterialOutsideThePaletteGivesTheSharedDefault)
{
    TestShape s;
    // Any index outside the palette returns the address of the shared default material.
    EXPECT_EQ(s.getMaterial(0), &zv_DefaultPaletteMaterial); // empty palette
    s.pushPalette(diffuseMaterial(0.3f));
    s.pushPalette(diffuseMaterial(0.4f));
    EXPECT_EQ(s.getMaterial(-1), &zv_DefaultPaletteMaterial);
    EXPECT_EQ(s.getMaterial(2), &zv_DefaultPaletteMaterial);
    EXPECT_TRUE(*s.getMaterial(2) == zv_Material());
    EXPECT_FLOAT_EQ(s.getMaterial(1)->getDiffuse()->getR(), 0.4f);
    // Indices inside the palette return pointers into the palette's own material vector.
    EXPECT_EQ(s.getMaterial(1), &(*s.getMaterialVector())[1]);
    EXPECT_EQ(s.getMaterialVector(), s.ownPalette.getMaterialVector());

    TestShape other;
    EXPECT_EQ(other.getMaterial(5), s.getMaterial(-1)); // one shared object
}

TEST(Shape, CopiedShapeKeepsItsOwnAttributesAndPalette)
{
    auto* s = new TestShape;
    s->setAttrSS("name", "arm");
    s->pushPalette(diffuseMaterial(0.6f));
    TestShape copy(*s);
    s->setAttrSS("name", "leg");
    delete s;
    EXPECT_EQ(copy.getAttrSS("name"), "arm");
    // The copy keeps its palette and material mode after the original is deleted.
    EXPECT_EQ(copy.getPaletteSize(), 1);
    EXPECT_EQ(copy.getMaterialMode(), 2);
}

// A shape that counts its destructions.
class CountedShape : public TestShape
{
public:
    explicit CountedShape(int* destroyed) : destroyed(destroyed) {}
    // Counts through the pointer the test handed over, so the count can be read after deletion.
    ~CountedShape() { ++*destroyed; }

private:
    int* destroyed;
};

TEST(Shape, DeletedThroughTheBase)
{
    int destroyed = 0;
    // Held and deleted through the base pointer, so only a virtual destructor reaches the derived
    // one.
    zv_Shape* s = new CountedShape(&destroyed);
    s->setAttrII(1, 2);
    s->pushPalette(diffuseMaterial(0.3f));
    delete s; // the sanitizer build also checks that the attribute table and palette are freed
    EXPECT_EQ(destroyed, 1) << "deleting through zv_Shape* must run the derived destructor";
}

} // namespace
