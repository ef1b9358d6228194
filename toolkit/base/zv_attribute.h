#pragma once

#include <string>
#include <vector>

// The twelve vectors behind the six key/value tables of a zv_Attribute. Each vector is
// created on the first insertion into its table (key and value vector together) and owned
// by the store. Entry i of a key vector belongs to entry i of its value vector.
class zv_AttributeStore
{
public:
    zv_AttributeStore();
    zv_AttributeStore(const zv_AttributeStore& other);
    zv_AttributeStore& operator=(const zv_AttributeStore& other);
    ~zv_AttributeStore();

    // Deletes the twelve vectors with their contents; the store stays usable.
    void clear();

    std::vector<int>* iiKeys;
    std::vector<int>* iiValues;
    std::vector<int>* idKeys;
    std::vector<double>* idValues;
    std::vector<int>* isKeys;
    std::vector<std::string>* isValues;
    std::vector<std::string>* siKeys;
    std::vector<int>* siValues;
    std::vector<std::string>* sdKeys;
    std::vector<double>* sdValues;
    std::vector<std::string>* ssKeys;
    std::vector<std::string>* ssValues;
};

// Six small key/value tables (int or string keys; int, double or string values) that any
// toolkit object can carry. Int keys must be non-negative, string keys non-empty. A deleted
// entry stays as a free slot (key -1 or "") that the next insertion reuses.
// The object owns its store, which exists from the first set call on; copies are deep.
class zv_Attribute
{
public:
    zv_Attribute();
    zv_Attribute(const zv_Attribute& other);
    zv_Attribute& operator=(const zv_Attribute& other);
    zv_Attribute(zv_Attribute&& other) noexcept;
    zv_Attribute& operator=(zv_Attribute&& other) noexcept;
    ~zv_Attribute();

    // Setters answer true when an existing key got the new value, false when a new entry
    // was made or the key is invalid ("Key Value Error." on the error channel).
    bool setAttrII(int key, int value);
    bool setAttrID(int key, double value);
    bool setAttrIS(int key, const std::string& value);
    bool setAttrSI(const std::string& key, int value);
    bool setAttrSD(const std::string& key, double value);
    bool setAttrSS(const std::string& key, const std::string& value);

    // Getters answer 0, 0.0 or "" for an absent key.
    int getAttrII(int key) const;
    double getAttrID(int key) const;
    std::string getAttrIS(int key) const;
    int getAttrSI(const std::string& key) const;
    double getAttrSD(const std::string& key) const;
    std::string getAttrSS(const std::string& key) const;

    bool existAttrII(int key) const;
    bool existAttrID(int key) const;
    bool existAttrIS(int key) const;
    bool existAttrSI(const std::string& key) const;
    bool existAttrSD(const std::string& key) const;
    bool existAttrSS(const std::string& key) const;

    // True when the key was present and its slot is now free.
    bool deleteAttrII(int key);
    bool deleteAttrID(int key);
    bool deleteAttrIS(int key);
    bool deleteAttrSI(const std::string& key);
    bool deleteAttrSD(const std::string& key);
    bool deleteAttrSS(const std::string& key);

    // Removes every entry of every table; the store itself stays.
    void clearAllAttr();
    // Whether the store exists (from the first set call on, also a failed one).
    bool hasAttrTable() const;

private:
    // Lets the tests look at the slot layout.
    friend struct zv_AttributeInspector;

    // The store, created on first use.
    zv_AttributeStore& tables();

    zv_AttributeStore* store;
};
