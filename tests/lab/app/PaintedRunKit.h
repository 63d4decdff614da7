// The window's run control on the workbench painters, with the run snapshot
// kept in the experiment document as the window keeps it: for tests that
// run, stop and look at the drawn workbench.
#pragma once

#include <filesystem>
#include <functional>

#include "LabKit.h"
#include "lab/app/LabDocument.h"
#include "lab/app/RedrawPainter.h"

namespace tesmora::lab::test {

// The run snapshot in the experiment document, as the window takes it.
struct DocumentHost : FakeHost {
    explicit DocumentHost(Laboratory& lab) : doc(lab) {}
    void take_snapshot(Laboratory&) override { doc.take_run_snapshot(); }
    void restore_snapshot(Laboratory&, const std::function<void()>& reload) override
    {
        doc.restore_run_snapshot(SnapshotAfter::Release);
        if (reload)
            reload();
    }
    LabDocument doc;
};

// A controller on the real painters, a fake clock and recorded messages;
// pictures go to lab_bench_pictures/ beside the tests.
class PaintedRun : public ::testing::Test {
protected:
    PaintedRun() : sink_scope_(sink_), clock_scope_(clock_), host_(lab_), painter_(lab_), ctl_(lab_, host_, painter_)
    {
        clock_.set(100000);
        std::filesystem::create_directories("lab_bench_pictures");
    }

    platform::RecordingMessageSink sink_;
    platform::ScopedMessageSink sink_scope_;
    FakeClock clock_;
    ScopedClock clock_scope_;
    Laboratory lab_;
    DocumentHost host_;
    RedrawPainter painter_;
    LabController ctl_;
};

} // namespace tesmora::lab::test
