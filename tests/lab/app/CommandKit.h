// Fakes of the window, the dialogs and the desktop for the laboratory's
// commands, and a scratch program folder.
#pragma once

#include <unistd.h>

#include <QImage>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lab/app/LabCommands.h"
#include "platform/Messages.h"

namespace tesmora::cmdkit {

using namespace tesmora::lab;

struct FakeHost : LabCommandHost {
    bool touched = false;
    int stops = 0, prepars = 0, redraws = 0, aligns = 0, zoom_resets = 0, replaced = 0, deletes = 0;
    std::vector<int> pictured;
    std::vector<int> editors;
    std::function<void()> on_stop;
    std::function<void(int)> on_editor;
    QImage bench;
    // The point reported by down_point(). The clipboard test sets it to {60, 70} and expects the
    // pasted annotation at x 60.
    std::array<int, 2> down{300, 200};

    FakeHost() : bench(400, 300, QImage::Format_RGB32) { bench.fill(Qt::white); }
    bool bench_touched() const override { return touched; }
    void stop_run() override
    {
        ++stops;
        // The count is raised first, so the callback already sees this stop included.
        if (on_stop)
            on_stop();
    }
    void prepar() override { ++prepars; }
    void redraw() override { ++redraws; }
    void align_image() override { ++aligns; }
    void reset_zoom_buttons() override { ++zoom_resets; }
    void experiment_replaced() override { ++replaced; }
    const QImage bench_picture() const override { return bench; }
    std::array<int, 2> down_point() const override { return down; }
    void delete_selection() override { ++deletes; }
    void load_pictures(int i) override { pictured.push_back(i); }
    void library_editor(int which) override
    {
        editors.push_back(which);
        if (on_editor)
            on_editor(which);
    }
};

struct FakeDialogs : LabDialogs {
    // Answers of the file dialogs in turn; nothing left answers "cancel".
    std::deque<std::optional<std::string>> files;
    // Both file dialogs append here, so the order of calls is kept across choose_file and
    // browse_file.
    std::vector<FileDialogRequest> requests;
    // Browse-open: the names highlighted in turn, then the answer.
    std::vector<std::string> highlights;
    std::function<void()> after_each_highlight;
    std::optional<std::string> browse_answer;
    // TForm10 / Tnetbuilder_set: nothing means cancel.
    std::optional<int> toolbar_choice = 1;
    // Holds a default page from the start, so the courseware dialog is accepted unless a test
    // resets this.
    std::optional<CoursewarePage> page = CoursewarePage{};
    std::optional<int32_t> pic_style_choice;
    int abouts = 0, printer_setups = 0;
    bool print_accepted = true;

    std::optional<std::string> choose_file(const FileDialogRequest& r) override
    {
        requests.push_back(r);
        if (files.empty())
            return std::nullopt;
        // Answers are used up front to back. With {"a", nullopt} queued, the first call gives "a",
        // the second cancels, and later calls cancel because the queue is empty.
        auto f = files.front();
        files.pop_front();
        return f;
    }
    std::optional<std::string> browse_file(const FileDialogRequest& r,
                                           const std::function<void(const std::string&)>& highlighted) override
    {
        requests.push_back(r);
        for (const std::string& h : highlights) {
            // Runs before the dialog returns its answer, so the caller's handling of a highlight
            // takes effect even when browse_answer is empty and the dialog ends in a cancel.
            highlighted(h);
            if (after_each_highlight)
                after_each_highlight();
        }
        return browse_answer;
    }
    bool compile_settings(ExportWords& w) override
    {
        // On cancel the words are left untouched; on acceptance both fields are written before
        // true is returned.
        if (!toolbar_choice)
            return false;
        w.export_with_toolbar = *toolbar_choice;
        w.export_settings_ok = 1;
        return true;
    }
    std::optional<CoursewarePage> courseware_settings(ExportWords& w) override
    {
        // Here page alone decides between acceptance and cancel. An empty toolbar_choice does not
        // cancel as it does in compile_settings, but counts as 1.
        if (page) {
            w.export_with_toolbar = toolbar_choice.value_or(1);
            w.export_settings_ok = 1;
        }
        return page;
    }
    void lab_settings(int32_t& style) override
    {
        // Without a choice the caller's style keeps the value it came in with.
        if (pic_style_choice)
            style = *pic_style_choice;
    }
    void about() override { ++abouts; }
    bool choose_printer(QPrinter&) override { return print_accepted; }
    void printer_setup(QPrinter&) override { ++printer_setups; }
};

struct FakeDesktop : LabDesktop {
    std::string text;
    QImage image;
    int images = 0;
    std::vector<std::string> urls;
    bool url_taken = true;
    std::vector<std::string> started;
    bool start_ok = true;
    // A program missing here is reported by find_program as an empty string.
    std::map<std::string, std::string> on_path; // program name -> full path

    void set_clipboard_text(const std::string& t) override { text = t; }
    std::string clipboard_text() override { return text; }
    void set_clipboard_image(const QImage& i) override
    {
        image = i;
        // Counted apart from the stored image, so copying the same picture twice still shows.
        ++images;
    }
    bool open_url(const std::string& url) override
    {
        // Recorded before the answer, so refused addresses are listed too.
        urls.push_back(url);
        return url_taken;
    }
    // Only the program's name is kept; the arguments are dropped.
    bool start_program(const std::string& program, const std::vector<std::string>&) override
    {
        started.push_back(program);
        return start_ok;
    }
    std::string find_program(const std::string& name) override
    {
        const auto it = on_path.find(name);
        return it == on_path.end() ? std::string() : it->second;
    }
};

// A fresh folder under the test's temporary folder, removed afterwards.
class ScratchDir {
public:
    // The process id keeps test programs running side by side apart: "clipboard" in process 4711
    // gives tesmora-clipboard-4711. Two objects with the same name in one process share a folder,
    // and the second empties it.
    explicit ScratchDir(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / ("tesmora-" + name + "-" + std::to_string(::getpid())))
    {
        // Clears what an earlier run with the same process id may have left, so the folder starts
        // empty.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    std::string str() const { return path_.string(); }
    std::string operator/(const std::string& rel) const { return (path_ / rel).string(); }

private:
    std::filesystem::path path_;
};

} // namespace tesmora::cmdkit
