/*
 * Turns an object's kind and state into the bitmaps it is drawn with and the size it is hit-tested
 * by. A full reload lets the store try its missing files again, loads the objects one after
 * another, renews the curve pictures and shows the messages last, so failures are gathered before
 * anything is said. Catalogue pictures are shared through the store, while the working picture is
 * the object's own copy and sets pic_w and pic_h. The particle systems are built from those two
 * numbers, so they have to come after the pictures.
 */
#include "lab/app/ApparatusPictures.h"

#include "lab/app/LabTextures.h"
#include "lab/app/PictureCatalogue.h"
#include "lab/app/UserPictures.h"
#include "lab/draw/CurvePictures.h"
#include "lab/draw/PixelOps.h"
#include "lab/draw/RqDrawing.h"

#include <cmath>

namespace tesmora::lab {

namespace {

// A slot that exists but shows nothing.
const std::shared_ptr<const Bitmap>& EmptyPicture()
{
    static const std::shared_ptr<const Bitmap> empty = std::make_shared<const Bitmap>();
    return empty;
}

// Null means that the object has no such slot. The shared empty bitmap means that the slot is
// there, but its file is unnamed or the store had no picture for it.
std::shared_ptr<const Bitmap> Slot(bool exists, const std::string& file, const std::string& dir, PictureStore& store)
{
    if (!exists && file.empty())
        return nullptr;
    if (file.empty())
        return EmptyPicture();
    const std::shared_ptr<const Bitmap> picture = store.get(dir + "/" + file);
    return picture ? picture : EmptyPicture();
}

// The factor that scales `from` pixels to exactly `to`: the resampling sizes
// its picture as trunc(from x factor) in single precision, where to / from
// may fall just short.
float ExactFactor(int to, int from)
{
    float f = static_cast<float>(to) / static_cast<float>(from);
    // Steps to the next larger float until the truncated product reaches `to`. 2f + 1 lies above a
    // positive f and gives nextafter its upward direction.
    while (static_cast<int>(static_cast<float>(from) * f) < to)
        f = std::nextafter(f, 2.0f * f + 1.0f);
    return f;
}

bool UsableSize(int w, int h) { return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide; }

void LoadUserPicture(RONGQI& r, RqDrawing& d, const PictureContext& ctx, std::vector<std::string>& unreadable)
{
    const std::string file = picture_object_file(r.pic_file, ctx.doc_path, ctx.app_dir);
    platform::TextResult why;
    const QImage image = r.pic_file.empty() ? QImage() : read_user_picture(file, &why);
    int w = r.mouth[0], h = r.mouth[1];
    if (image.isNull()) {
        // Kept at its stored size, so that saving loses nothing, and shown
        // as a grey picture naming its file.
        if (!UsableSize(w, h))
            w = kPlaceholderWidth, h = kPlaceholderHeight;
        auto placeholder = std::make_shared<Bitmap>(missing_picture_placeholder(w, h, r.pic_file));
        d.pic = std::make_unique<Bitmap>(*placeholder);
        d.pic_extra = std::move(placeholder);
        // An object without a file name still gets the placeholder, but there is no file to tell
        // the user about.
        if (!r.pic_file.empty())
            unreadable.push_back(unreadable_picture_entry(file, why));
        return;
    }
    auto original = std::make_shared<Bitmap>(image);
    // Without a usable stored size the picture takes the size of its file.
    if (!UsableSize(w, h) || (w == original->width() && h == original->height())) {
        d.pic = std::make_unique<Bitmap>(*original);
    } else {
        d.pic = std::make_unique<Bitmap>();
        zoom_bitmap_xy(*original, *d.pic, ExactFactor(w, original->width()), ExactFactor(h, original->height()));
    }
    // The unscaled original is kept, so a later resize starts from it and not from an already
    // scaled copy.
    d.pic_extra = std::move(original);
}

} // namespace

void load_rq_pictures(RONGQI& r, const PictureContext& ctx, std::vector<std::string>& unreadable)
{
    const RqPictureFiles files = rq_picture_files(r.kind, r.variant, r.pour_state, r.filter_paper());
    RqDrawing& d = ensure_rq_drawing(r);
    d.pic_src.reset();
    d.pic_mask.reset();
    d.pic_extra.reset();
    d.pic.reset();
    d.pic_set = -1;
    switch (files.source) {
    case PictureSource::None: break;
    case PictureSource::Catalogue: {
        const std::string dir = picture_dir(ctx.app_dir, ctx.pic_style);
        d.pic_set = ctx.pic_style;
        d.pic_src = Slot(files.has_src, files.pic_src, dir, *ctx.store);
        d.pic_mask = Slot(files.has_mask, files.pic_mask, dir, *ctx.store);
        d.pic_extra = Slot(files.has_extra, files.pic_extra, dir, *ctx.store);
        // When pic_is_copy is set, pic_src is dereferenced below, so such an entry needs has_src
        // or a source file; otherwise Slot gives null.
        const std::shared_ptr<const Bitmap> own =
            files.pic_is_copy ? d.pic_src : Slot(true, files.pic, dir, *ctx.store);
        d.pic = std::make_unique<Bitmap>(*own);
        if (files.transparent) {
            d.pic->transparent = true;
            d.pic->transparent_color = kWhite;
        }
        break;
    }
    case PictureSource::WoodTexture:
        d.pic = std::make_unique<Bitmap>(block_picture(ctx.wood ? *ctx.wood : Bitmap(), r.mouth[0], r.mouth[1]));
        break;
    case PictureSource::UserPicture: LoadUserPicture(r, d, ctx, unreadable); break;
    }
    // Taken from the bitmap and not from the stored size, so both are 0 when there is no working
    // picture.
    r.pic_w = d.pic ? d.pic->width() : 0;
    r.pic_h = d.pic ? d.pic->height() : 0;
}

void report_unreadable_pictures(const std::vector<std::string>& unreadable)
{
    say_files(kMsgMissingPicture, unreadable);
}

void set_rq_bitmap(Experiment& exp, const PictureContext& ctx)
{
    ctx.store->retry_missing();
    std::vector<std::string> unreadable;
    for (int i = 0; i < exp.myrq_count(); ++i)
        load_rq_pictures(exp.myrq[i], ctx, unreadable);
    make_fun_graph_pictures(exp);
    report_missing_pictures(*ctx.store);
    report_unreadable_pictures(unreadable);
}

void set_rq_buble_and_deposit(Experiment& exp)
{
    for (int i = 0; i < exp.myrq_count(); ++i) {
        RONGQI& r = exp.myrq[i];
        if (has_bubbles(r.kind))
            make_rq_particles(r, r.pic_w, r.pic_h, kBlack);
    }
}

} // namespace tesmora::lab
