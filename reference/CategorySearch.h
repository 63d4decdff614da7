// The searches of the four content categories and of resource files: they
// compare the search text with what a reader sees of the stored HTML.
#pragma once

#include "reference/db/Database.h"

#include <string>
#include <vector>

namespace tesmora::reference {

enum SearchCategory { kElements = 0, kChemicals = 1, kConcepts = 2, kChemists = 3 };

inline constexpr const char* kAllRanges = "所有范围";
inline constexpr const char* kExactMatch = "完全匹配";
inline constexpr const char* kFuzzyMatch = "模糊匹配";
inline constexpr const char* kSearchingText = "正在查找中，请稍候……";

// The columns a range searches in a category, in search order; empty for a
// range that does not belong to the category.
std::vector<std::string> RangeColumns(int category, const std::string& range);
// The range names of a category's range list, in list order.
std::vector<std::string> RangeItems(int category);
// The prefix of a category's hit lines ("化学品：", ...); "" for elements.
std::string HitPrefix(int category);

// MatchFieldList: true when one of the named columns of the query's current
// row shows the text (the first match ends the test).
bool MatchFieldList(const db::Query& row, const std::string& text, bool exact, const std::vector<std::string>& names);

// FindStr: appends one hit line per matching row of the category's table to
// `hitlist` (neither cleared nor sorted) and answers whether it holds a line.
bool FindStr(db::Connection& connection, int category, const std::string& range, const std::string& text,
             bool exact, std::vector<std::string>& hitlist);

// "找到n条记录".
std::string FoundText(size_t count);

// The element number of an element hit line ("第26号元素：Fe[铁]" → "26");
// "" when "第", a number and "号" do not stand in this order.
std::string HitNumberOf(const std::string& line);
// The name of a hit line: everything after the first occurrence of the
// prefix; without it, the line less its first (prefix length - 1) bytes of
// code page 936.
std::string StripHitPrefix(const std::string& line, const std::string& prefix);
// The hover hint of a hit line: "" for lines shorter than 42 bytes of code
// page 936, else the whole line.
std::string HitHint(const std::string& line);

// FileMatches: the visible text of a page or text file against the search
// text. Only ".htm", ".html" and ".txt" files (exactly so written) of at most
// kMaxMatchFileBytes are read; UTF-8 when the bytes are valid UTF-8, else
// code page 936.
bool FileMatches(const std::string& path, const std::string& text, bool exact);
inline constexpr size_t kMaxMatchFileBytes = 8u << 20;

// Length of a UTF-8 text in code page 936 bytes (a character that code page
// 936 cannot hold counts as two).
size_t Cp936Length(const std::string& utf8);

} // namespace tesmora::reference
