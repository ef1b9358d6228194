#pragma once
// Text helpers of the application's own line formats (setup, motion and scene files):
// fields split at ",", integers written "%d", doubles "%.16lf", all in the C locale, and
// lines read with CR LF or LF endings.

#include <istream>
#include <string>
#include <vector>

// The pieces of line between the occurrences of delimiter; empty pieces are kept, so an
// empty line gives one empty piece and a trailing delimiter a final empty one.
std::vector<std::string> splitText(const std::string& line, const std::string& delimiter);

// "%d" of value.
std::string formatInt(int value);
// "%.16lf" of value: sixteen decimals, no exponent, however long the text gets.
std::string formatDouble(double value);

// The double that formatDouble of value reads back as: value itself from a magnitude of 0.5
// up; nearer zero, value rounded to sixteen decimals. Applied twice it gives the same.
double writtenValue(double value);

// Reads one line without its line break (LF or CR LF); a last line without a break counts.
// False at the end of the stream.
bool readTextLine(std::istream& in, std::string& line);

// atoi and atof of a field: leading blanks skipped, the number at the front read, 0 when
// there is none. parseFieldInt clamps beyond the int range.
int parseFieldInt(const std::string& field);
double parseFieldDouble(const std::string& field);

// The longest motion, in frames, a track may reach (about 46 hours at 60 frames a second).
constexpr int kMaxMotionFrames = 10000000;

// parseFieldDouble of the field into value; false when the result is not finite. However
// large, what formatDouble writes of a finite value reads back (the same double from a
// magnitude of 1 up, where sixteen decimals carry seventeen digits or more), so the readers
// take every value the writers write.
bool parseFiniteField(const std::string& field, double& value);

// Whether all three are finite.
bool isFiniteTriple(double x, double y, double z);
