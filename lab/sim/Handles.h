// Run-time things that records own but neither store nor copy: the pictures
// of an apparatus object, its bubble and precipitate systems and the picture
// of a curve object. The laboratory's data core holds no bitmap; it owns
// these through the small interfaces below, and the layers that draw
// implement them:
//   RqPictures    - the pictures of one apparatus object (lab/draw/RqDrawing.h);
//   CurvePicture  - the 240 x 240 picture of one curve slot (lab/draw);
//   TBuble, TDeposit - the particle systems of an open vessel (lab/sim/Particles.h);
//   RqSimCache, LabSimCache - what the simulation step keeps between steps
//                 for one object and for the laboratory (lab/sim/SimCache.h).
#pragma once

#include <memory>
#include <utility>

namespace tesmora::lab {

// An owned handle that goes with its record: moving the record moves it,
// destroying the record frees it. Copying a record copies its stored fields
// only: a copy starts without a handle, and a record assigned from another
// keeps its own (the vessel dialog writes its working copy back into the live
// object without touching the object's pictures or particles).
template <class T>
class Owned {
public:
    Owned() = default;
    explicit Owned(std::unique_ptr<T> p) : p_(std::move(p)) {}
    Owned(const Owned&) noexcept {}
    Owned& operator=(const Owned&) noexcept { return *this; }
    Owned(Owned&&) noexcept = default;
    Owned& operator=(Owned&&) noexcept = default;
    ~Owned() = default;

    T* get() const { return p_.get(); }
    T* operator->() const { return p_.get(); }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(std::unique_ptr<T> p = nullptr) { p_ = std::move(p); }

private:
    std::unique_ptr<T> p_;
};

// The pictures of one apparatus object: the picture as loaded, its mask, the
// working picture on which contents are painted, and a fourth picture (the
// stand's gauze, a picture object's original). The object itself carries the
// working picture's size at zoom 1 (`RONGQI::pic_w`, `RONGQI::pic_h`).
class RqPictures {
public:
    virtual ~RqPictures() = default;
};

struct FunGraphFrame;
struct FunGraphSegment;

// The drawing surface of one curve slot. The laboratory lays out what goes
// on it (lab/sim/Curves.h); the drawing layer paints it.
class CurvePicture {
public:
    virtual ~CurvePicture() = default;
    // Clears the picture to the frame: background, grid, axes, scale labels.
    virtual void paint_frame(const FunGraphFrame&) {}
    // Adds one line segment of a series.
    virtual void draw_segment(const FunGraphSegment&) {}
};

// Derived data the simulation step keeps with one object, and with the
// laboratory: lookup indices and what the last step found. Never stored or
// copied; a copy starts without and builds its own.
class RqSimCache {
public:
    virtual ~RqSimCache() = default;
};
class LabSimCache {
public:
    virtual ~LabSimCache() = default;
};

} // namespace tesmora::lab
