/*
 * Draws an elliptical button as a shaded sphere and turns mouse events into clicks and pressed
 * states. Colour and size go into two cached pictures, up and pressed, which are redrawn when
 * either changes; a repaint copies the one that pressed_ selects and adds glyph and caption.
 * pressed_ is what shows, down_ is the latched state of a grouped button, and held_ remembers a
 * press while the pointer is away. Buttons with the same nonzero group number under one parent
 * release each other.
 */
#include "lab/draw/ColorButton.h"

#include <algorithm>
#include <cmath>

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include "lab/draw/Fonts.h"
#include "lab/draw/WidgetKit.h"

namespace tesmora::lab {

namespace {

TColor base_color(TColor c)
{
    auto fade = [](int ch) { return static_cast<int>(ch - ch * 2.0 / 5); };
    return rgb(fade(color_r(c)), fade(color_g(c)), fade(color_b(c)));
}

void sphere_ellipse(Canvas& c, TColor colour, int l, int t, int r, int b)
{
    c.brush = {colour, BrushStyle::Solid};
    c.pen.color = colour;
    c.pen.width = 1;
    c.ellipse(l, t, r, b);
}

} // namespace

CaptionPlaces caption_places(int W, int H, int G, int Gh, int M, int T, TdxfButtonLayout layout, bool pressed)
{
    // The gap exists only when both glyph and text have a width. With W 100, G 16 and M 40 in the
    // left layout, glyph_x is (100 - 16 - 4 - 40) / 2 = 20 and text_x is 40.
    const int S = G >= 1 && M >= 1 ? 4 : 0;
    CaptionPlaces p;
    switch (layout) {
    case dxfGlyphRight:
        p.text_x = (W - G - S - M) / 2;
        p.text_y = (H - T) / 2;
        p.glyph_x = p.text_x + M + S;
        p.glyph_y = (H - Gh) / 2;
        break;
    case dxfGlyphTop:
        p.glyph_x = (W - G) / 2;
        p.glyph_y = (H - Gh - T - S) / 2;
        p.text_x = (W - M) / 2;
        p.text_y = p.glyph_y + Gh + S;
        break;
    case dxfGlyphBottom:
        p.text_x = (W - M) / 2;
        p.text_y = (H - Gh - T - S) / 2;
        p.glyph_x = (W - G) / 2;
        p.glyph_y = p.text_y + T + S;
        break;
    case dxfGlyphLeft:
    default:
        p.glyph_x = (W - G - S - M) / 2;
        p.glyph_y = (H - Gh) / 2;
        p.text_x = p.glyph_x + G + S;
        p.text_y = (H - T) / 2;
        break;
    }
    if (pressed) {
        ++p.glyph_x;
        ++p.glyph_y;
        ++p.text_x;
        ++p.text_y;
    }
    return p;
}

int sphere_radius(int W, int H)
{
    const int hw = W / 2, hh = H / 2;
    return static_cast<int>(std::sqrt(static_cast<double>(hw) * hw + static_cast<double>(hh) * hh));
}

TColor sphere_color(TColor base, int i, int R)
{
    // A fifth more steps than R, so the last ellipse stops short of white. With R 53 there are 63
    // steps, and a channel of 120 ends at 233.
    const int steps = static_cast<int>(R * 1.2);
    auto light = [&](int ch) {
        if (steps <= 0)
            return ch;
        return std::clamp(static_cast<int>(ch + (255 - ch) * static_cast<double>(i) / steps), 0, 255);
    };
    return rgb(light(color_r(base)), light(color_g(base)), light(color_b(base)));
}

void PaintToBmp(Bitmap& bmp, TColor color, bool down, int W, int H)
{
    bmp.set_size(W, H);
    const TColor base = base_color(color);
    bmp.fill(base);
    const int R = sphere_radius(W, H);
    if (R <= 0)
        return; // too small for a sphere: the base colour only
    Canvas& c = bmp.canvas();
    const int w5 = W / 5, h5 = H / 5;
    // Paints from the outside in, each lighter ellipse over the one before. The boxes shrink
    // towards (W / 5, H / 5), so the highlight sits at the upper left; for 100 x 40 they close at
    // (20, 8).
    for (int i = 0; i <= R; ++i) {
        const int l = static_cast<int>(static_cast<double>(w5 * i) / R);
        const int t = static_cast<int>(static_cast<double>(h5 * i) / R);
        const int r = static_cast<int>(W - static_cast<double>((W - w5) * i) / R);
        const int b = static_cast<int>(H - static_cast<double>((H - h5) * i) / R);
        sphere_ellipse(c, sphere_color(base, i, R), l, t, r, b);
        if (down && l > 3 * (W / 10) && t > 3 * (H / 10))
            break;
    }
    if (!down)
        return;
    // A smaller sphere sunk into the pressed one, lit from the lower right.
    const int mw = W / 10, mh = H / 10;
    const int W2 = W - 2 * mw, H2 = H - 2 * mh;
    const int R2 = sphere_radius(W2, H2);
    if (R2 <= 0)
        return;
    // Here the left and top edges travel about four fifths and the others one fifth, so the light
    // moves to the lower right: for 100 x 40 the boxes close at (74, 30).
    for (int i = 0; i <= R2; ++i) {
        const int l = static_cast<int>(static_cast<double>((W2 - W2 / 5) * i) / R2) + mw;
        const int t = static_cast<int>(static_cast<double>((H2 - H2 / 5) * i) / R2) + mh;
        const int r = mw + W2 - static_cast<int>(static_cast<double>((W2 / 5) * i) / R2);
        const int b = mh + H2 - static_cast<int>(static_cast<double>((H2 / 5) * i) / R2);
        sphere_ellipse(c, sphere_color(base, i, R2), l, t, r, b);
    }
}

ColorButton::ColorButton(QWidget* parent) : QWidget(parent), font_(default_canvas_font())
{
    setAttribute(Qt::WA_OpaquePaintEvent); // the background is never erased
    resize(100, 40);
    // Qt holds back the resize event of a hidden widget, so the pictures and the mask are made
    // here directly.
    CreateBitmaps();
    SetRegion();
}

const Bitmap& ColorButton::UpPicture() const
{
    ensure_pictures();
    return up_;
}

const Bitmap& ColorButton::DownPicture() const
{
    ensure_pictures();
    return down_picture_;
}

void ColorButton::ensure_pictures() const
{
    // Catches a size change whose resize event has not arrived yet. Checking up_ is enough, since
    // both pictures are made together.
    if (up_.width() != width() || up_.height() != height())
        CreateBitmaps();
}

void ColorButton::CreateBitmaps() const
{
    PaintToBmp(up_, color_, false, width(), height());
    PaintToBmp(down_picture_, color_, true, width(), height());
}

void ColorButton::SetRegion()
{
    if (shown_)
        setMask(QRegion(-1, -1, width() + 2, height() + 2, QRegion::Ellipse));
    else
        setMask(QRegion(-1, -1, 1, 1)); // outside the button: nothing shows, nothing is hit
}

void ColorButton::SetColor(TColor c)
{
    if (c == color_)
        return;
    color_ = c;
    CreateBitmaps();
    update();
}

void ColorButton::SetCaption(const std::vector<std::string>& lines)
{
    caption_ = lines;
    update();
}

void ColorButton::SetFont(const LabFont& f)
{
    font_ = f;
    update();
}

void ColorButton::SetVisible(bool v)
{
    // Hides through the mask alone; QWidget's own visibility stays as it is.
    shown_ = v;
    SetRegion();
    update();
}

void ColorButton::SetGlyph(const Bitmap& g)
{
    glyph_ = g;
    update();
}

void ColorButton::SetLayout(TdxfButtonLayout l)
{
    if (l == layout_)
        return;
    layout_ = l;
    update();
}

void ColorButton::set_pressed(bool p)
{
    if (p == pressed_)
        return;
    pressed_ = p;
    update();
}

void ColorButton::SetDown(bool d)
{
    // Without a group the button cannot be latched, so any request counts as up.
    const bool value = group_index_ != 0 ? d : false;
    if (value == pressed_)
        return;
    pressed_ = down_ = value;
    update();
    if (value)
        UpdateExclusive();
}

void ColorButton::UpdateExclusive()
{
    if (group_index_ == 0 || !parentWidget())
        return;
    for (QObject* o : parentWidget()->children())
        if (auto* b = dynamic_cast<ColorButton*>(o))
            b->CMButtonPressed(group_index_, this);
}

void ColorButton::CMButtonPressed(int group, ColorButton* sender)
{
    if (group != group_index_ || sender == this || !pressed_)
        return;
    down_ = pressed_ = held_ = false;
    update();
}

void ColorButton::Click()
{
    if (isEnabled() && OnClick)
        OnClick();
}

void ColorButton::DrawCaption(Bitmap& onto)
{
    Canvas& c = onto.canvas();
    c.brush.style = BrushStyle::Clear;
    c.set_font(font_);
    const int L = c.text_height("Wg");
    const int T = static_cast<int>(caption_.size()) * L;
    int M = 0;
    for (const std::string& line : caption_)
        M = std::max(M, c.text_width(line));
    const int G = glyph_.width(), Gh = glyph_.height();
    const CaptionPlaces p = caption_places(onto.width(), onto.height(), G, Gh, M, T, layout_, pressed_);
    if (!glyph_.empty()) {
        // A copy, so that glyph_ keeps its own transparency settings.
        Bitmap g = glyph_;
        g.transparent = true;
        g.transparent_color = g.pixel(0, g.height() - 1); // the glyph's own background
        c.draw(p.glyph_x, p.glyph_y, g);
    }
    for (size_t k = 0; k < caption_.size(); ++k) {
        const std::string& line = caption_[k];
        // Lines share a block as wide as the longest, M. With M 60 and w 40 a line moves by 10
        // when the glyph is above or below, by 20 when it is on the right, and not at all when it
        // is on the left.
        int x = p.text_x;
        const int w = c.text_width(line);
        if (layout_ == dxfGlyphTop || layout_ == dxfGlyphBottom)
            x += (M - w) / 2;
        else if (layout_ == dxfGlyphRight)
            x += M - w;
        const int y = p.text_y + static_cast<int>(k) * L;
        LabFont f = font_;
        if (isEnabled()) {
            c.set_font(f);
            c.text_out(x, y, line);
        } else {
            // Disabled text looks engraved: the dark copy must come second to lie over the light
            // one.
            f.color = from_qcolor(palette().color(QPalette::Light));
            c.set_font(f);
            c.text_out(x + 1, y + 1, line);
            f.color = from_qcolor(palette().color(QPalette::Dark));
            c.set_font(f);
            c.text_out(x, y, line);
        }
    }
    // Closes the text painter before the caller reads the image.
    c.end();
}

void ColorButton::paintEvent(QPaintEvent*)
{
    // Works on a copy, since the caption must not end up in the cached picture.
    Bitmap face = pressed_ ? DownPicture() : UpPicture();
    DrawCaption(face);
    QPainter p(this);
    p.drawImage(0, 0, face.image());
}

void ColorButton::left_down()
{
    // A latched button is left alone here; its release decides whether it comes up.
    if (isEnabled() && !down_) {
        held_ = true;
        set_pressed(true);
    }
}

void ColorButton::mousePressEvent(QMouseEvent* e)
{
    if (OnMouseDown)
        OnMouseDown(mouse_args(*e));
    if (e->button() == Qt::LeftButton)
        left_down();
}

void ColorButton::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (OnDblClick)
        OnDblClick();
    mousePressEvent(e); // and the second press
}

void ColorButton::mouseMoveEvent(QMouseEvent* e)
{
    if (OnMouseMove)
        OnMouseMove(mouse_args(*e));
}

void ColorButton::mouseReleaseEvent(QMouseEvent* e)
{
    const bool over = rect().contains(e->position().toPoint());
    if (OnMouseUp)
        OnMouseUp(mouse_args(*e));
    if (e->button() != Qt::LeftButton)
        return;
    // Runs before the state changes below, so OnClick still sees the state from before this
    // release.
    if (over)
        Click();
    if (group_index_ == 0 || !over) {
        down_ = held_ = false;
        set_pressed(false);
    } else if (isEnabled() && !down_) {
        // A grouped button latches on the first click and releases the others; a second click lets
        // it up only with allow_all_up_.
        down_ = held_ = true;
        set_pressed(true);
        UpdateExclusive();
    } else if (isEnabled() && down_ && allow_all_up_) {
        down_ = held_ = false;
        set_pressed(false);
    }
}

void ColorButton::enterEvent(QEnterEvent*)
{
    // A button left while held shows pressed again: leaveEvent resets pressed_ but not held_.
    set_pressed(down_ || held_);
}

void ColorButton::leaveEvent(QEvent*)
{
    set_pressed(group_index_ != 0 ? down_ : false);
}

void ColorButton::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    CreateBitmaps();
    SetRegion();
}

void ColorButton::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Being enabled affects how the caption is drawn, not the cached pictures, so a repaint is
    // enough.
    if (e->type() == QEvent::EnabledChange)
        update();
}

} // namespace tesmora::lab
