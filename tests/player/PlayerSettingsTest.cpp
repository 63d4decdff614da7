// The environment settings as the player carries them: the shared dialog's
// controller with the player's plain colour preview, which needs no picture
// file and fills its controls by truncating.
#include "builder/SettingsDialog.h"
#include "player/PlayerModel.h"

#include <gtest/gtest.h>

namespace tesmora::player {
namespace {

using builder::SwatchRgb;

class PlayerSettingsTest : public ::testing::Test {
protected:
    PlayerModel m{600, 400};
    builder::SettingsController dialog{m.Display()};
    builder::PlainColourPreview preview;
    std::vector<uint32_t> painted;

    void SetUp() override
    {
        dialog.drawPreview = [this](uint32_t c) { painted.push_back(c); };
        preview.Create();
        dialog.Create();
    }
    // "环境设置": fill from the window's settings, then the show handling.
    void Open()
    {
        dialog.Fill(preview.Fill());
        preview.Show(dialog);
        dialog.Show();
    }
};

TEST_F(PlayerSettingsTest, FirstPreviewIsBlackAndCancelRestoresIt)
{
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.back(), 0u);
    Open();
    EXPECT_EQ(painted.back(), 0u);
    dialog.SetBar(0, 200);
    EXPECT_EQ(painted.back(), SwatchRgb(200, 0, 0));
    EXPECT_FLOAT_EQ(m.Display().background.r, 200 / 255.0f);
    dialog.Cancel();
    EXPECT_EQ(painted.back(), 0u);
    EXPECT_EQ(m.Display().background.r, 0.0f);
}

TEST_F(PlayerSettingsTest, TruncatedFillAndOneBarKeepTheOtherBytes)
{
    m.Display().background = {0.2f, 0.4f, 0.6f};
    m.Display().diffuse[0] = 0.899f; // truncated to 89, not rounded to 90
    Open();
    EXPECT_EQ(dialog.PreviewColour(), SwatchRgb(51, 102, 153));
    EXPECT_EQ(dialog.Bar(6), 89);
    dialog.SetBar(0, 10);
    EXPECT_EQ(painted.back(), SwatchRgb(10, 102, 153));
    // Applying the dialog's values puts the light into the scene.
    dialog.SetTrack(0, 9);
    m.ApplySettings();
    EXPECT_FLOAT_EQ(m.Light().Position[0], 4);
    EXPECT_FLOAT_EQ(m.Light().Diffuse[0], 0.89f);
}

} // namespace
} // namespace tesmora::player
