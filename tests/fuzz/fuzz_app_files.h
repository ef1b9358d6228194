#pragma once
// Shared parts of the fuzz targets of the application's own files (setup, motion, scene,
// settings): a check that stops the run when a property of a read fails, seams that stop it
// when a reader shows a dialog, and a loaded character to read setups and motions into.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app_seams.h"
#include "character_slot.h"
#include "fuzz_temp_file.h"
#include "zv_error.h"

// Stops the run (a crash for the fuzzer) when cond is false.
#define ZV_FUZZ_CHECK(cond)                                                                                  \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                    \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// The readers show nothing: any dialog stops the run.
class zv_FuzzNoDialogs : public AppSeams
{
public:
    void message(const std::string& text) override { stop("message", text); }
    void alert(const std::string& text) override { stop("alert", text); }
    bool ask(const std::string& text) override
    {
        stop("question", text);
        return false;
    }

private:
    static void stop(const char* kind, const std::string& text)
    {
        std::fprintf(stderr, "a reader showed a %s: %s\n", kind, text.c_str());
        std::abort();
    }
};

// The input as text (an empty input may come as a null pointer).
inline std::string zv_FuzzText(const uint8_t* data, size_t size)
{
    return size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

// Error channel quiet, dialogs forbidden; once per run.
inline void zv_FuzzAppSetUp()
{
    static zv_FuzzNoDialogs seams;
    static const bool done = (zv_SetErrorMode(0), setAppSeams(&seams), true);
    (void)done;
}

// A character of "<base>" and three objects (one named in Shift-JIS), loaded once, linked:
// setups and motions of four objects fit it.
inline CharacterSlot& zv_FuzzCharacter()
{
    static CharacterSlot* slot = [] {
        const std::string text =
            "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n"
            "Object \"body\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t2 0 0\r\n\t\t0 4 0\r\n\t}\r\n"
            "\tface 1 {\r\n\t\t3 V(0 1 2)\r\n\t}\r\n}\r\n"
            "Object \"\x93\xaa\" {\r\n\tvertex 3 {\r\n\t\t0 4 0\r\n\t\t1 4 0\r\n\t\t0 6 0\r\n\t}\r\n"
            "\tface 1 {\r\n\t\t3 V(0 1 2)\r\n\t}\r\n}\r\n"
            "Object \"arm\" {\r\n\tvertex 3 {\r\n\t\t2 3 0\r\n\t\t4 3 0\r\n\t\t2 4 0\r\n\t}\r\n"
            "\tface 1 {\r\n\t\t3 V(0 1 2)\r\n\t}\r\n}\r\nEof\r\n";
        const zv_FuzzTempFile file(reinterpret_cast<const uint8_t*>(text.data()), text.size(), ".mqo");
        CharacterSlot* s = new CharacterSlot;
        ZV_FUZZ_CHECK(file.ok() && s->loadMQO(file.name()) && s->getObjectCount() == 4);
        return s;
    }();
    return *slot;
}
