#pragma once
// The scene file (.zvs): the names of the files of all nine slots and nothing
// else. Line 1 "ZVS Type-1", line 2 a time stamp (ignored when read), then
// for slots 1 to 8 the model, setup and motion file names, and last the
// camera slot's motion file name: 27 lines, an empty line for a missing name.
// Names are bytes as the file chooser gave them; a name cannot hold a line
// break.

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "file_result.h"

constexpr int kSceneNameCount = 25;
constexpr int kSceneCameraRow = 24;
extern const char* const kSceneMagic;

// Row 3(k-1) is slot k's model, 3(k-1)+1 its setup, 3(k-1)+2 its motion;
// row 24 the camera slot's motion.
using SceneNames = std::array<std::string, kSceneNameCount>;

// Reads the 25 names of the file at path into names: CannotOpen or WrongKind (the first line
// is not the magic) touch nothing; Done sets every row, rows past the end of the file empty.
// Lines end in LF or CR LF; the last line may lack its line break. A line longer than
// kSceneLineLimit bytes is cut there.
FileResult readSceneFile(const std::string& path, SceneNames& names);
FileResult readSceneFile(std::istream& in, SceneNames& names);
constexpr size_t kSceneLineLimit = 65535;

// False for a name that cannot stand on a line of its own (CR or LF in it).
bool isSceneNameStorable(const std::string& name);

// Writes the scene file (CR LF line ends, truncating). False, with nothing
// written, when a name holds a line break; false when the file cannot be
// created or a write fails.
bool writeSceneFile(const std::string& path, const SceneNames& names, uint32_t stamp);
bool writeSceneFile(std::ostream& out, const SceneNames& names, uint32_t stamp);
