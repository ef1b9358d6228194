/*
 * Gathers what the application's file readers and writers share: the messages they report, opening
 * a file for reading only when zv_FileExists accepts it, reading lines through readTextLine,
 * writing lines ended by CR LF, and closing a written file with any failed write or close
 * reported.
 */
#include "slot_file_texts.h"

#include "text_format.h"
#include "zv_platform_file.h"

const char* const kFileCannotOpen = "ファイルが開けません。";
const char* const kFileCannotWrite = "ファイルが書き込めません。";
const char* const kFileTruncated = "ファイルが途中で終わっています。";
const char* const kFileWrongKind = "違う種類のファイルを読み込もうとしました。";
const char* const kFileBadData = "データの形式が想定と異なります。";
const char* const kFileWrongModel = "モデルと関節数の異なるセットアップデータを読み込もうとしました。";
const char* const kFileOutOfRange = "関節の位置や大きさが扱える値の範囲を超えるため、読み込めません。";

bool openForReading(std::ifstream& in, const std::string& fileName)
{
    // A folder or a device has no lines to read.
    if (!zv_FileExists(fileName))
        return false;
    in.open(fileName, std::ios::binary);
    return static_cast<bool>(in);
}

bool LineReader::next(std::string& line)
{
    return readTextLine(in, line);
}

bool LineReader::skipTo(const char* tag)
{
    std::string line;
    while (next(line)) {
        // The matching line is consumed, and a tag found anywhere in the line counts.
        if (line.find(tag) != std::string::npos)
            return true;
    }
    return false;
}

void LineWriter::line(const std::string& text)
{
    out << text << "\r\n";
}

bool LineWriter::finish()
{
    out.flush();
    return static_cast<bool>(out);
}

bool closeWrittenFile(std::ofstream& out)
{
    out.flush();
    // Flushing first makes a buffered write that fails show up before the close.
    const bool written = static_cast<bool>(out);
    out.close();
    return written && !out.fail();
}
