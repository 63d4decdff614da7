// The GL side of one scene: what exists only while a GL context does (the
// quadric, the flat-label glyph lists, the solid labels' cached glyph lists)
// and the glyph source. Owned jointly by the scene and its view, so it is
// released by whichever has the context current last.
#pragma once

#include "scene/GlyphSource.h"

#include <GL/glu.h>

#include <cstdint>
#include <set>
#include <memory>
#include <utility>
#include <vector>

namespace tesmora {

// Shared bookkeeping of GL lists that labels cached: a label destroyed
// without a current context queues its lists here; they are deleted at the
// next frame or when the GL state is released.
class SceneGlResources {
public:
    uint64_t generation = 1;       // changes whenever the context's lists become invalid
    std::vector<GLuint> pendingDelete;
    std::set<GLuint> cachedLists;  // every list held in a solid label's glyph cache
};

class SceneGl {
public:
    SceneGl();
    ~SceneGl();
    SceneGl(const SceneGl&) = delete;
    SceneGl& operator=(const SceneGl&) = delete;

    // Needs the context current. Deletes queued lists.
    void BeginFrame();
    // Needs the context current: deletes the quadric and every list made.
    void Release();
    // The context was lost without being current: forget every GL name.
    void Abandon();

    GLUquadric* Quadric();  // made on first use; filled, smooth normals

    // Base of the 127 bitmap lists (codes 0..126) of a font; made on first use.
    GLuint FlatGlyphBase(const SceneFont& font);

    // A list holding one outlined glyph (extruded), ending with the advance.
    // Returns 0 when the glyph source has no outline for the code.
    GLuint MakeOutlineList(const SceneFont& font, uint32_t code, float extrusion);

    // A context is up and the scene's GL state was set in it.
    bool ready = false;
    // The context is current now (set by the view around its GL work); the
    // scene's GL operations do nothing while it is not.
    bool current = false;
    std::shared_ptr<GlyphSource> glyphs;
    std::shared_ptr<SceneGlResources> resources = std::make_shared<SceneGlResources>();

private:
    GLUquadric* quadric_ = nullptr;
    std::vector<std::pair<SceneFont, GLuint>> flatBases_;
};

} // namespace tesmora
