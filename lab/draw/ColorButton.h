// A push button shaped as a shaded sphere in the button's colour, with a
// caption of one or more lines and an optional glyph. With a group index it
// is one of a group of buttons on the same parent of which at most one
// stays down.
//
// The sphere: the colour taken 2/5 of the way to black fills the picture,
// then ellipses shrink towards the upper left while they lighten, a sphere
// lit from the upper left; the pressed picture stops early and sinks a
// smaller sphere into it. Below 2 x 2 pixels the button shows its base
// colour only. The window is the ellipse of the button's box while Visible
// is true and empty (nothing shown, no clicks) while it is false.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "lab/draw/BenchCanvas.h"
#include "lab/draw/Bitmap.h"

namespace tesmora::lab {

enum TdxfButtonLayout { dxfGlyphLeft, dxfGlyphRight, dxfGlyphTop, dxfGlyphBottom };

// Where the glyph and the first caption line go in a W x H button: G x Gh
// the glyph, M the widest line, T the height of all lines.
struct CaptionPlaces {
    int glyph_x = 0, glyph_y = 0, text_x = 0, text_y = 0;
};
CaptionPlaces caption_places(int W, int H, int G, int Gh, int M, int T, TdxfButtonLayout layout, bool pressed);

// The sphere's radius and the colour of its i-th ellipse.
int sphere_radius(int W, int H);
TColor sphere_color(TColor base, int i, int R);
// Paints the sphere into bmp (sized W x H), pressed or not.
void PaintToBmp(Bitmap& bmp, TColor color, bool down, int W, int H);

class ColorButton : public QWidget {
public:
    explicit ColorButton(QWidget* parent = nullptr); // 100 x 40, white, enabled

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    const std::vector<std::string>& Caption() const { return caption_; }
    void SetCaption(const std::vector<std::string>& lines);
    const LabFont& Font() const { return font_; }
    void SetFont(const LabFont& f);
    bool Visible() const { return shown_; }
    void SetVisible(bool v);
    const Bitmap& Glyph() const { return glyph_; }
    void SetGlyph(const Bitmap& g);
    TdxfButtonLayout Layout() const { return layout_; }
    void SetLayout(TdxfButtonLayout l);
    int GroupIndex() const { return group_index_; }
    void SetGroupIndex(int g) { group_index_ = g; }
    bool Down() const { return down_; }
    void SetDown(bool d);
    bool AllowAllUp() const { return allow_all_up_; }
    void SetAllowAllUp(bool a) { allow_all_up_ = a; }

    bool Pressed() const { return pressed_; } // drawn pressed
    const Bitmap& UpPicture() const;
    const Bitmap& DownPicture() const;

    std::function<void()> OnClick, OnDblClick;
    std::function<void(const MouseArgs&)> OnMouseDown, OnMouseMove, OnMouseUp;

    // A button of the group went down: the others release.
    void CMButtonPressed(int group, ColorButton* sender);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    virtual void Click();

private:
    void CreateBitmaps() const;
    void ensure_pictures() const; // a hidden widget hears of its new size only when shown
    void SetRegion();
    void DrawCaption(Bitmap& onto);
    void UpdateExclusive();
    void set_pressed(bool p);
    void left_down();

    TColor color_ = kWhite;
    bool down_ = false;
    bool pressed_ = false;
    bool held_ = false;
    std::vector<std::string> caption_;
    LabFont font_;
    mutable Bitmap up_, down_picture_;
    bool shown_ = true;
    Bitmap glyph_;
    TdxfButtonLayout layout_ = dxfGlyphLeft;
    int group_index_ = 0;
    bool allow_all_up_ = false;
};

} // namespace tesmora::lab
