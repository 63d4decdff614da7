// The player's environment settings dialog without its widgets: the plain
// colour preview, the values written at once and what "取消" puts back.
#include "player/SettingsDialogModel.h"

#include <gtest/gtest.h>

namespace tesmora::player {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    DisplaySettings settings;
    SettingsDialogModel dialog{settings};
    int paints = 0;

    void SetUp() override
    {
        dialog.paintPreview = [this](uint32_t) { ++paints; };
        dialog.FormCreate();
    }
    // What the main window's "环境设置" does before showing the dialog.
    void Open()
    {
        dialog.LoadFromSettings();
        dialog.FormShow();
    }
};

TEST_F(SettingsTest, FirstPreviewIsBlackAndCancelRestoresIt)
{
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(dialog.PaintedPreview(), 0u);
    Open();
    EXPECT_EQ(dialog.PaintedPreview(), 0u);
    dialog.SetBar(0, 200);
    dialog.SetBar(2, 17);
    EXPECT_EQ(dialog.PaintedPreview(), PreviewRgb(200, 0, 17));
    EXPECT_FLOAT_EQ(settings.background.r, 200 / 255.0f);
    dialog.Cancel();
    EXPECT_EQ(dialog.PaintedPreview(), 0u);
    EXPECT_EQ(dialog.Bar(0), 0);
    EXPECT_EQ(settings.background.r, 0.0f);
    EXPECT_EQ(settings.background.b, 0.0f);
}

TEST_F(SettingsTest, MovingOneBarKeepsTheOtherPreviewBytes)
{
    settings.background = {0.2f, 0.4f, 0.6f};
    Open();
    EXPECT_EQ(dialog.PreviewColour(), PreviewRgb(51, 102, 153));
    dialog.SetBar(0, 10);
    EXPECT_EQ(dialog.PaintedPreview(), PreviewRgb(10, 102, 153));
}

TEST_F(SettingsTest, ControlsWriteAtOnceAndCancelPutsEverythingBack)
{
    settings.ambient[0] = 0.25f;
    settings.lightPosition[1] = -2;
    settings.diffuse[2] = 0.5f;
    settings.carbon = {1, 0, 0};
    Open();
    EXPECT_EQ(dialog.Bar(3), 25);
    EXPECT_EQ(dialog.Track(1), 3);
    EXPECT_EQ(dialog.Bar(8), 50);
    const DisplaySettings shown = settings;

    dialog.SetBar(3, 80);   // ambient red
    dialog.SetBar(8, 10);   // diffuse and specular blue
    dialog.SetTrack(1, 9);  // light y
    dialog.SetSwatch(kSwatchCarbon, PreviewRgb(0, 255, 0));
    EXPECT_FLOAT_EQ(settings.ambient[0], 0.8f);
    EXPECT_FLOAT_EQ(settings.diffuse[2], 0.1f);
    EXPECT_FLOAT_EQ(settings.specular[2], 0.1f);
    EXPECT_FLOAT_EQ(settings.lightPosition[1], 4);
    EXPECT_FLOAT_EQ(settings.carbon.g, 1);

    dialog.Cancel();
    EXPECT_FLOAT_EQ(settings.ambient[0], shown.ambient[0]);
    EXPECT_FLOAT_EQ(settings.diffuse[2], shown.diffuse[2]);
    EXPECT_FLOAT_EQ(settings.specular[2], shown.specular[2]);
    EXPECT_FLOAT_EQ(settings.lightPosition[1], shown.lightPosition[1]);
    EXPECT_FLOAT_EQ(settings.carbon.r, 1);
    EXPECT_FLOAT_EQ(settings.carbon.g, 0);
    EXPECT_EQ(dialog.Swatch(kSwatchCarbon), PreviewRgb(255, 0, 0));
    // The fourth light components are fixed by the dialog.
    EXPECT_EQ(settings.ambient[3], 1.0f);
    EXPECT_EQ(settings.lightPosition[3], 0.0f);
}

} // namespace
} // namespace tesmora::player
