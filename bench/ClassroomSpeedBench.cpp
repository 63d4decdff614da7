// The speed a classroom machine needs, measured on the largest model the
// tables hold (ten molecules of 100 records, four library structures of 2000
// atoms and bonds) and reported against the goals, one benchmark each:
//
//   rebuild  RebuildScene of the ball-and-stick scene        goal <= 20 ms
//   read     reading the model file / a raw scan of its lines goal <= 5 x
//   frame    one frame at the stored view, before / now       goal >= 10 x
//   idle     CPU of molforge and molplayer sitting still      goal ~ 0 %, no frame
//   viewer   CPU of a compiled viewer process sitting still   goal ~ 0 %
//
// Each reports `goal_ratio`: the measured value over the goal for the first
// two, the goal over the measured value for the frame, so that a value of
// 1 or less meets the goal in every case; the idle benchmarks report the
// CPU share and the frames drawn while idle.
//
// The frame and idle benchmarks draw into windows: run under an X server
// (xvfb-run -a -s "-screen 0 1280x1024x24" build-rel/bench/classroom_speed_bench).
// TESMORA_IDLE_SECONDS shortens the 20 s idle measurement.
#include "builder/MainWindow.h"
#include "modelfile/AttachedModel.h"
#include "modelfile/ModelFile.h"
#include "platform/Messages.h"
#include "platform/TextLines.h"
#include "player/PlayerForm.h"
#include "scene/BuildScene.h"
#include "scene/Scene.h"
#include "scene/SceneView.h"

#include "tests/support/LargestModel.h"
#include "tests/support/TestFiles.h"
#include "WindowBenchKit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QOpenGLContext>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <GL/gl.h>

#ifdef TESMORA_BENCH_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace tesmora {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

const largest::LargestModel& Model()
{
    static const largest::LargestModel model;
    return model;
}

// The largest model as a document and as the bytes of its file.
const std::string& ModelFileBytes()
{
    static const std::string bytes = [] {
        ModelDocument doc;
        doc.table() = *Model().table;
        doc.store() = *Model().library;
        doc.libraryItemCount = 2 * kMaxLibraryItems;
        std::string out;
        ModelToBytes(doc, out);
        return out;
    }();
    return bytes;
}

// ---- RebuildScene -----------------------------------------------------------

void BM_Goal_RebuildScene(benchmark::State& state)
{
    constexpr double kGoalMs = 20;
    SceneStore store;
    TSence scene(800, 600);
    DisplaySettings settings;
    const SceneBuildContext context{.store = store, .scene = scene, .molecules = *Model().table,
                                    .library = *Model().library, .settings = settings,
                                    .libraryItemCount = 2 * kMaxLibraryItems};
    RebuildScene(context); // the first build allocates what later ones reuse
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        RebuildScene(context);
        total += Seconds(Clock::now() - start);
    }
    const double ms = 1000 * total / double(state.iterations());
    state.counters["objects"] = double(store.ObjectCount());
    state.counters["ms"] = ms;
    state.counters["goal_ms"] = kGoalMs;
    state.counters["goal_ratio"] = ms / kGoalMs;
}
BENCHMARK(BM_Goal_RebuildScene)->Unit(benchmark::kMillisecond);

// ---- Reading the model file ----------------------------------------------------

// What any reader of the file must do at least: find every line.
size_t ScanLines(const std::string& bytes)
{
    size_t lines = 0, length = 0;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = lf ? lf : end;
        length += size_t(stop - p);
        ++lines;
        p = lf ? lf + 1 : end;
    }
    benchmark::DoNotOptimize(length);
    return lines;
}

void BM_Goal_ReadLargestModel(benchmark::State& state)
{
    constexpr double kGoalRatio = 5;
    const std::string& bytes = ModelFileBytes();
    ModelDocument doc;
    const ModelReadOptions options{"largest.mq3", false};
    // The best of several of each, taken in turns, so that both see the
    // same machine.
    double bestRead = 1e9, bestScan = 1e9;
    size_t lines = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        lines = ScanLines(bytes);
        bestScan = std::min(bestScan, Seconds(Clock::now() - start));
        start = Clock::now();
        const ModelReadResult res = ReadModelBytes(bytes, doc, options);
        bestRead = std::min(bestRead, Seconds(Clock::now() - start));
        if (!res.ok()) {
            state.SkipWithError(res.detail.c_str());
            return;
        }
    }
    state.counters["lines"] = double(lines);
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    state.counters["read_ms"] = 1000 * bestRead;
    state.counters["scan_ms"] = 1000 * bestScan;
    state.counters["read_over_scan"] = bestRead / bestScan;
    state.counters["goal_ratio"] = bestRead / bestScan / kGoalRatio;
}
BENCHMARK(BM_Goal_ReadLargestModel)->Unit(benchmark::kMillisecond)->Iterations(30);

// ---- One frame at the stored view ----------------------------------------------

void BM_Goal_FrameAtStoredView(benchmark::State& state)
{
    constexpr double kGoalSpeedUp = 10;
    SceneStore store;
    TSence scene(760, 480);
    DisplaySettings settings;
    RebuildScene(SceneBuildContext{.store = store, .scene = scene, .molecules = *Model().table,
                                   .library = *Model().library, .settings = settings,
                                   .libraryItemCount = 2 * kMaxLibraryItems});
    TLight light(0);
    light.Apply();
    scene.AddLight(&light);
    SceneView view(&scene);
    view.resize(760, 480);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view) || (view.grabFramebuffer(), !view.GlUsable())) {
        state.SkipWithError("no OpenGL view (run under an X server)");
        return;
    }
    // One frame as the view draws it, finished before the clock stops.
    auto frame = [&](bool skipUnseen) {
        scene.SkipUnseen = skipUnseen;
        view.makeCurrent();
        const auto start = Clock::now();
        {
            SceneGlScope scope(scene.Gl());
            scene.Render();
        }
        glFinish();
        const double seconds = Seconds(Clock::now() - start);
        view.doneCurrent();
        return seconds;
    };
    frame(false);
    frame(true);
    double everything = 1e9, skipping = 1e9;
    for (auto _ : state) {
        everything = std::min(everything, frame(false));
        skipping = std::min(skipping, frame(true));
    }
    const double speedUp = everything / skipping;
    state.counters["objects"] = double(store.ObjectCount());
    state.counters["before_ms"] = 1000 * everything;
    state.counters["now_ms"] = 1000 * skipping;
    state.counters["speed_up"] = speedUp;
    state.counters["goal_ratio"] = kGoalSpeedUp / speedUp;
    view.SetScene(nullptr);
    scene.FreeLight(&light);
    store.FreeAll(scene);
}
BENCHMARK(BM_Goal_FrameAtStoredView)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- Sitting still ------------------------------------------------------------------

using tesmora::bench::RunEventLoop;
double ProcessCpuSeconds() { return tesmora::bench::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
int IdleSeconds() { return tesmora::bench::SecondsFromEnvironment("TESMORA_IDLE_SECONDS", 20); }

constexpr double kGoalIdlePercent = 1; // "about nothing": under one percent of a core

// Shows a window with the largest model, waits until it has settled, then
// measures the CPU the process takes and the frames its view draws while it
// sits still.
template <typename Window>
void MeasureIdle(benchmark::State& state, Window& window, SceneView& view,
                 const std::function<bool()>& idleHandlerRunning)
{
    window.activateWindow(); // as a click into it does
    const bool active = QTest::qWaitForWindowActive(&window, 5000);
    QElapsedTimer settle;
    settle.start();
    while ((idleHandlerRunning() || settle.elapsed() < 1000) && settle.elapsed() < 120000)
        RunEventLoop(50);
    RunEventLoop(300);
    const int seconds = IdleSeconds();
    double cpu = 0;
    int frames = 0;
    for (auto _ : state) {
        const int framesBefore = view.FramesDrawn();
        const double cpuBefore = ProcessCpuSeconds();
        const auto start = Clock::now();
        RunEventLoop(seconds * 1000);
        cpu = (ProcessCpuSeconds() - cpuBefore) / Seconds(Clock::now() - start);
        frames = view.FramesDrawn() - framesBefore;
    }
    state.counters["seconds"] = seconds;
    state.counters["cpu_percent"] = 100 * cpu;
    state.counters["frames_while_idle"] = frames;
    state.counters["goal_ratio"] = 100 * cpu / kGoalIdlePercent;
    state.counters["active"] = active;
    window.close();
}

std::string WriteScratch(const std::string& name, const std::string& bytes)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tesmora-classroom-bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    platform::WriteFileAtomically(path, bytes, 0755);
    return path;
}

void BM_Goal_IdleMolforge(benchmark::State& state)
{
    platform::RecordingMessageSink messages;
    platform::ScopedMessageSink scoped(messages);
    builder::MolforgeForms forms = builder::CreateForms(WriteScratch("largest.mq3", ModelFileBytes()));
    builder::TForm1& form = *forms.form1;
    form.model().askSave = [] { return builder::SaveChoice::NotSaved; };
    form.resize(812, 576);
    form.show();
    MeasureIdle(state, form, *form.view(), [&] { return form.IdleHandlerRunning(); });
    // (The settings dialog says once that its preview picture is missing
    // beside the benchmark; the model itself is read without a word.)
    if (form.model().table().moleculeCount != kMaxMolecules)
        state.SkipWithError("the largest model was not read");
}
BENCHMARK(BM_Goal_IdleMolforge)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Goal_IdleMolplayer(benchmark::State& state)
{
    platform::RecordingMessageSink messages;
    platform::ScopedMessageSink scoped(messages);
    // A player copy with the model attached, as the compile command makes it.
    std::string program(4096, '\0'), copy;
    BuildAttachedModel(program, ModelFileBytes(), copy);
    player::PlayerForms forms = player::CreatePlayerForms();
    player::TPlayerForm& form = *forms.main;
    form.executablePath = WriteScratch("largest-player", copy);
    form.show();
    MeasureIdle(state, form, *form.view(), [&] { return form.IdleHandlerRunning(); });
    if (form.model().Table().moleculeCount != kMaxMolecules || !messages.entries.empty())
        state.SkipWithError("the largest model was not read");
}
BENCHMARK(BM_Goal_IdleMolplayer)->Unit(benchmark::kSecond)->Iterations(1);

// ---- A compiled viewer sitting still, as its own process ------------------------------

// The processor time process `pid` has taken, in seconds (user and system).
double ProcessCpuSeconds(qint64 pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')'); // the program name may hold blanks
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(all.substr(close + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stoll(field);
        if (i == 15)
            system = std::stoll(field);
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

#ifdef TESMORA_BENCH_HAVE_XCB
// The value of the property `atom` of window `w` as bytes.
std::string PropertyBytes(xcb_connection_t* c, xcb_window_t w, xcb_atom_t atom)
{
    std::string bytes;
    if (auto* p = xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                         nullptr)) {
        bytes.assign(static_cast<const char*>(xcb_get_property_value(p)), size_t(xcb_get_property_value_length(p)));
        free(p);
    }
    return bytes;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (auto* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr)) {
        atom = a->atom;
        free(a);
    }
    return atom;
}

// Gives the keyboard focus to the mapped window of process `pid` (by its
// _NET_WM_PID) with the title `title`, as a click into it does; answers
// whether it has it.
bool FocusWindowOf(qint64 pid, const std::string& title)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
    const xcb_atom_t nameAtom = Atom(c, "_NET_WM_NAME");
    const uint32_t pid32 = uint32_t(pid);
    const std::string pidBytes(reinterpret_cast<const char*>(&pid32), 4);
    xcb_window_t found = XCB_WINDOW_NONE;
    if (auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            const xcb_window_t w = children[i];
            bool mapped = false;
            if (auto* at = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr)) {
                mapped = at->map_state == XCB_MAP_STATE_VIEWABLE;
                free(at);
            }
            if (mapped && PropertyBytes(c, w, pidAtom) == pidBytes && PropertyBytes(c, w, nameAtom) == title)
                found = w;
        }
        free(tree);
    }
    bool focused = false;
    if (found != XCB_WINDOW_NONE) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, found, XCB_CURRENT_TIME);
        if (auto* f = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)) {
            focused = f->focus == found;
            free(f);
        }
    }
    xcb_disconnect(c);
    return focused;
}
#else
bool FocusWindowOf(qint64, const std::string&) { return false; }
#endif

// A copy of the built molplayer with the largest model attached, started as
// molforge's compile command leaves it: the window shows the model, gets the
// focus, and then nobody touches it.
void BM_Goal_IdleCompiledViewer(benchmark::State& state)
{
    const std::string player = std::string(TESMORA_BIN_DIR) + "/molplayer";
    const std::string program = test::ReadBytes(player);
    std::string copy;
    if (program.empty() || !BuildAttachedModel(program, ModelFileBytes(), copy)) {
        state.SkipWithError(("no player program at " + player).c_str());
        return;
    }
    QProcess viewer;
    viewer.start(QString::fromStdString(WriteScratch("largest-viewer", copy)), {});
    if (!viewer.waitForStarted(10000)) {
        state.SkipWithError("the viewer did not start");
        return;
    }
    const qint64 pid = viewer.processId();
    // The window appears once the model is read; then it gets the focus and
    // settles: it draws what the focus asked for, and its idle handler
    // stops. Settled is a second with at most one clock tick of CPU, after
    // 3 s at the least and 30 s at the most (a window that never settles is
    // measured all the same).
    QElapsedTimer waited;
    waited.start();
    bool focused = false;
    while (!(focused = FocusWindowOf(pid, player::kPlayerTitle)) && waited.elapsed() < 120000 &&
           viewer.state() == QProcess::Running)
        RunEventLoop(200);
    QElapsedTimer settling;
    settling.start();
    RunEventLoop(2000);
    for (double before = ProcessCpuSeconds(pid); settling.elapsed() < 30000;) {
        RunEventLoop(1000);
        const double now = ProcessCpuSeconds(pid);
        if (now - before <= 1.0 / double(sysconf(_SC_CLK_TCK)))
            break;
        before = now;
    }
    state.counters["settle_seconds"] = double(settling.elapsed()) / 1000;
    const int seconds = IdleSeconds();
    double cpu = 0;
    for (auto _ : state) {
        const double before = ProcessCpuSeconds(pid);
        const auto start = Clock::now();
        RunEventLoop(seconds * 1000);
        cpu = (ProcessCpuSeconds(pid) - before) / Seconds(Clock::now() - start);
    }
    const bool ran = viewer.state() == QProcess::Running;
    viewer.terminate();
    if (!viewer.waitForFinished(10000))
        viewer.kill();
    viewer.waitForFinished(10000);
    state.counters["seconds"] = seconds;
    state.counters["focused"] = focused;
    state.counters["cpu_percent"] = 100 * cpu;
    state.counters["goal_ratio"] = 100 * cpu / kGoalIdlePercent;
    if (!ran)
        state.SkipWithError("the viewer ended while it sat still");
    else if (!focused)
        state.SkipWithError("the viewer's window did not get the focus");
}
BENCHMARK(BM_Goal_IdleCompiledViewer)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
} // namespace tesmora

int main(int argc, char** argv) { return tesmora::bench::RunWindowBenchmarks(argc, argv); }
