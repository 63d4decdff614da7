// Code page 936 text and the line reader on any bytes. The lines taken one
// by one are as many as the count says, and the check of the bytes finds the
// first line that is not code page 936 where taking them finds it. Text that
// converts is split into lines, written back and read again to the same
// lines; its UTF-8 converts back to the same code page 936 bytes. The line
// reader walks the lines with the conversions chosen by the line number.
#include "fuzz/FuzzCheck.h"
#include "platform/TextLines.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace tesmora::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    std::string utf8;
    if (Cp936ToUtf8(bytes, utf8)) {
        std::string back;
        TESMORA_FUZZ_CHECK(Utf8ToCp936(utf8, back), "converted text converts back");
        TESMORA_FUZZ_CHECK(back == bytes, "code page 936 -> UTF-8 -> code page 936 is exact");
    }
    std::string cp936;
    if (Utf8ToCp936(bytes, cp936)) {
        std::string back;
        TESMORA_FUZZ_CHECK(Cp936ToUtf8(cp936, back), "converted text converts back");
    }

    const auto take = [](ByteLines& from) {
        std::vector<std::string> taken;
        std::string_view line;
        while (from.Next(line))
            taken.emplace_back(line);
        return taken;
    };
    for (const LineEnds ends : {LineEnds::CrLfOrLf, LineEnds::AnyCrOrLf}) {
        ByteLines from(bytes, ends);
        TESMORA_FUZZ_CHECK(take(from).size() == LineCount(bytes, ends), "the count is the lines taken");
    }
    const TextResult read = ByteLines::Check(bytes);
    ByteLines from(bytes);
    TextLines lines;
    lines.lines = take(from);
    TESMORA_FUZZ_CHECK(read.ok() == (from.FirstBadLine() == 0), "the check finds what taking the lines finds");
    if (!read.ok()) {
        TESMORA_FUZZ_CHECK(!read.detail.empty(), "a failed check says why");
        return 0;
    }
    std::string written;
    TESMORA_FUZZ_CHECK(lines.ToBytes(written).ok(), "lines that were read can be written");
    TESMORA_FUZZ_CHECK(ByteLines::Check(written).ok(), "written lines read back");
    ByteLines again(written);
    TESMORA_FUZZ_CHECK(take(again) == lines.lines, "write and read again gives the same lines");

    LineReader reader(lines.lines, "fuzz.txt");
    for (size_t i = 0; i <= lines.lines.size() && !reader.failed(); ++i) {
        int32_t n = 0;
        float f = 0;
        double d = 0;
        std::string s;
        switch (i % 4) {
        case 0: reader.ReadInt(n); break;
        case 1: reader.ReadFloat(f); break;
        case 2: reader.ReadDouble(d); break;
        default: reader.ReadString(s); break;
        }
    }
    TESMORA_FUZZ_CHECK(reader.failed() == !reader.error().empty(), "a failure is named");
    TESMORA_FUZZ_CHECK(reader.position() <= lines.lines.size(), "the reader stays within the lines");
    return 0;
}
