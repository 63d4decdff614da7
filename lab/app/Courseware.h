// Web courseware: a data file (".nem") and a page of the same name that
// embeds the courseware viewer control ("qelm1") and points it at the data.
//
// The data file, all integers 32-bit little endian:
//   0       4  E, the length of the document
//   4       E  the experiment document as its file holds it
//   4 + E   4  pic_style (0 black-and-white, 1 shaded)
//   8 + E   4  export_with_toolbar
//   12 + E  4  export_reserved (0)
//   16 + E  4  export_settings_ok (1)
//
// The page is 21 lines of code page 936 with CR LF. The texts the user typed
// are escaped for HTML, the data file's name for the script string, and the
// sizes pass only as whole decimal numbers. The viewer control comes from
// outside the suite; its class id is the setting courseware_viewer_clsid.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lab/app/CompiledExperiment.h"

namespace tesmora::lab {

inline constexpr const char* kCoursewareExtension = ".nem";
inline constexpr const char* kCoursewarePageExtension = ".htm";

// The settings dialog's defaults.
inline constexpr const char* kCoursewareTitleDefault = "Tesmora 网络课件";
inline constexpr const char* kCoursewareIntroDefault = "课件简介:";
inline constexpr const char* kCoursewareAuthorDefault = "制作:";
inline constexpr const char* kCoursewareWidthDefault = "700";
inline constexpr const char* kCoursewareHeightDefault = "500";

inline constexpr const char* kMsgNotAnInteger = "请输入一个整数.";
inline constexpr const char* kMsgCoursewareWidth = "课件的宽度必须大于50,而且小于1024.";
inline constexpr const char* kMsgCoursewareHeight = "课件的高度必须大于50,而且小于768.";
inline constexpr const char* kMsgCoursewareDone = "生成网络课件已完成。";
inline constexpr const char* kMsgCoursewareViewerNote =
    "网页要用课件播放控件才能显示实验，本软件不带这个控件。";
inline constexpr const char* kMsgCannotWriteCourseware = "不能生成网络课件：";

inline constexpr int kCoursewareSizeMin = 50;
inline constexpr int kCoursewareWidthMax = 1024;
inline constexpr int kCoursewareHeightMax = 768;

// What the settings dialog gathered, as typed.
struct CoursewarePage {
    std::string title = kCoursewareTitleDefault;
    std::string intro = kCoursewareIntroDefault; // the introduction's lines joined
    std::string author = kCoursewareAuthorDefault;
    std::string width = kCoursewareWidthDefault;
    std::string height = kCoursewareHeightDefault;
};

// The introduction's lines joined with no separator.
std::string courseware_intro(const std::vector<std::string>& lines);

// "" when the text is a whole decimal number (digits only, leading zeros
// allowed) from 50 to the maximum, both accepted; else the dialog's message.
std::string courseware_width_error(std::string_view text);
std::string courseware_height_error(std::string_view text);

// Escapes a text for a double-quoted script string inside an HTML page.
std::string script_string_escape(std::string_view text);

// The data file's bytes.
std::string nem_file_bytes(std::string_view document, int32_t pic_style, const ExportWords& words);

// The page's 21 lines. `data_file_name` is the data file's name without its
// folder.
std::vector<std::string> courseware_page_lines(const CoursewarePage& page, std::string_view clsid,
                                               std::string_view data_file_name);

// The chosen name with ".nem" added when it does not end so (in any letter
// case), and the page beside it: the same name ending ".htm".
std::string courseware_data_path(const std::string& chosen);
std::string courseware_page_path(const std::string& data_path);

struct CoursewareOutcome {
    bool ok = false;
    std::string message; // for the message box
    std::string detail;
};

// Writes the data file and the page (both through temporary files; neither
// is replaced unless both are complete). `data_path` ends in ".nem".
CoursewareOutcome write_courseware(std::string_view document, int32_t pic_style, const ExportWords& words,
                                   const CoursewarePage& page, std::string_view clsid, const std::string& data_path);

} // namespace tesmora::lab
