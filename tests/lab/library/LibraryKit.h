// The fixture of the library and vessel dialog tests: a laboratory whose
// program folder is a scratch folder (its res/ holds the library files the
// editors save), every message recorded, and helpers for vessels.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lab/library/FcsEditRules.h"
#include "lab/sim/Experiment.h"
#include "lab/sim/Library.h"
#include "lab/sim/LabKit.h"
#include "platform/Messages.h"
#include "support/TestFiles.h"

namespace tesmora::libkit {

using namespace tesmora::lab;

class LabFixture : public ::testing::Test {
protected:
    LabFixture() : scoped_(sink)
    {
        std::filesystem::create_directories(dir.path() / "res");
        lab.app_dir = dir.path().string();
    }

    // The libraries reactbench ships, copied into the scratch folder and read.
    void UseShippedLibraries()
    {
        for (const char* f : {"allyp.txt", "allfcs.txt"})
            std::filesystem::copy_file(std::filesystem::path(TESMORA_SHIPPED_DATA_DIR) / "res" / f,
                                       dir.path() / "res" / f,
                                       std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(load_libraries(lab).empty());
    }

    std::string YpFile() const { return dir / "res/allyp.txt"; }
    std::string FcsFile() const { return dir / "res/allfcs.txt"; }

    // Another reactbench on the same folder, with this one's reagents,
    // opens the equation editor, deletes the equation of list row `row`
    // and saves.
    void OtherWindowDeletesEquation(int row)
    {
        Laboratory other_lab;
        other_lab.app_dir = lab.app_dir;
        other_lab.lib.allyp = lab.lib.allyp.clone();
        ASSERT_TRUE(load_fcs_lib(other_lab.lib, FcsFile()).empty());
        FcsEditRules other(other_lab);
        other.FormShow("");
        other.StringGrid1SelectCell(row);
        sink.answers = {platform::Answer::Ok};
        other.BitBtn6Click();
        ASSERT_TRUE(other.BitBtn1Click());
    }

    // A beaker with a 60 x 60 picture holding the species in mol, selected.
    int Beaker(std::initializer_list<std::pair<const char*, double>> species = {})
    {
        const int i = labkit::AddVessel(lab.exp, RQ_SB, 250, species);
        RONGQI& r = lab.exp.myrq[i];
        r.pic_w = 60;
        r.pic_h = 60;
        for (int k = 0; k < r.yp_count; ++k) {
            const int y = find_yp(lab.lib, r.yp_name[static_cast<size_t>(k)]);
            if (y >= 0)
                r.yp_g[static_cast<size_t>(k)] = lab.lib.allyp[y].mol_mass * r.yp_mol[static_cast<size_t>(k)];
        }
        lab.exp.sel_kind = RQ_SB;
        lab.exp.sel_index = i;
        return i;
    }

    std::vector<std::string> Said() const { return sink.texts(); }
    std::string LastSaid() const { return sink.entries.empty() ? std::string() : sink.entries.back().text; }

    test::ScratchDir dir{"lablib"};
    platform::RecordingMessageSink sink;
    Laboratory lab;

private:
    platform::ScopedMessageSink scoped_;
};

} // namespace tesmora::libkit
