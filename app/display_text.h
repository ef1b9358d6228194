#pragma once
// Bytes from files (object names, file names) as FLTK and the messages show them: text
// that already is UTF-8 stays as it is, anything else is read as Shift-JIS.

#include <string>

std::string displayText(const std::string& bytes);
