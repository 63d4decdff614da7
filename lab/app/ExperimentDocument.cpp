/*
 * Turns an Experiment into the text lines of a document and back, one value to a line, and those
 * lines into code page 936 bytes and back. The lines carry no field names, so DocWriter and
 * DocReader must handle the same fields in the same order, and a field added to one belongs at the
 * same place in the other and in document_line_count. Positions are stored as at zoom 1: divided
 * while writing, multiplied back once a whole document has been read. Both sides keep only their
 * first fault, with its line number counted from 1, and the public functions turn that into a
 * DocResult.
 */
#include "lab/app/ExperimentDocument.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "lab/sim/SafeTrunc.h"
#include "platform/NumberText.h"
#include "platform/TextLines.h"

namespace tesmora::lab {

namespace {

using platform::FormatInt;
using platform::FormatReal;

// The writer and the reader both hold the two next-id values to this bound, so neither passes an
// id that the other refuses.
constexpr int32_t kNextIdMax = std::numeric_limits<int32_t>::max() - 1; // creating one more stays in range

bool has_line_break(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// A real whose text in the general format reads back as a finite number:
// the largest doubles round up past the largest double at 15 digits.
bool storable_real(double v)
{
    if (!std::isfinite(v))
        return false;
    // Below 1e308 the rounding to 15 digits cannot carry past the largest double, about 1.798e308,
    // so the round trip through text is left to the few values above.
    if (std::fabs(v) < 1e308)
        return true;
    // The largest double, 1.7976931348623157e308, becomes 1.79769313486232e308 at 15 digits, which
    // is out of range. Whether the parse then gives nothing or infinity, the value is refused.
    const std::optional<double> back = platform::ParseReal(FormatReal(v));
    return back && std::isfinite(*back);
}

double usable_zoom(double zoom)
{
    // A zoom that is zero, negative, infinite or not a number counts as 1, so stored_position
    // never divides by zero.
    return std::isfinite(zoom) && zoom > 0 ? zoom : 1.0;
}

int clamp_count(int32_t n, int max)
{
    // Keeps loops over fixed arrays inside them whatever count the experiment holds: with a
    // maximum of 8, -3 gives 0 and 12 gives 8.
    return n < 0 ? 0 : (n > max ? max : n);
}

// Counts the records before the first unused slot, so records have to be packed from slot 0:
// `used` values of 1, 1, 0, 1 count as 2. scale_slots_in_use stops by the same rule.
template <class Slots>
int slots_in_use(const Slots& slots)
{
    int n = 0;
    while (n < static_cast<int>(slots.size()) && slots[static_cast<size_t>(n)].used != 0)
        ++n;
    return n;
}

// ---- Writer ----------------------------------------------------------------

// Writes the lines and notes the first value that the reader would refuse
// (a real that is not finite, a position or an id out of its range), so a
// document is never stored that cannot be opened again.
class DocWriter {
public:
    // The size of `out` serves as the line number of a fault, so the list has to be empty at the
    // start. The zoom is what position() divides by.
    DocWriter(std::vector<std::string>& out, double zoom) : out_(out), zoom_(zoom) {}

    // Line numbers start at 1, which leaves 0 free to mean no fault.
    bool failed() const { return fault_line_ != 0; }
    size_t fault_line() const { return fault_line_; }
    const std::string& fault_where() const { return fault_where_; }
    const std::string& fault_value() const { return fault_value_; }
    // The refusal's own words, or "" when it names the value.
    const std::string& fault_message() const { return fault_message_; }
    // Names what is being written, for the message about a value it refuses.
    void where(std::string w) { where_ = std::move(w); }
    // Names the cause of any value refused until blame() is called again
    // (empty: what is being written): a value that follows from another,
    // such as a vessel's gas beyond its room from an amount of gas.
    void blame(std::string where, std::string value)
    {
        blame_where_ = std::move(where);
        blame_value_ = std::move(value);
    }

    void integer(int64_t v) { out_.push_back(FormatInt(v)); }
    void integer_in(int64_t v, int64_t lo, int64_t hi)
    {
        // Written before it is checked, because fault() takes the line number and the value from
        // the end of the list. Writing goes on after a refusal, so the lines that follow keep
        // their places.
        integer(v);
        if (v < lo || v > hi)
            fault();
    }
    // NaN and infinity fail the whole-number test and reach storable_real, which refuses them.
    // 250.0 is written as 250, and negative zero as 0.
    void real(double v)
    {
        // Whole numbers below 10^15 have no point or exponent in the general
        // format: the common case, written without the general formatter.
        if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
            integer(static_cast<int64_t>(v));
            return;
        }
        out_.push_back(FormatReal(v));
        if (!storable_real(v))
            fault();
    }
    // A real the reader takes only above 0.
    void positive(double v)
    {
        real(v);
        // Negated so that NaN is refused along with 0 and the negative numbers.
        if (!(v > 0))
            fault();
    }
    // A line break inside a value would split it over two lines and shift every field after it, so
    // breaks are replaced by spaces.
    void text(const std::string& s) { out_.push_back(has_line_break(s) ? single_line(s) : s); }
    void bit(bool on) { out_.emplace_back(on ? "1" : "0"); }
    // The division comes first, so the bound is applied to the zoom 1 position, the same number
    // that the reader checks.
    void position(int32_t p) { offset(stored_position(p, zoom_)); }
    // A value the reader bounds like a stored position.
    void offset(int32_t s) { integer_in(s, -kDocPositionLimit, kDocPositionLimit); }

    template <class T, size_t N>
    void integers(const std::array<T, N>& a)
    {
        for (const T& v : a)
            integer(v);
    }

    // Works for any record with the font_ members: annotations, labels and buttons. The style bits
    // become four lines of 1 or 0, in the order in which DocReader::font takes them.
    template <class Rec>
    void font(const Rec& r)
    {
        integer(r.font_charset);
        integer(r.font_color);
        integer(r.font_height);
        integer(r.font_pitch);
        integer(r.font_size);
        bit(r.font_style & kFontBold);
        bit(r.font_style & kFontItalic);
        bit(r.font_style & kFontUnderline);
        bit(r.font_style & kFontStrikeOut);
        text(r.font_name);
    }

    // The count goes first because nothing else tells the reader where the text ends. The bound is
    // checked right after it, so a refusal points at the count line of the block that passed the
    // bound, not at one of its texts.
    void text_block(const std::vector<std::string>& lines)
    {
        integer(static_cast<int64_t>(lines.size()));
        // The reader takes no more text lines than the bound, all texts together.
        // That is no fault of this text: the message says so.
        text_lines_ += lines.size();
        if (text_lines_ > static_cast<size_t>(kDocTextLineLimit))
            fault(kMsgDocTooManyTextLines);
        for (const std::string& s : lines)
            text(s);
    }

    // The line just written is one the reader refuses.
    void fail_last() { fault(); }

private:
    // `message`: what the refusal says instead of naming the value.
    void fault(const char* message = nullptr)
    {
        // Later faults may follow from the first, so only the first is kept. The refused line is
        // already in the list, whose size is therefore its number. A blamed cause, when set,
        // replaces both the place and the value.
        if (failed())
            return;
        fault_line_ = out_.size();
        fault_where_ = blame_where_.empty() ? where_ : blame_where_;
        fault_value_ = blame_where_.empty() ? out_.back() : blame_value_;
        if (message)
            fault_message_ = message;
    }

    std::vector<std::string>& out_;
    double zoom_;
    std::string where_;
    std::string blame_where_;
    std::string blame_value_;
    size_t fault_line_ = 0;
    std::string fault_where_;
    std::string fault_value_;
    std::string fault_message_;
    size_t text_lines_ = 0; // in the text blocks written so far
};

// The loops run on the very counts that were written, so the numbers in the document match the
// lines after them. Each entry of a side takes two lines.
void write_fcs(DocWriter& w, const FANGCHENGSHI& f)
{
    const int r = side_count(f.fyw_count);
    const int p = side_count(f.scw_count);
    w.integer(f.flag);
    w.text(f.name);
    w.integer(r);
    w.integer(p);
    for (size_t k = 0; k < static_cast<size_t>(r); ++k) {
        w.text(f.fyw[k]);
        w.integer(f.fyw_xs[k]);
    }
    for (size_t k = 0; k < static_cast<size_t>(p); ++k) {
        w.text(f.scw[k]);
        w.integer(f.scw_xs[k]);
    }
    w.real(f.heat);
    w.text(f.condition);
    w.real(f.speed);
    w.real(f.balance);
    w.text(f.mode);
}

// Writes an object's record without its yp_mol_bl and yp_g_bl texts and without its label.
// write_experiment puts those into later passes over the objects, and read_experiment collects
// them in the same way.
void write_rq(DocWriter& w, const RONGQI& r)
{
    const std::string object = "仪器“" + r.name + "”";
    w.where(object);
    // An amount that cannot be stored is named even where a value that
    // follows from it (the gas beyond the vessel's room) comes first.
    const int held = species_count(r);
    // The first amount that cannot be stored, yp_g ahead of yp_mol, becomes the cause given for
    // any refusal in this record. With a yp_g of 5 and an infinite yp_mol, the message names the
    // infinite one.
    for (size_t k = 0; k < static_cast<size_t>(held); ++k) {
        const double bad = !storable_real(r.yp_g[k]) ? r.yp_g[k] : r.yp_mol[k];
        if (!storable_real(bad)) {
            w.blame(object + "中的药品“" + r.yp_name[k] + "”", FormatReal(bad));
            break;
        }
    }
    w.integer(r.used);
    w.text(r.name);
    w.integer(r.kind);
    w.integer(r.variant);
    w.position(r.x);
    w.position(r.y);
    w.integer(r.pour_state);
    w.real(r.clamp_angle);
    // Vessels, bottles and dispensers divide by their capacity.
    if (has_amounts(r.kind))
        w.positive(r.capacity);
    else
        w.real(r.capacity);
    w.real(r.liquid_h);
    // The eighteen ints from capped to ring_h.
    w.integer(r.capped);
    w.integers(r.mouth);
    w.integer(r.stopper_color);
    w.integer(r.capped2);
    w.integers(r.mouth2);
    w.integer(r.stopper2_color);
    w.integer(r.clamp);
    w.integer(r.ring);
    w.integer(r.rod_hit_x);
    w.integer(r.clamp_h);
    w.integer(r.spare_int);
    w.integer(r.ring_h);
    w.text(r.parent);
    w.integer(r.attach);
    w.real(r.wendu);
    w.text(r.pic_file);
    w.text(r.spare_text[0]);
    w.text(r.spare_text[1]);
    w.integer(r.stream_color);
    w.integer(r.heated);
    w.integer(r.smart_fcs);
    w.real(r.over_qiti);
    w.real(r.spare_real[0]);
    w.real(r.spare_real[1]);
    const int species = species_count(r);
    w.integer(species);
    for (size_t k = 0; k < static_cast<size_t>(species); ++k) {
        w.where(object + "中的药品“" + r.yp_name[k] + "”");
        w.text(r.yp_name[k]);
        w.real(r.yp_g[k]);
        w.real(r.yp_mol[k]);
    }
    w.where(object);
    const int equations = equation_count(r.fcs_count);
    w.integer(equations);
    for (size_t e = 0; e < static_cast<size_t>(equations); ++e)
        write_fcs(w, r.fcs[e]);
    // The block of 20 ints.
    w.integer(r.lizi_fcs);
    w.integer(r.rongjie);
    w.integer(r.speed);
    w.integers(r.int_spare);
    // Ends the blame with this record; otherwise a refusal in the next object would be put down to
    // this one's amount.
    w.blame({}, {});
}

// Both ends are brought to zoom 1 and the rest goes out as it is held. document_line_count allows
// 25 lines for this record, a number to raise with any new field.
void write_dg(DocWriter& w, const DAOGUAN& d)
{
    w.where("导管“" + d.name + "”");
    w.integer(d.used);
    w.text(d.name);
    w.position(d.x1);
    w.position(d.y1);
    w.position(d.x2);
    w.position(d.y2);
    w.integers(d.reserved_ints);
    w.integer(d.shape);
    w.text(d.link1_name);
    w.integer(d.link1);
    w.integer(d.moved1);
    w.text(d.link2_name);
    w.integer(d.link2);
    w.integer(d.moved2);
    w.integer(d.path_flag);
    w.integer(d.path_spare);
    w.integer(d.visited);
    w.integers(d.visit_spare);
    for (double v : d.reserved_d)
        w.real(v);
}

// Ten lines for the object itself, then nine for each series. Only x and y follow the zoom; scales
// and origins are stored unchanged.
void write_fun_graph(DocWriter& w, const FUN_GRAPH& g)
{
    w.integer(g.used);
    w.position(g.x);
    w.position(g.y);
    w.real(g.x_scale);
    w.real(g.y_scale);
    w.real(g.x_org);
    w.real(g.y_org);
    w.integer(g.back_color);
    w.integer(g.axis_color);
    w.integer(g.transparent);
    for (size_t s = 0; s < static_cast<size_t>(kFunGraphSeries); ++s) {
        w.integer(g.series_color[s]);
        w.integer(g.spare_a[s]);
        w.real(g.last_x[s]);
        w.real(g.cur_x[s]);
        w.integer(g.spare_b[s]);
        w.real(g.last_y[s]);
        w.real(g.cur_y[s]);
        w.text(g.x_var[s]);
        w.text(g.y_var[s]);
    }
}

// Only x and y are brought to zoom 1. The width and height go out unchanged, and the reader leaves
// them unscaled as well.
void write_zhu_shi(DocWriter& w, const ZHU_SHI_S& z)
{
    w.integer(z.used);
    w.position(z.x);
    w.position(z.y);
    w.integer(z.w);
    w.integer(z.h);
    w.font(z);
    w.text_block(z.lines);
}

// As with an annotation, the zoom touches x and y alone, not the four sizes.
void write_button(DocWriter& w, const BUTTON& b)
{
    w.integer(b.used);
    w.position(b.x);
    w.position(b.y);
    w.integer(b.text_w);
    w.integer(b.text_h);
    w.font(b);
    w.text(b.caption);
    w.integer(b.w);
    w.integer(b.h);
    w.integer(b.border_style);
    w.integer(b.color1);
    w.integer(b.color2);
    w.integer(b.color3);
    w.integer(b.color4);
    w.integers(b.spare);
}

void write_label(DocWriter& w, const ZHU_SHI_S& label)
{
    // Offsets from the object's centre at zoom 1: stored as they are.
    w.integer(label.used);
    w.offset(label.x);
    w.offset(label.y);
    w.integer(label.w);
    w.integer(label.h);
    w.font(label);
    w.text_block(label.lines);
}

// ---- Reader ----------------------------------------------------------------

// Walks the lines with a running index, from a list of lines or taking them
// from a file's bytes only as they are needed. A line taken from the bytes is
// held only until the next is taken, unless the experiment keeps it (a text
// line): what the reader holds beside the bytes is what the experiment holds.
// The first fault sticks: every later read returns a neutral value, and the
// loops stop at the next check.
class DocReader {
public:
    // Just one of lines_ and stream_ is set, and a null stream_ selects the list. For a stream the
    // line count has to be right, since text_block measures the lines left by it.
    explicit DocReader(const std::vector<std::string>& lines) : lines_(&lines), line_count_(lines.size()) {}
    // `line_count` is the number of lines in the stream.
    DocReader(platform::ByteLines& stream, size_t line_count) : stream_(&stream), line_count_(line_count) {}

    bool failed() const { return fault_line_ != 0; }
    size_t fault_line() const { return fault_line_; }
    const std::string& why() const { return why_; }
    bool at_end() const { return stream_ ? stream_->AtEnd() : pos_ >= lines_->size(); }

    int32_t integer() { return ranged(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()); }
    // A count that fails comes back as 0, so a loop over it runs no times and no array is indexed
    // with a bad number.
    int32_t count(int32_t max) { return ranged(0, max); }
    int32_t position() { return ranged(-kDocPositionLimit, kDocPositionLimit); }
    uint8_t byte() { return static_cast<uint8_t>(ranged(0, 255)); }

    // Both ends are allowed values: with 0..255, 255 passes and 256 is a fault at the line just
    // taken. The 0 returned after a fault lies inside the range of each caller here.
    int32_t ranged(int32_t lo, int32_t hi)
    {
        const std::string* line = next();
        if (!line)
            return 0;
        const std::optional<int32_t> v = platform::ParseInt(*line);
        if (!v)
            return fail_int(0, "\"" + clip(*line) + "\" is not an integer");
        if (*v < lo || *v > hi)
            return fail_int(0, std::to_string(*v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
        return *v;
    }

    double real() { return real_in(-std::numeric_limits<double>::infinity(), true); }
    // A real that must be above `floor` (strictly) when `or_equal` is false.
    double real_in(double floor, bool or_equal)
    {
        const std::string* line = next();
        if (!line)
            return 0;
        const std::optional<double> v = platform::ParseReal(*line);
        if (!v)
            return fail_real("\"" + clip(*line) + "\" is not a number");
        if (!std::isfinite(*v))
            return fail_real("\"" + clip(*line) + "\" is not a finite number");
        // The test the writer uses too, so a number accepted here can be saved again.
        if (!storable_real(*v))
            return fail_real("\"" + clip(*line) + "\" could not be stored again");
        // NaN has been refused above; it would pass here, as both comparisons are false for it.
        // With a floor of 0 and `or_equal` false, 0 is refused and 0.5 is taken.
        if (or_equal ? *v < floor : *v <= floor)
            return fail_real(*line + " is too small here");
        return *v;
    }
    double zoom()
    {
        const double z = real();
        // After a fault real() gives 0, which is below the range, so the check is made only for a
        // zoom that was really read.
        if (!failed() && (z < kDocZoomMin || z > kDocZoomMax))
            return fail_real("zoom " + platform::FormatReal(z) + " is outside 1..2");
        return z;
    }

    // More lenient than the number reads: a line other than exactly "1" counts as off and raises
    // no fault.
    bool bit()
    {
        const std::string* line = next();
        return line && *line == "1";
    }

    // After a fault `out` keeps what it held before.
    void text(std::string& out)
    {
        if (const std::string* line = next())
            out = *line;
    }

    // A text block: its line count (no more than the lines left), then the lines.
    void text_block(std::vector<std::string>& out)
    {
        // Taken without a bound of its own; the two checks below limit it before any memory is set
        // aside. With 10 lines left, a count of 11 is refused, and the fault is reported at the
        // count line because pos_ has not moved on.
        const int32_t n = count(std::numeric_limits<int32_t>::max());
        if (failed())
            return;
        // A count beyond the lines left fails at once, before any line is
        // taken, whatever it claims.
        if (static_cast<size_t>(n) > line_count_ - pos_) {
            fail_int(0, "a text of " + std::to_string(n) + " lines runs past the end");
            return;
        }
        // So does one beyond what all texts of a document may hold together.
        if (n > kDocTextLineLimit - text_lines_) {
            fail_int(0, "the texts hold more than " + std::to_string(kDocTextLineLimit) + " lines");
            return;
        }
        // The check above leaves n no larger than what remains of the limit, so the sum stays
        // within the limit and cannot overflow.
        text_lines_ += n;
        // The list branch copies its slice in one step and replaces `out`; the stream branch
        // appends to it. Callers therefore empty `out` first, so that both give the same text.
        if (!stream_) {
            out.assign(lines_->begin() + static_cast<std::ptrdiff_t>(pos_),
                       lines_->begin() + static_cast<std::ptrdiff_t>(pos_ + static_cast<size_t>(n)));
            pos_ += static_cast<size_t>(n);
            return;
        }
        out.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n && !failed(); ++i)
            if (const std::string* line = next())
                out.push_back(*line);
    }

    // The first line, before any other is read: false, and a fault at line
    // 1, when there is none.
    bool first(std::string& head)
    {
        if (at_end()) {
            fault_line_ = 1;
            why_ = "the document is empty";
            return false;
        }
        text(head);
        return true;
    }

    // Follows DocWriter::font line for line. The flags are gathered in a local and stored once, so
    // bits of the record's earlier style do not survive.
    template <class Rec>
    void font(Rec& r)
    {
        r.font_charset = byte();
        r.font_color = integer();
        r.font_height = integer();
        r.font_pitch = byte();
        r.font_size = integer();
        uint8_t style = 0;
        if (bit())
            style |= kFontBold;
        if (bit())
            style |= kFontItalic;
        if (bit())
            style |= kFontUnderline;
        if (bit())
            style |= kFontStrikeOut;
        r.font_style = style;
        text(r.font_name);
    }

    template <class T, size_t N>
    void integers(std::array<T, N>& a)
    {
        for (T& v : a)
            v = integer();
    }

private:
    // Gives null after any fault, which is how the first fault sticks. From a stream the pointer
    // leads to current_, which the next call overwrites, so callers copy what they keep.
    const std::string* next()
    {
        if (failed())
            return nullptr;
        if (at_end()) {
            fault_line_ = pos_ + 1;
            why_ = "the document ends early";
            return nullptr;
        }
        ++pos_;
        if (!stream_)
            return &(*lines_)[pos_ - 1];
        std::string_view line;
        stream_->Next(line);
        current_.assign(line);
        return &current_;
    }

    // After next() has taken the bad line, pos_ is its 1-based number.
    int32_t fail_int(int32_t neutral, const std::string& why)
    {
        // A fault already noted is left alone, so the reason always belongs to the line number
        // kept with it.
        if (!failed()) {
            fault_line_ = pos_;
            why_ = why;
        }
        return neutral;
    }
    double fail_real(const std::string& why)
    {
        fail_int(0, why);
        return 0;
    }

    static std::string clip(const std::string& s)
    {
        constexpr size_t kMax = 40;
        return s.size() > kMax ? s.substr(0, kMax) + "..." : s;
    }

    const std::vector<std::string>* lines_ = nullptr;
    platform::ByteLines* stream_ = nullptr;
    std::string current_; // the line taken last from the stream
    size_t line_count_ = 0;
    size_t pos_ = 0;
    int32_t text_lines_ = 0; // in the text blocks taken so far
    size_t fault_line_ = 0;
    std::string why_;
};

// Both counts are held to kFcsSideMax before they index the arrays. The loops test failed() as
// well, so a fault inside an entry ends them at once.
void read_fcs(DocReader& in, FANGCHENGSHI& f)
{
    f.flag = in.integer();
    in.text(f.name);
    f.fyw_count = in.count(kFcsSideMax);
    f.scw_count = in.count(kFcsSideMax);
    for (size_t k = 0; k < static_cast<size_t>(f.fyw_count) && !in.failed(); ++k) {
        in.text(f.fyw[k]);
        f.fyw_xs[k] = in.integer();
    }
    for (size_t k = 0; k < static_cast<size_t>(f.scw_count) && !in.failed(); ++k) {
        in.text(f.scw[k]);
        f.scw_xs[k] = in.integer();
    }
    f.heat = in.real();
    in.text(f.condition);
    f.speed = in.real();
    f.balance = in.real();
    in.text(f.mode);
    // Not stored: an equation read from a document has an empty type.
}

// `kind` has to be read before the capacity, since it decides whether 0 is refused there. Below
// version 3 there are no lines for pic_file, the spare texts or the last block: the texts keep
// their starting values and the block gets fixed ones. After a fault the numbers still to come are
// set to 0, the capacity among them, so such a record must not be used.
void read_rq(DocReader& in, RONGQI& r, int version)
{
    r.used = in.integer();
    in.text(r.name);
    r.kind = in.integer();
    r.variant = in.integer();
    r.x = in.position();
    r.y = in.position();
    r.pour_state = in.integer();
    r.clamp_angle = in.real();
    // Vessels, bottles and dispensers divide by their capacity.
    r.capacity = has_amounts(r.kind) ? in.real_in(0, false) : in.real();
    r.liquid_h = in.real();
    r.capped = in.integer();
    in.integers(r.mouth);
    r.stopper_color = in.integer();
    r.capped2 = in.integer();
    in.integers(r.mouth2);
    r.stopper2_color = in.integer();
    r.clamp = in.integer();
    r.ring = in.integer();
    r.rod_hit_x = in.integer();
    r.clamp_h = in.integer();
    r.spare_int = in.integer();
    r.ring_h = in.integer();
    in.text(r.parent);
    r.attach = in.integer();
    r.wendu = in.real();
    if (version >= 3) {
        in.text(r.pic_file);
        in.text(r.spare_text[0]);
        in.text(r.spare_text[1]);
    }
    r.stream_color = in.integer();
    r.heated = in.integer();
    r.smart_fcs = in.integer();
    r.over_qiti = in.real();
    r.spare_real[0] = in.real();
    r.spare_real[1] = in.real();
    r.yp_count = in.count(kRqYpMax);
    for (size_t k = 0; k < static_cast<size_t>(r.yp_count) && !in.failed(); ++k) {
        in.text(r.yp_name[k]);
        r.yp_g[k] = in.real();
        r.yp_mol[k] = in.real();
    }
    r.fcs_count = in.count(kRqFcsMax);
    for (size_t e = 0; e < static_cast<size_t>(r.fcs_count) && !in.failed(); ++e)
        read_fcs(in, r.fcs[e]);
    if (version >= 3) {
        r.lizi_fcs = in.integer();
        r.rongjie = in.integer();
        r.speed = in.integer();
        in.integers(r.int_spare);
    } else {
        // Values for documents that lack the block: all 0 except speed, which becomes 10.
        r.lizi_fcs = 0;
        r.rongjie = 0;
        r.int_spare = {};
        r.speed = 10;
    }
    // Called last, when every field this function reads is in place.
    changed_setting(r);
}

// Takes the lines in the order of write_dg. The ends stay at zoom 1 until read_experiment knows
// the document's zoom.
void read_dg(DocReader& in, DAOGUAN& d)
{
    d.used = in.integer();
    in.text(d.name);
    d.x1 = in.position();
    d.y1 = in.position();
    d.x2 = in.position();
    d.y2 = in.position();
    in.integers(d.reserved_ints);
    d.shape = in.integer();
    in.text(d.link1_name);
    d.link1 = in.integer();
    d.moved1 = in.integer();
    in.text(d.link2_name);
    d.link2 = in.integer();
    d.moved2 = in.integer();
    d.path_flag = in.integer();
    d.path_spare = in.integer();
    d.visited = in.integer();
    in.integers(d.visit_spare);
    for (double& v : d.reserved_d)
        v = in.real();
}

void read_fun_graph(DocReader& in, FUN_GRAPH& g)
{
    g.used = in.integer();
    g.x = in.position();
    g.y = in.position();
    g.x_scale = in.real();
    g.y_scale = in.real();
    g.x_org = in.real();
    g.y_org = in.real();
    g.back_color = in.integer();
    g.axis_color = in.integer();
    g.transparent = in.integer();
    for (size_t s = 0; s < static_cast<size_t>(kFunGraphSeries); ++s) {
        g.series_color[s] = in.integer();
        g.spare_a[s] = in.integer();
        g.last_x[s] = in.real();
        g.cur_x[s] = in.real();
        g.spare_b[s] = in.integer();
        g.last_y[s] = in.real();
        g.cur_y[s] = in.real();
        in.text(g.x_var[s]);
        in.text(g.y_var[s]);
    }
}

void read_zhu_shi(DocReader& in, ZHU_SHI_S& z)
{
    z.used = in.integer();
    z.x = in.position();
    z.y = in.position();
    z.w = in.integer();
    z.h = in.integer();
    in.font(z);
    // Emptied first because text_block adds to the list when it reads from a stream.
    z.lines.clear();
    in.text_block(z.lines);
}

void read_button(DocReader& in, BUTTON& b)
{
    b.used = in.integer();
    b.x = in.position();
    b.y = in.position();
    b.text_w = in.integer();
    b.text_h = in.integer();
    in.font(b);
    in.text(b.caption);
    b.w = in.integer();
    b.h = in.integer();
    b.border_style = in.integer();
    b.color1 = in.integer();
    b.color2 = in.integer();
    b.color3 = in.integer();
    b.color4 = in.integer();
    in.integers(b.spare);
}

void read_label(DocReader& in, ZHU_SHI_S& label)
{
    label.used = in.integer();
    label.x = in.position(); // an offset, bounded like a position
    label.y = in.position();
    label.w = in.integer();
    label.h = in.integer();
    in.font(label);
    label.lines.clear();
    in.text_block(label.lines);
}

// With a line count of 3, a version 2 document still holds 500 lines here. Leaving 497 of them
// unread would make the next program's count come from one of its texts. The other versions hold
// just the 3, and line_count is 3 either way.
void read_program(DocReader& in, cx& p, int version)
{
    p.line_count = in.count(kCxLines);
    in.integers(p.extra);
    // Version 2 fills all 500 line slots whatever the line count.
    const int stored = version == 2 ? kCxLines : p.line_count;
    for (size_t k = 0; k < static_cast<size_t>(stored) && !in.failed(); ++k)
        in.text(p.line[k]);
}

template <class Slots>
void scale_slots_in_use(Slots& slots, double zoom)
{
    // Ends at the first unused slot, as slots_in_use does, and changes only the position, never
    // the sizes.
    for (auto& s : slots) {
        if (s.used == 0)
            break;
        s.x = scaled_position(s.x, zoom);
        s.y = scaled_position(s.y, zoom);
    }
}

// The number of lines experiment_lines writes, to size its list once.
size_t document_line_count(const Experiment& exp)
{
    // Follows the writer record by record. An object takes 62 lines of its own, 5 for each yp
    // entry (three in the record, two in the later pass) and 16 plus its text for the label: with
    // 2 entries, no equations and an empty label, 62 + 10 + 16 = 88. The result only sizes a
    // reserve, so a wrong number costs time and not correctness.
    size_t n = 5 + 25 * static_cast<size_t>(exp.dg_count());
    for (const RONGQI& r : exp.myrq) {
        const auto species = static_cast<size_t>(species_count(r));
        n += 62 + 5 * species + 16 + r.label.lines.size();
        for (int e = 0; e < equation_count(r.fcs_count); ++e) {
            const FANGCHENGSHI& f = r.fcs[static_cast<size_t>(e)];
            // Nine fixed lines and two for each entry: two entries on one side and one on the
            // other make 9 + 2 * 3 = 15.
            n += 9 + 2 * static_cast<size_t>(side_count(f.fyw_count) + side_count(f.scw_count));
        }
    }
    n += 1 + 7 * static_cast<size_t>(clamp_count(exp.allbl.count, kBlMax));
    n += 1 + 55 * static_cast<size_t>(slots_in_use(exp.myfun_graph));
    n += 1;
    for (int i = 0; i < slots_in_use(exp.myzhu_shi_s); ++i)
        n += 16 + exp.myzhu_shi_s[static_cast<size_t>(i)].lines.size();
    n += 1;
    for (int i = 0; i < clamp_count(exp.allcx.count, kCxMax); ++i)
        n += 4 + static_cast<size_t>(clamp_count(exp.allcx.items[static_cast<size_t>(i)].line_count, kCxLines));
    // The 2 are the line of the zoom and the line of the button count.
    n += 2 + 26 * static_cast<size_t>(slots_in_use(exp.mybutton));
    return n;
}

} // namespace

std::string single_line(std::string_view text)
{
    std::string s(text);
    // Going byte by byte is right for UTF-8, where CR and LF never occur inside a longer
    // character. Each is replaced one for one, so CR LF becomes two spaces and the length stays
    // the same.
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

int32_t stored_position(int32_t p, double zoom)
{
    // A position of 150 at zoom 1.5 is stored as 100.
    return round_to_int32(static_cast<double>(p) / usable_zoom(zoom));
}

int32_t scaled_position(int32_t s, double zoom)
{
    // The inverse of stored_position, but both results are whole numbers, so a position need not
    // come back exactly: an odd one such as 101 at zoom 2 returns as an even neighbour.
    return round_to_int32(static_cast<double>(s) * usable_zoom(zoom));
}

std::vector<std::string> annotation_record_lines(const ZHU_SHI_S& z)
{
    std::vector<std::string> out;
    // Zoom 1 leaves the position as the record has it. A value noted as refused is still among the
    // lines; the caller is not told of it.
    DocWriter w(out, 1.0);
    write_zhu_shi(w, z);
    return out;
}

namespace {

// Sets the order that read_experiment has to follow: header, counts and next ids, the two kinds of
// records, the yp texts, variables, curves, annotations, programs, zoom, buttons, labels. where()
// is called ahead of each group or item so that a refusal can name it.
void write_experiment(DocWriter& w, const Experiment& exp)
{
    const int rq_count = exp.myrq_count();
    const int dg_count = exp.dg_count();

    w.where("实验");
    w.text(kCemHeader);
    w.integer(rq_count);
    w.integer_in(exp.rq_next_id, 0, kNextIdMax);
    w.integer(dg_count);
    w.integer_in(exp.dg_next_id, 0, kNextIdMax);
    for (const RONGQI& r : exp.myrq)
        write_rq(w, r);
    for (const DAOGUAN& d : exp.mydg)
        write_dg(w, d);
    // These texts carry no count of their own. The reader relies on the count in each object's
    // record, so both passes must use the same species_count.
    for (const RONGQI& r : exp.myrq) {
        const int species = species_count(r);
        for (size_t k = 0; k < static_cast<size_t>(species); ++k) {
            w.text(r.yp_mol_bl[k]);
            w.text(r.yp_g_bl[k]);
        }
    }

    const int variables = clamp_count(exp.allbl.count, kBlMax);
    w.integer(variables);
    for (size_t i = 0; i < static_cast<size_t>(variables); ++i) {
        const bl& v = exp.allbl.items[i];
        w.where("变量“" + v.name + "”");
        w.integer(v.kept);
        w.integer(v.var_type);
        w.integer(v.value_type);
        w.text(v.name);
        w.text(v.description);
        w.text(v.current);
        w.text(v.initial);
    }

    const int curves = slots_in_use(exp.myfun_graph);
    w.integer(curves);
    for (size_t i = 0; i < static_cast<size_t>(curves); ++i) {
        w.where("曲线对象" + std::to_string(i + 1));
        write_fun_graph(w, exp.myfun_graph[i]);
    }

    const int notes = slots_in_use(exp.myzhu_shi_s);
    w.integer(notes);
    for (size_t i = 0; i < static_cast<size_t>(notes); ++i) {
        w.where("注释" + std::to_string(i + 1));
        write_zhu_shi(w, exp.myzhu_shi_s[i]);
    }

    const int programs = clamp_count(exp.allcx.count, kCxMax);
    w.integer(programs);
    for (size_t i = 0; i < static_cast<size_t>(programs); ++i) {
        const cx& p = exp.allcx.items[i];
        // The clamped count is the one written, and just that many lines follow it.
        const int n = clamp_count(p.line_count, kCxLines);
        w.integer(n);
        w.integers(p.extra);
        for (size_t k = 0; k < static_cast<size_t>(n); ++k)
            w.text(p.line[k]);
    }

    w.where("实验的放大倍数");
    // Stored even when it is refused. The range test is put so that NaN fails it too, and
    // fail_last then marks this very line.
    w.real(exp.zoom);
    if (!(exp.zoom >= kDocZoomMin && exp.zoom <= kDocZoomMax))
        w.fail_last();

    const int buttons = slots_in_use(exp.mybutton);
    w.integer(buttons);
    for (size_t i = 0; i < static_cast<size_t>(buttons); ++i) {
        w.where("按钮" + std::to_string(i + 1));
        write_button(w, exp.mybutton[i]);
    }

    // Labels have no count either: there is one for each object, in the order of the object
    // records.
    for (const RONGQI& r : exp.myrq) {
        w.where("仪器“" + r.name + "”的标签");
        write_label(w, r.label);
    }
}

} // namespace

// Gives the lines even when one holds a value that the reader would refuse; the overload below
// reports that.
std::vector<std::string> experiment_lines(const Experiment& exp)
{
    std::vector<std::string> out;
    out.reserve(document_line_count(exp));
    DocWriter w(out, exp.zoom);
    write_experiment(w, exp);
    return out;
}

// All lines are there even when the result is CannotSave, so the status has to be checked before
// they are stored. The line number is where the refused value stands, while the value quoted may
// be the blamed amount behind it.
DocResult experiment_lines(const Experiment& exp, std::vector<std::string>& lines)
{
    lines.clear();
    lines.reserve(document_line_count(exp));
    DocWriter w(lines, exp.zoom);
    write_experiment(w, exp);
    DocResult res;
    if (!w.failed())
        return res;
    res.status = DocStatus::CannotSave;
    res.line = w.fault_line();
    res.message = !w.fault_message().empty()
                      ? w.fault_message()
                      : w.fault_where() + "有一个值“" + w.fault_value() + "”超出了实验文件能保存的范围。";
    res.detail = "line " + std::to_string(res.line) + ": the reader refuses \"" + w.fault_value() + "\"";
    return res;
}

namespace {

constexpr const char* kNotCodePage936 = "not valid code page 936 text";

// `message` is for the user and shows the source through ShownName; `detail` has the source as
// given, with the reason.
DocResult damaged_at(size_t line, const std::string& source, const std::string& why)
{
    DocResult res;
    res.status = DocStatus::Damaged;
    res.line = line;
    res.message = kMsgDocDamaged + platform::ShownName(source) + "，第" + std::to_string(line) + "行。";
    res.detail = source + ", line " + std::to_string(line) + ": " + why;
    return res;
}

// `scratch` has to arrive cleared, since records are appended to it and parts that the document
// lacks keep their values. After a failure it may be half filled, with positions still at zoom 1,
// and should be discarded.
DocResult read_experiment(DocReader& in, Experiment& scratch, const std::string& source)
{
    DocResult res;
    if (std::string head; in.first(head)) {
        // The writer uses kCemHeader, which is read in the same way as the V3 header. An empty
        // document never gets here: first() has noted the fault, and the failed() test near the
        // end reports it.
        if (head == kCemHeaderV1)
            res.doc_version = 1;
        else if (head == kCemHeaderV2)
            res.doc_version = 2;
        else if (head == kCemHeaderV3 || head == kCemHeader)
            res.doc_version = 3;
        if (res.doc_version == 0) {
            res.status = DocStatus::WrongVersion;
            res.message = kMsgWrongDocVersion;
            res.detail = source + ": the first line is no known header";
            return res;
        }
    }
    const int version = res.doc_version;

    // The reads are not checked one by one. After a fault each gives a neutral value, counts give
    // 0, and a single test further down reports the fault.
    const int32_t rq_count = in.count(kMaxRq);
    scratch.rq_next_id = in.count(kNextIdMax);
    const int32_t dg_count = in.count(kMaxDg);
    scratch.dg_next_id = in.count(kNextIdMax);

    for (int32_t i = 0; i < rq_count && !in.failed(); ++i) {
        // Every member of a record has its initializer, so the record needs
        // no zeroing first: 60 KB an object that a full bench would clear
        // for nothing.
        auto r = std::make_unique_for_overwrite<RONGQI>();
        // Has to run before read_rq, which sets only the fields that the document's version
        // stores.
        init_rq(*r);
        read_rq(in, *r, version);
        scratch.myrq.append(std::move(r));
    }
    for (int32_t j = 0; j < dg_count && !in.failed(); ++j) {
        auto d = std::make_unique<DAOGUAN>();
        read_dg(in, *d);
        scratch.mydg.append(std::move(d));
    }
    for (RONGQI& r : scratch.myrq) {
        for (size_t k = 0; k < static_cast<size_t>(r.yp_count) && !in.failed(); ++k) {
            in.text(r.yp_mol_bl[k]);
            in.text(r.yp_g_bl[k]);
        }
    }

    const int32_t variables = in.count(kBlMax);
    // The count is set only when it was read, so a fault does not alter it.
    if (!in.failed())
        scratch.allbl.count = variables;
    for (size_t i = 0; i < static_cast<size_t>(variables) && !in.failed(); ++i) {
        bl& v = scratch.allbl.items[i];
        v.kept = in.integer();
        v.var_type = in.integer();
        v.value_type = in.integer();
        in.text(v.name);
        in.text(v.description);
        in.text(v.current);
        in.text(v.initial);
    }

    // Records fill the slots from 0 up without gaps, the packing that slots_in_use counts on.
    const int32_t curves = in.count(kFunGraphSlots);
    for (size_t i = 0; i < static_cast<size_t>(curves) && !in.failed(); ++i)
        read_fun_graph(in, scratch.myfun_graph[i]);

    const int32_t notes = in.count(kZhuShiSlots);
    for (size_t i = 0; i < static_cast<size_t>(notes) && !in.failed(); ++i)
        read_zhu_shi(in, scratch.myzhu_shi_s[i]);

    // A document may end after its annotations: the programs stay as
    // clear_lab left them (and a version 2 or 3 document then lacks its zoom).
    if (!in.failed() && !in.at_end()) {
        const int32_t programs = in.count(kCxMax);
        if (!in.failed())
            scratch.allcx.count = programs;
        for (size_t i = 0; i < static_cast<size_t>(programs) && !in.failed(); ++i)
            read_program(in, scratch.allcx.items[i], version);
    }

    // Version 1 has no zoom line, so its positions pass through the scaling below unchanged.
    scratch.zoom = 1.0;
    if (version >= 2) {
        const double z = in.zoom();
        if (!in.failed())
            scratch.zoom = z;
    }

    // Older versions have neither buttons nor labels, and those keep their starting values.
    if (version >= 3) {
        const int32_t buttons = in.count(kButtonSlots);
        for (size_t i = 0; i < static_cast<size_t>(buttons) && !in.failed(); ++i)
            read_button(in, scratch.mybutton[i]);
        for (RONGQI& r : scratch.myrq) {
            if (in.failed())
                break;
            read_label(in, r.label);
        }
    }

    // The first fault of the whole read surfaces here, before any position is scaled. Lines left
    // over after the last one wanted raise no fault.
    if (in.failed())
        return damaged_at(in.fault_line(), source, in.why());

    // Back from zoom 1 to the document's zoom.
    const double zoom = scratch.zoom;
    // The zoom stands after the positions in the document, so the scaling has to wait until here:
    // a stored 100 at zoom 1.5 becomes 150. Labels are left out because theirs are offsets kept at
    // zoom 1.
    for (RONGQI& r : scratch.myrq) {
        r.x = scaled_position(r.x, zoom);
        r.y = scaled_position(r.y, zoom);
    }
    for (DAOGUAN& d : scratch.mydg) {
        d.x1 = scaled_position(d.x1, zoom);
        d.y1 = scaled_position(d.y1, zoom);
        d.x2 = scaled_position(d.x2, zoom);
        d.y2 = scaled_position(d.y2, zoom);
    }
    scale_slots_in_use(scratch.myfun_graph, zoom);
    scale_slots_in_use(scratch.myzhu_shi_s, zoom);
    scale_slots_in_use(scratch.mybutton, zoom);
    return res;
}

} // namespace

DocResult read_experiment_lines(const std::vector<std::string>& lines, Experiment& scratch, const std::string& source)
{
    DocReader in(lines);
    return read_experiment(in, scratch, source);
}

DocResult read_experiment_bytes(const std::string& bytes, Experiment& scratch, const std::string& source,
                                std::vector<std::string>& lines)
{
    lines.clear();
    // The stream and the line count must use the same line-end rule, or text_block would misjudge
    // how many lines are left.
    platform::ByteLines stream(bytes, platform::LineEnds::AnyCrOrLf);
    DocReader in(stream, platform::LineCount(bytes, platform::LineEnds::AnyCrOrLf));
    DocResult res = read_experiment(in, scratch, source);
    // Bytes that are not code page 936 anywhere in the file are its fault,
    // before any the reader found.
    const size_t bad_line = stream.FirstBadLine() ? stream.FirstBadLine() : stream.FirstBadLineLeft();
    // The reader may have stopped early, at a fault or an unknown header, so the part it did not
    // reach counts as well. A bad line replaces whatever result there was, even a wrong version.
    if (bad_line)
        res = damaged_at(bad_line, source, kNotCodePage936);
    // Only a document that was read is kept as lines as well.
    if (res.ok())
        split_document_bytes(bytes, lines, source);
    // `lines` is filled only for a document that was read and is empty otherwise.
    return res;
}

// Converts the whole text in one call and goes line by line only after a failure, to find the
// first line to name. `bytes` is empty whenever the result is a refusal.
DocResult document_bytes(const std::vector<std::string>& lines, std::string& bytes)
{
    bytes.clear();
    size_t size = 0;
    // The 2 is for CR LF: lines of 3 and 5 bytes need 5 + 7 = 12.
    for (const std::string& s : lines)
        size += s.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& s : lines) {
        text += s;
        text += "\r\n";
    }
    if (platform::Utf8ToCp936(text, bytes))
        return {};
    bytes.clear();
    DocResult res;
    res.status = DocStatus::CannotSave;
    std::string scratch;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!platform::Utf8ToCp936(lines[i], scratch)) {
            res.message = "“" + lines[i] + "”中有不能保存到文件里的字符。";
            res.detail = "line " + std::to_string(i + 1) + " holds a character that code page 936 cannot represent";
            res.line = i + 1;
            return res;
        }
    }
    // Reached when each line converts by itself although the joined text did not, so there is no
    // line to name.
    res.message = "实验中有不能保存到文件里的字符。";
    res.detail = "no converter for code page 936";
    return res;
}

// Uses the same line-end rule as read_experiment_bytes, so line numbers mean the same in both.
DocResult split_document_bytes(std::string_view bytes, std::vector<std::string>& lines, const std::string& source)
{
    lines.clear();
    const std::string text(bytes);
    platform::ByteLines stream(text, platform::LineEnds::AnyCrOrLf);
    std::string_view line;
    // The view is copied into the list at once, before the stream moves on to its next line.
    while (stream.Next(line))
        lines.emplace_back(line);
    if (!stream.FirstBadLine())
        return {};
    // One bad line empties the whole list, so a caller cannot go on with part of a document.
    lines.clear();
    return damaged_at(stream.FirstBadLine(), source, kNotCodePage936);
}

} // namespace tesmora::lab
