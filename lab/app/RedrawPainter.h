// The window's painter interface over the workbench painters of the drawing
// layer: the view state is handed over before each call, and new curve
// objects get the drawing layer's curve pictures.
#pragma once

#include "lab/app/WorkbenchPainter.h"
#include "lab/draw/Redraw.h"

namespace tesmora::lab {

class RedrawPainter final : public WorkbenchPainter {
public:
    explicit RedrawPainter(Laboratory& lab);
    void redraw(Laboratory& lab, const DragView& view, Bitmap& bench) override;
    void paint(Layer layer, Laboratory& lab, const DragView& view, Bitmap& bench) override;
    void keep_up(Laboratory&) override { painter_.keep_up(); }
    std::unique_ptr<CurvePicture> new_curve_picture() override;
    void set_textures(const Bitmap* guti, const Bitmap* wood) override { painter_.set_textures(guti, wood); }

private:
    void hand_over(const DragView& view, Bitmap& bench);

    Bitmap unused_;
    BenchView view_;
    BenchPainter painter_;
};

} // namespace tesmora::lab
